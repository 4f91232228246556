/*
 * Builds and runs the window in which an item's rate is put together from price-book entries. The
 * constructor makes the bars and grids; NewBuildRateWindow then fills in the item's data and calls
 * SetupResRate, which loads the lines and the price-book lists. Grid events are passed on to
 * rates, which holds the lines and their arrays, and to two PriceBookBrowser objects, which hold
 * the category and entry lists. Changes come back through the callbacks Rebind and Opened, which
 * make the grids show the new data. On closing, a cell still being typed is settled before
 * rates.Unload runs.
 */
#include "rates/frmBuildRate.h"

#include "calc/ResourceUtils.h"
#include "core/AppWindows.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/OpenDocument.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "rates/PriceBookBrowser.h"
#include "rates/RateBuildSetup.h"
#include "rates/RatesShared.h"
#include "rates/frmCompositeName.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <array>
#include <utility>

namespace {

// A member array seen by a grid: the window owns both, so the grid's pointer owns nothing.
std::shared_ptr<grid::XArrayDB> Unowned(grid::XArrayDB* array) {
    // The aliasing constructor with an empty owner makes a pointer without a reference count, so a
    // grid that lets go of it does not delete a member of rates.
    return std::shared_ptr<grid::XArrayDB>(std::shared_ptr<void>(), array);
}

QRect Pixels(const QRect& twips) {
    return QRect(vb::TwipsToPixels(twips.x()), vb::TwipsToPixels(twips.y()), vb::TwipsToPixels(twips.width()),
                 vb::TwipsToPixels(twips.height()));
}

struct RateColumn {
    int alignment;
    const char* format;
    bool locked;
};
// The rate grid's columns in the order of xRate: alignment, number format and whether typing is refused.
const RateColumn kRateColumns[ratecol::kShown] = {
    {grid::AlignGeneral, "", true},     {grid::AlignRight, "", false},
    {grid::AlignRight, "", false},      {grid::AlignRight, "0.0000", false},
    {grid::AlignGeneral, "", true},     {grid::AlignGeneral, "", false},
    {grid::AlignRight, "0.0000", true}, {grid::AlignRight, "Fixed", true},
    {grid::AlignRight, "Fixed", true},  {grid::AlignRight, "#.000", true},
    {grid::AlignRight, "Fixed", false}, {grid::AlignRight, "Fixed", false},
    {grid::AlignRight, "#.000", false}, {grid::AlignGeneral, "", false}};

// The category chosen in a browser list, "General" while it shows none.
QString Chosen(grid::Grid* list) {
    const QString text = list && list->ColumnCount() > 0 ? list->Columns(0)->Text().trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("General") : text;
}

} // namespace

// Every figure here is in twips. A height of 9500 gives the rate grid (9500 - 3500) / 2 = 3000, so
// it ends at 4480; the tabs start at 4580 and are 9500 - 4580 - 1000 = 3920 high, which leaves
// 3400 for the lists inside them.
BuildRateLayout LayoutBuildRate(int width, int height) {
    BuildRateLayout l;
    // The raised height is handed back in the result: Form_Resize compares it with the real one to
    // learn that the window is too low.
    l.height = std::max(height, 1500);
    // The height stays 0 here because Form_Resize takes it from the grid's own header and row.
    l.grdItem = QRect(30, 480, int(width * 0.95), 0);
    const int rateHeight = (l.height - 3500) / 2;
    l.grdRate = QRect(20, 1480, int(width * 0.985), rateHeight);
    const int tabTop = rateHeight + 480 + 1100;
    l.SSTab1 = QRect(20, tabTop, l.grdRate.width(), l.height - tabTop - 1000);
    l.listHeight = l.SSTab1.height() - 420 - 100;
    return l;
}

frmBuildRate::frmBuildRate(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmBuildRate"));
    setWindowTitle(QStringLiteral("Build Rate"));
    // The grid pointers are read when the callback runs, not now, so it can be set before
    // Form_Load has made the grids.
    rates.Rebind = [this] {
        grdRate->ReBind();
        grdItem->ReBind();
    };
    // This must come before MakePendingEdit, which takes the pointer grdRate itself and so needs
    // the grid to exist.
    Form_Load();
    MakePendingEdit();
}

frmBuildRate::~frmBuildRate() = default;

