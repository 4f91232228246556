#pragma once
// Whether a database file can be trusted to stand for a document: its pages and records whole, and every
// index in agreement with the rows of its table.

#include "platform/jet/Jet.h"

#include <QString>

namespace jet {

// SQLite's own integrity check, split so that its parts run at the same time: the quick check of the whole
// file (pages, free list, records, NOT NULL and CHECK constraints) and the integrity check of each table
// that has indexes (its pages, and each row found under its key in every index, so that entries out of
// order, made under another collation or direction, or missing from any key column are found). The parts
// run on the connection and on further connections to the file, in threads of their own, each ended once
// another finds a fault. `fault`, when given, receives SQLite's first line about the fault (empty when the
// file is sound).
bool IsSound(const ConnectionPtr& con, QString* fault = nullptr);

// The order of a file's indexes under a collation other than BINARY, read in the file a compaction copies:
// empty when each stands in its order, else the integrity check's words for the first entry out of it. The
// compaction puts such an index into its copy entry by entry, each where it belongs, so that the copy's
// check no longer sees entries the file holds out of order; an index under BINARY is copied as it stands.
// Any other table with such an index (one on expressions, a table without rowids) gets SQLite's integrity
// check of that table.
QString SourceOrderFault(const ConnectionPtr& con);

} // namespace jet
