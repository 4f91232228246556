// The category summaries, their drill-down and percentage edits, and the contract value.

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "resources/analysis/AnalysisShared.h"
#include "resources/analysis/ResAnalysisModel.h"
#include "resources/analysis/ResWriteBack.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

const std::array<SummaryColumn, 5> kSummaryColumns = {{{"Description", 2000, "", false},
                                                       {"Net Total", 1600, "Fixed", false},
                                                       {"POC", 1000, "Fixed", true},
                                                       {"MCD", 1000, "Fixed", true},
                                                       {"Gross Total", 1600, "Fixed", false}}};
const std::array<SummaryColumn, 2> kContractColumns = {
    {{"Description", 2000, "", false}, {"Value", 1600, "Fixed", false}}};

// A cell read as a number: a number as it is, a text when it is a plain decimal number.
bool HeldCellNumber(const QVariant& v, double* out) {
    if (IsNull(v)) return false;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong) {
        *out = v.toDouble();
        return true;
    }
    return ReadHeldNumber(v.toString(), out);
}

double CellOrZero(const QVariant& v) {
    double d = 0;
    return HeldCellNumber(v, &d) ? d : 0;
}

// (gross / net − 1) × 100 and (gross − net) / gross × 100; both 0 without a net (or a gross) to divide by.
double Poc(double net, double gross) {
    return net == 0 ? 0 : (gross / net - 1) * 100;
}
double Mcd(double net, double gross) {
    return net == 0 || gross == 0 ? 0 : (gross - net) / gross * 100;
}

// One rate-work row's net rate per unit of its item; its line's item quantity multiplies it.
const char* const kUnitNet = "t.ReqQuantity * t.BuyRate / t.SupplyQuant * (1 + Nz(t.Waste, 0) / 100) * "
                             "(1 + Nz(t.Adjust, 0) / 100) * (1 - Nz(t.Discount, 0) / 100)";
// A category text of the path as the statements match it: the empty text also matches an empty category.
QString PathMatch(const QString& column) {
    return QStringLiteral("(%1 = ? OR (? = '' AND %1 IS NULL))").arg(column);
}

} // namespace

const std::array<SummaryColumn, 5>& SummaryColumns() {
    return kSummaryColumns;
}

const std::array<SummaryColumn, 2>& ContractColumns() {
    return kContractColumns;
}

struct ResAnalysisModel::CategorySums {
    QString category;
    // The category's money as listed (Null when none of its lines has a number), and as its lines add up
    // before any rounding, which its percentages are worked out from.
    QVariant net, gross;
    double exactNet = 0, exactGross = 0;
    // The figures listed, in whole pence: a double of pounds holds none past 2^53 of them.
    itemamount::Money netMoney, grossMoney;
};

void ResAnalysisModel::SetupContractValue() {
    ContractArray->ReDim(1, 5, 1, 2);
    const QString labels[] = {QStringLiteral("Net Total"), QStringLiteral("Overheads and Profits"),
                              QStringLiteral("Gross Total"),
                              QStringLiteral("Tax at ") + vb::CStr(BillVatRate) + QStringLiteral("%"),
                              QStringLiteral("Total Contract Price")};
    for (int r = 1; r <= 5; ++r)
        ContractArray->SetValue(r, 1, labels[r - 1]);
}

