/*
 * Builds the bill window's controls, opens the bill when the window is first shown and takes it
 * all down when it unloads. Show runs Form_Load once, which leads through InitBillWindow to
 * Form_Activate; later activations call Form_Activate again. A loaded window passes RunUnload
 * before it is closed and deleted. While d_.blnBusy is set, activations, resizes and the total are
 * held back. Positions are reckoned in twips and become pixels when a control is placed.
 */
#include "bill/frmBill2.h"

#include "bill/BillHost.h"
#include "bill/BillLayout.h"
#include "bill/BillUndo.h"
#include "bill/MarkupWindows.h"
#include "bill/cBills.h"
#include "core/DimensionEditors.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/MainToolbar.h"
#include "core/RecentFiles.h"
#include "core/RecentFilesMenus.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/ui/StandardIcons.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

// A fraction of a twip is cut off, not rounded: 315.9 counts as 315.
int Px(double twips) {
    return vb::TwipsToPixels(static_cast<int>(twips));
}

double Twips(int pixels) {
    return vb::PixelsToTwips(pixels);
}

void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void SetBandVisible(const char* key, bool visible) {
    // Without a main toolbar, or without the named band, the call is passed over.
    if (!MainActiveBar) return;
    if (bars::Band* band = MainActiveBar->FindBand(QString::fromLatin1(key))) band->SetVisible(visible);
}

QCheckBox* MakeCheck(QWidget* parent, const QString& caption, double left, double width) {
    auto* c = new QCheckBox(caption, parent);
    PlaceTwips(c, left, 180, width, 255);
    return c;
}

QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip, double left) {
    auto* b = new QToolButton(parent);
    b->setIcon(ui::StandardIcon(icon));
    b->setToolTip(tip);
    PlaceTwips(b, left, 180, 315, 315);
    return b;
}

} // namespace

frmBill2::frmBill2(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmBill2"));
    BuildControls();
}

frmBill2::~frmBill2() {
    // The current bill is a global reference, which would otherwise point at a destroyed window.
    if (CurrentBill() == this) SetCurrentBill(nullptr);
}

void frmBill2::BuildControls() {
    grdBill = new grid::Grid(this);
    grdBill->setObjectName(QStringLiteral("grdBill"));
    ConnectEditHandlers();
    MakePendingEdit();
    ConnectDisplayHandlers();
    ConnectItemHandlers();

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(QFont(QStringLiteral("Arial"), 8)); // the strip's design sizes fit a small font
    PlaceTwips(Frame1, 0, 0, 13395, kStripHeight);
    lblTot = new QLabel(QStringLiteral("Net Total"), Frame1);
    PlaceTwips(lblTot, 120, 240, 735, 255);
    lblTotal = new QLabel(QStringLiteral("0"), Frame1);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setFrameShape(QFrame::Box);
    QFont totalFont(QStringLiteral("Arial"));
    totalFont.setPointSizeF(kTotalPointSize);
    lblTotal->setFont(totalFont);
    PlaceTwips(lblTotal, 900, 180, 1695, 315);
    // The buttons start 420 twips apart and are 315 wide, which leaves gaps of 105; the same gap
    // follows lblTotal, which ends at 2595.
    cmdTop = MakeButton(Frame1, QStyle::SP_MediaSkipBackward, QStringLiteral("Go To Top"), 2700);
    cmdUpOne = MakeButton(Frame1, QStyle::SP_ArrowUp, QStringLiteral("Up 1 level"), 3120);
    cmdDown = MakeButton(Frame1, QStyle::SP_ArrowDown, QStringLiteral("Down 1 level"), 3540);
    chkCopyItem = MakeCheck(Frame1, QStringLiteral("Copy Item"), 3960, 1215);
    chkCopyItem->setChecked(true);
    chkJoin = MakeCheck(Frame1, QStringLiteral("Join"), 5040, 795);
    chkCopyRates = MakeCheck(Frame1, QStringLiteral("Copy Rates"), 5700, 1155);
    chkCopyQuants = MakeCheck(Frame1, QStringLiteral("Copy Quants"), 6900, 1215);
    chkCopyQuants->hide();
    chkItemOnly = MakeCheck(Frame1, QStringLiteral("Item only"), 8160, 1215);
    chkItemOnly->hide();
    Label1 = new QLabel(QStringLiteral("Lower Grid"), Frame1);
    PlaceTwips(Label1, 10560, 240, 975, 255);
    lblLgrid = new QLabel(Frame1);
    lblLgrid->setObjectName(QStringLiteral("lblLgrid"));
    lblLgrid->setFrameShape(QFrame::Box);
    lblLgrid->setAutoFillBackground(true);
    QPalette white = lblLgrid->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblLgrid->setPalette(white);
    PlaceTwips(lblLgrid, 11520, 180, 4000, 315);

    grdLib = new grid::Grid(this);
    grdLib->setObjectName(QStringLiteral("grdLib"));
    grdBill2 = new grid::Grid(this);
    grdBill2->setObjectName(QStringLiteral("grdBill2"));
    // PlaceControls reads this hidden state to choose the lower grid, so the library grid is the
    // one shown at first.
    grdBill2->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();

    // The lower grid object is asked for at each click, not captured here, because it is made on
    // first use and is gone after the unload.
    connect(cmdTop, &QToolButton::clicked, this, [this] {
        if (BillLowerGrid* lower = LowerGrid()) lower->TopLevel();
    });
    connect(cmdUpOne, &QToolButton::clicked, this, [this] {
        if (BillLowerGrid* lower = LowerGrid()) lower->DecrementGridLayer();
    });
    connect(cmdDown, &QToolButton::clicked, this, [this] {
        if (BillLowerGrid* lower = LowerGrid()) lower->cmdDown_Click();
    });
}

