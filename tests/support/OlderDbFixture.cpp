/*
 * Lets SQLite files take the place of the older engine's databases behind the mdb::Database
 * interface. MakeOlderDb writes such a file from SQL, and the opener set by InstallOlderDbOpener
 * recognises it by its first bytes and wraps it in a SqliteOlderDb. Reading a table then turns
 * each column's declared word into an mdb type, and that type decides how the stored values are
 * converted. The opener has to be installed before the code under test opens its file.
 */
#include "OlderDbFixture.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

namespace testsupport {

namespace {

struct TypeWord {
    const char* word;
    mdb::Type type;
    const char* name;
};

// Declared words and the older engine's type they stand for, with the name its tools give that type.
constexpr TypeWord kTypes[] = {
    {"TEXT", mdb::Type::Text, "Text"},
    {"VARCHAR", mdb::Type::Text, "Text"},
    {"MEMO", mdb::Type::Memo, "Memo/Hyperlink"},
    {"LONG", mdb::Type::LongInteger, "Long Integer"},
    {"INTEGER", mdb::Type::LongInteger, "Long Integer"},
    {"SHORT", mdb::Type::Integer, "Integer"},
    {"BYTE", mdb::Type::Byte, "Byte"},
    {"DOUBLE", mdb::Type::Double, "Double"},
    {"SINGLE", mdb::Type::Single, "Single"},
    {"CURRENCY", mdb::Type::Currency, "Currency"},
    {"BIT", mdb::Type::Boolean, "Boolean"},
    {"YESNO", mdb::Type::Boolean, "Boolean"},
    {"DATETIME", mdb::Type::DateTime, "DateTime"},
    {"OLE", mdb::Type::Ole, "OLE"},
};

// Matches the word before any bracket, in either case, and takes the size from inside it:
// "varchar(50)" becomes Text with the type name "Text (50)", and plain "TEXT" becomes "Text
// (255)".
mdb::Column ColumnOf(const QString& name, const QString& declared) {
    mdb::Column c;
    c.name = name;
    const QString word = declared.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    for (const TypeWord& t : kTypes)
        if (word == QLatin1String(t.word)) {
            c.type = t.type;
            c.typeName = QString::fromLatin1(t.name);
        }
    // A word not in kTypes is read as text, so a misspelt type in a test's SQL gives no error.
    if (c.type == mdb::Type::Unknown) {
        c.type = mdb::Type::Text;
        c.typeName = QStringLiteral("Text");
    }
    if (c.type == mdb::Type::Text || c.type == mdb::Type::Memo) {
        const int open = declared.indexOf(QLatin1Char('('));
        const QString size = open < 0 ? QStringLiteral("255") : declared.mid(open + 1).section(')', 0, 0);
        c.typeName += " (" + size.trimmed() + ")";
    }
    return c;
}

// The storage class comes first: nulls and blobs are returned as such whatever the column
// declares. It is asked before any value is fetched, because SQLite leaves it undefined once a
// fetch has converted the value.
QVariant ValueOf(sqlite3_stmt* st, int i, mdb::Type type) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        break;
    }
    switch (type) {
    case mdb::Type::Boolean:
        return QVariant(sqlite3_column_int(st, i) != 0);
    case mdb::Type::Byte:
    case mdb::Type::Integer:
    case mdb::Type::LongInteger:
        return QVariant(sqlite3_column_int(st, i));
    case mdb::Type::Double:
    case mdb::Type::Single:
    case mdb::Type::Currency:
        return QVariant(sqlite3_column_double(st, i));
    default:
        break;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    // Empty text is given as null, so a test cannot tell the two apart through this reader.
    if (text.isEmpty()) return QVariant();
    if (type == mdb::Type::DateTime) {
        QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Relabels the time without shifting it: "2024-01-02 03:04:05" stays 03:04:05, now in UTC,
        // whatever the time zone of the machine.
        when.setTimeSpec(Qt::UTC);
        return when;
    }
    return text;
}

class SqliteOlderDb : public mdb::Database {
public:
    // Takes over the connection, which the destructor closes. The table names are read once, here,
    // in the order of the catalogue's rows.
    explicit SqliteOlderDb(sqlite3* db) : db_(db) {
        sqlite3_stmt* st = nullptr;
        // The underscore is escaped because LIKE would otherwise let it match any character and
        // hide a table named "sqliteX1" as well.
        sqlite3_prepare_v2(
            db_,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
            "ESCAPE '\\' ORDER BY rowid",
            -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            tables_ << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    ~SqliteOlderDb() override { sqlite3_close(db_); }
    SqliteOlderDb(const SqliteOlderDb&) = delete;
    SqliteOlderDb& operator=(const SqliteOlderDb&) = delete;

    QStringList Tables() const override { return tables_; }

    // Collects the rows in a local table and moves it to `out` only on success, so a failed read
    // leaves `out` as it was.
    bool ReadTable(const QString& name, mdb::Table* out, QString* why) override {
        mdb::Table t;
        if (!ReadRows(
                name, [&](const QVector<mdb::Column>& columns) { t.columns = columns; },
                [&](const mdb::Row& row) { t.rows.push_back(row); }, why))
            return false;
        t.name = name;
        *out = std::move(t);
        return true;
    }

    // Each row is passed as it is stepped, as the reader program passes them.
    bool ReadRows(const QString& name, const std::function<void(const QVector<mdb::Column>&)>& columns,
                  const std::function<void(const mdb::Row&)>& row, QString* why) override {
        // The comparison is case-sensitive, unlike SQLite's own, so the name must be spelt as in
        // Tables().
        if (!tables_.contains(name)) {
            if (why) *why = "The table [" + name + "] does not exist.";
            return false;
        }
        // The name is one of the catalogue's own, quoted as an identifier.
        const QString quoted = '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"';
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, ("SELECT * FROM " + quoted + " ORDER BY rowid").toUtf8().constData(), -1,
                               &st, nullptr) != SQLITE_OK) {
            if (why) *why = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_finalize(st);
            return false;
        }
        // The columns are passed once before the first row, so a table without rows still reports
        // its layout.
        QVector<mdb::Column> c;
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            // Null for a column declared without a type, which is then treated as TEXT.
            const char* declared = sqlite3_column_decltype(st, i);
            c.push_back(ColumnOf(QString::fromUtf8(sqlite3_column_name(st, i)),
                                 QString::fromUtf8(declared ? declared : "TEXT")));
        }
        columns(c);
        // One row object is refilled for each step; a receiver that keeps rows must copy them, as
        // ReadTable does by push_back.
        mdb::Row r(n);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                r[i] = ValueOf(st, i, c[i].type);
            row(r);
        }
        sqlite3_finalize(st);
        return true;
    }

