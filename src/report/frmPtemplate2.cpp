/*
 * Builds the editor window, connects its grids and boxes to a TemplateEditor and decides when
 * typed data is written. The constructor creates empty widgets; Form_Load must succeed before they
 * are bound and filled. Grid rows being typed are held in edits_ and written by WriteNow or
 * Settle, while box text goes into editor.Settings at each keystroke and is saved as a whole.
 * Clicks set editor.CurrentGrid, which the toolbar's add and delete then act on. The functions at
 * the end create, find and show windows that delete themselves on close, so they are remembered
 * only through QPointer.
 */
#include "report/frmPtemplate2.h"

#include "core/AppWindows.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/HeldEdits.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A grid's columns: caption and bound field, in the order shown.
using Captions = QList<std::pair<const char*, const char*>>;

// Keyed by table name. "Page" has no entry because its grid is filled from an array and has no
// fields to match, so SetUpColumns must branch before it calls at().
const std::map<QString, Captions>& GridColumns() {
    static const std::map<QString, Captions> columns = {
        {"Levels",
         {{"Level", "Level"},
          {"Font Name", "FontName"},
          {"Font Size", "FontSize"},
          {"Indent", "Indent"},
          {"Bold", "Bold"},
          {"Underline", "Underline"},
          {"Italic", "Italics"},
          {"Caps", "Caps"},
          {"Lines Before", "LinesBefore"},
          {"Lines After", "LinesAfter"}}},
        {"Lines", {{"X1", "X1"}, {"X2", "X2"}, {"Y1", "Y1"}, {"Y2", "Y2"}, {"Size", "Size"}}},
        {"Columns", {{"Column", "Name"}, {"Start", "Value"}}},
        {"CollectionText",
         {{"Font", "FontName"},
          {"Size", "FontSize"},
          {"X", "X"},
          {"Y", "Y"},
          {"Bold", "Bold"},
          {"Underline", "Underline"},
          {"Italics", "Italics"}}},
        {"SectionText",
         {{"Font", "FontName"},
          {"Size", "FontSize"},
          {"X", "X"},
          {"Y", "Y"},
          {"Bold", "Bold"},
          {"Italics", "Italics"},
          {"Underline", "Underline"},
          {"Justify", "Justify"}}},
        {"CollectionLines", {{"X1", "X1"}, {"X2", "X2"}, {"Y1", "Y1"}, {"Y2", "Y2"}, {"Size", "Size"}}},
        {"ColContents", {{"Column", "Name"}, {"Contents", "Value"}, {"Justify", "Justify"}}},
        {"FixedText",
         {{"Text", "Text"},
          {"Font", "FontName"},
          {"Size", "FontSize"},
          {"X", "X"},
          {"Y", "Y"},
          {"Bold", "Bold"},
          {"Underline", "Underline"},
          {"Italics", "Italics"}}},
        {"ProjectText",
         {{"Font", "FontName"},
          {"Size", "FontSize"},
          {"X", "X"},
          {"Y", "Y"},
          {"Bold", "Bold"},
          {"Italics", "Italics"},
          {"Underline", "Underline"}}},
    };
    return columns;
}

// The value-list columns that show their list as a drop-down with a button.
const std::map<QString, QStringList>& DropDowns() {
    // The names are captions, not fields, so they match only after SetUpColumns has set the
    // captions. A table missing here still gets its value lists, but no button and no combo box
    // presentation.
    static const std::map<QString, QStringList> lists = {
        {"FixedText", {"Bold", "Underline", "Italics"}},
        {"CollectionText", {"Bold", "Underline", "Italics"}},
        {"ProjectText", {"Bold", "Underline"}},
        {"SectionText", {"Bold", "Italics", "Justify", "Underline"}},
        {"Page", {"Bold", "Italics"}}};
    return lists;
}

// The frame a table's grid sits in, as the messages name it.
QString FrameOf(const QString& table) {
    static const std::map<QString, QString> frames = {
        {"Levels", "Text Appearance"},   {"Lines", "Lines"},
        {"Columns", "Column Positions"}, {"CollectionText", "CollectionText"},
        {"Page", "Page Numbers"},        {"CollectionLines", "To Collection Lines"},
        {"SectionText", "Section Name"}, {"ColContents", "Column Contents"},
        {"FixedText", "Fixed text"},     {"ProjectText", "Bill Heading"}};
    // A table without an entry is named by its own key, so a message still has something to show.
    const auto it = frames.find(table);
    return it == frames.end() ? table : it->second;
}

