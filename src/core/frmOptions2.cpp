/*
 * Shows the options in a tabbed window and stores what the user changes. The constructor builds
 * the tabs, connects the handlers and then loads the stored values, so handlers already run during
 * loading. Folders, check boxes, the resource style, the decimal places and the library font are
 * stored as soon as they change, while grid edits and new rows are held by edits_ until they are
 * written. OK and the title-bar X write what is held, Cancel drops it, and closeEvent stores the
 * coding scheme. ShowOptions brings an open window to the front instead of making a second one.
 */
#include "core/frmOptions2.h"

#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/GridNewRow.h"
#include "core/HeldEdits.h"
#include "core/InvalidValue.h"
#include "core/OptionsLogic.h"
#include "core/frmBrowse.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using options::Check;

// One designed grid column. The caption is the heading and also the key that later lookups such as
// Columns("Size") use; the field is what the recordset calls it. Changing a caption therefore
// means changing its lookups too.
struct ColumnDesign {
    QString caption;
    QString field;
    int width; // twips
};

// Gives a grid its designed columns, each on its field; binding keeps them.
void DesignColumns(grid::Grid* g, const QList<ColumnDesign>& columns) {
    for (int i = 0; i < columns.size(); ++i) {
        grid::Column* c = g->InsertColumn(i, columns[i].caption);
        c->SetDataField(columns[i].field);
        c->SetWidth(columns[i].width);
    }
    // Comes after the loop, so that it covers all the columns just inserted.
    g->HoldFields();
}

grid::Grid* MakeGrid(const QString& name, QWidget* parent) {
    auto* g = new grid::Grid(parent);
    g->setObjectName(name);
    return g;
}

// A label with a border, showing a value.
QLabel* ValueLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(l->sizeHint().height() + 4);
    // The user can select and copy the value but not type over it.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Sets an option button as the older controls did: a button of a group can also be cleared, leaving none.
void SetOption(QRadioButton* b, bool on) {
    // Switching on, or switching off a button that is already off, needs no detour; only clearing
    // a checked button goes on to the lines below.
    if (on || !b->isChecked()) {
        if (on) b->setChecked(true);
        return;
    }
    // Qt does not let the checked button of an exclusive group be cleared. Lifting the
    // exclusiveness for a moment allows it, and restoring it keeps later clicks exclusive.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

QGroupBox* Frame(const QString& caption, QWidget* parent) {
    return new QGroupBox(caption, parent);
}

// The frames of the preferences tab hold one line each: narrow margins leave their captions room.
const QMargins kFrameMargins(8, 4, 8, 4);

// Becomes null by itself when the window is deleted, which tells ShowOptions to make a new one.
QPointer<frmOptions2> openForm;

} // namespace

// The order matters: the tabs create the controls and fill newRows_, ConnectHandlers uses both and
// creates edits_, and Form_Load relies on the connected handlers.
frmOptions2::frmOptions2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmOptions2"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(vb::TwipsToPixels(7620), vb::TwipsToPixels(6120));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(true);
    // The first tab added becomes current at once. SSTab1_Click is not connected yet, so it does
    // not run for it.
    SSTab1->addTab(BuildFoldersTab(), QStringLiteral("&Default Directories"));
    SSTab1->addTab(BuildUnitsTab(), QStringLiteral("Units"));
    SSTab1->addTab(BuildFontsTab(), QStringLiteral("Fonts"));
    SSTab1->addTab(BuildPreferencesTab(), QStringLiteral("Preferences"));
    SSTab1->addTab(BuildAutoCorrectTab(), QStringLiteral("Auto Correct"));
    // The list tabs follow the fixed ones. Position i in ListTabs() is also the slot in listGrids,
    // so listGrids must have room for every entry.
    for (int i = 0; i < static_cast<int>(options::ListTabs().size()); ++i)
        SSTab1->addTab(BuildListTab(i), options::ListTabs()[static_cast<size_t>(i)].caption);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    CancelOnEscape(this, cmdCancel);
    // The grids take Enter for their own editing: no default button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    ConnectHandlers();
    Form_Load();
    // The window sees key presses before its controls do (Ctrl+Tab between tabs).
    qApp->installEventFilter(this);
}

frmOptions2::~frmOptions2() {
    // The filter sits on the application object, which outlives this window.
    qApp->removeEventFilter(this);
}

// ---- Design ----

QWidget* frmOptions2::BuildFoldersTab() {
    // The page has no parent here; addTab in the constructor hands it to SSTab1, which then owns
    // it. The other tab builders work the same way.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The index i ties together the label, its button and the entry of FolderSettings().
    // cmdModify_Click and StoreFolder use the same number.
    for (size_t i = 0; i < lblFolder.size(); ++i) {
        QGroupBox* frame = Frame(options::FolderSettings()[i].caption, page);
        lblFolder[i] = ValueLabel(frame);
        lblFolder[i]->setObjectName(QStringLiteral("lblFolder%1").arg(i));
        cmdModify[i] = new QPushButton(QStringLiteral("Modify..."), frame);
        cmdModify[i]->setObjectName(QStringLiteral("cmdModify%1").arg(i));
        auto* row = new QHBoxLayout(frame);
        row->addWidget(lblFolder[i], 1);
        row->addWidget(cmdModify[i]);
        layout->addWidget(frame);
    }
    layout->addStretch();
    return page;
}