void frmBuildRate::MakePendingEdit() {
    // A line's value is written as its cell is left; what can be held is the cell still being typed.
    grid::PendingEdit::Steps steps;
    // The cell is looked up when the text is asked for, so the message names the column and line
    // where the grid then stands. A column without a caption reads as "The value typed for" and
    // the line's name.
    steps.describe = [this] {
        const int col = grdRate->Col();
        const QString caption = grdRate->Columns(col) ? grdRate->Columns(col)->Caption() : QString();
        return "The " + (caption.isEmpty() ? QStringLiteral("value") : caption) + " typed for " +
               rates.LineName(int(grdRate->GetBookmark()));
    };
    steps.say = [](const QString& text) { ui::MsgBox(text, ui::vbExclamation); };
    pendingEdit_ = std::make_unique<grid::PendingEdit>(grdRate, std::move(steps));
}

bool frmBuildRate::QueryUnload() {
    // Close and the title-bar X: a cell still being typed is handed over first; one whose text is no
    // number keeps the window open for it to be typed again, or undone by Esc.
    return pendingEdit_->SettledFor(grid::EditEnd::Close);
}

void frmBuildRate::Form_Load() {
    body_ = new QWidget(this);
    setCentralWidget(body_);
    MakeBands();
    MakeGrids();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmBuildRate::MakeBands() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* main = ActiveBar21->AddBand(QStringLiteral("tToolMain"), QStringLiteral("Main Toolbar"),
                                            bars::BandKind::Toolbar);
    // The keys are what ActiveBar21_ToolClick compares with, so a key changed here has to be
    // changed there as well. Captions and tips can change freely.
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
    } tools[] = {{"tExit", "Exit", ""},
                 {"tOpenResLib", "Resource Library", "Select a resource library"},
                 {"tDelete", "Delete", "Delete Resource"},
                 {"addcomposite", "Add to Composites", "Add composite to library"},
                 {"addresource", "Add Resource", "New detail resource"},
                 {"layout", "layout", ""}};
    for (const auto& t : tools) {
        bars::Tool* tool = main->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t.key));
        tool->SetCaption(QString::fromLatin1(t.caption));
        tool->SetTipText(QString::fromLatin1(t.tip));
    }
    // grdDetails_MouseUp finds this band by its key "pop1" and uses the result without a check, so
    // the key must stay the same in both places.
    bars::Band* pop =
        ActiveBar21->AddBand(QStringLiteral("pop1"), QStringLiteral("Right Click"), bars::BandKind::Submenu);
    pop->AddTool(ActiveBar21->NextToolID(), QStringLiteral("Add"))->SetCaption(QStringLiteral("Add"));
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmBuildRate::ActiveBar21_ToolClick);
}

void frmBuildRate::MakeGrids() {
    const QFont arial(QStringLiteral("Arial"), 10);
    auto make = [&](QWidget* parent, const char* name) {
        auto* g = new grid::Grid(parent);
        g->setObjectName(QString::fromLatin1(name));
        g->setFont(arial);
        return g;
    };
    grdItem = make(body_, "grdItem");
    grdItem->SetArray(Unowned(&rates.xItem));
    for (int c = 0; c < 4; ++c)
        grdItem->Columns(c)->SetCaption(QStringList{"Description", "Units", "Net Rate", "Gross Rate"}[c]);
    grdItem->Columns(2)->SetAlignment(grid::AlignRight);
    grdItem->Columns(3)->SetAlignment(grid::AlignRight);
    grdItem->HoldFields();
    grdItem->SetAllowUpdate(false);

    grdRate = make(body_, "grdRate");
    MakeRateColumns();
    connect(grdRate, &grid::Grid::BeforeColUpdate, this, &frmBuildRate::grdRate_BeforeColUpdate);
    connect(grdRate, &grid::Grid::AfterColUpdate, this, &frmBuildRate::grdRate_AfterColUpdate);
    connect(grdRate, &grid::Grid::KeyDown, this, &frmBuildRate::grdRate_KeyDown);

    SSTab1 = new QTabWidget(body_);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* resourcesTab = new QWidget(SSTab1);
    auto* compositesTab = new QWidget(SSTab1);
    SSTab1->addTab(resourcesTab, QStringLiteral("Resource Library"));
    SSTab1->addTab(compositesTab, QStringLiteral("Composite Library"));
    grdCat1 = make(resourcesTab, "grdCat1");
    grdCat2 = make(resourcesTab, "grdCat2");
    grdCat3 = make(resourcesTab, "grdCat3");
    grdDetails = make(resourcesTab, "grdDetails");
    grdCompCat1 = make(compositesTab, "grdCompCat1");
    grdCompCat2 = make(compositesTab, "grdCompCat2");
    grdCompCat3 = make(compositesTab, "grdCompCat3");
    grdCompDetails = make(compositesTab, "grdCompDetails");
    MakeBrowser();
    MakeLibraryList();
    // Qt reports only the tab now shown, while SSTab1_Click takes the one before it. The mutable
    // capture remembers that, starting at 0, the first tab added and so the one shown at the
    // start.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this, previous = 0](int tab) mutable {
        const int before = previous;
        previous = tab;
        (void)tab;
        SSTab1_Click(before);
    });
}

