// The registry of open bills and the bill window: load, grid set-up, layout, close.
#include "bill/frmBill2.h"
#include "BillWindowFixture.h"
#include "FakeServices.h"
#include "bill/BillHost.h"
#include "bill/BillLayout.h"
#include "bill/cBills.h"
#include "bill/frmBill2Display.h"
#include "core/GridHelpers.h"
#include "core/OpenDocument.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {

// Checks the registry of open bills, the layout arithmetic and the real bill window, the last
// against a project file on disk. Window tests write their rows first and then open the window,
// which reads the bill as it loads. What a close leaves behind is judged from outside: stored
// options, band visibility, registry counts and whether the file is still in use. A window that
// unloads is deleted by a posted event, so those tests hold it in a QPointer and flush the
// deferred deletes with this helper before they expect it gone.
void DeletePosted() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- Registry ----

TEST(cBillsTest, KeysIgnoreCaseAndErrorsLeaveTheRegistryAsItWas) {
    cBills bills;
    int err = 0;
    EXPECT_EQ(bills.Count(), 0);
    // A bad position and an unknown key fail with different codes: position 1 of an empty registry
    // is a subscript error, an unregistered path further down is an invalid call.
    EXPECT_EQ(bills.Item(1, &err), nullptr);
    EXPECT_EQ(err, kErrSubscript);

    QPointer<frmBill2> a = bills.Add("/d/Job.dvp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ID(), "/d/Job.dvp");
    // Adding creates and registers the window but does not load its bill; that waits for Show.
    EXPECT_FALSE(a->Loaded());
    EXPECT_EQ(bills.Item("/D/JOB.DVP"), a.data());
    EXPECT_EQ(bills.Item(1), a.data());

    // This path differs from the first only in case, so it counts as a duplicate: null comes back
    // and the count stays 1.
    EXPECT_EQ(bills.Add("/d/job.DVP", &err), nullptr);
    EXPECT_EQ(err, kErrDuplicateKey);
    EXPECT_EQ(bills.Count(), 1);

    EXPECT_EQ(bills.Item("/d/other.dvp", &err), nullptr);
    EXPECT_EQ(err, kErrInvalidCall);
    EXPECT_EQ(bills.Remove("/d/other.dvp"), kErrInvalidCall);

    QPointer<frmBill2> b = bills.Add("/d/b.dvp");
    // Positions start at 1 and follow the order of adding.
    EXPECT_EQ(bills.Item(2), b.data());
    bills.Clear();
    EXPECT_EQ(bills.Count(), 0);
    EXPECT_TRUE(a && b); // the windows are not closed
    // The registry has let go of both windows without deleting them, so the test has to.
    delete a;
    delete b;
}

// ---- Layout ----

TEST(BillLayoutTest, SplitFullScreenAndSmallWindows) {
    BillLayout l = ComputeBillLayout(12000, 8000, 8400, false);
    // The bill gets half the height after 20 twips of margin: (8000 - 20) / 2 = 3990. From a top
    // of 10 it ends at 4000, where the strip starts, and the lower grid begins 605 further down.
    EXPECT_EQ(QList<double>({l.billLeft, l.billTop, l.billWidth, l.billHeight}),
              QList<double>({0, 10, 12000, 3990}));
    EXPECT_TRUE(l.split);
    EXPECT_EQ(QList<double>({l.stripLeft, l.stripTop, l.stripWidth}), QList<double>({10, 4000, 12000}));
    EXPECT_EQ(QList<double>({l.lowerLeft, l.lowerTop, l.lowerWidth}), QList<double>({10, 4605, 12000}));
    // The lower grid's height comes from the third argument, not the second: 8400 - 4605 - 500 =
    // 3295.
    EXPECT_EQ(l.lowerHeight, 8400 - 4605 - 500);

    l = ComputeBillLayout(12000, 8000, 8400, true);
    EXPECT_FALSE(l.split);
    // Without a split the bill takes the whole height less the margin, 8000 - 20.
    EXPECT_EQ(l.billHeight, 7980);

    l = ComputeBillLayout(300, 15, 20, false); // too small: nothing negative, the lower grid keeps its height
    // (15 - 20) / 2 would be negative, so the height stops at 0.
    EXPECT_EQ(l.billHeight, 0);
    // An empty optional means the height is not to be changed, which differs from a height of 0.
    EXPECT_FALSE(l.lowerHeight.has_value());
}

// ---- The window ----

class frmBill2Test : public billfx::BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        // Both project bands start hidden, so finding them visible after an open shows that the
        // window did it.
        bar->FindBand("barProject")->SetVisible(false);
        bar->FindBand("mnuProject")->SetVisible(false);
        bar->AddBand("mainImport", "Import", bars::BandKind::Submenu)
            ->AddTool(bar->NextToolID(), "tImportXML");
        // Form_Resize follows the check state of this tool, which the resize test sets and clears.
        bar->AddBand("popView", "View", bars::BandKind::Submenu)->AddTool(bar->NextToolID(), "fullscreen");
    }

    bool BandVisible(const char* key) { return bar->FindBand(key)->Visible(); }
};

