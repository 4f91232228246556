#include "measure/frmDimensions.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "measure/DimensionPaper.h"
#include "measure/SideCasts.h"
#include "measure/cDims.h"
#include "measure/frmAndOn.h"
#include "measure/frmAndOnSidecast.h"
#include "measure/frmConstant.h"
#include "measure/frmSteel.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {

constexpr int kGridLeft = 120;
constexpr int kGridTop = 1480;

QRect Pixels(int left, int top, int width, int height) {
    return QRect(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
                 vb::TwipsToPixels(height));
}

const char* const kSheetCaptions[kPaperColumns] = {"Row Identifier", "Type Identifier", "Times In", "Value",
                                                   "Dims",           "Squared",         "Notes"};

grid::Style Colours(QColor fore, QColor back = {}) {
    grid::Style s;
    s.foreColor = fore;
    s.backColor = back;
    return s;
}

bool HasRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

void SetDimensionsTool(bool checked) {
    if (!MainActiveBar) return;
    if (bars::Tool* tool =
            MainActiveBar->FindTool(QStringLiteral("barProject"), QStringLiteral("dimensions")))
        tool->SetChecked(checked);
}

// The unit of the bill's current row.
QString BillUnits() {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    return HasRow(cData) ? cData->Value(QStringLiteral("Units")).toString() : QString();
}

} // namespace

DimensionsLayout LayoutDimensions(int width, int height) {
    DimensionsLayout l;
    l.sheetWidth = static_cast<int>(std::lround(0.95 * width));
    l.gridWidth = l.sheetWidth;
    l.descWidth = l.sheetWidth;
    const long sheetHeight = std::lround(0.95 * height - 1800);
    const long gridHeight = std::lround(0.95 * height - 2300);
    l.sheetHeight = sheetHeight > 0 ? static_cast<int>(sheetHeight) : 0;
    l.gridHeight = gridHeight > 0 ? static_cast<int>(gridHeight) : 0;
    return l;
}

frmDimensions::frmDimensions(QWidget* parent) : QMainWindow(parent), sheet(*this), editing(sheet, *this) {
    setObjectName(QStringLiteral("frmDimensions"));
    setWindowTitle(QStringLiteral("Dimension Editor"));
    move(vb::TwipsToPixels(60), vb::TwipsToPixels(345));
    resize(vb::TwipsToPixels(14565), vb::TwipsToPixels(7200));
    // Made in the topmost layer, so that its first activation does not remake the window under the user.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

frmDimensions::~frmDimensions() = default;

// ---- Controls ----

void frmDimensions::AddColumn(grid::Grid& grd, const QVariant& caption) {
    grd.InsertColumn(1, caption.toString());
    grd.Refresh();
}

void frmDimensions::MakeControls() {
    auto* body = new QWidget(this);
    setCentralWidget(body);
    MakeBand();
    fraDesc = new QGroupBox(QStringLiteral("Description"), body);
    fraDesc->setObjectName(QStringLiteral("fraDesc"));
    lblDesc = new QPlainTextEdit(fraDesc);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fraDesc->resize(fraDesc->width(), vb::TwipsToPixels(855));
    lblDesc->setGeometry(Pixels(60, 240, 0, 495));
    lblDesc->viewport()->installEventFilter(this);
    connect(lblDesc, &QPlainTextEdit::textChanged, this,
            [this] { sheet.Description = lblDesc->toPlainText(); });
    TDBGridData = new grid::Grid(body);
    TDBGridData->setObjectName(QStringLiteral("TDBGridData"));
    MakeColumnGrid();
    TDBGrid1 = new grid::Grid(body);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    MakeSheetGrid();
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel1 = new QLabel(QStringLiteral("Item Total"), StatusBar1);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel1, 1);
    StatusBar1->addWidget(StatusPanel2, 2);
}

