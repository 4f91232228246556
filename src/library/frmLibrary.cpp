/*
 * Shows a description library in a grid window and turns clicks, keys and drags into calls on the
 * lib object, which holds the rows and the rules. ShowLibraryWindow closes an earlier window,
 * creates a new one and calls Show, which runs Form_Activate: open the library, bind its rows,
 * load or make the layout, then reveal the grid. In the other direction lib calls back through the
 * LibraryView methods to show rows, move the cursor or write cells. Typed rows are settled through
 * edits_ before navigation or closing, and Form_Unload detaches the grid before lib is closed.
 */
#include "library/frmLibrary.h"

#include "bill/BillEditRules.h"
#include "bill/BillHost.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/AppWindows.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "rates/frmBuildRate.h"
#include "transfer/frmBill2LowerGrid.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

constexpr int kErrUnloadedWhileLoading = 364;

// A QPointer turns null by itself when the window is deleted, so the tests on it hold after the
// user closes the window.
QPointer<frmLibrary> g_library; // the one library window

// Layout sums are done in twips and widgets are placed in pixels; Twips and Px convert at the
// border between the two.
int Twips(int pixels) {
    return int(pixels * grid::kTwipsPerPixel);
}

int Px(double twips) {
    return vb::TwipsToPixels(int(twips));
}

struct ToolSpec {
    const char* key;
    const char* caption;
    const char* tip;
};

const ToolSpec kMainTools[] = {{"tClose", "Close", "Close Library"},
                               {"tNew", "&New", "New Item"},
                               {"tDelete", "&Delete", "Delete Item"},
                               {"tUpLevel", "Up Level", "Up one level"},
                               {"tTop", "Top", "Top level"},
                               {"tDownLevel", "Down Level", "Down one level"},
                               {"tLayout", "Layout", "Adjust layout of library columns"},
                               {"tCopy", "Copy Item", ""},
                               {"tbuildrate", "Build Rate", ""}};
// An entry with an empty key stands for a separator line.
const ToolSpec kFileTools[] = {
    {"tNew", "New", ""}, {"tCopy", "Copy", ""}, {"", "", ""}, {"tClose", "Close Library", ""}};
const ToolSpec kToolsTools[] = {
    {"tDelete", "Delete", ""},       {"tUpLevel", "UpLevel", ""},     {"tTop", "Top", ""},
    {"tDownLevel", "DownLevel", ""}, {"tLayout", "Layout", ""},       {"tCopy", "Copy", ""},
    {"tViewAll", "ViewAll", ""},     {"tbuildrate", "BuildRate", ""}, {"tClearRates", "Clear Rates", ""},
    {"tUpgrade", "Upgrade ", ""}};

// Adds the tools of a table to a band in table order. The array size is deduced, so tables of
// different lengths can be passed without a count. The keys are the ones ActiveBar21_ToolClick
// receives, so the same key in two bands runs the same command.
template <size_t N> void AddTools(bars::ActiveBar* bar, bars::Band* band, const ToolSpec (&tools)[N]) {
    int separators = 0;
    for (const ToolSpec& t : tools) {
        if (!*t.key) {
            // Separators are numbered within the band, which gives each of them a name of its own.
            band->AddTool(bar->NextToolID(), QStringLiteral("sep%1").arg(++separators),
                          bars::ToolKind::Separator);
            continue;
        }
        bars::Tool* tool = band->AddTool(bar->NextToolID(), QString::fromLatin1(t.key));
        tool->SetCaption(QString::fromLatin1(t.caption));
        tool->SetTipText(QString::fromLatin1(t.tip));
    }
}

// Widths of the default layout, as fractions of the window's width.
const std::pair<const char*, double> kDefaultWidths[] = {{"Primary Code", 1545.0 / 14805},
                                                         {"Description", 9270.0 / 14805},
                                                         {"Units", 810.0 / 14805},
                                                         {"Rate", 795.0 / 14805},
                                                         {"Use", 1545.0 / 14805}};
// Fields that the default layout hides; a saved layout is loaded without reading this list.
const char* const kHiddenColumns[] = {"Cost Code", "Comments", "ItemID", "Secondary Code", "Level"};

// Finds a column by its field name, ignoring case, so it still works after the user has reordered
// the columns. Gives null when the rows lack the field, which callers must test.
grid::Column* ColumnOf(grid::Grid* g, const QString& field) {
    for (int i = 0; i < g->ColumnCount(); ++i)
        if (g->Columns(i)->DataField().compare(field, Qt::CaseInsensitive) == 0) return g->Columns(i);
    return nullptr;
}

