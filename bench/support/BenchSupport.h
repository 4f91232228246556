#pragma once
// What the benchmarks share: failing loudly, timing, a headless platform, and the plain SQLite read their
// floors are made of.

#include "platform/jet/Jet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
// Prepared statements of the plain SQLite floors: a failure ends the benchmark.
inline void Prepare(sqlite3* db, const char* sql, sqlite3_stmt** st) {
    if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
}

inline void Step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

inline void BindText(sqlite3_stmt* st, int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Null as NULL, a text as text, anything else as a number.
inline void BindValue(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull())
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::QString)
        BindText(st, i, v.toString());
    else
        sqlite3_bind_double(st, i, v.toDouble());
}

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

// This run's own copy of the configuration database, made in `folder`: two runs sharing the build's copy
// would find it in use.
inline QFileInfo OwnConfigCopy(const QString& seed, const QString& folder) {
    if (!QFileInfo::exists(seed)) Die("no configuration database at " + seed);
    const QString copy = folder + QStringLiteral("/config.dvc");
    if (!QFile::copy(seed, copy)) Die("cannot copy the configuration database to " + copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return QFileInfo(copy);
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
