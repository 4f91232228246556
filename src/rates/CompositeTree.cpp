#include "rates/CompositeTree.h"

#include "calc/CalcErrors.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <cmath>
#include <tuple>

namespace {

const QString kTreeSource = QStringLiteral("CompositeTree");
constexpr int kErrTreeNull = 94;

} // namespace

int CompositeTree::Cost(qint32 composite, double quantity, const PriceLookup& price, double* net,
                        double* gross, CalcError* err) const {
    double sumNet = 0, sumGross = 0;
    const int rc = Walk(
        composite, quantity,
        [&](qint32 resource, double lineQuantity, qint32 holder) {
            ResourcePrice p;
            if (int priced = price(resource, holder, &p, err)) return priced;
            const RateFormula cost = BuildUpLineCost(lineQuantity, p);
            sumNet += cost.net;
            sumGross += cost.gross;
            if (!std::isfinite(sumNet) || !std::isfinite(sumGross))
                return Fail(err, kTreeSource, vb::kErrOverflow, QStringLiteral("Overflow"));
            return 0;
        },
        err);
    if (rc != 0) return rc;
    if (!FitsMoney(sumNet) || !FitsMoney(sumGross))
        return Fail(err, kTreeSource, vb::kErrOverflow,
                    "The cost of " + Name(composite) + " comes to more money than a bill can hold (" +
                        MoneyLimitText() + ")");
    *net = sumNet;
    *gross = sumGross;
    return 0;
}

int ReadResourcePrice(const ResourceFields& fields, ResourcePrice* price, CalcError* err) {
    *price = ResourcePrice{};
    // Named only when refused: a walk reads the same resources many times over.
    const auto name = [&fields] {
        const QString description = fields.description.toString().trimmed();
        return description.isEmpty() ? QStringLiteral("resource %1").arg(fields.id) : description;
    };
    if (vb::IsNull(fields.supplyCost))
        return Fail(err, kTreeSource, kErrTreeNull, name() + " has no supply cost");
    const auto figure = [&](const QVariant& value, const char* what, double whenEmpty, double* into) -> int {
        if (vb::IsNull(value)) {
            *into = whenEmpty;
            return 0;
        }
        const std::optional<double> number = StoredFigure(value);
        if (number) {
            *into = *number;
            return 0;
        }
        return Fail(err, kTreeSource, vb::kErrTypeMismatch,
                    NotANumberText(QString::fromLatin1(what), name(), value));
    };
    double cost = 0, supply = 1;
    if (int rc = figure(fields.supplyCost, "supply cost", 0, &cost)) return rc;
    // An empty supply quantity, or one that is no number, counts as one, as the rate line's does.
    if (figure(fields.supplyQuant, "supply quantity", 1, &supply) != 0) supply = 1;
    price->unitRate = cost / SafeDivisor(supply);
    const std::tuple<const QVariant*, const char*, double*> percentages[] = {
        {&fields.waste, "waste", &price->waste},
        {&fields.adjust, "adjustment", &price->adjust},
        {&fields.discount, "discount", &price->discount},
        {&fields.profits, "profit", &price->profits}};
    for (const auto& [value, what, into] : percentages)
        if (int rc = figure(NoPercentage(*value) ? QVariant() : *value, what, 0, into)) return rc;
    return 0;
}

QHash<qint64, ResourceFields> ReadResourceRows(const jet::RecordsetPtr& rs) {
    QHash<qint64, ResourceFields> rows;
    if (!rs || !rs->IsOpen()) return rows;
    const auto field = [&](const char* name) { return rs->FieldIndex(QString::fromLatin1(name)); };
    const int id = field("ResID");
    const int columns[] = {field("Description"), field("SupplyCost"), field("SupplyQuant"), field("Waste"),
                           field("Adjust"),      field("Discount"),   field("Profits")};
    if (id < 0) return rows;
    const auto value = [&](int column) { return column < 0 ? QVariant() : rs->Value(column); };
    rows.reserve(rs->RecordCount());
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QVariant key = rs->Value(id);
        if (vb::IsNull(key) || rows.contains(key.toLongLong())) continue;
        rows.insert(key.toLongLong(), ResourceFields{key.toLongLong(), value(columns[0]), value(columns[1]),
                                                     value(columns[2]), value(columns[3]), value(columns[4]),
                                                     value(columns[5]), value(columns[6])});
    }
    return rows;
}
