/*
 * Lists the rows of a groups file in a grid, narrows them by series and group, and writes the
 * chosen variant into the current bill item's description. Form_Load reads the file into rows_.
 * Choices in the boxes and moves of the bill's current row set MMHWSeries or MMHWGroup, which live
 * outside the window, and SetSeries or SetGroup filter rows_ by them and call Show. Show keeps
 * shown_ in step with the grid, which InsertVariable needs to turn the grid's bookmark into a row.
 * frmMMHW_Show keeps one instance and closes it again when loading fails.
 */
#include "tools/frmMMHW.h"

#include "bill/BillCurrentRow.h"
#include "bill/BillEvents.h"
#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "tools/ToolsShared.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The QPointer turns null by itself when the window is destroyed, so the next command after that
// builds a new one.
QPointer<frmMMHW>& MMHWInstance() {
    static QPointer<frmMMHW> instance;
    return instance;
}

// Val takes the number at the start of the text and gives 0 when there is none. llround takes
// halves away from zero, so "2.5" becomes 3.
qint32 WholeOf(const QString& text) {
    return qint32(std::llround(vb::Val(text)));
}

QComboBox* FramedCombo(QHBoxLayout* row, const QString& caption, const QString& name, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* box = new QComboBox(frame);
    box->setObjectName(name);
    box->setMinimumWidth(120);
    // Editable, so that it can show the series the bill's current item asks for.
    box->setEditable(true);
    (new QVBoxLayout(frame))->addWidget(box);
    row->addWidget(frame);
    return box;
}

} // namespace

frmMMHW::frmMMHW(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMMHW"));
    setWindowTitle(QStringLiteral("MMHW Series and Groups"));
    setWindowFlags(Qt::Tool);
    MakeBand();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* lists = new QHBoxLayout;
    cboSeries = FramedCombo(lists, QStringLiteral("Series"), QStringLiteral("cboSeries"), central);
    cboGroup = FramedCombo(lists, QStringLiteral("Group"), QStringLiteral("cboGroup"), central);
    lists->addStretch();
    layout->addLayout(lists);
    TDBGrid1 = new grid::Grid(central);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->SetAllowUpdate(false);
    layout->addWidget(TDBGrid1, 1);
    setCentralWidget(central);
    resize(560, 420);
    // activated follows the user's choice and not setCurrentIndex, which is why Form_Load calls
    // the two click methods itself.
    connect(cboSeries, &QComboBox::activated, this, [this] { cboSeries_Click(); });
    connect(cboGroup, &QComboBox::activated, this, [this] { cboGroup_Click(); });
    connect(TDBGrid1, &grid::Grid::DblClick, this, &frmMMHW::InsertVariable);
}

frmMMHW::~frmMMHW() {
    Unload();
}

void frmMMHW::MakeBand() {
    ActiveBar31 = new bars::ActiveBar(this);
    bars::Band* band =
        ActiveBar31->AddBand(QStringLiteral("Main"), QStringLiteral("MMHW"), bars::BandKind::Toolbar);
    // Each word serves as the tool's name and as its caption. ActiveBar31_ToolClick compares with
    // the same words, so a change here must be made there too.
    for (const char* key : {"Close", "Insert"})
        band->AddTool(ActiveBar31->NextToolID(), QString::fromLatin1(key))
            ->SetCaption(QString::fromLatin1(key));
    connect(ActiveBar31, &bars::ActiveBar::ToolClick, this, &frmMMHW::ActiveBar31_ToolClick);
}

bool frmMMHW::Form_Load() {
    SetTopMost(this, -1);
    MMHWOpen = true;
    // UniqueConnection keeps a repeated load of the same window from making FollowBillRow run
    // twice for one move.
    connect(&BillCurrentRow::Instance(), &BillCurrentRow::currentItemChanged, this, &frmMMHW::FollowBillRow,
            Qt::UniqueConnection);
    LastDbResult = ReadMMHWGroups(MMHWGroupsPath(CurrentDescLibPath), &rows_);
    if (LastDbResult != 0) {
        ui::MsgBox(QStringLiteral("MMHW Groups library not found"), ui::vbInformation, kTitle);
        return false;
    }
    // The click methods return at once while loading_ is set, so half-filled lists cannot change
    // the series or the group.
    loading_ = true;
    cboSeries->clear();
    cboSeries->addItem(QStringLiteral("*"));
    cboSeries->addItems(MMHWSeriesList(rows_));
    cboGroup->clear();
    cboGroup->addItem(QStringLiteral("*"));
    cboGroup->addItems(MMHWGroupList(rows_));
    loading_ = false;
    ApplyGridStyle(TDBGrid1);
    cboSeries->setCurrentIndex(0);
    cboSeries_Click();
    cboGroup->setCurrentIndex(0);
    cboGroup_Click();
    // Both click calls above end in SetSeries, which narrows the grid; this last call puts the
    // full list back.
    Show(rows_);
    return true;
}

void frmMMHW::cboSeries_Click() {
    if (loading_) return;
    MMHWSeries = WholeOf(cboSeries->currentText());
    SetSeries();
}

