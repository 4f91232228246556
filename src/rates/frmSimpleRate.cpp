/*
 * Edits a bill's simple rate lines in a small grid and shows their total in the status bar.
 * Loading builds the controls, opens the lines through `rate` and binds the grid to the same
 * record set that `rate` works on. Typed values are checked as a column is updated, and a pending
 * row is settled before the total is read. Closing settles the row too, then closes `rate`;
 * `opened_` records that there is something to close.
 */
#include "rates/frmSimpleRate.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSimpleRate");
constexpr int kWidthTwips = 4665;
constexpr int kHeightTwips = 4275;
// These positions are used both to insert the columns and to recognise the rate column in the key
// and update handlers, so the two uses must stay in step.
constexpr int kDescriptionCol = 0;
constexpr int kRateCol = 1;

} // namespace

frmSimpleRate::frmSimpleRate(BillContext& bill, QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmSimpleRate"));
    setWindowTitle(QStringLiteral("Simple Rate"));
    // A fixed single border: no minimise, maximise or resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // At 96 dpi a pixel is 15 twips, which makes the window 311 by 285 pixels.
    setFixedSize(vb::TwipsToPixels(kWidthTwips), vb::TwipsToPixels(kHeightTwips));
    Form_Load(bill);
}

frmSimpleRate::~frmSimpleRate() = default;

// The controls are made before the lines are opened, so a failed opening still leaves a window
// with its grid and panel, but with no data bound and `opened_` false.
void frmSimpleRate::Form_Load(BillContext& bill) {
    MakeBand();
    MakeGrid();
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panel1_ = new QLabel(QStringLiteral("Total Rate"), StatusBar1);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(panel1_, 1);

    const int rc = rate.Open(bill);
    LastDbResult = rc;
    if (rc != 0) {
        ReportError(rc, LastErrorText, QStringLiteral("Form_Load"), kModule);
        return;
    }
    // Must be set before RefreshTotal(), which returns at once while it is false and would leave
    // the panel reading "Total Rate".
    opened_ = true;
    TDBGrid1->SetDataSource(rate.RsLines);
    RefreshTotal();
    CenterForm(this);
}

void frmSimpleRate::MakeBand() {
    ActiveBar31 = new bars::ActiveBar(this);
    bars::Band* band =
        ActiveBar31->AddBand(QStringLiteral("Main"), QStringLiteral("Simple Rate"), bars::BandKind::Toolbar);
    // ActiveBar31_ToolClick compares these keys as text; a key changed here alone would leave its
    // tool doing nothing.
    const struct {
        const char* key;
        const char* caption;
    } tools[] = {{"add", "add rate"}, {"delete", "delete rate"}, {"exit", "Exit"}};
    for (const auto& t : tools)
        band->AddTool(ActiveBar31->NextToolID(), QString::fromLatin1(t.key))
            ->SetCaption(QString::fromLatin1(t.caption));
    connect(ActiveBar31, &bars::ActiveBar::ToolClick, this, &frmSimpleRate::ActiveBar31_ToolClick);
}

void frmSimpleRate::MakeGrid() {
    TDBGrid1 = new grid::Grid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    setCentralWidget(TDBGrid1);

    grid::Style current;
    current.foreColor = vb::ColorFromLong(vb::vbBlack);
    current.backColor = vb::ColorFromLong(vb::vbYellow);
    TDBGrid1->AddCellStyle(grid::kCurrentCell, current);
    // The standard grid look, the fonts excepted: they stay as designed.
    TDBGrid1->SetEditBackColor(vb::ColorFromLong(vb::vbBlue));
    TDBGrid1->SetEditForeColor(vb::ColorFromLong(vb::vbWhite));
    TDBGrid1->SetBackColor(vb::ColorFromLong(vb::vbWhite));
    TDBGrid1->SetSelectedBackColor(vb::ColorFromLong(vb::vbBlack));
    TDBGrid1->SetSelectedForeColor(vb::ColorFromLong(vb::vbWhite));

    grid::Column* description = TDBGrid1->InsertColumn(kDescriptionCol, QStringLiteral("Description"));
    description->SetDataField(QStringLiteral("Description"));
    description->SetWidth(2700);
    grid::Column* amount = TDBGrid1->InsertColumn(kRateCol, QStringLiteral("Rate"));
    amount->SetDataField(QStringLiteral("Rate"));
    amount->SetAlignment(grid::AlignRight);
    amount->SetNumberFormat(QStringLiteral("#,###.00"));
    amount->SetWidth(1200);
    TDBGrid1->HoldFields();

    connect(TDBGrid1, &grid::Grid::KeyDown, this, &frmSimpleRate::TDBGrid1_KeyDown);
    connect(TDBGrid1, &grid::Grid::BeforeColUpdate, this, &frmSimpleRate::TDBGrid1_BeforeColUpdate);
    // The total follows a finished column edit as well as a move to another cell, since a move is
    // also a moment to write the pending row.
    connect(TDBGrid1, &grid::Grid::AfterColUpdate, this, [this](int) { RefreshTotal(); });
    connect(TDBGrid1, &grid::Grid::RowColChange, this, [this](grid::Bookmark, int) { RefreshTotal(); });
}