bool CurrentColumnIs(grid::Grid* g, const char* field) {
    const grid::Column* c = g->Columns(g->Col());
    return c && c->DataField().compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

} // namespace

// Works purely in twips. With a height of 10000 and the band visible, the grid gets 9900 - 1500 =
// 8400. With an empty caption and a screen height of 12000, the window also moves to top 4500 with
// height 4500, and the grid gets 9900 - 1100 = 8800.
LibraryLayout ComputeLibraryLayout(int width, int height, int screenHeight, bool bandVisible,
                                   bool captionEmpty) {
    LibraryLayout l;
    int offset = bandVisible ? 1500 : 0;
    if (captionEmpty) {
        l.moved = true;
        l.left = 10;
        l.top = screenHeight / 2 - offset;
        l.height = screenHeight / 2 - offset;
        // Changed after top and height were taken from it, so it affects the grid height alone.
        offset -= 400;
    }
    l.gridWidth = int(0.97 * width);
    l.gridHeight = int(0.99 * height) - offset;
    l.toolbarWidth = int(0.99 * width);
    return l;
}

// Bars and grid are made here without any data; the library is not opened before Show.
frmLibrary::frmLibrary(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmLibrary"));
    setCentralWidget(new QWidget(this));
    MakeBands();
    MakeGrid();
}

frmLibrary::~frmLibrary() = default;

void frmLibrary::MakeBands() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* menu =
        ActiveBar21->AddBand(QStringLiteral("mMain"), QStringLiteral("Main Menu"), bars::BandKind::MenuBar);
    bars::Band* main =
        ActiveBar21->AddBand(QStringLiteral("bndMain"), QStringLiteral("Library"), bars::BandKind::Toolbar);
    bars::Band* file =
        ActiveBar21->AddBand(QStringLiteral("popFile"), QStringLiteral("&File"), bars::BandKind::Submenu);
    bars::Band* tools =
        ActiveBar21->AddBand(QStringLiteral("popTools"), QStringLiteral("Tools"), bars::BandKind::Submenu);
    for (const auto& [key, caption] : {std::pair{"popFile", "&File"}, std::pair{"popTools", "Tools"}}) {
        bars::Tool* opener = menu->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(key));
        opener->SetCaption(QString::fromLatin1(caption));
        // A menu opener finds its submenu by name, so its key must equal the name of the band
        // added above.
        opener->SetSubBand(QString::fromLatin1(key));
    }
    AddTools(ActiveBar21, main, kMainTools);
    AddTools(ActiveBar21, file, kFileTools);
    AddTools(ActiveBar21, tools, kToolsTools);
    ActiveBar21->RecalcLayout();
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmLibrary::ActiveBar21_ToolClick);
}

void frmLibrary::MakeGrid() {
    TDBGDlib = new grid::Grid(centralWidget());
    TDBGDlib->setObjectName(QStringLiteral("TDBGDlib"));
    ApplyGridStyle(TDBGDlib);
    // Stays hidden until Form_Activate has bound the rows and set the layout, so the user does not
    // see it half set up.
    TDBGDlib->hide();
    connect(TDBGDlib, &grid::Grid::DblClick, this, &frmLibrary::TDBGDlib_DblClick);
    connect(TDBGDlib, &grid::Grid::KeyDown, this,
            [this](int& key, Qt::KeyboardModifiers) { TDBGDlib_KeyDown(key); });
    connect(TDBGDlib, &grid::Grid::BeforeColUpdate, this,
            [this](int col, const QVariant&, bool& cancel) { TDBGDlib_BeforeColUpdate(col, cancel); });
    // Registers the grid with the edit keeper, together with a function that names the current row
    // by its code. A row without a code gives an empty text.
    edits_.Add({TDBGDlib, QStringLiteral("the library"), [this] {
                    const grid::Column* code = ColumnOf(TDBGDlib, QStringLiteral("Primary Code"));
                    const QString name = code ? code->Text().trimmed() : QString();
                    return name.isEmpty() ? QString() : "for " + name;
                }});
    connect(TDBGDlib, &grid::Grid::RowColChange, this,
            [this](grid::Bookmark, int) { TDBGDlib_RowColChange(); });
    connect(TDBGDlib, &grid::Grid::DragCell, this, [this](grid::Bookmark, int) { TDBGDlib->Drag(); });
    // Marks the row under the pointer as the drop target while something is dragged over the grid,
    // except in state 1.
    connect(TDBGDlib, &grid::Grid::DragOver, this, [this](const QString&, const QPoint& pos, int state) {
        if (state != 1) frmBill2LowerGrid::PlaceDragRow(TDBGDlib, pos.y()); // the top row counts too
    });
    // A released button or a plain mouse move means no drag is going on, so the mark left by the
    // last one is cleared.
    connect(TDBGDlib, &grid::Grid::MouseUp, this, [] { DragRowPlaced = false; });
    connect(TDBGDlib, &grid::Grid::MouseMove, this, [] { DragRowPlaced = false; });
    connect(TDBGDlib, &grid::Grid::DragDrop, this, [this](const QString& source, const QPoint&) {
        // Cleared before the drop is handled, so the flag is down even if the handler shows a
        // window.
        DragRowPlaced = false;
        TDBGDlib_DragDrop(source);
    });
}

