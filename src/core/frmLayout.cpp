/*
 * Lets the user choose which columns of a caller's grid are shown, whether their text wraps and
 * whether lines divide the rows. Initialise copies the grid's state into two check boxes and
 * columnList_, the array that GridCol shows and edits; the caller's grid stays untouched until
 * cmdApply_Click writes the choices back through agrid. Both methods need agrid set first and stop
 * with error 91 without it. A change in a control enables Apply, and a finished load or apply
 * disables it again.
 */
#include "core/frmLayout.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kErrObjectVariableNotSet = 91;
constexpr int kErrSubscript = 9;

using vb::IsTrue;

} // namespace

// The array starts with no rows (0 to -1) and two columns: 0 holds the caption, 1 the visible
// flag. Initialise gives it its rows.
frmLayout::frmLayout(QWidget* parent)
    : QDialog(parent), columnList_(std::make_shared<grid::XArrayDB>(0, -1, 0, 1)) {
    setObjectName(QStringLiteral("frmLayout"));
    setWindowTitle(QStringLiteral("Columns"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(vb::TwipsToPixels(4965), vb::TwipsToPixels(5730));

    auto* columns = new QGroupBox(QStringLiteral("Columns"), this);
    GridCol = new grid::Grid(columns);
    GridCol->setObjectName(QStringLiteral("GridCol"));
    GridCol->SetArray(columnList_);
    GridCol->Columns(0)->SetCaption(QStringLiteral("Column"));
    GridCol->Columns(0)->SetLocked(true);
    GridCol->Columns(0)->SetWidth(2700);
    GridCol->Columns(1)->SetCaption(QStringLiteral("Visible"));
    GridCol->Columns(1)->SetPresentation(grid::Presentation::CheckBox);
    GridCol->Columns(1)->SetWidth(900);
    GridCol->HoldFields();
    GridCol->SetRowDividerStyle(3);
    auto* columnsLayout = new QVBoxLayout(columns);
    columnsLayout->addWidget(GridCol);

    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
    chkLineWrap = new QCheckBox(QStringLiteral("Line Wrap"), appearance);
    chkHorizontalLines = new QCheckBox(QStringLiteral("Horizontal Lines"), appearance);
    auto* appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->addWidget(chkLineWrap);
    appearanceLayout->addWidget(chkHorizontalLines);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApply->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(columns, 1);
    layout->addWidget(appearance);
    layout->addLayout(buttons);

    // toggled also fires when code sets the box, so Initialise can enable Apply while it loads.
    connect(chkLineWrap, &QCheckBox::toggled, this, [this] { EnableApply(); });
    connect(chkHorizontalLines, &QCheckBox::toggled, this, [this] { EnableApply(); });
    connect(GridCol, &grid::Grid::AfterColUpdate, this, [this](int) { EnableApply(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); }); // Esc presses it too
    // The column grid keeps every Esc for itself; holding no edit, it lets Esc press Cancel.
    connect(GridCol, &grid::Grid::KeyDown, this, [this](int& key, Qt::KeyboardModifiers mods) {
        // With an edit under way in the grid, Esc is left to the grid and the dialog stays open.
        if (key != Qt::Key_Escape || mods != Qt::NoModifier || GridCol->DataChanged()) return;
        key = 0;
        cmdCancel->click();
    });
    CenterForm(this);
}

frmLayout::~frmLayout() = default;

void frmLayout::EnableApply() const {
    cmdApply->setEnabled(true);
}

void frmLayout::Initialise() {
    if (!agrid) {
        ShowErrBox(kErrObjectVariableNotSet,
                   QStringLiteral("Object variable or With block variable not set"));
        return;
    }
    // The wrap setting below is read from column 0, so a grid without columns is refused here.
    if (agrid->ColumnCount() == 0) {
        ShowErrBox(kErrSubscript, QStringLiteral("Subscript out of range"));
        return;
    }
    // Column 0 stands for the whole grid: if it wraps and column 1 does not, the box is ticked,
    // and Apply then wraps both.
    chkLineWrap->setChecked(agrid->Columns(0)->WrapText());
    chkHorizontalLines->setChecked(agrid->RowDividerStyle() != 0);

    const int n = agrid->ColumnCount();
    // One row for each grid column: 5 columns give rows 0 to 4.
    columnList_->ReDim(0, n - 1, 0, 1);
    for (int i = 0; i < n; ++i) {
        columnList_->SetValue(i, 0, agrid->Columns(i)->Caption());
        columnList_->SetValue(i, 1, agrid->Columns(i)->Visible());
    }
    // After sorting by caption, a row number no longer equals the column's index in agrid. That is
    // why Apply finds columns by caption.
    columnList_->QuickSort(0, n - 1, 0, true, grid::XArrayDB::SortType::Text);
    GridCol->ReBind();
    // Must stay last, since setting the check boxes above may have enabled the button.
    cmdApply->setEnabled(false);
}

void frmLayout::cmdApply_Click() {
    // Ends the list's pending edit first, so that the loop reads the tick just made.
    GridCol->Update();
    if (!agrid) {
        ShowErrBox(kErrObjectVariableNotSet,
                   QStringLiteral("Object variable or With block variable not set"));
        return;
    }
    // If Initialise stopped early the bounds are still 0 and -1, and no row is visited.
    for (int r = columnList_->LowerBound(1); r <= columnList_->UpperBound(1); ++r) {
        // Two columns of one caption: both rows reach the first of them, as the lookup by caption does.
        grid::Column* c = agrid->Columns(columnList_->Value(r, 0).toString());
        if (!c) {
            // Rows before this one have already been applied, and Apply stays enabled.
            ShowErrBox(jet::kErrItemNotFound, QStringLiteral("Item cannot be found in the collection."));
            return;
        }
        c->SetVisible(IsTrue(columnList_->Value(r, 1)));
    }
    for (int i = 0; i < agrid->ColumnCount(); ++i)
        agrid->Columns(i)->SetWrapText(chkLineWrap->isChecked());
    agrid->SetRowDividerStyle(chkHorizontalLines->isChecked() ? 2 : 0);
    cmdApply->setEnabled(false);
}

// Writes the settings whether or not the Apply button is enabled.
void frmLayout::cmdOK_Click() {
    cmdApply_Click();
    accept();
}
