#include "resources/ResourceAnalysis.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/VbValues.h"
#include "rates/CompositeTree.h"
#include "rates/RateLine.h"
#include "report/ReportRunState.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

// A text longer than its rate-line column (a Description over 255 characters, say) once made the insert fail
// and ended the rebuild. That is not emulated: SQLite keeps over-long texts whole, so the row goes in.

namespace {

const QString kProcedure = QStringLiteral("SetupTempRates");
const QString kModule = QStringLiteral("ResAnalysis");
constexpr int kErrInvalidUseOfNull = 94;

using vb::IsNull;
using vb::IsTrue;

QVariant TextOrEmpty(const QVariant& v) {
    return IsNull(v) ? QVariant(QString()) : v;
}

QVariant NumberOrZero(const QVariant& v) {
    return IsNull(v) ? QVariant(0.0) : v;
}

// A percentage as the work table holds it: one that is none (empty, or blank text) as 0.
QVariant PercentageOrZero(const QVariant& v) {
    return NoPercentage(v) ? QVariant(0.0) : v;
}

// The columns of a resource that its exploded rows carry, in the insert's order after ReqQuantity.
struct Resource {
    QVariant cat1, cat2, cat3, description, units, supplyQuant, supplyCost, adjust, profits, discount,
        supplier, costCode, waste;
};

// The column a read of the rate lines adds to say a line needs checking (OpenCompositesUnsuspected).
const QString kSuspectFlag = QStringLiteral("dvSuspectLine");

const QString kInsert = QStringLiteral(
    "INSERT INTO tblRatesTemp (BillID,ResID,ItemID,Cat1,Cat2,Cat3,Description,Units,ReqQuantity,SupplyQuant,"
    "BuyRate,Adjust,Waste,Profits,Discount,Supplier,CostCode,Composite) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,False)");

// One rebuild's reading of the build-up and the resources (each read once) and the composite line being
// exploded.
class Rebuild {
public:
    explicit Rebuild(jet::ConnectionPtr con) : con_(std::move(con)) {}

    void ReadBuild();
    int StartLine(const jet::RecordsetPtr& lines);
    int Expand(qint32 id, double factor);
    // Where a build-up line whose resource the bill lacks is named instead of stopping the rebuild.
    QStringList* leftOut = nullptr;

private:
    int Fail(int number, const QString& text) {
        LastErrorText = text;
        return number;
    }
    int ReadResources();
    int Insert(const QVariant& sid, const Resource& r, double quantity);
    // Composite `id`'s line for resource `sid`, which the bill's resources lack: the rebuild's failure, or,
    // with leftOut, named there (once) and passed over. 0 or the failure's number.
    int MissingResource(const QVariant& sid, qint32 id);
    // `kind`, the number and the description `sql` finds for it: "composite 2 \"Fence\"".
    QString Named(const QString& kind, const QVariant& id, const QString& sql) const;

    int InsertResource(qint32 sid, double quantity, qint32 holder);

    jet::ConnectionPtr con_;
    CompositeTree tree_;
    std::optional<QHash<qint64, Resource>> resources_;
    // The composite rate line being exploded.
    QVariant billId_, itemId_;
    // The line's required quantity with its own percentages on it: what the line pays for.
    double pricedQuantity_ = 0;
};

Rebuild* current = nullptr;

void Rebuild::ReadBuild() {
    // A build-up that cannot be read yields no rows, as a composite without lines does.
    if (tree_.Read(con_) != 0) tree_ = CompositeTree();
}

int Rebuild::ReadResources() {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (int rc = rs->Open(QStringLiteral("SELECT ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, "
                                         "SupplyCost, Adjust, Profits, Discount, Supplier, CostCode, Waste "
                                         "FROM tblResources"),
                          con_, true))
        return Fail(rc, rs->LastError().description);
    QHash<qint64, Resource> map;
    map.reserve(rs->RecordCount());
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant id = rs->Value(0);
        // The first row of a number is the one a look-up by number finds.
        if (IsNull(id) || map.contains(id.toLongLong())) continue;
        map.insert(id.toLongLong(),
                   Resource{TextOrEmpty(rs->Value(1)), TextOrEmpty(rs->Value(2)), TextOrEmpty(rs->Value(3)),
                            TextOrEmpty(rs->Value(4)), TextOrEmpty(rs->Value(5)), rs->Value(6), rs->Value(7),
                            PercentageOrZero(rs->Value(8)), PercentageOrZero(rs->Value(9)),
                            PercentageOrZero(rs->Value(10)), TextOrEmpty(rs->Value(11)),
                            TextOrEmpty(rs->Value(12)), PercentageOrZero(rs->Value(13))});
    }
    resources_ = std::move(map);
    return 0;
}