void frmBuildRate::MakeBrowser() {
    struct Entry {
        const char* caption;
        const char* field;
    };
    // Both entry lists are cut from this one table: resources take the five columns and composites
    // the first four. A column meant for resources alone therefore has to stand after those four.
    const Entry entryColumns[] = {{"Description", "Description"},
                                  {"Unit Cost", "SupplyCost"},
                                  {"Units", "Units"},
                                  {"Cost Code", "CostCode"},
                                  {"Date updated", "Date"}};
    auto columns = [&](grid::Grid* g, int count) {
        for (int c = 0; c < count; ++c) {
            grid::Column* column = g->InsertColumn(c, QString::fromLatin1(entryColumns[c].caption));
            column->SetDataField(QString::fromLatin1(entryColumns[c].field));
        }
        g->Columns(1)->SetAlignment(grid::AlignRight);
        g->Columns(1)->SetNumberFormat(QStringLiteral("0.00"));
        g->HoldFields();
        g->SetAllowUpdate(false);
    };
    columns(grdDetails, 5);
    columns(grdCompDetails, 4);

    // The first index picks the tab, 0 for resources and 1 for composites. The second is the
    // level: 0 to 2 are the categories and 3 is the list of entries.
    PriceBookBrowser* browsers[2] = {&resources, &composites};
    grid::Grid* lists[2][4] = {{grdCat1, grdCat2, grdCat3, grdDetails},
                               {grdCompCat1, grdCompCat2, grdCompCat3, grdCompDetails}};
    for (int t = 0; t < 2; ++t) {
        // The handlers below capture this reference. It refers to a member of the window, not to
        // the local array, so it still holds when a mouse press arrives long after this method has
        // ended.
        PriceBookBrowser& browser = *browsers[t];
        for (int level = 0; level < 3; ++level) {
            grid::Grid* g = lists[t][level];
            // Levels count from 0 and the fields from 1, so level 0 shows Cat1 and level 2 shows
            // Cat3.
            const QString field = QStringLiteral("Cat%1").arg(level + 1);
            g->InsertColumn(0, field)->SetDataField(field);
            g->HoldFields();
            // Only the second and third resource levels can be renamed by typing.
            g->SetAllowUpdate(t == 0 && level > 0);
            connect(g, &grid::Grid::MouseDown, this,
                    [this, &browser, level, g](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) {
                        CategoryMouseDown(browser, level, g, pos);
                    });
        }
        grid::Grid* entries = lists[t][3];
        connect(entries, &grid::Grid::MouseDown, this,
                [this, entries](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) {
                    EntryMouseDown(entries, pos);
                });
        // The four pointers are copied into the callback because lists ends with this method. The
        // copy keeps the level as its index, so a list opened at level 3 goes to the grid of
        // entries.
        const std::array<grid::Grid*, 4> grids{lists[t][0], lists[t][1], lists[t][2], lists[t][3]};
        browser.Opened = [&browser, grids](int level) { grids[level]->SetDataSource(browser.list[level]); };
    }
    // Renaming and double clicks are wired for the same two resource lists that were allowed
    // typing above. Opening a further list to typing needs these handlers too, or its edits would
    // not reach RenameCategory.
    for (int level : {1, 2}) {
        grid::Grid* g = lists[0][level];
        connect(g, &grid::Grid::BeforeColUpdate, this,
                [this, g](int, const QVariant&, bool& cancel) { CategoryBeforeColUpdate(g, cancel); });
        connect(g, &grid::Grid::AfterColUpdate, this,
                [this, level, g](int) { CategoryAfterColUpdate(level, g); });
        connect(g, &grid::Grid::DblClick, this, [this, level] { CategoryDblClick(level); });
    }
    // A double click is one pick: its second release adds no second line.
    connect(grdDetails, &grid::Grid::DblClick, this, [this] { detailsDoubleClicked_ = true; });
    connect(grdDetails, &grid::Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos) {
                grdDetails_MouseUp(button, pos);
            });
    connect(grdCompDetails, &grid::Grid::Click, this, &frmBuildRate::grdCompDetails_Click);
}