// Stacks a grid and its line for typing a new row in one box, without a gap, so that they look
// like one table. Being listed in newRows_ is what gives a grid its share of the Delete key
// handling, the held new row and the commit on leaving a tab.
QWidget* frmOptions2::GridWithNewRow(grid::Grid* g) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    g->setParent(box);
    layout->addWidget(g, 1);
    auto* line = new GridNewRow(g, box);
    layout->addWidget(line);
    newRows_.push_back(line);
    return box;
}

QWidget* frmOptions2::BuildUnitsTab() {
    auto* page = new QWidget;
    QGroupBox* frame = Frame(QStringLiteral("Dimensions"), page);
    auto* note = new QLabel(QStringLiteral("Please enter units and associated number of dims."), frame);
    note->setWordWrap(true);
    // The grid starts out in the frame, but GridWithNewRow below moves it into its own box.
    TDBGDims = MakeGrid(QStringLiteral("TDBGDims"), frame);
    DesignColumns(TDBGDims, {{QStringLiteral("Units"), QStringLiteral("Units"), 2400},
                             {QStringLiteral("Dims"), QStringLiteral("Dims"), 1200},
                             {QStringLiteral("DP"), QStringLiteral("DP"), 1200}});
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(note);
    inner->addWidget(GridWithNewRow(TDBGDims), 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    return page;
}

// The bill font grid does not go through GridWithNewRow, so it has no line for new rows and no
// handling of the Delete key for selected rows: its existing rows are edited in place.
QWidget* frmOptions2::BuildFontsTab() {
    auto* page = new QWidget;
    QGroupBox* bill = Frame(QStringLiteral("Bill Fonts"), page);
    TDBGBillFonts = MakeGrid(QStringLiteral("TDBGBillFonts"), bill);
    DesignColumns(TDBGBillFonts, {{QStringLiteral("Level"), QStringLiteral("Level"), 600},
                                  {QStringLiteral("Font"), QStringLiteral("Font"), 2000},
                                  {QStringLiteral("Size"), QStringLiteral("Size"), 700},
                                  {QStringLiteral("Bold"), QStringLiteral("Bold"), 700},
                                  {QStringLiteral("Italics"), QStringLiteral("Italics"), 800},
                                  {QStringLiteral("Underline"), QStringLiteral("Underline"), 1000}});
    // Found by caption, so these words must match the design above.
    for (const char* caption : {"Bold", "Italics"})
        TDBGBillFonts->Columns(QString::fromLatin1(caption))->SetPresentation(grid::Presentation::CheckBox);
    auto* billLayout = new QVBoxLayout(bill);
    billLayout->addWidget(TDBGBillFonts);

    QGroupBox* lib = Frame(QStringLiteral("Library Font"), page);
    lblLibFontName = ValueLabel(lib);
    lblLibFontName->setObjectName(QStringLiteral("lblLibFontName"));
    lblLibFontSize = ValueLabel(lib);
    lblLibFontSize->setObjectName(QStringLiteral("lblLibFontSize"));
    cmdModFont = new QPushButton(QStringLiteral("Modify"), lib);
    cmdModFont->setObjectName(QStringLiteral("cmdModFont"));
    auto* libLayout = new QGridLayout(lib);
    libLayout->addWidget(new QLabel(QStringLiteral("Font"), lib), 0, 0);
    libLayout->addWidget(lblLibFontName, 0, 1);
    libLayout->addWidget(new QLabel(QStringLiteral("Size"), lib), 0, 2);
    libLayout->addWidget(lblLibFontSize, 0, 3);
    libLayout->addWidget(cmdModFont, 0, 4);
    libLayout->setColumnStretch(1, 3);
    libLayout->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bill, 1);
    layout->addWidget(lib);
    return page;
}