void frmDimensions::MakeBand() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* band =
        ActiveBar21->AddBand(QStringLiteral("bMain"), QStringLiteral("Main Band"), bars::BandKind::Toolbar);
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
    } tools[] = {{"tClose", "Close", "Close Window"},
                 {"tAdd", "Add", "Add calculation"},
                 {"tDelete", "Delete", "Delete calculation"},
                 {"tInsert", "Insert", "Insert Row"},
                 {"tAndOn", "And On", "And-On calculations"},
                 {"tToggle", "Toggle", "Toggle display type"},
                 {"tConstant", "Constant Value", "Add constant value"},
                 {"tAndOnSidecast", "AndOn Sidecast value", "And On Sidecast"},
                 {"tLayout", "Layout", "Column layout"},
                 {"tCreateSidecast", "Create Sidecast", "Create sidecast"},
                 {"tAndOnSteel", "Steel", ""}};
    for (const auto& t : tools) {
        bars::Tool* tool = band->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t.key));
        tool->SetCaption(QString::fromLatin1(t.caption));
        tool->SetTipText(QString::fromLatin1(t.tip));
    }
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmDimensions::ActiveBar21_ToolClick);
}

void frmDimensions::MakeColumnGrid() {
    grid::Grid* g = TDBGridData;
    for (int c = 0; c < kDimGridColumns; ++c) {
        grid::Column* column = g->InsertColumn(c, DimGridCaption(c));
        // The expression column's field is known by this spelling in saved layouts.
        column->SetDataField(c == kDimTimesIn ? QStringLiteral("Timesin") : DimGridField(c));
    }
    g->HoldFields();
    g->SetRecordSelectors(true);
    g->SetAllowColMove(false);
    g->SetAllowUpdate(true);
    SayRefusedRows(g);
    connect(g, &grid::Grid::UnboundColumnFetch, this, [this](grid::Bookmark row, int col, QVariant& value) {
        if (col == kDimTotal) value = editing.RowTotal(row);
    });
    connect(g, &grid::Grid::BeforeColEdit, this,
            [this](int col, bool& cancel) { cancel = editing.BeforeColEdit(col); });
    connect(g, &grid::Grid::BeforeColUpdate, this, [this](int col, const QVariant&, bool& cancel) {
        grid::Column* c = TDBGridData->Columns(col);
        QVariant value = c ? c->Value() : QVariant();
        cancel = editing.BeforeColUpdate(col, value);
        // A dimension goes into the row as the number read from the typed text.
        if (!cancel && c && value != c->Value()) c->SetValue(value);
    });
    connect(g, &grid::Grid::AfterColUpdate, this, [this](int col) {
        if (sheet.blnProcessing) return;
        // The row goes to cCalcs first: the commit reads it there and then shows the rows again. A row the
        // file refused (said) keeps the typed cell, to be written and committed when the cursor moves on.
        if (TDBGridData->Update() == 0) {
            editing.RowWritten(col);
            return;
        }
        editing.RowRefused(col);
        // Said once: the move to another row that ended the cell is held back without a second try.
        refusedNow_ = true;
        QTimer::singleShot(0, this, [this] { refusedNow_ = false; });
    });
    // A refusal belongs to the gesture that met it: the next key tries again (a click, once the event loop
    // has turned).
    OnGestureStart(g, [this] { refusedNow_ = false; });
    connect(g, &grid::Grid::BeforeRowColChange, this, [this](bool& cancel) {
        cancel = std::exchange(refusedNow_, false) || editing.BeforeRowColChange();
    });
    connect(g, &grid::Grid::RowColChange, this, [this](grid::Bookmark, int) { editing.RowColChange(); });
    connect(g, &grid::Grid::KeyDown, this,
            [this](int& key, Qt::KeyboardModifiers) { TDBGridData_KeyDown(key); });
    connect(g, &grid::Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) {
                editing.MouseUp(button, QGuiApplication::clipboard()->text());
            });
    connect(g, &grid::Grid::DblClick, this, [this] { tAdd(); });
    connect(g, &grid::Grid::SelChange, this, [this](bool&) { TDBGridData_SelChange(); });
    // The cell editors are watched for Tab and Enter in "Notes", which move to the next row.
    g->viewport()->installEventFilter(this);
}

QString frmDimensions::GridFile() const {
    const jet::RecordsetPtr rs = TDBGridData ? TDBGridData->DataSource() : nullptr;
    const jet::ConnectionPtr con = rs ? rs->ActiveConnection() : nullptr;
    return con ? con->Path() : QString();
}