int Rebuild::StartLine(const jet::RecordsetPtr& lines) {
    billId_ = lines->Value(QStringLiteral("BillID"));
    itemId_ = lines->Value(QStringLiteral("ItemID"));
    const QVariant req = lines->Value(QStringLiteral("ReqQuantity"));
    if (IsNull(req))
        return Fail(
            kErrInvalidUseOfNull,
            QStringLiteral("The composite rate line %1 has no required quantity").arg(itemId_.toString()));
    const auto percent = [&](const char* column) {
        return NumberOrZero(lines->Value(QString::fromLatin1(column))).toDouble();
    };
    pricedQuantity_ =
        PricedQuantity(req.toDouble(), percent("Waste"), percent("Adjust"), percent("Discount"));
    return 0;
}

int Rebuild::Expand(qint32 id, double factor) {
    CalcError err;
    const int rc = tree_.Walk(
        id, factor,
        [this](qint32 sid, double quantity, qint32 holder) { return InsertResource(sid, quantity, holder); },
        &err);
    // A failure of the insert or of reading the resources has its text already.
    if (rc != 0 && !err.description.isEmpty()) LastErrorText = err.description;
    return rc;
}

int Rebuild::InsertResource(qint32 sid, double quantity, qint32 holder) {
    if (!resources_)
        if (int rc = ReadResources()) return rc;
    const auto resource = resources_->constFind(sid);
    // A resource the bill lacks stops the rebuild, or is named and its line passed over.
    if (resource == resources_->constEnd()) return MissingResource(sid, holder);
    // A percentage that is no number is refused as every costing of a composite refuses it; an empty cost
    // is carried as it stands.
    ResourcePrice price;
    CalcError err;
    ResourceFields fields{sid,
                          resource->description,
                          0,
                          resource->supplyQuant,
                          resource->waste,
                          resource->adjust,
                          resource->discount,
                          resource->profits};
    if (int rc = ReadResourcePrice(fields, &price, &err)) return Fail(rc, err.description);
    return Insert(sid, *resource, quantity * pricedQuantity_);
}

int Rebuild::MissingResource(const QVariant& sid, qint32 id) {
    if (!leftOut)
        return Fail(jet::kErrNoCurrentRecord,
                    QStringLiteral("Resource %1 of composite %2 is not in the bill's resources")
                        .arg(sid.toString())
                        .arg(id));
    const QString said =
        Named(QStringLiteral("composite"), id,
              QStringLiteral("SELECT Description FROM tblComposites WHERE ResID = ?")) +
        QStringLiteral(" lacks ") +
        Named(QStringLiteral("resource"), sid,
              QStringLiteral("SELECT Description FROM tblRates WHERE ResID = ? AND Composite = False AND "
                             "Description IS NOT NULL"));
    if (!leftOut->contains(said)) leftOut->append(said);
    return 0;
}

QString Rebuild::Named(const QString& kind, const QVariant& id, const QString& sql) const {
    QString name = kind + QLatin1Char(' ') + id.toString();
    jet::RecordsetPtr rs = jet::Recordset::Create();
    // A name that cannot be read leaves the number alone.
    if (rs->Open(sql, {id}, con_, true) == 0 && !rs->Eof() && !IsNull(rs->Value(0)) &&
        !rs->Value(0).toString().trimmed().isEmpty())
        name += QStringLiteral(" \"") + rs->Value(0).toString() + QLatin1Char('"');
    return name;
}

