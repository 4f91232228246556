// The template editor's window offscreen: it opens on a template, passes a double click below the fixed
// texts and typing in its boxes to the editor, and saves its settings when it closes.

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "OtherWriter.h"
#include "ProjectFolder.h"
#include "TestSupport.h"

#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/frmPtemplate2.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(TemplateWindow, OpensEditsAndSavesOnClose) {
    testsupport::TempDir dir;
    const testsupport::DataFoldersAt folders(dir.path());
    const QString path = dir.file("w.dvt");
    ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
    CurrentTemplatePath = path;

    auto* w = new frmPtemplate2;
    ASSERT_TRUE(w->Form_Load());
    w->show();
    EXPECT_EQ(w->windowTitle(), "Template Editor " + path);
    EXPECT_EQ(w->grdFixedText->Columns("Font")->Button(), true);
    {
        ui::ScriptedAnswers s;
        s.Expect("Cannot add items to this grid", ui::vbOK);
        w->ActiveBar21_ToolClick("tAdd");
    }
    // A press anywhere in an empty grid chooses it for Add.
    const auto pressIn = [](grid::Grid* g) {
        QWidget* area = g->viewport();
        const QPointF at(10, area->height() - 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &release);
    };
    ASSERT_EQ(w->editor.RsLevels->RecordCount(), 0);
    pressIn(w->grdLevels);
    w->ActiveBar21_ToolClick("tAdd");
    EXPECT_EQ(w->editor.RsLevels->RecordCount(), 1);
    pressIn(w->grdColumns);
    EXPECT_EQ(w->editor.CurrentGrid, "Columns");
    // A column typed in its new row and not left is written when the window closes.
    w->ActiveBar21_ToolClick("tAdd");
    w->grdColumns->Columns("Column")->SetValue("Description");
    w->grdColumns->Columns("Start")->SetValue("2.5");
    ASSERT_TRUE(w->grdColumns->DataChanged());

    QWidget* below = w->grdFixedText->viewport();
    const QPointF at(10, below->height() - 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, below->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(below, &dbl);
    EXPECT_EQ(w->editor.RsFixedText->RecordCount(), 1);
    EXPECT_EQ(w->editor.RsFixedText->Value("X").toDouble(), 5);

    // A box is checked when it is left: "2cm" is typed straight through; a refused entry is said then and
    // kept, the window staying open with it, until Esc gives it up.
    const auto typeInto = [](QLineEdit* box, const QString& text, Qt::Key end) {
        box->setFocus();
        box->selectAll();
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &key);
        }
        QKeyEvent key(QEvent::KeyPress, end, Qt::NoModifier);
        QApplication::sendEvent(box, &key);
    };
    QLineEdit* top = w->Boxes.at("txtTopMargin");
    QLineEdit* width = w->Boxes.at("txtCol2Width");
    {
        ui::ScriptedAnswers s;
        typeInto(top, "2cm", Qt::Key_Return);
        EXPECT_EQ(s.Log().size(), 0);
        s.Expect("Invalid value entered. Col2 Width", ui::vbOK);
        typeInto(width, "2c", Qt::Key_Return);
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(width->text(), "2c");
        // Close says it again and keeps the window open with it.
        s.Expect("Invalid value entered. Col2 Width", ui::vbOK);
        EXPECT_FALSE(w->close());
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_TRUE(w->isVisible());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(width, &esc);
        EXPECT_EQ(width->text(), "");
        EXPECT_TRUE(w->statusBar()->currentMessage().startsWith("\"2c\" was not kept"));
    }
    w->close();
    delete w;
    EXPECT_EQ(CurrentTemplatePath, "");
    jet::ConnectionPtr con = testsupport::Open(path);
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT [Value] FROM tblGeneral WHERE Name IN ('col2width', 'topmargin')", con, true),
              0);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value(0).toString(), "2") << "the margin typed, no width in place of the one refused";
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    const jet::RecordsetPtr columns = jet::Recordset::Create();
    ASSERT_EQ(columns->Open("SELECT * FROM Columns", con, true), 0);
    ASSERT_FALSE(columns->Eof());
    EXPECT_EQ(columns->Value(1).toString(), "Description");
}