void frmDimensions::SayRefusedRows(grid::Grid* g) {
    connect(g, &grid::Grid::UpdateError, this, [this, g](int number, const QString& description) {
        // While the held edit is settled the settling says what became of it, once.
        if (quietRefusal_) {
            *quietRefusal_ = {number, description};
            return;
        }
        if (pendingEdit_ && pendingEdit_->Settling()) return;
        // Over the sheet, which stays on top, whichever window's gesture tried the write (File > Exit, a
        // recent file): owned by another window, the box could open beneath it.
        const ui::AskingWindow asking(this);
        ui::MsgBox(ChangeNotSavedText(QStringLiteral("the change"), "the file " + GridFile(),
                                      {number, description}, g->isVisible()),
                   ui::vbExclamation, QStringLiteral("Dunvary"));
    });
    grid::PendingEdit::Steps steps;
    steps.write = [this](QString* why) {
        jet::Error refusal;
        const QScopedValueRollback quiet(quietRefusal_, &refusal);
        const bool written =
            !editing.BeforeRowColChange() && (!TDBGridData->DataChanged() || TDBGridData->Update() == 0);
        if (!written && why)
            *why = "the file " + GridFile() + " could not be written: " + WriteFailureReason(refusal);
        return written;
    };
    // The refused cells are undone with the row.
    steps.drop = [this] { editing.BeforeRowColChange(); };
    steps.describe = [] { return QStringLiteral("The change"); };
    steps.say = [this](const QString& text) {
        const ui::AskingWindow asking(this);
        ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
    };
    pendingEdit_ = std::make_unique<grid::PendingEdit>(g, std::move(steps));
}

bool frmDimensions::SettleRow() {
    return !pendingEdit_ || pendingEdit_->SettledFor(grid::EditEnd::RowMove);
}

void frmDimensions::TDBGridData_KeyDown(int& key) {
    // The row typed in is written whole before F3 copies into it or Tab and Enter in "Notes" move on (its
    // editor closed, as after a refusal); refused, it stays held (said once) and the key does nothing.
    const bool movesOn = (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) &&
                         TDBGridData->Col() == kDimNotes;
    if ((key == Qt::Key_F3 || movesOn) && TDBGridData->DataChanged() && !SettleRow()) {
        key = 0;
        return;
    }
    if (!editing.KeyDown(key)) return;
    // The next row is current: the grid goes there, to its first column, instead of its own move.
    key = 0;
    TDBGridData->SetCol(kDimTimesIn);
    if (editing.blnToFirstColumn) editing.RowColChange();
}

bool frmDimensions::EditorKey(QKeyEvent* e) {
    const int key = e->key();
    if ((key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter) ||
        TDBGridData->Col() != kDimNotes)
        return false;
    // The note typed is written with its row first, as leaving the cell would; refused, the row stays
    // current and held (said once).
    if (!SettleRow()) return true;
    int k = key;
    TDBGridData_KeyDown(k);
    return true;
}

void frmDimensions::TDBGridData_SelChange() {
    // While rows are selected they are drawn in the system's highlight colours; otherwise the window's own.
    if (TDBGridData->SelBookmarks().isEmpty()) {
        TDBGridData->SetSelectedBackColor(vb::ColorFromLong(vb::vbBlack));
        TDBGridData->SetSelectedForeColor(vb::ColorFromLong(vb::vbWhite));
    } else {
        const QPalette palette = QApplication::palette(TDBGridData);
        TDBGridData->SetSelectedBackColor(palette.color(QPalette::Highlight));
        TDBGridData->SetSelectedForeColor(palette.color(QPalette::HighlightedText));
    }
}

