// The markup dimension window's work on the current item's rows.
#include "measure/MarkupDimensions.h"

#include "bill/BillEditRules.h"
#include "bill/BillTransaction.h"
#include "bill/BillUndo.h"
#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/ItemQuantity.h"
#include "measure/MeasureShared.h"
#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

namespace {

// Field names indexed by Column. They are put into the SQL text because a column name cannot be a
// bound value. Notes has no entry, so chosenColumn must stay within TimesIn to C whenever a
// measurement is written.
const char* const kColumnNames[] = {"TimesIn", "A", "B", "C"};

QString CellText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return vb::CStr(v.toDouble());
    return v.toString();
}

// Opens a read-only query with bound values: 0 or the error number (its text in LastErrorText).
int Query(jet::RecordsetPtr& rs, const jet::ConnectionPtr& con, const QString& sql,
          const QVariantList& params) {
    rs = jet::Recordset::Create();
    const int rc = rs->Open(sql, params, con, true);
    // Set only on failure; Transact shows this text when the number comes back to it.
    if (rc != 0) LastErrorText = rs->LastError().description;
    return rc;
}

// The item's dimension total: Null when no row yields a product; nullopt when it cannot be read.
std::optional<QVariant> ItemTotal(const jet::ConnectionPtr& con, qint32 itemId) {
    // Sum skips a row with a Null factor. Null and nullopt must stay apart: Null is written as the
    // quantity "0", while nullopt stops the write. Called within a transaction on the same
    // connection, this totals the rows as just changed.
    jet::RecordsetPtr rs;
    if (!con ||
        Query(rs, con,
              QStringLiteral(
                  "Select Sum([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = ?"),
              {itemId}) != 0 ||
        !OnRow(rs))
        return std::nullopt;
    return rs->Value(0);
}

} // namespace

// Asked for afresh on each use, so the work follows the current bill; null when there is none.
jet::ConnectionPtr MarkupDimensions::Connection() const {
    BillContext* bill = CurrentBill();
    return bill ? bill->conData() : jet::ConnectionPtr();
}

int MarkupDimensions::FNSetupDims(qint32 id) {
    if (id == 0) {
        shown = false;
        itemId = 0;
        rows.clear();
        currentRow = -1;
        return 0;
    }
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : jet::RecordsetPtr();
    // Compared before itemId is replaced, as it decides below whether the current row is kept. If
    // the last of three rows was deleted, currentRow 2 is held to the new last row, 1.
    const bool sameItem = id == itemId;
    itemId = id;
    // The unit comes from the bill's current record, not from a lookup by id, so the bill must
    // already stand on this item.
    units = OnRow(cData) ? cData->Value(QStringLiteral("Units")).toString() : QString();
    shown = true;
    // A unit of two dimensions shows A and B and hides C. Hidden columns still take part in the
    // product, which is why new rows hold 1 in them.
    const int dims = GetUnitDims(units);
    showC = dims >= 3;
    showB = dims >= 2;
    rows.clear();
    jet::RecordsetPtr rs;
    LastDbResult =
        Query(rs, Connection(),
              QStringLiteral("SELECT TimesIn, A, B, C, Notes1, DimID from tblCalculations WHERE ItemID = "
                             "? ORDER BY OrderNo, DimID"),
              {id});
    // A failed query leaves the list empty and its number in LastDbResult; the return value does
    // not tell of it.
    for (; LastDbResult == 0 && !rs->Eof(); rs->MoveNext())
        rows << MarkupDimRow{CellText(rs->Value(0)),
                             CellText(rs->Value(1)),
                             CellText(rs->Value(2)),
                             CellText(rs->Value(3)),
                             NullToDefault(rs->Value(4), QString()).toString(),
                             rs->Value(5).toInt()};
    // The rows grid stays on its row while it shows the same item; another item starts at its first row.
    if (rows.isEmpty())
        currentRow = -1;
    else if (!sameItem || currentRow < 0)
        currentRow = 0;
    else
        currentRow = std::min(currentRow, int(rows.size()) - 1);
    return 0;
}

