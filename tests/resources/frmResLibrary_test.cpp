// The resource library window on a library made here: opened as a document, its pickers and its tabs.

#include "FakeServices.h"
#include "OtherWriter.h"
#include "ResLibraryFixture.h"
#include "core/OpenDocument.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "resources/frmResLibrary.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

// A statement run on the library as another program would run it, past the program's own connection.
void RawSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A rule of the file that refuses every new cost of Gate.
constexpr const char* kRefuseGate =
    "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 6 BEGIN "
    "SELECT RAISE(ABORT, 'Gate is locked'); END";

using resfx::Open;
using resfx::Rows;

struct WindowFixture {
    testsupport::TempDir dir;
    QString path = dir.file("lib.dvr");
    WindowFixture() {
        DataFolder = dir.path() + "/";
        reslibfx::MakeLibrary(path);
        reslibfx::Res(Open(path), 30, "Mat/Other/Bulk", "Gravel");
    }
    // The resource library editor as the program opens it; the other windows do nothing.
    struct Windows : testsupport::FakeDocumentWindows {
        WindowFailure ShowResLibrary(const QString& p) override { return ShowResLibraryWindow(p); }
    } windows;
    testsupport::Installed<DocumentWindows> installed{&windows};
};

QString CurrentCategory(grid::Grid* g, const QString& column) {
    const jet::RecordsetPtr rs = g->DataSource();
    return rs && !rs->Eof() && !rs->Bof() ? rs->Value(column).toString() : QString("<none>");
}

TEST(frmResLibrary, OpensModallyFromOpenDocumentWithItsCaption) {
    WindowFixture f;
    QString caption, firstCat1;
    bool modal = false;
    // Looks for the window until its modal loop runs (loading pumps events before it).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmResLibrary*>(QApplication::activeModalWidget());
        if (!w) return;
        poll.stop();
        modal = w->isModal();
        caption = w->windowTitle();
        firstCat1 = CurrentCategory(w->grdcat0, "Cat1");
        w->close();
    });
    poll.start(10);
    OpenDocument(f.path);
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, "LIBRARY - " + f.path);
    EXPECT_EQ(firstCat1, "Labour");
    EXPECT_EQ(MRUList[0], f.path);
}

TEST(frmResLibrary, AFileWithoutResourcesClosesUnseen) {
    WindowFixture f;
    const QString empty = f.dir.file("empty.dvr");
    ASSERT_EQ(CreateJetDatabase(empty), 0);
    {
        ui::ScriptedAnswers s; // a database with no tables at all is refused for what it is
        s.Expect(empty + " is an empty database: it holds none of the tables of a price book.", ui::vbOK);
        OpenDocument(empty);
        EXPECT_EQ(s.Log().size(), 1);
    }
    {
        auto con = jet::Connection::Create(); // a table, but no resources
        ASSERT_EQ(con->Open(empty), 0);
        ASSERT_EQ(con->Execute("CREATE TABLE Notes (Remark TEXT(50))"), 0);
        con->Close();
    }
    ui::ScriptedAnswers s;
    s.Expect("You have an invalid resource file. Please contact your Dunvary supplier", ui::vbOK);
    OpenDocument(empty); // returns without a window to close
    EXPECT_EQ(s.Log().size(), 1);
}

TEST(frmResLibrary, LoadingReadsEveryList) {
    WindowFixture f;
    frmResLibrary w;
    w.strLibName = f.path;
    ASSERT_FALSE(w.Form_Load());
    EXPECT_EQ(w.cboCat[3]->itemText(1), "Mat") << "the composite tab's lists are read";
    EXPECT_TRUE(w.lib.rsComposites && w.lib.rsComposites->IsOpen());
}