// The window to move, size or close: the MDI frame when there is one, else this window itself.
// Acting on the inner widget would leave its frame behind.
QWidget* frmLibrary::Frame() const {
    if (subWindow_) return subWindow_;
    return const_cast<frmLibrary*>(this);
}

// ---- Opening and closing ----

void frmLibrary::Unload() {
    Frame()->close();
}

// Places the window and runs the first activation at once. Returns false when opening the library
// failed and the window was closed again.
bool frmLibrary::Show() {
    // Tells Form_Activate that a failure happens inside Show and has to be reported to its caller.
    loading_ = true;
    if (QMdiArea* area = BillMdiArea()) {
        subWindow_ = area->addSubWindow(this);
        subWindow_->showMaximized();
    } else {
        showMaximized();
    }
    // Load: the grid hidden until the set-up is done.
    TDBGDlib->hide();
    lib.CurrentLevel = 0;
    Form_Activate();
    loading_ = false;
    return !closedWhileLoading_;
}

void frmLibrary::Form_Activate() {
    if (Activated) return;
    // Set before DoEvents, which can let other events in; a second call arriving then returns at
    // once instead of opening the library twice.
    Activated = true;
    ui::DoEvents();
    Frame()->setWindowState(Frame()->windowState() | Qt::WindowMaximized);
    setWindowTitle(ID);
    if (!GuardMemory(QStringLiteral("opening the library"), false, [this] { return lib.Open(); })) {
        // Noted before closing. Deletion on close is deferred by Qt to the event loop, so Show can
        // still read the flag afterwards.
        closedWhileLoading_ = loading_;
        Frame()->close();
        return;
    }
    // The rows come first, because the layout code below looks for columns by their field names.
    ShowRows(lib.cData);
    // A result of 1 leads to the default layout, which is saved straight away for the next
    // opening.
    if (LoadGridLayout(TDBGDlib) == 1) {
        WidenForDefaultLayout();
        SetDefaultLayout();
        SaveGridLayout(TDBGDlib);
    }
    TDBGDlib->HoldFields();
    FillUnitsList();
    for (int i = 0; i < TDBGDlib->ColumnCount(); ++i)
        TDBGDlib->Columns(i)->SetHeadAlignment(grid::AlignCenter);
    TDBGDlib->show();
    ApplyFonts();
    if (grid::Column* rate = ColumnOf(TDBGDlib, QStringLiteral("Rate"))) rate->SetAlignment(grid::AlignRight);
    // Hidden on the toolbar alone; the copy commands of the File and Tools menus are left visible.
    if (bars::Tool* copy = ActiveBar21->FindTool(QStringLiteral("bndMain"), QStringLiteral("tCopy")))
        copy->SetVisible(false);
    ActiveBar21->RecalcLayout();
    // Hiding a tool and restoring a layout can change the space, so the grid is fitted again after
    // both.
    Form_Resize();
    lib.EnsureRatesTable();
}

void frmLibrary::WidenForDefaultLayout() {
    // A maximised window keeps the size of the area it fills.
    if (Frame()->isMaximized()) return;
    // The widening precedes SetDefaultLayout, which takes its column widths from the window's
    // width.
    if (const QScreen* s = screen()) Frame()->resize(qRound(s->geometry().width() * 0.95), Frame()->height());
}