// ---- Life cycle ----

bool frmBill2::Show() {
    if (IsUnloaded()) return false;
    if (!loaded_) {
        Form_Load();
        // A bill that failed to open has unloaded its window inside Form_Load; it must not be
        // shown again.
        if (IsUnloaded()) return false;
    }
    PlaceInMainWindow();
    QWidget* frame = Frame();
    if (frame->isMinimized()) frame->showNormal();
    frame->show();
    frame->raise();
    return true;
}

void frmBill2::Form_Load() {
    // Set before the open, so that an open that fails unloads through the full path and not
    // through the one for a window that was never loaded.
    loaded_ = true;
    InitBillWindow();
}

void frmBill2::InitBillWindow() {
    // The services reach the bill through the current bill while the open runs.
    SetCurrentBill(this);
    // The main window's bands give way to the project's here; Form_Unload switches them back.
    SetBandVisible("barMain", false);
    SetBandVisible("mnuProject", true);
    SetBandVisible("barProject", true);
    ui::DoEvents();
    RebuildBillMRUMenu();
    setWindowTitle("BILL - " + d_.ID);
    const int opened = Form_Activate();
    ui::DoEvents();
    if (opened != 0) Unload();
}

int frmBill2::Form_Activate() {
    if (IsUnloaded()) return 0;
    return ActivateBill(*this);
}

void frmBill2::PlaceInMainWindow() {
    // Both Show and PrepareRefresh ask for this, and the first to come does the work; a second
    // call must not add the window to the area again.
    if (placed_) return;
    placed_ = true;
    if (QMdiArea* area = BillMdiArea()) {
        subWindow_ = area->addSubWindow(this);
        connect(subWindow_, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the step from inactive to active counts. A change such as maximising
                    // the active window carries the flag before and after and does not activate
                    // the bill again.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive) && loaded_ &&
                        !d_.blnBusy)
                        Form_Activate();
                });
        subWindow_->showMaximized();
    } else {
        showMaximized();
    }
}

QWidget* frmBill2::Frame() const {
    // Until it is placed, or when there is no MDI area, the window is its own frame.
    if (subWindow_) return subWindow_;
    return const_cast<frmBill2*>(this);
}

bool frmBill2::event(QEvent* e) {
    // Inside a sub-window the activation comes through windowStateChanged, so it is left out here
    // to avoid activating the bill twice.
    if (e->type() == QEvent::WindowActivate && !subWindow_ && loaded_ && !d_.blnBusy && !IsUnloaded())
        Form_Activate();
    return QWidget::event(e);
}

void frmBill2::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmBill2::Unload() {
    if (IsUnloaded()) return;
    if (!loaded_) {
        // A registration without a window (a converted bill): it only leaves the registries.
        MarkUnloaded();
        if (colbills) colbills->Remove(d_.ID);
        // A dimension editor that was never loaded leaves with the bill; a loaded one stays
        // registered.
        if (coldims)
            if (DimensionEditor* dims = coldims->Item(d_.ID); dims && !dims->Loaded()) coldims->Remove(d_.ID);
        deleteLater();
        return;
    }
    if (!RunUnload()) return; // a held edit the file refused keeps the window (said)
    if (subWindow_) {
        subWindow_->close(); // deletes the sub-window and this window with it
    } else {
        hide();
        deleteLater();
    }
}

