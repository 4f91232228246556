// The resource workbook's Summary (the sections' net costs by resource category, overheads and profits,
// tax and cost per square metre) and its Bill of Materials (one row per resource over the whole bill).

#include "excel/ResourceWorkbook.h"
#include "excel/WorkbookCells.h"

#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/ExcelApp.h"
#include "platform/vb/FineSum.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "report/ReportRunState.h"
#include "resources/analysis/ResAnalysisModel.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace resourceworkbook {

namespace {

using xlcells::Step;
using xlcells::WriteNumber;
using xlcells::WriteText;

// The columns that the sort keys that make sections by value name.
const QStringList kValueKeys = {"Element", "Location", "Group", "Trade", "Bill", "Plot"};

// A rate line's cost for one unit of its item, net and with its profits; the item's Actual Quantity then
// prices it, as the printed bill prices the item (LineCost).
const QString kNetLineCost = QStringLiteral("tblRatesTemp.ReqQuantity * tblRatesTemp.BuyRate / "
                                            "tblRatesTemp.SupplyQuant * (1 + tblRatesTemp.Waste "
                                            "/ 100) * (1 + tblRatesTemp.Adjust / 100) * (1 - "
                                            "tblRatesTemp.Discount / 100)");
const QString kGrossLineCost = kNetLineCost + QStringLiteral(" * (1 + tblRatesTemp.Profits * .01)");
const QString kLineQuantity = QStringLiteral("tblMainData.[Actual Quantity]");
const QString kLinesOfItems =
    QStringLiteral(" FROM tblRatesTemp INNER JOIN tblMainData ON tblRatesTemp.BillID = tblMainData.ItemID");

struct Section {
    QString name;               // shown in column A
    QVariant key;               // the stored value (value keys) or the heading's code (Primary Code)
    std::optional<double> cost; // of the category in hand
};

QString N(qint64 number) {
    return QString::number(number);
}

QString AfterTilde(const QString& text) {
    const qsizetype tilde = text.indexOf(u'~');
    return tilde >= 0 ? text.mid(tilde + 1) : text;
}

// The sections of the first sort key from the report work table; false when the query did not open. A key
// that makes no sections by value or heading gives none.
bool ReadSections(ReportRunState& run, std::vector<Section>& sections) {
    const bool byCode = SortField1 == QLatin1String("Primary Code");
    const bool byValue = kValueKeys.contains(SortField1);
    if (!byCode && !byValue) return true;
    run.XLSql = byCode ? QStringLiteral("SELECT * FROM DVPT WHERE Level = 0 ORDER BY [Primary Code]")
                       : "SELECT DISTINCT [" + SortField1 + "] FROM DVPT ORDER BY [" + SortField1 + "]";
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, ConfigConnection, run.XLSql, false);
    if (LastDbResult != 0) return false;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (byCode)
            sections.push_back({AfterTilde(rs->Value(QStringLiteral("Description")).toString()),
                                rs->Value(QStringLiteral("Primary Code")), std::nullopt});
        else
            sections.push_back({AfterTilde(rs->Value(0).toString()), rs->Value(0), std::nullopt});
    }
    return true;
}

bool ReadCategories(ReportRunState& run, const jet::ConnectionPtr& con, std::vector<QVariant>& categories) {
    run.XLSql = QStringLiteral("SELECT DISTINCT Cat1 FROM tblRatesTemp ORDER BY Cat1");
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, con, run.XLSql, true);
    if (LastDbResult != 0) return false;
    for (; !rs->Eof(); rs->MoveNext())
        categories.push_back(rs->Value(0));
    return true;
}

// The section of an item's code under the first sort key "Primary Code": the heading whose code is the
// longest prefix of it (the first such heading when two share a code); -1 when none is.
int HeadingOf(const std::vector<Section>& sections, const QString& code) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < int(sections.size()); ++i) {
        const QString heading = sections[size_t(i)].key.toString();
        if (heading.size() > bestLength && code.startsWith(heading, Qt::CaseInsensitive)) {
            best = i;
            bestLength = heading.size();
        }
    }
    return best;
}

// A rate line's cost on its item, unrounded: its cost for a unit on the item's Actual Quantity. None for a
// line without both figures.
std::optional<double> LineCost(const jet::RecordsetPtr& rs) {
    const QVariant cost = rs->Value(QStringLiteral("Cost"));
    const QVariant quantity = rs->Value(QStringLiteral("Quantity"));
    if (cost.isNull() || quantity.isNull()) return std::nullopt;
    return itemamount::StoredNumber(quantity) * itemamount::StoredNumber(cost);
}