void frmDimensions::MakeSheetGrid() {
    grid::Grid* g = TDBGrid1;
    g->SetArray(std::make_shared<grid::XArrayDB>());
    while (g->ColumnCount() < kPaperColumns)
        g->InsertColumn(g->ColumnCount());
    for (int c = 0; c < kPaperColumns; ++c)
        g->Columns(c)->SetCaption(QString::fromLatin1(kSheetCaptions[c]));
    g->HoldFields();
    g->SetRecordSelectors(false);
    g->SetAllowColMove(false);
    g->SetAllowUpdate(true);
    connect(g, &grid::Grid::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) { sheetLineChosen_ = true; });
    connect(g, &grid::Grid::KeyDown, this, [this](int&, Qt::KeyboardModifiers) { sheetLineChosen_ = true; });
    connect(g, &grid::Grid::AfterColUpdate, this, [this](int col) {
        // The typed cell goes into the sheet array first: the write-back reads the line there.
        TDBGrid1->Update();
        sheet.TDBGrid1_AfterColUpdate(col);
        ShowSheetFromData();
    });
    connect(g, &grid::Grid::RowColChange, this, [this](grid::Bookmark, int) {
        if (!sheet.blnProcessing) sheet.TDBGrid1_RowColChange();
    });
}

// ---- Loading ----

void frmDimensions::Form_Load() {
    if (!TDBGridData) MakeControls();
    // Toggle rebuilds a loaded window on the item it shows, where the bill's cursor stands now.
    const bool rebuilding = loaded_;
    loaded_ = true;
    SetDimensionsTool(true);
    TDBGridData->SetScrollTrack(true);
    // Places only: the sizes are the resize's, which a reload at the same size does not run again.
    TDBGridData->move(vb::TwipsToPixels(kGridLeft), vb::TwipsToPixels(kGridTop));
    TDBGrid1->move(TDBGridData->pos());
    TDBGrid1->SetScrollTrack(true);
    fraDesc->move(vb::TwipsToPixels(120), vb::TwipsToPixels(480));
    sheet.blnProcessing = true;

    const bool gridView = DimensionSheet::DimStyleIsGrid();
    ShowView(gridView);
    if (gridView) LoadGridLayout(TDBGridData);

    for (const char* hidden : {"Row Identifier", "Type Identifier", "Value"})
        if (grid::Column* c = TDBGrid1->Columns(QString::fromLatin1(hidden))) c->SetVisible(false);

    // The standard grid look, with the window's own font.
    TDBGridData->SetEditBackColor(vb::ColorFromLong(vb::vbBlue));
    TDBGridData->SetEditForeColor(vb::ColorFromLong(vb::vbWhite));
    TDBGridData->SetBackColor(vb::ColorFromLong(vb::vbWhite));
    TDBGridData->SetSelectedBackColor(vb::ColorFromLong(vb::vbBlack));
    TDBGridData->SetSelectedForeColor(vb::ColorFromLong(vb::vbWhite));

    TDBGridData->ClearCellStyles();
    TDBGridData->AddCellStyle(grid::kCurrentCell, Colours(Qt::black, QColor(255, 255, 0)));
    const grid::Style red = Colours(QColor(255, 0, 0));
    const QString minus = QStringLiteral("^ *-");
    for (const char* name : {"Times In", "Dims", "Squared"})
        if (grid::Column* c = TDBGrid1->Columns(QString::fromLatin1(name)))
            c->AddRegexCellStyle(grid::kAllCells, red, minus);
    for (const char* name : {"Times In", "A", "B", "C", "Total"})
        if (grid::Column* c = TDBGridData->Columns(QString::fromLatin1(name)))
            c->AddRegexCellStyle(grid::kAllCells, red, minus);

    for (const char* name : {"A", "B", "C", "Total"})
        if (grid::Column* c = TDBGridData->Columns(QString::fromLatin1(name)))
            c->SetNumberFormat(QStringLiteral("#,###,###.###"));
    if (grid::Column* total = TDBGridData->Columns(QStringLiteral("Total"))) total->SetLocked(true);
    TDBGridData->SetAllowUpdate(true);

    RestoreFormPosition(this);
    Form_Resize();
    LoadData();
    FollowBill(!rebuilding);
    sheet.strUnits = BillUnits();
    sheet.ApplyUnitDims();
    ShowSheetFromData();
    sheet.blnProcessing = false;
    SetGridFocus();
}

// The bill back on the row the window was asked for (when `backToAskedRow`), and the bill grid's row
// remembered.
void frmDimensions::FollowBill(bool backToAskedRow) {
    BillContext* bill = CurrentBill();
    if (!bill) return;
    const QVariant mark = bill->varBookmark();
    if (const jet::RecordsetPtr cData = bill->cData(); backToAskedRow && cData && !mark.isNull())
        cData->SetBookmark(mark.value<jet::Recordset::Bookmark>());
    ui::DoEvents();
    varBillBookmark = bill->BillGridBookmark();
}