TEST_F(frmBill2Test, OpenShowsTheBillWithTheDefaultLayoutAndComputedColumns) {
    Item("B.10", 2, "Second", "2", "m", "-3");
    Item("A.10", 2, "First", "1", "m2", "4");
    frmBill2* w = OpenWindow();
    EXPECT_EQ(w->windowTitle(), "BILL - " + path);
    EXPECT_FALSE(BandVisible("barMain"));
    EXPECT_TRUE(BandVisible("barProject"));
    EXPECT_TRUE(BandVisible("mnuProject"));
    EXPECT_EQ(CurrentBill(), static_cast<BillContext*>(w));
    // 2 × -3 + 1 × 4 = -2, with the minus sign written before the pound sign.
    EXPECT_EQ(w->lblTotal->text(), QString("-£2.00"));

    grid::Grid* g = w->grdBill;
    EXPECT_EQ(g->DataSource(), w->cData());
    for (const QString& caption : ComputedColumnCaptions())
        EXPECT_NE(g->Columns(caption), nullptr) << caption.toStdString();
    EXPECT_EQ(g->Columns(1)->Caption(), QString("Cost/m²"));

    // No tables.def: the six default columns, scaled to the window's width, and the layout stored.
    QStringList shown;
    QList<double> widths;
    // A column's index and its place on screen are separate numbers. Walking the places in the
    // outer loop collects the visible captions from left to right, whatever their indexes.
    for (int order = 0; order < g->ColumnCount(); ++order)
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->Order() == order && g->Columns(i)->Visible()) {
                shown << g->Columns(i)->Caption();
                widths << g->Columns(i)->Width();
            }
    EXPECT_EQ(shown,
              QStringList({"Primary Code", "Description", "Quantity", "Units", "Net Rate", "Net Total"}));
    ASSERT_EQ(widths.size(), 6);
    // The first column is 2160 twips wide in the design, so this ratio is the scale that the other
    // five must share.
    const double scale = widths[0] / 2160;
    // Laid out for a window 95% as wide as the screen, whatever size the window shows at.
    EXPECT_NEAR(scale, vb::PixelsToTwips(qRound(w->screen()->geometry().width() * 0.95)) / 14805.0, 0.001);
    const QList<double> design = {2160, 8235, 765, 690, 1065, 1065};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(widths[i], design[i] * scale, 0.01);
    EXPECT_EQ(g->RowHeight(), 570);
    grid::GridLayout saved;
    EXPECT_EQ(grid::ReadGridLayout(GridLayoutFile(), "frmBill2-grdBill", &saved), 0);

    // Column rules: alignment, formats, red negatives, units and classification lists.
    EXPECT_EQ(g->Columns("Net Rate")->Alignment(), grid::AlignRight);
    EXPECT_EQ(g->Columns("Net Total")->NumberFormat(), "###,###,###.00");
    EXPECT_EQ(g->Columns("Profits")->NumberFormat(), "Fixed");
    EXPECT_EQ(g->Columns("Net Rate")->CellText(g->GetBookmark()).isEmpty(), false);
    const grid::Column* units = g->Columns("Units");
    QStringList unitList;
    for (const grid::ValueItem& v : units->ValueItems())
        unitList << v.value.toString();
    // Every unit the configuration holds, as the seed has them.
    QStringList configured;
    const jet::RecordsetPtr seeded = jet::Recordset::Create();
    ASSERT_EQ(seeded->Open("SELECT Units FROM tblUnits", ConfigConnection, true), 0);
    for (; !seeded->Eof(); seeded->MoveNext())
        configured << seeded->Value(0).toString();
    // Two empty lists would compare equal, so the configuration must hold at least one unit for
    // the comparison to mean anything.
    EXPECT_FALSE(configured.isEmpty());
    // The query sets no order and the drop-down's order is not under test, so both lists are
    // sorted before they are compared.
    unitList.sort();
    configured.sort();
    EXPECT_EQ(unitList, configured);
    EXPECT_TRUE(unitList.contains("m2"));
    EXPECT_EQ(units->GetPresentation(), grid::Presentation::SortedComboBox);
    EXPECT_FALSE(g->Columns("Element")->ValueItems().isEmpty());
    EXPECT_TRUE(g->Columns("Type")->ValueItems().isEmpty());
    EXPECT_TRUE(g->Columns("Supplier")->ValueItems().isEmpty());
    EXPECT_EQ(g->property("Tag").toString(), path);
    EXPECT_EQ(w->Fonts().LevelFontName[3], "Arial");
}