// The column whose button opens the font dialog.
QString FontColumn(const QString& table) {
    // Returns a caption, which for Levels differs from that of the other tables. An empty result
    // means that the table has no font column, and both SetUpColumns and FontButton then skip the
    // font handling. "Page" falls through to "Font".
    if (table == QLatin1String("Levels")) return QStringLiteral("Font Name");
    if (table == QLatin1String("Lines") || table == QLatin1String("Columns") ||
        table == QLatin1String("CollectionLines") || table == QLatin1String("ColContents"))
        return {};
    return QStringLiteral("Font");
}

// Each pair is handed to AddValueItem as the stored value and its display text. The first string
// is therefore what lands in the template's data, and changing one would stop existing rows from
// matching their list entry.
const char* const kContents[][2] = {{"None", ""},
                                    {"Letters - Upper Case", "Letters Upper Case"},
                                    {"Secondary Code", ""},
                                    {"Description", ""},
                                    {"Quantity", ""},
                                    {"Units", ""},
                                    {"Rate", ""},
                                    {"Rate2", ""},
                                    {"Rate3", ""},
                                    {"Ref.ItemNumber", ""},
                                    {"ExtCost", ""},
                                    {"ExtCost.Words", ""},
                                    {"ExtCostMajor", ""},
                                    {"ExtCostMinor", ""},
                                    {"Total1", ""},
                                    {"Total2", ""},
                                    {"Total3", ""},
                                    {"Letters - Lower Case", ""},
                                    {"Actual Quantity", ""},
                                    {"Measured Quantity", ""}};

// Needs a grid that already has its data, since it works on the columns the source has created.
// Captions are set first because the later steps look columns up by caption. It can run again on
// the same grid: FontButton does so for "Page" after a rebind.
void SetUpColumns(grid::Grid* g, const QString& table) {
    const bool page = table == QLatin1String("Page");
    const Captions columns =
        page ? Captions{{"Font", ""}, {"Size", ""}, {"X", ""}, {"Y", ""}, {"Bold", ""}, {"Italics", ""}}
             : GridColumns().at(table);
    // Columns are matched by position here. The double bound keeps the loop inside both the grid
    // and the caption list when their lengths differ.
    if (page) {
        for (int c = 0; c < g->ColumnCount() && c < columns.size(); ++c)
            g->Columns(c)->SetCaption(QString::fromLatin1(columns[c].first));
    } else {
        // Columns the grid does not list (the key among them) are hidden; the listed ones take their order.
        for (int c = 0; c < g->ColumnCount(); ++c)
            g->Columns(c)->SetVisible(false);
        // Counts only the fields that are found, so a listed field the grid lacks leaves no gap.
        // For "Columns", Name gets order 0 and Value order 1; if Name were absent, Value would get
        // 0.
        int order = 0;
        for (const auto& [caption, field] : columns)
            for (int c = 0; c < g->ColumnCount(); ++c) {
                grid::Column* col = g->Columns(c);
                // Field names are compared without regard to case, so the spelling in the
                // template's tables may differ from the list above.
                if (col->DataField().compare(QLatin1String(field), Qt::CaseInsensitive) != 0) continue;
                col->SetCaption(QString::fromLatin1(caption));
                col->SetVisible(true);
                col->SetOrder(order++);
                break;
            }
    }
    // Both "Italic" and "Italics" are tried because Levels captions its Italics field "Italic"
    // while the other tables use the plural. A caption the grid does not have is skipped.
    for (const char* flag : {"Bold", "Underline", "Italic", "Italics", "Caps"})
        if (grid::Column* col = g->Columns(QString::fromLatin1(flag))) {
            // Cleared first so that a second run on the same grid does not list each value twice.
            col->ClearValueItems();
            // The data holds -1 for true and 0 for false; with translation on, the user sees and
            // picks the words instead.
            col->AddValueItem(-1, QStringLiteral("True"));
            col->AddValueItem(0, QStringLiteral("False"));
            col->SetTranslate(true);
            col->SetValueItemsOnly(true); // a flag is read as a truth value: any other text would be stored
        }
    if (grid::Column* justify = g->Columns(QStringLiteral("Justify"))) {
        justify->ClearValueItems();
        // Only the order in the list depends on the table. The words themselves are stored, so no
        // translation is switched on for this column.
        const QStringList order = table == QLatin1String("SectionText")
                                      ? QStringList{"Left", "Centre", "Right"}
                                      : QStringList{"Left", "Right", "Centre"};
        for (const QString& j : order)
            justify->AddValueItem(j);
    }
    if (table == QLatin1String("ColContents"))
        if (grid::Column* contents = g->Columns(QStringLiteral("Contents"))) {
            contents->ClearValueItems();
            for (const auto& item : kContents)
                contents->AddValueItem(QString::fromLatin1(item[0]), QString::fromLatin1(item[1]));
            contents->SetTranslate(true);
        }
    const QString font = FontColumn(table);
    // The button raises ButtonClick, which MakeGrid routes to FontButton.
    if (!font.isEmpty())
        if (grid::Column* col = g->Columns(font)) col->SetButton(true);
    const auto drop = DropDowns().find(table);
    if (drop != DropDowns().end())
        for (const QString& caption : drop->second)
            if (grid::Column* col = g->Columns(caption)) {
                // These buttons raise ButtonClick too, which is why FontButton compares the
                // caption before it opens the font dialog.
                col->SetButton(true);
                col->SetPresentation(grid::Presentation::ComboBox);
            }
}

