#include "rates/clsGeneral.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kErrInvalidUseOfNull = 94;
const QString kSource = QStringLiteral("clsGeneral");

int NullFailure(CalcError* err) {
    return Fail(err, kSource, kErrInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

int OverflowFailure(CalcError* err) {
    return Fail(err, kSource, vb::kErrOverflow, QStringLiteral("Overflow"));
}

// A field's value as a number: Null fails (94), a text that is no number fails (13).
int ToDouble(const QVariant& v, double* out, CalcError* err) {
    if (IsNull(v)) return NullFailure(err);
    if (v.typeId() == QMetaType::QString) {
        int conversion = 0;
        *out = vb::CDblFormatted(v.toString(), &conversion);
        if (conversion != 0) return Fail(err, kSource, conversion, QStringLiteral("Type mismatch"));
        return 0;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok ? 0 : Fail(err, kSource, vb::kErrTypeMismatch, QStringLiteral("Type mismatch"));
}

} // namespace

void clsGeneral::SetRs(const jet::RecordsetPtr& rs) {
    rs_ = rs;
    resources_.reset();
}

void clsGeneral::SetCon(const jet::ConnectionPtr& con) {
    con_ = con;
    build_.clear();
    EnsureBuildIndex();
}

int clsGeneral::CompTotal(CalcError* err) {
    net_ = 0;
    gross_ = 0;
    path_.clear();
    const int rc = AddCompositeLines(id_, quant_, err);
    path_.clear();
    return rc;
}

int clsGeneral::AddCompositeLines(qint32 id, double quantity, CalcError* err) {
    if (std::find(path_.begin(), path_.end(), id) != path_.end())
        return Fail(err, kSource, kErrCompositeContainsItself,
                    QStringLiteral("Composite %1 contains itself").arg(id));
    const std::vector<Line>* lines = Lines(id, err);
    if (!lines) return err ? err->number : LastDbResult;
    path_.push_back(id);
    for (const Line& line : *lines) {
        double squant = 0;
        if (int rc = ToDouble(line.quantity, &squant, err)) return rc;
        if (IsNull(line.component)) return NullFailure(err);
        const qint32 component = line.component.toInt();
        const double lineQuantity = quantity * squant;
        if (line.composite) {
            if (int rc = AddCompositeLines(component, lineQuantity, err)) return rc;
            continue;
        }
        ResourcePrice price;
        if (int rc = GetResourceValue(component, &price, err)) return rc;
        const RateFormula cost = BuildUpLineCost(lineQuantity, price);
        const double net = net_ + cost.net;
        const double gross = gross_ + cost.gross;
        if (!std::isfinite(net) || !std::isfinite(gross)) return OverflowFailure(err);
        net_ = net;
        gross_ = gross;
    }
    path_.pop_back();
    return 0;
}

const std::vector<clsGeneral::Line>* clsGeneral::Lines(qint32 id, CalcError* err) {
    if (const auto found = build_.find(id); found != build_.end()) return &found->second;
    if (!con_ || !con_->IsOpen()) {
        LastDbResult = FailObjectNotSet(err, kSource);
        return nullptr;
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = rs->Open(QStringLiteral("SELECT SID, Squant, Composite FROM tblCompBuild WHERE DID = ?"),
                            {id}, con_, true);
    if (LastDbResult != 0) {
        FailRecordset(err, kSource, rs);
        return nullptr;
    }
    std::vector<Line> lines;
    lines.reserve(rs->RecordCount());
    for (; !rs->Eof(); rs->MoveNext())
        lines.push_back({rs->Value(0), rs->Value(1), IsNull(rs->Value(2)) || IsTrue(rs->Value(2))});
    // Elements of this map stay where they are as it grows, so walks further up keep their lines.
    return &build_.emplace(id, std::move(lines)).first->second;
}

int clsGeneral::ReadResources(CalcError* err) {
    if (!rs_ || !rs_->IsOpen()) return FailObjectNotSet(err, kSource);
    const int id = rs_->FieldIndex(QStringLiteral("ResID"));
    const int cost = rs_->FieldIndex(QStringLiteral("SupplyCost"));
    const int quant = rs_->FieldIndex(QStringLiteral("SupplyQuant"));
    const int profits = rs_->FieldIndex(QStringLiteral("Profits"));
    // Files made before resources had percentages of their own price them without.
    const int waste = rs_->FieldIndex(QStringLiteral("Waste"));
    const int adjust = rs_->FieldIndex(QStringLiteral("Adjust"));
    const int discount = rs_->FieldIndex(QStringLiteral("Discount"));
    const auto optional = [this](int field) { return field < 0 ? QVariant() : rs_->Value(field); };
    if (id < 0 || cost < 0 || quant < 0 || profits < 0)
        return Fail(err, kSource, jet::kErrItemNotFound,
                    QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                   "name or ordinal."));
    QHash<qint64, Resource> map;
    map.reserve(rs_->RecordCount());
    for (rs_->MoveFirst(); !rs_->Eof(); rs_->MoveNext()) {
        const QVariant key = rs_->Value(id);
        if (IsNull(key)) continue;
        // The first row of a number is the one a search from the top finds.
        map.insert(key.toLongLong(), Resource{rs_->Value(cost), rs_->Value(quant), rs_->Value(profits),
                                              optional(waste), optional(adjust), optional(discount)});
    }
    resources_ = std::move(map);
    return 0;
}

int clsGeneral::GetResourceValue(qint32 id, ResourcePrice* price, CalcError* err) {
    *price = ResourcePrice{};
    if (!resources_)
        if (int rc = ReadResources(err)) return rc;
    const auto found = resources_->constFind(id);
    if (found == resources_->constEnd()) return 0;
    double cost = 0;
    if (int rc = ToDouble(found->supplyCost, &cost, err)) return rc;
    // An empty supply quantity, or one too small to divide by, counts as one.
    double supply = 1;
    if (!IsNull(found->supplyQuant) && ToDouble(found->supplyQuant, &supply, nullptr) != 0) supply = 1;
    price->unitRate = cost / SafeDivisor(supply);
    // An empty percentage counts 0, as a rate line counts it.
    const std::pair<const QVariant*, double*> percentages[] = {{&found->profits, &price->profits},
                                                               {&found->waste, &price->waste},
                                                               {&found->adjust, &price->adjust},
                                                               {&found->discount, &price->discount}};
    for (const auto& [value, into] : percentages)
        if (!IsNull(*value))
            if (int rc = ToDouble(*value, into, err)) return rc;
    return 0;
}

// The build-up is read one composite at a time by DID; files made before that column had an index get one
// the first time a calculator meets them.
void clsGeneral::EnsureBuildIndex() {
    static QSet<QString> done;
    if (!con_ || !con_->IsOpen() || done.contains(con_->Path())) return;
    if (!TableExists(QStringLiteral("tblCompBuild"), con_)) return;
    done.insert(con_->Path());
    con_->Execute(QStringLiteral("CREATE INDEX ix_tblCompBuild_DID ON tblCompBuild (DID)")); // may exist
}

int clsGeneral::Let(const QVariant& value, double& field) {
    double v = 0;
    if (int rc = ToDouble(value, &v, nullptr)) return rc;
    if (!std::isfinite(v)) return vb::kErrTypeMismatch;
    field = v;
    return 0;
}

QString clsGeneral::PercentOfNet(double value) const {
    return vb::Format(net_ == 0 ? 0.0 : value / net_ * 100, QStringLiteral("Fixed"));
}

QString clsGeneral::Profits() const {
    return PercentOfNet(gross_ - net_);
}

QString clsGeneral::Mcd() const {
    const double mcd = (net_ == 0 || gross_ == 0) ? 0.0 : (gross_ - net_) / gross_ * 100;
    return vb::Format(mcd, QStringLiteral("Fixed"));
}
