#include "core/mdlGlobal.h"
#include "shell/frmWarnings.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct frmWarningsTest : ::testing::Test {
    frmWarningsTest() {
        AbortRequested = false;
        WarningsPending = false;
    }
    ~frmWarningsTest() override {
        frmWarnings::Unload();
        AbortRequested = false;
        WarningsPending = false;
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

    frmWarnings::Instance().cmdCancel->click();
    EXPECT_TRUE(AbortRequested);
    EXPECT_FALSE(WarningsPending);
    EXPECT_FALSE(frmWarnings::IsLoaded());

    AbortRequested = false; // the operation resets it
    Warn("Item B.1 has no rate");
    EXPECT_EQ(Lines(), QStringList{"Item B.1 has no rate"});
}

TEST_F(frmWarningsTest, CloseLetsTheOperationGoOn) {
    Warn("Item A.1 has no rate");
    frmWarnings::Instance().cmdClose->click();
    EXPECT_FALSE(AbortRequested);
    EXPECT_FALSE(WarningsPending);
    EXPECT_FALSE(frmWarnings::IsLoaded());
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(frmWarningsTest, ShownModallyUntilTheUserAnswers) {
    Warn("Item A.1 has no rate");
    bool sawWindow = false;
    QTimer::singleShot(0, [&] {
        sawWindow = frmWarnings::Instance().isVisible() && frmWarnings::Instance().isModal();
        frmWarnings::Instance().cmdCancel->click();
    });
    frmWarnings::ShowModal();
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(AbortRequested);
    EXPECT_FALSE(frmWarnings::IsLoaded());
}

} // namespace