bool ResAnalysisModel::CategoryTotals(int level, const QString& cat1, const QString& cat2,
                                      std::vector<CategorySums>* out) {
    out->clear();
    const QString unit = QString::fromLatin1(kUnitNet);
    const QString cat = QStringLiteral("t.Cat%1").arg(level);
    QString where;
    QVariantList params;
    if (level >= 2) {
        where = QStringLiteral(" WHERE ") + PathMatch(QStringLiteral("t.Cat1"));
        params << cat1 << cat1;
    }
    if (level == 3) {
        where += QStringLiteral(" AND ") + PathMatch(QStringLiteral("t.Cat2"));
        params << cat2 << cat2;
    }
    // Every category of the work table is listed; a line whose item is gone adds nothing to it.
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2, %2 * (1 + Nz(t.Profits, 0) / 100), %3, t.BillID FROM tblRatesTemp AS t "
            "LEFT JOIN tblMainData AS m ON t.BillID = m.ItemID%4 ORDER BY %1")
            .arg(cat, unit, QString::fromLatin1(kActualQuantity), where);
    // The items' shares are worked out before the lines are read: each read holds its sort while it runs.
    const QHash<qint64, ItemShare> items = ItemShares();
    jet::Reader rs;
    const auto failed = [&](int rc) {
        LastDbResult = rc;
        LastErrorText = rs.LastError().description;
        ReportError(LastDbResult, LastErrorText, QStringLiteral("ResSummary%1").arg(level),
                    kResAnalysisModule, QString(), 0);
        return false;
    };
    LastDbResult = rs.Open(sql, con_, params);
    if (LastDbResult != 0) return failed(LastDbResult);
    // A line without a number adds nothing; a category none of whose lines has one stays empty. A line adds
    // its amount unrounded, with its part of what rounding made of its item in the printed bill, so that
    // the categories together make the bill's figure before CategoryFigures rounds each once.
    const auto add = [](QVariant& sum, const QVariant& rate, const QVariant& quantity,
                        const ItemShare::Money& item) {
        if (IsNull(rate) || IsNull(quantity)) return;
        const double amount = quantity.toDouble() * rate.toDouble();
        const double rounded = quantity.toDouble() * itemamount::AsPrinted(rate.toDouble());
        sum = CellOrZero(sum) + amount + item.PartOf(amount, rounded - amount);
    };
    while (rs.Next()) {
        const QString name = IsNull(rs.Value(0)) ? QString() : rs.Value(0).toString();
        // An empty category and one without a text are one (they sort next to each other).
        if (out->empty() || out->back().category != name)
            out->push_back({name, QVariant(), QVariant(), 0, 0, {}, {}});
        CategorySums& sums = out->back();
        const ItemShare item = items.value(rs.Value(4).toLongLong());
        const QVariant quantity = rs.Value(3);
        add(sums.net, rs.Value(1), quantity, item.net);
        add(sums.gross, rs.Value(2), quantity, item.gross);
    }
    if (rs.LastError().number != 0) return failed(rs.LastError().number);
    for (CategorySums& c : *out) {
        c.exactNet = CellOrZero(c.net);
        c.exactGross = CellOrZero(c.gross);
    }
    return true;
}

double ResAnalysisModel::ItemShare::Money::PartOf(double amount, double rounding) const {
    const double rest = printed - exact;
    // The item's rest follows the roundings of its lines' rates, which made it, while they all lean its
    // way; otherwise it is shared in proportion to the lines' sizes.
    const bool byRounding = roundings != 0 && (rest >= 0 ? leastRounding >= 0 : mostRounding <= 0);
    if (byRounding) return rest * rounding / roundings;
    return size > 0 ? rest * std::fabs(amount) / size : 0;
}

void ResAnalysisModel::ItemShare::Money::Add(double amount, double rounding) {
    exact += amount;
    size += std::fabs(amount);
    roundings += rounding;
    leastRounding = std::min(leastRounding, rounding);
    mostRounding = std::max(mostRounding, rounding);
}

QHash<qint64, ResAnalysisModel::ItemShare> ResAnalysisModel::ItemShares() {
    QHash<qint64, ItemShare> items;
    QHash<qint64, std::pair<double, double>> printed;
    double net = 0, gross = 0;
    if (!ItemTotals(&net, &gross, &printed)) return items;
    const QString unit = QString::fromLatin1(kUnitNet);
    const QString sql =
        QStringLiteral("SELECT t.BillID, %1, %1 * (1 + Nz(t.Profits, 0) / 100), %2 FROM tblRatesTemp "
                       "AS t INNER JOIN tblMainData AS m ON t.BillID = m.ItemID")
            .arg(unit, QString::fromLatin1(kActualQuantity));
    jet::Reader rs;
    if (rs.Open(sql, con_) != 0) {
        LastErrorText = rs.LastError().description;
        return {};
    }
    while (rs.Next()) {
        const qint64 id = rs.Value(0).toLongLong();
        const auto found = printed.constFind(id);
        const QVariant quantityValue = rs.Value(3);
        if (found == printed.constEnd() || IsNull(quantityValue)) continue;
        ItemShare& item = items[id];
        item.net.printed = found->first;
        item.gross.printed = found->second;
        const double quantity = quantityValue.toDouble();
        for (const auto& [money, column] : {std::pair{&item.net, 1}, std::pair{&item.gross, 2}}) {
            const QVariant value = rs.Value(column);
            if (IsNull(value)) continue;
            const double rate = value.toDouble();
            money->Add(quantity * rate, quantity * (itemamount::AsPrinted(rate) - rate));
        }
    }
    if (rs.LastError().number != 0) {
        LastErrorText = rs.LastError().description;
        return {};
    }
    return items;
}