// The categories' net and gross as the resource analysis lists them, which add up to the bill's; by the
// category's text. Empty when the work table cannot be read.
QHash<QString, ResAnalysisModel::CategoryFigure> CategoryFigures(const jet::ConnectionPtr& con) {
    QHash<QString, ResAnalysisModel::CategoryFigure> byName;
    ResAnalysisModel model(con);
    std::vector<ResAnalysisModel::CategoryFigure> figures;
    double net = 0, gross = 0;
    if (!model.TopCategories(&figures, &net, &gross)) return byName;
    for (const ResAnalysisModel::CategoryFigure& f : figures)
        byName.insert(f.category, f);
    return byName;
}

// Each item's net as the bill prints it and how its lines share it out, by ItemID.
using ItemShares = QHash<qint64, ResAnalysisModel::ItemShare>;

// Each section's net cost in the category, from one query of the lines with their items' key; a query that
// does not open leaves every section without a cost. A line adds its cost with its part of what rounding
// made of its item in the bill (shared out by the item it comes from, as the analysis's categories are), and
// each section's cost is rounded once; the sections share out the category's figure (`figure`, when the
// category has one and every line of it falls in a section), so that they add up to what the analysis and
// the printed bill say. The items met are added to their section's in `itemsOf`; false when a line of the
// category falls in no section.
bool ReadSectionCosts(ReportRunState& run, const jet::ConnectionPtr& con, const QVariant& category,
                      const std::optional<double>& figure, const ItemShares& items,
                      std::vector<Section>& sections, std::vector<QSet<qint64>>& itemsOf) {
    for (Section& s : sections)
        s.cost.reset();
    if (sections.empty()) return true;
    const bool byCode = SortField1 == QLatin1String("Primary Code");
    const QString key = "tblMainData.[" + (byCode ? QStringLiteral("Primary Code") : SortField1) + "]";
    run.XLSql = "SELECT " + key + " AS SectionKey, tblRatesTemp.BillID AS ItemID, " + kNetLineCost +
                " AS Cost, " + kLineQuantity + " AS Quantity" + kLinesOfItems +
                " WHERE tblRatesTemp.Cat1 = ?";
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = rs->Open(run.XLSql, {category}, con, true);
    if (LastDbResult != 0) return false;
    QHash<QString, int> byKey; // a value section by its stored value, without regard to case
    if (!byCode)
        for (int i = 0; i < int(sections.size()); ++i)
            if (!sections[size_t(i)].key.isNull())
                byKey.insert(sections[size_t(i)].key.toString().toLower(), i);
    bool allPlaced = true;
    // The lines' costs have more digits than pence: added without losing any.
    std::vector<std::optional<vb::FineSum>> costs(sections.size());
    for (; !rs->Eof(); rs->MoveNext()) {
        const std::optional<double> total = LineCost(rs);
        if (!total) continue;
        const QVariant itemKey = rs->Value(QStringLiteral("SectionKey"));
        const int at = itemKey.isNull() ? -1
                       : byCode         ? HeadingOf(sections, itemKey.toString())
                                        : byKey.value(itemKey.toString().toLower(), -1);
        if (at < 0) {
            allPlaced = false;
            continue;
        }
        const qint64 item = rs->Value(QStringLiteral("ItemID")).toLongLong();
        const double rate = itemamount::StoredNumber(rs->Value(QStringLiteral("Cost")));
        const double quantity = itemamount::StoredNumber(rs->Value(QStringLiteral("Quantity")));
        std::optional<vb::FineSum>& cost = costs[size_t(at)];
        if (!cost) cost.emplace();
        *cost += *total;
        *cost += items.value(item).net.PartOf(*total, quantity * (itemamount::AsPrinted(rate) - rate));
        itemsOf[size_t(at)].insert(item);
    }
    std::vector<double> amounts;
    vb::FineSum placed;
    for (size_t i = 0; i < sections.size(); ++i)
        if (costs[i]) {
            sections[i].cost = costs[i]->Value();
            amounts.push_back(*sections[i].cost);
            placed += *sections[i].cost;
        }
    const std::vector<double> spread =
        itemamount::SpreadToTotal(amounts, figure && allPlaced ? *figure : placed.Value());
    size_t k = 0;
    for (Section& s : sections)
        if (s.cost) s.cost = spread[k++];
    return allPlaced;
}

