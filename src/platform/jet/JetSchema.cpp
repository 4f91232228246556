/*
 * Maps the older engine's type words to the declared types kept in SQLite and back, and writes,
 * reads and remakes whole tables from a TableModel. ReadTable fills the model from SQLite's own
 * listing, CreateTableSql turns a model into a statement, and RebuildTable puts a table made from
 * the model in the old one's place, rows included. The two directions meet in ColumnDefinition,
 * whose text decides how a column compares, defaults and numbers itself. Nothing is kept between
 * calls: the state is in the database, and failures come back through an Error and its number.
 */
#include "platform/jet/JetSchema.h"

#include "platform/jet/JetSqlite.h"
#include "platform/text/Pattern.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#include <string_view>

namespace jet::detail {

int TableModel::IndexOf(const QString& column) const {
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The stored words are chosen so that TypeOfDecl can find the way back: INTEGER is stored as
// SMALLINT and reads as INTEGER again. The stored word INTEGER is left to the autonumber words,
// because ReadTable knows a counter by it. The size counts for the text words only.
bool DeclForTypeWord(const QString& word, int size, bool hasSize, QString* decl, bool* counter, Error* err) {
    const QString w = word.toUpper();
    *counter = false;
    auto in = [&w](std::initializer_list<const char*> words) {
        for (const char* x : words)
            if (w == QLatin1String(x)) return true;
        return false;
    };
    if (in({"TEXT", "CHAR", "VARCHAR", "CHARACTER", "STRING", "ALPHANUMERIC", "NVARCHAR", "NCHAR"})) {
        // Without a size the field gets 255 characters; a size given as 0 is an error, which is
        // why hasSize is asked and not the number.
        const int n = hasSize ? size : 255;
        if (n < 1 || n > 255) {
            *err = {kErrStatement, QString("Size of field is out of range (%1); a text field holds 1 to 255 "
                                           "characters.")
                                       .arg(n)};
            return false;
        }
        *decl = QString("TEXT(%1)").arg(n);
    } else if (in({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"})) {
        *decl = "LONGTEXT";
    } else if (in({"BYTE", "TINYINT", "INTEGER1"})) {
        *decl = "TINYINT";
    } else if (in({"INTEGER", "SHORT", "SMALLINT", "INTEGER2"})) {
        *decl = "SMALLINT";
    } else if (in({"LONG", "INT", "INTEGER4"})) {
        *decl = "LONG";
    } else if (in({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
        *decl = "INTEGER"; // exactly INTEGER: SQLite numbers such a key itself
        *counter = true;
    } else if (in({"DOUBLE", "FLOAT", "FLOAT8", "NUMBER"})) {
        *decl = "DOUBLE";
    } else if (in({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
        *decl = "REAL";
    } else if (in({"CURRENCY", "MONEY"})) {
        *decl = "CURRENCY";
    } else if (in({"BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"})) {
        *decl = "BIT";
    } else if (w == "YESNO") {
        *decl = "YESNO";
    } else if (in({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) {
        *decl = "DATETIME";
    } else if (in({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE", "BINARY", "VARBINARY"})) {
        *decl = "BLOB";
    } else {
        *err = {kErrStatement, "Syntax error in field definition: unknown data type '" + word + "'."};
        return false;
    }
    return true;
}

namespace {

// Whether the ASCII text `decl` holds `word` (upper-case letters), without regard to case.
bool HasWordAscii(QStringView decl, std::string_view word) {
    const qsizetype n = qsizetype(word.size());
    for (qsizetype at = 0; at + n <= decl.size(); ++at) {
        qsizetype i = 0;
        // Clearing bit 0x20 makes a lower-case ASCII letter upper-case ('t' 0x74 becomes 'T'
        // 0x54). No digit, blank or bracket turns into a letter by it, so only letters can match.
        while (i < n && (decl[at + i].unicode() & ~char16_t(0x20)) == char16_t(word[size_t(i)]))
            ++i;
        if (i == n) return true;
    }
    return false;
}

} // namespace

bool IsTextDecl(const QString& decl) {
    // Every field's type is asked for as a recordset opens: a type of plain ASCII (as all are) is read
    // without folding the case of each character.
    const bool ascii = std::all_of(decl.cbegin(), decl.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const auto has = [&](const char* word) {
        return ascii ? HasWordAscii(decl, word) : decl.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // The order is that of SQLite's own type affinity: INT anywhere in the type makes it an
    // integer, even beside CHAR or TEXT.
    return !has("INT") && (has("CHAR") || has("CLOB") || has("TEXT"));
}

bool IsBitDecl(const QString& decl) {
    return KindOfDecl(decl.toUtf8().constData()) == ValueKind::Bit;
}

// The name is quoted here, but the type and the default go in as SQL text, so both must be valid
// SQL already. With inlineCounterKey the type must be exactly INTEGER, or SQLite refuses
// AUTOINCREMENT.
QString ColumnDefinition(const ColumnSpec& c, bool inlineCounterKey) {
    QString s = QuoteName(c.name);
    if (!c.decl.isEmpty()) s += ' ' + c.decl;
    // The check's name carries the column's name after the colon; SqliteError cuts it from
    // SQLite's message to name the field in the overflow error.
    if (inlineCounterKey) // SQLite would go on numbering past 32 bits
        return s + " PRIMARY KEY AUTOINCREMENT CONSTRAINT " + QuoteName(kIdRangeCheck + ':' + c.name) +
               " CHECK (" + QuoteName(c.name) + QString(" BETWEEN %1 AND %2)").arg(-kMaxId - 1).arg(kMaxId);
    // An index or key over the column takes this collation too, so "abc" and "ABC" are duplicates
    // in a unique one.
    if (IsTextDecl(c.decl)) s += " COLLATE NOCASE";
    // REPLACE needs a default to put in, hence the 0 when none is given. It also lets a rebuild
    // copy rows whose old value is Null.
    if (IsBitDecl(c.decl)) // a Null written to it becomes the default
        return s + " NOT NULL ON CONFLICT REPLACE DEFAULT " + (c.defaultSql.isEmpty() ? "0" : c.defaultSql);
    if (c.notNull) s += " NOT NULL";
    if (!c.defaultSql.isEmpty()) s += " DEFAULT " + c.defaultSql;
    return s;
}

void TypeOfDecl(const QString& decl, bool counterKey, QString* type, int* size) {
    *size = 0;
    if (counterKey) {
        *type = "COUNTER";
        return;
    }
    // Takes the first word and the first number in its brackets: "VARCHAR (40)" gives VARCHAR and
    // 40, "DOUBLE PRECISION" gives DOUBLE and no number.
    static const text::Pattern re(QStringLiteral("^\\s*([A-Za-z_]+)\\s*(?:\\(\\s*(\\d+))?"));
    const auto m = re.match(decl);
    const QString w = m.hasMatch() ? m.captured(1).toUpper() : decl.trimmed().toUpper();
    // A missing number, or one too large for an int, gives 0 and so counts as no size.
    const int n = m.captured(2).toInt();
    // Text with a size is TEXT, text without one is MEMO: TEXT(50) gives TEXT and 50, while TEXT,
    // LONGTEXT and CLOB give MEMO and 0.
    if (w == "TEXT" && n == 0) {
        *type = "MEMO";
    } else if (n > 0 && IsTextDecl(w)) {
        *type = "TEXT";
        *size = n;
    } else if (w == "LONGTEXT" || IsTextDecl(w)) {
        *type = "MEMO";
    } else if (w == "TINYINT") {
        *type = "BYTE";
    } else if (w == "SMALLINT") {
        *type = "INTEGER";
    } else if (w == "INTEGER" || w == "INT" || w == "BIGINT" || w == "LONG") {
        *type = "LONG";
    } else if (w == "DOUBLE" || w == "FLOAT") {
        *type = "DOUBLE";
    } else if (w == "REAL") {
        *type = "SINGLE";
    } else if (w == "DATETIME" || w == "DATE") {
        *type = "DATE";
    } else if (w == "BLOB") {
        *type = "LONGBINARY";
    } else {
        *type = w; // BIT, YESNO, CURRENCY, or another engine's word as written
    }
}

namespace {

// Finds the table without regard to case and gives its name as stored. An empty text means there
// is no such table, or that the lookup failed; only a memory shortage is thrown. Views do not
// count.
QString StoredTableName(sqlite3* db, const QString& name, QString* createSql,
                        const QString& schema = QStringLiteral("main")) {
    Stmt st;
    if (!PrepareLookup(st, db,
                       "SELECT name, sql FROM " + QuoteName(schema) +
                           ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"))
        return {};
    BindKey(st.get(), 1, name);
    if (!LookupRow(st.get())) return {};
    if (createSql) *createSql = ColumnValue(st.get(), 1, ValueKind::Plain).toString();
    return ColumnValue(st.get(), 0, ValueKind::Plain).toString();
}

} // namespace

bool TableExists(sqlite3* db, const QString& name) {
    return !StoredTableName(db, name, nullptr).isEmpty();
}

// The model is left as it was when the table is not found; a later failure leaves it partly
// filled.
bool ReadTable(sqlite3* db, const QString& name, TableModel* t, Error* err, const QString& schema) {
    QString createSql;
    const QString stored = StoredTableName(db, name, &createSql, schema);
    if (stored.isEmpty()) {
        *err = {kErrNoTable, "The database engine cannot find the input table or query '" + name + "'."};
        return false;
    }
    *t = TableModel{};
    t->name = stored;
    Stmt st;
    if (st.Prepare(db, "PRAGMA " + QuoteName(schema) + ".table_info(" + QuoteName(stored) + ")", err))
        return false;
    QVector<QPair<int, QString>> keys;
    // A column left out would be dropped from a table rebuilt from this.
    while (LookupRow(st.get())) {
        ColumnSpec c;
        c.name = ColumnValue(st.get(), 1, ValueKind::Plain).toString();
        c.decl = ColumnValue(st.get(), 2, ValueKind::Plain).toString();
        c.notNull = sqlite3_column_int(st.get(), 3) != 0;
        c.defaultSql = ColumnValue(st.get(), 4, ValueKind::Plain).toString();
        // Each column starts as its own source. Renaming it in the model while keeping `from`
        // carries its values over; a new column leaves `from` empty.
        c.from = c.name;
        // SQLite gives the column's place in the key counted from 1, and 0 for a column outside
        // it.
        const int pk = sqlite3_column_int(st.get(), 5);
        if (pk > 0) keys.append({pk, c.name});
        t->cols.append(c);
    }
    // Key order may differ from column order: for columns a, b with PRIMARY KEY (b, a) the pairs
    // (2, a), (1, b) sort to b, a.
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys)
        t->pk.append(k.second);
    // A single INTEGER key counts as a counter even if it was declared without AUTOINCREMENT; a
    // rebuild then writes it with AUTOINCREMENT and the range check. The size test comes first, so
    // a table without a key never looks up pk[0].
    t->counter =
        t->pk.size() == 1 && t->cols[t->IndexOf(t->pk[0])].decl.compare("INTEGER", Qt::CaseInsensitive) == 0;

    // SQLite does not list the key constraint's name, so it is read from the table's own text. If
    // that cannot be split into tokens, the key just has no name.
    Error ignore;
    const auto tokens = Tokenize(createSql, &ignore);
    // A counter's range check is also a named constraint, but CHECK follows its name, not PRIMARY,
    // so it is passed over.
    for (size_t i = 0; i + 2 < tokens.size(); ++i)
        if (tokens[i].is("CONSTRAINT") && tokens[i + 2].is("PRIMARY")) t->pkName = tokens[i + 1].text;
    return true;
}

// The table is named `asName`, not t.name, so a rebuild can make it under a temporary name first.
// A counter's key is written within its column, any other key as a clause of its own after the
// columns.
QString CreateTableSql(const TableModel& t, const QString& asName) {
    QStringList defs;
    for (const ColumnSpec& c : t.cols) {
        const bool inKey = t.pk.contains(c.name, Qt::CaseInsensitive);
        ColumnSpec d = c;
        if (inKey && !t.counter) d.notNull = true; // a key holds no Null
        defs << ColumnDefinition(d, inKey && t.counter);
    }
    if (!t.pk.isEmpty() && !t.counter) {
        QStringList k;
        for (const QString& c : t.pk)
            k << QuoteName(c);
        defs << (t.pkName.isEmpty() ? QString() : "CONSTRAINT " + QuoteName(t.pkName) + ' ') +
                    "PRIMARY KEY (" + k.join(", ") + ')';
    }
    return "CREATE TABLE " + QuoteName(asName) + " (" + defs.join(", ") + ')';
}

namespace {

// SQLite makes sqlite_sequence only with the first AUTOINCREMENT table; 0 stands for no count
// kept.
qint64 Sequence(sqlite3* db, const QString& table) {
    if (!TableExists(db, "sqlite_sequence")) return 0;
    Stmt st;
    if (!PrepareLookup(st, db, "SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE")) return 0;
    BindKey(st.get(), 1, table);
    return LookupRow(st.get()) ? sqlite3_column_int64(st.get(), 0) : 0;
}

// Keeps used numbers from coming back. If the count stood at 12 and the highest row left is 9,
// copying the rows sets it to 9; max() lifts it to 12 again, and the next row gets 13.
int KeepSequence(sqlite3* db, const QString& table, qint64 seq, Error* err) {
    if (seq <= 0) return 0;
    if (Exec(db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", err, {seq, table}))
        return err->number;
    // Tells whether the UPDATE found a row, so no other statement may run in between. A table that
    // has had no insert yet has no row there.
    if (sqlite3_changes(db) > 0) return 0;
    return Exec(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", err, {table, seq});
}

// The CREATE INDEX statements that make the table's indexes again, written from their names and columns as
// SQLite lists them: a text stored in the file is never run. Only indexes made by CREATE INDEX over plain
// columns are kept (the key and inline constraints come with the table).
QStringList IndexSql(sqlite3* db, const QString& table) {
    QStringList out;
    Stmt list, info;
    if (!PrepareLookup(list, db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)") ||
        !PrepareLookup(info, db,
                       "SELECT cid, name, desc FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno"))
        return out;
    BindKey(list.get(), 1, table);
    while (LookupRow(list.get())) {
        const QString name = ColumnValue(list.get(), 0, ValueKind::Plain).toString();
        const QString origin = ColumnValue(list.get(), 2, ValueKind::Plain).toString();
        // Origin "c" marks an index made by CREATE INDEX; a partial one is left out, as its WHERE
        // is not in the listing.
        if (origin != "c" || sqlite3_column_int(list.get(), 3) != 0) continue;
        // SQLite refuses to bind to a statement that has been stepped and not reset, and BindKey
        // would throw on that.
        sqlite3_reset(info.get());
        BindKey(info.get(), 1, name);
        QStringList cols;
        bool plain = true;
        while (LookupRow(info.get())) {
            // A negative column number means the row id or an expression, which cannot be written
            // as a column name.
            plain = plain && sqlite3_column_int(info.get(), 0) >= 0;
            cols << QuoteName(ColumnValue(info.get(), 1, ValueKind::Plain).toString()) +
                        (sqlite3_column_int(info.get(), 2) ? " DESC" : "");
        }
        if (!plain || cols.isEmpty()) continue;
        out << QString("CREATE ") + (sqlite3_column_int(list.get(), 1) ? "UNIQUE " : "") + "INDEX " +
                   QuoteName(name) + " ON " + QuoteName(table) + " (" + cols.join(", ") + ")";
    }
    return out;
}

// Whether `table` holds no row; false when that cannot be read.
bool HoldsNoRow(sqlite3* db, const QString& table) {
    Stmt st;
    Error e;
    if (st.Prepare(db, "SELECT 1 FROM " + QuoteName(table) + " LIMIT 1", &e)) return false;
    // Only a clean end counts as empty. After a read error the table must not be taken for empty,
    // since CopyRebuild drops an empty one without copying.
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

// The indexes `sql` made again; an index over a column that is gone goes with it.
int RemakeIndexes(sqlite3* db, const QStringList& indexes, Error* err) {
    for (const QString& sql : indexes) {
        Error e;
        // An error passed over stays in the local `e`, so `err` is not touched. Any other one,
        // such as duplicates under a unique index, fails the whole rebuild.
        if (Exec(db, sql, &e) && !e.description.contains("unknown field") &&
            !e.description.contains("no such column")) {
            *err = e;
            return err->number;
        }
    }
    return 0;
}

int CopyRebuild(sqlite3* db, const QString& oldName, const TableModel& t, Error* err) {
    // Both are read before anything is dropped: DROP TABLE takes the indexes and the table's row
    // in sqlite_sequence with it.
    const qint64 seq = Sequence(db, oldName);
    const QStringList indexes = IndexSql(db, oldName);
    // A table without rows (a work table keyed as soon as it is made) is made again in place: no copy to
    // fill and no rename, each of which has every statement of the file read again.
    if (HoldsNoRow(db, oldName)) {
        if (Exec(db, "DROP TABLE " + QuoteName(oldName), err)) return err->number;
        if (Exec(db, CreateTableSql(t, oldName), err)) return err->number;
        if (t.counter && KeepSequence(db, oldName, seq, err)) return err->number;
        return RemakeIndexes(db, indexes, err);
    }
    const QString tmp = kInternalPrefix + "rebuild";
    if (Exec(db, "DROP TABLE IF EXISTS " + QuoteName(tmp), err)) return err->number;
    if (Exec(db, CreateTableSql(t, tmp), err)) return err->number;

    QStringList to, from;
    // In a counter table the key column is the row id itself and is copied with the other columns.
    if (!t.counter) { // rows keep their row ids, so open recordsets still find them
        to << "rowid";
        from << "rowid";
    }
    for (const ColumnSpec& c : t.cols) {
        // A column without a source is left out of the INSERT and gets its default, or Null. If it
        // is NOT NULL without a default, the copy of any row fails.
        if (c.from.isEmpty()) continue;
        to << QuoteName(c.name);
        from << QuoteName(c.from);
    }
    if (!from.isEmpty() && Exec(db,
                                "INSERT INTO " + QuoteName(tmp) + " (" + to.join(", ") + ") SELECT " +
                                    from.join(", ") + " FROM " + QuoteName(oldName) + " ORDER BY rowid",
                                err))
        return err->number;
    if (Exec(db, "DROP TABLE " + QuoteName(oldName), err)) return err->number;
    if (Exec(db, "ALTER TABLE " + QuoteName(tmp) + " RENAME TO " + QuoteName(oldName), err))
        return err->number;
    // Done after the rename, because the count is looked up under the table's final name.
    if (t.counter && KeepSequence(db, oldName, seq, err)) return err->number;
    // Done last: the statements name the final table, and index names are unique in a database, so
    // the old ones had to go first.
    return RemakeIndexes(db, indexes, err);
}

} // namespace

// A savepoint works both inside a transaction of the caller's and outside one, where its RELEASE
// commits.
int RebuildTable(sqlite3* db, const QString& oldName, const TableModel& t, Error* err) {
    if (Exec(db, "SAVEPOINT dv_rebuild", err)) return err->number;
    if (CopyRebuild(db, oldName, t, err)) {
        Error ignore;
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow.
        // Both write to `ignore`, which keeps the first failure in `err`.
        Exec(db, "ROLLBACK TO dv_rebuild", &ignore);
        Exec(db, "RELEASE dv_rebuild", &ignore);
        return err->number;
    }
    return Exec(db, "RELEASE dv_rebuild", err);
}

} // namespace jet::detail

namespace jet {

// A plain column, neither key nor counter: "Name" with TEXT(50) gives "Name" TEXT(50) COLLATE
// NOCASE, and a BIT column gets its NOT NULL and default 0.
QString ColumnSql(const QString& name, const QString& declaredType) {
    detail::ColumnSpec c;
    c.name = name;
    c.decl = declaredType;
    return detail::ColumnDefinition(c, false);
}

} // namespace jet