// Sets visibility, widths, formats and colours without a saved layout. Columns are looked up by
// name, and one the rows lack is skipped.
void frmLibrary::SetDefaultLayout() {
    for (const char* field : kHiddenColumns)
        if (grid::Column* c = ColumnOf(TDBGDlib, QString::fromLatin1(field))) c->SetVisible(false);
    const int windowWidth = Twips(width());
    // The shares add up to 13965 of 14805, about 94 percent of the width, so the columns fit
    // beside the grid's border and scroll bar. In a window 14805 twips wide the description gets
    // 9270.
    for (const auto& [field, share] : kDefaultWidths)
        if (grid::Column* c = ColumnOf(TDBGDlib, QString::fromLatin1(field)))
            c->SetWidth(windowWidth * share);
    if (grid::Column* d = ColumnOf(TDBGDlib, QStringLiteral("Description"))) d->SetWrapText(true);
    TDBGDlib->SetRowHeight(405);
    if (grid::Column* rate = ColumnOf(TDBGDlib, QStringLiteral("Rate"))) {
        rate->SetAlignment(grid::AlignRight);
        rate->SetNumberFormat(QStringLiteral("Fixed"));
    }
    ApplyGridStyle(TDBGDlib);
    TDBGDlib->SetBackColor(vb::ColorFromLong(0xFFFFFF));
    grid::Style highlight;
    highlight.foreColor = vb::ColorFromLong(0);
    highlight.backColor = vb::ColorFromLong(0xFFFF);
    // Earlier styles are removed first, so calling this again for another level does not pile them
    // up.
    TDBGDlib->ClearCellStyles();
    TDBGDlib->AddCellStyle(grid::kCurrentCell, highlight);
    FillUnitsList();
    for (int i = 0; i < TDBGDlib->ColumnCount(); ++i)
        TDBGDlib->Columns(i)->SetHeadAlignment(grid::AlignCenter);
    TDBGDlib->HoldFields();
}

// Offers the library's units as a drop-down list in the Units column. The old items are cleared
// first, because this runs again whenever a level is shown.
void frmLibrary::FillUnitsList() {
    grid::Column* units = ColumnOf(TDBGDlib, QStringLiteral("Units"));
    if (!units) return;
    units->ClearValueItems();
    if (lib.UnitsList && lib.UnitsList->IsOpen()) {
        // A clone has its own position, so walking it to the end does not move the shared
        // recordset.
        const jet::RecordsetPtr rows = lib.UnitsList->Clone();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            units->AddValueItem(rows->Value(QStringLiteral("Units")));
    }
    units->SetPresentation(grid::Presentation::ComboBox);
}

bool frmLibrary::QueryUnload() {
    // Close, the frame's X and File > Exit: the row typed is written whole; refused, the window stays open
    // with it (said), for another try or Esc.
    return edits_.Settle(grid::EditEnd::Close);
}

// The order matters: the layout is saved while the columns still exist, and the grid lets go of
// the rows before lib closes them, or it would be left bound to a closed recordset.
void frmLibrary::Form_Unload() {
    Activated = false;
    SaveGridLayout(TDBGDlib);
    SaveFormPosition(this);
    TDBGDlib->SetDataSource(nullptr);
    lib.Close();
}

void frmLibrary::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmLibrary::Form_Resize() {
    const bars::Band* band = ActiveBar21 ? ActiveBar21->FindBand(QStringLiteral("bndMain")) : nullptr;
    const QScreen* s = screen();
    // A band that is not found counts as visible, so its space is kept free.
    const LibraryLayout l =
        ComputeLibraryLayout(Twips(width()), Twips(height()), s ? Twips(s->geometry().height()) : 0,
                             !band || band->Visible(), titleRemoved_);
    // Moving the frame can trigger another resize and so this method again. The target comes from
    // the screen and the unchanged width, so the second pass asks for the same place and the chain
    // ends.
    if (l.moved) Frame()->setGeometry(Px(l.left), Px(l.top), Frame()->width(), Px(l.height));
    // The toolbar stands above the grid's area here, so the grid keeps to what is left of it.
    const QWidget* area = centralWidget();
    // The computed size is an upper limit; the central area may be smaller. The outer max keeps
    // the height from going negative in a very low window.
    TDBGDlib->setGeometry(0, Px(60), std::min(Px(l.gridWidth), area->width()),
                          std::max(0, std::min(Px(l.gridHeight), area->height() - Px(60))));
}