QWidget* frmOptions2::BuildPreferencesTab() {
    auto* page = new QWidget;
    // Builds one check box inside a frame of its own. The box is returned for the member that
    // keeps it, and the frame goes out through frameOut because the page layout at the end places
    // frames, not boxes.
    const auto check = [page](Check which, const QString& name, QGroupBox** frameOut,
                              const QString& frameCaption) {
        QGroupBox* frame = Frame(frameCaption, page);
        auto* box = new QCheckBox(options::SettingOf(which).caption, frame);
        box->setObjectName(name);
        auto* l = new QVBoxLayout(frame);
        l->setContentsMargins(kFrameMargins);
        l->addWidget(box);
        *frameOut = frame;
        return box;
    };
    QGroupBox *fDeDup, *fSort, *fExcel, *fLevel, *fBackup;
    chkAutoDeDup =
        check(Check::AutoDeDup, QStringLiteral("chkAutoDeDup"), &fDeDup, QStringLiteral("Bill Preferences"));
    chkSortAfterAdd =
        check(Check::SortAfterAdd, QStringLiteral("chkSortAfterAdd"), &fSort, QStringLiteral("Autosort"));
    chkExcelMultiLine =
        check(Check::ExcelMultiLine, QStringLiteral("chkExcelMultiLine"), &fExcel, QStringLiteral("Excel"));
    chkAutoLevel = check(Check::AutoLevelFromCode, QStringLiteral("chkAutoLevel"), &fLevel,
                         QStringLiteral("Level from Primary Code"));
    chkAutoBackup =
        check(Check::AutoBackup, QStringLiteral("chkAutoBackup"), &fBackup, QStringLiteral("Auto Backup"));
    // The design: these two ticked, the others clear.
    chkAutoDeDup->setChecked(true);
    chkSortAfterAdd->setChecked(true);

    QGroupBox* fStyle = Frame(QStringLiteral("Resource Style"), page);
    optFull = new QRadioButton(QStringLiteral("Full"), fStyle);
    optFull->setObjectName(QStringLiteral("optFull"));
    optSimple = new QRadioButton(QStringLiteral("Simple"), fStyle);
    optSimple->setObjectName(QStringLiteral("optSimple"));
    auto* styleLayout = new QHBoxLayout(fStyle);
    styleLayout->setContentsMargins(kFrameMargins);
    styleLayout->addWidget(optFull);
    styleLayout->addWidget(optSimple);

    QGroupBox* fCoding = Frame(QStringLiteral("Coding Scheme"), page);
    optLetterFirst = new QRadioButton(QStringLiteral("Letter first"), fCoding);
    optLetterFirst->setObjectName(QStringLiteral("optLetterFirst"));
    optNumeric = new QRadioButton(QStringLiteral("Numeric only"), fCoding);
    optNumeric->setObjectName(QStringLiteral("optNumeric"));
    // The choice before loading; Form_Load replaces it with the stored scheme. No handler stores
    // this pair on a click: closeEvent reads both buttons.
    optLetterFirst->setChecked(true);
    auto* codingLayout = new QHBoxLayout(fCoding);
    codingLayout->setContentsMargins(kFrameMargins);
    codingLayout->addWidget(optLetterFirst);
    codingLayout->addWidget(optNumeric);

    auto* tonnesLabel = new QLabel(QStringLiteral("Tonnes - decimal places"), page);
    // Left empty here; Form_Load fills it with signals blocked.
    cboTonnesDp = new QComboBox(page);
    cboTonnesDp->setObjectName(QStringLiteral("cboTonnesDp"));
    auto* tonnes = new QHBoxLayout;
    tonnes->addWidget(tonnesLabel);
    tonnes->addWidget(cboTonnesDp);
    tonnes->addStretch();

    auto* layout = new QGridLayout(page);
    layout->addWidget(fDeDup, 0, 0);
    layout->addWidget(fSort, 0, 1);
    layout->addWidget(fStyle, 1, 0);
    layout->addWidget(fCoding, 1, 1);
    layout->addWidget(fExcel, 2, 0);
    layout->addWidget(fLevel, 2, 1);
    layout->addWidget(fBackup, 3, 0);
    layout->addLayout(tonnes, 3, 1);
    // Row 4 holds nothing and takes the spare height, which keeps rows 0 to 3 together at the top.
    layout->setRowStretch(4, 1);
    return page;
}

QWidget* frmOptions2::BuildAutoCorrectTab() {
    auto* page = new QWidget;
    TDBGAutoC = MakeGrid(QStringLiteral("TDBGAutoC"), page);
    // Here caption and field differ: "Replace" edits the field Name and "With" edits Value.
    // Lookups by caption need the first, SQL the second.
    DesignColumns(TDBGAutoC, {{QStringLiteral("Replace"), QStringLiteral("Name"), 2400},
                              {QStringLiteral("With"), QStringLiteral("Value"), 4200}});
    cmdDeleteAuto = new QPushButton(QStringLiteral("Delete"), page);
    cmdDeleteAuto->setObjectName(QStringLiteral("cmdDeleteAuto"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDeleteAuto);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GridWithNewRow(TDBGAutoC), 1);
    layout->addLayout(buttons);
    return page;
}