// The layout makes the frame the parent of the content. The frame itself has no parent until the
// caller adds it to a layout, which then takes ownership.
QGroupBox* Frame(const QString& caption, QWidget* content) {
    auto* frame = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(content);
    return frame;
}

// The window behind frmPtemplate2_Show. The pointer turns null by itself when the closed window is
// deleted, and that is how the next call knows to build a new one.
QPointer<frmPtemplate2>& SharedEditor() {
    static QPointer<frmPtemplate2> shared;
    return shared;
}

// Carries a window from LoadTemplateEditorWindow to ShowLoadedTemplateEditor, which empties it.
// Should the window be deleted between the two calls, the pointer is null and nothing is shown.
QPointer<frmPtemplate2>& LoadedEditor() {
    static QPointer<frmPtemplate2> loaded;
    return loaded;
}

} // namespace

// No template is read here. The widgets exist but stay unbound until Form_Load, so a window whose
// load fails can simply be deleted.
frmPtemplate2::frmPtemplate2(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPtemplate2"));
    setWindowTitle(QStringLiteral("Printer Template Editor"));
    MakeBands();
    MakeTabs();
    resize(1100, 720);
}

frmPtemplate2::~frmPtemplate2() = default;

void frmPtemplate2::MakeBands() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* band =
        ActiveBar21->AddBand(QStringLiteral("bndMain"), QStringLiteral("Template"), bars::BandKind::Toolbar);
    // Each row holds key, caption and tip. The key is what ActiveBar21_ToolClick compares, so a
    // key changed here must be changed there as well.
    const char* const tools[][3] = {{"tClose", "Close", "Close"},
                                    {"tAdd", "Add", "Add item"},
                                    {"tDelete", "Delete", "Delete Item"},
                                    {"Preview", "preview", "print preview"}};
    for (const auto& t : tools) {
        bars::Tool* tool = band->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t[0]));
        tool->SetCaption(QString::fromLatin1(t[1]));
        tool->SetTipText(QString::fromLatin1(t[2]));
    }
    ActiveBar21->RecalcLayout();
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmPtemplate2::ActiveBar21_ToolClick);
}

// Gives a grid all its wiring before it has data. The lambdas keep their own copy of the table
// name, which is the key that GridOf, FrameOf and the editor share. The grid is created without a
// parent; the layout it is placed in adopts it.
grid::Grid* frmPtemplate2::MakeGrid(const QString& name, const QString& table) {
    auto* g = new grid::Grid;
    g->setObjectName(name);
    g->setMinimumHeight(110);
    connect(g, &grid::Grid::Click, this, [this, table] { editor.CurrentGrid = table; });
    // The grid's Click needs a cell under the mouse; an empty grid (a new template's) is chosen by any press
    // in it, or Add could never give it its first row.
    connect(g, &grid::Grid::MouseDown, this, [this, table] { editor.CurrentGrid = table; });
    connect(g, &grid::Grid::ButtonClick, this, [this, table](int col) { FontButton(table, col); });
    // The row typed in is held until it is written whole (a refusal said, kept for another try or Esc):
    // every way out of the window settles it.
    const QString where = "in " + FrameOf(table);
    // Registering the grid is what lets WriteNow and Settle find its unwritten row; the two texts
    // serve to name the place in messages.
    edits_.Add({g, QStringLiteral("the template"), [where] { return where; }});
    connect(g, &grid::Grid::AfterColUpdate, this, [this, table](int col) { AfterEdit(table, col); });
    // The column takes only its list's values: the cell keeps what it holds.
    connect(g, &grid::Grid::ValueRefused, this, [g, where](int col, const QString& text) {
        const grid::Column* c = g->Columns(col);
        ui::MsgBox(InvalidValueText("the " + (c ? c->Caption() : QString()) + " " + where, text,
                                    c ? c->Text() : QString(),
                                    QStringLiteral("is not one of its list's values")),
                   ui::vbCritical, QStringLiteral("Dunvary"));
    });
    return g;
}