void frmDimensions::ShowView(bool gridView) {
    TDBGridData->setVisible(gridView);
    StatusBar1->setVisible(gridView);
    TDBGrid1->setVisible(!gridView);
}

// The caption, description box and status bar as the sheet last left them.
void frmDimensions::ShowSheetFromData() {
    if (!TDBGridData) return;
    if (!sheet.Caption.isEmpty()) setWindowTitle(sheet.Caption);
    if (lblDesc->toPlainText() != sheet.Description) {
        const QSignalBlocker quiet(lblDesc);
        lblDesc->setPlainText(sheet.Description);
    }
    ShowStatus();
}

void frmDimensions::LoadData() {
    if (!loaded_) return;
    sheet.LoadData();
    ShowView(sheet.GridShown);
    ShowSheetFromData();
}

void frmDimensions::UpdateBillQuant() {
    if (loaded_) (void)sheet.UpdateBillQuant();
}

void frmDimensions::Show() {
    if (!loaded_) Form_Load();
    ui::DoEvents();
    show();
    raise();
    activateWindow();
}

void frmDimensions::BringWindowToTop() {
    if (!loaded_) return;
    raise();
    activateWindow();
}

// ---- Window events ----

void frmDimensions::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmDimensions::Form_Activate() {
    if (!loaded_ || activating_) return;
    activating_ = true;
    const bool tonnes = BillUnits().toLower() == QLatin1String("t");
    for (const char* name : {"A", "B", "C", "Total"}) {
        grid::Column* c = TDBGridData->Columns(QString::fromLatin1(name));
        if (!c) continue;
        c->SetAlignment(grid::AlignRight);
        const bool three =
            tonnes && (c->Caption() == QLatin1String("A") || c->Caption() == QLatin1String("Total"));
        c->SetNumberFormat(three ? QStringLiteral("###,###,###.000") : QStringLiteral("###,###,###.00"));
    }
    for (const char* name : {"Squared", "Dims"})
        if (grid::Column* c = TDBGrid1->Columns(QString::fromLatin1(name))) {
            c->SetNumberFormat(QStringLiteral("###,###,###.000"));
            c->SetAlignment(grid::AlignRight);
        }
    SetTopMost(this, -1);
    activating_ = false;
}

void frmDimensions::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmDimensions::Form_Resize() {
    if (!TDBGridData || isMinimized()) return;
    const QRect outer = frameGeometry();
    const DimensionsLayout l =
        LayoutDimensions(vb::PixelsToTwips(outer.width()), vb::PixelsToTwips(outer.height()));
    QRect sheetRect = TDBGrid1->geometry();
    sheetRect.setWidth(vb::TwipsToPixels(l.sheetWidth));
    if (l.sheetHeight > 0) sheetRect.setHeight(vb::TwipsToPixels(l.sheetHeight));
    TDBGrid1->setGeometry(sheetRect);
    QRect gridRect = TDBGridData->geometry();
    gridRect.setWidth(vb::TwipsToPixels(l.gridWidth));
    if (l.gridHeight > 0) gridRect.setHeight(vb::TwipsToPixels(l.gridHeight));
    TDBGridData->setGeometry(gridRect);
    fraDesc->resize(vb::TwipsToPixels(l.descWidth), fraDesc->height());
    lblDesc->resize(static_cast<int>(std::lround(0.95 * fraDesc->width())), lblDesc->height());
}

void frmDimensions::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    Form_Paint();
}

void frmDimensions::Form_Paint() {
    // Only a window whose focus is nowhere gets it back: a repaint must not take it from the description box
    // or from a cell being edited.
    QWidget* focus = focusWidget();
    if (!focus || focus == this) SetGridFocus();
}

void frmDimensions::SetGridFocus() {
    // Hidden in the sheet view: nothing to focus. A cell editor of the grid keeps the focus it has.
    if (!TDBGridData || !TDBGridData->isVisible()) return;
    QWidget* focus = focusWidget();
    if (focus && (focus == TDBGridData || TDBGridData->isAncestorOf(focus))) return;
    TDBGridData->setFocus();
}