void frmBuildRate::MakeRateColumns() {
    rates.xRate.ReDim(0, 0, 0, 0);
    grdRate->SetArray(Unowned(&rates.xRate));
    // The designed columns: the array's fourteen shown columns and its two spare ones.
    while (grdRate->ColumnCount() < ratecol::kCount)
        grdRate->InsertColumn(grdRate->ColumnCount());
    for (int c = 0; c < ratecol::kCount; ++c) {
        grid::Column* column = grdRate->Columns(c);
        // kRateColumns has kShown entries, so the continue below also keeps this loop from reading
        // past its end for the spare columns.
        if (c >= ratecol::kShown) {
            column->SetCaption({});
            column->SetVisible(false);
            continue;
        }
        // The grid counts its columns from 0 and the lines count theirs from 1;
        // grdRate_BeforeColUpdate makes the same shift.
        column->SetCaption(RateColumnCaption(c + 1));
        column->SetAlignment(kRateColumns[c].alignment);
        column->SetNumberFormat(QString::fromLatin1(kRateColumns[c].format));
        column->SetLocked(kRateColumns[c].locked);
    }
    grdRate->HoldFields();
}

// Needs the connection, ids and item texts that NewBuildRateWindow sets first. When the set-up of
// the lines fails, neither the item row nor the price book is read and the title stays as it was;
// the caller then discards the window.
bool frmBuildRate::SetupResRate() {
    QString caption;
    if (!SetupRateBuild(rates, &caption)) return false;
    LoadItemGrid();
    setWindowTitle(caption);
    ReadPriceBook();
    return true;
}

// The browser's lists of the price book, each tab from its first category down.
void frmBuildRate::ReadPriceBook() {
    // The tool bar comes back to this method after opening a book, so the index step is run for
    // each book before its lists are loaded.
    EnsureBrowseIndexes(PriceBookConnection);
    resources.Load(0);
    composites.Load(0);
}

void frmBuildRate::CategoryMouseDown(PriceBookBrowser& browser, int level, grid::Grid* list,
                                     const QPoint& pos) {
    // While a category name is being typed, a press in that list must not move the row away from
    // under the edit. The first level takes no typing and needs no such check.
    if (level > 0 && list->DataChanged()) return;
    // The browser gets the row as found, even a negative one, together with the step that selects
    // a row in this list.
    browser.Press(level, list->RowContaining(pos.y()), [list](int row) { list->SetRow(row); });
}

void frmBuildRate::EntryMouseDown(grid::Grid* list, const QPoint& pos) {
    const int row = list->RowContaining(pos.y());
    // A press outside the rows gives a negative row and leaves the current entry where it was.
    if (row >= 0) list->SetRow(row);
}

void frmBuildRate::grdDetails_MouseUp(Qt::MouseButton button, const QPoint& pos) {
    if (button == Qt::RightButton) {
        if (const std::optional<QPoint> at = PopupPoint(pos))
            ActiveBar21->FindBand(QStringLiteral("pop1"))->Menu()->popup(*at);
        return;
    }
    // In a double click the first release adds the line, DblClick then sets the flag, and the
    // second release finds it set and returns. The exchange clears it at the same moment, so the
    // next single click adds a line again.
    if (std::exchange(detailsDoubleClicked_, false)) return;
    const std::optional<qint32> id = resources.CurrentEntry();
    if (!id) return;
    // The entry has to be in the item's own database before a line can refer to it by its id, so
    // this comes before AddLineToRate. The flag is false for a resource and true for a composite,
    // as in grdCompDetails_Click, and must be the same in both calls.
    EnsureResource(*id, false, rates.conData);
    rates.AddLineToRate(*id, false);
    // When adding the line has left the rates in a state that must close, the lines are not read
    // again.
    if (!rates.MustClose()) rates.LoadRates();
}

