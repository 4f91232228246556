// The totals at the foot of a report page: the running sums of the money columns, the gross figure and the
// resource-category totals.

#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/PageEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

namespace {

using reportshared::kItemLevel;
using reportshared::kLine;
using reportshared::Number;

// Whether a column name names a column (letters as well as numbers).
bool Names(const QString& column) {
    return TemplateLookups::NamesColumn(column);
}

// The column of the first content of a chain that some column shows, as the money layouts fall back.
QString MoneyColumn(const TemplateLookups& t, const QString& first, const QString& gross) {
    QString name = t.ColumnShowing(first);
    if (!Names(name)) name = t.ColumnShowing(QStringLiteral("Total1"));
    if (!Names(name)) name = t.ColumnShowing(gross);
    if (name == QLatin1String("0")) name = t.ColumnShowing(QStringLiteral("ExtCost"));
    if (!Names(name)) name = t.ColumnShowing(QStringLiteral("Value"));
    return name;
}

double ResourceTotal(const clsPage& page, int k) {
    switch (k) {
    case 1:
        return page.TotalRes1();
    case 2:
        return page.TotalRes2();
    case 3:
        return page.TotalRes3();
    case 4:
        return page.TotalRes4();
    default:
        return page.TotalRes5();
    }
}

// The foot line: the Y of the row of the foot text; without one, the line below the page's last row.
double FootY(const jet::RecordsetPtr& collectionText, const QVariant& pageBottom) {
    const jet::RecordsetPtr& r = collectionText;
    return r && r->IsOpen() && !r->Bof() && !r->Eof() ? Number(r->Value(QStringLiteral("Y")))
                                                      : Number(pageBottom) + kLine;
}

} // namespace

void ReportRunState::PageTotal() {
    const TemplateLookups& t = Lookups();
    const double xMajor =
        t.ColumnX(MoneyColumn(t, QStringLiteral("ExtCostMajor"), QStringLiteral("GrossExtCostMajor")));
    const double xMinor =
        t.ColumnX(MoneyColumn(t, QStringLiteral("ExtCostMinor"), QStringLiteral("GrossExtCostMinor")));
    const QString total2 = t.ColumnShowing(QStringLiteral("Total2"));
    const QString total3 = t.ColumnShowing(QStringLiteral("Total3"));
    // The split is for the page's foot only: the page keeps its sum in whole pence, which the collection
    // adds.
    QVariant footAmount;
    convert_cost(Totals.PageSum1, footAmount, pounds, pence);
    const double yFoot = FootY(TemplateCollectionText, Page.PageBottom);
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    if (!Totals.PageSum1.IsZero()) {
        const QString money = QStringLiteral("##,##0.00");
        const bool singleColumn = t.Shows(QStringLiteral("Value")) || t.Shows(QStringLiteral("ExtCost")) ||
                                  t.Shows(QStringLiteral("Total1"));
        if (singleColumn) {
            WriteColumnFigure(xMinor, yFoot, itemamount::Format(Totals.PageSum1, money));
            if (Names(total2))
                WriteColumnFigure(t.ColumnX(total2), yFoot, itemamount::Format(Totals.PageSum2, money));
            if (Names(total3))
                WriteColumnFigure(t.ColumnX(total3), yFoot, itemamount::Format(Totals.PageSum3, money));
        } else {
            WriteColumnFigure(xMajor, yFoot, PoundsText(pounds));
            WriteColumnFigure(xMinor, yFoot, vb::Format(pence, QStringLiteral("00")));
        }
    }
    if (CurrentPage) {
        CurrentPage->SetTotal(Totals.PageSum1);
        CurrentPage->SetTotal2(Totals.PageSum2);
        CurrentPage->SetTotal3(Totals.PageSum3);
    }
    Totals.ClearPageSums();
    PageResourceTotals();
}

std::vector<std::pair<QString, double>> ReportRunState::PageTotalPlaces() {
    const TemplateLookups& t = Lookups();
    std::vector<std::pair<QString, double>> places;
    // A figure of no column (named "0") is not printed anywhere a reader would look for it either way.
    const auto add = [&](const QString& column) {
        if (Names(column)) places.emplace_back(column, t.ColumnX(column));
    };
    const QString major = MoneyColumn(t, QStringLiteral("ExtCostMajor"), QStringLiteral("GrossExtCostMajor"));
    const QString minor = MoneyColumn(t, QStringLiteral("ExtCostMinor"), QStringLiteral("GrossExtCostMinor"));
    if (t.Shows(QStringLiteral("Value")) || t.Shows(QStringLiteral("ExtCost")) ||
        t.Shows(QStringLiteral("Total1"))) {
        add(minor);
        for (const char* total : {"Total2", "Total3"})
            add(t.ColumnShowing(QLatin1String(total)));
    } else {
        add(major);
        add(minor);
    }
    add(t.ColumnShowing(QStringLiteral("TotalGross")));
    for (int k = 1; k <= 5 && !ResourceNames[size_t(k)].isEmpty(); ++k)
        add(t.ColumnShowing(QStringLiteral("Resource%1").arg(k)));
    return places;
}

void ReportRunState::PageResourceTotals() {
    const TemplateLookups& t = Lookups();
    const double yFoot = FootY(TemplateCollectionText, Page.PageBottom);
    // The gross figure: what the page's "TotalGross" column printed, on the foot line; none without that
    // column or without an amount.
    const QString gross = t.ColumnShowing(QStringLiteral("TotalGross"));
    if (Names(gross) && !Totals.PageSumGross.IsZero()) {
        Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
        WriteColumnFigure(t.ColumnX(gross), yFoot,
                          itemamount::Format(Totals.PageSumGross, QStringLiteral("#.00")));
    }
    Totals.ClearPageGross();
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    for (int k = 1; k <= 5 && !ResourceNames[size_t(k)].isEmpty(); ++k) {
        // A category without its column has no place on the page (x 0 would put it off the left edge).
        const QString column = t.ColumnShowing(QStringLiteral("Resource%1").arg(k));
        if (!Names(column)) continue;
        const double x = t.ColumnX(column);
        Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
        const double total = CurrentPage ? ResourceTotal(*CurrentPage, k) : 0;
        WriteColumnFigure(x, yFoot, vb::Format(total, QStringLiteral("#.00")));
    }
}
