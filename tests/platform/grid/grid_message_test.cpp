// Edit handlers that ask a question: the real message box runs its own event loop while the edit ends (by
// Enter, Tab or a click on another cell), answered by pressing its buttons as a person would.

#include "GridTestSupport.h"
#include "TestSupport.h"

#include "platform/ui/ScriptedAnswers.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace gridtest;
using grid::Grid;

namespace {

// Qt's warnings about item editors while it lives.
class WarningLog {
public:
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::Handle)) { Messages().clear(); }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    static QStringList& Messages() {
        static QStringList m;
        return m;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && text.contains("editor", Qt::CaseInsensitive))
            Messages() << text;
    }
    QtMessageHandler previous_;
};

QLineEdit* OpenEditor(Grid& g) {
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

enum class EndBy { Enter, Tab, Click };

struct Case {
    EndBy end;
    int answer;
};

void PrintTo(const Case& c, std::ostream* os) {
    const char* how[] = {"Enter", "Tab", "Click"};
    *os << how[static_cast<int>(c.end)] << (c.answer == ui::vbYes ? " Yes" : " No");
}

struct AskingGrid : ::testing::TestWithParam<Case> {
    testsupport::TempDir dir;
    jet::ConnectionPtr con = MakeItems(dir.file("items.dvp"), 5);
    jet::RecordsetPtr rs = OpenItems(con);
    Grid g;

    void SetUp() override {
        g.SetDataSource(rs);
        Show(g);
        g.activateWindow();
        g.setFocus();
        // The handler asks before it takes the new text, as the bill's quantity and rate columns do.
        QObject::connect(&g, &Grid::BeforeColUpdate, [](int, const QVariant&, bool& cancel) {
            cancel =
                ui::MsgBox("Are you sure you want to change it?", ui::vbYesNo + ui::vbQuestion) != ui::vbYes;
        });
    }
    QString Stored(int id) {
        auto fresh = jet::Recordset::Create();
        fresh->Open(QStringLiteral("SELECT Description FROM tblItems WHERE ItemID = %1").arg(id), con, true);
        return fresh->Value(0).toString();
    }
};

} // namespace

