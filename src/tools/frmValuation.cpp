/*
 * Builds a two-column grid of section and cost, fills it once from the current bill, and leaves it
 * open beside the bill. frmValuation_Show creates the form, runs Form_Load and only then shows it,
 * so a message about a failed or empty valuation comes up before the window does. The window still
 * opens after such a message, with no rows. The figures come from the global connection, sort
 * field and cost plan switch as they stand at that moment.
 */
#include "tools/frmValuation.h"

#include "bill/BillDisplay.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "tools/Valuation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmValuation::frmValuation(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmValuation"));
    setWindowTitle(QStringLiteral("Valuation"));
    // No control box: Close ends the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    TDBGrid1 = new grid::Grid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->SetAllowUpdate(false);
    layout->addWidget(TDBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    resize(520, 380);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

// The outcome also goes into LastDbResult. The message for a valuation that is too large is built
// from the rows, so they can be cleared only after the messages.
void frmValuation::Form_Load() {
    QList<ValuationRow> rows;
    const int rc = ComputeValuation(BillConnection, SortField1, CostPlanOn, &rows);
    LastDbResult = rc;
    if (rc == kValuationUnsupportedKey)
        ui::MsgBox(QStringLiteral("Unable to calculate valuation. Sort by Primary code, element or location"),
                   ui::vbCritical, QStringLiteral("Dunvary"));
    else if (rc == kValuationTooLarge)
        ui::MsgBox(ValuationNotMadeText(rows), ui::vbExclamation, QStringLiteral("Dunvary"));
    else if (rc != 0)
        ShowErrBox(rc, LastErrorText);
    else if (rows.isEmpty())
        ui::MsgBox(EmptyValuationText(SortField1), ui::vbInformation, QStringLiteral("Dunvary"));
    // A refused valuation shows no figures.
    if (rc != 0) rows.clear();
    // Rows and columns count from 1: three sections give rows 1 to 3, and no sections give an
    // upper bound of 0, below the lower one.
    values_ = std::make_shared<grid::XArrayDB>(1, int(rows.size()), 1, 2);
    for (int r = 0; r < rows.size(); ++r) {
        values_->SetValue(r + 1, 1, rows[r].section);
        values_->SetValue(r + 1, 2, NetTotalCaption(rows[r].value));
    }
    ApplyGridStyle(TDBGrid1);
    TDBGrid1->SetArray(values_);
    const char* captions[] = {"Section", "Cost"};
    const double widths[] = {4800, 1800};
    // Grid columns count from 0, unlike the array's, so column 0 is the section and column 1 the
    // cost.
    for (int c = 0; c < TDBGrid1->ColumnCount() && c < 2; ++c) {
        TDBGrid1->Columns(c)->SetCaption(QString::fromLatin1(captions[c]));
        TDBGrid1->Columns(c)->SetWidth(widths[c]);
    }
    if (grid::Column* cost = TDBGrid1->Columns(1)) cost->SetAlignment(grid::AlignRight);
    CenterForm(this);
}

void frmValuation_Show(const QString& ID) {
    auto* form = new frmValuation(QApplication::activeWindow());
    // Nothing keeps a pointer to the form, so closing it must also delete it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->ID = ID;
    form->Form_Load();
    form->show();
}