// Moves pennies between the sections' costs within a category, which keeps each category's figure, until
// each section's costs add up to its items' money as the bill prints it (`targets`, in pence), where that
// can be done: a penny goes from a section over its money to one under it, in a category where both have a
// cost.
void BalanceSections(std::vector<std::vector<std::optional<double>>>& cells,
                     const std::vector<itemamount::Money>& targets) {
    const size_t n = cells.size();
    std::vector<std::int64_t> off(n, 0); // pence over the section's money
    for (size_t i = 0; i < n; ++i) {
        itemamount::Money sum;
        for (const std::optional<double>& cell : cells[i])
            if (cell) sum += itemamount::Money::FromAmount(*cell);
        if (!sum.Counts() || !targets[i].Counts()) return;
        off[i] = (sum - targets[i]).Pence();
    }
    for (size_t over = 0; over < n; ++over)
        for (size_t under = 0; under < n && off[over] > 0; ++under)
            for (size_t c = 0; c < cells[over].size() && off[over] > 0 && off[under] < 0; ++c) {
                std::optional<double>&from = cells[over][c], &to = cells[under][c];
                if (!from || !to) continue;
                const std::int64_t move = std::min(off[over], -off[under]);
                const auto moved = [](double amount, std::int64_t pence) {
                    return (itemamount::Money::FromAmount(amount) + itemamount::Money::FromPence(pence))
                        .Amount();
                };
                from = moved(*from, -move);
                to = moved(*to, move);
                off[over] -= move;
                off[under] += move;
            }
}

// The category's gross as the analysis lists it; without that, its lines' gross rounded once.
QVariant GrossCost(ReportRunState& run, const jet::ConnectionPtr& con, const QVariant& category,
                   const QHash<QString, ResAnalysisModel::CategoryFigure>& figures) {
    const auto figure = figures.constFind(category.toString());
    if (figure != figures.constEnd()) return figure->gross;
    run.XLSql = "SELECT " + kGrossLineCost + " AS Cost, " + kLineQuantity + " AS Quantity" + kLinesOfItems +
                " WHERE tblRatesTemp.Cat1 = ?";
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = rs->Open(run.XLSql, {category}, con, true);
    if (LastDbResult != 0) return {};
    std::optional<vb::FineSum> sum;
    for (; !rs->Eof(); rs->MoveNext())
        if (const std::optional<double> cost = LineCost(rs)) {
            if (!sum) sum.emplace();
            *sum += *cost;
        }
    return sum ? QVariant(itemamount::AsPrinted(sum->Value())) : QVariant();
}

// The sections' rows, from row 3, one column per category from C; leaves XLCurrentRow below the last. Each
// section's costs add up to its items' money in the bill, where every line falls in a section.
void WriteSectionRows(ReportRunState& run, excel::Worksheet& sheet, const jet::ConnectionPtr& con,
                      const std::vector<QVariant>& categories,
                      const QHash<QString, ResAnalysisModel::CategoryFigure>& figures,
                      std::vector<Section>& sections, int lastColumn) {
    const qint32 firstRow = run.XLCurrentRow;
    for (size_t i = 0; i < sections.size(); ++i) {
        const qint32 row = firstRow + qint32(i);
        Step([&] { WriteText(sheet.Cells(row, 1), sections[i].name); });
        if (!categories.empty())
            Step([&] {
                sheet.Cells(row, 2).SetFormulaR1C1("=SUM(R" + N(row) + "C3:R" + N(row) + "C" + N(lastColumn) +
                                                   ")");
            });
    }
    ResAnalysisModel model(con);
    const ItemShares items = model.ItemShares();
    std::vector<QSet<qint64>> itemsOf(sections.size());
    std::vector<std::vector<std::optional<double>>> cells(
        sections.size(), std::vector<std::optional<double>>(categories.size()));
    bool whole = !items.isEmpty();
    for (size_t c = 0; c < categories.size(); ++c) {
        Step([&] { WriteText(sheet.Cells(2, 3 + int(c)), categories[c]); });
        const auto figure = figures.constFind(categories[c].toString());
        whole =
            ReadSectionCosts(run, con, categories[c],
                             figure != figures.constEnd() ? std::optional<double>(figure->net) : std::nullopt,
                             items, sections, itemsOf) &&
            figure != figures.constEnd() && whole;
        for (size_t i = 0; i < sections.size(); ++i)
            cells[i][c] = sections[i].cost;
    }
    if (whole) {
        std::vector<itemamount::Money> targets(sections.size());
        for (size_t i = 0; i < sections.size(); ++i)
            for (const qint64 item : itemsOf[i])
                targets[i] += itemamount::Money::FromAmount(items.value(item).net.printed);
        BalanceSections(cells, targets);
    }
    for (size_t c = 0; c < categories.size(); ++c)
        for (size_t i = 0; i < sections.size(); ++i)
            if (cells[i][c]) {
                xlcells::CountFigure(run, *cells[i][c],
                                     "the cost of the section \"" + sections[i].name +
                                         "\" in the category \"" + categories[c].toString() + "\"");
                Step([&] { sheet.Cells(firstRow + qint32(i), 3 + int(c)).SetValue(*cells[i][c]); });
            }
    run.XLCurrentRow = firstRow + qint32(sections.size());
}

