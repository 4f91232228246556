#pragma once
// Whether a database file can be trusted to stand for a document: its pages and records whole, and every
// index in agreement with the rows of its table.

#include "platform/jet/Jet.h"

#include <QString>

namespace jet {

// What SQLite's full integrity check verifies, found by reading each index and its table once in order
// instead of seeking every row in every index: SQLite's quick check (pages, records, NOT NULL and CHECK
// constraints), and for each index one entry for every row of its table made from that row's values over
// every key column, the entries in the index's own order (its collations and directions, then the rowid,
// so that a search through it finds each row), and no two equal keys in a unique index. A table whose
// indexes this cannot read plainly (an index on expressions or on part of the rows, under a collation other
// than BINARY, NOCASE and RTRIM, a table without rowids), whose rows would take too much memory to hold, or a
// file that holds its text other than as UTF-8, gets SQLite's own integrity check. The quick check and part
// of the indexes run at the same time, on further connections to the file in threads of their own, each
// ended once another finds a fault. `fault`, when given, receives the first fault in the integrity check's
// words ("row 7 missing from index ix", "wrong # of entries in index ix", a page's fault), empty when sound.
bool IsSound(const ConnectionPtr& con, QString* fault = nullptr);

// The faults of the file a compaction copies that its copy does not carry, which the copy's own check
// (IsSound) therefore cannot see: empty when there are none, else the integrity check's words for the first.
// They are the damage of its pages that a copy read row by row leaves behind (SQLite's quick check: a cell
// count or free space that disagrees with the page, whose rows the copy would lose unsaid), and entries out
// of order in an index under a collation other than BINARY: the compaction puts such an index into its copy
// entry by entry, each where it belongs; an index under BINARY is copied as it stands. Any other table with
// such an index (one on expressions, a table without rowids) gets SQLite's integrity check of that table.
// The quick check runs at the same time, on a further connection to the file in a thread of its own.
QString SourceFault(const ConnectionPtr& con);

} // namespace jet