bool ResAnalysisModel::CategoryFigures(int level, const QString& cat1, const QString& cat2,
                                       std::vector<CategorySums>* out, double* net, double* gross) {
    if (!CategoryTotals(level, cat1, cat2, out)) return false;
    // The figure the categories make together: the bill's own at the top, the category above's below it.
    double netAbove = 0, grossAbove = 0;
    for (const CategorySums& c : *out) {
        netAbove += c.exactNet;
        grossAbove += c.exactGross;
    }
    itemamount::Money netMoney = itemamount::Money::FromAmount(netAbove),
                      grossMoney = itemamount::Money::FromAmount(grossAbove);
    if (level == 1) {
        if (ItemTotals(&netAbove, &grossAbove)) netMoney = itemNet_, grossMoney = itemGross_;
    } else {
        std::vector<CategorySums> above;
        double unused = 0;
        if (!CategoryFigures(level - 1, cat1, cat2, &above, &unused, &unused)) return false;
        const QString& name = level == 2 ? cat1 : cat2;
        const auto parent = std::find_if(above.begin(), above.end(),
                                         [&name](const CategorySums& c) { return c.category == name; });
        if (parent != above.end()) {
            netAbove = CellOrZero(parent->net);
            grossAbove = CellOrZero(parent->gross);
            netMoney = parent->netMoney;
            grossMoney = parent->grossMoney;
        }
    }
    // Each category is rounded once, and the pennies its lines' rounding made in the bill are shared out,
    // so that the categories add up to the figure above them.
    for (const auto& [figure, exact, money, total] :
         {std::tuple{&CategorySums::net, &CategorySums::exactNet, &CategorySums::netMoney, netMoney},
          std::tuple{&CategorySums::gross, &CategorySums::exactGross, &CategorySums::grossMoney,
                     grossMoney}}) {
        std::vector<double> amounts;
        for (const CategorySums& c : *out)
            if (!IsNull(c.*figure)) amounts.push_back(c.*exact);
        const std::vector<itemamount::Money> spread = itemamount::SpreadToMoney(amounts, total);
        size_t k = 0;
        for (CategorySums& c : *out) {
            if (IsNull(c.*figure)) continue;
            c.*money = spread[k++];
            c.*figure = (c.*money).Counts() ? QVariant((c.*money).Amount()) : QVariant(c.*exact);
        }
    }
    *net = netAbove;
    *gross = grossAbove;
    return true;
}

bool ResAnalysisModel::TopCategories(std::vector<CategoryFigure>* out, double* net, double* gross) {
    out->clear();
    std::vector<CategorySums> cats;
    if (!CategoryFigures(1, {}, {}, &cats, net, gross)) return false;
    for (const CategorySums& c : cats)
        out->push_back({c.category, CellOrZero(c.net), CellOrZero(c.gross)});
    return true;
}

void ResAnalysisModel::RepairNulls() {
    static const char* const statements[] = {
        "UPDATE tblRatesTemp SET Discount = 0 WHERE Discount IS NULL",
        "UPDATE tblRates SET Discount = 0 WHERE Discount IS NULL",
        "UPDATE tblRatesTemp SET Adjust = 0 WHERE Adjust IS NULL",
        "UPDATE tblRates SET Adjust = 0 WHERE Adjust IS NULL",
        "UPDATE tblRates SET Profits =0 WHERE Profits IS NULL",
        "UPDATE tblRatesTemp SET Profits =0 WHERE Profits IS NULL",
        "UPDATE tblRates SET SupplyQuant =1 WHERE SupplyQuant IS NULL",
        "UPDATE tblRatesTemp SET SupplyQuant =1 WHERE SupplyQuant IS NULL"};
    jet::Transaction tx(con_);
    if (tx.BeginResult() != 0) return;
    for (const char* sql : statements)
        if (con_->Execute(QString::fromLatin1(sql)) != 0) return;
    if (TableExists(QStringLiteral("tblResources"), con_))
        for (const char* column : {"Waste", "Adjust", "Discount", "Profits"})
            if (con_->Execute(QStringLiteral("UPDATE tblResources SET %1 = 0 WHERE %1 IS NULL")
                                  .arg(QString::fromLatin1(column))) != 0)
                return;
    tx.Commit();
}

