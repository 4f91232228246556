#pragma once
// The older databases read through libmdb in the calling process. libmdb trusts the file: a damaged one can
// crash it or make it loop without end. Only the reader program (dunvary-mdbread), which runs in a process
// of its own under limits, and the reader's benchmark call this; everything else reads through OpenJetFile.

#include "platform/mdb/Mdb.h"

namespace mdb {

// A Jet 3 or Jet 4 file; a file that is not such a database is refused with the reason before libmdb reads
// it.
std::unique_ptr<Database> OpenLibmdbFile(const QString& path, QString* why);

} // namespace mdb
