#pragma once
// Whether a database file can be trusted to stand for a document: its pages and records whole, and every
// index in agreement with the rows of its table.

#include "platform/jet/Jet.h"

namespace jet {

// SQLite's quick check (pages, records, NOT NULL and CHECK constraints) and then, for each index, one entry
// for every row of its table made from that row's values, and no two equal keys in a unique index: what the
// full integrity check verifies, found by reading each index and its table once in order instead of seeking
// every row in every index. A table whose indexes this cannot read plainly (an index on expressions or on
// part of the rows, a unique index under another collation than BINARY, a table without rowids), or whose
// rows would take too much memory to hold, gets SQLite's own integrity check. The parts run at the same
// time, on further connections to the file in threads of their own, each ended once another finds a fault.
bool IsSound(const ConnectionPtr& con);

} // namespace jet
