/*
 * Loads the build-up lines of a document into a map keyed by composite, then answers from memory
 * which resources a composite comes down to and which composites use a component. Read must
 * succeed before the other methods mean anything, and it replaces what they see. Faulty lines are
 * kept with an error number instead of failing the read, so they stop only a walk that reaches
 * them. Walking down is recursive with a path that catches loops; climbing up works through a
 * growing list.
 */
#include "calc/CompositeWalk.h"

#include "calc/CalcErrors.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

const QString kWalkSource = QStringLiteral("CompositeTree");
constexpr int kErrWalkNull = 94;

CompositeWalk::Line ReadBuildUpLine(const QVariant& sid, const QVariant& squant, const QVariant& flag) {
    CompositeWalk::Line line;
    // Settled before the null test, so a line with a fault still knows whether it is a composite
    // line.
    line.composite = vb::IsNull(flag) || vb::IsTrue(flag);
    if (vb::IsNull(sid) || vb::IsNull(squant)) {
        line.fault = kErrWalkNull;
        return line;
    }
    line.component = sid.toInt();
    // A quantity that gives no figure is marked with the fault and held as 0, while the component
    // stays known, so UsersOf can still count the line.
    const std::optional<double> quantity = StoredFigure(squant);
    if (!quantity) line.fault = vb::kErrTypeMismatch;
    line.quantity = quantity.value_or(0);
    return line;
}

using Field = jet::Reader::Field;

// The range test guards the narrowing to qint32 that follows; an id outside it is left to the
// slower reading by value.
bool PlainWhole(const Field& f) {
    return f.kind == Field::Plain && f.type == Field::Integer &&
           f.integer >= std::numeric_limits<qint32>::min() && f.integer <= std::numeric_limits<qint32>::max();
}

// The line a row of whole ids, a stored number and a stored flag makes, read as stored, as ReadBuildUpLine
// reads their values; false for a row of any other kind, which it reads.
bool ReadStoredLine(const Field (&f)[4], CompositeWalk::Line* line) {
    const Field &sid = f[1], &squant = f[2], &flag = f[3];
    // Text and blob flags need the conversion rules of vb::IsTrue, so they are left to
    // ReadBuildUpLine. A false return further down may leave the line partly filled; Read then
    // discards it and makes a new one.
    if (flag.type == Field::Text || flag.type == Field::Blob) return false;
    // A yes/no column reads an empty flag as No; any other column's empty flag counts as a composite.
    line->composite = flag.type == Field::Null      ? flag.kind != Field::YesNo
                      : flag.type == Field::Integer ? flag.integer != 0
                                                    : flag.real != 0;
    const bool noSid = sid.type == Field::Null && sid.kind == Field::Plain;
    const bool noQuantity = squant.type == Field::Null && squant.kind == Field::Plain;
    if (noSid || noQuantity) {
        // With one of the two missing, the other must still be of a kind this function can judge,
        // otherwise the row goes to the slower reading.
        if ((!noSid && !PlainWhole(sid)) || (!noQuantity && squant.kind != Field::Plain)) return false;
        line->fault = kErrWalkNull;
        return true;
    }
    double quantity = 0;
    if (!PlainWhole(sid) || squant.kind != Field::Plain || !squant.Number(&quantity)) return false;
    line->component = qint32(sid.integer);
    // Infinity and NaN count as no number: the line gets fault 13 and quantity 0.
    if (!std::isfinite(quantity)) line->fault = vb::kErrTypeMismatch;
    line->quantity = std::isfinite(quantity) ? quantity : 0;
    return true;
}

} // namespace

