#pragma once
// What a run worked out from a row of one of its template's tables, kept by the row's bookmark: a run reads
// the same few template rows for every item it prints. What is kept is forgotten when the recordset is
// another one, was opened again on another statement or row count, or had rows written.

#include "platform/jet/Jet.h"
#include "report/TemplateTablesKey.h"

#include <memory>
#include <optional>
#include <vector>

// Which rows a recordset held when last seen: what was worked out from them holds while its key does.
class RowsSeen {
public:
    // Whether `rs` (open) holds the rows seen last; when not, its rows are the ones seen from now on.
    bool Same(const jet::RecordsetPtr& rs) {
        if (key_.Holds(rs)) return true;
        key_ = TableKey::Of(rs);
        return false;
    }
    int Count() const { return key_.count; }

private:
    TableKey key_;
};

template <class T> class RowMemo {
public:
    // What was kept for the current row of `rs`; nothing when none was or it has no current row.
    const T* Find(const jet::RecordsetPtr& rs) {
        if (!Current(rs)) return nullptr;
        const jet::Recordset::Bookmark at = rs->GetBookmark();
        if (at < 0 || size_t(at) >= kept_.size() || !kept_[size_t(at)]) return nullptr;
        return &*kept_[size_t(at)];
    }
    // Keeps `value` for the current row of `rs` (nothing without one) and gives it back.
    const T& Keep(const jet::RecordsetPtr& rs, T value) {
        const jet::Recordset::Bookmark at = Current(rs) ? rs->GetBookmark() : -1;
        if (at < 0 || at >= seen_.Count()) {
            unkept_ = std::move(value);
            return unkept_;
        }
        if (kept_.size() <= size_t(at)) kept_.resize(size_t(at) + 1);
        kept_[size_t(at)] = std::move(value);
        return *kept_[size_t(at)];
    }
    void Clear() { kept_.clear(); }

private:
    // Whether `rs` is the recordset kept for, after forgetting what was kept for another.
    bool Current(const jet::RecordsetPtr& rs) {
        if (!rs || !rs->IsOpen()) return false;
        if (!seen_.Same(rs)) kept_.clear();
        return true;
    }

    RowsSeen seen_;
    std::vector<std::optional<T>> kept_;
    T unkept_{};
};