TEST(frmResLibrary, PickersMoveTheResourceTreeAndTabsWriteOnlyOnTheCompositeTab) {
    WindowFixture f;
    frmResLibrary w;
    w.strLibName = f.path;
    ASSERT_FALSE(w.Form_Load());
    w.show();
    w.SSTab1->setCurrentIndex(ResLibrary::kBuildTab);
    // Mat, then its second Cat2.
    QComboBox* cat1 = w.cboCat[3];
    ASSERT_EQ(cat1->itemText(1), "Mat");
    cat1->setCurrentIndex(1);
    emit cat1->activated(1);
    QComboBox* cat2 = w.cboCat[4];
    ASSERT_EQ(cat2->count(), 2);
    EXPECT_EQ(cat2->itemText(1), "Other");
    cat2->setCurrentIndex(1);
    emit cat2->activated(1);
    EXPECT_EQ(CurrentCategory(w.grdcat0, "Cat1"), "Mat");
    EXPECT_EQ(CurrentCategory(w.grdCat1, "Cat2"), "Other");
    EXPECT_EQ(w.grdCat1->Row(), 1);
    EXPECT_EQ(w.grdDetails2->ApproxCount(), 1);

    // Slab (Floors) is built of one Cement and one Mixer: 20, not its stored 5.
    const QStringList before =
        Rows(Open(f.path), "SELECT ResID, SupplyCost FROM tblComposites ORDER BY ResID");
    w.SSTab1->setCurrentIndex(ResLibrary::kResourceTab);
    EXPECT_EQ(Rows(Open(f.path), "SELECT ResID, SupplyCost FROM tblComposites ORDER BY ResID"), before);
    w.SSTab1->setCurrentIndex(ResLibrary::kBuildTab);
    EXPECT_EQ(w.txtRate->text(), "20.00");
    w.SSTab1->setCurrentIndex(ResLibrary::kCompositeTab);
    EXPECT_EQ(Rows(Open(f.path), "SELECT SupplyCost FROM tblComposites WHERE ResID = 3"),
              QStringList({"20"}));
    w.close();
}

TEST(frmResLibrary, TheFirstCompositeCategoryShowsItsPathAtOnce) {
    testsupport::TempDir dir;
    const QString path = dir.file("lib.dvr");
    ASSERT_EQ(CreateJetDatabase(path), 0);
    ASSERT_EQ(CreateResourceTables(Open(path)), 0);
    reslibfx::Res(Open(path), 1, "Mat/Gen/Bulk", "Cement");
    frmResLibrary w;
    w.strLibName = path;
    ASSERT_FALSE(w.Form_Load());
    w.show();
    w.SSTab1->setCurrentIndex(ResLibrary::kCompositeTab);
    w.cmdAddCat[4]->click();
    // The placeholder path is listed below its Cat1, so that it can be renamed and priced.
    EXPECT_EQ(CurrentCategory(w.grdcat[3], "Cat1"), "<New Cat>");
    EXPECT_EQ(CurrentCategory(w.grdcat[4], "Cat2"), "<New Cat>");
    EXPECT_EQ(CurrentCategory(w.grdcat[5], "Cat3"), "<New Cat>");
    EXPECT_EQ(w.grdCompDetails->ApproxCount(), 1);
    w.close();
}

// Types `text` into the current cell of `g` (column `caption`) in the cell's own editor and presses Return.
bool TypeIntoCurrentCell(grid::Grid* g, const QString& caption, const QString& text) {
    g->SetCol(g->Columns(caption)->Index());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors of earlier edits
    if (!g->EditCurrentCell()) return false;
    const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
    if (editors.size() != 1) return false;
    editors.first()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editors.first(), &press);
    QApplication::processEvents();
    return true;
}

