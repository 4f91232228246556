// The column grid's editing rules, without the window.
#include "measure/ColumnGridEditing.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/InvalidValue.h"
#include "measure/DimensionPaper.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <utility>

namespace {

// The side-cast field of each column that can hold a side cast's value, by LinkType place.
const char* const kSideCastFields[] = {"", "LinkA", "LinkB", "LinkC", "LinkD"};
// The letter of a source row's column that a column's value can follow, by LinkType place.
const char kTestLetters[] = {' ', 'A', 'B', 'C', 'D'};

bool IsDimension(int col) {
    return col == kDimA || col == kDimB || col == kDimC;
}

} // namespace

// An empty text also becomes "XXXX", and "S" becomes "SXXX"; a text longer than four letters is
// not cut. Callers index places 1 to 4 without a length check and rely on this.
QString FullLinkType(const QVariant& linkType) {
    QString text = NullToDefault(linkType, QStringLiteral("XXXX")).toString();
    while (text.size() < 4)
        text += QLatin1Char('X');
    return text;
}

// The place also indexes kSideCastFields and kTestLetters, whose entry 0 is only a filler. Callers
// must therefore turn away 0 before they use it.
int LinkPosition(int col) {
    switch (col) {
    case kDimA:
        return 1;
    case kDimB:
        return 2;
    case kDimC:
        return 3;
    case kDimTimesIn:
        return 4;
    default:
        return 0;
    }
}

// For column B, Link 12 with "XXBX" is linked, because the letter B counts at any place. "XOXX"
// with LinkB 7 is linked too, but "XOXX" with LinkB Null or 0 is not.
bool ValueIsLinked(const jet::RecordsetPtr& rows, int col) {
    const int place = LinkPosition(col);
    if (place == 0) return false;
    const QString linkType = FullLinkType(rows->Value(QStringLiteral("LinkType")));
    const double link = NullToDefault(rows->Value(QStringLiteral("Link")), 0).toDouble();
    if (link != 0 && linkType.contains(QLatin1Char(kTestLetters[place]))) return true;
    const double sideCast =
        NullToDefault(rows->Value(QString::fromLatin1(kSideCastFields[place])), 0).toDouble();
    return linkType.at(place - 1) == QLatin1Char('O') && sideCast != 0;
}

// Only sets fields of the current row; AfterColUpdate commits them afterwards through
// UpdateColumn.
void BreakLink(const jet::RecordsetPtr& rows, int col) {
    const int place = LinkPosition(col);
    if (place == 0) return;
    QString linkType = FullLinkType(rows->Value(QStringLiteral("LinkType")));
    linkType[place - 1] = QLatin1Char('X');
    rows->SetValue(QStringLiteral("LinkType"), linkType);
    // With side casts in A and Times In, "OXXO" becomes "XXXO" when A is broken and the text
    // stays. Breaking Times In as well gives "XXXX" and clears it.
    if (linkType == QLatin1String("XXXX")) rows->SetValue(QStringLiteral("LinkCode"), QString());
}

ColumnGridEditing::ColumnGridEditing(DimensionSheet& sheet, DimensionsWindow& window)
    : sheet_(sheet), window_(window) {}

bool ColumnGridEditing::HasRow() const {
    const jet::RecordsetPtr& rows = sheet_.cCalcs;
    return rows && rows->IsOpen() && !rows->Eof() && !rows->Bof();
}

bool ColumnGridEditing::ItemHasUnit() {
    if (!sheet_.BillItemUnits().trimmed().isEmpty()) return true;
    ui::MsgBox(QStringLiteral("Invalid item selected - edit cancelled"), ui::vbExclamation);
    return false;
}

// Negated because true means Cancel here, while ItemHasUnit returns true when editing may go on.
bool ColumnGridEditing::BeforeColEdit(int) {
    return !ItemHasUnit();
}

