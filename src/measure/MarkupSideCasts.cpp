// Markups made into side casts.
#include "measure/MarkupSideCasts.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"

namespace {

// The map is filled and searched through this key alone; a lookup with the raw text would miss
// names that differ only in case.
QString Key(const QString& description) {
    return description.toCaseFolded();
}

// The connection's last error, its text kept in LastErrorText.
int Failed(const jet::ConnectionPtr& con) {
    // Callers get just the number, so the text must be kept here for AddToSidecasts to show.
    LastErrorText = con->LastError().description;
    return con->LastError().number;
}

} // namespace

QList<int> ChosenMarkupRows(const QList<int>& selected, int current) {
    // A single selected row does not count: with row 4 selected and row 2 current, the result is
    // row 2.
    if (selected.size() >= 2) return selected;
    if (current < 0) return {};
    return {current};
}

QString MarkupDescription(const MarkupRow& row) {
    return row.Label + QLatin1Char(' ') + row.Comments;
}

MarkupSideCasts::MarkupSideCasts(jet::ConnectionPtr con) : con_(std::move(con)) {}

int MarkupSideCasts::Open() {
    byDescription_.clear();
    jet::RecordsetPtr rs;
    const int rc = OpenRecordset(
        rs, con_, QStringLiteral("SELECT ItemID, Description FROM tblWasteNames ORDER BY ItemID"), true);
    if (rc != 0) return rc;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString key = Key(rs->Value(1).toString());
        // Rows come in ItemID order, so keeping the first of equal names keeps the lowest ItemID.
        if (!byDescription_.contains(key)) byDescription_.insert(key, rs->Value(0).toInt());
    }
    return 0;
}

int MarkupSideCasts::CreateSidecast(QString& strValue, const QString& strNote, bool bOverwrite) {
    // The caller's text is replaced: "2,500.75 sq ft" becomes "2500.75", stored as the
    // calculation, while the number 2500.75 goes into the value and the result.
    strValue = MeasurementNumber(strValue);
    const double value = strValue.toDouble();
    const auto found = byDescription_.constFind(Key(strNote));
    if (found == byDescription_.cend()) {
        if (con_->Execute(QStringLiteral("INSERT INTO tblWasteNames ([Description], [Value]) VALUES (?, ?)"),
                          {strNote, value}) != 0)
            return Failed(con_);
        // Taken before the second INSERT, whose LinkID ties the line to this side cast.
        const qint32 id = static_cast<qint32>(con_->LastInsertId());
        // Recorded at once so that a later markup with the same description finds it: without
        // overwrite that markup is skipped, with overwrite its measurement replaces this one.
        byDescription_.insert(Key(strNote), id);
        if (con_->Execute(
                QStringLiteral("INSERT INTO tblWasteCalcs ([LinkID],[Calculation],[Result],[Notes]) "
                               "VALUES (?, ?, ?, ?)"),
                {id, strValue, value, strNote}) != 0)
            return Failed(con_);
        return 0;
    }
    // An existing side cast left alone counts as success, so the batch goes on.
    if (!bOverwrite) return 0;
    // The second UPDATE runs only if the first succeeded; a failure of either leaves it to the
    // caller's transaction to undo the other.
    if (con_->Execute(QStringLiteral("UPDATE tblWasteNames SET  [Value] = ? WHERE ItemID = ?"),
                      {value, *found}) != 0 ||
        con_->Execute(QStringLiteral("UPDATE tblWasteCalcs SET [Calculation] = ?, [Result] = ?, [Notes] = ? "
                                     "WHERE [LinkID] = ?"),
                      {strValue, value, strNote, *found}) != 0)
        return Failed(con_);
    return 0;
}

int AddToSidecasts(const jet::ConnectionPtr& con, const QList<MarkupRow>& rows, bool overwrite) {
    int rc = 0;
    {
        // The block ends the transaction before a message is shown, so it is not held open while
        // the user reads. Leaving without a commit drops every row written so far.
        jet::Transaction tx(con);
        MarkupSideCasts casts(con);
        // The names are read only once the transaction has begun. An error from either step makes
        // the loop stop at its first row and skips the commit.
        rc = tx.BeginResult() != 0 ? Failed(con) : casts.Open();
        for (const MarkupRow& row : rows) {
            if (rc != 0) break;
            QString value = row.Measurement;
            rc = casts.CreateSidecast(value, MarkupDescription(row), overwrite);
        }
        if (rc == 0 && tx.Commit() != 0) rc = Failed(con);
    }
    if (rc != 0) {
        ShowErrBox(rc, LastErrorText);
        return rc;
    }
    ui::MsgBox(QStringLiteral("Finished"), ui::vbInformation);
    return 0;
}
