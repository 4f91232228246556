#include "bill/frmBill2Display.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "bill/frmBill2Resort.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QLabel>

namespace {

constexpr double kDesignWidth = 14805; // the window width at which the default widths are the design's
constexpr double kDefaultRowHeight = 570;

struct DefaultColumn {
    const char* caption;
    double width;
};
constexpr DefaultColumn kDefaultColumns[] = {{"Primary Code", 2160}, {"Description", 8235},
                                             {"Quantity", 765},      {"Units", 690},
                                             {"Net Rate", 1065},     {"Net Total", 1065}};

bool IsNumber(const QVariant& v) {
    return v.isValid() && !v.isNull() && vb::IsNumeric(v);
}

} // namespace

const QStringList& ComputedColumnCaptions() {
    static const QStringList captions = {"Net Total",
                                         "Net Total2",
                                         "Net Total3",
                                         "Net Total4",
                                         "Net Total5",
                                         "Net Total6",
                                         "Percent",
                                         "Value",
                                         "Gross Total",
                                         "Profits",
                                         QStringLiteral("Cost/m²")};
    return captions;
}

void LayOutDefaultBillColumns(grid::Grid* g, double formWidth) {
    for (int i = 0; i < g->ColumnCount(); ++i)
        g->Columns(i)->SetVisible(false);
    int position = 0;
    for (const DefaultColumn& c : kDefaultColumns) {
        grid::Column* column = g->Columns(QString::fromUtf8(c.caption));
        if (!column) continue; // a column the grid lacks is passed over
        column->SetVisible(true);
        column->SetOrder(position++);
        column->SetWidth(formWidth * c.width / kDesignWidth);
    }
    g->SetRowHeight(kDefaultRowHeight);
}

QString NetTotalCaption(const QVariant& uMax) {
    if (!IsNumber(uMax)) return BillCurrency;
    return BillCurrency + vb::Format(uMax, QStringLiteral("#,###,###.00"));
}

QVariant ReadNetTotal(BillData& d) {
    const bool haveTotal = d.RsGtotal && d.RsGtotal->IsOpen() && !d.RsGtotal->Eof() &&
                           IsNumber(d.RsGtotal->Value(QStringLiteral("uMax")));
    if (haveTotal)
        d.RsGtotal->Requery();
    else
        SetRsTotal(d);
    if (!d.RsGtotal || !d.RsGtotal->IsOpen() || d.RsGtotal->Eof()) return QVariant();
    return d.RsGtotal->Value(QStringLiteral("uMax"));
}

// ---- Members of the bill window ----

void frmBill2::AddColumn(const QString& caption) {
    grdBill->InsertColumn(1, caption);
    grdBill->HoldFields();
    grdBill->ReBind();
}

void frmBill2::DefaultBillLayout() {
    LayOutDefaultBillColumns(grdBill, vb::PixelsToTwips(width()));
}

void frmBill2::UpdateStatusBar() {
    ui::DoEvents();
    lblTotal->setText(NetTotalCaption(ReadNetTotal(d_)));
}

void frmBill2::SetRsTotal() {
    ::SetRsTotal(d_);
}