bool ResAnalysisModel::TopFigures(std::vector<CategorySums>* cats, double* netTotal, double* grossTotal) {
    ResWriteBack(*this, con_).UpdateResFromArray(kRatesTemp);
    // The totals are the bill's, item by item as the rates will stand; the categories are shared out to
    // add up to them.
    if (!CategoryFigures(1, {}, {}, cats, netTotal, grossTotal)) return false;
    // An empty supply quantity or price empties a category's net (an empty percentage counts as 0 %): the
    // bill is repaired once and the list read again; a net that stays empty (no quantity, no price) counts
    // as 0.
    const auto empty = [](const CategorySums& c) { return IsNull(c.net); };
    if (std::any_of(cats->begin(), cats->end(), empty)) {
        RepairNulls();
        if (!CategoryFigures(1, {}, {}, cats, netTotal, grossTotal)) return false;
    }
    return true;
}

void ResAnalysisModel::WriteContractValue() {
    // Shown from the bill's pence, which a double of pounds no longer holds past 2^53 pence; the tax is money
    // as the others are: rounded to the penny as it prints, and added in whole pence.
    using itemamount::Money;
    const Money net = itemNet_, gross = itemGross_;
    const Money tax = itemamount::PercentOf(gross, BillVatRate);
    const Money values[] = {net, gross - net, gross, tax, gross + tax};
    if (ContractArray->Count(1) < 5) SetupContractValue();
    for (int r = 1; r <= 5; ++r)
        ContractArray->SetValue(r, 2,
                                values[r - 1].Counts()
                                    ? QVariant(itemamount::Format(values[r - 1], QStringLiteral("Fixed")))
                                    : QVariant(itemamount::MoneyLimitText()));
}

namespace {

// A category's figure as the top summary lists it, from its pence (MoneyCell).
QVariant CategoryCell(const QVariant& figure, itemamount::Money money) {
    return IsNull(figure) || !money.Counts() ? MoneyCell(CellOrZero(figure)) : MoneyCell(money);
}

// A category's figure as a lower level lists it, from its pence.
QString CategoryText(const QVariant& figure, itemamount::Money money) {
    if (IsNull(figure)) return MoneyFigureText(0, QStringLiteral("Fixed"));
    return money.Counts() ? itemamount::Format(money, QStringLiteral("Fixed"))
                          : MoneyFigureText(CellOrZero(figure), QStringLiteral("Fixed"));
}

} // namespace

void ResAnalysisModel::ResSummary1() {
    std::vector<CategorySums> cats;
    double netTotal = 0, grossTotal = 0;
    if (!TopFigures(&cats, &netTotal, &grossTotal)) return;
    const int n = int(cats.size());
    SummaryArray->ReDim(1, n + 1, 1, 5);
    for (int r = 1; r <= n; ++r) {
        const CategorySums& c = cats[size_t(r - 1)];
        SummaryArray->SetValue(r, sumcol::Description, c.category);
        SummaryArray->SetValue(r, sumcol::NetTotal, CategoryCell(c.net, c.netMoney));
        SummaryArray->SetValue(r, sumcol::POC, ShareCell(vb::Round(Poc(c.exactNet, c.exactGross), 2)));
        SummaryArray->SetValue(r, sumcol::MCD, ShareCell(vb::Round(Mcd(c.exactNet, c.exactGross), 2)));
        SummaryArray->SetValue(r, sumcol::GrossTotal, CategoryCell(c.gross, c.grossMoney));
    }
    SummaryArray->SetValue(n + 1, sumcol::Description, QStringLiteral("Totals"));
    // The bill's totals from their pence, which a double of pounds no longer holds past 2^53 pence.
    const auto moneyCell = [](itemamount::Money m) {
        return m.Counts() ? QVariant(itemamount::Format(m, QStringLiteral("Fixed")))
                          : QVariant(itemamount::MoneyLimitText());
    };
    SummaryArray->SetValue(n + 1, sumcol::NetTotal, moneyCell(itemNet_));
    SummaryArray->SetValue(n + 1, sumcol::POC,
                           ShareCell(netTotal == 0 ? 0.0 : grossTotal / netTotal * 100 - 100));
    SummaryArray->SetValue(n + 1, sumcol::MCD, ShareCell(vb::Round(Mcd(netTotal, grossTotal), 2)));
    SummaryArray->SetValue(n + 1, sumcol::GrossTotal, moneyCell(itemGross_));
    WriteContractValue();
}

