#include "bill/BillResort.h"

#include "bill/BillOpen.h"
#include "bill/BillShared.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/prompt/Prompt.h"

#include <algorithm>

namespace {

const QString kNone = QStringLiteral("None");
// The rows of a bill read in a sort order, before they are laid out in it.
constexpr const char* kWholeBillSql = "SELECT * FROM tblMainData";

// The keys of the fallback order, when a stored key cannot be used.
void UsePrimaryCodeOrder() {
    SortField1 = QStringLiteral("Primary Code");
    SortField2 = kNone;
    SortField3 = kNone;
}

QVector<jet::ColumnInfo> BillColumns(const jet::ConnectionPtr& conData) {
    if (!conData || !conData->IsOpen()) return {};
    return jet::Catalog(conData).Columns(QStringLiteral("tblMainData"));
}

bool SortKeysValid(const QVector<jet::ColumnInfo>& columns) {
    return IsSortKey(columns, SortField1) && IsSortKey(columns, SortField2) && IsSortKey(columns, SortField3);
}

// Opens `sql` as the bill: 0 and `rs` open, or the error number.
int OpenBillQuery(const jet::ConnectionPtr& conData, const QString& sql, jet::RecordsetPtr& rs) {
    LastDbResult = OpenRecordset(rs, conData, sql, false);
    return LastDbResult;
}

// The query of the rowids in the order of a sort query (cDBM.SetSql's, ending in the unique ItemID), or empty
// for any other query.
QString RowidOrder(const QString& sql) {
    static const QString sorted = QStringLiteral("SELECT * from tblMainData ORDER BY ");
    if (!sql.startsWith(sorted, Qt::CaseInsensitive) || !sql.endsWith(QLatin1String("[ItemID]"))) return {};
    return QStringLiteral("SELECT rowid FROM tblMainData ORDER BY ") + sql.mid(sorted.size());
}

// Opens the sort query `sql` as the bill. Its rows are the whole table laid out in the query's order, which
// sorts only their keys rather than whole rows; a query that cannot be read so is opened as it is, and fails
// as it would.
int OpenSortedQuery(const jet::ConnectionPtr& conData, const QString& sql, jet::RecordsetPtr& rs) {
    const QString order = RowidOrder(sql);
    if (!order.isEmpty() && conData) {
        const jet::RecordsetPtr arranged = jet::Recordset::Create();
        if (arranged->OpenInOrder(QString::fromLatin1(kWholeBillSql), order, conData) == 0) {
            rs = arranged;
            return LastDbResult = 0;
        }
    }
    return OpenBillQuery(conData, sql, rs);
}

// The query of the sort keys, or the Primary Code order (keys reset) when one is not a column. Keys are
// not judged when the bill's columns cannot be read: the query then fails on its own and nothing is reset.
QString SortedQuery(const BillData& d) {
    const QVector<jet::ColumnInfo> columns = BillColumns(d.conData);
    if (columns.isEmpty() || SortKeysValid(columns)) return d.cDBM->SetSql();
    UsePrimaryCodeOrder();
    return QString::fromLatin1(kPrimaryCodeOrderSql);
}

// The stamp a read about to be made is kept with, while reads are kept.
QVariantList StampBeforeRead(const BillData& d) {
    return d.sortedRead.kept ? ChangeStamp(d.conData) : QVariantList();
}

// Keeps the read that made cData with `sql`, while reads are kept.
void RememberRead(BillData& d, const QString& sql, const QVariantList& stamp) {
    SortedRead& r = d.sortedRead;
    if (!r.kept) return;
    r.rs = d.cData;
    r.sql = sql;
    r.source = d.cData->Source();
    r.stamp = stamp;
}

// Whether a new read of `sql` would give cData's rows as they stand: the kept read is still cData, nothing
// changed the recordset's view of them (a pending change, a filter, a sort) and nothing was written since.
bool ReadStillHolds(const BillData& d, const QString& sql) {
    const SortedRead& r = d.sortedRead;
    const jet::RecordsetPtr& rs = d.cData;
    return r.kept && rs && rs == r.rs && rs->IsOpen() && rs->ActiveConnection() == d.conData &&
           r.sql == sql && !rs->EditPending() && rs->Filter().isEmpty() && rs->Sort().isEmpty() &&
           !r.stamp.isEmpty() && ChangeStamp(d.conData) == r.stamp;
}

// cData as a new read would leave it (the first row current) and the clones remade.
int TakeReadAgain(BillData& d) {
    if (d.cData->RecordCount() > 0) d.cData->MoveFirst();
    d.RsClone = d.cData->Clone();
    d.RsNetTotal = d.cData->Clone();
    return LastDbResult = 0;
}

// Opens `sql` (a sort query when `sorted`) as the new bill: only when it opened does it replace cData and
// remake the clones.
int ReplaceBill(BillData& d, const QString& sql, bool sorted = false) {
    jet::RecordsetPtr rs;
    if ((sorted ? OpenSortedQuery(d.conData, sql, rs) : OpenBillQuery(d.conData, sql, rs)) != 0)
        return LastDbResult;
    d.cData = rs;
    d.RsClone = rs->Clone();
    d.RsNetTotal = rs->Clone();
    return 0;
}

} // namespace

QVariantList ChangeStamp(const jet::ConnectionPtr& con) {
    if (!con || !con->IsOpen() || con->TransactionLevel() > 0) return {};
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(
            QStringLiteral("SELECT total_changes() AS c, (SELECT data_version FROM pragma_data_version) AS "
                           "d, (SELECT schema_version FROM pragma_schema_version) AS s"),
            con, true) != 0 ||
        rs->Eof())
        return {};
    return {rs->Value(0), rs->Value(1), rs->Value(2)};
}