// The rows from Overheads and Profits down to Cost per square metre, below the Totals row `t`.
void WriteGrossRows(ReportRunState& run, excel::Worksheet& sheet, const jet::ConnectionPtr& con,
                    const std::vector<QVariant>& categories,
                    const QHash<QString, ResAnalysisModel::CategoryFigure>& figures, qint32 t,
                    int lastColumn) {
    const QString last = N(lastColumn);
    const QString labels[] = {"Overheads and Profits", "Overheads and Profits (%)", "Gross Totals"};
    for (int i = 0; i < 3; ++i)
        Step([&] { sheet.Cells(t + 1 + i, 1).SetValue(labels[i]); });
    Step([&] {
        sheet.Cells(t + 3, 2).SetFormulaR1C1("=SUM(R" + N(t + 3) + "C3:R" + N(t + 3) + "C" + last + ")");
    });
    Step([&] { sheet.Cells(t + 2, 2).SetFormulaR1C1("=(R" + N(t + 1) + "C2/R" + N(t) + "C2)*100"); });
    Step([&] {
        sheet.Cells(t + 1, 2).SetFormulaR1C1("=SUM(R" + N(t + 1) + "C3:R" + N(t + 1) + "C" + last + ")");
    });
    run.XLCurrentRow = t + 3;
    for (size_t c = 0; c < categories.size(); ++c) {
        const int column = 3 + int(c);
        const QString col = N(column);
        const QVariant gross = GrossCost(run, con, categories[c], figures);
        if (gross.isValid() && !gross.isNull())
            xlcells::CountFigure(run, itemamount::StoredNumber(gross),
                                 "the gross cost of the category \"" + categories[c].toString() + "\"");
        Step([&] { WriteNumber(sheet.Cells(t + 3, column), gross); });
        Step([&] {
            sheet.Cells(t + 2, column)
                .SetFormulaR1C1("=(R" + N(t + 1) + "C" + col + "/R" + N(t) + "C" + col + ")*100");
        });
        Step([&] {
            sheet.Cells(t + 1, column)
                .SetFormulaR1C1("=ROUND(R" + N(t + 3) + "C" + col + "-R" + N(t) + "C" + col + ",2)");
        });
    }
    const std::pair<QString, QVariant> rows[] = {
        {"Tax (%)", BillVatRate},
        // The price to the penny, as the analysis window shows it; the tax is what it adds.
        {"Tax", "=ROUND(R" + N(t + 6) + "C2 - R" + N(t + 3) + "C2,2)"},
        {"Total Contract Price", "=ROUND(R" + N(t + 3) + "C2 * (1 + R" + N(t + 4) + "C2/100),2)"},
        {"Total Floor Area", BillFloorArea},
        {"Cost per square metre", "=R" + N(t + 3) + "C2 / R" + N(t + 7) + "C2"},
    };
    for (const auto& entry : rows) {
        const QString& label = entry.first;
        const QVariant& value = entry.second;
        const qint32 row = ++run.XLCurrentRow;
        Step([&] { sheet.Cells(row, 1).SetValue(label); });
        Step([&] {
            if (value.typeId() == QMetaType::QString)
                sheet.Cells(row, 2).SetFormulaR1C1(value.toString());
            else
                sheet.Cells(row, 2).SetValue(value);
        });
    }
}