void ResAnalysisModel::RefreshContractValue() {
    std::vector<CategorySums> cats;
    double netTotal = 0, grossTotal = 0;
    if (TopFigures(&cats, &netTotal, &grossTotal)) WriteContractValue();
}

QString ResAnalysisModel::BillDifference() {
    QStringList said;
    const RowsMoney rows = DetailMoney();
    if (const QString note = DifferenceNote(QStringLiteral("The detail rows"), QStringLiteral("row"),
                                            rows.rounded, rows.unrounded.Rounded());
        !note.isEmpty())
        said << note;
    double net = 0, gross = 0;
    QHash<qint64, std::pair<double, double>> analysed;
    if (!ItemTotals(&net, &gross, &analysed)) return said.join(QLatin1Char(' '));
    jet::RecordsetPtr rs;
    const QString sql =
        QStringLiteral("SELECT m.ItemID, %1, m.NetRateVal FROM tblMainData AS m WHERE m.ItemID IN "
                       "(SELECT BillID FROM tblRatesTemp)")
            .arg(QString::fromLatin1(kActualQuantity));
    if (OpenRecordset(rs, con_, sql, true) != 0) return said.join(QLatin1Char(' '));
    itemamount::Money billNet;
    int differing = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (IsNull(rs->Value(1))) continue; // counted nowhere, as in ItemTotals
        const itemamount::Money item =
            itemamount::ItemMoney(rs->Value(1).toDouble(), NumberOr(rs->Value(2), 0));
        billNet += item;
        if (item.Amount() != analysed.value(rs->Value(0).toLongLong()).first) ++differing;
    }
    if (differing > 0)
        said << QStringLiteral(
                    "The analysis totals %1 where the bill's rates make %2: %3 item(s) are stored at a "
                    "rate their lines no longer cost (a composite priced before its resources' waste was "
                    "counted, or changed since). Closing after an edit prices them from their resources.")
                    .arg(MoneyFigureText(net, QStringLiteral("Standard")),
                         MoneyFigureText(billNet.Amount(), QStringLiteral("Standard")))
                    .arg(differing);
    return said.join(QLatin1Char(' '));
}

ResAnalysisModel::RowsMoney ResAnalysisModel::DetailMoney() const {
    using namespace detailcol;
    RowsMoney money;
    for (int r = 0; r < DetailRows(); ++r) {
        if (PriceDefaulted(r)) continue; // no price: no money
        const double quantity = NumericOrZeroFormatted(DetailArray->Value(r, BuyQty));
        const double rate = NumericOrZeroFormatted(DetailArray->Value(r, ItemRate));
        money.rounded += itemamount::ItemMoney(quantity, rate);
        money.unrounded.Add({quantity, rate});
    }
    return money;
}

bool ResAnalysisModel::BillNet(itemamount::Money* net) {
    double amount = 0, gross = 0;
    if (!ItemTotals(&amount, &gross)) return false;
    *net = itemNet_;
    return true;
}

QString ResAnalysisModel::DifferenceNote(const QString& these, const QString& one,
                                         std::optional<itemamount::Money> shown,
                                         itemamount::Money unrounded) {
    using itemamount::Money;
    Money bill;
    if (!BillNet(&bill)) return {};
    const Money exact = unrounded;
    const Money lines = shown.value_or(exact);
    if (lines == bill || !bill.Counts() || !exact.Counts() || !lines.Counts()) return {};
    const auto money = [](Money amount) { return itemamount::Format(amount, QStringLiteral("#,##0.00")); };
    // Each side's part of the difference: what its own rounding made of the lines' unrounded money.
    const auto change = [&](Money part, const QString& whose) {
        return part < Money() ? "takes " + money(-part) + " off " + whose
                              : "adds " + money(part) + " to " + whose;
    };
    QStringList causes;
    if (const Money part = bill - exact; !part.IsZero())
        causes << "the bill rounds each item's rate to the penny before its quantity multiplies it, which " +
                      change(part, QStringLiteral("the bill's figure"));
    if (const Money part = lines - exact; !part.IsZero())
        causes << "each " + one + " here rounds its whole quantity at its rate to the penny once, which " +
                      change(part, "the " + one + "s' figure");
    return these + QStringLiteral(" come to ") + money(lines) +
           QStringLiteral(" where the bill's resourced items come to ") + money(bill) +
           (shown ? ". Unrounded, the " + one + "s come to " + money(exact) : QString()) +
           (causes.isEmpty() ? QString() : QStringLiteral(": ") + causes.join(QStringLiteral("; "))) +
           QStringLiteral(".");
}