TEST_P(AskingGrid, EndsTheEditBeforeTheQuestionAndNeverTouchesTheEditorAfterIt) {
    const Case c = GetParam();
    WarningLog warnings;
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Are you sure", c.answer);

    g.SetCol(kDescription);
    ASSERT_TRUE(g.EditCurrentCell());
    QPointer<QLineEdit> editor = OpenEditor(g);
    ASSERT_TRUE(editor);
    editor->setFocus();
    editor->setText("Changed");
    switch (c.end) {
    case EndBy::Enter:
        Key(editor, Qt::Key_Return);
        break;
    case EndBy::Tab:
        Key(editor, Qt::Key_Tab);
        break;
    case EndBy::Click:
        Click(g, 2, kDescription);
        break;
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return s.Remaining() == 0 && editor.isNull(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(s.Unexpected(), 0);
    EXPECT_FALSE(g.EditActive() && OpenEditor(g) == nullptr);
    EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join('\n').toStdString();
    ASSERT_EQ(g.Update(), 0);
    EXPECT_EQ(Stored(1), c.answer == ui::vbYes ? "Changed" : "Item 1");
    if (c.end == EndBy::Tab && c.answer == ui::vbYes) {
        EXPECT_EQ(g.Col(), kDescription + 1); // Tab went on to the next cell
    } else if (c.end == EndBy::Click) {
        // The click goes on to its cell only when the edit was taken.
        EXPECT_EQ(g.GetBookmark(), g.BookmarkAt(c.answer == ui::vbYes ? 2 : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AskingGrid,
                         ::testing::Values(Case{EndBy::Enter, ui::vbYes}, Case{EndBy::Enter, ui::vbNo},
                                           Case{EndBy::Tab, ui::vbYes}, Case{EndBy::Tab, ui::vbNo},
                                           Case{EndBy::Click, ui::vbYes}, Case{EndBy::Click, ui::vbNo}));

namespace {

enum class Leave { Enter, Tab, Down, ClickCell, OtherWidget };

struct Refusal {
    Leave leave;
    bool modal; // the grid's window is application-modal, as the resource analysis is
};

void PrintTo(const Refusal& r, std::ostream* os) {
    const char* how[] = {"Enter", "Tab", "Down", "ClickCell", "OtherWidget"};
    *os << how[static_cast<int>(r.leave)] << (r.modal ? " modal" : "");
}

// A grid beside a text box, whose handler refuses every new text with a message, as the windows refuse a
// value that is no number.
struct RefusingGrid : ::testing::TestWithParam<Refusal> {
    testsupport::TempDir dir;
    jet::ConnectionPtr con = MakeItems(dir.file("items.dvp"), 5);
    jet::RecordsetPtr rs = OpenItems(con);
    QWidget window;
    Grid* g = new Grid(&window);
    QLineEdit* other = new QLineEdit(&window);

    void SetUp() override {
        g->setGeometry(0, 0, 600, 300);
        other->setGeometry(0, 310, 200, 24);
        g->SetDataSource(rs);
        window.resize(600, 340);
        if (GetParam().modal) window.setWindowModality(Qt::ApplicationModal);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        QObject::connect(g, &Grid::BeforeColUpdate, [](int, const QVariant&, bool& cancel) {
            ui::MsgBox("Invalid value entered", ui::vbCritical);
            cancel = true;
        });
    }
};

} // namespace

TEST_P(RefusingGrid, KeepsTheEditedCellCurrentWithTheFocusSoThatTypingGoesOnThere) {
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Invalid value entered", ui::vbOK);
    g->setFocus();
    g->SetCol(kDescription);
    const grid::Bookmark edited = g->GetBookmark();
    ASSERT_TRUE(g->EditCurrentCell());
    QPointer<QLineEdit> editor = OpenEditor(*g);
    ASSERT_TRUE(editor);
    editor->setFocus();
    editor->setText("12.5x");
    switch (GetParam().leave) {
    case Leave::Enter:
        Key(editor, Qt::Key_Return);
        break;
    case Leave::Tab:
        Key(editor, Qt::Key_Tab);
        break;
    case Leave::Down:
        Key(editor, Qt::Key_Down);
        break;
    case Leave::ClickCell:
        // The window system moves the focus to the grid before the press arrives.
        g->setFocus(Qt::MouseFocusReason);
        Click(*g, 2, kDescription + 1);
        break;
    case Leave::OtherWidget:
        other->setFocus();
        break;
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return s.Remaining() == 0 && editor.isNull(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(s.Unexpected(), 0);
    EXPECT_EQ(g->GetBookmark(), edited);
    EXPECT_EQ(g->Col(), kDescription);
    EXPECT_EQ(g->CellText(edited, kDescription), "Item 1");
    ASSERT_EQ(QApplication::focusWidget(), g);
    // The next key typed starts a new edit of the same cell.
    Key(QApplication::focusWidget(), Qt::Key_7, Qt::NoModifier, "7");
    ASSERT_TRUE(OpenEditor(*g));
    EXPECT_EQ(OpenEditor(*g)->text(), "7");
    EXPECT_EQ(g->GetBookmark(), edited);
    EXPECT_EQ(g->Col(), kDescription);
    Key(OpenEditor(*g), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Leaving, RefusingGrid,
                         ::testing::Values(Refusal{Leave::Enter, false}, Refusal{Leave::Tab, false},
                                           Refusal{Leave::Down, false}, Refusal{Leave::ClickCell, false},
                                           Refusal{Leave::OtherWidget, false}, Refusal{Leave::Enter, true},
                                           Refusal{Leave::ClickCell, true}));