// The index is the position in ListTabs(). The grid gets no data here; SSTab1_Click binds it when
// its tab is shown.
QWidget* frmOptions2::BuildListTab(int index) {
    const options::ListTab& tab = options::ListTabs()[static_cast<size_t>(index)];
    auto* page = new QWidget;
    grid::Grid* g = MakeGrid(tab.gridName, page);
    DesignColumns(g, {{QStringLiteral("Reference"), QStringLiteral("Reference"), 1800},
                      {QStringLiteral("Description"), QStringLiteral("Description"), 4800}});
    listGrids[static_cast<size_t>(index)] = g;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GridWithNewRow(g), 1);
    return page;
}

GridNewRow* frmOptions2::NewRowOf(grid::Grid* g) const {
    // Gives null for a grid that did not pass through GridWithNewRow. ConnectHandlers uses the
    // result for TDBGDims without a test, so that grid must keep its line.
    for (GridNewRow* line : newRows_)
        if (line->Target() == g) return line;
    return nullptr;
}

void frmOptions2::ConnectHandlers() {
    // Creates edits_, which the handlers for OK, Cancel, closing and the grid writes use.
    HoldEdits();
    for (size_t i = 0; i < cmdModify.size(); ++i)
        connect(cmdModify[i], &QPushButton::clicked, this,
                [this, i] { cmdModify_Click(static_cast<int>(i)); });
    connect(cmdModFont, &QPushButton::clicked, this, [this] { cmdModFont_Click(); });
    connect(cmdDeleteAuto, &QPushButton::clicked, this, [this] { cmdDeleteAuto_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    const std::array<std::pair<QCheckBox*, Check>, 5> checks = {{{chkAutoDeDup, Check::AutoDeDup},
                                                                 {chkSortAfterAdd, Check::SortAfterAdd},
                                                                 {chkExcelMultiLine, Check::ExcelMultiLine},
                                                                 {chkAutoLevel, Check::AutoLevelFromCode},
                                                                 {chkAutoBackup, Check::AutoBackup}}};
    for (const auto& check : checks) {
        // Copied, because the lambda lives on after this local array is gone.
        const Check which = check.second;
        // Stored on the click itself, so a later Cancel does not take it back.
        connect(check.first, &QCheckBox::toggled, this,
                [which](bool ticked) { options::StoreCheck(which, ticked); });
    }
    connect(cboTonnesDp, &QComboBox::currentIndexChanged, this, [](int position) {
        // Position -1 means that no entry is chosen, and it is not stored.
        if (position >= 0) options::StoreTonnesPosition(position);
    });
    for (QRadioButton* b : {optFull, optSimple})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Choosing one button toggles both. Going from Full to Simple, optFull reports false
            // and is skipped; optSimple reports true and stores isChecked() of optFull, by then
            // false. The setting is written once.
            if (on) options::StoreResourceFull(optFull->isChecked());
        });

    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) { SSTab1_Click(index); });

    // The list and its new-row line are separate grids under the same rule. g is captured so that
    // the handler looks at the Units cell of the grid being typed in.
    for (grid::Grid* g : {TDBGDims, NewRowOf(TDBGDims)->Line()})
        connect(g, &grid::Grid::BeforeColUpdate, this,
                [this, g](int, const QVariant&, bool& cancel) { TDBGDims_BeforeColUpdate(g, cancel); });
    connect(TDBGDims, &grid::Grid::AfterColUpdate, this, [this](int) { TDBGDims_AfterColUpdate(); });
    // A row added through the line needs the same fresh sorting as an edited one.
    connect(NewRowOf(TDBGDims), &GridNewRow::RowAdded, this, [this] { UnitsRowAdded(); });
    connect(TDBGBillFonts, &grid::Grid::ButtonClick, this,
            [this](int col) { TDBGBillFonts_ButtonClick(col); });
    // A size is read as typed in either decimal separator and stored as the number, never as the text.
    connect(TDBGBillFonts, &grid::Grid::BeforeColUpdate, this,
            [this](int col, const QVariant& oldValue, bool& cancel) {
                grid::Column* c = TDBGBillFonts->Columns(col);
                // The other columns pass unchecked.
                if (c->Caption() != QLatin1String("Size")) return;
                const QString typed = vb::Trim(c->Value().toString());
                // An emptied cell is let through as it is.
                if (typed.isEmpty()) return;
                const std::optional<double> size = vb::ReadTypedNumber(typed);
                // Text that is no number, 0 and -3 are refused, and the message shows the typed
                // and the old value. "10,5" reads as 10.5 and passes.
                if (!size || *size <= 0) {
                    const grid::Column* level = TDBGBillFonts->Columns(QStringLiteral("Level"));
                    ui::MsgBox(InvalidValueText("the Size of the bill font of level " +
                                                    (level ? level->Text().trimmed() : QString()),
                                                typed, oldValue.toString(),
                                                QStringLiteral("is not a size above 0")),
                               ui::vbExclamation);
                    cancel = true;
                    return;
                }
                // Replaces the typed text in the cell, so "10,5" goes on as the number 10.5.
                c->SetValue(*size);
            });

    // Rows selected by their record selectors go with the Delete key in the grids that allow deleting.
    for (GridNewRow* line : newRows_) {
        grid::Grid* g = line->Target();
        connect(g, &grid::Grid::KeyDown, this, [this, g](int& key, Qt::KeyboardModifiers) {
            // With no rows selected, Delete stays with the grid, for example to clear text in a
            // cell.
            if (key != Qt::Key_Delete || g->SelBookmarks().isEmpty()) return;
            key = 0;
            DeleteSelectedRows(g);
        });
    }
}