// The Summary sheet; false when the run ends after it (a query that did not open, or no rate lines).
bool WriteSummary(ReportRunState& run, const jet::ConnectionPtr& con) {
    XLNewResourceSheet(run, QStringLiteral("Summary"));
    excel::Worksheet* sheet = xlcells::LastSheet();
    if (!sheet) return false;
    run.XLCurrentRow = 3;
    Step([&] {
        sheet->Cells(2, 1).SetValue(QStringLiteral("Section"));
        sheet->Cells(2, 2).SetValue(QStringLiteral("Net Total"));
        sheet->Columns(1).SetColumnWidth(25);
        for (int c = 4; c <= 8; ++c)
            sheet->Columns(c).SetColumnWidth(15);
    });
    std::vector<Section> sections;
    if (!ReadSections(run, sections)) {
        ReportLoopQueryFailure();
        return false;
    }
    std::vector<QVariant> categories;
    if (!ReadCategories(run, con, categories)) {
        ReportLoopQueryFailure();
        return false;
    }
    // Six categories fit columns C to H; more carry the sums and formats on to their last column.
    const int lastColumn = std::max(8, 2 + int(categories.size()));
    const QHash<QString, ResAnalysisModel::CategoryFigure> figures = CategoryFigures(con);
    WriteSectionRows(run, *sheet, con, categories, figures, sections, lastColumn);

    const qint32 t = ++run.XLCurrentRow;
    Step([&] { sheet->Cells(t, 1).SetValue(QStringLiteral("Totals")); });
    for (int c = 2; c <= lastColumn; ++c)
        Step([&] {
            sheet->Cells(t, c).SetFormulaR1C1("=SUM(R3C" + N(c) + " :R" + N(t - 1) + "C" + N(c) + ")");
        });
    ++run.XLCurrentRow;
    if (categories.empty()) return false;

    WriteGrossRows(run, *sheet, con, categories, figures, t, lastColumn);
    FormatSummarySheet(*sheet, run.XLCurrentRow, lastColumn);
    return true;
}

// One row of the Bill of Materials: a resource at one price, its required quantity over its lines.
struct MaterialRow {
    QVariant resId, description, units, supplier, costCode;
    double buyRate = 0, supply = 1, adjust = 0, discount = 0, waste = 0;
    bool priced = true;
    double required = 0;
    // The row's total cost as its formula works it out.
    long double Cost() const {
        if (!priced) return 0;
        return (long double)required * (1 + waste / 100) * (1 + adjust / 100) * (1 - discount / 100) *
               buyRate / supply;
    }
    // The same worked exactly from the row's cells: past 10^15 a double loses pence.
    void AddCost(itemamount::ExactMoneySum* sum) const {
        if (priced) sum->Add({required, 100 + waste, 100 + adjust, 100 - discount, buyRate}, supply, -6);
    }
    bool PricedAs(const MaterialRow& o) const {
        return resId == o.resId && priced == o.priced && buyRate == o.buyRate && supply == o.supply &&
               adjust == o.adjust && discount == o.discount && waste == o.waste;
    }
};

void WriteMaterialRow(excel::Worksheet& sheet, qint32 row, const MaterialRow& m) {
    const QString n = N(row);
    Step([&] { WriteText(sheet.Cells(row, 1), m.description); });
    Step([&] { sheet.Cells(row, 2).SetValue(m.required); });
    Step([&] { sheet.Cells(row, 3).SetFormulaR1C1("=R" + n + "C2 * (1+ R" + n + "C10/100)"); });
    if (m.priced) Step([&] { sheet.Cells(row, 4).SetValue(m.buyRate); });
    Step([&] { WriteText(sheet.Cells(row, 5), m.units); });
    Step([&] { sheet.Cells(row, 6).SetFormulaR1C1("=R" + n + "C4 / R" + n + "C7"); });
    Step([&] { sheet.Cells(row, 7).SetValue(m.supply); });
    Step([&] { sheet.Cells(row, 8).SetValue(m.adjust); });
    Step([&] { sheet.Cells(row, 9).SetValue(m.discount); });
    Step([&] { sheet.Cells(row, 10).SetValue(m.waste); });
    Step([&] {
        sheet.Cells(row, 11).SetFormulaR1C1("=R" + n + "C2 * (1+ R" + n + "C10/100)*(1+ R" + n +
                                            "C8/100)* (1- R" + n + "C9/100)* R" + n + "C4/R" + n + "C7");
    });
    Step([&] { WriteText(sheet.Cells(row, 12), m.supplier); });
    Step([&] { WriteText(sheet.Cells(row, 13), m.costCode); });
}

