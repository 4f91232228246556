/*
 * Shows a file's markups above and the current item's dimension rows below, and leaves the work on
 * them to dims. Each command takes the same path: TakeChoices copies the controls into dims, dims
 * does the work, and ShowResults copies its state back and refills the rows grid. A cell edit
 * follows that path too, but only after the grid has finished with it. One window exists at a
 * time; it is created and loaded on first request and deleted when closed.
 */
#include "measure/frmAddDimFromFile.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "measure/MarkupGrid.h"
#include "measure/MeasureShared.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returned by reference so that callers can both test and set it. The QPointer turns null by
// itself when the window is deleted, so closing needs no code to reset it.
QPointer<frmAddDimFromFile>& AddDimInstance() {
    static QPointer<frmAddDimFromFile> window;
    return window;
}

// The bill's current item when it is measured (it has a unit), else 0.
qint32 CurrentMeasuredItem() {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : jet::RecordsetPtr();
    // OnRow comes first, so no field is read when there is no bill or its cursor is on no row.
    if (!OnRow(cData) || cData->Value(QStringLiteral("Units")).toString().isEmpty()) return 0;
    return cData->Value(QStringLiteral("ItemID")).toInt();
}

} // namespace

frmAddDimFromFile::frmAddDimFromFile(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmAddDimFromFile"));
    setWindowTitle(QStringLiteral("Dim from File"));
    // Closing deletes the object, so a pointer to the window must not be kept past close or
    // Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ActiveBar31 = new bars::ActiveBar(this);
    bars::Band* band = ActiveBar31->AddBand(QStringLiteral("Main"), QString(), bars::BandKind::Toolbar);
    const char* const tools[][2] = {{"tclose", "Close"},
                                    {"tundo", "Undo deleted calculation"},
                                    {"tdelete", "Delete Calculation"},
                                    {"tandon", "And-on measurement to selected column"}};
    // The first text of each pair is the key ActiveBar31_ToolClick compares with; a key changed
    // here must be changed there too, or its button does nothing.
    for (const auto& t : tools) {
        bars::Tool* tool = band->AddTool(ActiveBar31->NextToolID(), QString::fromLatin1(t[0]));
        tool->SetCaption(QString::fromLatin1(t[1]));
        tool->SetDescription(QString::fromLatin1(t[1]));
    }
    connect(ActiveBar31, &bars::ActiveBar::ToolClick, this, &frmAddDimFromFile::ActiveBar31_ToolClick);

    auto* central = new QWidget(this);
    grdFile = MakeMarkupGrid(central);
    auto* frame = new QGroupBox(central);
    auto* options = new QHBoxLayout(frame);
    const char* const captions[] = {"Times In", "A", "B", "C"};
    // The index is also the column number in grdDims and in dims.chosenColumn: 0 Times In, 1 A, 2
    // B, 3 C. Reordering the captions would break that match.
    for (int i = 0; i < 4; ++i) {
        optDim[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        optDim[i]->setObjectName(QStringLiteral("optDim(%1)").arg(i));
        options->addWidget(optDim[i]);
        // The signal also comes from the button being switched off, so only the one switched on
        // sets the column.
        connect(optDim[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) dims.chosenColumn = i;
        });
    }
    chkOverwrite = new QCheckBox(QStringLiteral("Overwrite"), frame);
    chkOverwrite->setObjectName(QStringLiteral("chkOverwrite"));
    chkIncludeComments = new QCheckBox(QStringLiteral("Include Label"), frame);
    chkIncludeComments->setObjectName(QStringLiteral("chkIncludeComments"));
    for (QCheckBox* box : {chkOverwrite, chkIncludeComments}) {
        box->setChecked(true);
        options->addWidget(box);
    }
    cmdAndOn = new QPushButton(QStringLiteral("And On"), frame);
    cmdAndOn->setObjectName(QStringLiteral("cmdAndOn"));
    options->addWidget(cmdAndOn);
    connect(cmdAndOn, &QPushButton::clicked, this, &frmAddDimFromFile::AndOnMeasurements);

    grdDims = new grid::Grid(central);
    grdDims->setObjectName(QStringLiteral("grdDims"));
    // An upper row bound of -1 makes an array without rows. Columns 0 to 5 are six, one more than
    // the grid shows: the last holds each row's DimID.
    grdDims->SetArray(std::make_shared<grid::XArrayDB>(0, -1, 0, 5));
    const char* const columns[] = {"Times In", "A", "B", "C", "Notes"};
    for (int c = 0; c < 5; ++c) {
        // Whatever number of columns the grid has by now, this loop adds the missing ones and the
        // next removes the surplus, leaving exactly five. The DimID column of the array therefore
        // stays out of sight.
        if (c >= grdDims->ColumnCount()) grdDims->InsertColumn(c);
        grdDims->Columns(c)->SetCaption(QString::fromLatin1(columns[c]));
    }
    while (grdDims->ColumnCount() > 5)
        grdDims->RemoveColumn(grdDims->ColumnCount() - 1);
    grdDims->HoldFields();
    ApplyGridStyle(grdDims);
    grid::Style current;
    current.foreColor = vb::ColorFromLong(vb::vbBlack);
    current.backColor = vb::ColorFromLong(vb::vbYellow);
    grdDims->AddCellStyle(grid::kCurrentCell, current);
    // Moving into a value column chooses it.
    connect(grdDims, &grid::Grid::RowColChange, this, [this](grid::Bookmark, int) {
        // While ShowRows fills the grid, showing_ is set and the grid's own moves choose nothing.
        // Column 4, Notes, takes no measurement, so moving there keeps the earlier choice.
        if (!showing_ && grdDims->Col() >= 0 && grdDims->Col() < 4) optDim[grdDims->Col()]->setChecked(true);
    });
    connect(grdDims, &grid::Grid::BeforeColUpdate, this, [this](int col, const QVariant&, bool& cancel) {
        // The grid's bookmark serves as the row number in dims.rows. A text that dims finds
        // invalid for that cell cancels the update.
        cancel = !dims.ValidCell(int(grdDims->GetBookmark()), col, grdDims->Columns(col)->Value().toString());
    });
    connect(grdDims, &grid::Grid::AfterColUpdate, this, [this](int col) {
        // Row, column and text are copied now because the grid may have moved on when the timer
        // fires. With this window as the timer's context, the call is dropped if the window is
        // deleted first.
        const int row = int(grdDims->GetBookmark());
        const QString text = grdDims->Columns(col)->Value().toString();
        // The rows are shown again once the grid has finished with its edit.
        QTimer::singleShot(0, this, [this, row, col, text] {
            TakeChoices();
            dims.EditCell(row, col, text);
            ShowResults();
        });
    });

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(grdFile, 1);
    layout->addWidget(frame);
    layout->addWidget(grdDims, 1);
    setCentralWidget(central);
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panel1_ = new QLabel(StatusBar1);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(panel1_, 1);
    setFixedSize(vb::TwipsToPixels(8640), vb::TwipsToPixels(6975));
}