int Rebuild::Insert(const QVariant& sid, const Resource& r, double quantity) {
    const QVariantList values{billId_,       sid,       itemId_,    r.cat1,        r.cat2,       r.cat3,
                              r.description, r.units,   quantity,   r.supplyQuant, r.supplyCost, r.adjust,
                              r.waste,       r.profits, r.discount, r.supplier,    r.costCode};
    if (int rc = con_->Execute(kInsert, values)) return Fail(rc, con_->LastError().description);
    return 0;
}

int Failed(const jet::ConnectionPtr& con, int rc) {
    LastErrorText = con->LastError().description;
    return rc;
}

// Copies the resource rate lines into a new tblRatesTemp with tblRates' columns. A percentage stored as a
// blank text is none, as an empty one is: the copy holds 0 for it, so that every sum over the table counts
// it so. Without `textFound` (no line holds a percentage as a text) the lines are copied as they stand.
// `lines`, when given, holds tblRates' columns first (the new table's own): they are not read again.
int CopyResourceLines(const jet::ConnectionPtr& con, bool textFound, jet::RecordsetPtr lines) {
    if (int rc = con->Execute(QStringLiteral("SELECT * INTO tblRatesTemp FROM tblRates WHERE False")))
        return Failed(con, rc);
    jet::RecordsetPtr rs = lines;
    if (!rs) {
        rs = jet::Recordset::Create();
        if (int rc = rs->Open(QStringLiteral("SELECT * FROM tblRatesTemp WHERE False"), con, true)) {
            LastErrorText = rs->LastError().description;
            return rc;
        }
    }
    static const QStringList percentages = {QStringLiteral("Waste"), QStringLiteral("Adjust"),
                                            QStringLiteral("Discount"), QStringLiteral("Profits"),
                                            QStringLiteral("MCD")};
    QStringList columns, values;
    for (int i = 0; i < rs->FieldCount(); ++i) {
        if (rs->FieldName(i) == kSuspectFlag) continue;
        const QString column = "[" + rs->FieldName(i) + "]";
        columns << column;
        // A text sorts after every number: the one comparison passes over the numbers and the empty ones
        // at the cost of no call, the text's own test made only for the rare rest.
        values << (textFound && percentages.contains(rs->FieldName(i), Qt::CaseInsensitive)
                       ? "CASE WHEN " + column + " > 1.7976931348623157e308 AND typeof(" + column +
                             ") = 'text' AND trim(" + column +
                             ", ' ' || char(9, 10, 11, 12, 13, 160)) = '' THEN 0 ELSE " + column + " END"
                       : column);
    }
    const QString sql = "INSERT INTO tblRatesTemp (" + columns.join(", ") + ") SELECT " + values.join(", ") +
                        " FROM tblRates WHERE Composite = FALSE";
    if (int rc = con->Execute(sql)) return Failed(con, rc);
    return 0;
}

// The composite lines into rsCompositeRates, read in the same pass over tblRates that finds whether any line
// needs checking, so that a report scans the rate lines once for both. False, rsCompositeRates untouched,
// when a line needs checking or the pass cannot be made (a table without one of the columns): then every
// line is checked and the composites are read on their own.
bool OpenCompositesUnsuspected(const jet::ConnectionPtr& con) {
    const QString& suspect = SuspectRateLineTerms();
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open("SELECT *, " + suspect + " AS [" + kSuspectFlag +
                     "] FROM tblRates WHERE Composite = TRUE OR " + suspect,
                 con, true) != 0)
        return false;
    const int flag = rs->FieldIndex(kSuspectFlag);
    if (flag < 0) return false;
    for (; !rs->Eof(); rs->MoveNext())
        if (const QVariant v = rs->Value(flag); !IsNull(v) && v.toLongLong() != 0) return false;
    rsCompositeRates = rs;
    return true;
}