QString frmSimpleRate::PanelText() const {
    return panel1_->text();
}

void frmSimpleRate::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Qt sends this event on losing activation too, hence the second test.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmSimpleRate::Form_Activate() {
    SetGridFocus();
}

void frmSimpleRate::SetGridFocus() {
    if (TDBGrid1->isVisible()) TDBGrid1->setFocus();
}

void frmSimpleRate::AddSimpleRate() {
    if (const int rc = rate.AddSimpleRate())
        ReportError(rc, LastErrorText, QStringLiteral("AddSimpleRate"), kModule);
    TDBGrid1->Refresh();
}

// Brings the panel up to date, writing the grid's pending row on the way. The result of that write
// is not looked at here, so the total is shown even when the row was refused.
void frmSimpleRate::RefreshTotal() {
    if (!opened_) return;
    // A typed amount counts in the total: the grid's pending row is written first (refused, it is said and
    // kept for another try or Esc).
    if (grid::PendingEdit* held = TDBGrid1->HeldEdit()) held->Settle(grid::EditEnd::RowMove);
    // Lets waiting events run before the total is read; other handlers of this window may run
    // inside this call.
    ui::DoEvents();
    panel1_->setText(rate.TotalText());
}

void frmSimpleRate::ActiveBar31_ToolClick(const QString& key) {
    if (!opened_) return;
    if (key == QLatin1String("add")) {
        // A refused pending row stops the add, so the user stays on the line that needs
        // correcting.
        if (grid::PendingEdit* held = TDBGrid1->HeldEdit(); held && !held->SettledFor(grid::EditEnd::RowMove))
            return;
        AddSimpleRate();
    } else if (key == QLatin1String("delete")) {
        // The current line goes at once, without a question; a pending edit of it goes with it.
        TDBGrid1->SetDataChanged(false);
        // The grid is redrawn when the deletion gives 0, while the total is worked out again in
        // either case.
        if (rate.DeleteCurrentLine() == 0) TDBGrid1->Refresh();
        RefreshTotal();
    } else if (key == QLatin1String("exit")) {
        close();
    }
}

// Enter in the rate column with nothing pending adds a line and moves to the last one. With an
// edit pending it just settles that edit through RefreshTotal(): type 12.5 and press Enter to
// write it, then press Enter again for a new line.
void frmSimpleRate::TDBGrid1_KeyDown(int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // Clearing the key, passed by reference, tells the grid that Enter has been dealt with here.
    key = 0;
    if (TDBGrid1->Col() == kRateCol && !TDBGrid1->DataChanged()) {
        AddSimpleRate();
        rate.RsLines->MoveLast();
    }
    RefreshTotal();
}

// Descriptions pass unchecked. Rate text must be readable as an amount; otherwise the update is
// cancelled after a message.
void frmSimpleRate::TDBGrid1_BeforeColUpdate(int col, const QVariant&, bool& cancel) {
    if (col != kRateCol) return;
    QVariant amount;
    if (!SimpleRate::ReadAmount(TDBGrid1->Columns(col)->Value().toString(), &amount)) {
        ui::MsgBox(QStringLiteral("The rate must be a number."), ui::vbExclamation);
        cancel = true;
        return;
    }
    // Replaces the typed text with the amount read from it, so the column goes on with the
    // converted value.
    TDBGrid1->Columns(col)->SetValue(amount);
}

bool frmSimpleRate::QueryUnload() {
    // Exit: the line typed is written whole; refused, the window stays open with it (said).
    grid::PendingEdit* held = opened_ ? TDBGrid1->HeldEdit() : nullptr;
    // With no held edit, or with lines that were never opened, there is nothing to write and the
    // window may close.
    return !held || held->SettledFor(grid::EditEnd::Close);
}

// Closes `rate` only after a successful opening. A failure is reported but cannot keep the window
// open, as this step returns nothing.
void frmSimpleRate::Form_Unload() {
    if (!opened_) return;
    if (const int rc = rate.Close()) ReportError(rc, LastErrorText, QStringLiteral("Form_Unload"), kModule);
}