QString frmBill2::WindowStateText() const {
    const QWidget* frame = Frame();
    // Minimised is asked first, so a window that is both minimised and maximised is stored as 1.
    if (frame->isMinimized()) return QStringLiteral("1");
    if (frame->isMaximized()) return QStringLiteral("2");
    return QStringLiteral("0");
}

bool frmBill2::FullScreenChecked() const {
    return toolbar::ToolChecked(QStringLiteral("popView"), QStringLiteral("fullscreen"));
}

void frmBill2::Form_Resize() {
    // Resizes during the open or the unload are ignored. PrepareRefresh therefore calls
    // PlaceControls directly, which does not look at the flag.
    if (d_.blnBusy) return;
    PlaceControls();
}

void frmBill2::PlaceControls() {
    const BillLayout l = ComputeBillLayout(Twips(width()), Twips(height()),
                                           Twips(Frame()->frameGeometry().height()), FullScreenChecked());
    PlaceTwips(grdBill, l.billLeft, l.billTop, l.billWidth, l.billHeight);
    if (!l.split) {
        Frame1->hide();
        grdLib->hide();
        grdBill->raise(); // a lower bill grid stays chosen but out of sight
        return;
    }
    Frame1->show();
    PlaceTwips(Frame1, l.stripLeft, l.stripTop, l.stripWidth, kStripHeight);
    // The unsplit layout hides grdLib but only covers grdBill2, so the choice survives it.
    // isHidden is used because isVisible is also false for a chosen grid whose whole window is out
    // of sight.
    grid::Grid* lower = grdBill2->isHidden() ? grdLib : grdBill2;
    grdLib->setVisible(lower == grdLib);
    lblLgrid->resize(Px(4000), lblLgrid->height());
    // A layout that gives no lower height leaves the grid as tall as it is.
    const int lowerHeight = l.lowerHeight ? Px(*l.lowerHeight) : lower->height();
    lower->setGeometry(Px(l.lowerLeft), Px(l.lowerTop), Px(l.lowerWidth), lowerHeight);
}

void frmBill2::UnloadBuildRate() {
    if (!BuildRateWindow) return;
    // The build-up cannot stay without its bill: a cell it holds is handed over now, or dropped and said.
    grid::SettleEditsIn(BuildRateWindow, grid::EditEnd::OwnerClosing);
    BuildRateWindow->close();
}

// Needs colbills with at least one bill, which Form_Unload checks. It runs before this window
// leaves the registry, since the bill at position 1, not necessarily this one, supplies the
// connection.
void frmBill2::StoreOptions() {
    frmBill2* first = colbills->Item(1);
    LastDbResult = OpenRecordset(BillOptionsRecordset, first ? first->conData() : jet::ConnectionPtr(),
                                 QStringLiteral("SELECT * FROM tblOptions"), false);
    if (LastDbResult == 0)
        SetInfoValue(BillOptionsRecordset, QStringLiteral("WindowState"), WindowStateText());
    SetInfoValue(BillOptionsRecordset, QStringLiteral("copyrates"), chkCopyRates->isChecked() ? 1 : 0);
}

