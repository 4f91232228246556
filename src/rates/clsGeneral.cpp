/*
 * Costs a quantity of one composite and derives percentages from the totals. CompTotal fills two
 * caches on demand, the tree from the connection and the resource rows from the recordset, then
 * lets the tree do the costing with a callback that prices a resource from the cached rows. Each
 * of the two setters drops its own cache and leaves the other.
 */
#include "rates/clsGeneral.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <cmath>

namespace {

constexpr int kErrInvalidUseOfNull = 94;
const QString kSource = QStringLiteral("clsGeneral");

// A field's value as a number: Null fails (94), a text that is no number fails (13).
int ToDouble(const QVariant& v, double* out, CalcError* err) {
    if (IsNull(v)) return Fail(err, kSource, kErrInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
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
    tree_.reset();
}

int clsGeneral::CompTotal(CalcError* err) {
    net_ = 0;
    gross_ = 0;
    if (!tree_) {
        CompositeTree tree;
        // Read into a local first: a failed read leaves tree_ empty, so the next costing tries
        // again.
        if (int rc = tree.Read(con_, err)) return rc;
        tree_ = std::move(tree);
    }
    if (!resources_) {
        if (!rs_ || !rs_->IsOpen()) return FailObjectNotSet(err, kSource);
        resources_ = ReadResourceRows(rs_);
    }
    // A resource that the rows do not hold costs nothing.
    const auto price = [this](qint32 resource, qint32, ResourcePrice* p, CalcError* e) {
        const auto found = resources_->constFind(resource);
        if (found == resources_->constEnd()) {
            *p = ResourcePrice{};
            return 0;
        }
        return ReadResourcePrice(*found, p, e);
    };
    return tree_->Cost(id_, quant_, price, &net_, &gross_, err);
}

int clsGeneral::Let(const QVariant& value, double& field) {
    double v = 0;
    if (int rc = ToDouble(value, &v, nullptr)) return rc;
    // An infinity or NaN would spoil the percentage later made from the field, which is assigned
    // only after both checks.
    if (!std::isfinite(v)) return vb::kErrTypeMismatch;
    field = v;
    return 0;
}

QString clsGeneral::PercentOfNet(double value) const {
    return vb::Format(net_ == 0 ? 0.0 : value / net_ * 100, QStringLiteral("Fixed"));
}

QString clsGeneral::Profits() const {
    // With net 80 and gross 100 this gives 25.00, while Mcd gives 20.00: the same difference of
    // 20, divided by the net here and by the gross there.
    return PercentOfNet(gross_ - net_);
}

QString clsGeneral::Mcd() const {
    const double mcd = (net_ == 0 || gross_ == 0) ? 0.0 : (gross_ - net_) / gross_ * 100;
    return vb::Format(mcd, QStringLiteral("Fixed"));
}
