// Data definition as the older engine wrote it: CREATE TABLE without columns followed by ADD COLUMN one at a
// time, autonumber keys, keys added to existing tables, DROP COLUMN. What SQLite's ALTER TABLE cannot do is
// done by rebuilding the table.

#include "platform/jet/JetSchema.h"
#include "platform/jet/JetSqlite.h"

#include <sqlite3.h>

namespace jet::detail {

namespace {

// Columns that link rows to items, dimension rows or side casts: indexed so that big bills stay fast.
bool IsLinkColumn(const QString& name) {
    // Names match whole and without regard to case: "itemid" is a link column, "ItemID2" is not.
    static const char* const names[] = {"ItemID", "BillID", "Link",  "LinkID",
                                        "LinkA",  "LinkB",  "LinkC", "LinkD"};
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Builds the name from prefix, table and column, then turns each character that is neither letter,
// digit nor underscore into an underscore: "ix_", "Bill Items" and "ItemID" give
// ix_Bill_Items_ItemID.
QString IndexName(const QString& prefix, const QString& table, const QString& column) {
    QString n = prefix + table + '_' + column;
    for (QChar& c : n)
        if (!c.isLetterOrNumber() && c != '_') c = '_';
    return n;
}

// What Column() read for one column. The spec goes into the table's model. The flags stay outside
// it and decide which key the table gets and which indexes AddIndexes makes once the column
// exists.
struct ColumnDef {
    ColumnSpec spec;
    bool primaryKey = false;
    bool counter = false;
    bool unique = false;
    bool link = false;
};

// Reads one statement from left to right and carries it out. The methods that return int give 0
// for success or the error number, with the number and its text left in err_, so a caller can pass
// a failure straight up. Those that return bool set no error themselves: their callers turn false
// into Syntax().
class Ddl : TokenCursor {
public:
    Ddl(sqlite3* db, const QString& sql, Error* err) : db_(db), err_(err) { tk_ = Tokenize(sql, err); }

    int Run() {
        // No tokens means either that Tokenize failed, and then its error stands, or that the text
        // was empty, which is a syntax error. Telling them apart needs an Error that was cleared
        // before the object was made, as RunDdl does.
        if (tk_.empty()) return err_->number ? err_->number : Syntax();
        int rc;
        if (Accept("CREATE")) {
            if (Accept("TABLE"))
                rc = CreateTable();
            else {
                const bool unique = Accept("UNIQUE");
                rc = Accept("INDEX") ? CreateIndex(unique) : Syntax();
            }
        } else if (Accept("ALTER")) {
            rc = Accept("TABLE") ? AlterTable() : Syntax();
        } else if (Accept("DROP")) {
            rc = Drop();
        } else {
            rc = Syntax();
        }
        // Looked at only after success, so that the statement's own error is not replaced by this
        // one. Semicolons at the end are passed over first.
        if (rc == 0 && !AtEnd()) return Fail(kErrStatement, "Characters found after end of SQL statement.");
        return rc;
    }

private:
    sqlite3* db_;
    Error* err_;

    bool AtEnd() {
        while (AcceptSym(";")) {
        }
        return i_ >= tk_.size();
    }
    // Takes a bare word or a quoted name, and a bare word may also be one of the statement's own.
    // On false neither the position nor the output has changed, so Syntax() can still point at the
    // token that did not fit.
    bool Name(QString* out) {
        const Token* t = Peek();
        if (!t || (t->kind != Token::Word && t->kind != Token::Quoted)) return false;
        *out = t->text;
        ++i_;
        return true;
    }
    // The number must not be 0, because callers return it as their result and 0 means success.
    int Fail(int number, const QString& text) {
        *err_ = {number, text};
        return number;
    }
    int Syntax() {
        const QString near = Peek() ? " near '" + Peek()->text + "'" : QString(" at its end");
        return Fail(kErrStatement, "Syntax error in data definition statement" + near + ".");
    }
    int NoTable(const QString& t) {
        return Fail(kErrNoTable, "The database engine cannot find the input table or query '" + t + "'.");
    }
    // The qualifier is needed: inside the class a plain Exec means this member and hides the
    // function it calls.
    int Exec(const QString& sql) { return detail::Exec(db_, sql, err_); }

    // A parenthesised list of column names, each optionally followed by ASC or DESC.
    bool NameList(QStringList* names, QStringList* orders = nullptr) {
        // At least one name is required, so "()" fails. ASC and DESC are accepted even when the
        // caller passes no list for them, and are then dropped.
        if (!AcceptSym("(")) return false;
        do {
            QString n;
            if (!Name(&n)) return false;
            QString order;
            if (Accept("ASC"))
                order = " ASC";
            else if (Accept("DESC"))
                order = " DESC";
            names->append(n);
            // One entry for each name, empty when no direction was written, so that CreateIndex
            // can pair both lists by position: "(A DESC, B)" gives A, B and " DESC", "".
            if (orders) orders->append(order);
        } while (AcceptSym(","));
        return AcceptSym(")");
    }

    // Turns a DEFAULT value into SQL text. True is written as -1 and False as 0, and quotes inside
    // a text are doubled again: the value O'Brien becomes 'O''Brien'. Words other than those
    // tested here are refused.
    bool Literal(QString* sql) {
        const Token* t = Peek();
        if (!t) return false;
        bool negative = false;
        if (t->kind == Token::Symbol && (t->text == "-" || t->text == "+")) {
            negative = t->text == "-";
            // A sign may stand only before a number. The next token is looked at before the sign
            // is passed, so a failure leaves the position on the sign. "- 5" becomes -5, and "+5"
            // becomes 5.
            t = Peek(1);
            if (!t || t->kind != Token::Number) return false;
            ++i_;
        }
        if (t->kind == Token::Number)
            *sql = (negative ? "-" : "") + t->text;
        else if (t->kind == Token::String)
            *sql = '\'' + QString(t->text).replace('\'', "''") + '\'';
        else if (t->is("TRUE") || t->is("YES") || t->is("ON"))
            *sql = "-1";
        else if (t->is("FALSE") || t->is("NO") || t->is("OFF"))
            *sql = "0";
        else if (t->is("NULL"))
            *sql = "NULL";
        else
            return false;
        ++i_;
        return true;
    }

    // name type [(size)] [NOT NULL] [PRIMARY KEY] [UNIQUE] [DEFAULT v] [REFERENCES t [(c) | c]] …
    int Column(ColumnDef* d) {
        if (!Name(&d->spec.name)) return Syntax();
        QString word;
        if (!Name(&word)) return Syntax();
        int size = 0;
        bool hasSize = false;
        if (AcceptSym("(")) {
            if (!Peek() || Peek()->kind != Token::Number) return Syntax();
            size = Peek()->text.toInt();
            hasSize = true;
            ++i_;
            if (AcceptSym(",")) {
                if (!Peek() || Peek()->kind != Token::Number) return Syntax();
                ++i_; // scale or increment: not kept
            }
            if (!AcceptSym(")")) return Syntax();
        }
        if (d->spec.name.startsWith(kInternalPrefix)) return Fail(kErrStatement, "Invalid field name.");
        // A false result is passed on by its number in err_. Besides the declared type, the call
        // tells whether the word stands for an autonumber, which makes the column a key below.
        if (!DeclForTypeWord(word, size, hasSize, &d->spec.decl, &d->counter, err_)) return err_->number;
        if (d->counter) hasSize = false;
        // The clauses may come in any order. The loop stops at the first token that starts none of
        // them and leaves it unread, for the caller to find its comma, closing parenthesis or end
        // there.
        for (;;) {
            if (Accept("NOT")) {
                if (!Accept("NULL")) return Syntax();
                d->spec.notNull = true;
            } else if (Accept("NULL")) {
            } else if (Accept("PRIMARY")) {
                if (!Accept("KEY")) return Syntax();
                d->primaryKey = true;
            } else if (Accept("UNIQUE")) {
                d->unique = true;
            } else if (Accept("DEFAULT")) {
                if (!Literal(&d->spec.defaultSql)) return Syntax();
            } else if (Accept("REFERENCES")) {
                // The table and columns named here are read and dropped. What remains is the link
                // flag, which gets the column an index; no foreign key is declared.
                QString t, c;
                if (!Name(&t)) return Syntax();
                QStringList cols;
                // Three spellings are read: "REFERENCES Items (ItemID)", "REFERENCES Items ItemID"
                // and "REFERENCES Items". In "REFERENCES Items NOT NULL" the word NOT must stay
                // unread for the loop, hence the list of words that are not taken as a column.
                if (Peek() && Peek()->kind == Token::Symbol && Peek()->text == "(") {
                    if (!NameList(&cols)) return Syntax();
                } else if (Peek() && (Peek()->kind == Token::Word || Peek()->kind == Token::Quoted) &&
                           !PeekIs("NOT") && !PeekIs("NULL") && !PeekIs("PRIMARY") && !PeekIs("UNIQUE") &&
                           !PeekIs("DEFAULT") && !PeekIs("CONSTRAINT")) {
                    Name(&c);
                }
                d->link = true;
            } else if (Accept("CONSTRAINT")) {
                // The name is dropped; the constraint itself is read by the next round of the
                // loop, as in "CONSTRAINT pk PRIMARY KEY".
                QString ignored;
                if (!Name(&ignored)) return Syntax();
            } else if (Accept("WITH")) {
                if (!Accept("COMPRESSION") && !Accept("COMP")) return Syntax();
            } else {
                break;
            }
        }
        if (d->counter) d->primaryKey = true; // SQLite numbers only a key column
        return 0;
    }

    // Runs after the table and column exist. Uniqueness is made as an index because SQLite's ADD
    // COLUMN takes no UNIQUE.
    int AddIndexes(const QString& table, const ColumnDef& d) {
        if (d.unique && Exec("CREATE UNIQUE INDEX " + QuoteName(IndexName("ux_", table, d.spec.name)) +
                             " ON " + QuoteName(table) + " (" + QuoteName(d.spec.name) + ")"))
            return err_->number;
        // A column declared as the key has its index already. The flag comes from the column's own
        // definition: with a separate PRIMARY KEY (BillID, ItemID) both columns still get an index
        // here, which serves look-ups by ItemID alone, where the key's index does not help.
        if (!d.primaryKey && (d.link || IsLinkColumn(d.spec.name)) &&
            Exec("CREATE INDEX IF NOT EXISTS " + QuoteName(IndexName("ix_", table, d.spec.name)) + " ON " +
                 QuoteName(table) + " (" + QuoteName(d.spec.name) + ")"))
            return err_->number;
        return 0;
    }

    // The whole definition is gathered in a model and checked before anything is written, so an
    // error in the text leaves the file as it was. It also lets a PRIMARY KEY clause stand before
    // the columns it names.
    int CreateTable() {
        QString name;
        if (!Name(&name)) return Syntax();
        if (name.startsWith(kInternalPrefix)) return Fail(kErrStatement, "Invalid table name.");
        TableModel m;
        m.name = name;
        QVector<ColumnDef> defs;
        QString counter;
        if (AcceptSym("(")) {
            do {
                QString constraintName;
                if (Accept("CONSTRAINT") && !Name(&constraintName)) return Syntax();
                if (Accept("PRIMARY")) {
                    if (!Accept("KEY")) return Syntax();
                    // Either word may follow and neither changes the result.
                    Accept("CLUSTERED") || Accept("NONCLUSTERED");
                    if (!m.pk.isEmpty()) return Fail(kErrUnspecified, "Primary key already exists.");
                    if (!NameList(&m.pk)) return Syntax();
                    m.pkName = constraintName;
                } else if (!constraintName.isEmpty() || PeekIs("UNIQUE") || PeekIs("FOREIGN")) {
                    return Fail(kErrStatement, "This kind of constraint is not supported here.");
                } else {
                    ColumnDef d;
                    if (Column(&d)) return err_->number;
                    // An autonumber column also has primaryKey set, but its key is settled after
                    // the list. Otherwise "ID COUNTER, PRIMARY KEY (ID)" would be refused as
                    // having two keys.
                    if (d.primaryKey && !d.counter) {
                        if (!m.pk.isEmpty()) return Fail(kErrUnspecified, "Primary key already exists.");
                        m.pk = QStringList{d.spec.name};
                    }
                    if (d.counter) {
                        if (!counter.isEmpty())
                            return Fail(kErrStatement, "A table has one autonumber column.");
                        counter = d.spec.name;
                    }
                    m.cols.append(d.spec);
                    defs.append(d);
                }
            } while (AcceptSym(","));
            if (!AcceptSym(")")) return Syntax();
        }
        // The autonumber column is the key (SQLite numbers only a key), unless the key is that column anyway.
        if (!counter.isEmpty()) {
            // "ID COUNTER" alone makes ID the key, and a key of just ID agrees with it. "ID
            // COUNTER, Code TEXT(20), PRIMARY KEY (Code)" is refused.
            if (m.pk.isEmpty())
                m.pk = QStringList{counter};
            else if (m.pk.size() != 1 || m.pk[0].compare(counter, Qt::CaseInsensitive) != 0)
                return Fail(kErrStatement, "An autonumber column must be the table's key here.");
        }
        // Must come before the lines below, which use IndexOf(m.pk[0]) as an index without testing
        // it for -1.
        for (const QString& k : m.pk)
            if (m.IndexOf(k) < 0) return InvalidKeyField(k);
        if (m.pk.size() == 1) {
            for (const ColumnDef& d : defs)
                if (d.spec.name.compare(m.pk[0], Qt::CaseInsensitive) == 0) m.counter = d.counter;
            m.counter = m.counter || m.cols[m.IndexOf(m.pk[0])].decl == "INTEGER";
        }
        // SQLite cannot make a table without columns, so one stands in until the first ADD COLUMN,
        // where AddColumn builds the table without it.
        if (m.cols.isEmpty()) m.cols.append(ColumnSpec{kPlaceholderColumn, "INTEGER", false, {}, {}});
        // The file is asked whether the table is there only when making it failed: most tables are new.
        if (Exec(CreateTableSql(m, name)))
            return TableExists(db_, name) ? Fail(kErrStatement, "Table '" + name + "' already exists.")
                                          : err_->number;
        for (const ColumnDef& d : defs)
            if (AddIndexes(name, d)) return err_->number;
        return 0;
    }

    int InvalidKeyField(const QString& c) {
        return Fail(kErrStatement,
                    "Invalid field definition '" + c + "' in definition of index or relationship.");
    }

    int CreateIndex(bool unique) {
        QString index, table;
        QStringList cols, orders;
        if (!Name(&index) || !Accept("ON") || !Name(&table) || !NameList(&cols, &orders)) return Syntax();
        if (Accept("WITH")) {
            // An index WITH PRIMARY becomes the table's key and its name the key's name; ASC and
            // DESC are not passed on. AddPrimaryKey reads the table itself, so this may come
            // before the test for it.
            if (Accept("PRIMARY")) return AddPrimaryKey(table, index, cols);
            if (Accept("DISALLOW") || Accept("IGNORE")) {
                if (!Accept("NULL")) return Syntax();
            } else {
                return Syntax();
            }
        }
        if (!TableExists(db_, table)) return NoTable(table);
        QStringList parts;
        for (int k = 0; k < cols.size(); ++k)
            parts << QuoteName(cols[k]) + orders[k];
        return Exec(QString("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteName(index) + " ON " +
                    QuoteName(table) + " (" + parts.join(", ") + ")");
    }

    int Drop() {
        QString name;
        if (Accept("TABLE")) {
            if (!Name(&name)) return Syntax();
            if (!TableExists(db_, name)) return NoTable(name);
            return Exec("DROP TABLE " + QuoteName(name));
        }
        if (Accept("INDEX")) {
            if (!Name(&name)) return Syntax();
            // SQLite's index names belong to the whole database, not to a table, so the table
            // after ON is read but not needed.
            QString table;
            if (Accept("ON") && !Name(&table)) return Syntax();
            return Exec("DROP INDEX " + QuoteName(name));
        }
        return Syntax();
    }

    int AlterTable() {
        QString table;
        if (!Name(&table)) return Syntax();
        if (Accept("ADD")) {
            // Only looked at, not taken: AddConstraint reads these words itself. A column with
            // such a bare name needs the word COLUMN before it.
            if (PeekIs("CONSTRAINT") || PeekIs("PRIMARY") || PeekIs("UNIQUE") || PeekIs("FOREIGN"))
                return AddConstraint(table);
            Accept("COLUMN");
            // Each column is added before the next is read, so a name repeated within the list is
            // found as an existing field by AddColumn.
            do {
                ColumnDef d;
                if (Column(&d) || AddColumn(table, d)) return err_->number;
            } while (AcceptSym(","));
            return 0;
        }
        if (Accept("DROP")) {
            if (Accept("CONSTRAINT"))
                return Fail(kErrStatement, "Dropping a constraint is not supported here.");
            Accept("COLUMN");
            QString column;
            if (!Name(&column)) return Syntax();
            return DropColumn(table, column);
        }
        return Syntax();
    }

    // Adds the column in place where SQLite can and otherwise rebuilds the table from a changed
    // model. Indexes follow in both cases.
    int AddColumn(const QString& table, const ColumnDef& d) {
        TableModel m;
        if (!ReadTable(db_, table, &m, err_)) return err_->number;
        if (m.IndexOf(d.spec.name) >= 0)
            return Fail(kErrStatement,
                        "Field '" + d.spec.name + "' already exists in table '" + m.name + "'.");
        const bool placeholder = m.IsPlaceholder();
        if (d.primaryKey && !m.pk.isEmpty() && !placeholder)
            return Fail(kErrUnspecified, "Primary key already exists.");
        // SQLite's ADD COLUMN takes no key column, and no NOT NULL column without a default. So
        // "Qty LONG NOT NULL DEFAULT 0" is added in place, while "Qty LONG NOT NULL" goes through
        // a rebuild.
        const bool plain = !d.primaryKey && !(d.spec.notNull && d.spec.defaultSql.isEmpty());
        if (plain && !placeholder) {
            if (Exec("ALTER TABLE " + QuoteName(m.name) + " ADD COLUMN " + ColumnDefinition(d.spec, false)))
                return err_->number;
        } else {
            if (placeholder) m = TableModel{m.name, {}, {}, {}, false};
            ColumnSpec c = d.spec;
            c.from.clear(); // a new column: existing rows get its default (or their number, for a counter)
            m.cols.append(c);
            if (d.primaryKey) {
                m.pk = QStringList{c.name};
                m.counter = d.counter || c.decl == "INTEGER";
            }
            if (RebuildTable(db_, m.name, m, err_)) return err_->number;
        }
        return AddIndexes(m.name, d);
    }

    int AddConstraint(const QString& table) {
        QString name;
        if (Accept("CONSTRAINT") && !Name(&name)) return Syntax();
        if (Accept("PRIMARY")) {
            if (!Accept("KEY")) return Syntax();
            Accept("CLUSTERED") || Accept("NONCLUSTERED");
            QStringList cols;
            if (!NameList(&cols)) return Syntax();
            return AddPrimaryKey(table, name, cols);
        }
        if (Accept("UNIQUE")) {
            QStringList cols;
            if (!NameList(&cols)) return Syntax();
            TableModel m;
            if (!ReadTable(db_, table, &m, err_)) return err_->number;
            QStringList q;
            for (const QString& c : cols) {
                if (m.IndexOf(c) < 0 || m.IsPlaceholder()) return InvalidKeyField(c);
                q << QuoteName(c);
            }
            // A unique constraint is kept as a unique index under the constraint's name. Without
            // one, columns A and B of Bills give ux_Bills_A_B.
            const QString index = name.isEmpty() ? IndexName("ux_", m.name, cols.join('_')) : name;
            return Exec("CREATE UNIQUE INDEX " + QuoteName(index) + " ON " + QuoteName(m.name) + " (" +
                        q.join(", ") + ")");
        }
        return Fail(kErrStatement, "This kind of constraint is not supported here.");
    }

    int AddPrimaryKey(const QString& table, const QString& name, const QStringList& cols) {
        TableModel m;
        if (!ReadTable(db_, table, &m, err_)) return err_->number;
        QStringList stored;
        for (const QString& c : cols) {
            const int k = m.IndexOf(c);
            if (k < 0 || m.IsPlaceholder()) return InvalidKeyField(c);
            // The key takes the table's own spelling of the column, not the statement's.
            stored << m.cols[k].name;
        }
        if (!m.pk.isEmpty()) return Fail(kErrUnspecified, "Primary key already exists.");
        m.pk = stored;
        m.pkName = name;
        // A whole-number key column copied from an autonumber goes on numbering, never reusing a number.
        m.counter = stored.size() == 1 &&
                    m.cols[m.IndexOf(stored[0])].decl.compare("INTEGER", Qt::CaseInsensitive) == 0;
        return RebuildTable(db_, m.name, m, err_);
    }

    int DropColumn(const QString& table, const QString& column) {
        TableModel m;
        if (!ReadTable(db_, table, &m, err_)) return err_->number;
        const int k = m.IndexOf(column);
        if (k < 0 || m.IsPlaceholder())
            return Fail(kErrStatement, "Cannot find field '" + column + "' in table '" + m.name + "'.");
        // Losing one column ends the whole key: of a key on BillID and Pos, BillID alone may
        // repeat. Numbering goes with it, as it needs a key column. The test reads the name at k,
        // so it must come before the removal.
        if (m.pk.contains(m.cols[k].name, Qt::CaseInsensitive)) {
            m.pk.clear();
            m.pkName.clear();
            m.counter = false;
        }
        m.cols.removeAt(k);
        // Dropping the last column brings the table back to the state CREATE TABLE without columns
        // leaves, ready for ADD COLUMN.
        if (m.cols.isEmpty()) m.cols.append(ColumnSpec{kPlaceholderColumn, "INTEGER", false, {}, {}});
        return RebuildTable(db_, m.name, m, err_);
    }
};

} // namespace

// Looks at the first run of letters after leading white space and reads no further: "  create
// table T" is found at 2 with length 6. Empty text gives false. Whether the rest can be read is
// left to RunDdl.
bool IsDdl(const QString& sql) {
    int i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    int n = 0;
    while (i + n < sql.size() && sql[i + n].isLetter())
        ++n;
    const QStringView w = QStringView(sql).mid(i, n);
    for (const char* word : {"CREATE", "ALTER", "DROP"})
        if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Needs a real Error, which is cleared first, and returns the number left there, or 0 when the
// statement was carried out.
int RunDdl(sqlite3* db, const QString& sql, Error* err) {
    *err = {};
    Ddl d(db, sql, err);
    return d.Run();
}

} // namespace jet::detail
