/*
 * Ties the lower grid's logic to the bill window: it passes events of the library and project
 * grids to LowerGrid's handlers, and answers that logic's questions from the window's check boxes,
 * grids and fields. Rows arrive through ShowLibraryRows or ShowProjectRows, which set up the
 * columns before binding the recordset. While the project grid paints, its fonts and net totals
 * are read through RsLowerClone, so painting does not move the row of the recordset on show. The
 * object works on the window by reference and must not outlive it.
 */
#include "transfer/frmBill2LowerGrid.h"

#include "bill/frmBill2.h"
#include "bill/frmBill2Resort.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>

namespace {

struct ColumnSpec {
    const char* caption;
    const char* field; // empty: not bound
    double width = 0;  // twips; 0: the grid's default
};
// A library's codes run to four parts and its descriptions to a line: both wide enough to be read and picked.
const ColumnSpec kLibraryColumns[] = {{"Primary Code", "Primary Code", 1800},
                                      {"Description", "Description", 6600},
                                      {"Rate", "Rate"},
                                      {"Units", "Units"},
                                      {"Use Code", "Use"},
                                      {"Level", "Level"}};
// "Net Total" has no field: its values come from grdBill2_UnboundColumnFetch, which knows the
// column by this caption. A change of the caption must be made there and in ShowProjectRows too.
const ColumnSpec kProjectColumns[] = {{"Primary Code", "Primary Code"}, {"Description", "Description"},
                                      {"Quantity", "Quantity"},         {"Units", "Units"},
                                      {"Net Rate", "Net Rate"},         {"Net Total", ""}};

// The grid's own columns, unless a saved layout gave it some.
template <size_t N> void MakeColumns(grid::Grid* g, const ColumnSpec (&specs)[N]) {
    // Three or more columns are taken as a layout already in place, so a later call changes
    // nothing. With fewer, what is there is cleared and the columns are built from the list.
    if (g->ColumnCount() >= 3) return;
    g->ClearFields();
    for (const ColumnSpec& s : specs) {
        grid::Column* c = g->InsertColumn(g->ColumnCount(), QString::fromLatin1(s.caption));
        c->SetDataField(QString::fromLatin1(s.field));
        if (s.width > 0) c->SetWidth(s.width);
    }
    g->HoldFields();
}

} // namespace

// The object is passed to its LowerGrid base as that base's view. w_ is set only after the bases
// are built, so LowerGrid's constructor must not call any view method that uses the window.
frmBill2LowerGrid::frmBill2LowerGrid(frmBill2& window)
    : LowerGrid(static_cast<LowerGridView&>(*this)), w_(window) {
    ConnectGridEvents();
}

// The connections have the window as their context, so Qt would not drop them when this object
// goes. Their handlers hold `this` and would then be called on a destroyed object.
frmBill2LowerGrid::~frmBill2LowerGrid() {
    for (const QMetaObject::Connection& c : connections_)
        QObject::disconnect(c);
}

void frmBill2LowerGrid::ConnectGridEvents() {
    grid::Grid* lib = w_.grdLib;
    grid::Grid* other = w_.grdBill2;
    // Each connection is kept in connections_ for the destructor; one made without this helper
    // would not be undone there.
    auto on = [this](auto* sender, auto signal, auto handler) {
        connections_.push_back(QObject::connect(sender, signal, &w_, handler));
    };
    on(lib, &grid::Grid::DblClick, [this] { grdLib_DblClick(); });
    on(other, &grid::Grid::DblClick, [this] { grdBill2_DblClick(); });
    for (grid::Grid* g : {lib, other}) {
        on(g, &grid::Grid::DragCell, [g](grid::Bookmark, int) { g->Drag(); });
        on(g, &grid::Grid::DragOver, [g](const QString&, const QPoint& pos, int state) {
            if (state != 1) PlaceDragRow(g, pos.y()); // leaving the grid has no position
        });
    }
    on(lib, &grid::Grid::DragDrop, [this](const QString& source, const QPoint&) { grdLib_DragDrop(source); });
    on(other, &grid::Grid::FetchRowStyle,
       [this](grid::Bookmark row, grid::Style& style) { grdBill2_FetchRowStyle(row, style); });
    on(other, &grid::Grid::UnboundColumnFetch, [this](grid::Bookmark row, int col, QVariant& value) {
        grdBill2_UnboundColumnFetch(row, col, value);
    });
}