// Every grid typed in, and every new row typed below one, holds its edit until it is written whole: a row the
// file refuses stays (said, for another try or Esc), and each way out of the window settles them all.
void frmOptions2::HoldEdits() {
    edits_ = std::make_unique<HeldEdits>();
    // Climbs from the grid through its parents until it meets a page of SSTab1, and gives that
    // tab's caption for the messages. TDBGDims goes through its box and the "Dimensions" frame to
    // its page, and the result is "in Units". The caption is read once, here, without its "&"
    // mark; the function returned only joins the text.
    const auto in = [this](grid::Grid* g) {
        QWidget* page = g;
        while (page && SSTab1->indexOf(page) < 0)
            page = page->parentWidget();
        const QString tab =
            page ? SSTab1->tabText(SSTab1->indexOf(page)).remove(QLatin1Char('&')) : QString();
        return [tab] { return "in " + tab; };
    };
    const QString config = QStringLiteral("the configuration file");
    std::vector<grid::Grid*> grids = {TDBGDims, TDBGBillFonts, TDBGAutoC};
    grids.insert(grids.end(), listGrids.begin(), listGrids.end());
    for (grid::Grid* g : grids)
        edits_->Add({g, config, in(g)});
    for (GridNewRow* line : newRows_) {
        // The line's own grid holds an array: the messages name the file its rows go to.
        const QString file = ConfigConnection ? config + " " + ConfigConnection->Path() : config;
        HeldEdits::Grid held{line->Line(), file, {}};
        held.where = [where = in(line->Target())] { return "as a new entry " + where(); };
        // Commit gives 0 on success. Otherwise the line's error number and description are passed
        // out for the message.
        held.write = [line](int* number, QString* text) {
            if (line->Commit(false) == 0) return true;
            *number = line->LastError().number;
            *text = line->LastError().description;
            return false;
        };
        // A row typed into the line counts as held as long as the line has values, even if no cell
        // is being edited. Without this, closing could overlook it.
        held.heldBesides = [line] { return line->HasValues(); };
        // Dropping the entry empties the whole line, not just the cell in use.
        held.drop = [line] { line->Clear(); };
        edits_->Add(std::move(held));
        // When the line finishes a row, the write goes through edits_ as well, so a refused row is
        // treated the same way there as on closing. WriteNow finds the entry by the line's own
        // grid, the one just added.
        line->SetFinish([this, line] { return edits_->WriteNow(line->Line()); });
    }
}

// ---- Load ----

void frmOptions2::Form_Load() {
    CenterForm(this);
    {
        // Filling the list chooses nothing yet: the stored position is chosen below.
        const QSignalBlocker block(cboTonnesDp);
        for (const QString& item : options::kTonnesItems)
            cboTonnesDp->addItem(item);
        // Adding to an empty combo box makes entry 0 current. Going back to -1 makes a stored
        // position of 0 count as a change when it is chosen below.
        cboTonnesDp->setCurrentIndex(-1);
    }
    for (size_t i = 0; i < lblFolder.size(); ++i)
        lblFolder[i]->setText(options::ReadFolder(static_cast<int>(i)));

    const options::CodingScheme coding = options::ReadCodingScheme();
    // The two flags are read separately. If both are false, neither button stays checked; if both
    // are true, the second call wins, because the group is exclusive.
    SetOption(optLetterFirst, coding.letterFirst);
    SetOption(optNumeric, coding.numericOnly);

    const options::LibraryFont font = options::ReadLibraryFont();
    lblLibFontName->setText(font.name);
    lblLibFontSize->setText(font.size);

    // A control whose value differs from its design runs its handler, which stores the value shown.
    chkAutoDeDup->setChecked(options::ReadCheck(Check::AutoDeDup));
    chkSortAfterAdd->setChecked(options::ReadCheck(Check::SortAfterAdd));
    cboTonnesDp->setCurrentIndex(options::ReadTonnesPosition());
    chkExcelMultiLine->setChecked(options::ReadCheck(Check::ExcelMultiLine));
    chkAutoLevel->setChecked(options::ReadCheck(Check::AutoLevelFromCode));
    chkAutoBackup->setChecked(options::ReadCheck(Check::AutoBackup));

    const bool full = options::ReadResourceFull();
    // One flag drives both buttons with opposite values, so one of them is checked after loading.
    SetOption(optFull, full);
    SetOption(optSimple, !full);

    // The three loads do not depend on one another: if one fails, its grid stays without data and
    // the next still runs.
    LoadUnits();
    LoadBillFonts();
    LoadAutoCorrect();
}