// A category added and renamed at once: the rename lands on the new entry the first time, at each level.
TEST(frmResLibrary, ACategoryRenamedStraightAfterItsAddTakesTheNewName) {
    for (const int list : {1, 2}) {
        SCOPED_TRACE(list);
        WindowFixture f;
        frmResLibrary w;
        w.strLibName = f.path;
        ASSERT_FALSE(w.Form_Load());
        w.show();
        grid::Grid* lists[] = {w.grdcat0, w.grdCat1, w.grdCat2};
        const char* columns[] = {"Cat1", "Cat2", "Cat3"};
        // Mat, then its second Cat2 ("Other"), so that the lists below show another path than the new one.
        for (int l = 0; l < 2; ++l) {
            grid::Grid* g = lists[l];
            int row = 0;
            while (row < g->ApproxCount() &&
                   g->Columns(columns[l])->CellValue(g->BookmarkAt(row)).toString() !=
                       (l == 0 ? "Mat" : "Other"))
                ++row;
            ASSERT_LT(row, g->ApproxCount());
            g->SetBookmark(g->BookmarkAt(row)); // as the user's click: the lists below follow
            QApplication::processEvents();
        }
        ASSERT_EQ(CurrentCategory(w.grdCat2, "Cat3"), "Bulk");
        w.cmdAddCat[list]->click();
        QApplication::processEvents();
        ASSERT_EQ(CurrentCategory(lists[list], columns[list]), "<New Cat>");
        ASSERT_TRUE(TypeIntoCurrentCell(lists[list], columns[list], "Aggregates"));
        EXPECT_EQ(CurrentCategory(lists[list], columns[list]), "Aggregates");
        const QString where = list == 1 ? "Cat1 = 'Mat'" : "Cat1 = 'Mat' AND Cat2 = 'Other'";
        EXPECT_EQ(Rows(Open(f.path), QString("SELECT DISTINCT %1 FROM tblResources WHERE %2 ORDER BY 1")
                                         .arg(columns[list], where)),
                  list == 1 ? QStringList({"Aggregates", "Gen", "Other"})
                            : QStringList({"Aggregates", "Bulk"}));
        w.close();
    }
}

// A cost, quantity or waste typed as a person types it, in the cell's own editor: one that is no number is
// refused with a message and the resource keeps its value; a number is saved.
TEST(frmResLibrary, ANumberColumnRefusesTextWithAMessageAndKeepsTheResourcesValue) {
    WindowFixture f;
    frmResLibrary w;
    w.strLibName = f.path;
    ASSERT_FALSE(w.Form_Load());
    w.show();
    grid::Grid* g = w.grdDetails;
    const auto type = [g](const QString& caption, const QString& text) {
        const jet::RecordsetPtr rs = g->DataSource();
        rs->MoveFirst();
        if (!rs->FindValue("Description", QString("Bricklayer"))) return false;
        g->SetBookmark(rs->GetBookmark());
        return TypeIntoCurrentCell(g, caption, text);
    };
    const auto stored = [&f] {
        return Rows(Open(f.path), "SELECT SupplyCost, SupplyQuant, Waste FROM tblResources WHERE ResID = 4");
    };
    ASSERT_EQ(CurrentCategory(w.grdcat0, "Cat1"), "Labour");
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    for (const char* caption : {"Supply Cost", "Supply Quantity", "Waste (%)"}) {
        answers.Expect("Invalid value entered", ui::vbOK);
        ASSERT_TRUE(type(caption, "abc")) << caption;
        EXPECT_EQ(answers.Remaining(), 0) << caption;
        EXPECT_EQ(stored(), QStringList({"20|1|0"})) << caption;
    }
    ASSERT_TRUE(type("Supply Cost", "25"));
    EXPECT_EQ(stored(), QStringList({"25|1|0"}));
    w.close();
}