// A line of the rate work table as the Bill of Materials counts it. A composite line's discount, which the
// work table takes off its resources' quantities, goes back on the price: a discount changes what is paid,
// not what is ordered.
MaterialRow MaterialLine(const jet::RecordsetPtr& rs) {
    const auto field = [&](const char* name) { return rs->Value(QString::fromLatin1(name)); };
    const auto number = [&](const char* name) { return itemamount::StoredNumber(field(name)); };
    MaterialRow m;
    m.resId = field("ResID");
    m.description = field("Description");
    m.units = field("Units");
    m.supplier = field("Supplier");
    m.costCode = field("CostCode");
    m.priced = !vb::IsNull(field("BuyRate"));
    m.buyRate = number("BuyRate");
    // A supply quantity below 0.0001 divides as 1, as the rate lines count it.
    m.supply = number("SupplyQuant") < 0.0001 ? 1 : number("SupplyQuant");
    m.adjust = number("Adjust");
    m.waste = number("Waste");
    const double own = number("Discount"), line = number("LineDiscount");
    m.discount = 100 * (1 - (1 - own / 100) * (1 - line / 100));
    // An item without an Actual Quantity counts nothing in the bill; a "%" item counts a hundredth of its
    // Quantity, which its Actual Quantity holds.
    const QVariant actual = field("Actual Quantity");
    const double quantity = itemamount::CountsQuantity(actual) ? itemamount::StoredNumber(actual) : 0;
    const double unpaid = 1 - line / 100;
    m.required = quantity * number("ReqQuantity") / (unpaid != 0 ? unpaid : 1);
    return m;
}

// The Bill of Materials sheet; false when its query did not open. One row for each resource at each price,
// its Total Cost its quantities at that price; a Totals row, and where it is not the bill's, why.
bool WriteMaterials(ReportRunState& run, const jet::ConnectionPtr& con) {
    XLNewResourceSheet(run, QStringLiteral("Bill of Materials"));
    excel::Worksheet* sheet = xlcells::LastSheet();
    if (!sheet) return false;
    run.XLCurrentRow = 3;
    static const char* const kHeadings[] = {
        "Description", "Required Quantity", "Buy Quantity", "Rate",         "Units",
        "Item Rate",   "Supply Quantity",   "Adjust (%)",   "Discount (%)", "Waste (%)",
        "Total Cost",  "Supplier",          "Cost Code"};
    Step([&] {
        for (int c = 1; c <= 13; ++c)
            sheet->Cells(3, c).SetValue(QString::fromLatin1(kHeadings[c - 1]));
    });
    ++run.XLCurrentRow;
    run.XLSql =
        QStringLiteral("SELECT t.*, m.[Actual Quantity], c.Discount AS LineDiscount FROM tblRatesTemp AS t "
                       "INNER JOIN tblMainData AS m ON t.BillID = m.ItemID "
                       "LEFT JOIN tblRates AS c ON c.ItemID = t.ItemID AND c.Composite = True "
                       "ORDER BY t.ResID, t.BillID, t.ItemID");
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, con, run.XLSql, true);
    if (LastDbResult != 0) {
        ReportLoopQueryFailure();
        return false;
    }
    // The rows of the resource in hand, one for each price in the order met; texts from its last line.
    std::vector<MaterialRow> prices;
    itemamount::ExactMoneySum cost;
    const auto flush = [&] {
        for (const MaterialRow& m : prices) {
            WriteMaterialRow(*sheet, run.XLCurrentRow++, m);
            m.AddCost(&cost);
            xlcells::CountFigure(run, double(m.Cost()),
                                 "the cost of the resource \"" + m.description.toString() + "\"");
        }
        prices.clear();
    };
    for (; !rs->Eof(); rs->MoveNext()) {
        const MaterialRow line = MaterialLine(rs);
        if (!prices.empty() && prices.front().resId != line.resId) flush();
        const auto same = std::find_if(prices.begin(), prices.end(),
                                       [&](const MaterialRow& m) { return m.PricedAs(line); });
        if (same == prices.end()) {
            prices.push_back(line);
            continue;
        }
        const double required = same->required + line.required;
        *same = line;
        same->required = required;
    }
    flush();
    const qint32 last = std::max(4, run.XLCurrentRow - 1);
    const qint32 totals = last + 1;
    Step([&] {
        sheet->Cells(totals, 1).SetValue(QStringLiteral("Totals"));
        sheet->Cells(totals, 11).SetFormulaR1C1("=SUM(R4C11:R" + N(last) + "C11)");
        sheet->Rows(totals).SetBold(true);
    });
    ResAnalysisModel model(con);
    const QString note = model.DifferenceNote(QStringLiteral("These rows"), QStringLiteral("row"),
                                              std::nullopt, cost.Rounded());
    if (!note.isEmpty()) Step([&] { WriteText(sheet->Cells(totals + 2, 1), note); });
    FormatBOM(*sheet, last);
    run.XLCurrentRow = last;
    return true;
}

