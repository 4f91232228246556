#pragma once
// The key of what a run works out once from its template's tables and reads again for every row or page:
// every input the memo was worked out from is named in it, and keys are compared whole. A memo whose key no
// longer holds is worked out afresh.

#include "platform/jet/Jet.h"

#include <QString>
#include <array>
#include <cstddef>
#include <memory>

// One table as a memo saw it: the recordset, told by its owner without keeping it open (a recordset made
// since at the same address is another one), the statement it was opened on, its row count and the rows
// written to it. A recordset that is not open is keyed by its owner alone.
struct TableKey {
    std::weak_ptr<jet::Recordset> from;
    QString source;
    int count = -1;
    quint64 written = 0;

    static TableKey Of(const jet::RecordsetPtr& rs) {
        if (!rs || !rs->IsOpen()) return {rs, QString(), -1, 0};
        return {rs, rs->Source(), rs->RecordCount(), rs->RowsWritten()};
    }
    // Whether `rs` is the recordset keyed, whatever it holds now.
    bool SameRecordset(const jet::RecordsetPtr& rs) const {
        return !from.owner_before(rs) && !rs.owner_before(from);
    }
    // Whether `rs` as it stands has this key, told without making one.
    bool Holds(const jet::RecordsetPtr& rs) const {
        if (!SameRecordset(rs)) return false;
        if (!rs || !rs->IsOpen()) return count == -1 && written == 0 && source.isNull();
        return count == rs->RecordCount() && written == rs->RowsWritten() && source == rs->Source();
    }
    bool operator==(const TableKey& other) const {
        return !from.owner_before(other.from) && !other.from.owner_before(from) && source == other.source &&
               count == other.count && written == other.written;
    }
};

// The key of a memo of several tables, in the order named.
template <size_t N> struct TemplateTablesKey {
    std::array<TableKey, N> tables;

    template <class... Tables> static TemplateTablesKey Of(const Tables&... rs) {
        static_assert(sizeof...(Tables) == N);
        return {{TableKey::Of(rs)...}};
    }
    template <class... Tables> bool Holds(const Tables&... rs) const {
        static_assert(sizeof...(Tables) == N);
        size_t at = 0;
        return (tables[at++].Holds(rs) && ...);
    }
    bool operator==(const TemplateTablesKey&) const = default;
};