void frmBill2LowerGrid::PlaceDragRow(grid::Grid* g, int y) {
    // Only the first DragOver of a drag moves the grid's row. The flag is set even when the
    // pointer is over no row, and further moves do nothing until it is cleared.
    if (DragRowPlaced) return;
    // The top visible row (index 0) counts too.
    if (const int row = g->RowContaining(y); row >= 0) g->SetBookmark(g->RowBookmark(row));
    DragRowPlaced = true;
}

void frmBill2LowerGrid::grdBill2_FetchRowStyle(qint64 bookmark, grid::Style& style) {
    // styleRow_ moves the clone to the row being painted. If that row can't be found, the style
    // stays as the grid gave it.
    if (!styleRow_.Position(RsLowerClone, bookmark, QVariant())) return;
    const QVariant level = RsLowerClone->Value(QStringLiteral("Level"));
    bool ok = false;
    const int l = level.toInt(&ok);
    // The level is the index into the font arrays, so one that is not a number from 0 to 5 must
    // not get past this line.
    if (!ok || l < 0 || l > 5) return;
    const LevelFonts& f = w_.Fonts();
    // Only name, size, bold and underline are set here before the merge into the grid's style.
    grid::Style font;
    font.fontName = f.LevelFontName[size_t(l)];
    font.fontSize = f.LevelFontSize[size_t(l)];
    font.bold = f.LevelFontBold[size_t(l)];
    font.underline = f.LevelFontUnderline[size_t(l)];
    style.MergeFrom(font);
}

void frmBill2LowerGrid::grdBill2_UnboundColumnFetch(qint64 bookmark, int col, QVariant& value) {
    const grid::Column* column = w_.grdBill2->Columns(col);
    if (!column || column->Caption() != QLatin1String("Net Total")) return;
    if (!totalRow_.Position(RsLowerClone, bookmark, QVariant())) return;
    // Worked out from the row's quantity and its numeric NetRateVal, not from the "Net Rate"
    // column that the grid shows.
    value = LowerNetTotal(RsLowerClone->Value(QStringLiteral("Quantity")),
                          RsLowerClone->Value(QStringLiteral("NetRateVal")));
}

BillOpenHost& frmBill2LowerGrid::Bill() {
    return w_;
}

std::array<QString, 7>& frmBill2LowerGrid::BillCodes() {
    return w_.BillCodes;
}

bool frmBill2LowerGrid::CopyRatesTicked() const {
    return w_.chkCopyRates->isChecked();
}

bool frmBill2LowerGrid::CopyQuantsTicked() const {
    return w_.chkCopyQuants->isChecked();
}

void frmBill2LowerGrid::ClearCopyQuants() {
    w_.chkCopyQuants->setChecked(false);
}

void frmBill2LowerGrid::ClearJoin() {
    w_.chkJoin->setChecked(false);
}

void frmBill2LowerGrid::SortAsEntered() {
    w_.FNSortAsEntered();
}

bool frmBill2LowerGrid::ScrollBillToItem(qint32 itemId) {
    // False tells the caller that there was no bill grid to scroll.
    if (!w_.grdBill) return false;
    MoveItemToMiddle(w_.cData(), w_.grdBill, itemId, 0);
    return true;
}

bool frmBill2LowerGrid::CopyItemTicked() const {
    return w_.chkCopyItem->isChecked();
}

void frmBill2LowerGrid::SetCopyItem(bool ticked) {
    w_.chkCopyItem->setChecked(ticked);
}

bool frmBill2LowerGrid::JoinTicked() const {
    return w_.chkJoin->isChecked();
}

bool frmBill2LowerGrid::ItemOnlyTicked() const {
    return w_.chkItemOnly->isChecked();
}

