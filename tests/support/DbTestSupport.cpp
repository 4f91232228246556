/*
 * Helpers that read database files as plain text and others that alter them behind the database
 * layer's back. Rows and Columns go through jet connections. The page helpers use such a
 * connection only to find a page, close it, and then change the file's bytes; the definition and
 * statement helpers open the file with SQLite directly. EngineHeapLimit changes a setting of the
 * whole process, so it holds for every connection while it lives.
 */
#include "DbTestSupport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

QStringList Rows(const jet::ConnectionPtr& con, const QString& sql) {
    QStringList out;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    EXPECT_EQ(rs->Open(sql, con, true), 0)
        << sql.toStdString() << ": " << rs->LastError().description.toStdString();
    // A query that fails to open has already failed the test above; the caller gets an empty list.
    if (!rs->IsOpen()) return out;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Value(i);
            fields << (v.isNull() ? QString("<null>") : v.toString());
        }
        out << fields.join('|');
    }
    return out;
}

QString TypeOf(QString word) {
    // Upper case first, so the comparisons hold for any spelling: "yesno" gives BIT, "counter
    // primary key" gives COUNTER. Words not listed come back in upper case.
    word = word.toUpper();
    if (word.startsWith("COUNTER")) return "COUNTER";
    if (word == "INTEGER" || word == "LONG") return "LONG";
    if (word == "YESNO" || word == "BIT") return "BIT";
    return word;
}

QStringList Columns(const jet::ConnectionPtr& con, const QString& table) {
    QStringList out;
    for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(table)) {
        const QString type = TypeOf(c.type);
        out << (type == "TEXT" ? QString("%1 TEXT %2").arg(c.name).arg(c.size) : c.name + " " + type);
    }
    return out;
}

namespace {

// The first page of the table or index `name` in the file at `path`, changed by `change` and written back.
void PatchRootPage(const QString& path, const QString& name, const std::function<void(QByteArray&)>& change) {
    const jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0) << path.toStdString();
    const QStringList found = Rows(
        con, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = '" +
                 name + "'");
    // Closed before the bytes are touched, so this connection neither keeps an old copy of the
    // page nor holds the file.
    con->Close();
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const qint64 root = found[0].section('|', 0, 0).toLongLong(),
                 pageSize = found[0].section('|', 1).toLongLong();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1: root page 5 with pages of 4096 bytes starts at 4 x 4096 = 16384.
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    QByteArray page = file.read(pageSize);
    change(page);
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    // Also catches a change that altered the page's length, which would shift or overwrite what
    // follows.
    ASSERT_EQ(file.write(page), pageSize);
}

} // namespace

void SwapFirstAndLastEntries(const QString& path, const QString& name) {
    PatchRootPage(path, name, [&](QByteArray& page) {
        // The first byte gives the kind of page: 0x0a an index leaf, 0x0d a table leaf. On an
        // inner page the pointers start later, so the offsets below would be wrong. A failed
        // ASSERT leaves only this lambda, and the page is then written back unchanged.
        ASSERT_TRUE(page[0] == '\x0a' || page[0] == '\x0d') << name.toStdString() << " is one leaf page";
        // The cell count is big-endian in bytes 3 and 4; uchar keeps a byte above 127 from turning
        // negative.
        const int cells = (uchar(page[3]) << 8) | uchar(page[4]);
        ASSERT_GE(cells, 2);
        // Two-byte cell pointers follow the 8-byte leaf header: with 3 cells the first is at 8 and
        // the last at 8 + 2 x 2 = 12.
        const QByteArray first = page.mid(8, 2), last = page.mid(8 + 2 * (cells - 1), 2);
        page.replace(8, 2, last);
        page.replace(8 + 2 * (cells - 1), 2, first);
    });
}

void DamagePage(const QString& path, const QString& name) {
    // On a leaf page these 8 bytes are the first four cell pointers, each now 65535. The length
    // stays the same, as PatchRootPage requires.
    PatchRootPage(path, name, [](QByteArray& page) { page.replace(8, 8, QByteArray(8, '\xff')); });
}

void ExecAsOtherProgram(const QString& path, const char* sql) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
}

void RewriteDefinition(const QString& path, const QString& table,
                       const std::function<QString(const QString&)>& change) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const QByteArray name = table.toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << table.toStdString();
    // SQLite's text is valid only until the statement is finalized, so it is copied and changed
    // first.
    const QString sql = change(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    const QByteArray update = sql.toUtf8();
    // SQLite refuses an UPDATE of its schema table without this; the setting ends with this
    // connection.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE name = ?2", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, update.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // Statements must be finalized before the close, or sqlite3_close refuses and the file stays
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A limit of -1 only asks for the present value, so both are saved before the body lowers the hard
// one. With 1,000,000 bytes in use and room 50,000, the limit becomes 1,050,000.
EngineHeapLimit::EngineHeapLimit(long long room)
    : hard_(sqlite3_hard_heap_limit64(-1)), soft_(sqlite3_soft_heap_limit64(-1)) {
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + room);
}

EngineHeapLimit::~EngineHeapLimit() {
    // The hard limit goes back first, because SQLite caps the soft one at whatever hard limit is
    // in force.
    sqlite3_hard_heap_limit64(hard_);
    sqlite3_soft_heap_limit64(soft_);
}

} // namespace testsupport