// With -1 the title bar and the library's path come back; with any other value both are removed.
// titleRemoved_ must be set before Form_Resize, which chooses the half-screen placement by it.
void frmLibrary::ShowTitle(int flag) {
    if (flag == -1) {
        ShowTitleBar(Frame(), true);
        titleRemoved_ = false;
        setWindowTitle(QStringLiteral("LIBRARY - ") + CurrentDescLibPath);
    } else {
        ShowTitleBar(Frame(), false);
        titleRemoved_ = true;
        setWindowTitle(QString());
    }
    Form_Resize();
}

// ---- Commands ----

void frmLibrary::ActiveBar21_ToolClick(const QString& key) {
    if (key == QLatin1String("tClose")) {
        Unload();
    } else if (key == QLatin1String("tLayout")) {
        frmLayout dialog(this);
        // The dialog works on this grid, so it has to be given before Initialise runs.
        dialog.agrid = TDBGDlib;
        dialog.setWindowTitle(QStringLiteral("Layout - Library"));
        dialog.Initialise();
        SetTopMost(&dialog, -1);
        dialog.exec();
    } else {
        // Other keys go to lib with the bookmarks of the selected rows, which may be none.
        lib.RunTool(key, TDBGDlib->SelBookmarks());
    }
}

void frmLibrary::CopyItemsFromBill(const QString& key) {
    frmBill2* bill = colbills ? colbills->Item(key) : nullptr;
    if (!bill) return;
    lib.CopyItemsFromBill(bill->cData());
}

// ---- Grid events ----

void frmLibrary::TDBGDlib_DblClick() {
    // A double click leaves the row or starts a calculation on it, so the typed row is written
    // first. If it is refused, nothing else happens and the user stays on it.
    if (!CommitEdit()) return;
    if (CurrentColumnIs(TDBGDlib, "Rate")) {
        lib.BuildLibraryRate();
    } else {
        // The code is taken before the step down, while the clicked row is still the current one.
        lib.GetBillCode();
        lib.IncrementGridLayer();
    }
    TDBGDlib->Refresh();
}

void frmLibrary::TDBGDlib_KeyDown(int& key) {
    // Delete removes rows just when editing is allowed and rows are selected; otherwise the key is
    // left to the grid, where it can edit a cell.
    if (key != Qt::Key_Delete || !DescLibrary::EditItemLib() || TDBGDlib->SelBookmarks().isEmpty()) return;
    // Zeroing the key, which is passed by reference, marks it as used, so the grid does not act on
    // it as well.
    key = 0;
    lib.DeleteKey(TDBGDlib->SelBookmarks());
}

// Checks a cell before its value is accepted; setting cancel refuses the value. Just Rate and an
// emptied Units are checked here.
void frmLibrary::TDBGDlib_BeforeColUpdate(int col, bool& cancel) {
    const grid::Column* c = TDBGDlib->Columns(col);
    if (!c) return;
    if (c->DataField().compare(QLatin1String("Rate"), Qt::CaseInsensitive) == 0) {
        cancel = !lib.RateTyped(c->Value());
        // An accepted rate is put back in the form in which it will be stored, so the cell and the
        // table agree.
        if (!cancel) TDBGDlib->Columns(col)->SetValue(TypedAsStored(c->Value()));
        return;
    }
    if (c->DataField().compare(QLatin1String("Units"), Qt::CaseInsensitive) != 0) return;
    // Units holding blanks alone count as cleared; any other text passes without asking lib.
    if (!vb::Trim(c->Value().toString()).isEmpty()) return;
    cancel = !lib.UnitsCleared();
}

void frmLibrary::TDBGDlib_RowColChange() {
    const jet::RecordsetPtr rs = lib.cData;
    // After the last row there is no item to act on, as in an empty level.
    if (!rs || !rs->IsOpen() || rs->Eof()) return;
    if (CurrentColumnIs(TDBGDlib, "Use"))
        lib.UseEntered();
    else
        lib.OtherColumnEntered();
}

void frmLibrary::TDBGDlib_DragDrop(const QString& source) {
    // Drops from any source other than the bill grid are ignored.
    if (source != QLatin1String("grdBill")) return;
    frmBill2* bill = colbills ? colbills->Item(CurrentBillPath) : nullptr;
    // Called even without an open bill, in which case lib receives a null recordset.
    lib.DropFrom(source, bill ? bill->cData() : nullptr);
}

// ---- LibraryView ----

void frmLibrary::ShowRows(const jet::RecordsetPtr& rs) {
    TDBGDlib->SetDataSource(rs);
    TDBGDlib->Refresh();
}

