/*
 * Checks the window that gathers warnings while an operation runs and then asks whether to go on.
 * Lines are added to one shared, hidden instance and WarningsPending is raised beside them;
 * ShowModal() then waits for a button and gives true for Cancel, false for Close. Either answer
 * lowers the flag and unloads the window, so the next run starts with an empty list. The fixture
 * resets both before they can reach another test.
 */
#include "core/mdlGlobal.h" // WarningsPending
#include "shell/frmWarnings.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct frmWarningsTest : ::testing::Test {
    frmWarningsTest() { WarningsPending = false; }
    ~frmWarningsTest() override {
        frmWarnings::Unload();
        WarningsPending = false;
    }
    // Shows the window modally and clicks `button` once it is up; the answer ShowModal gave.
    static bool AnswerWith(QPushButton* frmWarnings::*button) {
        // Queued before ShowModal(), which blocks until a button is clicked; the timer fires
        // inside its event loop. The button is a pointer to member, so the window is looked up
        // only at that moment.
        QTimer::singleShot(0, [button] { (frmWarnings::Instance().*button)->click(); });
        return frmWarnings::ShowModal();
    }

    static QStringList Lines() {
        QStringList out;
        for (int i = 0; i < frmWarnings::Instance().List1->count(); ++i)
            out << frmWarnings::Instance().List1->item(i)->text();
        return out;
    }
    // One finding, as the window's users record it.
    static void Warn(const QString& text) {
        frmWarnings::Instance().AddLine(text);
        WarningsPending = true;
    }
};

TEST_F(frmWarningsTest, CancelStopsTheOperationAndTheNextRunShowsOnlyItsOwnLines) {
    Warn("Item A.1 has no rate");
    Warn("Item A.2 has no quantity");
    EXPECT_FALSE(frmWarnings::Instance().isVisible()) << "lines gather in the hidden window";
    EXPECT_EQ(Lines(), (QStringList{"Item A.1 has no rate", "Item A.2 has no quantity"}));

    EXPECT_TRUE(AnswerWith(&frmWarnings::cmdCancel));
    EXPECT_FALSE(WarningsPending);
    EXPECT_FALSE(frmWarnings::IsLoaded());

    // The next run's answer is its own: Close after an earlier Cancel lets it go on.
    Warn("Item B.1 has no rate");
    EXPECT_EQ(Lines(), QStringList{"Item B.1 has no rate"});
    EXPECT_FALSE(AnswerWith(&frmWarnings::cmdClose));
}

TEST_F(frmWarningsTest, CloseLetsTheOperationGoOn) {
    Warn("Item A.1 has no rate");
    EXPECT_FALSE(AnswerWith(&frmWarnings::cmdClose));
    EXPECT_FALSE(WarningsPending);
    // Asked before Lines(), because Lines() calls Instance(), which brings up a new, empty window.
    EXPECT_FALSE(frmWarnings::IsLoaded());
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(frmWarningsTest, ShownModallyUntilTheUserAnswers) {
    Warn("Item A.1 has no rate");
    bool sawWindow = false;
    QTimer::singleShot(0, [&] {
        // Read before the click, which ends the modal state.
        sawWindow = frmWarnings::Instance().isVisible() && frmWarnings::Instance().isModal();
        frmWarnings::Instance().cmdCancel->click();
    });
    EXPECT_TRUE(frmWarnings::ShowModal());
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(frmWarnings::IsLoaded());
}

} // namespace