void frmDimensions::lblDesc_Click() {
    DimsChanged = true;
}

bool frmDimensions::eventFilter(QObject* watched, QEvent* e) {
    if (lblDesc && watched == lblDesc->viewport() && e->type() == QEvent::MouseButtonPress) lblDesc_Click();
    if (TDBGridData && watched == TDBGridData->viewport() && e->type() == QEvent::ChildAdded) {
        // A cell editor: watched once its delegate watches it, so that this window sees its keys first.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        QPointer<QObject> editor(child);
        QTimer::singleShot(0, this, [this, editor] {
            if (editor && editor->isWidgetType()) editor->installEventFilter(this);
        });
    }
    if (e->type() == QEvent::KeyPress && TDBGridData && watched->parent() == TDBGridData->viewport() &&
        watched->isWidgetType())
        return EditorKey(static_cast<QKeyEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

void frmDimensions::closeEvent(QCloseEvent* e) {
    // The X: a held edit and the item's quantity are written whole; refused, the window stays with them
    // (said).
    if (loaded_ && pendingEdit_ && !pendingEdit_->SettledFor(grid::EditEnd::Close)) {
        e->ignore();
        return;
    }
    if (!DataUnload(true)) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void frmDimensions::Unload() {
    if (!loaded_) return;
    // Its bill is going (or the held edit was written already): the window cannot stay with an edit, so one
    // still held is written now, or dropped and said with no word of retrying it.
    hide();
    if (pendingEdit_) pendingEdit_->Settle(grid::EditEnd::OwnerClosing);
    DataUnload(false);
}

bool frmDimensions::DataUnload(bool mayStay) {
    if (!loaded_ || unloading_) return true;
    unloading_ = true;
    // A refused edit undone by Esc is forgotten with the window.
    if (TDBGridData && !TDBGridData->DataChanged()) editing.BeforeRowColChange();
    // A sheet cell still being typed is written first, so that the quantity written back counts it.
    if (TDBGrid1 && TDBGrid1->DataChanged()) TDBGrid1->Update();
    const bool gone = sheet.Unload(mayStay);
    unloading_ = false;
    if (gone) loaded_ = false;
    return gone;
}

// ---- Tools ----

void frmDimensions::ActiveBar21_ToolClick(const QString& key) {
    if (key == QLatin1String("tClose")) {
        // A quantity the bill refuses keeps the sheet open, its rows there to put right.
        if ((!pendingEdit_ || pendingEdit_->SettledFor(grid::EditEnd::Close)) && DataUnload(true)) hide();
        return;
    }
    if (key == QLatin1String("tAdd"))
        tAdd();
    else if (key == QLatin1String("tDelete")) {
        sheet.DeleteRecord();
        ShowSheetFromData();
    } else if (key == QLatin1String("tInsert"))
        tInsert();
    else if (key == QLatin1String("tAndOn"))
        tAndOn();
    else if (key == QLatin1String("tToggle"))
        tToggle();
    else if (key == QLatin1String("tConstant"))
        tConstant();
    else if (key == QLatin1String("tAndOnSidecast"))
        tAndOnSidecast();
    else if (key == QLatin1String("tLayout"))
        tLayout();
    else if (key == QLatin1String("tCreateSidecast")) {
        if (BillContext* bill = CurrentBill()) CreateSidecastFromDim(sheet, bill->conData());
    } else if (key == QLatin1String("tAndOnSteel"))
        tAndOnSteel();
}

void frmDimensions::tAdd() {
    if (sheet.blnProcessing) return;
    sheet.AddRecord2();
    sheet.blnProcessing = true;
    ui::DoEvents();
    LoadData();
    if (sheet.GridShown && sheet.cCalcs && sheet.cCalcs->IsOpen() && sheet.cCalcs->RecordCount() > 0) {
        sheet.cCalcs->MoveLast();
        TDBGridData->SetBookmark(sheet.cCalcs->GetBookmark());
        // The new row is typed from its last dimension, whatever column the last row ended in: Shift+Tab
        // walks back to Times In from there.
        TDBGridData->SetCol(LastDimensionColumn());
        TDBGridData->setFocus();
    }
    sheet.blnProcessing = false;
}

int frmDimensions::LastDimensionColumn() const {
    for (const int col : {kDimC, kDimB})
        if (const grid::Column* c = TDBGridData->Columns(col); c && c->Visible()) return col;
    return kDimA;
}

void frmDimensions::tInsert() {
    sheet.InsertRow();
    ShowView(sheet.GridShown);
    ShowSheetFromData();
    if (sheet.GridShown && HasRow(sheet.cCalcs)) TDBGridData->SetBookmark(sheet.cCalcs->GetBookmark());
}

void frmDimensions::tAndOn() {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    if (!HasRow(cData)) return;
    AndOnActive = true;
    DimsChanged = true;
    frmAndOn dialog(sheet, this);
    KeepAboveOwner(&dialog, this);
    dialog.ID = ID;
    dialog.lngId = cData->Value(QStringLiteral("ItemID")).toInt();
    andOn_ = &dialog;
    dialog.Added = [this] { ShowRowsAnded(); };
    dialog.Form_Load();
    dialog.exec();
    AndOnActive = false;
    ShowRowsAnded();
}

void frmDimensions::ShowRowsAnded() {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    // The sheet stays on its item: the bill's cursor may stand on another row, a heading among them.
    if (HasRow(cData) && cData->Value(QStringLiteral("ItemID")).toInt() == sheet.LoadedItemId()) {
        if (sheet.cCalcs && sheet.cCalcs->IsOpen()) sheet.cCalcs->Requery();
        LoadData();
    } else {
        sheet.ShowRowsAgain();
        ShowSheetFromData();
    }
}

void frmDimensions::AndOnSetFrom(const QString& code) {
    if (andOn_) andOn_->SetFrom(code);
}

void frmDimensions::AndOnBringToFront() {
    if (!andOn_) return;
    andOn_->raise();
    andOn_->activateWindow();
}

void frmDimensions::tToggle() {
    SetInfoValue(BillOptionsRecordset, QStringLiteral("DimStyle"),
                 sheet.GridShown ? QStringLiteral("DimSheet") : QStringLiteral("Grid"));
    Form_Load();
}

void frmDimensions::tConstant() {
    SetTopMost(this, 0);
    {
        frmConstant dialog(sheet, this);
        dialog.ID = ID;
        const grid::Column* b = TDBGridData->Columns(QStringLiteral("B"));
        const grid::Column* c = TDBGridData->Columns(QStringLiteral("C"));
        dialog.Form_Load(b && b->Visible(), c && c->Visible());
        dialog.exec();
    }
    ShowSheetFromData();
    SetTopMost(this, -1);
}

void frmDimensions::tAndOnSidecast() {
    // The sheet view leaves cCalcs past its last row: there is no row to and on.
    if (!HasRow(sheet.cCalcs)) {
        Beep();
        return;
    }
    if (!andOnSidecast_) {
        andOnSidecast_ = new frmAndOnSidecast(
            sheet,
            [this](const QString& caption) {
                const grid::Column* c = TDBGridData ? TDBGridData->Columns(caption) : nullptr;
                return c && c->Visible();
            },
            this);
        KeepAboveOwner(andOnSidecast_, this);
        andOnSidecast_->setAttribute(Qt::WA_DeleteOnClose);
        // The rows the window wrote are shown with the item's total.
        connect(andOnSidecast_->cmdAndOn, &QPushButton::clicked, this, [this] { ShowSheetFromData(); });
        connect(andOnSidecast_, &QDialog::finished, andOnSidecast_, &QObject::deleteLater);
    }
    frmAndOnSidecast* w = andOnSidecast_;
    w->ID = ID;
    w->lngId = sheet.cCalcs->Value(QStringLiteral("DimID")).toInt();
    w->strLinkType = FullLinkType(sheet.cCalcs->Value(QStringLiteral("LinkType")));
    w->strDescription = sheet.cCalcs->Value(QStringLiteral("LinkCode")).toString();
    if (!w->Form_Activate()) {
        delete w;
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void frmDimensions::AndOnSidecastEnableRadioButtons() {
    if (andOnSidecast_) andOnSidecast_->EnableRadioButtons();
}

void frmDimensions::tLayout() {
    frmLayout dialog(this);
    dialog.agrid = TDBGridData;
    dialog.setWindowTitle(QStringLiteral("Layout - Dimension Editor"));
    dialog.Initialise();
    SetTopMost(&dialog, -1);
    dialog.exec();
}

void frmDimensions::tAndOnSteel() {
    KeepAboveOwner(SteelWindow(), this);
    ShowSteelWindow();
    if (HasRow(sheet.cCalcs)) SteelWindow()->lngIDFrom = sheet.cCalcs->Value(QStringLiteral("DimID")).toInt();
}

// ---- What the sheet asks of the window ----

bool frmDimensions::GridEditPending() const {
    return TDBGridData && TDBGridData->DataChanged();
}

bool frmDimensions::CommitGridEdit() {
    return !TDBGridData || TDBGridData->Update() == 0;
}

QList<jet::Recordset::Bookmark> frmDimensions::GridSelection() const {
    return TDBGridData ? TDBGridData->SelBookmarks() : QList<jet::Recordset::Bookmark>{};
}

void frmDimensions::SelectGridRow(jet::Recordset::Bookmark row) {
    if (TDBGridData) TDBGridData->AddSelBookmark(row);
}

void frmDimensions::ClearGridSelection() {
    if (TDBGridData) TDBGridData->ClearSelBookmarks();
}

int frmDimensions::GridCol() const {
    return TDBGridData ? TDBGridData->Col() : 0;
}

void frmDimensions::SetGridCol(int col) {
    if (TDBGridData) TDBGridData->SetCol(col);
}

void frmDimensions::BindGrid(bool showB, bool showC) {
    if (!TDBGridData) return;
    TDBGridData->SetDataSource(sheet.cCalcs);
    if (grid::Column* b = TDBGridData->Columns(QStringLiteral("B"))) b->SetVisible(showB);
    if (grid::Column* c = TDBGridData->Columns(QStringLiteral("C"))) c->SetVisible(showC);
}

void frmDimensions::RefreshColumnGrid() {
    if (TDBGridData) TDBGridData->Refresh();
}

void frmDimensions::BindSheet() {
    if (TDBGrid1) TDBGrid1->SetArray(sheet.Sheet());
    sheetLineChosen_ = false;
}

int frmDimensions::SheetRow() const {
    if (!TDBGrid1 || !sheetLineChosen_) return -1;
    const grid::Bookmark b = TDBGrid1->GetBookmark();
    return b == grid::kNoBookmark ? -1 : static_cast<int>(b);
}

int frmDimensions::SheetCol() const {
    return TDBGrid1 ? TDBGrid1->Col() : 0;
}

void frmDimensions::SetSheetCell(int row, int col) {
    if (!TDBGrid1) return;
    sheetLineChosen_ = row >= 0;
    if (row < 0) return;
    TDBGrid1->SetBookmark(row);
    TDBGrid1->SetCol(col);
}

void frmDimensions::ShowStatus() {
    if (!StatusPanel1) return;
    StatusPanel1->setText(sheet.StatusText1);
    StatusPanel2->setText(sheet.StatusText2);
}

void frmDimensions::Beep() {
    QApplication::beep();
}

void frmDimensions::SayTypedFault(const QString& text) {
    Beep();
    ui::MsgBox(text, ui::vbExclamation);
}

void frmDimensions::Yield() {
    ui::DoEvents();
}

void frmDimensions::UnloadSteelWindow() {
    UnloadSteelWindowIfOpen();
}

void frmDimensions::UnloadAndOnSidecastWindow() {
    delete andOnSidecast_;
}

void frmDimensions::SaveLayoutAndPlace() {
    if (TDBGridData) SaveGridLayout(TDBGridData);
    SaveFormPosition(this);
}

void frmDimensions::UncheckDimensionsTool() {
    SetDimensionsTool(false);
}

void CreateDimensionCollection() {
    coldims = std::make_shared<cDims>();
}

void EnsureDimensionCollection() {
    if (!coldims) coldims = std::make_shared<cDims>();
}