// Called by lib after another level's rows are shown: loads the layout again, or makes and saves
// the default, then restores the list and font.
void frmLibrary::LevelShown() {
    if (LoadGridLayout(TDBGDlib) == 1) {
        WidenForDefaultLayout();
        SetDefaultLayout();
        SaveGridLayout(TDBGDlib);
    }
    FillUnitsList();
    ApplyFonts();
}

void frmLibrary::ApplyFonts() {
    QFont font(Setting(settings::keys::LibFontName));
    const int size = qRound(SettingNumber(settings::keys::LibFontSize));
    // A missing or zero size would be rejected by Qt, so 10 points is used instead.
    font.setPointSize(size > 0 ? size : 10);
    TDBGDlib->setFont(font);
    if (grid::Column* d = ColumnOf(TDBGDlib, QStringLiteral("Description"))) d->SetWrapText(true);
}

bool frmLibrary::CommitEdit() {
    return edits_.WriteNow(TDBGDlib);
}

void frmLibrary::WentDown() {
    // Waiting events are handled first, so that none of them takes the focus away again
    // afterwards.
    ui::DoEvents();
    TDBGDlib->setFocus();
    SetTypingColumn();
}

void frmLibrary::NewRowShown() {
    // Moves the grid to the record lib stands on, so that typing goes into the new row and not the
    // one shown before.
    if (lib.cData) TDBGDlib->SetBookmark(lib.cData->GetBookmark());
    SetTypingColumn();
}

void frmLibrary::SetTypingColumn() {
    // Column 3; where a layout hides it, the description, so that typing shows.
    const grid::Column* third = TDBGDlib->Columns(3);
    const grid::Column* description = ColumnOf(TDBGDlib, QStringLiteral("Description"));
    TDBGDlib->SetCol(third && !third->Visible() && description ? description->Index() : 3);
}

// Writes through the grid when it has a Use column, so the value goes out together with whatever
// else is being edited in that row. Without the column the base class writes to the recordset
// directly.
int frmLibrary::WriteUse(const jet::RecordsetPtr& rows, const QString& code) {
    grid::Column* use = ColumnOf(TDBGDlib, QStringLiteral("Use"));
    if (!use) return LibraryView::WriteUse(rows, code);
    use->SetValue(code);
    const int rc = TDBGDlib->Update();
    // Callers look for the message in LastErrorText, so the grid's own text is copied there.
    if (rc != 0) LastErrorText = TDBGDlib->LastErrorText();
    return rc;
}

int frmLibrary::ClearRateAndUnits(const jet::RecordsetPtr& rows) {
    grid::Column* units = ColumnOf(TDBGDlib, QStringLiteral("Units"));
    grid::Column* rate = ColumnOf(TDBGDlib, QStringLiteral("Rate"));
    // Both columns are needed; with one missing, the base class clears the fields in the
    // recordset, so the two are not handled in different ways.
    if (!units || !rate) return LibraryView::ClearRateAndUnits(rows);
    // Written with the row, as the edit of the Units cell is.
    units->SetValue(QVariant());
    rate->SetValue(QVariant());
    return 0;
}

// Opens the rate window and waits until it is gone, so the caller can go on with the finished
// rate. Returns false when no window could be made.
bool frmLibrary::BuildRate(const BuildRateItem& item) {
    frmBuildRate* window = NewBuildRateWindow(item, this);
    if (!window) return false;
    // Needed for the wait below: the loop ends when the window is destroyed, and without deletion
    // on close it would run on for good.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec();
    return true;
}

// ---- DescLibraryLink ----

void frmLibrary::UpgradeLibrary() {
    lib.UpgradeLibrary();
}

// Reads the rows again after a change made elsewhere; does nothing while no library is open.
void frmLibrary::RequeryItems() {
    if (!lib.cData || !lib.cData->IsOpen()) return;
    lib.cData->Requery();
    TDBGDlib->Refresh();
}

// ---- Opening and closing ----

void UnloadLibraryWindow() {
    if (g_library) g_library->Unload();
}

WindowFailure ShowLibraryWindow(const QString& path) {
    if (g_library) g_library->Unload();
    auto* window = new frmLibrary;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Registered before Show, because opening handles waiting events and code run then may already
    // ask for the library window.
    g_library = window;
    // Must be set before Show, as Form_Activate uses it for the window title.
    window->ID = path;
    // The caller gets an error number and text instead of an exception; the window has already
    // closed itself by then.
    if (!window->Show()) return {kErrUnloadedWhileLoading, QStringLiteral("Object was unloaded")};
    return {};
}