// Every way out of the window with a Supply Cost typed (Enter pressed or not), with the library free or held
// by another program: the cost is written whole, or kept with the window open and said in words for another
// try, or undone by Esc; never dropped unsaid, never through the error box.
TEST(frmResLibrary, EveryWayOutWritesATypedSupplyCostWholeOrKeepsItOrUndoesIt) {
    enum class Way { X, Esc };
    const char* const refused = "The Supply Cost typed for Bricklayer was not saved: the library ";
    const struct {
        const char* name;
        const char* typed;
        bool enter; // Enter pressed before the way out
        bool held;  // another program holds the library meanwhile
        Way way;
        const char* said;        // what the way out says, or nullptr
        const char* stored;      // the cost stored after the way out
        std::optional<Way> then; // with the window kept open (the hold released): the next way out
        const char* finally;     // and the cost stored after it
    } cases[] = {
        {"X, the cell still typed", "22", false, false, Way::X, nullptr, "22", {}, nullptr},
        {"Esc, the cell still typed", "22", false, false, Way::Esc, nullptr, "20", {}, nullptr},
        {"X on a held library", "22", false, true, Way::X, refused, "20", Way::X, "22"},
        {"X after Enter was refused", "22", true, true, Way::X, refused, "20", Way::X, "22"},
        {"Esc after Enter was refused", "22", true, true, Way::Esc, nullptr, "20", {}, nullptr},
        // The refusal puts the stored cost back in the cell: nothing typed is left to keep, so X closes.
        {"X with a cost that is no number",
         "abc",
         false,
         false,
         Way::X,
         "Invalid value entered",
         "20",
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        frmResLibrary w;
        w.strLibName = f.path;
        ASSERT_FALSE(w.Form_Load());
        w.show();
        grid::Grid* g = w.grdDetails;
        const jet::RecordsetPtr rs = g->DataSource();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Description", QString("Bricklayer")));
        g->SetBookmark(rs->GetBookmark());
        const auto stored = [&f] {
            return Rows(Open(f.path), "SELECT SupplyCost FROM tblResources WHERE ResID = 4").value(0);
        };
        const auto takeWay = [&w](Way way) {
            if (way == Way::X) return w.close();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            return !w.isVisible();
        };
        auto other = c.held ? std::make_unique<testsupport::OtherWriter>(f.path) : nullptr;
        ui::ScriptedAnswers answers;
        if (c.enter) {
            answers.Expect(refused, ui::vbOK);
            ASSERT_TRUE(TypeIntoCurrentCell(g, "Supply Cost", c.typed));
        } else {
            g->SetCol(g->Columns("Supply Cost")->Index());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(g->EditCurrentCell());
            const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
            ASSERT_EQ(editors.size(), 1);
            editors.first()->setText(c.typed);
        }
        if (c.said) answers.Expect(c.said, ui::vbOK);
        const bool closed = takeWay(c.way);
        EXPECT_EQ(closed, !c.then.has_value());
        EXPECT_EQ(answers.Remaining(), 0);
        for (const ui::AskedQuestion& q : answers.Log()) {
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
            if (c.held) {
                EXPECT_TRUE(q.prompt.contains("another program is using the file")) << q.prompt.toStdString();
            }
        }
        if (other) {
            ASSERT_TRUE(other->Commit());
        }
        EXPECT_EQ(stored(), c.stored);
        if (!c.then) continue;
        EXPECT_TRUE(takeWay(*c.then));
        EXPECT_EQ(stored(), c.finally);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

// A click of the mouse on row `row` of the grid, as a person clicks.
void Click(grid::Grid* g, int row) {
    const QPointF at = g->visualRect(g->model()->index(row, 0)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &click);
    }
}

// Labourer's Supply Cost typed as 25 where Gate (one Fence, 0.5 Labourer + 0.4 Timber post with 10 % waste)
// is refused its new cost by a rule of the file's: the window says so in words, the library keeps Labourer at
// 18.50 and both composites at 14.53, and the row keeps 25 typed. Every way on from there: Esc undoes it;
// another row, another path of the resource tree or X tries it again, refused again while the rule holds and
// written whole (25, both composites 17.78) once it is gone. The build tab's resource picker writes so too.
TEST(frmResLibrary, ARefusedRollUpKeepsTheTypedCostAndEveryWayOnWritesItWholeOrUndoesIt) {
    enum class Way { Esc, OtherRow, OtherPath, X };
    const struct {
        const char* name;
        Way way;
        bool ruleGone; // the rule dropped before the way is taken
        const char* stored;
        bool stillTyped;
        bool picker = false; // typed in the build tab's resource picker, else in the resource list
    } cases[] = {
        {"Esc", Way::Esc, true, "18.5|14.53|14.53", false},
        {"another row, still refused", Way::OtherRow, false, "18.5|14.53|14.53", true},
        {"another row, the rule gone", Way::OtherRow, true, "25|17.78|17.78", false},
        {"another path, still refused", Way::OtherPath, false, "18.5|14.53|14.53", true},
        {"another path, the rule gone", Way::OtherPath, true, "25|17.78|17.78", false},
        {"X, still refused", Way::X, false, "18.5|14.53|14.53", true},
        {"X, the rule gone", Way::X, true, "25|17.78|17.78", false},
        {"the picker: Esc", Way::Esc, true, "18.5|14.53|14.53", false, true},
        {"the picker: another row, the rule gone", Way::OtherRow, true, "25|17.78|17.78", false, true},
    };
    const QString refused = "The Supply Cost typed for Labourer was not saved: the library ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        DataFolder = dir.path() + "/";
        const QString path = dir.file("fence.dvr");
        reslibfx::MakeFenceLibrary(path);
        ASSERT_NO_FATAL_FAILURE(RawSql(path, kRefuseGate));
        const auto stored = [&path] { return reslibfx::FencePrices(path); };

        frmResLibrary w;
        w.strLibName = path;
        ASSERT_FALSE(w.Form_Load());
        w.show();
        if (c.picker) w.SSTab1->setCurrentIndex(ResLibrary::kBuildTab);
        grid::Grid* g = c.picker ? w.grdDetails2 : w.grdDetails;
        const jet::RecordsetPtr rs = g->DataSource();
        ASSERT_TRUE(rs);
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Description", QString("Labourer")));
        const grid::Bookmark labourer = rs->GetBookmark();
        g->SetBookmark(labourer);
        ui::ScriptedAnswers answers;
        answers.Expect(refused, ui::vbOK);
        ASSERT_TRUE(TypeIntoCurrentCell(g, "Supply Cost", "25"));
        QApplication::processEvents(); // the event loop runs on before the person's next move
        ASSERT_EQ(answers.Log().size(), 1);
        const QString said = answers.Log().first().prompt;
        EXPECT_TRUE(
            said.contains("the new cost of Gate (17.78), built from Labourer, was refused: ") &&
            said.contains("(Gate is locked). Labourer and the composites built from it keep what they "
                          "had.\n\nTry again, or press Esc to undo it."))
            << said.toStdString();
        EXPECT_EQ(stored(), "18.5|14.53|14.53");
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(g->Columns("Supply Cost")->Text(), "25.00");

        if (c.ruleGone) RawSql(path, "DROP TRIGGER refuse");
        if (!c.ruleGone && c.way != Way::Esc) answers.Expect(refused, ui::vbOK);
        bool open = true;
        switch (c.way) {
        case Way::Esc: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            open = w.isVisible();
            break;
        }
        case Way::OtherRow: {
            // Found on a clone: the grid follows its own recordset's moves.
            const jet::RecordsetPtr find = rs->Clone();
            find->MoveFirst();
            ASSERT_TRUE(find->FindValue("Description", QString("Mate")));
            Click(g, g->RowOf(find->GetBookmark()));
            // Refused, the row held stays current.
            EXPECT_EQ(g->GetBookmark() == labourer, c.stillTyped);
            break;
        }
        case Way::OtherPath:
            Click(w.grdcat0, 1); // Mat
            EXPECT_EQ(CurrentCategory(w.grdcat0, "Cat1"), c.stillTyped ? "Labour" : "Mat");
            break;
        case Way::X:
            open = !w.close();
            break;
        }
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(g->DataChanged(), c.stillTyped);
        EXPECT_EQ(open, c.way != Way::Esc && (c.way != Way::X || c.stillTyped));
        for (const ui::AskedQuestion& q : answers.Log())
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
        // Kept, it is still there to undo.
        if (c.stillTyped) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(stored(), "18.5|14.53|14.53");
        }
        w.close();
    }
}