bool ResAnalysisModel::ItemTotals(double* net, double* gross,
                                  QHash<qint64, std::pair<double, double>>* items) {
    // Each line's net and gross summed over the rows it explodes into (a resource line has one), each row
    // worked out in the rate build-up's order of operations, an empty number counting as it counts there.
    const QString row = QStringLiteral(
        "Nz(t.ReqQuantity, 0) * (1 + Nz(t.Waste, 0) / 100.0) * (1 + Nz(t.Adjust, 0) / 100.0) * "
        "(Nz(t.BuyRate, "
        "0) / (CASE WHEN t.SupplyQuant IS NULL OR t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant END)) * "
        "(1 - Nz(t.Discount, 0) / 100.0)");
    const QString sql =
        QStringLiteral("SELECT t.BillID, %1, SUM(%2), SUM(%2 * (1 + Nz(t.Profits, 0) / 100.0)) "
                       "FROM tblRatesTemp AS t INNER JOIN tblMainData AS m ON t.BillID = "
                       "m.ItemID GROUP BY t.BillID, t.ItemID ORDER BY t.BillID, t.ItemID")
            .arg(QString::fromLatin1(kActualQuantity), row);
    jet::Reader rs;
    if (rs.Open(sql, con_) != 0) {
        LastErrorText = rs.LastError().description;
        return false;
    }
    // Added in whole pence, as the bill's own totals are.
    itemamount::Money netSum, grossSum;
    QHash<qint64, std::pair<itemamount::Money, itemamount::Money>> itemSums;
    QVariant item, quantity;
    ItemRateSum rate;
    const auto addItem = [&] {
        if (IsNull(quantity)) return; // an item whose quantity is no number adds nothing
        const itemamount::Money itemNet = itemamount::ItemMoney(quantity.toDouble(), rate.NetValue());
        const itemamount::Money itemGross = itemamount::ItemMoney(quantity.toDouble(), rate.GrossValue());
        netSum += itemNet;
        grossSum += itemGross;
        if (items) {
            auto& sums = itemSums[item.toLongLong()];
            sums.first += itemNet;
            sums.second += itemGross;
        }
    };
    // The rows come in item order: an item's lines follow one another.
    bool first = true;
    while (rs.Next()) {
        const QVariant id = rs.Value(0);
        if (first || id != item) {
            if (!first) addItem();
            first = false;
            item = id;
            quantity = rs.Value(1);
            rate = ItemRateSum();
        }
        rate.Add(NumberOr(rs.Value(2), 0), NumberOr(rs.Value(3), 0));
    }
    if (!first) addItem();
    if (rs.LastError().number != 0) {
        LastErrorText = rs.LastError().description;
        return false;
    }
    *net = netSum.Amount();
    *gross = grossSum.Amount();
    itemNet_ = netSum;
    itemGross_ = grossSum;
    if (items)
        for (auto it = itemSums.cbegin(); it != itemSums.cend(); ++it)
            (*items)[it.key()] = {it->first.Amount(), it->second.Amount()};
    return true;
}

void ResAnalysisModel::FillLowerLevel(int level, const QString& cat1, const QString& cat2) {
    std::vector<CategorySums> cats;
    double netAbove = 0, grossAbove = 0;
    if (!CategoryFigures(level, cat1, cat2, &cats, &netAbove, &grossAbove)) {
        SummaryArray->ReDim(1, 0, 1, 5);
        return;
    }
    const int n = int(cats.size());
    SummaryArray->ReDim(1, n, 1, 5);
    const QString fixed = QStringLiteral("Fixed");
    for (int r = 1; r <= n; ++r) {
        const CategorySums& c = cats[size_t(r - 1)];
        SummaryArray->SetValue(r, sumcol::Description, c.category);
        const double poc = Poc(c.exactNet, c.exactGross);
        SummaryArray->SetValue(r, sumcol::NetTotal, CategoryText(c.net, c.netMoney));
        SummaryArray->SetValue(r, sumcol::POC, std::isfinite(poc) ? vb::Format(poc, fixed) : QString());
        SummaryArray->SetValue(r, sumcol::MCD, ShareCell(vb::Round(Mcd(c.exactNet, c.exactGross), 2)));
        SummaryArray->SetValue(r, sumcol::GrossTotal, CategoryText(c.gross, c.grossMoney));
    }
}