void frmMMHW::cboGroup_Click() {
    if (loading_) return;
    // The star lifts the group filter and goes back to the rows of the series; MMHWGroup keeps its
    // former number.
    if (cboGroup->currentText() == QLatin1String("*")) {
        SetSeries();
        return;
    }
    MMHWGroup = WholeOf(cboGroup->currentText());
    SetGroup();
}

void frmMMHW::SetSeries() {
    Show(MMHWRowsOfSeries(rows_, MMHWSeries));
    loading_ = true;
    cboSeries->setEditText(QString::number(MMHWSeries));
    loading_ = false;
}

// Filters by series and group together, so MMHWSeries must already hold the wanted series.
void frmMMHW::SetGroup() {
    Show(MMHWRowsOfGroup(rows_, MMHWSeries, MMHWGroup));
    loading_ = true;
    cboGroup->setEditText(QString::number(MMHWGroup));
    loading_ = false;
}

void frmMMHW::Show(const QList<MMHWRow>& rows) {
    shown_ = rows;
    // The bounds are inclusive: five rows give 0 to 4, and no rows give 0 to -1, an empty range.
    // Array row r is shown_[r], an agreement InsertVariable relies on.
    array_ = std::make_shared<grid::XArrayDB>(0, int(rows.size()) - 1, 0, 2);
    for (int r = 0; r < rows.size(); ++r) {
        array_->SetValue(r, 0, rows[r].series);
        array_->SetValue(r, 1, rows[r].group);
        array_->SetValue(r, 2, rows[r].variable);
    }
    TDBGrid1->SetArray(array_);
    const char* captions[] = {"Series", "Group", "Variable"};
    const double widths[] = {1000, 1000, 5000};
    for (int c = 0; c < TDBGrid1->ColumnCount() && c < 3; ++c) {
        TDBGrid1->Columns(c)->SetCaption(QString::fromLatin1(captions[c]));
        TDBGrid1->Columns(c)->SetWidth(widths[c]);
    }
}

// Serves the double-click and the Insert tool. With no row selected, a row of another series, no
// current item or no placeholder for the group, it returns before the item is written to.
void frmMMHW::InsertVariable() {
    const grid::Bookmark row = TDBGrid1->GetBookmark();
    if (row < 0 || row >= shown_.size()) return;
    const MMHWRow& chosen = shown_[int(row)];
    // With MMHWSeries at 600, a row of series 700 is refused; such a row can be picked while the
    // grid shows the full list after loading. A null series is tested first, so that it is not
    // read as 0.
    if (chosen.series.isNull() || WholeOf(Text(chosen.series)) != MMHWSeries) {
        ui::MsgBox(QStringLiteral("Incorrect series selected"), ui::vbInformation, kTitle);
        return;
    }
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    // With no current item nothing changes.
    if (!cData || !cData->IsOpen() || cData->Bof() || cData->Eof()) return;
    bool found = false;
    const QString text = InsertMMHWVariant(Text(cData->Value(QStringLiteral("Description"))),
                                           Text(chosen.group), chosen.variable, &found);
    if (!found) {
        ui::MsgBox(QStringLiteral("Group not found"), ui::vbInformation, kTitle);
        return;
    }
    // When SetValue fails, Update is not called. The error is fetched before CancelUpdate, so that
    // the cancelling cannot replace it.
    if (cData->SetValue(QStringLiteral("Description"), text) != 0 || cData->Update() != 0) {
        const jet::Error e = cData->LastError();
        cData->CancelUpdate();
        ShowErrBox(e);
    }
    // bill cannot be null here: cData would then be null as well and the method would have
    // returned above.
    bill->RefreshGrid();
}

void frmMMHW::ActiveBar31_ToolClick(const QString& tool) {
    if (tool == QLatin1String("Close"))
        close();
    else if (tool == QLatin1String("Insert"))
        InsertVariable();
}

void frmMMHW::FollowBillRow(const QString& code) {
    if (!MMHWOpen || !isVisible()) return;
    // Lowering the path first makes the test ignore case, and the letters may stand in a folder
    // name as well as in the file name.
    if (!CurrentDescLibPath.toLower().contains(QLatin1String("mmhw"))) {
        close();
        return;
    }
    // An empty result leaves the series and the rows on show as they are.
    if (const std::optional<qint32> series = MMHWSeriesOf(code, MMHWSeries)) {
        MMHWSeries = *series;
        SetSeries();
    }
}

void frmMMHW::Unload() {
    // If another window is the registered one, its open flag is left alone when this one is
    // destroyed.
    if (MMHWInstance() == this || !MMHWInstance()) {
        MMHWOpen = false;
        disconnect(&BillCurrentRow::Instance(), nullptr, this, nullptr);
    }
}

void frmMMHW_Show() {
    QPointer<frmMMHW>& instance = MMHWInstance();
    // Loading belongs to a new window. When one exists, the command just centres and raises it,
    // and its lists and choices stay.
    if (!instance) {
        auto* form = new frmMMHW(QApplication::activeWindow());
        form->setAttribute(Qt::WA_DeleteOnClose);
        instance = form;
        if (!form->Form_Load()) {
            // The form was never shown, yet close still has it deleted, through WA_DeleteOnClose.
            form->close();
            return;
        }
    }
    CenterForm(instance);
    instance->show();
    instance->raise();
}