void frmOptions2::LoadUnits() {
    LastDbResult = options::EnsureUnitsKey(ConfigConnection);
    // Only result 0 is announced. Any other result is not reported, and the open below goes ahead
    // and overwrites LastDbResult.
    if (LastDbResult == 0) ui::MsgBox(options::kMsgUnitsUpdated, ui::vbInformation);
    LastDbResult = OpenRecordset(rsUnits_, ConfigConnection, options::kUnitsSql, false);
    if (LastDbResult != 0) {
        ui::MsgBox(options::kMsgUnitsFault, ui::vbCritical);
        // Leaves the grid unbound; UnitsRowAdded tests rsUnits_ before using it.
        return;
    }
    TDBGDims->SetDataSource(rsUnits_);
}

void frmOptions2::LoadBillFonts() {
    LastDbResult = OpenRecordset(rsBillFonts_, ConfigConnection, options::kBillFontsSql, false);
    if (LastDbResult != 0)
        ui::MsgBox(options::kMsgBillFontsFault, ui::vbCritical);
    else
        TDBGBillFonts->SetDataSource(rsBillFonts_);
    // The column comes from the design, not from the recordset, so the button can be set even when
    // the open failed. Clicking it leads to TDBGBillFonts_ButtonClick.
    TDBGBillFonts->Columns(QStringLiteral("Font"))->SetButton(true);
}

void frmOptions2::LoadAutoCorrect() {
    // Kept in a local, so the binding at the end depends on this open, whatever the shared
    // LastDbResult holds by then.
    const int result = OpenRecordset(rsAutoC_, ConfigConnection, options::kAutoCorrectSql, false);
    LastDbResult = result;
    if (result != 0)
        ReportError(result, LastErrorText, QStringLiteral("Form_Load"), QStringLiteral("frmAutoCorrect"));
    // The usual grid look, without its fonts.
    TDBGAutoC->SetEditBackColor(vb::ColorFromLong(vb::vbBlue));
    TDBGAutoC->SetEditForeColor(vb::ColorFromLong(vb::vbWhite));
    TDBGAutoC->SetBackColor(vb::ColorFromLong(vb::vbWhite));
    TDBGAutoC->SetSelectedBackColor(vb::ColorFromLong(vb::vbBlack));
    TDBGAutoC->SetSelectedForeColor(vb::ColorFromLong(vb::vbWhite));
    TDBGAutoC->SetAllowUpdate(true);
    // The current cell is black on yellow, while a cell being edited is white on blue and selected
    // rows are white on black.
    grid::Style cellStyle;
    cellStyle.foreColor = vb::ColorFromLong(vb::vbBlack);
    cellStyle.backColor = vb::ColorFromLong(vb::vbYellow);
    TDBGAutoC->AddCellStyle(grid::kCurrentCell, cellStyle);
    if (result == 0) TDBGAutoC->SetDataSource(rsAutoC_);
}

// ---- Events ----

void frmOptions2::cmdModify_Click(int index) {
    // The browser answers through the shared BrowsedFolder, which is read only after Close. The
    // folder is stored at once, so cancelling the options window afterwards does not bring the old
    // one back.
    frmBrowse browser(this);
    if (browser.exec() != QDialog::Accepted) return;
    lblFolder[static_cast<size_t>(index)]->setText(BrowsedFolder);
    options::StoreFolder(index, BrowsedFolder);
}

void frmOptions2::cmdModFont_Click() {
    // CommonDialog1 is shared with TDBGBillFonts_ButtonClick, so name and size must be set before
    // showing it. After a cancel the fields still hold what was put in here, and that is what gets
    // stored.
    CommonDialog1.FontName = lblLibFontName->text();
    // The size as stored, by a machine of either decimal separator ("10,5"): never ten times over.
    CommonDialog1.FontSize = vb::ReadTypedNumber(lblLibFontSize->text()).value_or(0);
    CommonDialog1.Flags = 2; // the printer's fonts
    CommonDialog1.ShowFont();
    lblLibFontName->setText(CommonDialog1.FontName);
    lblLibFontSize->setText(options::FontSizeText(CommonDialog1.FontSize));
    // Stores the label texts, so the setting and the window show the same name and size.
    options::StoreLibraryFont({lblLibFontName->text(), lblLibFontSize->text()});
}

