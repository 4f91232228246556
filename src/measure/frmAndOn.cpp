/*
 * Lets the user pick a source item and, for each of the target's columns, the source column that
 * feeds it, then runs AndOn on the open sheet. The constructor only builds the controls; Form_Load
 * has to follow, as it finds the target and fills the list from a clone of the bill's recordset.
 * Moving in the list sets the source, and cmdOK_Click passes target, source and Choice to AndOn.
 * The window stays open afterwards, so several items can be anded on in turn.
 */
#include "measure/frmAndOn.h"

#include "calc/BillContext.h"
#include "calc/mdlGlobal.h"
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "measure/MeasureShared.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// optSource's index for a target column (0 A, 1 B, 2 C) and a source (A, B, C or None).
int OptionIndex(int target, AndOnFrom from) {
    // The nine column sources come first, three to a target, then the three None buttons. To B
    // from C is 1 * 3 + 2 = 5, and None for B is 9 + 1 = 10. MakeControls and Choice both go
    // through this function, so the numbering is kept in one place.
    return from == AndOnFrom::None ? 9 + target : target * 3 + static_cast<int>(from);
}

// The window keeps its designed size: tight frames leave the list of items room for several rows.
constexpr int kGap = 4;

void Compact(QLayout* layout) {
    // With kGap at 4 the margins are 8 pixels at the sides and 2 above and below.
    layout->setContentsMargins(kGap * 2, kGap / 2, kGap * 2, kGap / 2);
    layout->setSpacing(0);
}

} // namespace

