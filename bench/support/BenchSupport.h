#pragma once
// What the benchmarks share: failing loudly, timing, a headless platform, and the plain SQLite read their
// floors are made of.

#include "platform/jet/Jet.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

[[noreturn]] inline void Die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Runs one statement through the program's layer, or stops the benchmark with the statement and the error.
inline void Exec(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params = {}) {
    if (con->Execute(sql, params) != 0) Die(sql + ": " + con->LastError().description);
}

// Milliseconds since `t` started.
inline double Since(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Windows made offscreen unless a platform is chosen; call before the application is made.
inline void UseOffscreenUnlessSet() {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

// One read of every column of the items in sort order; returns a sum of what was read, so that the read is
// not left out.
inline double ReadItemsInSortOrder(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM tblMainData ORDER BY [Primary Code], ItemID", -1, &st,
                           nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                              : sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    return sink;
}

} // namespace bench
