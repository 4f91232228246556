/*
 * Each call opens its own connection through the SQLite C library and closes it before returning,
 * so no lock taken here outlasts the call.
 */
#include "OtherProgram.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace otherprogram {

std::string Read(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    std::string value = "<unreadable>";
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // Waits up to two seconds for another connection's lock before SQLite reports busy.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            value = "<none>";
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    // Stands outside the test because a failed open can still hand back a handle; closing a null
    // one does nothing.
    sqlite3_close_v2(db);
    return value;
}

void DropOtherWritersTable(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE IF EXISTS other_writer", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    sqlite3_close_v2(db);
}

} // namespace otherprogram