void ResAnalysisModel::ResSummary2(const QString& cat1) {
    FillLowerLevel(2, cat1, {});
}

void ResAnalysisModel::ResSummary3(const QString& cat1, const QString& cat2) {
    FillLowerLevel(3, cat1, cat2);
}

void ResAnalysisModel::DrillDown(int row) {
    if (intSummaryLevel >= 3 || !SummaryArray->InRange(row, sumcol::Description)) return;
    const QVariant d = SummaryArray->Value(row, sumcol::Description);
    strCatPath[size_t(intSummaryLevel)] = IsNull(d) ? QString() : d.toString();
    ++intSummaryLevel;
    if (intSummaryLevel == 2)
        ResSummary2(strCatPath[1]);
    else
        ResSummary3(strCatPath[1], strCatPath[2]);
}

void ResAnalysisModel::RefreshSummary() {
    // The top level writes the edits into the work table and works out the contract value; a lower level
    // shown is then listed again from it.
    ResSummary1();
    if (intSummaryLevel == 2)
        ResSummary2(strCatPath[1]);
    else if (intSummaryLevel == 3)
        ResSummary3(strCatPath[1], strCatPath[2]);
}

bool ResAnalysisModel::SummaryTool(const QString& key) {
    if (key == QLatin1String("tTop") || key == QLatin1String("tUpdateBill")) {
        intSummaryLevel = 1;
        ResSummary1();
    } else if (key == QLatin1String("tUp")) {
        if (--intSummaryLevel < 1) {
            intSummaryLevel = 1;
        } else if (intSummaryLevel == 1) {
            ResSummary1();
        } else {
            ResSummary2(strCatPath[1]);
        }
    } else {
        return false;
    }
    return true;
}

bool ResAnalysisModel::CheckSummaryEdit(int row, int col, const QString& text) const {
    double poc = 0, mcd = 0, net = 0;
    const std::optional<double> typed = vb::ReadTypedNumber(text);
    if (typed) (col == sumcol::POC ? poc : mcd) = *typed;
    bool ok =
        col == sumcol::POC ? typed.has_value() : HeldCellNumber(SummaryArray->Value(row, sumcol::POC), &poc);
    ok = ok && (col == sumcol::MCD ? typed.has_value()
                                   : HeldCellNumber(SummaryArray->Value(row, sumcol::MCD), &mcd));
    // A percentage that leaves no gross, or no net to take it from, has nothing to divide by.
    if (ok) {
        net = CellOrZero(SummaryArray->Value(row, sumcol::NetTotal));
        ok = net != 0 && !(col == sumcol::POC && poc == -100) && !(col == sumcol::MCD && mcd == 100);
    }
    if (!ok) {
        const QString caption = QString::fromLatin1(SummaryColumns()[size_t(col - 1)].caption);
        const QString what = SummaryArray->Value(row, sumcol::Description).toString().trimmed();
        ui::MsgBox(InvalidValueText("the " + caption + (what.isEmpty() ? QString() : " of " + what), text,
                                    SummaryArray->Value(row, col).toString(),
                                    typed ? QStringLiteral("leaves nothing to work the totals from")
                                          : QStringLiteral("is not a number")),
                   ui::vbExclamation, QStringLiteral("Dunvary"));
    }
    return ok;
}

