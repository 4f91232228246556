// The dimension window's rows, totals, views and write-back, without the window.
#include "measure/DimensionSheet.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/DimensionPaper.h"
#include "measure/ItemQuantity.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <algorithm>
#include <utility>

namespace {

struct GridColumnDef {
    const char* caption;
    const char* field;
};
// The order must match DimGridColumn, because the lookups below index this table directly with a
// column number. Total has no field, as it is computed and bound to nothing.
constexpr GridColumnDef kGridColumns[kDimGridColumns] = {
    {"Times In", "TimesIn"}, {"A", "A"},          {"B", "B"},       {"C", "C"},
    {"Total", ""},           {"Notes", "Notes1"}, {"User", "User"}, {"Linked to", "LinkCode"}};

// The null test comes first, so callers may pass a recordset that was never opened. The methods
// here ask this before they read a field, since a value can be read only on a row.
bool HasCurrentRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

// A number typed into a cell (vb::ReadTypedNumber). Null for an empty cell; nullopt for a text that is no
// number.
std::optional<QVariant> TypedCellNumber(const QVariant& cell) {
    // Null travels inside a filled optional, so a caller can tell an emptied cell (a Null to
    // store) from a text that is no number (nullopt, nothing to store).
    if (cell.isNull()) return QVariant();
    // A cell that already holds a number skips the text reader, so the rules for typed separators
    // do not touch it.
    if (cell.typeId() != QMetaType::QString) return QVariant(cell.toDouble());
    if (cell.toString().trimmed().isEmpty()) return QVariant();
    if (const std::optional<double> n = vb::ReadTypedNumber(cell.toString())) return QVariant(*n);
    return std::nullopt;
}

// A timesing text without one trailing "/" or "\", which closes a figure on paper but means nothing to the
// evaluator.
QString WithoutTrailingDivide(QString text) {
    // One sign goes at most: "2*3/" becomes "2*3", while "2//" becomes "2/" and is left for the
    // evaluator to judge.
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))) text.chop(1);
    return text;
}

// The value of a timesing text, and its fault in LastErrorText (emptied first): a text that as a whole is no
// number gives 0 with the evaluator's message.
double Evaluate(const QString& text) {
    // The callers tell a fault by LastErrorText not being empty, so a message left by an earlier
    // call has to go first.
    LastErrorText.clear();
    CalcError err;
    const double v = EvaluateExpression(text, &err);
    // The value is returned even when the evaluator left a message without an error number, so a
    // text that evaluates in part can give a value and a fault together.
    if (err.number == 0) return v;
    // A message the evaluator has already put in LastErrorText wins over the error's own
    // description.
    if (LastErrorText.isEmpty()) LastErrorText = err.description;
    return 0;
}

// A quantity typed on the bill row, as a number; nullopt when the text is not one.
std::optional<double> QuantityNumber(const QVariant& quantity) {
    if (quantity.isNull()) return std::nullopt;
    const std::optional<QVariant> n = TypedCellNumber(quantity);
    // Unlike TypedCellNumber, this treats an empty quantity and an unreadable one alike: neither
    // can become a first row in LoadData.
    if (!n || n->isNull()) return std::nullopt;
    return n->toDouble();
}

} // namespace

std::optional<QVariant> DimensionNumber(const QVariant& cell) {
    const std::optional<QVariant> n = TypedCellNumber(cell);
    // Null skips the size test and is returned as it is, so emptying a cell clears the dimension
    // instead of being refused.
    if (n && !n->isNull() && !vb::FitsPlainDecimal(n->toDouble())) return std::nullopt;
    return n;
}

QString TimesInAsStored(const QString& text) {
    return vb::TypedNumberAsStored(text);
}

std::optional<QString> TimesInRefusal(const QString& text) {
    // This is a trial evaluation. The evaluator reports through globals, so both are saved here
    // and put back at the end, and the caller sees nothing but the returned message.
    const QString errorText = LastErrorText;
    const int result = LastDbResult;
    CalcError err;
    QString typed = text;
    // The text is tidied as UpdateColumn tidies it before evaluating, so that "1..5" is judged as
    // the 1.5 it will count as.
    typed.replace(QStringLiteral(".."), QStringLiteral("."));
    const double value = EvaluateExpression(WithoutTrailingDivide(typed), &err);
    // True for an empty text too, but it counts only together with an evaluator error. "--" fails
    // with signs alone and is refused; a failing text with a letter or digit in it is taken,
    // unless the error is an overflow.
    const bool signsOnly =
        std::none_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    std::optional<QString> refusal;
    // An infinity, or signs alone ("--"): a slip, not a value to store.
    if (err.number == vb::kErrOverflow || (err.number != 0 && signsOnly))
        refusal = LastErrorText;
    else if (err.number == 0 && !vb::FitsPlainDecimal(value))
        refusal = QStringLiteral("Invalid value entered");
    // Only a refusal speaks: other faults are found again when the row is committed.
    LastErrorText = errorText;
    LastDbResult = result;
    return refusal;
}

