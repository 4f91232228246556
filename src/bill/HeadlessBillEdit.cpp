/*
 * Keeps the typed cells of the bill's current row in a map and passes them to cData only when the
 * row is written. Type puts the text into the map, runs CheckEditedCell and, when the cell is
 * accepted, AfterEditedCell; MoveTo runs BeforeCellMoves, writes the row and then goes to the
 * item. The edit rules are given this object and may write or drop the row while Type is still
 * running, which Type notices by serial_.
 */
#include "bill/HeadlessBillEdit.h"

#include "bill/BillFormulas.h"
#include "bill/BillOpen.h"
#include "bill/BillShared.h"

#include <optional>

HeadlessBillEdit::HeadlessBillEdit(HeadlessBillOpen& bill) : bill_(bill) {
    // Fields come first, so a field's column index equals its position in cData; with 12 fields
    // the first computed column has index 12.
    if (const jet::RecordsetPtr cData = bill_.cData())
        for (int i = 0; i < cData->FieldCount(); ++i)
            captions_ << cData->FieldName(i);
    captions_ << ComputedColumnCaptions();
}

BillOpenHost& HeadlessBillEdit::Bill() {
    return bill_;
}

int HeadlessBillEdit::ColumnIndex(const QString& caption) const {
    for (int i = 0; i < captions_.size(); ++i)
        if (captions_[i].compare(caption, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString HeadlessBillEdit::Caption(int index) const {
    return index >= 0 && index < captions_.size() ? captions_[index] : QString();
}

bool HeadlessBillEdit::HasField(const QString& caption) const {
    const jet::RecordsetPtr cData = bill_.cData();
    if (!cData) return false;
    for (int i = 0; i < cData->FieldCount(); ++i)
        if (cData->FieldName(i).compare(caption, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QVariant HeadlessBillEdit::Cell(const QString& caption) const {
    const auto it = pending_.find(caption.toLower());
    // A pending value wins over the file's, so the rules see the typed text before it is written.
    // A computed column has no field and reads as an invalid QVariant unless it is pending.
    if (it != pending_.end()) return it->second;
    const jet::RecordsetPtr cData = bill_.cData();
    if (!OnRow(cData) || !HasField(caption)) return {};
    return cData->Value(caption);
}

void HeadlessBillEdit::SetCell(const QString& caption, const QVariant& value) {
    if (ColumnIndex(caption) >= 0 && OnRow(bill_.cData())) pending_[caption.toLower()] = value;
}

bool HeadlessBillEdit::WriteRow(jet::Error& why) {
    if (pending_.empty()) return true;
    const jet::RecordsetPtr cData = bill_.cData();
    if (!OnRow(cData)) {
        // With no current row there is nothing to write to, so the pending cells are dropped and
        // the caller may go on.
        Refresh();
        return true;
    }
    bool bound = false;
    for (const auto& [key, value] : pending_)
        if (HasField(key)) {
            cData->SetValue(key, value);
            bound = true;
        }
    // As the grid: a row that cannot be written keeps its change.
    if (bound && cData->Update() != 0) {
        why = cData->LastError();
        cData->CancelUpdate();
        return false;
    }
    // Cleared and counted before AfterRowWritten runs, so that it finds the row unchanged.
    pending_.clear();
    ++serial_;
    AfterRowWritten(*this);
    return true;
}

void HeadlessBillEdit::Refresh() {
    pending_.clear();
    ++serial_;
}

bool HeadlessBillEdit::Escape() {
    if (!DataChanged()) return false;
    Refresh();
    DropHeldEdit(*this);
    return true;
}

bool HeadlessBillEdit::GoTo(qint32 itemId) {
    Refresh();
    const jet::RecordsetPtr cData = bill_.cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return false;
    cData->MoveFirst();
    return cData->FindValue(QStringLiteral("ItemID"), itemId) && !cData->Eof();
}

bool HeadlessBillEdit::MoveTo(qint32 itemId) {
    if (!BeforeCellMoves(*this)) return false;
    // As the bill window says the grid's refusals: the move is refused and the row keeps its change.
    if (jet::Error why; !WriteRow(why)) {
        SayEditNotSaved(*this, why);
        return false;
    }
    return GoTo(itemId);
}

bool HeadlessBillEdit::Type(const QString& caption, const QVariant& text) {
    const int col = ColumnIndex(caption);
    if (col < 0 || !OnRow(bill_.cData())) return false;
    col_ = col;
    const QString key = caption.toLower();
    // Empty means the cell had no pending value, which differs from a pending value that is itself
    // invalid. If 5 was pending and a typed 7 is refused, 5 returns; with nothing pending the
    // entry goes and Cell reads cData again.
    std::optional<QVariant> previous;
    if (const auto it = pending_.find(key); it != pending_.end()) previous = it->second;
    pending_[key] = text;
    const quint64 serial = serial_;
    if (CheckEditedCell(*this, Caption(col))) {
        // The cell keeps its old value, unless the rule already wrote or dropped the row.
        if (serial_ == serial) {
            if (previous)
                pending_[key] = *previous;
            else
                pending_.erase(key);
        }
        return false;
    }
    return AfterEditedCell(*this, col);
}
