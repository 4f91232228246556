// The resource library window on a library made here: opened as a document, its pickers and its tabs.

#include "FakeServices.h"
#include "ResLibraryFixture.h"
#include "core/OpenDocument.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "resources/frmResLibrary.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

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

} // namespace