frmAndOn::frmAndOn(DimensionSheet& sheet, QWidget* parent) : QDialog(parent), sheet_(sheet) {
    setObjectName(QStringLiteral("frmAndOn"));
    setWindowTitle(QStringLiteral("And On"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(vb::TwipsToPixels(9150), vb::TwipsToPixels(5280));
    MakeControls();
}

frmAndOn::~frmAndOn() = default;

void frmAndOn::MakeControls() {
    auto* top = new QHBoxLayout;
    auto* to = new QGroupBox(QStringLiteral("Anding on To"), this);
    lblInfo = new QLabel(to);
    (new QVBoxLayout(to))->addWidget(lblInfo);
    auto* from = new QGroupBox(QStringLiteral("Anding on From"), this);
    lblFrom = new QLabel(QStringLiteral("From"), from);
    (new QVBoxLayout(from))->addWidget(lblFrom);
    auto* sign = new QGroupBox(QStringLiteral("Times in and change sign"), this);
    chkTimesIn = new QCheckBox(QStringLiteral("Times In"), sign);
    chkTimesIn->setChecked(true);
    chkChangeSign = new QCheckBox(QStringLiteral("Change Sign"), sign);
    auto* signLayout = new QVBoxLayout(sign);
    signLayout->addWidget(chkTimesIn);
    signLayout->addWidget(chkChangeSign);
    // Runs after the three layouts are made, because a frame has no layout to tighten before that.
    for (QGroupBox* frame : {to, from, sign})
        Compact(frame->layout());
    top->addWidget(to);
    top->addWidget(from);
    top->addWidget(sign);

    auto* frames = new QHBoxLayout;
    const char* const captions[] = {"to A", "to B", "to C"};
    const char* const sources[] = {"from A", "from B", "from C"};
    // Each target has its own group box, and radio buttons exclude one another only within the
    // same parent. One source can thus be chosen for A, B and C independently.
    for (int t = 0; t < 3; ++t) {
        fraTo[t] = new QGroupBox(QString::fromLatin1(captions[t]), this);
        fraTo[t]->setObjectName(QStringLiteral("fraTo(%1)").arg(t));
        auto* column = new QGridLayout(fraTo[t]);
        Compact(column);
        for (int s = 0; s < 4; ++s) {
            const AndOnFrom f = static_cast<AndOnFrom>(s);
            const int i = OptionIndex(t, f);
            optSource[i] = new QRadioButton(
                f == AndOnFrom::None ? QStringLiteral("None") : QString::fromLatin1(sources[s]), fraTo[t]);
            optSource[i]->setObjectName(QStringLiteral("optSource(%1)").arg(i));
            // The four buttons fill a two by two grid: A and B in the first row, C and None in the
            // second.
            column->addWidget(optSource[i], s / 2, s % 2);
        }
        // Each column starts out fed by its namesake: A from A, B from B, C from C, which are
        // buttons 0, 4 and 8.
        optSource[OptionIndex(t, static_cast<AndOnFrom>(t))]->setChecked(true);
        frames->addWidget(fraTo[t]);
    }
    chkLinkOriginal = new QCheckBox(QStringLiteral("Link to original"), this);

    TDBGrid1 = new grid::Grid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    const char* const columns[][2] = {{"Primary Code", "Primary Code"},
                                      {"Description", "Description"},
                                      {"Qty", "Quantity"},
                                      {"Units", "Units"},
                                      {"Net Rate", "Net Rate"},
                                      {"Net Total", "Net Total"}};
    // The first text is the caption and the second the field it shows; they differ for Qty, which
    // reads the field Quantity.
    for (int c = 0; c < 6; ++c)
        TDBGrid1->InsertColumn(c, QString::fromLatin1(columns[c][0]))
            ->SetDataField(QString::fromLatin1(columns[c][1]));
    TDBGrid1->HoldFields();
    TDBGrid1->SetAllowUpdate(false);

    cmdOK = new QPushButton(QStringLiteral("&And On"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLinkOriginal);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGap, kGap, kGap, kGap);
    layout->setSpacing(kGap);
    layout->addLayout(top);
    layout->addLayout(frames);
    layout->addWidget(TDBGrid1, 1);
    layout->addLayout(buttons);

    // Switching Times In off also clears Change Sign; switching it on again does not bring the
    // tick back.
    connect(chkTimesIn, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) chkChangeSign->setChecked(false);
    });
    connect(TDBGrid1, &grid::Grid::RowColChange, this,
            [this](grid::Bookmark, int) { TDBGrid1_RowColChange(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmAndOn::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmAndOn::Form_Load() {
    RestoreFormPosition(this);
    SetTopMost(this, -1);
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    if (!OnRow(cData)) return;
    // A clone has a cursor of its own, so searching and browsing here do not move the bill's
    // current row.
    rsBillItems = cData->Clone();
    // The target is the item whose sheet is open, wherever the bill's cursor stands (a heading, say).
    rsBillItems->MoveFirst();
    // When the sheet's item is not found, the target keeps its empty code and units and the id 0.
    if (rsBillItems->FindValue(QStringLiteral("ItemID"), sheet_.LoadedItemId()) && OnRow(rsBillItems)) {
        strTargetCode = rsBillItems->Value(QStringLiteral("Primary Code")).toString();
        lngTargetId = sheet_.LoadedItemId();
        targetUnits_ = rsBillItems->Value(QStringLiteral("Units")).toString();
    }
    lblInfo->setText(strTargetCode);
    TDBGrid1->SetDataSource(rsBillItems);
    // The search above left the clone on the target; the list should open on lngId instead.
    rsBillItems->MoveFirst();
    rsBillItems->FindValue(QStringLiteral("ItemID"), lngId);
    // One dimension leaves only A open, two leave A and B, and three leave all the frames enabled.
    const int dims = GetUnitDims(targetUnits_);
    if (dims == 1) fraTo[1]->setEnabled(false);
    if (dims <= 2) fraTo[2]->setEnabled(false);
}

void frmAndOn::TDBGrid1_RowColChange() {
    if (!OnRow(rsBillItems)) return;
    // Code and id are set together, so both name the row picked; SetFrom later changes the label
    // alone.
    lblFrom->setText(rsBillItems->Value(QStringLiteral("Primary Code")).toString());
    lngSourceId = rsBillItems->Value(QStringLiteral("ItemID")).toInt();
}

AndOnChoice frmAndOn::Choice() const {
    AndOnChoice c;
    // Exactly one button is checked in each frame, so each target gets one source. A disabled
    // frame is read like the others and gives the button checked in it.
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 4; ++s)
            if (optSource[OptionIndex(t, static_cast<AndOnFrom>(s))]->isChecked())
                c.to[t] = static_cast<AndOnFrom>(s);
    c.timesIn = chkTimesIn->isChecked();
    c.changeSign = chkChangeSign->isChecked();
    c.link = chkLinkOriginal->isChecked();
    return c;
}

void frmAndOn::cmdOK_Click() {
    BillContext* bill = CurrentBill();
    if (!bill) return;
    // The label's starting text "From" doubles as the sign that no item has been picked, so the
    // caption set in MakeControls and the test below must stay the same. Without a pick, the
    // source's code and units keep their defaults.
    AndOnItem source;
    source.itemId = lngSourceId;
    // The source is the item last picked in the list, shown by its code until the bill shows another.
    if (lblFrom->text().trimmed() != QLatin1String("From") && OnRow(rsBillItems)) {
        source.code = lblFrom->text();
        source.units = rsBillItems->Value(QStringLiteral("Units")).toString();
    }
    const int added =
        AndOn(sheet_, bill->conData()).Run({lngTargetId, strTargetCode, targetUnits_}, source, Choice());
    // Added is optional, so it is tested before the call; when no row was added the sheet has
    // nothing new to show.
    if (added > 0 && Added) Added();
    // The list is read again so that it shows the item's new figures. That loses the place, so the
    // source is looked up by its id and the window is ready for another And On.
    rsBillItems->Requery();
    rsBillItems->MoveFirst();
    rsBillItems->FindValue(QStringLiteral("ItemID"), lngSourceId);
    TDBGrid1->Refresh();
}

void frmAndOn::SetFrom(const QString& code) {
    lblFrom->setText(code);
}

void frmAndOn::done(int r) {
    // QDialog sends accept and reject through done, so the Close button and the Escape key both
    // save the position and clear AndOnActive here.
    SaveFormPosition(this);
    AndOnActive = false;
    QDialog::done(r);
}