// Creates a box and registers it under its control name. The same name is the key into
// Settings.Text, so ShowSettings expects an entry there for every box made here.
QWidget* frmPtemplate2::Box(const QString& control) {
    auto* box = new QLineEdit;
    box->setObjectName(control);
    Boxes[control] = box;
    // A box is checked when it is left, as a grid's cell is: "2cm" is typed through without a word.
    connect(box, &QLineEdit::textEdited, this,
            [this, control](const QString& text) { editor.Settings.Text[control] = text; });
    connect(box, &QLineEdit::editingFinished, this, [this, control] {
        // editingFinished also fires when focus is lost, which can happen while the window goes
        // away. Once closing_ is set, no message may open and no focus may be pulled back.
        if (!closing_) SayRefusedBox(control);
    });
    box->installEventFilter(this);
    return box;
}

// Leave checks the entry and returns an empty message when it is accepted. Otherwise the user is
// told, the box's tab is brought forward and its text selected for retyping. Both leaving a box
// and closeEvent come through here.
bool frmPtemplate2::SayRefusedBox(const QString& control) {
    const QString message = editor.Settings.Leave(control);
    if (message.isEmpty()) {
        saidRefusal_.remove(control);
        return true;
    }
    QLineEdit* box = Boxes.at(control);
    // Said once for an entry: leaving the box for the message is not a second leaving.
    if (saidRefusal_.value(control) != box->text()) {
        // Recorded before the message opens, because the message takes the focus and may bring
        // this method in again for the same text. With "2cm" refused, a second leaving is silent,
        // but changing it to "3cm" gives a new message.
        saidRefusal_[control] = box->text();
        ui::MsgBox(message, ui::vbExclamation, QStringLiteral("Dunvary"));
    }
    // The box may sit on a tab that is not showing, as when the window is being closed from
    // another one, so its tab is selected before the focus is set.
    SSTab1->setCurrentWidget(SSTab1->widget(TabOf(box)));
    box->setFocus();
    box->selectAll();
    return false;
}

int frmPtemplate2::TabOf(QWidget* w) const {
    for (int t = 0; t < SSTab1->count(); ++t)
        if (SSTab1->widget(t)->isAncestorOf(w)) return t;
    // A widget outside every tab leaves the current tab selected.
    return SSTab1->currentIndex();
}

void frmPtemplate2::GiveUpBox(const QString& control) {
    QLineEdit* box = Boxes.at(control);
    // Read before setText replaces it, since the status line quotes both the refused text and the
    // restored one.
    const QString refused = box->text();
    box->setText(editor.Settings.GiveUp(control));
    // Forgotten so that the same bad entry, typed again later, is reported again.
    saidRefusal_.remove(control);
    statusBar()->showMessage("\"" + refused + "\" was not kept: the box shows \"" + box->text() +
                             "\" again.");
}