void BoldCentredRow(excel::Worksheet& sheet, const QString& rows) {
    excel::Range r = sheet.GetRange(rows);
    r.Select();
    r.SetBold(true);
    r.SetHorizontalAlignment(excel::xlCenter);
    r.SetOrientation(0);
    r.SetIndentLevel(0);
    r.SetShrinkToFit(false);
}

void NumberFormat(excel::Worksheet& sheet, const QString& address, const QString& format) {
    excel::Range r = sheet.GetRange(address);
    r.Select();
    r.SetNumberFormat(format);
}

} // namespace

void FormatSummarySheet(excel::Worksheet& sheet, qint32 lastRow, int lastColumn) {
    const qint32 g = lastRow - 5;
    const QString last = excel::ColumnLetters(std::max(8, lastColumn));
    Step([&] { BoldCentredRow(sheet, QStringLiteral("2:2")); });
    Step([&] { xlcells::GridInOutline(sheet.GetRange("A2:" + last + N(g))); });
    Step([&] {
        NumberFormat(sheet, "B3:" + last + N(g), QStringLiteral("#,##0.00"));
        NumberFormat(sheet, "B3:" + last + N(g), excel::MoneyFormat(BillCurrency));
    });
    Step([&] {
        NumberFormat(sheet, "B" + N(g + 2) + ":B" + N(lastRow), QStringLiteral("#,##0.00"));
        NumberFormat(sheet, "B" + N(g + 2) + ":B" + N(lastRow), excel::MoneyFormat(BillCurrency));
    });
    Step([&] { NumberFormat(sheet, "B" + N(g - 1) + ":" + last + N(g - 1), QStringLiteral("#,##0.00")); });
    Step([&] { NumberFormat(sheet, "B" + N(g + 1) + ":B" + N(g + 1), QStringLiteral("#,##0.00")); });
    Step([&] {
        NumberFormat(sheet, "B" + N(lastRow - 1) + ":B" + N(lastRow - 1), QStringLiteral("#,##0.00"));
    });
    Step([&] {
        excel::Range price = sheet.GetRange("A" + N(g + 3) + ":B" + N(g + 3));
        price.Select();
        price.SetBold(true);
        xlcells::GridInOutline(price);
    });
    Step([&] { sheet.GetRange(QStringLiteral("A1")).Select(); });
}

void FormatBOM(excel::Worksheet& sheet, qint32 lastRow) {
    Step([&] {
        BoldCentredRow(sheet, QStringLiteral("3:3"));
        xlcells::GridInOutline(sheet.GetRange("A3:M" + N(lastRow)));
        for (const char* columns : {"B:B", "C:C"})
            NumberFormat(sheet, QString::fromLatin1(columns), QStringLiteral("#,##0.00"));
        for (const char* columns : {"D:D", "F:F", "K:K"})
            NumberFormat(sheet, QString::fromLatin1(columns), excel::MoneyFormat(BillCurrency));
        NumberFormat(sheet, QStringLiteral("B:B"), QStringLiteral("0.00"));
        sheet.GetRange(QStringLiteral("A:A")).SetColumnWidth(25);
        sheet.GetRange(QStringLiteral("B:M")).SetColumnWidth(10);
        sheet.GetRange(QStringLiteral("L:L")).SetColumnWidth(15);
        sheet.GetRange(QStringLiteral("A1")).Select();
    });
}

void SummaryAndMaterials(ReportRunState& run, const jet::ConnectionPtr& bill) {
    if (WriteSummary(run, bill)) WriteMaterials(run, bill);
    xlcells::ShowAndRelease(run);
}

} // namespace resourceworkbook