// A double click on a fixed text edits that cell where it is; no new text is added.
TEST(TemplateWindow, ADoubleClickOnAFixedTextEditsIt) {
    testsupport::TempDir dir;
    const testsupport::DataFoldersAt folders(dir.path());
    const QString path = dir.file("d.dvt");
    ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
    CurrentTemplatePath = path;
    auto* w = new frmPtemplate2;
    ASSERT_TRUE(w->Form_Load());
    w->show();
    grid::Grid* g = w->grdFixedText;
    w->AddFixedText();
    g->Columns("Text")->SetValue("Rate");
    ASSERT_EQ(g->Update(), 0);
    ASSERT_EQ(w->editor.RsFixedText->RecordCount(), 1);
    const QPoint at = g->visualRect(g->model()->index(0, g->Columns("Text")->Index())).center();
    // As the window system delivers a double click: press, release, double click, release.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
    QApplication::processEvents();
    const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editors.size(), 1);
    editors.first()->setText("Rates");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editors.first(), &enter);
    ASSERT_EQ(g->Update(), 0);
    EXPECT_EQ(w->editor.RsFixedText->RecordCount(), 1);
    w->editor.RsFixedText->MoveFirst();
    EXPECT_EQ(w->editor.RsFixedText->Value("Text").toString(), "Rates");
    w->close();
    delete w;
}

// A column renamed in "Column Positions" takes the contents naming it along; a name another column has is
// refused.
TEST(TemplateWindow, ARenamedColumnKeepsItsContents) {
    testsupport::TempDir dir;
    const testsupport::DataFoldersAt folders(dir.path());
    const QString path = dir.file("r.dvt");
    ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
    {
        jet::ConnectionPtr con = testsupport::Open(path);
        testsupport::Exec(con, "INSERT INTO Columns (Name, [Value]) VALUES ('6', '18.85'), ('7', '19.85')");
        testsupport::Exec(con,
                          "INSERT INTO ColContents (Name, [Value], Justify) VALUES ('6', 'ExtCostMajor', "
                          "'Right'), ('7', 'ExtCostMinor', 'Right')");
        con->Close();
    }
    CurrentTemplatePath = path;
    auto* w = new frmPtemplate2;
    ASSERT_TRUE(w->Form_Load());
    w->show();
    grid::Grid* g = w->grdColumns;
    const auto rename = [g](int row, const QString& text) {
        g->SetBookmark(g->BookmarkAt(row));
        g->SetCol(g->Columns("Column")->Index());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!g->EditCurrentCell()) return false;
        const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
        if (editors.size() != 1) return false;
        editors.first()->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editors.first(), &enter);
        QApplication::processEvents();
        return true;
    };
    const auto rows = [w](const QString& sql) {
        const jet::RecordsetPtr rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(sql, w->editor.TemplateConnection, true), 0);
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Value(0).toString() + "|" + rs->Value(1).toString();
        return out;
    };
    ASSERT_TRUE(rename(0, "F"));
    EXPECT_EQ(rows("SELECT Name, [Value] FROM Columns ORDER BY [Value]"),
              QStringList({"F|18.85", "7|19.85"}));
    EXPECT_EQ(rows("SELECT Name, [Value] FROM ColContents ORDER BY [Value]"),
              QStringList({"F|ExtCostMajor", "7|ExtCostMinor"}));
    {
        ui::ScriptedAnswers s;
        s.Expect("There is already a column f.", ui::vbOK);
        const int seven = g->Columns("Column")->Index();
        for (int r = 0; r < 2; ++r) {
            if (g->CellText(g->BookmarkAt(r), seven) == "7") {
                ASSERT_TRUE(rename(r, "f"));
            }
        }
        EXPECT_EQ(s.Remaining(), 0);
        if (QLineEdit* open = g->viewport()->findChildren<QLineEdit*>().value(0)) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(open, &escape);
        }
    }
    EXPECT_EQ(rows("SELECT Name, [Value] FROM ColContents ORDER BY [Value]"),
              QStringList({"F|ExtCostMajor", "7|ExtCostMinor"}));
    w->close();
    delete w;
}

// A True/False column takes True or False as typed (either letter case) and refuses any other text with a
// message, keeping its value.
TEST(TemplateWindow, AYesNoColumnTakesOnlyTrueOrFalse) {
    testsupport::TempDir dir;
    const testsupport::DataFoldersAt folders(dir.path());
    const QString path = dir.file("b.dvt");
    ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
    CurrentTemplatePath = path;
    auto* w = new frmPtemplate2;
    ASSERT_TRUE(w->Form_Load());
    w->show();
    grid::Grid* g = w->grdFixedText;
    QWidget* below = g->viewport();
    const QPointF at(10, below->height() - 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, below->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(below, &dbl);
    ASSERT_EQ(w->editor.RsFixedText->RecordCount(), 1);
    g->SetBookmark(g->BookmarkAt(0));
    const auto type = [g](const QString& text) {
        g->SetCol(g->Columns("Bold")->Index());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!g->EditCurrentCell()) return false;
        const QList<QComboBox*> editors = g->viewport()->findChildren<QComboBox*>();
        if (editors.size() != 1) return false;
        editors.first()->setEditText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editors.first(), &press);
        QApplication::processEvents();
        return true;
    };
    const struct {
        const char* typed;
        bool refused;
        const char* stored;
    } cases[] = {{"true", false, "-1"},
                 {"False2.3", true, "-1"},
                 {"FALSE", false, "0"},
                 {"2.3", true, "0"},
                 {"True", false, "-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        if (c.refused) s.Expect("Invalid value entered", ui::vbOK);
        ASSERT_TRUE(type(c.typed));
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(g->Columns("Bold")->Value().toString(), c.stored);
        ASSERT_EQ(g->Update(), 0);
        EXPECT_EQ(w->editor.RsFixedText->Value("Bold").toString(), c.stored);
    }
    w->close();
    delete w;
}