frmAddDimFromFile::~frmAddDimFromFile() = default;

void frmAddDimFromFile::Form_Load() {
    PlaceMarkupWindow(this);
    SetTopMost(this, -1);
    dims.markups = LoadMarkupFile(MarkupFilePath, MarkupReading::Dimensions);
    ShowMarkups(grdFile, dims.markups);
    // Checking the button runs its toggled handler, which sets dims.chosenColumn to 0 before
    // AssignXdims places the grid on that column.
    optDim[0]->setChecked(true);
    FNSetupDims(CurrentMeasuredItem());
    AssignXdims();
    // Raised last, when the file and the item's rows are already in place; Form_Unload lowers it
    // again.
    MarkupImportOpen = true;
}

void frmAddDimFromFile::Form_Unload() {
    MarkupImportOpen = false;
    SaveFormPosition(this);
}

void frmAddDimFromFile::Unload() {
    // The unload steps run while the window still exists; close then leads to its deletion.
    RunUnload();
    close();
}

int frmAddDimFromFile::FNSetupDims(qint32 id) {
    // dims has to load the item first, since the lines below read the flags that go with it. For
    // an item that shows B but not C, the C column is hidden and its button disabled, while Times
    // In and A stay available.
    dims.FNSetupDims(id);
    grdDims->setVisible(dims.shown);
    grdDims->Columns(MarkupDimensions::B)->SetVisible(dims.showB);
    grdDims->Columns(MarkupDimensions::C)->SetVisible(dims.showC);
    optDim[MarkupDimensions::B]->setEnabled(dims.showB);
    optDim[MarkupDimensions::C]->setEnabled(dims.showC);
    return 0;
}

