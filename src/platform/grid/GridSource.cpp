/*
 * Gives the grid its rows and values, and takes its writes, from either a recordset or a
 * two-dimensional array, with rows named by bookmark. The recordset source uses two cursors: rs_
 * is the bound recordset, whose position is the current row, and reader_ is a clone that Value can
 * move without disturbing it. For an array the bookmark is the row's index in the first dimension,
 * so there is no cursor to move.
 */
#include "platform/grid/GridSource.h"

namespace grid {

RecordsetSource::RecordsetSource(jet::RecordsetPtr rs) : rs_(std::move(rs)) {
    if (Usable()) reader_ = rs_->Clone();
}

void RecordsetSource::Rows(std::vector<Bookmark>* rows) {
    rows->clear();
    if (!Usable()) return;
    const int count = rs_->RecordCount();
    rows->reserve(static_cast<size_t>(std::max(0, count)));
    // A clone walks the rows without moving the bound recordset (a move would write its pending change); it
    // takes the recordset's filter and order, which a clone does not inherit. Without either, the reader
    // walks them: it is such a clone, and finds each painted row again by its bookmark.
    const QString filter = rs_->Filter(), sort = rs_->Sort();
    const bool plain = filter.isEmpty() && sort.isEmpty();
    jet::RecordsetPtr walker = plain && reader_ ? reader_ : rs_->Clone();
    if (walker && walker->IsOpen() &&
        (plain || (walker->SetFilter(filter) == 0 && walker->SetSort(sort) == 0))) {
        for (walker->MoveFirst(); !walker->Eof(); walker->MoveNext())
            rows->push_back(walker->GetBookmark());
        // The walk is kept only if it found as many rows as the recordset reports. With 12
        // reported and 11 walked, the list is dropped and the recordset itself is walked.
        if (static_cast<int>(rows->size()) == count) return;
    }
    // Otherwise walk the recordset itself and put it back where it was.
    rows->clear();
    const Bookmark here = rs_->GetBookmark();
    const bool atEnd = rs_->Eof();
    for (rs_->MoveFirst(); !rs_->Eof(); rs_->MoveNext())
        rows->push_back(rs_->GetBookmark());
    if (here >= 0) {
        rs_->SetBookmark(here);
    } else if (!rows->empty() && !atEnd) {
        // It stood before the first row, so it is put there again. At the end nothing is needed,
        // as the walk stops there.
        rs_->MoveFirst();
        rs_->MovePrevious();
    }
}

bool RecordsetSource::RowsStale(size_t count) const {
    // Compares numbers only: a new order of the same rows does not count as stale.
    return static_cast<size_t>(Usable() ? std::max(0, rs_->RecordCount()) : 0) != count;
}

QStringList RecordsetSource::FieldNames() const {
    QStringList names;
    if (!Usable()) return names;
    for (int i = 0; i < rs_->FieldCount(); ++i)
        names << rs_->FieldName(i);
    return names;
}

int RecordsetSource::FieldIndex(const QString& dataField) const {
    if (!Usable() || dataField.isEmpty()) return -1;
    return rs_->FieldIndex(dataField);
}

QVariant RecordsetSource::Value(Bookmark b, int field) {
    if (!reader_ || field < 0) return {};
    // Cells of one row share a seek, as the reader moves only when it stands on another row. A row
    // it cannot reach gives an empty value.
    if (reader_->GetBookmark() != b && !reader_->SetBookmark(b)) return {};
    return reader_->Value(field);
}

int RecordsetSource::Write(Bookmark b, const std::vector<std::pair<int, QVariant>>& values, QString* err) {
    if (!Usable()) {
        *err = QStringLiteral("Operation is not allowed when the object is closed.");
        return jet::kErrObjectClosed;
    }
    const Bookmark here = rs_->GetBookmark();
    if (here != b && !rs_->SetBookmark(b)) {
        *err = rs_->LastError().description;
        return rs_->LastError().number ? rs_->LastError().number : jet::kErrNoCurrentRecord;
    }
    // The values go into one pending change that Update writes; a failure at either step cancels
    // it. The description is copied before the cancel, so it is that of the failed step.
    for (const auto& [field, value] : values) {
        if (const int rc = rs_->SetValue(field, value)) {
            *err = rs_->LastError().description;
            rs_->CancelUpdate();
            return rc;
        }
    }
    if (const int rc = rs_->Update()) {
        *err = rs_->LastError().description;
        rs_->CancelUpdate();
        return rc;
    }
    // Code moved the recordset away from the edited row meanwhile: it goes back there.
    if (here >= 0 && here != b) rs_->SetBookmark(here);
    return 0;
}

Bookmark RecordsetSource::Current() const {
    return Usable() ? rs_->GetBookmark() : -1;
}

void RecordsetSource::SetCurrent(Bookmark b) {
    // A move would write a pending change, so none is made when the row is already current.
    if (Usable() && rs_->GetBookmark() != b) rs_->SetBookmark(b);
}

bool RecordsetSource::ReadOnly() const {
    return !Usable() || rs_->ReadOnly();
}

void ArraySource::Rows(std::vector<Bookmark>* rows) {
    rows->clear();
    if (!a_) return;
    rows->reserve(static_cast<size_t>(a_->Count(1)));
    for (int r = a_->LowerBound(1); r <= a_->UpperBound(1); ++r)
        rows->push_back(r);
}

bool ArraySource::RowsStale(size_t count) const {
    return static_cast<size_t>(a_ ? a_->Count(1) : 0) != count;
}

QStringList ArraySource::FieldNames() const {
    QStringList names;
    if (a_)
        for (int c = 0; c < a_->Count(2); ++c)
            names << QString();
    return names;
}

QVariant ArraySource::Value(Bookmark b, int field) {
    if (!a_ || field < 0) return {};
    // Fields count from 0, array columns from their lower bound: with a bound of 1, field 0 is
    // column 1.
    return a_->Value(static_cast<int>(b), a_->LowerBound(2) + field);
}

int ArraySource::Write(Bookmark b, const std::vector<std::pair<int, QVariant>>& values, QString* err) {
    // Values are stored one at a time, so those before a failing one stay written.
    for (const auto& [field, value] : values) {
        if (!a_ || !a_->SetValue(static_cast<int>(b), a_->LowerBound(2) + field, value)) {
            *err = QStringLiteral("Subscript out of range");
            return 9;
        }
    }
    return 0;
}

} // namespace grid