void MarkupDimensions::AssignXdims() {
    const std::optional<QVariant> total = ItemTotal(Connection(), itemId);
    if (!total) {
        // A total that cannot be read leaves the label without a figure, whereas a Null total is
        // shown as zero.
        statusText = QStringLiteral("Item Total = ");
        return;
    }
    statusText = QStringLiteral("Item Total = ") + vb::Format(NullToDefault(*total, 0.0).toDouble(), "#.##0");
}

bool MarkupDimensions::CheckShown() const {
    if (shown) return true;
    ui::MsgBox(QStringLiteral("Please select a measured item in the main bill"), ui::vbInformation);
    return false;
}

// Runs inside the transaction of Transact and works on chosenColumn and currentRow, which the
// caller sets first. Editing always updates the current row, whatever Overwrite says.
int MarkupDimensions::WriteMeasurement(const QString& value, const QString& note, bool editing) {
    const jet::ConnectionPtr con = Connection();
    const double number = value.toDouble();
    const QString column = QString::fromLatin1(kColumnNames[chosenColumn]);
    if (editing || overwrite) {
        // With no stored row to write over, nothing is changed and 0 is returned, so the caller
        // goes on to the quantity.
        if (currentRow < 0 || currentRow >= rows.size() || rows[currentRow].DimID <= 0) return 0;
        // Times In is stored twice, as text for the grid and as the number the total multiplies,
        // and both must change together.
        QString sql = chosenColumn == TimesIn
                          ? QStringLiteral("UPDATE tblCalculations SET TimesInVal = ?, TimesIn = ?")
                          : "UPDATE tblCalculations SET [" + column + "] = ?";
        // The values must follow the order of the question marks. Overwriting Times In with a
        // label gives number, text, note, DimID.
        QVariantList params{number};
        if (chosenColumn == TimesIn) params << value;
        // An edit passes an empty note, which would otherwise wipe the row's own.
        if (!editing && includeLabel) {
            sql += QStringLiteral(", Notes1 = ?");
            params << note;
        }
        sql += QStringLiteral(" WHERE DimID = ?");
        params << rows[currentRow].DimID;
        return ExecStatement(con, sql, params);
    }
    jet::RecordsetPtr last;
    if (const int rc = Query(
            last, con, QStringLiteral("SELECT Max(OrderNo) FROM tblCalculations WHERE ItemID = ?"), {itemId}))
        return rc;
    // A new row goes after the item's last: a highest OrderNo of 7 gives 8, and the first row gets
    // 1. The maximum is read again for each insert, so several markups keep their order.
    const double orderNo = OnRow(last) && !last->Value(0).isNull() ? last->Value(0).toDouble() + 1 : 1;
    // The other factors are 1, so the row's product is the measurement itself: 3.5 put into B
    // gives 1 * 1 * 3.5 * 1 = 3.5.
    QVariantList abc{1.0, 1.0, 1.0};
    QVariant timesIn = QStringLiteral("1"), timesInVal = 1.0;
    if (chosenColumn == TimesIn) {
        timesIn = value;
        timesInVal = number;
    } else {
        // Column A is 1 but the list starts at 0, so B (2) lands in abc[1].
        abc[chosenColumn - 1] = number;
    }
    return ExecStatement(
        con,
        QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo,Notes1) "
                       "VALUES (?,?,?,?,?,?,?,?)"),
        {itemId, abc[0], abc[1], abc[2], timesIn, timesInVal, orderNo, includeLabel ? note : QString()});
}

// Must come after the row changes and in their transaction, so that rows and quantity are kept or
// dropped together.
int MarkupDimensions::WriteQuantity() {
    const jet::ConnectionPtr con = Connection();
    const std::optional<QVariant> total = ItemTotal(con, itemId);
    if (!total) return con ? con->LastError().number : kErrObjectNotSet;
    const jet::Error written = WriteItemQuantity(con, itemId, *total, units);
    // Only the number is returned, so the words travel in LastErrorText, and Transact puts the two
    // together again.
    LastErrorText = written.description;
    return written.number;
}