// Creates all widgets and their fixed connections but shows no data. Grids and boxes go through
// MakeGrid and Box so that none misses its wiring. The layouts take ownership of what is added to
// them.
void frmPtemplate2::MakeTabs() {
    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    setCentralWidget(SSTab1);
    const auto labelled = [this](QGridLayout* l, int row, const QString& label, const QString& control) {
        l->addWidget(new QLabel(label), row, 0);
        l->addWidget(Box(control), row, 1);
    };

    // 1/4
    auto* tab1 = new QWidget;
    auto* l1 = new QGridLayout(tab1);
    grdLevels = MakeGrid("grdLevels", "Levels");
    grdLines = MakeGrid("grdLines", "Lines");
    // Lets eventFilter see the focus arrive, so reaching this grid by keyboard also makes it the
    // current one.
    grdLines->installEventFilter(this);
    grdColumns = MakeGrid("grdColumns", "Columns");
    // The first of three steps in a rename. BeforeColumnRename notes the old and new name,
    // AfterEdit has the row written at once, and CarryColumnRename then updates the contents that
    // use the name.
    connect(grdColumns, &grid::Grid::BeforeColUpdate, this, &frmPtemplate2::BeforeColumnRename);
    // However the renamed column's row comes to be written (at once, by a move or by a way out), the
    // contents naming it follow it then.
    connect(grdColumns, &grid::Grid::AfterUpdate, this, &frmPtemplate2::CarryColumnRename);
    l1->addWidget(Frame("Text Appearance", grdLevels), 0, 0, 1, 3);
    l1->addWidget(Frame("Lines", grdLines), 1, 0);
    l1->addWidget(Frame("Column Positions", grdColumns), 1, 1);
    auto* side = new QWidget;
    auto* sl = new QVBoxLayout(side);
    auto* margins = new QGroupBox("Margins");
    auto* ml = new QGridLayout(margins);
    labelled(ml, 0, "Top Margin", "txtTopMargin");
    labelled(ml, 1, "Bottom Margin", "txtBottomMargin");
    sl->addWidget(margins);
    sl->addWidget(Frame("Col Description Width", Box("txtCol2Width")));
    auto* orientation = new QGroupBox("Orientation");
    auto* ol = new QVBoxLayout(orientation);
    optPortrait = new QRadioButton("Portrait");
    optPortrait->setObjectName("optPortrait");
    optLandscape = new QRadioButton("Landscape");
    optLandscape->setObjectName("optLandscape");
    ol->addWidget(optPortrait);
    ol->addWidget(optLandscape);
    // One connection covers both choices: radio buttons with the same parent exclude each other,
    // so choosing Portrait toggles this one off and stores false.
    connect(optLandscape, &QRadioButton::toggled, this, [this](bool on) { editor.Settings.Landscape = on; });
    sl->addWidget(orientation);
    sl->addStretch();
    l1->addWidget(side, 1, 2);
    SSTab1->addTab(tab1, "1/4");

    // 2/4
    auto* tab2 = new QWidget;
    auto* l2 = new QGridLayout(tab2);
    grdCollection = MakeGrid("grdCollection", "CollectionText");
    auto* collection = new QGroupBox("CollectionText");
    auto* cl = new QVBoxLayout(collection);
    cl->addWidget(Box("txtCollection"));
    cl->addWidget(grdCollection);
    l2->addWidget(collection, 0, 0);
    grdPage = MakeGrid("grdPage", "Page");
    auto* pages = new QGroupBox("Page Numbers");
    auto* pl = new QGridLayout(pages);
    pl->addWidget(new QLabel("Format. [Eg Page 3 / 1]"), 0, 0, 1, 3);
    pl->addWidget(Box("txtPage1"), 1, 0);
    pl->addWidget(new QLabel("##"), 1, 1);
    pl->addWidget(Box("txtPage2"), 1, 2);
    pl->addWidget(grdPage, 2, 0, 1, 3);
    l2->addWidget(pages, 0, 1);
    grdCollectionLines = MakeGrid("grdCollectionLines", "CollectionLines");
    l2->addWidget(Frame("To Collection Lines", grdCollectionLines), 1, 0);
    grdSectionText = MakeGrid("grdSectionText", "SectionText");
    l2->addWidget(Frame("Section Name", grdSectionText), 1, 1);
    SSTab1->addTab(tab2, "2/4");

    // 3/4
    auto* tab3 = new QWidget;
    auto* l3 = new QGridLayout(tab3);
    grdColContents = MakeGrid("grdColContents", "ColContents");
    l3->addWidget(Frame("Column Contents", grdColContents), 0, 0);
    grdFixedText = MakeGrid("grdFixedText", "FixedText");
    // A double click on a text edits it there (once the grid's own handling of the click is over); one
    // below the rows adds a text.
    connect(grdFixedText, &grid::Grid::DblClick, grdFixedText, &grid::Grid::EditCurrentCell,
            Qt::QueuedConnection);
    // Mouse events in a scrolling view go to its viewport, not to the grid itself, so the filter
    // that catches double clicks below the rows must be installed there.
    grdFixedText->viewport()->installEventFilter(this);
    l3->addWidget(Frame("Fixed text", grdFixedText), 0, 1);
    auto* picture = new QGroupBox("Picture position");
    auto* pp = new QGridLayout(picture);
    labelled(pp, 0, "X1", "txtX1");
    labelled(pp, 1, "Y1", "txtY1");
    labelled(pp, 2, "X2", "txtX2");
    labelled(pp, 3, "Y2", "txtY2");
    labelled(pp, 4, "Picture Name", "txtPictureName");
    auto* browse = new QPushButton("Browse");
    browse->setObjectName("cmdBrowse");
    connect(browse, &QPushButton::clicked, this, &frmPtemplate2::cmdBrowse_Click);
    pp->addWidget(browse, 5, 1);
    l3->addWidget(picture, 1, 0);
    grdProjectText = MakeGrid("grdProjectText", "ProjectText");
    l3->addWidget(Frame("Bill Heading", grdProjectText), 1, 1);
    SSTab1->addTab(tab3, "3/4");

    // 4/4
    auto* tab4 = new QWidget;
    auto* l4 = new QGridLayout(tab4);
    l4->addWidget(new QLabel("Excel Options"), 0, 0, 1, 2);
    auto* xlMargins = new QGroupBox("Margins");
    auto* xm = new QGridLayout(xlMargins);
    labelled(xm, 0, "Top", "txtTop");
    labelled(xm, 1, "Right", "txtRight");
    labelled(xm, 2, "Bottom", "txtBottom");
    labelled(xm, 3, "Left", "txtLeft");
    l4->addWidget(xlMargins, 1, 0);
    auto* headers = new QGroupBox("Header/Footer");
    auto* hl = new QGridLayout(headers);
    labelled(hl, 0, "Header", "txtHeader");
    labelled(hl, 1, "Footer", "txtFooter");
    l4->addWidget(headers, 2, 0);
    l4->addWidget(Frame("Page Height (Points)", Box("txtPageHeight")), 3, 0);
    auto* output = new QGroupBox("Output to Excel");
    auto* xo = new QGridLayout(output);
    xo->addWidget(new QLabel("Increment rows by"), 0, 0);
    cboXlincrement = new QComboBox;
    cboXlincrement->setObjectName("cboXlincrement");
    xo->addWidget(cboXlincrement, 0, 1);
    // Makes captions A to F for controls txtWidthCol(0) to txtWidthCol(5). Row 0 holds the combo
    // box, hence k + 1: k = 2 gives "Width Col C" in row 3. The line height follows in row 7.
    for (int k = 0; k < 6; ++k)
        labelled(xo, k + 1, QStringLiteral("Width Col %1").arg(QChar(u'A' + k)),
                 QStringLiteral("txtWidthCol(%1)").arg(k));
    labelled(xo, 7, "Default Line Height", "txtDefLineHeight");
    l4->addWidget(output, 1, 1, 3, 1);
    l4->setRowStretch(4, 1);
    SSTab1->addTab(tab4, "4/4");
    SSTab1->setCurrentIndex(0);
}