void frmOptions2::TDBGBillFonts_ButtonClick(int col) {
    const grid::Column* clicked = TDBGBillFonts->Columns(col);
    // Any other column's button does nothing here.
    if (!clicked || clicked->Caption() != QStringLiteral("Font")) return;
    const auto cell = [this](const char* caption) {
        return TDBGBillFonts->Columns(QString::fromLatin1(caption));
    };
    // ChoiceFromBillFont turns the row's cell values into the dialog's terms, and
    // BillFontFromChoice below turns the answer back. Both directions must agree on how bold,
    // italics and underline are kept.
    const ui::FontChoice start =
        options::ChoiceFromBillFont({cell("Font")->Value(), cell("Size")->Value(), cell("Bold")->Value(),
                                     cell("Italics")->Value(), cell("Underline")->Value()});
    CommonDialog1.FontName = start.name;
    CommonDialog1.FontSize = start.size;
    CommonDialog1.FontBold = start.bold;
    CommonDialog1.FontItalic = start.italic;
    CommonDialog1.FontUnderline = start.underline;
    CommonDialog1.Flags = 2;
    CommonDialog1.ShowFont(); // cancelled: the row is written back as it was
    ui::FontChoice chosen;
    chosen.name = CommonDialog1.FontName;
    chosen.size = CommonDialog1.FontSize;
    chosen.bold = CommonDialog1.FontBold;
    chosen.italic = CommonDialog1.FontItalic;
    chosen.underline = CommonDialog1.FontUnderline;
    // Five cells change together, and they are written as one row by the WriteNow below rather
    // than cell by cell.
    const options::BillFontRow row = options::BillFontFromChoice(chosen);
    cell("Font")->SetValue(row.font);
    cell("Size")->SetValue(row.size);
    cell("Bold")->SetValue(row.bold);
    cell("Italics")->SetValue(row.italics);
    cell("Underline")->SetValue(row.underline);
    // Setting the values leaves the row as an unsaved edit; this writes it now instead of when the
    // user leaves the row.
    edits_->WriteNow(TDBGBillFonts);
}

void frmOptions2::TDBGDims_BeforeColUpdate(grid::Grid* g, bool& cancel) {
    const grid::Column* units = g->Columns(QStringLiteral("Units"));
    // Tests the row's Units cell, whichever column is being changed. If options refuses that
    // value, or the grid has no such column, the edit is cancelled and the message says why.
    if (units && options::UnitsCellMayChange(units->Value())) return;
    ui::MsgBox(options::kMsgMustPutUnits, ui::vbExclamation);
    cancel = true;
}

void frmOptions2::TDBGDims_AfterColUpdate() {
    // The cell's editor is still closing: the row is written once it has.
    QPointer<frmOptions2> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // self is null once the window has been deleted, which can happen while the call waits
            // in the queue.
            if (self) self->UnitsCellStored();
        },
        Qt::QueuedConnection);
}

void frmOptions2::UnitsCellStored() {
    // A refused row stays held for another try. Going on would read the list again underneath that
    // edit.
    if (!edits_->WriteNow(TDBGDims)) return;
    // Lets events that are still waiting run before the list is read again.
    ui::DoEvents();
    UnitsRowAdded();
}

void frmOptions2::UnitsRowAdded() {
    // Without an open recordset standing on a record, there is no unit to return to.
    if (!rsUnits_ || !rsUnits_->IsOpen() || rsUnits_->Eof() || rsUnits_->Bof()) return;
    // The list sorts by name again and the edited unit stays current.
    const QVariant id = rsUnits_->Value(QStringLiteral("ID"));
    // The ID has to be read before this call, since the requery loses the current record. The name
    // would not do as a key, because it may be what was just edited.
    options::RequeryUnitsAt(rsUnits_, id);
    TDBGDims->Refresh();
}

void frmOptions2::cmdDeleteAuto_Click() {
    // Nothing happens when the pairs could not be opened or the grid has no current row.
    if (!rsAutoC_ || !rsAutoC_->IsOpen() || TDBGAutoC->GetBookmark() == grid::kNoBookmark) return;
    // Drops an unfinished edit of the row first, so that it is not written to a record about to
    // go.
    TDBGAutoC->SetDataChanged(false);
    if (rsAutoC_->Delete() != 0) {
        ui::MsgBox(rsAutoC_->LastError().description, ui::vbExclamation);
        return;
    }
    TDBGAutoC->Refresh();
}

void frmOptions2::DeleteSelectedRows(grid::Grid* g) {
    const jet::RecordsetPtr rs = g->DataSource();
    // A list grid has no data source until its tab has been shown.
    if (!rs || !rs->IsOpen()) return;
    // Copied before the selection is cleared below; the loop works from this copy.
    const QList<grid::Bookmark> rows = g->SelBookmarks();
    g->SetDataChanged(false);
    g->ClearSelBookmarks();
    for (grid::Bookmark b : rows) {
        // A bookmark that no longer leads to a record is skipped, and the rest go on.
        if (!rs->SetBookmark(b)) continue;
        // The first refusal ends the loop, and deletions before it stand. With five rows selected
        // and the third refused, two are gone and the last two were not tried.
        if (rs->Delete() != 0) {
            ui::MsgBox(rs->LastError().description, ui::vbExclamation);
            break;
        }
    }
    // Also reached after a refusal, so the grid shows what was really deleted.
    g->Refresh();
}