int ExplodeCompositeLines(Rebuild& rebuild) {
    const int resId = rsCompositeRates->FieldIndex(QStringLiteral("ResID"));
    for (rsCompositeRates->MoveFirst(); !rsCompositeRates->Eof(); rsCompositeRates->MoveNext()) {
        const QVariant id = rsCompositeRates->Value(resId);
        if (IsNull(id)) {
            LastErrorText = QStringLiteral("A composite rate line names no composite");
            return kErrInvalidUseOfNull;
        }
        if (int rc = rebuild.StartLine(rsCompositeRates)) return rc;
        if (int rc = ExpandComposite(id.toInt(), 1)) return rc;
    }
    return 0;
}

int RebuildTable(const jet::ConnectionPtr& con, QStringList* leftOut) {
    // A line's percentage that is no number would be copied and totalled as 0. With no line to look at
    // closer, the check would find nothing and no text.
    const bool compositesRead = OpenCompositesUnsuspected(con);
    bool textFound = false;
    if (CalcError err; !compositesRead && CheckRateLines(con, &err, &textFound) != 0) {
        LastErrorText = err.description;
        return err.number;
    }
    if (TableExists(QStringLiteral("tblRatesTemp"), con))
        if (int rc = con->Execute(QStringLiteral("DROP TABLE tblRatesTemp"))) return Failed(con, rc);
    if (int rc = CopyResourceLines(con, textFound, compositesRead ? rsCompositeRates : nullptr)) return rc;

    LastDbResult = compositesRead
                       ? 0
                       : OpenRecordset(rsCompositeRates, con,
                                       QStringLiteral("SELECT * FROM tblRates WHERE Composite = TRUE"), true);
    if (LastDbResult != 0) {
        const int rc = LastDbResult;
        ReportError(rc, LastErrorText, kProcedure, kModule, QStringLiteral("Getting composites from library"),
                    0);
        return rc;
    }

    Rebuild rebuild(con);
    rebuild.leftOut = leftOut;
    rebuild.ReadBuild();
    current = &rebuild;
    const int rc = ExplodeCompositeLines(rebuild);
    current = nullptr;
    if (rc) return rc;
    // The readers join and total the table by resource and by item.
    for (const char* column : {"ResID", "ItemID", "BillID"}) {
        const QString name = QString::fromLatin1(column);
        if (int indexRc =
                con->Execute("CREATE INDEX ix_tblRatesTemp_" + name + " ON tblRatesTemp (" + name + ")"))
            return Failed(con, indexRc);
    }
    return 0;
}

} // namespace

int SetupTempRates() {
    BillContext* bill = CurrentBill();
    if (!bill) {
        LastErrorText = QStringLiteral("Object variable or With block variable not set");
        return kErrObjectNotSet;
    }
    return SetupTempRates(bill->conData());
}

int SetupTempRates(const jet::ConnectionPtr& con) {
    return SetupTempRates(con, nullptr);
}

int SetupTempRates(const jet::ConnectionPtr& con, QStringList* leftOut) {
    LastErrorText.clear();
    if (!con || !con->IsOpen()) {
        LastErrorText = QStringLiteral("Object variable or With block variable not set");
        return kErrObjectNotSet;
    }
    // Rows are appended one prepared insert at a time; one transaction keeps them, or none.
    jet::Transaction tx(con);
    if (int rc = tx.BeginResult()) return Failed(con, rc);
    if (int rc = RebuildTable(con, leftOut)) return rc;
    if (int rc = tx.Commit()) return Failed(con, rc);
    return 0;
}

int ResourceRateExplosion::RebuildRateTable(QStringList& leftOut) {
    BillContext* bill = CurrentBill();
    if (!bill) return SetupTempRates();
    return SetupTempRates(bill->conData(), &leftOut);
}

int ExpandComposite(qint32 compositeID, double factor) {
    if (!current) {
        LastErrorText = QStringLiteral("Object variable or With block variable not set");
        return kErrObjectNotSet;
    }
    return current->Expand(compositeID, factor);
}