void frmAddDimFromFile::AssignXdims() {
    dims.AssignXdims();
    ShowRows();
}

void frmAddDimFromFile::ShowRows() {
    // Replacing the array and setting the position can raise RowColChange, which would otherwise
    // change the chosen column halfway through.
    showing_ = true;
    // Three rows give bounds 0 to 2; no rows give 0 to -1, an empty array.
    auto a = std::make_shared<grid::XArrayDB>(0, int(dims.rows.size()) - 1, 0, 5);
    for (int r = 0; r < dims.rows.size(); ++r) {
        const MarkupDimRow& d = dims.rows[r];
        const QVariant cells[] = {d.TimesIn, d.A, d.B, d.C, d.Notes, d.DimID};
        for (int c = 0; c < 6; ++c)
            a->SetValue(r, c, cells[c]);
    }
    grdDims->SetArray(a);
    // The grid has just received a new array, so its place is set again from dims. A currentRow of
    // -1 means no row, and the bookmark is then left alone.
    if (dims.currentRow >= 0) grdDims->SetBookmark(dims.currentRow);
    grdDims->SetCol(dims.chosenColumn);
    panel1_->setText(dims.statusText);
    showing_ = false;
}

QString frmAddDimFromFile::PanelText() const {
    return panel1_->text();
}

void frmAddDimFromFile::TakeChoices() {
    dims.overwrite = chkOverwrite->isChecked();
    dims.includeLabel = chkIncludeComments->isChecked();
    for (int i = 0; i < 4; ++i)
        if (optDim[i]->isChecked()) dims.chosenColumn = i;
    const grid::Bookmark row = grdDims->GetBookmark();
    // The grid's "no bookmark" becomes -1, the value ShowRows tests for.
    dims.currentRow = row == grid::kNoBookmark ? -1 : int(row);
}

void frmAddDimFromFile::ShowResults() {
    // The work may have changed the overwrite choice and the column, so both go back to the
    // controls. FNSetupDims then loads the item again, so the rows shown are those after the
    // command; it must come before ShowRows, which only copies what dims holds.
    chkOverwrite->setChecked(dims.overwrite);
    optDim[dims.chosenColumn]->setChecked(true);
    FNSetupDims(dims.itemId);
    ShowRows();
}

void frmAddDimFromFile::AndOnMeasurements() {
    TakeChoices();
    // The rows chosen in the upper grid supply the measurements; the column and the row they go to
    // were handed over by TakeChoices.
    dims.AndOnMeasurements(ChosenMarkupRows(grdFile));
    ShowResults();
}

void frmAddDimFromFile::DeleteCalculation() {
    TakeChoices();
    dims.DeleteCalculation();
    ShowResults();
}

void frmAddDimFromFile::UndoDeletedDim() {
    TakeChoices();
    dims.UndoDeletedDim();
    ShowResults();
}

void frmAddDimFromFile::ActiveBar31_ToolClick(const QString& key) {
    if (key == QLatin1String("tclose"))
        close();
    else if (key == QLatin1String("tundo"))
        UndoDeletedDim();
    else if (key == QLatin1String("tdelete"))
        DeleteCalculation();
    else if (key == QLatin1String("tandon"))
        AndOnMeasurements();
}

frmAddDimFromFile* AddDimFromFileWindow() {
    if (!AddDimInstance()) {
        // The pointer is stored before Form_Load runs, so code that asks for the window during
        // loading gets this one and does not create a second.
        AddDimInstance() = new frmAddDimFromFile;
        AddDimInstance()->Form_Load();
    }
    return AddDimInstance();
}

frmAddDimFromFile* LoadedAddDimFromFileWindow() {
    return AddDimInstance();
}

void UnloadAddDimFromFileWindow() {
    if (frmAddDimFromFile* w = AddDimInstance()) w->Unload();
}