void frmBuildRate::grdCompDetails_Click() {
    const std::optional<qint32> id = composites.CurrentEntry();
    if (!id) return;
    EnsureResource(*id, true, rates.conData);
    rates.AddLineToRate(*id, true);
    rates.LoadRates();
}

std::optional<QPoint> frmBuildRate::PopupPoint(const QPoint& pos) const {
    const QWidget* client = grdDetails->window();
    const QPoint inClient(grdDetails->mapTo(client, QPoint(0, 0)).x() + pos.x(),
                          SSTab1->mapTo(client, QPoint(0, 0)).y() + pos.y());
    if (!client->isVisible()) return std::nullopt;
    const int offset = vb::TwipsToPixels(100);
    return client->mapToGlobal(inClient) + QPoint(offset, offset);
}

void frmBuildRate::CategoryBeforeColUpdate(grid::Grid* list, bool& cancel) {
    // A name of spaces alone counts as empty. Refusing it here keeps it from RenameCategory, which
    // would write it to the rows behind the list.
    if (!list->Columns(0)->Value().toString().trimmed().isEmpty()) return;
    cancel = true;
    ui::MsgBox(QStringLiteral("A category needs a name."), ui::vbExclamation);
}

void frmBuildRate::CategoryAfterColUpdate(int level, grid::Grid* list) {
    // The name is read before the edit is dropped, as the cell need not hold the typed text
    // afterwards.
    const QString name = list->Columns(0)->Value().toString();
    // The list holds distinct values: the rename is written to the rows behind it instead.
    list->SetDataChanged(false);
    resources.RenameCategory(level, name);
}