int CompositeWalk::Read(const jet::ConnectionPtr& con, CalcError* err) {
    // Emptied before the connection is checked, so a failed Read never leaves the previous
    // document's tree. A failure later on can leave the rows read up to then, so the result has to
    // be tested.
    lines_.clear();
    names_.clear();
    if (int rc = CheckConnection(con, err, kWalkSource)) return rc;
    // Read once from the first row to the last: the rows are not kept beside what is made of them.
    if (TableExists(QStringLiteral("tblComposites"), con)) {
        // Descriptions serve only for naming, so a document without tblComposites is still read
        // and Name falls back to the number.
        jet::Reader rs;
        if (rs.Open(QStringLiteral("SELECT ResID, Description FROM tblComposites"), con) != 0)
            return Fail(err, kWalkSource, rs.LastError());
        while (rs.Next()) {
            const QVariant id = rs.Value(0);
            // When an id occurs twice, the first row's description is kept.
            if (!vb::IsNull(id) && !names_.contains(id.toInt()))
                names_.insert(id.toInt(), rs.Value(1).toString().trimmed());
        }
        // Next returns false both at the end and on a failure, so the last error has to tell them
        // apart.
        if (rs.LastError().number != 0) return Fail(err, kWalkSource, rs.LastError());
    }
    jet::Reader rs;
    if (rs.Open(QStringLiteral("SELECT DID, SID, Squant, Composite FROM tblCompBuild"), con) != 0)
        return Fail(err, kWalkSource, rs.LastError());
    Field fields[4];
    while (rs.Next()) {
        // Most rows hold whole ids and stored numbers, read without making values of them.
        rs.Fields(0, 4, fields);
        CompositeWalk::Line line;
        if (PlainWhole(fields[0]) && ReadStoredLine(fields, &line)) {
            lines_[qint32(fields[0].integer)].push_back(line);
            continue;
        }
        const QVariant did = rs.Value(0);
        // A row without a DID belongs to no composite and is dropped without an error.
        if (vb::IsNull(did)) continue;
        lines_[did.toInt()].push_back(ReadBuildUpLine(rs.Value(1), rs.Value(2), rs.Value(3)));
    }
    return rs.LastError().number != 0 ? Fail(err, kWalkSource, rs.LastError()) : 0;
}

const std::vector<CompositeWalk::Line>& CompositeWalk::LinesOf(qint32 composite) const {
    // Shared by all composites without lines, so a reference can be returned in every case.
    // References into the map hold only until the next Read.
    static const std::vector<Line> none;
    const auto found = lines_.find(composite);
    return found == lines_.end() ? none : found->second;
}

QString CompositeWalk::Name(qint32 composite) const {
    const QString name = names_.value(composite);
    return name.isEmpty() ? QStringLiteral("composite %1").arg(composite) : name;
}

std::vector<qint32> CompositeWalk::UsersOf(qint32 component, bool composite) const {
    // Who holds a line of each composite, for the climb, and who holds one of `component` itself: the
    // library's other resources need no list.
    std::unordered_map<qint32, std::vector<qint32>> holders;
    std::vector<qint32> firstLevel;
    for (const auto& [did, lines] : lines_)
        for (const Line& line : lines) {
            // Such a line may have no component and would then show the default 0, making its
            // composite a false user of id 0.
            if (line.fault == kErrWalkNull) continue;
            if (line.composite) holders[line.component].push_back(did);
            if (line.composite == composite && line.component == component) firstLevel.push_back(did);
        }
    std::vector<qint32> users;
    std::unordered_set<qint32> seen;
    // Sorting is needed because lines_ has no order of its own. The seen set lists a composite
    // once even when several routes lead to it, and also ends the climb when composites contain
    // each other.
    const auto addLevel = [&](std::vector<qint32>& level) {
        std::sort(level.begin(), level.end());
        for (qint32 did : level)
            if (seen.insert(did).second) users.push_back(did);
    };
    addLevel(firstLevel);
    // Goes by index because addLevel appends to users during the loop, which would invalidate
    // iterators. If 3 and 5 hold the component and 9 holds both, the list grows from 3, 5 to 3, 5,
    // 9.
    for (size_t i = 0; i < users.size(); ++i)
        if (const auto found = holders.find(users[i]); found != holders.end()) addLevel(found->second);
    return users;
}

int CompositeWalk::Walk(qint32 composite, double quantity, const ResourceVisit& visit, CalcError* err) const {
    return Walk(composite, quantity, visit, {}, err);
}

int CompositeWalk::Walk(qint32 composite, double quantity, const ResourceVisit& visit,
                        const CompositeVisit& enter, CalcError* err) const {
    // The path belongs to this one walk and starts empty, so no walk leaves state behind in the
    // object.
    std::vector<qint32> path;
    return WalkFrom(composite, quantity, visit, enter, err, path);
}

int CompositeWalk::WalkFrom(qint32 composite, double quantity, const ResourceVisit& visit,
                            const CompositeVisit& enter, CalcError* err, std::vector<qint32>& path) const {
    // The path holds only the composites above this one, not all those visited. Composite 2 may
    // therefore be reached from 1 directly and again through 3, but 1 to 2 and back to 1 is
    // refused.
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
        // Quantities multiply on the way down: 2 of a composite with a line of 3 passes 6 to that
        // component, and a line of 0.5 below it gives 3.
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
    // Taken off so that a sibling line may use this composite again. The early returns skip this,
    // which does no harm because each of them ends the whole walk.
    path.pop_back();
    return 0;
}