// The order matters: the grids and boxes take their contents from what editor.Load has read. On
// false nothing has been bound, and the callers in this program delete the window.
bool frmPtemplate2::Form_Load() {
    CenterForm(this);
    setWindowTitle("Template Editor " + CurrentTemplatePath);
    if (!editor.Load()) return false;
    BindGrids();
    ShowSettings();
    return true;
}

void frmPtemplate2::BindGrids() {
    const std::pair<grid::Grid*, QString> bound[] = {
        {grdLevels, "Levels"},           {grdLines, "Lines"},
        {grdColumns, "Columns"},         {grdCollection, "CollectionText"},
        {grdSectionText, "SectionText"}, {grdCollectionLines, "CollectionLines"},
        {grdColContents, "ColContents"}, {grdFixedText, "FixedText"},
        {grdProjectText, "ProjectText"}};
    for (const auto& [g, table] : bound) {
        // The source is set first because SetUpColumns matches the fields of the columns that it
        // brings.
        g->SetDataSource(editor.Table(table));
        SetUpColumns(g, table);
    }
}

void frmPtemplate2::ShowSettings() {
    // A reference, not a copy: a change made to editor.Settings by a signal during this method
    // would show in s at once.
    const TemplateSettings& s = editor.Settings;
    for (const auto& [control, box] : Boxes)
        box->setText(s.Text.at(control));
    cboXlincrement->clear();
    cboXlincrement->addItems({"1", "2"});
    // XlIncrement is a list index, not the increment itself: 0 shows "1" and 1 shows "2".
    cboXlincrement->setCurrentIndex(s.XlIncrement);
    // Connected only after the list is filled. Adding items to an empty combo box selects index 0,
    // which would overwrite the loaded XlIncrement before it was used. Index -1, meaning no
    // selection, is not stored.
    connect(cboXlincrement, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) editor.Settings.XlIncrement = index;
    });
    (s.Landscape ? optLandscape : optPortrait)->setChecked(true);
    grdPage->SetArray(editor.Settings.xPage);
    SetUpColumns(grdPage, "Page");
}

// Returns null for a name that is not listed, which includes a CurrentGrid naming no grid, so
// ActiveBar21_ToolClick tests the result before using it.
grid::Grid* frmPtemplate2::GridOf(const QString& table) const {
    const std::pair<grid::Grid*, const char*> grids[] = {
        {grdLevels, "Levels"},           {grdLines, "Lines"},
        {grdColumns, "Columns"},         {grdCollection, "CollectionText"},
        {grdSectionText, "SectionText"}, {grdCollectionLines, "CollectionLines"},
        {grdColContents, "ColContents"}, {grdFixedText, "FixedText"},
        {grdProjectText, "ProjectText"}, {grdPage, "Page"}};
    for (const auto& [g, name] : grids)
        if (table == QLatin1String(name)) return g;
    return nullptr;
}