// Fence's Labourer quantity typed as 1.0 on the build tab, where Gate (2 Fence + 1 Labourer) is refused its
// new cost by a rule of the file's: said in words, nothing stored, the cell keeps 1.0. Esc undoes it; X tries
// it again, refused again while the rule holds (the window stays) and written whole (Fence 23.78, Gate 66.06)
// once the rule is gone.
TEST(frmResLibrary, ARefusedBuildUpQuantityIsKeptAndEveryWayOnWritesItWholeOrUndoesIt) {
    enum class Way { Esc, X };
    const struct {
        const char* name;
        Way way;
        bool ruleGone;
        const char* stored;
        bool stillTyped;
    } cases[] = {
        {"Esc", Way::Esc, true, "18.5|14.53|47.56", false},
        {"X, still refused", Way::X, false, "18.5|14.53|47.56", true},
        {"X, the rule gone", Way::X, true, "18.5|23.78|66.06", false},
    };
    const QString refused = "The Quantity typed for Labourer was not saved: the library ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        DataFolder = dir.path() + "/";
        const QString path = dir.file("gate.dvr");
        reslibfx::MakeGateLibrary(path);
        ASSERT_NO_FATAL_FAILURE(RawSql(path, kRefuseGate));
        const auto stored = [&path] { return reslibfx::FencePrices(path); };

        frmResLibrary w;
        w.strLibName = path;
        ASSERT_FALSE(w.Form_Load());
        w.show();
        w.SSTab1->setCurrentIndex(ResLibrary::kBuildTab);
        ASSERT_EQ(w.lib.lblComposite, "Fence");
        grid::Grid* g = w.grdCompBuild;
        g->SetBookmark(1);
        ASSERT_EQ(g->Columns("Description")->Text(), "Labourer");
        ui::ScriptedAnswers answers;
        answers.Expect(refused, ui::vbOK);
        ASSERT_TRUE(TypeIntoCurrentCell(g, "Quantity", "1.0"));
        QApplication::processEvents();
        ASSERT_EQ(answers.Log().size(), 1);
        const QString said = answers.Log().first().prompt;
        EXPECT_TRUE(said.contains("the new cost of Gate (66.06), built from Fence, was refused: ") &&
                    said.contains("(Gate is locked). Fence and the composites built from it keep what they "
                                  "had.\n\nTry again, or press Esc to undo it."))
            << said.toStdString();
        EXPECT_EQ(stored(), "18.5|14.53|47.56");
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(g->Columns("Quantity")->Value().toString(), "1.0");

        if (c.ruleGone) RawSql(path, "DROP TRIGGER refuse");
        if (!c.ruleGone) answers.Expect(refused, ui::vbOK);
        bool open = true;
        if (c.way == Way::Esc) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            open = w.isVisible();
        } else {
            open = !w.close();
        }
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(open, c.stillTyped);
        for (const ui::AskedQuestion& q : answers.Log())
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
        if (c.stillTyped) {
            EXPECT_TRUE(g->DataChanged());
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(stored(), "18.5|14.53|47.56");
        }
        w.close();
    }
}

} // namespace