// The column goes back to the one remembered at the last And On or delete, so those set
// rememberedColumn before they call this.
void MarkupDimensions::Refresh() {
    FNSetupDims(itemId);
    AssignXdims();
    RestoreDimColumn();
}

namespace {

// Runs `change` and the item's quantity in one transaction; then the bill re-sorts and shows its total. A
// failure is shown and leaves the project as it was.
template <typename Change> bool Transact(const jet::ConnectionPtr& con, Change change) {
    int rc = 0;
    {
        // The inner block ends the transaction before a message box waits for the user and before
        // the bill is sorted again. Each step runs only if the one before it gave 0.
        jet::Transaction tx(con);
        rc = Begun(tx, con);
        if (rc == 0) rc = change();
        if (rc == 0) rc = Commit(tx, con);
    }
    if (rc != 0) {
        SayQuantityNotWritten({rc, LastErrorText});
        return false;
    }
    if (BillContext* bill = CurrentBill()) bill->ResortBill(0, 0);
    return true;
}

} // namespace

void MarkupDimensions::AndOnMeasurements(const QList<int>& markupRows) {
    if (!CheckShown()) return;
    if (rows.isEmpty() && overwrite) {
        if (ui::MsgBox(
                QStringLiteral(
                    "Overwrite is set but there is nothing to overwrite. Do you want to insert instead?"),
                ui::vbYesNo | ui::vbInformation) != ui::vbYes)
            return;
        // Overwrite stays off after this call, so later measurements are added too.
        overwrite = false;
    }
    // Indexes outside the markup list are dropped; if none remain, no transaction is begun.
    QList<int> chosen;
    for (int i : markupRows)
        if (i >= 0 && i < markups.size()) chosen << i;
    if (chosen.isEmpty()) return;
    rememberedColumn = chosenColumn;
    // The loop moves currentRow and may turn Overwrite off as it goes, so both are kept here to be
    // put back if the transaction fails.
    const bool overwriteBefore = overwrite;
    const int rowBefore = currentRow;
    const bool written = Transact(Connection(), [&] {
        for (int i : chosen) {
            if (const int rc = WriteMeasurement(markups[i].Measurement, markups[i].Label, false)) return rc;
            // Several markups overwrite the rows from the current one down, and are added after the last.
            if (chosen.size() >= 2 && overwrite) {
                // The row list is not reloaded during the loop. With three rows, the current row
                // at index 1 and three markups, the first two overwrite rows 1 and 2; then
                // Overwrite goes off and the third is inserted.
                if (currentRow + 1 < rows.size())
                    ++currentRow;
                else
                    overwrite = false;
            }
        }
        // The total is taken once, after the last markup.
        return WriteQuantity();
    });
    if (!written) { // nothing was written over
        overwrite = overwriteBefore;
        currentRow = rowBefore;
    }
    Refresh();
    // With Overwrite off, the cursor goes to the last row, where the new rows were added.
    if (!overwrite && !rows.isEmpty()) currentRow = int(rows.size()) - 1;
}

bool MarkupDimensions::ValidCell(int row, int column, const QString& text) const {
    if (column == Notes || TypedNumber(text)) return true;
    // Captions for the message, in the same order as the field names in kColumnNames.
    static const char* const kCaptions[] = {"Times In", "A", "B", "C"};
    // The row and column matter only for the wording: a number is accepted above without looking
    // at them, and outside the grid the message speaks of "the cell".
    const bool onRow = row >= 0 && row < rows.size() && column >= TimesIn && column < Notes;
    const MarkupDimRow* r = onRow ? &rows[row] : nullptr;
    const QString stored = !r                  ? QString()
                           : column == TimesIn ? r->TimesIn
                           : column == A       ? r->A
                           : column == B       ? r->B
                                               : r->C;
    const QString cell =
        onRow ? "the " + QString::fromLatin1(kCaptions[column]) + " of row " + QString::number(row + 1)
              : QStringLiteral("the cell");
    ui::MsgBox(InvalidValueText(cell, text, stored), ui::vbCritical,
               os::AppTitle() + QStringLiteral(" Error"));
    return false;
}

