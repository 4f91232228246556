#include "bill/frmBill2Resort.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"

namespace {

const QString kNone = QStringLiteral("None");

// The keys of the fallback order, when a stored key cannot be used.
void UsePrimaryCodeOrder() {
    SortField1 = QStringLiteral("Primary Code");
    SortField2 = kNone;
    SortField3 = kNone;
}

// Opens `sql` as the bill: 0 and `rs` open, or the error number.
int OpenBillQuery(const jet::ConnectionPtr& conData, const QString& sql, jet::RecordsetPtr& rs) {
    LastDbResult = OpenRecordset(rs, conData, sql, false);
    return LastDbResult;
}

// The query of the sort keys, or the Primary Code order (keys reset) when one is not a column.
QString SortedQuery(const BillData& d) {
    if (SortKeysValid(d.conData)) return d.cDBM->SetSql();
    UsePrimaryCodeOrder();
    return QString::fromLatin1(kPrimaryCodeOrderSql);
}

} // namespace

bool IsSortKey(const QVector<jet::ColumnInfo>& columns, const QString& key) {
    if (key == kNone) return true;
    for (const jet::ColumnInfo& c : columns)
        if (c.name.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool SortKeysValid(const jet::ConnectionPtr& conData) {
    if (!conData || !conData->IsOpen()) return false;
    const QVector<jet::ColumnInfo> columns = jet::Catalog(conData).Columns(QStringLiteral("tblMainData"));
    return IsSortKey(columns, SortField1) && IsSortKey(columns, SortField2) && IsSortKey(columns, SortField3);
}

int OpenSortedBill(BillData& d) {
    QString sql = SortedQuery(d);
    ui::DoEvents();
    jet::RecordsetPtr rs;
    OpenBillQuery(d.conData, sql, rs);
    if (LastDbResult != 0 && sql.contains(QLatin1String("[0]"))) {
        UsePrimaryCodeOrder();
        sql = QString::fromLatin1(kPrimaryCodeOrderSql);
        OpenBillQuery(d.conData, sql, rs);
    }
    if (LastDbResult == 0) d.cData = rs;
    BillSql = sql;
    return LastDbResult;
}

int ReopenSortedBill(BillData& d) {
    const QString sql = SortedQuery(d);
    BillSql = sql;
    jet::RecordsetPtr rs;
    if (OpenBillQuery(d.conData, sql, rs) != 0) return LastDbResult;
    d.cData = rs;
    d.RsClone = rs->Clone();
    d.RsNetTotal = rs->Clone();
    return 0;
}

int SetRsTotal(BillData& d) {
    const QString sql = CostPlanOn
                            ? QStringLiteral("SELECT SUM ([Actual Quantity] * [NetRateVal]) as uMax from "
                                             "tblMainData WHERE Level = 0")
                            : QStringLiteral("Select Sum([Actual Quantity]*[NetRateVal]) as uMax from "
                                             "tblMainData");
    LastDbResult = OpenRecordset(d.RsGtotal, d.conData, sql, true);
    if (LastDbResult != 0) LastErrorText.clear();
    return LastDbResult;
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

// ---- Members of the bill window ----

void frmBill2::ResortBill(qint32 lngId, int intRow) {
    const jet::RecordsetPtr cData = d_.cData;
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    if (cData->Eof()) cData->MovePrevious();
    if (cData->Bof()) cData->MoveNext();
    if (cData->Eof() || cData->Bof()) return;
    if (lngId == 0) lngId = cData->Value(QStringLiteral("ItemID")).toInt();
    if (intRow == 0) intRow = grdBill->Row();
    const int col = grdBill->Col();
    if (ReopenSortedBill(d_) != 0) return;
    grdBill->SetDataSource(d_.cData);
    grdBill->Refresh();
    d_.cData->MoveFirst();
    if (!d_.cData->FindValue(QStringLiteral("ItemID"), lngId)) d_.cData->MoveFirst();
    grdBill->SetCol(col);
}

void frmBill2::SetupElements(const QString& strTableName, const QString& strColName) {
    QStringList entries;
    if (ClassificationEntries(d_.conData, strTableName, &entries) != 0) {
        ui::MsgBox(QStringLiteral("Error occured in SetupElements"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return;
    }
    grid::Column* column = grdBill->Columns(strColName);
    if (!column) return; // a column the layout does not hold has no list to fill
    column->ClearValueItems();
    for (const QString& entry : entries)
        column->AddValueItem(entry);
    column->SetPresentation(grid::Presentation::ComboBox);
}
