// A bill without a window, over a project file.
#include "calc/HeadlessBill.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"

namespace {

// The option's key when it names a column of the bill (or "None"), else the default: a key is spliced into
// the bill's query, so only names the table has are taken from the file.
QString SortKey(const jet::ConnectionPtr& con, const QVector<jet::ColumnInfo>& columns, const QString& name,
                const QString& fallback) {
    // A missing option reads as the fallback, which must then also pass the column check below or
    // be returned by the last line.
    const QString key = GetBillTableValue(con, QStringLiteral("tblOptions"), name, fallback).toString();
    if (key == QLatin1String("None")) return key;
    // The match ignores case but gives back the table's own spelling: "primary code" returns
    // "Primary Code". A name no column has ends at the fallback.
    for (const jet::ColumnInfo& c : columns)
        if (c.name.compare(key, Qt::CaseInsensitive) == 0) return c.name;
    return fallback;
}

} // namespace

HeadlessBill::~HeadlessBill() {
    Close();
}

int HeadlessBill::Open(const QString& path, bool makeCurrent) {
    Close();
    LastDbResult = OpenConnection(con_, path, QString());
    if (LastDbResult != 0) return LastDbResult;
    id_ = path;
    // The keys go into the query's text, so they are read before SetSql() builds it.
    ReadSortKeys();
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, con_, clsDBManagement().SetSql(), false);
    if (LastDbResult != 0) {
        Close();
        return LastDbResult;
    }
    cData_ = rs;
    rsClone_ = cData_->Clone();
    BillSql = cData_->Source();
    // Made current only once everything is open, so a failed open never becomes the current bill.
    if (makeCurrent) SetCurrentBill(this);
    return 0;
}

void HeadlessBill::Close() {
    // Another bill that has become current since is left in place.
    if (CurrentBill() == this) SetCurrentBill(nullptr);
    // The recordsets are let go before the connection they were opened on is closed.
    cData_.reset();
    rsClone_.reset();
    rsGtotal_.reset();
    if (con_) con_->Close();
    con_.reset();
    id_.clear();
}

void HeadlessBill::ReadSortKeys() {
    const QVector<jet::ColumnInfo> columns = jet::Catalog(con_).Columns(QStringLiteral("tblMainData"));
    SortField1 = SortKey(con_, columns, QStringLiteral("sort1"), QStringLiteral("Primary Code"));
    SortField2 = SortKey(con_, columns, QStringLiteral("sort2"), QStringLiteral("None"));
    SortField3 = SortKey(con_, columns, QStringLiteral("sort3"), QStringLiteral("None"));
}

void HeadlessBill::ResortBill(qint32 lngId, int /*intRow*/) {
    if (!con_ || !cData_) return;
    // Without an id the present row is kept: its ItemID is read before the recordset is replaced.
    if (lngId == 0 && !cData_->Bof() && !cData_->Eof())
        lngId = cData_->Value(QStringLiteral("ItemID")).toInt();
    jet::RecordsetPtr rs;
    // Opened into a local, so a failure leaves the old recordset, its position and BillSql as they
    // were.
    if (OpenRecordset(rs, con_, clsDBManagement().SetSql(), false) != 0) return;
    cData_ = rs;
    BillSql = cData_->Source();
    if (lngId != 0 && cData_->RecordCount() > 0) {
        cData_->MoveFirst();
        // A row no longer in the bill leaves it on the first one.
        if (!cData_->FindValue(QStringLiteral("ItemID"), lngId)) cData_->MoveFirst();
    }
    // The clone belongs to the replaced recordset, so it is taken anew.
    rsClone_ = cData_->Clone();
}

void HeadlessBill::UpdateStatusBar() {
    SetRsTotal();
    // Zeroed first, so a failed query shows 0 and not the previous total.
    netTotal_ = 0;
    if (LastDbResult == 0 && rsGtotal_ && !rsGtotal_->Eof())
        netTotal_ = rsGtotal_->Value(QStringLiteral("uMax")).toDouble();
}

void HeadlessBill::SetRsTotal() {
    const QString sql = CostPlanOn
                            ? QStringLiteral("SELECT SUM ([Actual Quantity] * [NetRateVal]) as uMax from "
                                             "tblMainData WHERE Level = 0")
                            : QStringLiteral("Select Sum([Actual Quantity]*[NetRateVal]) as uMax from "
                                             "tblMainData");
    LastDbResult = OpenRecordset(rsGtotal_, con_, sql, true);
    // Only the text is cleared: LastDbResult keeps the error number, which UpdateStatusBar tests.
    if (LastDbResult != 0) LastErrorText.clear();
}