void frmPtemplate2::ActiveBar21_ToolClick(const QString& key) {
    grid::Grid* current = GridOf(editor.CurrentGrid);
    if (key == QLatin1String("tClose")) {
        close();
    } else if (key == QLatin1String("tAdd") || key == QLatin1String("tDelete")) {
        // A pending edit of the grid is written first, so that the new row or the deletion meets the file.
        if (current && !edits_.WriteNow(current)) return;
        if (key == QLatin1String("tAdd"))
            editor.tAdd();
        else
            editor.tDelete();
        // The rows changed behind the grid's back, so it is reloaded. grdPage is left out because
        // it shows an array and not one of the template's tables.
        if (current && current != grdPage) current->Refresh();
    } else if (key == QLatin1String("Preview")) {
        editor.Preview();
    }
}

// Runs after a cell has been accepted and decides whether the row is written now. Lines,
// CollectionLines, ColContents, FixedText and ProjectText are not written here; their row stays
// held until a move or a later WriteNow or Settle.
void frmPtemplate2::AfterEdit(const QString& table, int col) {
    grid::Grid* g = GridOf(table);
    if (table == QLatin1String("Page")) {
        g->Update();
        // The array has a single row, numbered 1, and its columns count from 1 while the grid's
        // count from 0. An edit of Size, grid column 1, is stored at (1, 2).
        editor.Settings.xPage->SetValue(1, col + 1, g->Columns(col)->Value().toString());
        return;
    }
    // These grids write their row as soon as a cell is accepted, and so does a renamed column.
    if (table == QLatin1String("CollectionText") || table == QLatin1String("SectionText") ||
        table == QLatin1String("Levels") || (table == QLatin1String("Columns") && columnRename_))
        edits_.WriteNow(g);
}

void frmPtemplate2::CarryColumnRename() {
    if (!columnRename_) return;
    // Taken and cleared in one step, so a rename is carried at most once, even if the work below
    // causes another AfterUpdate.
    const auto [from, to] = *std::exchange(columnRename_, std::nullopt);
    // A rename undone with Esc before its row was written is not carried.
    if (grdColumns->Columns(QStringLiteral("Column"))->Value().toString() != to) return;
    // The contents grid is reloaded only on a result of 0; with any other result it keeps showing
    // what it had.
    if (editor.CarryColumnRename(from, to) == 0) grdColContents->Refresh();
}

// Runs before the cell's new value is accepted. Setting cancel refuses it; otherwise the rename is
// noted, and AfterEdit takes that as the sign to write the row.
void frmPtemplate2::BeforeColumnRename(int col, const QVariant& oldValue, bool& cancel) {
    const grid::Column* column = grdColumns->Columns(col);
    if (!column || column->DataField().compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return;
    // A rename still held (the file refused it) is carried from the name the contents still have.
    const QString from =
        columnRename_ && grdColumns->DataChanged() ? columnRename_->first : oldValue.toString();
    const QString to = column->Value().toString();
    if (oldValue.toString() == to) return;
    if (!editor.ColumnRenameAllowed(oldValue.toString(), to))
        cancel = true;
    else
        columnRename_.emplace(from, to);
}

// Every button column of the grid arrives here, drop-downs included; only the one captioned as the
// font column goes on.
void frmPtemplate2::FontButton(const QString& table, int col) {
    grid::Grid* g = GridOf(table);
    const QString font = FontColumn(table);
    if (font.isEmpty() || g->Columns(col)->Caption() != font) return;
    // The typed row is written before the font is chosen, so the editor does not work on a row
    // with unsaved changes. A refused row stops the dialog from opening.
    if (!edits_.WriteNow(g)) return;
    const bool chosen = editor.ChooseFont(table);
    if (table == QLatin1String("Page")) {
        // The page font lives in the array, so the grid is bound again and its captions, lists and
        // buttons are set up once more.
        g->ReBind();
        SetUpColumns(g, "Page");
        return;
    }
    // FixedText and Levels are reloaded even when ChooseFont returns false; the other tables only
    // when it returns true.
    if (chosen || table == QLatin1String("FixedText") || table == QLatin1String("Levels")) g->Refresh();
}

void frmPtemplate2::AddFixedText() {
    // Set before anything else because this is reached from a double click on empty space, and
    // later toolbar clicks should act on this grid.
    editor.CurrentGrid = QStringLiteral("FixedText");
    if (!edits_.WriteNow(grdFixedText)) return;
    editor.AddFixedText();
    grdFixedText->Refresh();
}

void frmPtemplate2::SaveNonDataBoundItems() {
    editor.SaveNonDataBoundItems();
}

void frmPtemplate2::cmdBrowse_Click() {
    ui::CommonDialog dialog;
    // Makes a cancelled dialog come back as a nonzero result, which the test below treats as
    // nothing chosen.
    dialog.CancelError = true;
    dialog.Filter = QStringLiteral("Picture files (*.bmp;*.jpg)|*.bmp;*.jpg");
    if (dialog.ShowOpen() != 0 || dialog.FileName.isEmpty()) return;
    Boxes.at("txtPictureName")->setText(dialog.FileName);
    // setText does not raise textEdited, so without this line the box would show the new picture
    // while the save below wrote the old name.
    editor.Settings.Text["txtPictureName"] = dialog.FileName;
    SaveNonDataBoundItems();
}

// Checks run from the grids to the boxes to the saving of settings, and each can keep the window
// open with its data intact. Only when all have passed is the template closed. A further close
// event skips them, as the editor is closed by then.
void frmPtemplate2::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // Close and the title-bar X: every grid's cell being typed and row held is written whole; one the
        // file refuses keeps the window open with it (said), for another try or Esc.
        if (!edits_.Settle(grid::EditEnd::Close)) {
            event->ignore();
            return;
        }
        // A box holding an entry that is no number keeps the window open with it, said.
        if (const auto refused = editor.Settings.Refused()) {
            // Cleared so the message appears even if this entry was already reported when the box
            // was left; otherwise the window would refuse to close without a word.
            saidRefusal_.remove(refused->first);
            SayRefusedBox(refused->first);
            event->ignore();
            return;
        }
        // Settings that could not be saved (a full disk) keep the window open with them, unless the user
        // gives them up.
        if (!editor.SaveNonDataBoundItems() &&
            ui::MsgBox(QStringLiteral("Close the template without saving its settings?"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2,
                       QStringLiteral("Dunvary")) != ui::vbYes) {
            event->ignore();
            return;
        }
        // Set before the editor is closed, so that a box losing focus from here on is not checked
        // against it.
        closing_ = true;
        editor.Close(false);
        SaveFormPosition(this);
    }
    event->accept();
}