TEST_F(frmBill2Test, NegativeAmountsShowRed) {
    Item("A.10", 2, "Credit", "1", "m", "-3");
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    const grid::Bookmark b = g->GetBookmark();
    const int rate = g->Columns("Net Rate")->Index();
    EXPECT_EQ(g->CellStyle(b, rate, false).foreColor, QColor(Qt::red));
    const int qty = g->Columns("Quantity")->Index();
    // The colour belongs to the cell, not the row: the rate of -3 is red while the quantity of 1
    // beside it is not.
    EXPECT_NE(g->CellStyle(b, qty, false).foreColor, QColor(Qt::red));
}

TEST_F(frmBill2Test, ClosingMaximisedStoresStateTwoAndNoPositionAndHandsTheBandsBack) {
    Item("A", 0, "Heading");
    QPointer<frmBill2> w = OpenWindow();
    w->chkCopyRates->setChecked(true);
    EXPECT_TRUE(w->isMaximized());
    w->Unload();
    DeletePosted();
    EXPECT_FALSE(w);
    EXPECT_EQ(colbills->Count(), 0);
    // The bill's dimension window leaves its own registry together with the bill.
    EXPECT_EQ(coldims->Count(), 0);
    EXPECT_EQ(CurrentBill(), nullptr);
    EXPECT_TRUE(BandVisible("barMain"));
    EXPECT_FALSE(BandVisible("barProject"));
    EXPECT_FALSE(BandVisible("mnuProject"));
    EXPECT_FALSE(bar->FindTool("mainImport", "tImportXML")->Enabled());
    EXPECT_FALSE(BillConnection);
    EXPECT_FALSE(jet::IsFileInUse(path));
    EXPECT_EQ(Option("windowstate"), "2");
    EXPECT_EQ(Option("copyrates"), "1");
    EXPECT_EQ(Option("left"), "<none>");
}

