#include "calc/CompositeWalk.h"

#include "calc/CalcErrors.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <algorithm>
#include <set>

namespace {

const QString kWalkSource = QStringLiteral("CompositeTree");
constexpr int kErrWalkNull = 94;

CompositeWalk::Line ReadBuildUpLine(const QVariant& sid, const QVariant& squant, const QVariant& flag) {
    CompositeWalk::Line line;
    line.composite = vb::IsNull(flag) || vb::IsTrue(flag);
    if (vb::IsNull(sid) || vb::IsNull(squant)) {
        line.fault = kErrWalkNull;
        return line;
    }
    line.component = sid.toInt();
    const std::optional<double> quantity = StoredFigure(squant);
    if (!quantity) line.fault = vb::kErrTypeMismatch;
    line.quantity = quantity.value_or(0);
    return line;
}

} // namespace

int CompositeWalk::Read(const jet::ConnectionPtr& con, CalcError* err) {
    lines_.clear();
    names_.clear();
    if (int rc = CheckConnection(con, err, kWalkSource)) return rc;
    // Read once from the first row to the last: the rows are not kept beside what is made of them.
    if (TableExists(QStringLiteral("tblComposites"), con)) {
        jet::Reader rs;
        if (rs.Open(QStringLiteral("SELECT ResID, Description FROM tblComposites"), con) != 0)
            return Fail(err, kWalkSource, rs.LastError());
        while (rs.Next()) {
            const QVariant id = rs.Value(0);
            if (!vb::IsNull(id) && !names_.contains(id.toInt()))
                names_.insert(id.toInt(), rs.Value(1).toString().trimmed());
        }
        if (rs.LastError().number != 0) return Fail(err, kWalkSource, rs.LastError());
    }
    jet::Reader rs;
    if (rs.Open(QStringLiteral("SELECT DID, SID, Squant, Composite FROM tblCompBuild"), con) != 0)
        return Fail(err, kWalkSource, rs.LastError());
    while (rs.Next()) {
        const QVariant did = rs.Value(0);
        if (vb::IsNull(did)) continue;
        lines_[did.toInt()].push_back(ReadBuildUpLine(rs.Value(1), rs.Value(2), rs.Value(3)));
    }
    return rs.LastError().number != 0 ? Fail(err, kWalkSource, rs.LastError()) : 0;
}

const std::vector<CompositeWalk::Line>& CompositeWalk::LinesOf(qint32 composite) const {
    static const std::vector<Line> none;
    const auto found = lines_.find(composite);
    return found == lines_.end() ? none : found->second;
}

QString CompositeWalk::Name(qint32 composite) const {
    const QString name = names_.value(composite);
    return name.isEmpty() ? QStringLiteral("composite %1").arg(composite) : name;
}

std::vector<qint32> CompositeWalk::UsersOf(qint32 component, bool composite) const {
    // Who holds a line of each component, built once for the whole climb.
    std::unordered_map<qint32, std::set<qint32>> resourceUsers, compositeUsers;
    for (const auto& [did, lines] : lines_)
        for (const Line& line : lines)
            if (line.fault != kErrWalkNull)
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

int CompositeWalk::Walk(qint32 composite, double quantity, const ResourceVisit& visit, CalcError* err) const {
    return Walk(composite, quantity, visit, {}, err);
}

int CompositeWalk::Walk(qint32 composite, double quantity, const ResourceVisit& visit,
                        const CompositeVisit& enter, CalcError* err) const {
    std::vector<qint32> path;
    return WalkFrom(composite, quantity, visit, enter, err, path);
}

int CompositeWalk::WalkFrom(qint32 composite, double quantity, const ResourceVisit& visit,
                            const CompositeVisit& enter, CalcError* err, std::vector<qint32>& path) const {
    if (std::find(path.begin(), path.end(), composite) != path.end())
        return Fail(err, kWalkSource, kErrCompositeContainsItself, Name(composite) + " is built from itself");
    path.push_back(composite);
    for (const Line& line : LinesOf(composite)) {
        if (line.fault == kErrWalkNull)
            return Fail(err, kWalkSource, kErrWalkNull,
                        "A build-up line of " + Name(composite) + " has no component or no quantity");
        if (line.fault != 0)
            return Fail(err, kWalkSource, line.fault,
                        "The quantity of a build-up line of " + Name(composite) + " is not a number");
        const double lineQuantity = quantity * line.quantity;
        int rc = 0;
        if (!line.composite)
            rc = visit(line.component, lineQuantity, composite);
        else if (!enter || (rc = enter(line.component, lineQuantity, composite)) == 0)
            rc = WalkFrom(line.component, lineQuantity, visit, enter, err, path);
        else if (rc == kPassOver)
            rc = 0;
        if (rc != 0) return rc;
    }
    path.pop_back();
    return 0;
}