// Returns a reference, so that LibraryEntryChosen changes the window's own flag and the state
// lasts from one double-click to the next.
bool& frmBill2LowerGrid::MeasuredItemCopied() {
    return w_.MeasuredItemCopied;
}

// A negative row, as when the grid has no current one, is given as 0.
int frmBill2LowerGrid::LowerVisibleRow() {
    return qMax(0, w_.grdBill2->Row());
}

void frmBill2LowerGrid::PlaceLowerRow(qint32 itemId, int row) {
    MoveItemToMiddle(w_.RsLower(), w_.grdBill2, itemId, row);
}

void frmBill2LowerGrid::FocusBillGrid() {
    w_.SetGridFocus();
}

void frmBill2LowerGrid::ShowLibraryRows(const jet::RecordsetPtr& rs, bool rebind) {
    // The columns are made before the recordset is bound, and only when the grid has fewer than
    // three.
    MakeColumns(w_.grdLib, kLibraryColumns);
    w_.grdLib->SetDataSource(rs);
    if (rebind) w_.grdLib->ReBind();
}

void frmBill2LowerGrid::SetLibraryFont(const QString& name, int size) {
    // The general style goes on first, so the font set after it is the one that stays.
    ApplyGridStyle(w_.grdLib);
    QFont font(name);
    // setPointSize needs a value above 0, so a size of 0 or less becomes 10.
    font.setPointSize(size > 0 ? size : 10);
    w_.grdLib->setFont(font);
    if (grid::Column* description = w_.grdLib->Columns(QStringLiteral("Description")))
        description->SetWrapText(true);
}

void frmBill2LowerGrid::ShowProjectRows(const jet::RecordsetPtr& rs) {
    grid::Grid* g = w_.grdBill2;
    MakeColumns(g, kProjectColumns);
    g->SetDataSource(rs);
    // On a result of 1 the window is widened to 95 % of the screen (1824 of 1920 pixels), every
    // column is made visible, and that state is saved as the grid's layout.
    if (LoadGridLayout(g) == 1) {
        if (const QScreen* screen = w_.screen())
            w_.resize(qRound(screen->geometry().width() * 0.95), w_.height());
        for (int i = 0; i < g->ColumnCount(); ++i)
            g->Columns(i)->SetVisible(true);
        SaveGridLayout(g);
    }
    // Shown even when the layout just loaded hides it. The test is needed because a layout may
    // lack the column.
    if (grid::Column* total = g->Columns(QStringLiteral("Net Total"))) {
        total->SetVisible(true);
        total->SetNumberFormat(QStringLiteral("Fixed"));
    }
    if (grid::Column* rate = g->Columns(QStringLiteral("Net Rate")))
        rate->SetNumberFormat(QStringLiteral("Fixed"));
    g->show();
    // Requeried before the grid is bound again and redrawn, because the style and total handlers
    // look up the painted rows in this clone.
    if (RsLowerClone) RsLowerClone->Requery();
    g->ReBind();
    g->Refresh();
}

void frmBill2LowerGrid::ShowLibraryGrid(bool library) {
    w_.grdBill2->setVisible(!library);
    w_.grdLib->setVisible(library);
}

void frmBill2LowerGrid::SetSourceLabel(const QString& text) {
    w_.lblLgrid->setText(text);
}

bool frmBill2LowerGrid::SettleLibraryEdit() {
    grid::Grid* g = w_.grdLib;
    // An edit that the grid is holding decides the answer by itself. Otherwise Update runs only
    // when something was changed, and the result is false when it fails.
    if (grid::PendingEdit* held = g->HeldEdit()) return held->SettledFor(grid::EditEnd::RowMove);
    return !g->DataChanged() || g->Update() == 0;
}

void frmBill2LowerGrid::Resize() {
    w_.Form_Resize();
}

// The caller owns the new object and must destroy it before the window.
std::unique_ptr<BillLowerGrid> WindowLowerGridMaker::Make(frmBill2& window) {
    return std::make_unique<frmBill2LowerGrid>(window);
}