TEST_F(frmBill2Test, ClosingANormalWindowStoresItsPositionAndUnsavedEdit) {
    Item("A.10", 2, "Old text", "1", "m", "1");
    QPointer<frmBill2> w = OpenWindow();
    // The window opens maximised, so it has to be made normal before a geometry of its own can be
    // set and stored.
    w->showNormal();
    w->setGeometry(20, 30, 600, 400);
    w->cData()->MoveFirst();
    // No Update follows, so the new text reaches the file only if the unload writes the pending
    // edit.
    w->cData()->SetValue("Description", "New text");
    w->Unload();
    DeletePosted();
    EXPECT_EQ(Option("windowstate"), "0");
    // Sizes are stored in twips, 15 to the pixel: 600 × 15 = 9000 and 400 × 15 = 6000.
    EXPECT_EQ(Option("width"), "9000");
    EXPECT_EQ(Option("height"), "6000");
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData"), QStringList({"New text"}));
}

TEST_F(frmBill2Test, AWindowNoLongerRegisteredStoresNothingButStillReleases) {
    QPointer<frmBill2> w = OpenWindow();
    // With its entry gone the window cannot find itself in the registry when it unloads. Options
    // are then not stored, but the file and the bands are still given back.
    colbills->Clear();
    w->Unload();
    DeletePosted();
    EXPECT_EQ(Option("windowstate"), "<none>");
    EXPECT_EQ(coldims->Count(), 1); // its dimension window is left alone
    EXPECT_FALSE(jet::IsFileInUse(path));
    EXPECT_TRUE(BandVisible("barMain"));
}

TEST_F(frmBill2Test, FailedOpenUnloadsTheWindowDuringItsLoad) {
    // This setting makes the open ask about the number format, and the answer No abandons it.
    SetOption("Locale", "0");
    ui::ScriptedAnswers s;
    s.Expect("different number format", ui::vbNo);
    QPointer<frmBill2> w = colbills->Add(path);
    coldims->Add(path);
    // The question comes up inside Show, which returns false once the window has unloaded itself.
    // From here the pointer may be used only through the QPointer.
    EXPECT_FALSE(w->Show());
    DeletePosted();
    EXPECT_FALSE(w);
    EXPECT_EQ(colbills->Count(), 0);
    EXPECT_TRUE(BandVisible("barMain"));
    EXPECT_FALSE(jet::IsFileInUse(path));
}

TEST_F(frmBill2Test, ResizeLaysTheAreasOutAndFullScreenHidesTheLowerGrid) {
    frmBill2* w = OpenWindow();
    w->showNormal();
    w->resize(800, 600); // 12000 × 9000 twips
    // The pending events are handled first, so that Form_Resize measures the window at its new
    // size.
    QCoreApplication::processEvents();
    w->Form_Resize();
    EXPECT_EQ(w->grdBill->geometry(), QRect(0, 1, 800, 299)); // 10 twips down, (9000 - 20) / 2 high
    EXPECT_FALSE(w->Frame1->isHidden());
    EXPECT_FALSE(w->grdLib->isHidden());
    // The sum is 5100 twips, which is 340 pixels.
    EXPECT_EQ(w->grdLib->y(), (4495 + 585 + 20) / 15);

    bar->FindTool("popView", "fullscreen")->SetChecked(true);
    // Checking the tool does not lay the window out by itself here, so the resize is called after
    // each change.
    w->Form_Resize();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_TRUE(w->grdLib->isHidden());
    // 8980 / 15 is 598.67, rounded to 599.
    EXPECT_EQ(w->grdBill->height(), 599); // 8980 twips
    bar->FindTool("popView", "fullscreen")->SetChecked(false);
    // A visible grdBill2 takes the lower area from grdLib, but the strip stays; full screen hides
    // the strip as well.
    w->grdBill2->show(); // another bill chosen for the lower grid
    w->Form_Resize();
    EXPECT_TRUE(w->grdLib->isHidden());
    EXPECT_FALSE(w->Frame1->isHidden());
}