void frmPtemplate2::changeEvent(QEvent* event) {
    // A message box or dialog opened over the window stays above it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !QApplication::activeModalWidget())
        raise();
    QMainWindow::changeEvent(event);
}

// Handles Esc in boxes, keyboard focus on the lines grid and double clicks on empty space in the
// fixed texts. Only an Esc that restores a box is swallowed; everything else continues to the base
// class.
bool frmPtemplate2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        for (const auto& [control, box] : Boxes)
            if (watched == box && editor.Settings.Accepted.count(control) &&
                editor.Settings.Text.at(control) != editor.Settings.Accepted.at(control)) {
                GiveUpBox(control);
                return true;
            }
    if (watched == grdLines && event->type() == QEvent::FocusIn) editor.CurrentGrid = QStringLiteral("Lines");
    // The pointer is tested because boxes and grids made earlier already send events here while
    // MakeTabs is still running. An invalid index means the click hit no cell; a click on a cell
    // is left to the grid's own editing.
    if (grdFixedText && watched == grdFixedText->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        !grdFixedText->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
        AddFixedText();
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// The editor open on the template at `path`, if any: one template has one editor, so that what is typed in
// it is not lost to another's.
frmPtemplate2* EditorOn(const QString& path) {
    // Searches the application's top-level windows, so it also finds the shared editor. Hidden
    // windows are passed over, including one that is loaded but not yet shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<frmPtemplate2*>(w); editor && editor->isVisible() &&
                                                            !editor->editor.Path.isEmpty() &&
                                                            SameFile(editor->editor.Path, path))
            return editor;
    return nullptr;
}

} // namespace

WindowFailure LoadTemplateEditorWindow() {
    if (frmPtemplate2* open = EditorOn(CurrentTemplatePath)) {
        LoadedEditor() = open; // brought forward as it is, with whatever it holds
        return {};
    }
    auto* window = new frmPtemplate2;
    // Nobody else owns the window once it is shown, so it must delete itself on close; the
    // QPointer that may still name it then becomes null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->Form_Load()) {
        // Deleted directly because it was never shown, so no close would do it. LoadedEditor is
        // not set to it, and the returned value is the same as on success.
        delete window;
        return {};
    }
    LoadedEditor() = window;
    return {};
}

WindowFailure ShowLoadedTemplateEditor() {
    if (frmPtemplate2* window = LoadedEditor()) {
        // Emptied before showing, so a second call without a new load does nothing.
        LoadedEditor() = nullptr;
        // Removes only the minimized flag, so a window that was maximized before comes back
        // maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
    return {};
}

void frmPtemplate2_Show() {
    QPointer<frmPtemplate2>& shared = SharedEditor();
    // Only a missing window is created and loaded. One that is still open is shown with what it
    // holds, without reading CurrentTemplatePath again.
    if (!shared) {
        auto* window = new frmPtemplate2;
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (!window->Form_Load()) {
            delete window;
            return;
        }
        // Stored only after a successful load, so a failed attempt leaves the pointer null and the
        // next call starts afresh.
        shared = window;
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
}