// Every way out of the editor with a cell typed (Enter pressed or not), the template free or held by another
// program: the cell is written whole, or kept with the window open and said in words for another try, or
// undone by Esc; the window's close never drops a refused cell.
TEST(TemplateWindow, EveryWayOutWritesATypedCellWholeOrKeepsItOrUndoesIt) {
    enum class Way { X, Close, EscThenX };
    const struct {
        const char* name;
        const char* table; // FixedText writes its row on a move or a way out, Levels at once
        const char* column;
        bool enter;
        bool held;
        Way way;
        const char* said;   // what the way out says (besides a refusal at Enter), or nullptr
        const char* stored; // the cell stored after the way out
        bool closed;
    } cases[] = {
        {"X, the text still typed", "FixedText", "Text", false, false, Way::X, nullptr, "Rates", true},
        {"Close, the text still typed", "FixedText", "Text", false, false, Way::Close, nullptr, "Rates",
         true},
        {"X on a held template", "FixedText", "Text", true, true, Way::X,
         "The Text typed in Fixed text was not saved: the template ", "", false},
        {"X after Enter was refused", "Levels", "Lines Before", true, true, Way::X,
         "The Lines Before typed in Text Appearance was not saved: the template ", "0", false},
        {"Esc after Enter was refused, then X", "Levels", "Lines Before", true, true, Way::EscThenX, nullptr,
         "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const testsupport::DataFoldersAt folders(dir.path());
        const QString path = dir.file("h.dvt");
        ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
        CurrentTemplatePath = path;
        auto w = std::make_unique<frmPtemplate2>();
        ASSERT_TRUE(w->Form_Load());
        w->show();
        grid::Grid* g = w->GridOf(c.table);
        w->editor.CurrentGrid = c.table;
        w->ActiveBar21_ToolClick("tAdd");
        g->Refresh();
        g->SetBookmark(g->BookmarkAt(0));
        const QString typed = QString(c.table) == "Levels" ? "2" : "Rates";
        const QString field = QString(c.table) == "Levels" ? "LinesBefore" : "Text";
        const auto stored = [&] {
            jet::ConnectionPtr con = testsupport::Open(path);
            const jet::RecordsetPtr rs = jet::Recordset::Create();
            EXPECT_EQ(rs->Open("SELECT [" + field + "] FROM [" + c.table + "]", con, true), 0);
            return rs->Eof() ? QString("<none>") : rs->Value(0).toString();
        };
        auto other = c.held ? std::make_unique<testsupport::OtherWriter>(path) : nullptr;
        ui::ScriptedAnswers answers;
        g->SetCol(g->Columns(c.column)->Index());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(g->EditCurrentCell());
        const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
        ASSERT_EQ(editors.size(), 1);
        editors.first()->setText(typed);
        if (c.enter) {
            // A Levels row is written at once: its refusal is said then.
            if (QString(c.table) == "Levels") answers.Expect("was not saved: the template", ui::vbOK);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editors.first(), &enter);
            QApplication::processEvents();
        }
        if (c.said) answers.Expect(c.said, ui::vbOK);
        if (c.way == Way::EscThenX) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(g, &esc);
            // The settings are written on the way out too: the hold ends first.
            ASSERT_TRUE(other->Commit());
            other.reset();
        }
        if (c.way == Way::Close)
            w->ActiveBar21_ToolClick("tClose");
        else
            w->close();
        EXPECT_EQ(!w->isVisible(), c.closed);
        EXPECT_EQ(answers.Remaining(), 0);
        for (const ui::AskedQuestion& q : answers.Log()) {
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
            EXPECT_TRUE(q.prompt.contains("another program is using the file")) << q.prompt.toStdString();
        }
        if (other) {
            ASSERT_TRUE(other->Commit());
        }
        if (!c.closed) {
            // The hold released, the same way out writes the kept cell.
            EXPECT_TRUE(w->close());
            EXPECT_EQ(stored(), typed);
        } else {
            EXPECT_EQ(stored(), c.stored);
        }
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

} // namespace