namespace {

QByteArray LibraryBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Statements run on the file as another program would, the schema's stored text writable; the first
// column of the last statement's first row, or the engine's error when it failed.
QString OnFile(const QString& path, const QStringList& statements) {
    sqlite3* db = nullptr;
    QString first;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    for (const QString& sql : statements) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) == SQLITE_OK
                           ? sqlite3_step(st)
                           : SQLITE_ERROR;
        first = rc == SQLITE_ROW
                    ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                : rc == SQLITE_DONE ? QString()
                                    : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return first;
}

// Rewrites the page where `name` starts by `change`.
void PatchRootPage(const QString& path, const QString& name, const std::function<void(QByteArray&)>& change) {
    const qint64 root =
        OnFile(path, {"SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'"}).toLongLong();
    const qint64 size = OnFile(path, {"PRAGMA page_size"}).toLongLong();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * size));
    QByteArray page = file.read(size);
    change(page);
    ASSERT_TRUE(file.seek((root - 1) * size));
    ASSERT_EQ(file.write(page), size);
}

} // namespace

// Price books damaged as other programs and failing disks leave them are refused as they are opened: one
// message naming the damage (no engine text, no question whether to quit), no window, the file byte for byte.
TEST(frmResLibrary, ADamagedPriceBookIsRefusedInWordsAndLeftAsItWas) {
    WindowFixture f;
    const QByteArray sound = LibraryBytes(f.path);
    const auto restate = [](const QString& index, const QString& sql) {
        return QStringList{"PRAGMA writable_schema = ON",
                           "UPDATE sqlite_master SET sql = '" + sql + "' WHERE name = '" + index + "'",
                           "PRAGMA writable_schema = OFF"};
    };
    struct Case {
        const char* what;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"index entries out of order",
         [&](const QString& p) {
             OnFile(p, {"CREATE INDEX ixDesc ON tblResources (Description)"});
             PatchRootPage(p, "ixDesc", [](QByteArray& page) {
                 const int cells = (uchar(page[3]) << 8) | uchar(page[4]);
                 const QByteArray first = page.mid(8, 2), last = page.mid(8 + 2 * (cells - 1), 2);
                 page.replace(8, 2, last);
                 page.replace(8 + 2 * (cells - 1), 2, first);
             });
         }},
        {"a table without rowids missing an entry",
         [&](const QString& p) {
             // Each step on a connection of its own, which reads the schema as the step before left it.
             OnFile(p, {"CREATE TABLE tblNotes (Code TEXT PRIMARY KEY, Note TEXT) WITHOUT ROWID",
                        "CREATE INDEX ixNote ON tblNotes (Note)",
                        "INSERT INTO tblNotes VALUES ('a', 'x'), ('b', 'y'), ('c', 'z')"});
             OnFile(p, restate("ixNote", "CREATE INDEX ixNote ON tblNotes (Note) WHERE Code <> ''b''"));
             OnFile(p, {"DELETE FROM tblNotes WHERE Code = 'b'"});
             OnFile(p, restate("ixNote", "CREATE INDEX ixNote ON tblNotes (Note)"));
         }},
        {"an index stored under NOCASE, made under BINARY",
         [&](const QString& p) {
             OnFile(p, {"UPDATE tblResources SET Description = 'cement' WHERE Description = 'Cement'",
                        "CREATE INDEX ixDesc ON tblResources (Description COLLATE BINARY)"});
             OnFile(p, restate("ixDesc", "CREATE INDEX ixDesc ON tblResources (Description COLLATE NOCASE)"));
         }},
        {"a damaged table page",
         [&](const QString& p) {
             PatchRootPage(p, "tblResources",
                           [](QByteArray& page) { page.replace(12, 8, QByteArray(8, '\xff')); });
         }},
        {"cut short", [&](const QString& p) { ASSERT_TRUE(QFile::resize(p, QFileInfo(p).size() / 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(f.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(sound), sound.size());
        }
        c.damage(f.path);
        ASSERT_NE(OnFile(f.path, {"PRAGMA integrity_check"}), "ok") << "damaged as the engine sees it";
        const QByteArray damaged = LibraryBytes(f.path);
        bool windowShown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* w = qobject_cast<frmResLibrary*>(QApplication::activeModalWidget())) {
                windowShown = true;
                w->close();
            }
        });
        poll.start(10);
        ui::ScriptedAnswers s;
        s.Expect(f.path + " is damaged: ", ui::vbOK);
        OpenDocument(f.path);
        poll.stop();
        EXPECT_FALSE(windowShown);
        ASSERT_EQ(s.Log().size(), 1);
        EXPECT_TRUE(s.Log()[0].prompt.contains("Dunvary holds no backup of it"))
            << s.Log()[0].prompt.toStdString();
        EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical) << "said as every refused open is";
        EXPECT_EQ(LibraryBytes(f.path), damaged);
    }
}