void frmBill2::Form_Unload() {
    // Set first, so that a resize or activation arriving during the steps below does not lay out
    // or reactivate a bill that is closing.
    d_.blnBusy = true;
    SetBandVisible("barMain", true);
    SetBandVisible("barProject", false);
    SetBandVisible("mnuProject", false);
    // Done while the connection is still open; from here on the deletions of this session can no
    // longer be undone.
    RemoveDeleted(d_.conData);
    UnloadMarkupWindows();
    // An open rate build-up writes its rate into the item while the bill can still take it; left open, it
    // would stand for a bill that is gone and its rate would be lost.
    UnloadBuildRate();

    if (colbills && colbills->Count() > 0) {
        StoreOptions();
        // The editor is unloaded while its bill is still registered and its recordset open; after
        // that both registry entries go, under the same key.
        if (coldims)
            if (DimensionEditor* dims = coldims->Item(d_.ID)) dims->Unload();
        colbills->Remove(d_.ID);
        if (coldims) coldims->Remove(d_.ID);
        SaveGridLayout(grdBill);
        SaveGridLayout(grdLib);
        SaveGridLayout(grdBill2);
        // The position is kept only for a window in its normal state, and goes into the recordset
        // that StoreOptions opened above.
        const QWidget* frame = Frame();
        if (!frame->isMinimized() && !frame->isMaximized())
            SaveFormPositionToOptions(BillOptionsRecordset, this);
        RebuildMainMRUMenu();
        // Settled by the close already; one made since cannot stay with a window that is going.
        SettleEdit(grid::EditEnd::OwnerClosing);
        // Comes after the held edit is settled and before the close, so that a row still being
        // edited is written while the recordset is open.
        if (d_.cData && d_.cData->EditMode() == jet::Recordset::adEditInProgress) d_.cData->Update();
        if (d_.cData) d_.cData->Close();
        d_.cData.reset();
    }
    if (colbills)
        for (int i = 1; i <= colbills->Count(); ++i)
            if (frmBill2* other = colbills->Item(i); other && other != this && other->Data().conData) {
                other->Data().conData->Close();
                other->Data().conData.reset();
            }
    lowerGrid_.reset();
    // The grids let go of their data before ReleaseBill, so that none is still bound to the bill
    // when it is released.
    grdBill->SetDataSource(nullptr);
    grdLib->SetDataSource(nullptr);
    grdBill2->SetDataSource(nullptr);
    ReleaseBill(d_);
    ui::DoEvents();

    // This window has already left the registry, so position 1 is another open bill; with none
    // left there is no current bill.
    if (CurrentBill() == this)
        SetCurrentBill(colbills && colbills->Count() > 0 ? colbills->Item(1) : nullptr);
    ui::SetWaitCursor(false);
    toolbar::SetToolEnabled(QStringLiteral("mainImport"), QStringLiteral("tImportXML"),
                            colbills && colbills->Count() > 0);
}

// ---- Steps of the open ----

void frmBill2::SetCopyRates(int value) {
    // Any value but 0 checks the box, -1 as well as 1; StoreOptions writes it back as 1 or 0.
    chkCopyRates->setChecked(value != 0);
}

void frmBill2::ShowBillGrid() {
    grdBill->show();
}

void frmBill2::ShowLowerLibrary() {
    if (BillLowerGrid* lower = LowerGrid()) lower->LowerGridLibrary();
}

BillLowerGrid* frmBill2::LowerGrid() {
    // Made on first use. After the unload a late call gets null instead of a new object tied to a
    // window that is going.
    if (!lowerGrid_ && !IsUnloaded()) lowerGrid_ = MakeLowerGrid(*this);
    return lowerGrid_.get();
}

void frmBill2::PrepareRefresh() {
    for (const char* caption : {"Description", "Primary Code", "Element", "Location", "Quantity", "Units"})
        if (grid::Column* c = grdBill->Columns(QString::fromLatin1(caption))) c->SetLocked(false);
    PlaceInMainWindow();
    QWidget* frame = Frame();
    if (frame->isMinimized()) frame->showNormal();
    frame->show();
    // Placed before the window is first drawn, which would otherwise show the controls where they were made
    // and draw the whole window again once they move.
    PlaceControls();
    if (grid::Column* code = grdBill->Columns(QStringLiteral("Primary Code"))) grdBill->SetCol(code->Index());
}

QVariant frmBill2::BillGridBookmark() const {
    return grdBill ? QVariant::fromValue(grdBill->GetBookmark()) : QVariant();
}

void frmBill2::ShowCurrentItem(const QString& column) {
    grdBill->GetBookmark(); // the grid takes cData's row and brings it into view
    // A missing or hidden column leaves the grid's current column as it is.
    if (grid::Column* c = grdBill->Columns(column); c && c->Visible()) grdBill->SetCol(c->Index());
}

void frmBill2::RefreshGrid() {
    grdBill->Refresh();
    ShowTotalOfReread();
}

void frmBill2::ShowTotalOfReread() {
    // The open and the unload read the bill again several times and show the total once, at their end.
    if (!d_.blnBusy && d_.conData) ShowNetTotal();
}

void frmBill2::ShowProgressBar(bool visible) {
    ProgressBar1->setVisible(visible);
}

void frmBill2::SetProgress(int percent) {
    // The bar runs from 0 to 100 and QProgressBar ignores a value outside its range: at 40, a call
    // with 120 leaves it at 40.
    ProgressBar1->setValue(percent);
}
