/*
 * Reads table names, columns and primary keys from the schema of an open SQLite database, and
 * renames columns. On a missing or closed connection the lookups give an empty or false result,
 * while RenameColumn sets err_ and returns its number. Tables and HasTable leave out the engine's
 * and this layer's own tables by name; KeyColumns does not filter them.
 */
#include "platform/jet/ConnectionImpl.h"
#include "platform/jet/JetSchema.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/StatementCache.h"

#include <sqlite3.h>

namespace jet {

using namespace detail;

Catalog::Catalog(ConnectionPtr con) : con_(std::move(con)) {}

QStringList Catalog::Tables() const {
    QStringList out;
    if (!con_ || !con_->IsOpen()) return out;
    Stmt st;
    // An underscore in LIKE matches any character, so '!' escapes it: sqlite_x is left out,
    // sqliteXx is listed.
    if (!PrepareLookup(
            st, con_->Handle(),
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
            "AND name NOT LIKE '!_!_dv!_%' ESCAPE '!' ORDER BY name COLLATE NOCASE"))
        return out;
    while (LookupRow(st.get()))
        out << ColumnValue(st.get(), 0, ValueKind::Plain).toString();
    return out;
}

bool Catalog::HasTable(const QString& name) const {
    if (!con_ || !con_->IsOpen()) return false;
    // Of Tables(): the engine's and this layer's own are left out by their names' beginnings, in any case.
    const auto begins = [&name](QLatin1StringView head) {
        if (name.size() < head.size()) return false;
        for (qsizetype i = 0; i < head.size(); ++i) {
            const char16_t c = name[i].unicode();
            // Only A to Z are folded, as SQLite's LIKE does by default, and `head` is not folded,
            // so it must be given in lower case.
            if ((c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c) != char16_t(head[i].unicode())) return false;
        }
        return true;
    };
    if (begins(QLatin1StringView("sqlite_")) || begins(QLatin1StringView("__dv_"))) return false;
    const SharedDbPtr& sdb = con_->d->sdb;
    // Without a cache the whole list is read and searched for the name in its exact case.
    return sdb && sdb->cache ? sdb->cache->HasTableExactly(name) : Tables().contains(name, Qt::CaseSensitive);
}

QHash<QString, QStringList> Catalog::KeyColumns() const {
    QHash<QString, QStringList> out;
    if (!con_ || !con_->IsOpen()) return out;
    Stmt st;
    // The left join keeps a table without a primary key as one row with a null column name.
    // Ordering by pk gives a compound key's columns in key order, not table order.
    if (!PrepareLookup(
            st, con_->Handle(),
            "SELECT m.name, p.name FROM sqlite_master m LEFT JOIN pragma_table_info(m.name) p ON p.pk > 0 "
            "WHERE m.type = 'table' ORDER BY m.name, p.pk"))
        return out;
    while (LookupRow(st.get())) {
        // Taking the entry before the null test gives a table without a key an empty list. The
        // names are lower-cased, so lookups must use lower case too.
        QStringList& key = out[ColumnValue(st.get(), 0, ValueKind::Plain).toString().toLower()];
        if (sqlite3_column_type(st.get(), 1) != SQLITE_NULL)
            key << ColumnValue(st.get(), 1, ValueKind::Plain).toString();
    }
    return out;
}

QVector<ColumnInfo> Catalog::Columns(const QString& table) const {
    QVector<ColumnInfo> out;
    if (!con_ || !con_->IsOpen() || table.startsWith(kInternalPrefix)) return out;
    TableModel m;
    Error e;
    if (!ReadTable(con_->Handle(), table, &m, &e)) {
        ThrowIfShort(e); // the columns left out would be taken for a table without them
        return out;
    }
    for (const ColumnSpec& c : m.cols) {
        if (c.name.startsWith(kInternalPrefix)) continue;
        ColumnInfo info;
        info.name = c.name;
        info.primaryKey = m.pk.contains(c.name, Qt::CaseInsensitive);
        // The counter flag is the table's, so it is applied to key columns only; it is set before
        // TypeOfDecl, which takes it as input.
        info.autoIncrement = info.primaryKey && m.counter;
        TypeOfDecl(c.decl, info.autoIncrement, &info.type, &info.size);
        out.append(info);
    }
    return out;
}

int Catalog::RenameColumn(const QString& table, const QString& from, const QString& to) {
    // Cleared first, so that an earlier call's error is not taken for this one's.
    err_ = {};
    if (!con_ || !con_->IsOpen()) {
        err_ = {kErrObjectClosed, "Operation is not allowed when the object is closed."};
        return err_.number;
    }
    TableModel m;
    if (!ReadTable(con_->Handle(), table, &m, &err_)) return err_.number;
    if (m.IndexOf(from) < 0 || from.startsWith(kInternalPrefix)) {
        err_ = {kErrItemNotFound,
                "Item cannot be found in the collection corresponding to the requested name: '" + from +
                    "'."};
        return err_.number;
    }
    // Changing only the case of a name is no clash: cost to Cost passes, cost to Price is refused
    // when the table has Price.
    if (m.IndexOf(to) >= 0 && from.compare(to, Qt::CaseInsensitive) != 0) {
        err_ = {kErrStatement, "Field '" + to + "' already exists in table '" + m.name + "'."};
        return err_.number;
    }
    // SQL cannot bind names as parameters, so they are quoted into the statement.
    return Exec(con_->Handle(),
                "ALTER TABLE " + QuoteName(m.name) + " RENAME COLUMN " + QuoteName(from) + " TO " +
                    QuoteName(to),
                &err_);
}

} // namespace jet
