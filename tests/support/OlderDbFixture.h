#pragma once
// The older shared databases as tests build them: SQLite files that hold the older layouts' tables under
// their own names ("data-Alpha", "Printer Templates"), read through the same reader interface as the real
// Jet files. Declared column types use the older engine's words (TEXT(50), MEMO, LONG, DOUBLE, BIT, DATETIME,
// OLE); an empty text reads as Null, as it does from a real file.

#include "platform/mdb/Mdb.h"

#include <QString>
#include <memory>

namespace testsupport {

// Whether the file starts as an SQLite database.
bool IsSqliteFile(const QString& path);
// The SQLite backing of the reader; nullptr and the reason when the file cannot be opened.
std::unique_ptr<mdb::Database> OpenSqliteOlderDb(const QString& path, QString* why);
// Installs the opener that reads SQLite files through the SQLite backing and every other file through libmdb.
void InstallOlderDbOpener();
// Makes an SQLite file at `path` by running `sql` (statements separated by ";"); false and the reason on
// failure.
bool MakeOlderDb(const QString& path, const QString& sql, QString* why = nullptr);
} // namespace testsupport