private:
    sqlite3* db_;
    QStringList tables_;
};

} // namespace

bool IsSqliteFile(const QString& path) {
    // The header is 15 characters and a closing zero byte, so the length 16 is given explicitly. A
    // missing, unreadable or shorter file gives false.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

std::unique_ptr<mdb::Database> OpenSqliteOlderDb(const QString& path, QString* why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails; it holds the message, so
        // it is read before the close.
        if (why) *why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqliteOlderDb>(db);
}

void InstallOlderDbOpener() {
    mdb::SetOpener([](const QString& path, QString* why) -> std::unique_ptr<mdb::Database> {
        // Chosen by content, not by file extension; a file without the SQLite header goes to the
        // Jet reader.
        if (IsSqliteFile(path)) return OpenSqliteOlderDb(path, why);
        return mdb::OpenJetFile(path, why);
    });
}

bool MakeOlderDb(const QString& path, const QString& sql, QString* why) {
    // Starts from nothing, so tables of an earlier file at this path cannot clash with the new
    // ones.
    QFile::remove(path);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    char* message = nullptr;
    // Runs the statements in turn and stops at the first that fails; the file stays behind with
    // whatever was committed before it.
    if (ok) ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    // No message is set when the opening itself failed, so the connection's own error is used
    // then.
    if (!ok && why) *why = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

} // namespace testsupport