QString TimesInFaultText(const QString& fault, int row, const QString& text, double value) {
    // A position of 0 or less names no row, so the message then speaks of "the current row". With
    // row 3, the text "2*x" and value 0 it says that row 3 counts as 0 until it is corrected.
    const QString where = row > 0 ? "row " + QString::number(row) : QStringLiteral("the current row");
    return fault + "\n\nThe Times In of " + where + " is kept as typed, \"" + text + "\"; " + where +
           " counts as " + vb::PlainDecimal(value) + " until it is corrected.";
}

QString DimGridCaption(int col) {
    // A column outside 0 to kDimGridColumns - 1 gives an empty text rather than a read past the
    // table.
    return col >= 0 && col < kDimGridColumns ? QString::fromLatin1(kGridColumns[col].caption) : QString();
}

QString DimGridField(int col) {
    return col >= 0 && col < kDimGridColumns ? QString::fromLatin1(kGridColumns[col].field) : QString();
}

int DimGridColumnOf(const QString& caption) {
    for (int i = 0; i < kDimGridColumns; ++i)
        if (caption.compare(QLatin1String(kGridColumns[i].caption), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Neither the window nor the bill is owned, so both must outlive the sheet. Nothing is loaded
// here: the recordsets stay null until LoadData.
DimensionSheet::DimensionSheet(DimensionsWindow& window, BillContext* bill) : window_(window), bill_(bill) {}

BillContext* DimensionSheet::Bill() const {
    // Without a fixed bill the answer can change from one call to the next, so a method that needs
    // the bill more than once takes it into a local and works on that one.
    return bill_ ? bill_ : CurrentBill();
}

qint32 DimensionSheet::ItemId() const {
    BillContext* bill = Bill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    // 0 stands for "no item": the callers that insert or update rows test for it and do nothing.
    return HasCurrentRow(cData) ? cData->Value(QStringLiteral("ItemID")).toInt() : 0;
}

QString DimensionSheet::BillItemUnits() const {
    BillContext* bill = Bill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    return HasCurrentRow(cData) ? cData->Value(QStringLiteral("Units")).toString() : QString();
}

bool DimensionSheet::DimStyleIsGrid() {
    // The comparison is exact and respects letter case. Any other stored text, such as the
    // "DimSheet" that Unload writes, chooses the dimension-paper sheet.
    return GetInfoValue(BillOptionsRecordset, QStringLiteral("DimStyle"), QStringLiteral("Grid"))
               .toString() == QLatin1String("Grid");
}

QVariant DimensionSheet::TotalSum() const {
    // Null also comes from the query itself when the item has no rows. SQL's Sum passes over Null
    // products, so a row with an empty dimension adds nothing to the total but does not make it
    // Null.
    return HasCurrentRow(RsTotal) ? RsTotal->Value(QStringLiteral("TotalSum")) : QVariant();
}

void DimensionSheet::RenewLineTotals() {
    // A fresh clone holds every change written through cCalcs, and its bookmarks stay those of cCalcs.
    if (cCalcs && cCalcs->IsOpen()) RsLineTotal = cCalcs->Clone();
}

void DimensionSheet::ShowTotal() {
    // This shows what RsTotal last read, so callers that changed rows requery it first. A Null
    // total leaves the text after the equals sign empty.
    const QVariant total = TotalSum();
    StatusText1 = QStringLiteral("Item Total = ") +
                  (total.isNull() ? QString() : vb::Format(total.toDouble(), QStringLiteral("#.##0")));
    window_.ShowStatus();
}

void DimensionSheet::ReportOpenFailure(const QString& sql, const QString& procedure) {
    // The code and message come from the globals the failed open has set, so this must run before
    // another database call replaces them.
    ReportError(LastDbResult, LastErrorText, procedure, QStringLiteral("frmDimensions"),
                QStringLiteral("Recordset failed ") + sql);
}

int DimensionSheet::InsertRow(qint32 itemId, double orderNo, const QString& timesIn, double timesInVal) {
    BillContext* bill = Bill();
    // With no bill or no item nothing is inserted, yet the result is 0, the same as success.
    if (!bill || itemId == 0) return 0;
    const jet::ConnectionPtr con = bill->conData();
    // The row goes in through the connection and not through cCalcs, which is why the callers
    // requery cCalcs before they look for it.
    const int rc = con->Execute(QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,"
                                               "OrderNo) VALUES (?,1,1,1,?,?,?)"),
                                {itemId, timesIn, timesInVal, orderNo});
    if (rc != 0) {
        ShowErrBox(con->LastError());
        return rc;
    }
    // Set for any inserted row. LoadData puts the old value back when the row was given merely to
    // show the item.
    DimsChanged = true;
    return 0;
}

void DimensionSheet::AddRecord2() {
    // A heading (a row without units) is never measured.
    if (blnProcessing || BillItemUnits().trimmed().isEmpty()) return;
    double orderNo = 1;
    if (cCalcs && cCalcs->IsOpen() && cCalcs->RecordCount() > 0) {
        // cCalcs is in OrderNo order, so its last row holds the highest number. After 1, 1.5 and
        // 2.5 the new row gets 3.5, and fractions left by InsertRow do no harm. The cursor is left
        // on the last row.
        cCalcs->MoveLast();
        const QVariant last = cCalcs->Value(QStringLiteral("OrderNo"));
        if (!last.isNull()) orderNo = last.toDouble() + 1;
    }
    InsertRow(ItemId(), orderNo, QStringLiteral("1"), 1);
}

void DimensionSheet::UpdateColumn(int ColIndex, TimesInFault fault) {
    const bool hasRow = HasCurrentRow(cCalcs);
    // The text is evaluated only when the Times In column was committed. After another column
    // TimesInVal stays as it is and the row is just written.
    if (ColIndex == kDimTimesIn && hasRow) {
        QString text = cCalcs->Value(QStringLiteral("TimesIn")).toString();
        text.replace(QStringLiteral(".."), QStringLiteral("."));
        cCalcs->SetValue(QStringLiteral("TimesIn"), text);
        const double value = Evaluate(WithoutTrailingDivide(text));
        if (!LastErrorText.isEmpty()) {
            StatusText2 = LastErrorText;
            window_.ShowStatus();
            // Said once, as the text is committed, in a box over the window the user types in; the commits
            // of a row change and of the closing find the row as the user left it and leave it to the
            // status bar.
            if (fault == TimesInFault::Say)
                window_.SayTypedFault(
                    TimesInFaultText(LastErrorText, cCalcs->AbsolutePosition(), text, value));
            LastErrorText.clear();
        }
        // The value is set after a fault as well, so TimesInVal does not keep the figure of the
        // text that stood there before.
        cCalcs->SetValue(QStringLiteral("TimesInVal"), value);
    }
    QVariant dimId;
    if (hasRow) {
        // The row is remembered by its DimID because the refreshes below can move the cursor of
        // cCalcs; it is looked up again after them.
        dimId = cCalcs->Value(QStringLiteral("DimID"));
        // A row that cannot be written is given up, so no half-made edit is still pending when the
        // rows are read below.
        if (cCalcs->EditPending() && cCalcs->Update() != 0) cCalcs->CancelUpdate();
    }
    // The order matters: the row must be stored before the clone and the total are renewed, and
    // the total must be read again before it is shown, or the window would show the figures from
    // before the edit.
    RenewLineTotals();
    if (RsTotal && RsTotal->IsOpen()) RsTotal->Requery();
    ShowTotal();
    window_.RefreshColumnGrid();
    // The search is made only when the cursor really moved or was lost. It begins from the first
    // row so that rows before the present position are found too.
    if (hasRow && (!HasCurrentRow(cCalcs) || cCalcs->Value(QStringLiteral("DimID")) != dimId)) {
        cCalcs->MoveFirst();
        cCalcs->FindValue(QStringLiteral("DimID"), dimId);
    }
    // Set even when the values are the same as before. UpdateBillQuant compares the stored rows
    // with the loaded ones and drops the flag if nothing differs.
    DimsChanged = true;
    // From C the cursor goes on to Total, whereas A and B keep it in place. Other columns leave
    // the cursor to the grid.
    if (ColIndex == kDimA || ColIndex == kDimB)
        window_.SetGridCol(ColIndex);
    else if (ColIndex == kDimC)
        window_.SetGridCol(kDimTotal);
    if (window_.GridEditPending()) window_.CommitGridEdit();
}

void DimensionSheet::UpdateGridData() {
    if (!cCalcs || !cCalcs->IsOpen()) return;
    cCalcs->Requery();
    if (cCalcs->RecordCount() == 0) {
        // AddRecord2 does nothing while blnProcessing is set, and the deleting methods call this
        // with it set, so it is lifted for the one insert. It is set again afterwards, and those
        // callers clear it when they are done.
        blnProcessing = false;
        AddRecord2();
        cCalcs->Requery();
        cCalcs->MoveLast();
        blnProcessing = true;
    }
    cCalcs->Requery();
    RenewLineTotals();
    if (RsTotal && RsTotal->IsOpen()) RsTotal->Requery();
    ShowTotal();
    window_.RefreshColumnGrid();
    window_.SetGridCol(kDimTimesIn);
}

void DimensionSheet::ShowRowsAgain() {
    if (!cCalcs || !cCalcs->IsOpen()) return;
    // The rows are read again first, because the clone, the total and the sheet below are all
    // built from what is stored now.
    cCalcs->Requery();
    RenewLineTotals();
    if (RsTotal && RsTotal->IsOpen()) RsTotal->Requery();
    ShowTotal();
    if (GridShown) {
        window_.RefreshColumnGrid();
    } else {
        sheet_ = BuildDimensionPaper(cCalcs, GetUnitDims(strUnits));
        window_.BindSheet();
    }
    BillContext* bill = Bill();
    // Without a baseline for this item there is nothing to compare with, and unchanged rows need
    // no write-back. In both cases the bill is left alone.
    if (!bill || loaded_.itemId != itemId_ || StoredRows(itemId_) == loaded_.rows) return;
    const jet::ConnectionPtr con = bill->conData();
    if (const jet::Error written = WriteItemQuantity(con, itemId_, TotalSum(), strUnits, Description);
        written.number != 0) {
        SayQuantityNotWritten(written);
        return;
    }
    // The baseline moves to the rows just written, so a second call without further changes writes
    // nothing.
    loaded_.rows = StoredRows(itemId_);
    bill->ResortBill(0, 0);
}

bool DimensionSheet::UpdateBillQuant() {
    BillContext* bill = Bill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    // True here means that nothing stops the caller, not that something was written: no current
    // row, a heading, and an unchanged item all return it.
    if (!HasCurrentRow(cData)) return true;
    const QString units = cData->Value(QStringLiteral("Units")).toString();
    if (units.trimmed().isEmpty() || !DimsChanged) return true;
    // The total read is the loaded item's: a bill row that is not that item keeps its quantity.
    const qint32 itemId = cData->Value(QStringLiteral("ItemID")).toInt();
    if (!RsTotal || !RsTotal->IsOpen() || itemId != itemId_) return true;
    // Both the rows and the description have to match the baseline. A cell changed and then
    // changed back therefore ends here, and the quantity on the bill is not rewritten.
    if (loaded_.itemId == itemId && loaded_.description == Description &&
        StoredRows(itemId) == loaded_.rows) {
        DimsChanged = false;
        return true;
    }
    // The total may date from before the last row change, so it is read again just before it is
    // written.
    RsTotal->Requery();
    const jet::ConnectionPtr con = bill->conData();
    if (const jet::Error written = WriteItemQuantity(con, itemId, TotalSum(), units, Description);
        written.number != 0) {
        SayQuantityNotWritten(written);
        // DimsChanged is still set and the baseline is unchanged, so the next call tries the write
        // again.
        return false;
    }
    loaded_ = Loaded{itemId, StoredRows(itemId), Description};
    bill->ResortBill(0, 0);
    DimsChanged = false;
    return true;
}

// The rows are read afresh from the table, so an edit still pending in cCalcs does not count.
// Whole rows are taken, notes included, so that a change in any field shows in a comparison. A
// failed read gives an empty list, like an item without rows.
QList<QVariantList> DimensionSheet::StoredRows(qint32 itemId) const {
    QList<QVariantList> rows;
    BillContext* bill = Bill();
    jet::RecordsetPtr rs;
    if (!bill || OpenRecordset(rs, bill->conData(),
                               QStringLiteral("SELECT * FROM tblCalculations WHERE ItemID = ") +
                                   QString::number(itemId) + QStringLiteral(" ORDER BY OrderNo"),
                               true) != 0)
        return rows;
    for (; !rs->Eof(); rs->MoveNext()) {
        QVariantList fields;
        for (int i = 0; i < rs->FieldCount(); ++i)
            fields << rs->Value(i);
        rows << fields;
    }
    return rows;
}

void DimensionSheet::LeaveItem() {
    DropUntouchedShownRow();
}

bool DimensionSheet::DropUntouchedShownRow() {
    // The remembered row is taken out whatever happens next, so it gets one chance to be dropped
    // and is an ordinary row from then on.
    const std::optional<ShownRow> shown = std::exchange(shownRow_, std::nullopt);
    BillContext* bill = Bill();
    // Exactly one stored row, equal in all its fields to the one remembered, proves the item
    // untouched. This also makes the delete by ItemID below hit that row alone.
    if (!shown || !bill || shown->rows.size() != 1 || StoredRows(shown->itemId) != shown->rows) return false;
    const jet::ConnectionPtr con = bill->conData();
    if (con->Execute(QStringLiteral("DELETE * FROM tblCalculations WHERE ItemID = ?"), {shown->itemId}) !=
        0) {
        ShowErrBox(con->LastError());
        return false;
    }
    return true;
}

void DimensionSheet::DeleteRecord() {
    if (!cCalcs || !cCalcs->IsOpen() || cCalcs->RecordCount() == 0) return;
    if (cCalcs->Bof() || cCalcs->Eof()) cCalcs->MoveFirst();
    // One selected row counts as none: the current row is deleted, which need not be the selected
    // one.
    if (window_.GridSelection().size() < 2)
        DeleteCurrentRow();
    else
        DeleteSelectedRows();
    // The sheet is drawn again, so that no line still stands for a row that went or moved up.
    if (!GridShown) LoadData();
}

void DimensionSheet::DeleteCurrentRow() {
    // In the sheet view the row is the one of the sheet's current line; the closing lines belong to none.
    int sheetRow = -1;
    if (!GridShown) {
        const int line = window_.SheetRow();
        bool ok = false;
        // The row identifier is the row's place in OrderNo order. "GRAND TOTAL" does not convert,
        // so the closing line is turned away with a beep.
        sheetRow = sheet_->Value(line, kPaperRowId).toString().toInt(&ok);
        if (!ok || !sheet_->InRange(line, kPaperRowId)) {
            window_.Beep();
            return;
        }
    }
    window_.SelectGridRow(cCalcs->GetBookmark());
    if (ui::MsgBox(QStringLiteral("Are you sure you want to delete this entry?"), ui::vbYesNo) != ui::vbYes) {
        window_.ClearGridSelection();
        blnProcessing = false;
        return;
    }
    blnProcessing = true;
    bool wasFirst = true;
    QVariant backTo;
    if (GridShown) {
        // The DimID is kept before the cursor moves, since the row before is where the user is put
        // back. With DimIDs 11, 12 and 13, deleting 12 returns to 11; deleting 11 leaves wasFirst
        // true and ends on 12, the new first row.
        const QVariant dimId = cCalcs->Value(QStringLiteral("DimID"));
        cCalcs->MovePrevious();
        if (cCalcs->Bof())
            cCalcs->MoveFirst();
        else
            wasFirst = false;
        backTo = cCalcs->Value(QStringLiteral("DimID"));
        const jet::ConnectionPtr con = cCalcs->ActiveConnection();
        if (con->Execute(QStringLiteral("DELETE * FROM tblCalculations where DimID = ?"), {dimId}) != 0)
            ShowErrBox(con->LastError());
    } else {
        // The sheet's row identifier counts from 0, so moving that many rows on from the first
        // lands on the row. wasFirst stays true in this view, and the cursor ends on the first
        // row.
        cCalcs->MoveFirst();
        cCalcs->Move(sheetRow);
        if (HasCurrentRow(cCalcs) && cCalcs->Delete() != 0) ShowErrBox(cCalcs->LastError());
    }
    DimsChanged = true;
    // If the last remaining row went, this gives the item a new unit row and leaves blnProcessing
    // set, which is cleared at the end.
    UpdateGridData();
    cCalcs->MoveFirst();
    if (!wasFirst) {
        cCalcs->FindValue(QStringLiteral("DimID"), backTo);
        if (cCalcs->Eof()) cCalcs->MoveFirst();
    }
    // The deleted row's bookmark must not stay selected: the rows were read again.
    window_.ClearGridSelection();
    blnProcessing = false;
}

void DimensionSheet::DeleteSelectedRows() {
    if (ui::MsgBox(QStringLiteral("Do you want to delete the selected rows?"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    const QList<jet::Recordset::Bookmark> rows = window_.GridSelection();
    blnProcessing = true;
    {
        // The rows go together or not at all.
        const jet::ConnectionPtr con = cCalcs->ActiveConnection();
        // The braces around this end the transaction's life before UpdateGridData reads the rows
        // again.
        jet::Transaction tx(con);
        int rc = tx.BeginResult();
        jet::Error error = rc != 0 ? con->LastError() : jet::Error{};
        for (const jet::Recordset::Bookmark b : rows) {
            if (rc != 0) break;
            // A bookmark that no longer leads to a row is passed over and does not count as a
            // failure; a failed delete ends the loop.
            if (!cCalcs->SetBookmark(b)) continue;
            rc = cCalcs->Delete();
            if (rc != 0) error = cCalcs->LastError();
        }
        // The commit is tried only after a clean run. Its error is taken from the connection,
        // while a delete's error comes from the recordset that made it.
        if (rc == 0 && (rc = tx.Commit()) != 0) error = con->LastError();
        if (rc != 0) ShowErrBox(error);
    }
    DimsChanged = true;
    UpdateGridData();
    window_.ClearGridSelection();
    blnProcessing = false;
}

std::optional<double> DimensionSheet::InsertOrderNo() {
    if (!cCalcs || !cCalcs->IsOpen()) return std::nullopt;
    const QString orderNo = QStringLiteral("OrderNo");
    if (GridShown) {
        if (!HasCurrentRow(cCalcs)) return std::nullopt;
        const double n = cCalcs->Value(orderNo).toDouble();
        // The cursor is moved and not put back. Before the row numbered 2, after a row numbered 1,
        // the result is (1 + 2) / 2 = 1.5; before a first row numbered 1 it is 0.5.
        cCalcs->MovePrevious();
        if (cCalcs->Bof()) return n / 2;
        return (cCalcs->Value(orderNo).toDouble() + n) / 2;
    }
    const std::optional<int> k = SheetLineRow();
    if (!k) return std::nullopt;
    cCalcs->MoveFirst();
    if (*k == 0) return cCalcs->Value(orderNo).toDouble() / 2;
    // For k = 2 this moves one row on from the first, to the row before the target, and MoveNext
    // then reaches the target itself.
    cCalcs->Move(*k - 1);
    const double before = cCalcs->Value(orderNo).toDouble();
    cCalcs->MoveNext();
    return (before + cCalcs->Value(orderNo).toDouble()) / 2;
}

std::optional<int> DimensionSheet::SheetLineRow() const {
    const int line = window_.SheetRow();
    if (!cCalcs || !cCalcs->IsOpen() || !sheet_->InRange(line, kPaperRowId)) return std::nullopt;
    bool ok = false;
    const int k = sheet_->Value(line, kPaperRowId).toString().toInt(&ok);
    // The sheet is a copy made earlier, so its number is checked against the rows there are now.
    if (!ok || k < 0 || k >= cCalcs->RecordCount()) return std::nullopt;
    return k;
}

bool DimensionSheet::ToCommandRow() {
    if (GridShown) return HasCurrentRow(cCalcs);
    const std::optional<int> k = SheetLineRow();
    if (!k) return false;
    cCalcs->MoveFirst();
    cCalcs->Move(*k);
    return HasCurrentRow(cCalcs);
}

void DimensionSheet::RedrawSheet() {
    if (GridShown) return;
    // The cell is noted before LoadData, which builds a new array and binds it to the sheet grid.
    const int line = window_.SheetRow();
    const int col = window_.SheetCol();
    LoadData();
    window_.SetSheetCell(line, col);
    blnProcessing = false;
}

void DimensionSheet::InsertRow() {
    const std::optional<double> n = InsertOrderNo();
    const qint32 itemId = ItemId();
    if (!n || itemId == 0) {
        window_.Beep();
        return;
    }
    if (const int rc = AddDimRow(cCalcs, itemId, *n); rc != 0) ShowErrBox(cCalcs->LastError());
    LoadData();
    cCalcs->MoveFirst();
    // The reload opens cCalcs anew, so the new row is found by the number it was given. If the
    // insert failed there is no such row, and the first row becomes current.
    if (!cCalcs->FindValue(QStringLiteral("OrderNo"), *n) || cCalcs->Eof()) cCalcs->MoveFirst();
    blnProcessing = false;
}

void DimensionSheet::ApplyUnitDims() {
    BillContext* bill = Bill();
    const qint32 itemId = ItemId();
    if (!bill || itemId == 0 || itemId != itemId_) return;
    const int unitDims = GetUnitDims(strUnits);
    // A unit with three dimensions uses A, B and C, so there is nothing to neutralise. A dimension
    // set to 1 leaves the product unchanged: 2 × 3 × 4 × 5 = 120 becomes 2 × 3 × 4 × 1 = 24 for a
    // unit with two.
    if (unitDims > 2) return;
    const QString columns = unitDims == 1 ? QStringLiteral("B = 1, C = 1") : QStringLiteral("C = 1");
    // The condition keeps rows that already follow the rule out of the count, so an item in order
    // is not marked changed. Null is tested by name because in SQL a comparison of Null with 1 is
    // not true.
    const QString unset = unitDims == 1 ? QStringLiteral("B IS NULL OR B <> 1 OR C IS NULL OR C <> 1")
                                        : QStringLiteral("C IS NULL OR C <> 1");
    const jet::ConnectionPtr con = bill->conData();
    long long changed = 0;
    if (con->Execute(QStringLiteral("UPDATE tblCalculations SET ") + columns +
                         QStringLiteral(" WHERE ItemID = ? AND (") + unset + QStringLiteral(")"),
                     {itemId}, &changed) != 0) {
        ShowErrBox(con->LastError());
        return;
    }
    if (changed == 0) return;
    // The item's total changed with its rows: the views show the stored rows and the quantity follows.
    DimsChanged = true;
    // LoadData can change the flag on its way, so the caller's state is put back after it.
    const bool processing = blnProcessing;
    LoadData();
    blnProcessing = processing;
}

bool DimensionSheet::Unload(bool mayStay) {
    // This comes first, so that a value still in the cell editor is stored before the row is
    // compared with the one LoadData gave.
    if (window_.GridEditPending()) window_.CommitGridEdit();
    // An item the user did not measure keeps its quantity as stored, and no row.
    if (!DropUntouchedShownRow()) {
        UpdateColumn(kDimTimesIn, TimesInFault::StatusOnly);
        // When the window cannot stay, the unload goes on even though the quantity was not
        // written.
        if (!UpdateBillQuant() && mayStay) return false;
    }
    window_.UnloadSteelWindow();
    window_.SaveLayoutAndPlace();
    SetInfoValue(BillOptionsRecordset, QStringLiteral("DimStyle"),
                 GridShown ? QStringLiteral("Grid") : QStringLiteral("DimSheet"));
    window_.UnloadAndOnSidecastWindow();
    window_.UncheckDimensionsTool();
    return true;
}

void DimensionSheet::LoadData() {
    // An empty sheet is set before anything can fail, so an early return leaves no lines of the
    // item shown before.
    sheet_ = std::make_shared<grid::XArrayDB>();
    BillContext* bill = Bill();
    const jet::RecordsetPtr cData = bill ? bill->cData() : nullptr;
    if (!HasCurrentRow(cData)) return;
    // The row given to the previous item has to go before itemId_ and the recordsets turn to the
    // new one. Reloading the same item keeps it.
    if (shownRow_ && shownRow_->itemId != cData->Value(QStringLiteral("ItemID")).toInt())
        DropUntouchedShownRow();
    const QVariant units = cData->Value(QStringLiteral("Units"));
    strUnits = units.toString();
    // An item without a unit shows neither B nor C.
    const int unitDims = units.isNull() ? 0 : GetUnitDims(strUnits);
    Caption =
        QStringLiteral("Dimension Editor for ") + cData->Value(QStringLiteral("Primary Code")).toString();
    Description = cData->Value(QStringLiteral("Description")).toString();
    itemId_ = cData->Value(QStringLiteral("ItemID")).toInt();
    const QString id = QString::number(itemId_);

    const jet::ConnectionPtr con = bill->conData();
    const QString rowsSql = QStringLiteral("SELECT *  FROM tblCalculations where itemID = ") + id +
                            QStringLiteral(" order by [OrderNo]");
    LastDbResult = OpenRecordset(cCalcs, con, rowsSql, false);
    if (LastDbResult != 0) {
        ReportOpenFailure(rowsSql, QStringLiteral("LoadData"));
        return;
    }
    window_.Yield();
    // A heading (no units) is never given a row.
    if (cCalcs->RecordCount() == 0 && !strUnits.trimmed().isEmpty()) {
        // AddRecord2 refuses to work while the flag is set, so it is lowered for the first row.
        blnProcessing = false;
        // A quantity typed before the item was measured becomes its first row, so it is not lost. Showing
        // the item changes nothing: the quantity stays as stored until the user edits the rows.
        const bool changed = DimsChanged;
        // A quantity of 12 becomes a row with Times In "12" and A, B and C of 1, so its product is
        // again 12. An empty, unreadable or zero quantity gets the unit row.
        if (const std::optional<double> q = QuantityNumber(cData->Value(QStringLiteral("Quantity")));
            q && *q != 0)
            InsertRow(itemId_, 1, vb::PlainDecimal(*q), *q);
        else
            AddRecord2();
        DimsChanged = changed;
        // Read back from the table rather than built from the values, so that it holds the DimID
        // and any other field the database filled in and can be compared with a later reading.
        shownRow_ = ShownRow{itemId_, StoredRows(itemId_)};
        // The insert went round cCalcs, which is still empty until it is read again.
        cCalcs->Requery();
        blnProcessing = true;
    }
    // Reloading the same item (after an insert, the unit's rule) keeps what it was compared with.
    if (loaded_.itemId != itemId_) loaded_ = Loaded{itemId_, StoredRows(itemId_), Description};
    cCalcs->MoveFirst();
    RsLineTotal = cCalcs->Clone();

    const QString totalSql =
        QStringLiteral(
            "Select Sum([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = ") +
        id;
    LastDbResult = OpenRecordset(RsTotal, con, totalSql, false);
    if (LastDbResult != 0) {
        ReportOpenFailure(totalSql, QStringLiteral("LoadData"));
        return;
    }

    // The view is chosen anew at each load from the stored option, not kept from the last one.
    GridShown = DimStyleIsGrid();
    if (GridShown) {
        ShowTotal();
        window_.BindGrid(unitDims >= 2, unitDims > 2);
        blnProcessing = false;
    } else {
        // This runs cCalcs past its last row, so in the sheet view a command must find its row
        // through the sheet's current line.
        sheet_ = BuildDimensionPaper(cCalcs, unitDims);
        window_.BindSheet();
        bill->RefreshGrid();
    }
}

void DimensionSheet::TDBGrid1_AfterColUpdate(int) {
    // Line and column are taken before LoadData rebuilds the sheet, and serve to put the cursor
    // back at the end.
    const int line = window_.SheetRow();
    const int col = window_.SheetCol();
    if (!sheet_->InRange(line, 0) || !cCalcs || !cCalcs->IsOpen()) return;
    bool ok = false;
    int k = sheet_->Value(line, kPaperRowId).toString().toInt(&ok);
    // A line with no row number falls back to the first row, but the writes below depend on the
    // line's type being "1", "2" or "3".
    if (!ok) k = 0;
    cCalcs->MoveFirst();
    cCalcs->Move(k);
    if (HasCurrentRow(cCalcs)) {
        const QString type = sheet_->Value(line, kPaperTypeId).toString();
        const QVariant notes = sheet_->Value(line, kPaperNotes);
        // An emptied cell does store Null, which makes the row's product Null; a refused text
        // stores nothing.
        auto setDimension = [&](const char* field) {
            // A cell that holds no number, or one too large to measure, leaves the dimension as it was.
            if (const std::optional<QVariant> n = DimensionNumber(sheet_->Value(line, kPaperDims)))
                cCalcs->SetValue(QString::fromLatin1(field), *n);
        };
        const QString typedTimesIn = sheet_->Value(line, kPaperTimesIn).toString();
        // The test is limited to a Times In just edited on the A line, so an older stored text
        // cannot block an edit of Dims or Notes.
        const std::optional<QString> refusal =
            col == kPaperTimesIn && type == QLatin1String("1") ? TimesInRefusal(typedTimesIn) : std::nullopt;
        if (refusal) {
            // The row keeps its Times In: the sheet is drawn again from it below.
            window_.Beep();
            StatusText2 = *refusal;
            window_.ShowStatus();
        } else if (type == QLatin1String("1")) {
            // Only a Times In just typed is read as typed: the others on the line are stored texts.
            const QString text = col == kPaperTimesIn ? TimesInAsStored(WithoutTrailingDivide(typedTimesIn))
                                                      : WithoutTrailingDivide(typedTimesIn);
            const double value = Evaluate(text);
            // A fault does not stop the write: the text is stored as it stands with the
            // evaluator's value beside it, and the user hears a beep and reads the status bar.
            if (!LastErrorText.isEmpty()) {
                window_.Beep();
                StatusText2 = LastErrorText;
                window_.ShowStatus();
                LastErrorText.clear();
            }
            setDimension("A");
            cCalcs->SetValue(QStringLiteral("TimesIn"), text);
            cCalcs->SetValue(QStringLiteral("TimesInVal"), value);
            cCalcs->SetValue(QStringLiteral("Notes1"), notes);
        } else if (type == QLatin1String("2")) {
            setDimension("B");
            cCalcs->SetValue(QStringLiteral("Notes2"), notes);
        } else if (type == QLatin1String("3")) {
            setDimension("C");
            cCalcs->SetValue(QStringLiteral("Notes3"), notes);
        }
        if (cCalcs->EditPending() && cCalcs->Update() != 0) cCalcs->CancelUpdate();
    }
    // The sheet is rebuilt after a refusal or a failed write too, so its cells show what is stored
    // and not what was typed.
    LoadData();
    window_.SetSheetCell(line, col);
    DimsChanged = true;
    blnProcessing = false;
}

void DimensionSheet::TDBGrid1_RowColChange() {
    const int line = window_.SheetRow();
    const int col = window_.SheetCol();
    const int to = SheetEditColumn(sheet_->Value(line, kPaperTypeId), col);
    // The cell is set only when it differs, so a cursor already on an allowed cell is left alone
    // and this does not keep calling for itself.
    if (to != col) window_.SetSheetCell(line, to);
}

void DimensionSheet::Load_units() {
    const QString sql = QStringLiteral("SELECT Units, Dims FROM tblUnits");
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, ConfigConnection, sql, true);
    if (LastDbResult != 0) {
        ReportOpenFailure(sql, QStringLiteral("Load_units"));
        return;
    }
    // The bounds are the first and last index, both included: 30 units give rows 0 to 29, with
    // columns 0 and 1.
    units_->ReDim(0, rs->RecordCount() - 1, 0, 1);
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++row) {
        units_->SetValue(row, 0, rs->Value(0));
        units_->SetValue(row, 1, rs->Value(1));
    }
}