// Nothing is written to the row here. The answer about the link waits in blnBreakLink until
// AfterColUpdate acts on it or RowRefused puts it aside with the cell.
bool ColumnGridEditing::BeforeColUpdate(int ColIndex, QVariant& value) {
    if (!HasRow()) return true;
    blnAskBreakLink = ValueIsLinked(sheet_.cCalcs, ColIndex);
    if (blnAskBreakLink) {
        blnAskBreakLink = false;
        if (ui::MsgBox(QStringLiteral("This calculation is linked to others. Do you want to break the link?"),
                       ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return true;
        blnBreakLink = true;
    }
    std::optional<QString> refusal;
    if (IsDimension(ColIndex)) {
        // Stored as the number the user meant, never as the typed text.
        const std::optional<QVariant> number = DimensionNumber(value);
        // A Null result is refused just like a text that is no number, so clearing A, B or C is
        // not accepted.
        if (number && !number->isNull())
            value = *number;
        else
            refusal = QStringLiteral("Invalid value entered");
    } else if (ColIndex == kDimTimesIn) {
        refusal = TimesInRefusal(value.toString());
        if (!refusal) value = TimesInAsStored(value.toString());
    }
    // No check above applies to the other columns, such as Notes, so their text passes unchanged.
    if (!refusal) return false;
    // The cell and what it keeps are named with every refusal.
    const QString cell = "the " + DimGridCaption(ColIndex) + " of the current row";
    // The row still holds the old value at this point, so the message can name what the cell
    // keeps.
    const QString stored = sheet_.cCalcs->Value(DimGridField(ColIndex)).toString();
    const QString said =
        *refusal == QLatin1String("Invalid value entered")
            ? InvalidValueText(cell, value.toString(), stored,
                               QStringLiteral("is not a number, or is 1E+15 or more in size"))
            : *refusal + "\n\n" +
                  InvalidValueText(cell, value.toString(), stored, QStringLiteral("was not taken"));
    ui::MsgBox(said, ui::vbCritical);
    // The refused value breaks nothing: the agreement was for this edit only.
    blnBreakLink = false;
    return true;
}

// The link is broken before UpdateColumn, so that the new LinkType and the typed value are
// committed together.
void ColumnGridEditing::AfterColUpdate(int ColIndex) {
    sheet_.StatusText2.clear();
    window_.ShowStatus();
    if (blnBreakLink) {
        if (HasRow()) BreakLink(sheet_.cCalcs, ColIndex);
        blnBreakLink = false;
    }
    sheet_.UpdateColumn(ColIndex);
}

void ColumnGridEditing::RowRefused(int ColIndex) {
    // The agreement moves into the list and the flag is cleared; otherwise the next cell typed
    // would break its link without a question.
    refused_.push_back({ColIndex, std::exchange(blnBreakLink, false)});
}

void ColumnGridEditing::RowWritten(int ColIndex) {
    CommitRefusedCells(ColIndex);
    AfterColUpdate(ColIndex);
}

void ColumnGridEditing::CommitRefusedCells(int except) {
    // The list is emptied before the first commit, so a handler that runs during the loop does not
    // commit the same cells twice.
    for (const RefusedCell& cell : std::exchange(refused_, {})) {
        if (cell.col == except) continue;
        blnBreakLink = cell.breakLink;
        AfterColUpdate(cell.col);
    }
}

bool ColumnGridEditing::BeforeRowColChange() {
    if (refused_.empty()) return false;
    if (!window_.GridEditPending()) { // undone by Esc
        refused_.clear();
        return false;
    }
    // On a further refusal the list stays as it is, so the next attempt to leave the cell tries
    // again.
    if (!window_.CommitGridEdit()) return true;
    CommitRefusedCells();
    return false;
}

void ColumnGridEditing::RowColChange() {
    if (!window_.GridSelection().isEmpty() || sheet_.blnProcessing) return;
    // A fault of the row's Times In was said when it was typed: a click on the row says nothing again.
    sheet_.UpdateColumn(kDimTimesIn, DimensionSheet::TimesInFault::StatusOnly);
    if (blnToFirstColumn) {
        // Cleared before the column is set, so that a row or column change raised by SetGridCol
        // does not come back here.
        blnToFirstColumn = false;
        window_.SetGridCol(kDimTimesIn);
    }
}

bool ColumnGridEditing::KeyDown(int key) {
    sheet_.StatusText2.clear();
    window_.ShowStatus();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (window_.GridCol() != kDimNotes || !HasRow()) return false;
        TabInNotes();
        return blnToFirstColumn;
    case Qt::Key_Delete:
        // Acts on exactly one selected row; with none or several selected, the key deletes nothing
        // through this handler.
        if (window_.GridSelection().size() == 1) sheet_.DeleteRecord();
        return false;
    case Qt::Key_F3:
        F3();
        return false;
    default:
        return false;
    }
}

void ColumnGridEditing::TabInNotes() {
    window_.Yield();
    const jet::RecordsetPtr rows = sheet_.cCalcs;
    if (!rows->Eof()) rows->MoveNext();
    if (rows->Eof()) {
        // Yield lets waiting events in, so another Tab can arrive while a row is being added. It
        // must not add a second one.
        if (sheet_.blnProcessing) return;
        rows->MoveLast();
        sheet_.AddRecord2();
        // Keeps RowColChange from committing rows while the grid is filled again and the cursor
        // moves.
        sheet_.blnProcessing = true;
        sheet_.UpdateGridData();
        window_.Yield();
        rows->Requery();
        rows->MoveLast();
        window_.SetGridCol(kDimTimesIn);
        window_.Yield();
        window_.RefreshColumnGrid();
        sheet_.blnProcessing = false;
    }
    blnToFirstColumn = true;
}

// Copies the value from the row above into the current one. The same recordset is moved up to read
// it, so each way out after the move must step back down, or the grid's current row would change.
void ColumnGridEditing::F3() {
    const int col = window_.GridCol();
    const jet::RecordsetPtr rows = sheet_.cCalcs;
    if (!HasRow() || col < kDimTimesIn || col > kDimC) return;
    rows->MovePrevious();
    // The first row has nothing above it; MoveNext brings the cursor back from before the start.
    if (rows->Bof()) {
        rows->MoveNext();
        return;
    }
    if (!ItemHasUnit()) {
        rows->MoveNext();
        return;
    }
    const QString field = DimGridField(col);
    const QVariant above = rows->Value(field);
    rows->MoveNext();
    rows->SetValue(field, above);
    sheet_.UpdateColumn(col);
}

void ColumnGridEditing::MouseUp(Qt::MouseButton button, const QString& clipboardText) {
    const std::optional<double> typed = vb::ReadTypedNumber(clipboardText);
    // Val reads the number a text begins with, so "12 m" gives 12.
    const double number = typed ? *typed : vb::Val(clipboardText);
    // Zero stands for no number, so a copied 0 is not pasted either. This holds for Notes too: "3
    // coats" is pasted there in full, "Wall" is not.
    if (number == 0 || button != Qt::RightButton || !HasRow()) return;
    const int col = window_.GridCol();
    const QString field = DimGridField(col);
    if (field.isEmpty() || !ItemHasUnit()) return; // the Total column holds nothing of its own
    // A value no dimension can hold is not pasted.
    if (col != kDimNotes && !vb::FitsPlainDecimal(number)) return;
    const jet::RecordsetPtr rows = sheet_.cCalcs;
    // A cell that reads 1 is overwritten without a question. An empty cell or a note such as
    // "Wall" reads 0 and is asked about.
    if (vb::Val(rows->Value(field).toString()) != 1 &&
        ui::MsgBox(QStringLiteral("Are you sure you want to paste here?"), ui::vbYesNo | ui::vbQuestion) !=
            ui::vbYes)
        return;
    if (col == kDimTimesIn)
        rows->SetValue(field, TimesInAsStored(clipboardText));
    else if (col == kDimNotes)
        rows->SetValue(field, clipboardText);
    else
        rows->SetValue(field, number);
    sheet_.UpdateColumn(col);
}

QVariant ColumnGridEditing::RowTotal(jet::Recordset::Bookmark row) const {
    const jet::RecordsetPtr& rs = sheet_.RsLineTotal;
    // The bookmark is set on RsLineTotal rather than on cCalcs, whose current row is the one being
    // edited.
    if (!rs || !rs->IsOpen() || !rs->SetBookmark(row)) return {};
    return RowProduct(rs->Value(QStringLiteral("TimesInVal")), rs->Value(QStringLiteral("A")),
                      rs->Value(QStringLiteral("B")), rs->Value(QStringLiteral("C")));
}
