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

// Whether `copy`, the compacted copy (VACUUM INTO) of the file `source` reads, can stand for it: empty when
// it can, else the first fault found, in the integrity check's words. What IsSound verifies of the copy, with
// SQLite's quick check run once, on the source: the copy's rows and index entries are the source's, moved
// cell by cell onto pages SQLite has just written, so the source's quick check reads the same records
// (their format, NOT NULL and CHECK constraints), and it also finds the damage that a copy leaves behind
// unsaid (a cell count or free space that disagrees with its page, whose rows the copy loses). The copy's
// indexes are matched with its tables, which finds the entries the copy carries as they stood. An index under
// a collation other than BINARY the copy puts in entry by entry, each where it belongs: its order is read in
// the source (a table with such an index that is not read plainly, as IsSound says, gets SQLite's integrity
// check of that table in the source). The quick check runs meanwhile on a further connection to the source,
// in a thread of its own; a damaged page explains a disagreeing index, so its words come first.
QString CopyFault(const ConnectionPtr& source, const ConnectionPtr& copy);

} // namespace jet