void frmOptions2::SSTab1_Click(int index) {
    // The signal gives only the new tab, so shownTab_ remembers the one being left. Its new rows
    // must be committed before shownTab_ changes and before RsTemp1, which the list tabs share, is
    // opened again.
    CommitNewRows(shownTab_);
    shownTab_ = index;
    // Null for the tabs that are not lists, which were loaded once in Form_Load. The match is by
    // caption, so the tab texts must stay as ListTabs() gives them.
    const options::ListTab* tab = options::ListTabByCaption(SSTab1->tabText(index));
    if (!tab) return;
    // The list is read again each time its tab is chosen.
    LastDbResult = OpenRecordset(RsTemp1, ConfigConnection, options::ListSql(*tab), false);
    // The distance from the start of ListTabs() is the index: the third entry gives 2, and so
    // listGrids[2].
    grid::Grid* g = listGrids[static_cast<size_t>(tab - options::ListTabs().data())];
    g->SetDataSource(RsTemp1);
}

void frmOptions2::CommitNewRows(int tab) {
    // Null when the number is not that of a tab, such as -1; then nothing is committed. Otherwise
    // the lines inside this page are the ones asked to write.
    QWidget* page = SSTab1->widget(tab);
    for (GridNewRow* line : newRows_)
        if (page && page->isAncestorOf(line)) line->Commit();
}

bool frmOptions2::eventFilter(QObject* watched, QEvent* e) {
    // Installed on the application, this filter is called for events of all its objects, so the
    // commonest ones are passed on first.
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: not those of a dialog it opened.
    if (!w || (w != this && !isAncestorOf(w)) || w->window() != window())
        return QWidget::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
        // Changing the index runs SSTab1_Click, as a click on the tab does. Returning true keeps
        // the key from the focused control, which could otherwise act on it too.
        SSTab1->setCurrentIndex(options::NextTab(SSTab1->currentIndex(), SSTab1->count()));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Closing ----

void frmOptions2::cmdOK_Click() {
    // The cell last typed in and a row still typed in any new-row line (a unit, a pair, a list entry) are
    // written, not dropped with the window; one the file refuses is said and the window stays open with it.
    if (!edits_->Settle(grid::EditEnd::Close)) return;
    // Placed after Settle, when the typed pairs have been written, and skipped when the window
    // stays open.
    SetupAutoCorrect();
    CloseWindow();
}

void frmOptions2::cmdCancel_Click() {
    // Cancel (and Esc) undoes what is typed or held and writes nothing of it; what was stored stays.
    edits_->Settle(grid::EditEnd::Cancel);
    // Must follow the Settle above: closing leads to closeEvent, which settles with Close and
    // would write any edit still held. The coding scheme is stored there even after Cancel.
    CloseWindow();
}

void frmOptions2::CloseWindow() {
    // Inside an MDI area the form sits in a sub window. Closing that one closes the form too, so
    // closeEvent still runs and can keep the window open.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmOptions2::closeEvent(QCloseEvent* e) {
    // The title-bar X writes what is typed or held as OK does; refused, the window stays open with it.
    if (!closed_ && !edits_->Settle(grid::EditEnd::Close)) {
        // An ignored close event leaves the window and the refused row in place.
        e->ignore();
        return;
    }
    // However the window closes, the coding scheme is stored (once).
    if (!closed_) {
        // Set before storing, so another close event neither settles the edits nor stores the
        // scheme again.
        closed_ = true;
        // Both values can be false, when loading left neither button checked.
        options::StoreCodingScheme(optLetterFirst->isChecked(), optNumeric->isChecked());
    }
    e->accept();
}

frmOptions2* ShowOptions(QMdiArea* area) {
    // An open window is brought to the front with its state kept, and the caller gets the same
    // pointer. In an MDI area the sub window has to be activated; standing alone, the form itself.
    if (openForm) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(openForm->parentWidget())) {
            sub->mdiArea()->setActiveSubWindow(sub);
            sub->raise();
        } else {
            openForm->raise();
            openForm->activateWindow();
        }
        return openForm;
    }
    // Made without a parent: the sub window takes it over, or else it stands alone and deletes
    // itself on closing.
    auto* form = new frmOptions2;
    openForm = form;
    if (area) {
        QMdiSubWindow* sub =
            area->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Deleting the sub window deletes the form in it, which sets openForm to null; the next
        // call builds a fresh window with newly read settings.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The form has a fixed size, so its frame gets one as well.
        sub->setFixedSize(sub->sizeHint());
        CenterForm(form);
        sub->show();
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Comes before show, because changing the flags of a Qt widget hides it. The hints leave a
        // title bar and a close button, with none to minimise or maximise.
        form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint);
        CenterForm(form);
        form->show();
    }
    return form;
}