bool IsSortKey(const QVector<jet::ColumnInfo>& columns, const QString& key) {
    if (key == kNone) return true;
    for (const jet::ColumnInfo& c : columns)
        if (c.name.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool SortKeysValid(const jet::ConnectionPtr& conData) {
    const QVector<jet::ColumnInfo> columns = BillColumns(conData);
    return !columns.isEmpty() && SortKeysValid(columns);
}

void KeepSortedRead(BillData& d, bool keep) {
    d.sortedRead = SortedRead{};
    d.sortedRead.kept = keep;
}

int OpenSortedBill(BillData& d) {
    QString sql = SortedQuery(d);
    ui::DoEvents();
    const QVariantList stamp = StampBeforeRead(d);
    jet::RecordsetPtr rs;
    OpenSortedQuery(d.conData, sql, rs);
    if (LastDbResult != 0 && sql.contains(QLatin1String("[0]"))) {
        UsePrimaryCodeOrder();
        sql = QString::fromLatin1(kPrimaryCodeOrderSql);
        OpenBillQuery(d.conData, sql, rs);
    }
    if (LastDbResult == 0) {
        d.cData = rs;
        RememberRead(d, sql, stamp);
    }
    BillSql = sql;
    return LastDbResult;
}

int ReopenSortedBill(BillData& d) {
    const QString sql = SortedQuery(d);
    BillSql = sql;
    if (ReadStillHolds(d, sql)) return TakeReadAgain(d);
    const QVariantList stamp = StampBeforeRead(d);
    if (ReplaceBill(d, sql, true) != 0) return LastDbResult;
    RememberRead(d, sql, stamp);
    return 0;
}

void RequeryNetTotal(BillData& d) {
    const jet::RecordsetPtr rs = d.RsNetTotal;
    if (!rs || !rs->IsOpen()) return;
    if (rs->EditPending()) rs->Update();
    // A clone of the kept read reports the source the read's recordset does.
    if (rs->Filter().isEmpty() && rs->Sort().isEmpty() && rs->Source() == d.sortedRead.source &&
        ReadStillHolds(d, d.sortedRead.sql)) {
        d.RsNetTotal = d.cData->Clone();
        return;
    }
    rs->Requery();
}

int ReopenBillWith(BillData& d, const QString& sql) {
    return ReplaceBill(d, sql);
}

int ReopenBillAsEntered(BillData& d) {
    return ReplaceBill(d, QStringLiteral("SELECT * FROM tblMainData ORDER BY ItemID"));
}

int SetRsTotal(BillData& d) {
    // The items' own figures, not their SQL sum: the total adds each amount as the printed bill rounds it.
    // A heading's rolled-up rate is read from its text as well, which holds its pence at any size.
    const QString sql = CostPlanOn ? QStringLiteral("SELECT [Actual Quantity], NetRateVal, [Net Rate] FROM "
                                                    "tblMainData WHERE Level = 0")
                                   : QStringLiteral("SELECT [Actual Quantity], NetRateVal FROM tblMainData");
    d.totalsStamp = ChangeStamp(d.conData);
    LastDbResult = OpenRecordset(d.RsGtotal, d.conData, sql, true);
    if (LastDbResult != 0) LastErrorText.clear();
    return LastDbResult;
}

void RereadTotals(BillData& d) {
    QVariantList stamp = ChangeStamp(d.conData);
    if (!stamp.isEmpty() && stamp == d.totalsStamp) return;
    d.totalsStamp = std::move(stamp);
    d.RsGtotal->Requery();
}

int ClassificationEntries(const jet::ConnectionPtr& conData, const QString& table, QStringList* entries) {
    entries->clear();
    LastDbResult = OpenRecordset(RsTemp1, conData, "SELECT * FROM " + table + " ORDER BY Reference", true);
    if (LastDbResult != 0) return LastDbResult;
    for (RsTemp1->MoveFirst(); !RsTemp1->Eof(); RsTemp1->MoveNext())
        *entries << RsTemp1->Value(QStringLiteral("Reference")).toString() + u'~' +
                        RsTemp1->Value(QStringLiteral("Description")).toString();
    return 0;
}

void ResortBillRows(BillData& d, BillRows& rows, qint32& lngId, int& intRow) {
    const jet::RecordsetPtr cData = d.cData;
    if (!cData || !cData->IsOpen()) return;
    if (cData->Eof()) cData->MovePrevious();
    if (cData->Bof()) cData->MoveNext();
    if (cData->Eof() || cData->Bof()) {
        // An empty bill has no item to keep in view, but rows that statements added since it was read (a
        // merge into a new project) must show.
        if (cData->RecordCount() == 0 && ReopenSortedBill(d) == 0) {
            if (d.cData->RecordCount() > 0) d.cData->MoveFirst();
            rows.ShowItem(CurrentItemId(d.cData), 0);
        }
        return;
    }
    if (lngId == 0) lngId = cData->Value(kItemID).toInt();
    if (intRow == 0) intRow = rows.CurrentRow();
    intRow = std::clamp(intRow, 0, rows.VisibleRows() - 1); // a row scrolled out of view comes back into it
    // A query that cannot be opened keeps the bill and the grid as they were.
    if (ReopenSortedBill(d) != 0) return;
    rows.ShowItem(lngId, intRow);
}
