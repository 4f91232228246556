/*
 * Writes classification values into the bill's items and compares the values in use with a
 * classification list. Both ways of classifying items, by range and by selection, go through
 * InOneTransaction and WriteField, so either every write is committed or none is.
 * MissingClassifications finds values the list lacks, in the row form that CopyClassifications
 * then adds to a list. Functions that return a number give 0 for success.
 */
#include "tools/Classification.h"

#include "calc/BillContext.h"
#include "calc/BillRows.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "tools/ToolsShared.h"

#include <QSet>

namespace {

// The column names accepted when SQL is built from a name; ClassificationListSql answers others
// with an empty text and MissingClassifications with no rows.
const QStringList& Columns() {
    static const QStringList columns = {"Element", "Location", "Group",    "Trade",
                                        "Bill",    "Type",     "Supplier", "Plot"};
    return columns;
}

bool OnItem(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Bof() && !rs->Eof();
}

// An error that carries no number still comes back as kErrUnspecified, so a caller testing for 0
// does not take it for success.
int Failed(const jet::Error& e) {
    LastErrorText = e.description;
    return e.number != 0 ? e.number : jet::kErrUnspecified;
}

int WriteField(const jet::RecordsetPtr& cData, const QString& column, const QString& value) {
    if (cData->SetValue(column, value) == 0 && cData->Update() == 0) return 0;
    // Read before CancelUpdate, so that cancelling cannot replace the error being reported.
    const jet::Error e = cData->LastError();
    cData->CancelUpdate();
    return Failed(e);
}

// Runs `write` in one transaction on the bill and brings the item current at the start back; a failure
// undoes every write and reads the bill again, so the list shows what the file holds.
template <typename Write> int InOneTransaction(BillContext& bill, Write write) {
    const jet::RecordsetPtr cData = bill.cData();
    // Remembered because `write` moves through the recordset; 0 means there is no item to return
    // to.
    const qint32 start = CurrentItemId(cData);
    jet::Transaction tx(bill.conData());
    if (tx.BeginResult() != 0) return Failed(bill.conData()->LastError());
    int rc = write(cData);
    // The commit is tried only when every write succeeded, and its own failure takes the same way
    // back as a failed write.
    if (rc == 0 && tx.Commit() != 0) rc = Failed(bill.conData()->LastError());
    if (rc != 0) {
        tx.Rollback();
        cData->Requery();
    }
    if (start != 0) MoveToItemOrFirst(cData, start);
    return rc;
}

} // namespace

QString ClassificationListSql(const QString& column) {
    if (!Columns().contains(column)) return {};
    return "SELECT * FROM " + ClassificationTable(column) + " ORDER BY Reference,Description";
}

// "Group" gives "tblGroups". The name is not checked here.
QString ClassificationTable(const QString& column) {
    return "tbl" + column + "s";
}

// The tilde is there even when a part is empty: no reference and "Walls" give "~Walls".
QString ClassificationFullForm(const QVariant& reference, const QVariant& description) {
    return Text(reference) + "~" + Text(description);
}

// " A1 " and "Walls" give "A1~Walls", "Walls" alone stays "Walls" without a tilde, and two blank
// parts leave `previous` unchanged.
QString ClassificationTrimmedForm(const QVariant& reference, const QVariant& description,
                                  const QString& previous) {
    const QString r = Text(reference).trimmed();
    const QString d = Text(description).trimmed();
    if (!r.isEmpty() && !d.isEmpty()) return r + "~" + d;
    if (!r.isEmpty()) return r;
    if (!d.isEmpty()) return d;
    return previous;
}

// Starts with the current item, which is classified too, and goes on to the first or last row of
// the recordset as it is ordered; with no current item nothing is written.
int ClassifyRangeOfItems(BillContext& bill, const QString& column, const QString& value,
                         ClassifyRange range) {
    if (!OnItem(bill.cData())) return 0;
    return InOneTransaction(bill, [&](const jet::RecordsetPtr& cData) {
        for (; OnItem(cData); range == ClassifyRange::Above ? cData->MovePrevious() : cData->MoveNext())
            if (int rc = WriteField(cData, column, value)) return rc;
        return 0;
    });
}

int ClassifySelectedItems(BillContext& bill, const QList<qint64>& selected, const QString& column,
                          const QString& value) {
    if (selected.isEmpty()) return 0;
    return InOneTransaction(bill, [&](const jet::RecordsetPtr& cData) {
        for (const qint64 row : selected) {
            // A row whose bookmark can no longer be set is passed over and does not count as a
            // failure.
            if (!cData->SetBookmark(row)) continue;
            if (int rc = WriteField(cData, column, value)) return rc;
        }
        return 0;
    });
}

int MissingClassifications(const jet::ConnectionPtr& conData, const QString& column,
                           const jet::RecordsetPtr& list, QList<ClassificationRow>* missing) {
    // Emptied before anything can fail, so the caller never sees rows from an earlier call.
    missing->clear();
    if (!Columns().contains(column)) return 0;
    jet::RecordsetPtr values;
    if (int rc = OpenRecordset(values, conData, "SELECT DISTINCT [" + column + "] FROM tblMainData", true))
        return rc;
    // The descriptions are compared as values, so a quote in one is just a character.
    QSet<QString> known;
    if (list && list->IsOpen()) {
        // The caller's list is walked through below, so its place is kept; -1 stands for no
        // current row. A null or closed list leaves `known` empty, and every value then counts as
        // missing.
        const jet::Recordset::Bookmark here = list->Eof() || list->Bof() ? -1 : list->GetBookmark();
        for (list->MoveFirst(); !list->Eof(); list->MoveNext())
            known.insert(Text(list->Value(QStringLiteral("Description"))));
        if (here >= 0) list->SetBookmark(here);
    }
    for (; !values->Eof(); values->MoveNext()) {
        const QString value = Text(values->Value(0));
        if (value.isEmpty()) continue;
        // Only the first tilde splits: "A1~Walls" gives reference "A1" and description "Walls",
        // "A~B~C" gives "A" and "B~C". The description alone decides, so "A1~Walls" is not missing
        // when the list has "Walls" under another reference.
        const qsizetype tilde = value.indexOf(u'~');
        ClassificationRow row;
        row.reference = tilde < 0 ? QString() : value.left(tilde);
        row.description = tilde < 0 ? value : value.mid(tilde + 1);
        if (!known.contains(row.description)) missing->append(row);
    }
    return 0;
}

int CopyClassifications(const jet::RecordsetPtr& list, const QList<ClassificationRow>& rows) {
    if (!list || !list->IsOpen()) return 0;
    for (const ClassificationRow& row : rows) {
        // The chain stops at the first step that fails, so LastError belongs to that step.
        if (list->AddNew() != 0 || list->SetValue(QStringLiteral("Reference"), row.reference) != 0 ||
            list->SetValue(QStringLiteral("Description"), row.description) != 0 || list->Update() != 0) {
            const jet::Error e = list->LastError();
            list->CancelUpdate();
            return Failed(e);
        }
    }
    // Reads the list again so that the added rows take their place in its order.
    list->Requery();
    return 0;
}