void frmBuildRate::CategoryDblClick(int level) {
    if (ui::MsgBox(QStringLiteral("Add New Resource?"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return;
    const QString c1 = resources.Category(0).value_or(QString());
    // From the second level both lower names are new, so the user gets a fresh Cat2 with a Cat3
    // below it. From the third level the chosen Cat2 is kept and only Cat3 is new. The last
    // argument repeats the level; a category that is not chosen goes in as an empty name.
    if (level == 1)
        resources.AddPlaceholder(c1, QStringLiteral("New Cat2"), QStringLiteral("New Cat 3"), 1);
    else
        resources.AddPlaceholder(c1, resources.Category(1).value_or(QString()), QStringLiteral("New Cat 3"),
                                 2);
}

void frmBuildRate::NewResource() {
    if (ui::MsgBox(QStringLiteral("Add new detail resource?"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;
    // The new entry goes under the three categories now chosen, and 3 is the level of the entry
    // list itself.
    resources.AddPlaceholder(resources.Category(0).value_or(QString()),
                             resources.Category(1).value_or(QString()),
                             resources.Category(2).value_or(QString()), 3);
}

void frmBuildRate::LoadItemGrid() {
    // One row, 0 to 0, with columns 0 to 3: description, units, net rate and gross rate. The two
    // texts are set here; AddToComposites later reads the net rate back from column 2.
    rates.xItem.ReDim(0, 0, 0, 3);
    rates.xItem.SetValue(0, 0, strItemDesc);
    rates.xItem.SetValue(0, 1, strItemUnits);
    grdItem->ReBind();
}

bool frmBuildRate::KeyExists(const QStringList& collection, const QString& key) {
    return collection.contains(key);
}

void frmBuildRate::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Qt sends this event both when the window gains the activation and when it loses it; only the
    // gain counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmBuildRate::Form_Activate() {
    // A message of the rebuild takes the activation away and gives it back: that is no new activation.
    if (IsUnloaded() || activating_) return;
    activating_ = true;
    const bool keep = rates.Activate();
    activating_ = false;
    // A false answer from rates means that the window has to go, so it is closed without its
    // position being restored.
    if (!keep) {
        close();
        return;
    }
    RestoreFormPosition(this);
}

void frmBuildRate::Form_Unload() {
    pendingEdit_->Settle(grid::EditEnd::OwnerClosing); // settled by the close unless made since
    // The cell is settled first because its text reaches rates through the grid's update events,
    // and Unload has to see it. The position is saved only when Unload returns true.
    if (rates.Unload()) SaveFormPosition(this);
}

void frmBuildRate::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmBuildRate::Form_Resize() {
    // A resize can arrive before MakeGrids has run, when there is nothing to lay out yet, and a
    // minimized window has no useful size.
    if (isMinimized() || !grdRate) return;
    const QRect outer = frameGeometry();
    const BuildRateLayout l =
        LayoutBuildRate(vb::PixelsToTwips(outer.width()), vb::PixelsToTwips(outer.height()));
    // The heights differ only when the layout raised a low window to its minimum. At 15 twips to
    // the pixel an outer height of 80 pixels is 1200 twips; the minimum of 1500 is 100 pixels, so
    // the window grows by 20. The difference is taken between outer heights and added to the inner
    // one, which leaves the frame out of the sum.
    if (l.height != vb::PixelsToTwips(outer.height())) {
        resize(width(), height() + vb::TwipsToPixels(l.height) - outer.height());
        return; // the resize comes back here
    }
    QRect item = Pixels(l.grdItem);
    // Just high enough for the header and the single row of the item, with 4 pixels to spare.
    item.setHeight(grdItem->verticalHeader()->defaultSectionSize() + grdItem->horizontalHeader()->height() +
                   4);
    grdItem->setGeometry(item);
    grdRate->setGeometry(Pixels(l.grdRate));
    SSTab1->setGeometry(Pixels(l.SSTab1));
    // Left edge and width of each list in twips, the entry list last. The top of 420 used below is
    // the same 420 that LayoutBuildRate takes off the list height, so the two must change
    // together. Only the entry list differs between the tabs: composites show one column fewer and
    // get 6255 in place of 7200.
    const int lists[4][2] = {{120, 2235}, {2370, 2535}, {4920, 2535}, {7500, 7200}};
    const int compositeDetails = 6255;
    grid::Grid* resourceLists[4] = {grdCat1, grdCat2, grdCat3, grdDetails};
    grid::Grid* compositeLists[4] = {grdCompCat1, grdCompCat2, grdCompCat3, grdCompDetails};
    for (int i = 0; i < 4; ++i) {
        resourceLists[i]->setGeometry(Pixels(QRect(lists[i][0], 420, lists[i][1], l.listHeight)));
        compositeLists[i]->setGeometry(
            Pixels(QRect(lists[i][0], 420, i == 3 ? compositeDetails : lists[i][1], l.listHeight)));
    }
}

void frmBuildRate::mousePressEvent(QMouseEvent* e) {
    QMainWindow::mousePressEvent(e);
    Form_Click();
}

void frmBuildRate::Form_Click() {
    SetTopMost(this, -2);
}

void frmBuildRate::SSTab1_Click(int) {
    const bool onResources = SSTab1->currentIndex() == 0;
    for (grid::Grid* g : {grdCat1, grdCat2, grdCat3, grdDetails})
        g->setVisible(onResources);
}

void frmBuildRate::ActiveBar21_ToolClick(const QString& key) {
    if (key == QLatin1String("addcomposite")) {
        AddToComposites();
    } else if (key == QLatin1String("addresource")) {
        OpenDocument(PriceBookPath);
        // The book is opened again from the same path and its lists are read anew, so they show
        // the file as it then stands.
        OpenPriceBook(PriceBookPath);
        ReadPriceBook();
    } else if (key == QLatin1String("tOpenResLib")) {
        ChoosePriceBook();
        OpenPriceBook(PriceBookPath);
        // The lists and the caption follow the book now chosen, from which the next pick is copied.
        setWindowTitle(QStringLiteral("Build Rate - Price Book ") + PriceBookPath);
        ReadPriceBook();
    } else if (key == QLatin1String("tTopLevel")) {
        LibraryTopLevel();
    } else if (key == QLatin1String("tDecrementLevel")) {
        LibraryLevelUp();
    } else if (key == QLatin1String("tDelete")) {
        rates.DeleteRateLine(int(grdRate->GetBookmark()));
    } else if (key == QLatin1String("tExit")) {
        close();
    } else if (key == QLatin1String("layout")) {
        frmLayout dialog(this);
        dialog.agrid = grdRate;
        dialog.setWindowTitle(QStringLiteral("Layout - Build Rate Table"));
        dialog.Initialise();
        dialog.exec();
        // The dialog works on grdRate itself, so what is saved is the grid as the dialog left it,
        // whichever way it was ended.
        SaveGridLayout(grdRate);
    }
    // "Add" of the pop-up does nothing.
}

void frmBuildRate::AddToComposites() {
    // Only Close names a composite; Cancel, Esc and the title-bar X write nothing.
    frmCompositeName dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    NewComposite composite;
    composite.name = dialog.Name();
    composite.costCode = dialog.CostCode();
    // The composite's cost is the net rate shown in the item row. It is held there as a value for
    // display, so it is turned to text and read by the conversion that takes formatted numbers.
    composite.supplyCost = vb::CDblFormatted(rates.xItem.Value(0, 2).toString());
    composite.cat1 = Chosen(grdCompCat1);
    composite.cat2 = Chosen(grdCompCat2);
    composite.cat3 = Chosen(grdCompCat3);
    qint32 id = 0;
    CalcError err;
    // SaidPriceBookNotUpdated returns true when it has already told the user about this failure;
    // the general report is made only for the others, so one failure gives one message.
    if (int rc = AddCompositeToPriceBook(PriceBookConnection, composite, rates.conData, rates.lngBillId, &id,
                                         &err);
        rc != 0 && !SaidPriceBookNotUpdated(rc, err.description))
        ReportError(rc, err.description, QStringLiteral("ActiveBar21_ToolClick"), kBuildRateModule,
                    QStringLiteral("Add to Composites"));
}

// The decision lies with rates: it gets the line, the column and the typed text, and its false
// answer becomes the grid's cancel.
void frmBuildRate::grdRate_BeforeColUpdate(int col, const QVariant&, bool& cancel) {
    // The grid's column c shows the lines' column c + 1.
    cancel = !rates.BeforeColUpdate(int(grdRate->GetBookmark()), col + 1,
                                    grdRate->Columns(col)->Value().toString());
}

void frmBuildRate::grdRate_AfterColUpdate(int col) {
    // Text, caption and row are taken before the edit is dropped and before rates can change the
    // lines. The column is passed on by its caption, not its number, so a caption set in
    // MakeRateColumns also serves as the name by which AfterColUpdate knows the column.
    const QString text = grdRate->Columns(col)->Value().toString();
    const QString caption = grdRate->Columns(col)->Caption();
    const int row = int(grdRate->GetBookmark());
    // The grid's copy of the typed value is dropped: the lines decide what the row shows.
    grdRate->SetDataChanged(false);
    rates.AfterColUpdate(row, caption, text);
    // Rebinding follows whatever rates did with the value, so a text it did not take is replaced
    // by the line's own figure, and cells worked out from the new value are shown too.
    grdRate->ReBind();
}

void frmBuildRate::grdRate_KeyDown(int& key, Qt::KeyboardModifiers) {
    // The key deletes a line only while exactly one row is selected; otherwise it stays with the
    // grid, for instance to delete a character in a cell. Setting it to 0 tells the grid that it
    // has been dealt with.
    if (key == Qt::Key_Delete && grdRate->SelBookmarks().size() == 1) {
        key = 0;
        rates.DeleteRateLine(int(grdRate->GetBookmark()));
    }
}

// Returns a window that has not been shown, or null when it could not be set up. refused may be
// null and is written only on failure, so a caller that reads it has to start it at false.
frmBuildRate* NewBuildRateWindow(const BuildRateItem& item, DescLibraryLink* library, bool* refused) {
    auto* window = new frmBuildRate;
    // The fields are set one by one before SetupResRate, which works from them. The description
    // goes to two places: the window shows it in the item row, and rates keeps its own.
    window->rates.conData = item.conData;
    ui::DoEvents();
    window->rates.ID = item.ID;
    window->rates.strRateType = item.strRateType;
    window->strItemDesc = item.strItemDesc;
    window->strItemUnits = item.strItemUnits;
    window->rates.lngBillId = item.lngBillId;
    window->rates.library = library;
    window->rates.itemDesc = item.strItemDesc;
    // A set-up that ran short of memory said so; its lists would show part of the book.
    if (window->SetupResRate() && !ShortageSaid()) return window;
    if (refused) *refused = true;
    delete window; // never shown: deleted unclosed, it writes nothing back
    return nullptr;
}