TEST_F(frmBill2Test, DamagedLayoutFileIsReplacedByTheDefaultLayout) {
    QFile bad(GridLayoutFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x01\x02 not a layout file\n[broken");
    bad.close();
    frmBill2* w = OpenWindow();
    EXPECT_TRUE(w->grdBill->Columns("Description")->Visible());
    grid::GridLayout saved;
    // A successful read shows that the damaged file was written anew, not just ignored.
    EXPECT_EQ(grid::ReadGridLayout(GridLayoutFile(), "frmBill2-grdBill", &saved), 0);
}

TEST_F(frmBill2Test, SavedLayoutIsRestoredAtTheNextOpen) {
    QPointer<frmBill2> w = OpenWindow();
    // Comments is not among the six default columns, so it can be visible at the next open only
    // through the saved layout.
    w->grdBill->Columns("Comments")->SetVisible(true);
    w->Unload();
    DeletePosted();
    frmBill2* again = OpenWindow();
    EXPECT_TRUE(again->grdBill->Columns("Comments")->Visible());
    EXPECT_TRUE(again->grdBill->Columns("Net Total")->Visible());
}

TEST_F(frmBill2Test, InTheMainWindowTheBillIsAMaximisedChildThatTheUserCanClose) {
    QMdiArea area;
    // With an area set, the window opens inside a subwindow of it instead of on its own.
    SetBillMdiArea(&area);
    QPointer<frmBill2> w = OpenWindow();
    ASSERT_EQ(area.subWindowList().size(), 1);
    QPointer<QMdiSubWindow> sub = area.subWindowList().first();
    EXPECT_EQ(sub->widget(), w.data());
    EXPECT_TRUE(sub->isMaximized());
    // Closing the frame has to run the same unload as the window's own close: options stored,
    // registry emptied, bands handed back.
    sub->close();
    DeletePosted();
    // The area is a local object, so the pointer to it is cleared before it goes out of scope.
    SetBillMdiArea(nullptr);
    EXPECT_FALSE(w);
    EXPECT_FALSE(sub);
    EXPECT_EQ(colbills->Count(), 0);
    EXPECT_EQ(Option("windowstate"), "2");
    EXPECT_TRUE(BandVisible("barMain"));
}

TEST_F(frmBill2Test, OpenDocumentOfASecondProjectLeavesOnlyTheNewBill) {
    const QString second = dir.file("second.dvp");
    clsDBManagement().CreateBill(second);
    testsupport::BillDocumentWindows windows;
    // OpenDocument reaches the windows through this service. The object is local, so it is
    // uninstalled again before the test ends.
    Service<DocumentWindows>::Install(&windows);
    OpenDocument(path);
    ASSERT_EQ(colbills->Count(), 1);
    QPointer<frmBill2> first = colbills->Item(1);
    OpenDocument(second);
    // The first window is deleted only here, after the second bill has opened.
    DeletePosted();
    Service<DocumentWindows>::Install(nullptr);
    EXPECT_FALSE(first);
    ASSERT_EQ(colbills->Count(), 1);
    EXPECT_EQ(colbills->Item(1)->ID(), second);
    EXPECT_EQ(coldims->Count(), 1);
    EXPECT_EQ(CurrentBill()->ID(), second);
}

TEST_F(frmBill2Test, OpenDocumentOfAProjectThatFailsToOpenLeavesNoWindow) {
    SetOption("Locale", "0");
    testsupport::BillDocumentWindows windows;
    Service<DocumentWindows>::Install(&windows);
    ui::ScriptedAnswers s;
    s.Expect("different number format", ui::vbNo);
    OpenDocument(path);
    DeletePosted();
    Service<DocumentWindows>::Install(nullptr);
    // The refused open must not leave an entry behind, or the project would still count as open.
    EXPECT_EQ(colbills->Count(), 0);
}

} // namespace