void ResAnalysisModel::UpdateSummary(int row, int col, const QString& text) {
    grid::XArrayDB& a = *SummaryArray;
    const double net = CellOrZero(a.Value(row, sumcol::NetTotal));
    const std::optional<double> number = vb::ReadTypedNumber(text);
    if (!number) return;
    const double typed = *number;
    // Held as the number read, which every later reading of the cell takes alike.
    a.SetValue(row, col, typed);
    if (col == sumcol::POC) {
        const double gross = net * (1 + typed / 100);
        a.SetValue(row, sumcol::GrossTotal, gross);
        a.SetValue(row, sumcol::MCD, 100 * (gross - net) / gross);
    } else if (col == sumcol::MCD) {
        const double gross = net / (1 - typed / 100);
        a.SetValue(row, sumcol::GrossTotal, gross);
        a.SetValue(row, sumcol::POC, 100 * (gross / net - 1));
    } else {
        return;
    }
    // Both percentages of the row, into the three tables together.
    percentsEdited_ = true;
    {
        jet::Transaction tx(con_);
        bool ok = tx.BeginResult() == 0;
        for (const char* table : {"tblRatesTemp", "tblResources", "tblRates"})
            ok = ok && UpdateTablePoc(QString::fromLatin1(table), intSummaryLevel, row) == 0;
        for (const char* table : {"tblRatesTemp", "tblResources", "tblRates"})
            ok = ok && UpdateTableMcd(QString::fromLatin1(table), intSummaryLevel, row) == 0;
        if (ok) tx.Commit();
    }
    // The list below the top keeps its level; the contract value follows the percentages just written.
    if (intSummaryLevel == 1) {
        ResSummary1();
    } else {
        if (intSummaryLevel == 2) ResSummary2(strCatPath[1]);
        RefreshContractValue();
    }
}

int ResAnalysisModel::UpdateTablePoc(const QString& table, int level, int row) {
    return UpdateTablePercent(table, level, row, "Profits", sumcol::POC);
}

int ResAnalysisModel::UpdateTableMcd(const QString& table, int level, int row) {
    if (!TableExists(table, con_)) return 0;
    // Older bills lack the column: it is added once.
    bool has = false;
    for (const jet::ColumnInfo& c : jet::Catalog(con_).Columns(table))
        has = has || c.name.compare(QLatin1String("MCD"), Qt::CaseInsensitive) == 0;
    if (!has)
        if ((LastDbResult =
                 AddTableColumn(con_, table, QStringLiteral("[MCD]"), QStringLiteral("DOUBLE"), 0)))
            return LastDbResult;
    return UpdateTablePercent(table, level, row, "MCD", sumcol::MCD);
}

int ResAnalysisModel::UpdateTablePercent(const QString& table, int level, int row, const char* column,
                                         int cell) {
    if (!TableExists(table, con_)) return 0;
    const QVariant v = SummaryArray->Value(row, cell);
    double value = 0;
    if (!HeldCellNumber(v, &value)) return 0;
    // The cell's value as its text carries it (15 significant digits).
    if (v.typeId() == QMetaType::Double) value = QString::number(value, 'g', 15).toDouble();
    const QVariant d = SummaryArray->Value(row, sumcol::Description);
    const QString category = IsNull(d) ? QString() : d.toString();
    QStringList match;
    QVariantList params{value};
    const QString path[] = {level >= 2 ? strCatPath[1] : category, level >= 3 ? strCatPath[2] : category,
                            category};
    for (int l = 1; l <= std::clamp(level, 1, 3); ++l) {
        match << PathMatch(QStringLiteral("Cat%1").arg(l));
        params << path[l - 1] << path[l - 1];
    }
    const QString sql = QStringLiteral("UPDATE %1 SET [%2] = ? WHERE %3")
                            .arg(table, QString::fromLatin1(column), match.join(QStringLiteral(" AND ")));
    return con_->Execute(sql, params);
}

QString ResAnalysisModel::SummaryText(int row, int col) const {
    const QVariant v = SummaryArray->Value(row, col);
    if (col == sumcol::Description) return IsNull(v) ? QString() : v.toString();
    const bool money = col == sumcol::NetTotal || col == sumcol::GrossTotal;
    // Money held as text was formatted from its pence, or is words: shown as it stands.
    if (money && v.typeId() == QMetaType::QString) return v.toString();
    double d = 0;
    if (!HeldCellNumber(v, &d)) return IsNull(v) ? QString() : v.toString();
    if (money) return MoneyFigureText(d, QStringLiteral("Fixed"));
    // A share of money too large to count is no figure.
    return std::isfinite(d) ? vb::Format(d, QStringLiteral("Fixed")) : QString();
}

QString ResAnalysisModel::ContractText(int row, int col) const {
    const QVariant v = ContractArray->Value(row, col);
    if (col == 1) return IsNull(v) ? QString() : v.toString();
    if (IsNull(v)) return QString();
    return v.typeId() == QMetaType::QString ? v.toString()
                                            : MoneyFigureText(v.toDouble(), QStringLiteral("Fixed"));
}
