#include "rates/CompositeTree.h"

#include "calc/CalcErrors.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const QString kTreeSource = QStringLiteral("CompositeTree");
constexpr int kErrTreeNull = 94;

CompositeTree::Line ReadLine(const QVariant& sid, const QVariant& squant, const QVariant& flag) {
    CompositeTree::Line line;
    line.composite = vb::IsNull(flag) || vb::IsTrue(flag);
    if (vb::IsNull(sid) || vb::IsNull(squant)) {
        line.fault = kErrTreeNull;
        return line;
    }
    line.component = sid.toInt();
    const std::optional<double> quantity = StoredFigure(squant);
    if (!quantity) line.fault = vb::kErrTypeMismatch;
    line.quantity = quantity.value_or(0);
    return line;
}

} // namespace

int CompositeTree::Read(const jet::ConnectionPtr& con, CalcError* err) {
    lines_.clear();
    names_.clear();
    if (int rc = CheckConnection(con, err, kTreeSource)) return rc;
    if (TableExists(QStringLiteral("tblComposites"), con)) {
        jet::RecordsetPtr rs = jet::Recordset::Create();
        if (rs->Open(QStringLiteral("SELECT ResID, Description FROM tblComposites"), con, true) != 0)
            return FailRecordset(err, kTreeSource, rs);
        for (; !rs->Eof(); rs->MoveNext())
            if (!vb::IsNull(rs->Value(0)) && !names_.contains(rs->Value(0).toInt()))
                names_.insert(rs->Value(0).toInt(), rs->Value(1).toString().trimmed());
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT DID, SID, Squant, Composite FROM tblCompBuild"), con, true) != 0)
        return FailRecordset(err, kTreeSource, rs);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant did = rs->Value(0);
        if (vb::IsNull(did)) continue;
        lines_[did.toInt()].push_back(ReadLine(rs->Value(1), rs->Value(2), rs->Value(3)));
    }
    return 0;
}

const std::vector<CompositeTree::Line>& CompositeTree::LinesOf(qint32 composite) const {
    static const std::vector<Line> none;
    const auto found = lines_.find(composite);
    return found == lines_.end() ? none : found->second;
}

QString CompositeTree::Name(qint32 composite) const {
    const QString name = names_.value(composite);
    return name.isEmpty() ? QStringLiteral("composite %1").arg(composite) : name;
}

std::vector<qint32> CompositeTree::UsersOf(qint32 component, bool composite) const {
    // Who holds a line of each component, built once for the whole climb.
    std::unordered_map<qint32, std::set<qint32>> resourceUsers, compositeUsers;
    for (const auto& [did, lines] : lines_)
        for (const Line& line : lines)
            if (line.fault != kErrTreeNull)
                (line.composite ? compositeUsers : resourceUsers)[line.component].insert(did);
    std::vector<qint32> users;
    std::set<qint32> seen;
    const auto addLevel = [&](const std::set<qint32>& holders) {
        for (qint32 did : holders)
            if (seen.insert(did).second) users.push_back(did);
    };
    const auto& firstLevel = composite ? compositeUsers : resourceUsers;
    if (const auto found = firstLevel.find(component); found != firstLevel.end()) addLevel(found->second);
    for (size_t i = 0; i < users.size(); ++i)
        if (const auto found = compositeUsers.find(users[i]); found != compositeUsers.end())
            addLevel(found->second);
    return users;
}

int CompositeTree::Walk(qint32 composite, double quantity, const ResourceVisit& visit, CalcError* err) const {
    return Walk(composite, quantity, visit, {}, err);
}

int CompositeTree::Walk(qint32 composite, double quantity, const ResourceVisit& visit,
                        const CompositeVisit& enter, CalcError* err) const {
    std::vector<qint32> path;
    return WalkFrom(composite, quantity, visit, enter, err, path);
}

int CompositeTree::WalkFrom(qint32 composite, double quantity, const ResourceVisit& visit,
                            const CompositeVisit& enter, CalcError* err, std::vector<qint32>& path) const {
    if (std::find(path.begin(), path.end(), composite) != path.end())
        return Fail(err, kTreeSource, kErrCompositeContainsItself, Name(composite) + " is built from itself");
    path.push_back(composite);
    for (const Line& line : LinesOf(composite)) {
        if (line.fault == kErrTreeNull)
            return Fail(err, kTreeSource, kErrTreeNull,
                        "A build-up line of " + Name(composite) + " has no component or no quantity");
        if (line.fault != 0)
            return Fail(err, kTreeSource, line.fault,
                        "The quantity of a build-up line of " + Name(composite) + " is not a number");
        const double lineQuantity = quantity * line.quantity;
        int rc = 0;
        if (!line.composite)
            rc = visit(line.component, lineQuantity, composite);
        else if (!enter || (rc = enter(line.component, lineQuantity, composite)) == 0)
            rc = WalkFrom(line.component, lineQuantity, visit, enter, err, path);
        if (rc != 0) return rc;
    }
    path.pop_back();
    return 0;
}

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