bool MarkupDimensions::EditCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rows.size() || column < TimesIn || column > Notes) return false;
    const jet::ConnectionPtr con = Connection();
    // A note has no part in the total, so it needs neither the transaction nor a new quantity.
    if (column == Notes) {
        // A note that cannot be stored is passed over.
        if (con)
            con->Execute(QStringLiteral("UPDATE tblCalculations SET Notes1 = ? WHERE DimID = ?"),
                         {text, rows[row].DimID});
        rows[row].Notes = text;
        return true;
    }
    if (!ValidCell(row, column, text)) return false;
    double number = 0;
    TypedNumber(text, &number);
    // WriteMeasurement finds its cell through these two, so they must point at the edited cell
    // before the transaction starts.
    chosenColumn = column;
    currentRow = row;
    Transact(con, [&] {
        // The typed number is handed on as a plain decimal, which WriteMeasurement turns back into
        // a number; for Times In it is also the stored text.
        if (const int rc = WriteMeasurement(vb::PlainDecimal(number), {}, true)) return rc;
        return WriteQuantity();
    });
    // Reloaded whether or not the write succeeded, so the grid shows what is stored. Refresh is
    // not used here, so the edited column stays the chosen one.
    FNSetupDims(itemId);
    AssignXdims();
    return true;
}

void MarkupDimensions::DeleteCalculation() {
    if (rows.isEmpty()) return;
    if (ui::MsgBox(QStringLiteral("Do you want to delete the highlighted calculation"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("Delete Calcuation?")) != ui::vbYes)
        return;
    rememberedColumn = chosenColumn;
    if (shown && currentRow >= 0 && currentRow < rows.size()) {
        const qint32 dimId = rows[currentRow].DimID;
        const jet::ConnectionPtr con = Connection();
        Transact(con, [&] {
            // The copy must come before the delete, while the row is still there to be copied. If
            // either fails, the row stays and the quantity is not written.
            if (const int rc =
                    CopyToUndoTable(con, QStringLiteral("tblCalculationsDeleted"),
                                    QStringLiteral("tblCalculations"), QStringLiteral("DimID"), dimId))
                return rc;
            if (const int rc = ExecStatement(
                    con, QStringLiteral("Delete  * from tblCalculations where DimID = ?"), {dimId}))
                return rc;
            return WriteQuantity();
        });
    }
    Refresh();
}

void MarkupDimensions::UndoDeletedDim() {
    const jet::ConnectionPtr con = Connection();
    jet::RecordsetPtr last;
    // Only this item's rows come back: the undo table also holds the rows of deleted bill items.
    if (!con || !TableExists(QStringLiteral("tblCalculationsDeleted"), con) ||
        (LastDbResult =
             Query(last, con,
                   QStringLiteral("SELECT TOP 1 DimID FROM tblCalculationsDeleted WHERE ItemID = ? "
                                  "ORDER BY DimID DESC"),
                   {itemId})) != 0 ||
        !OnRow(last) || itemId == 0) {
        ui::MsgBox(QStringLiteral("There is nothing to undo"), ui::vbInformation);
        return;
    }
    const QVariant dimId = last->Value(0);
    Transact(con, [&] {
        // The row is copied whole, so it keeps its DimID and its place in the order, and both
        // tables must have matching columns. Taking it out of the undo table in the same
        // transaction keeps a second Undo from inserting it again.
        if (const int rc = ExecStatement(
                con,
                QStringLiteral(
                    "INSERT INTO tblCalculations SELECT * FROM tblCalculationsDeleted where DimID = ?"),
                {dimId}))
            return rc;
        if (const int rc = ExecStatement(
                con, QStringLiteral("DELETE * FROM tblCalculationsDeleted WHERE DimID = ?"), {dimId}))
            return rc;
        return WriteQuantity();
    });
    Refresh();
    // As after And On, the cursor goes to the last row when Overwrite is off; otherwise it stays
    // where Refresh left it.
    if (!overwrite && !rows.isEmpty()) currentRow = int(rows.size()) - 1;
}
