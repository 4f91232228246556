#pragma once
// The older databases read through libmdb in the calling process. libmdb trusts the file: a damaged one can
// crash it or make it loop without end. Only the reader program (dunvary-mdbread), which runs in a process
// of its own under limits, and the reader's benchmark call this; everything else reads through OpenJetFile.

#include "platform/mdb/Mdb.h"

namespace mdb {

class LibmdbDatabase : public Database {
public:
    // The table's columns, then each of its rows as it is read (the row passed is reused for the next), so
    // that a large table need not be held whole; false and the reason when it cannot be read.
    virtual bool ReadRows(const QString& table, const std::function<void(const QVector<Column>&)>& columns,
                          const std::function<void(const Row&)>& row, QString* why) = 0;
};

// A Jet 3 or Jet 4 file; a file that is not such a database is refused with the reason before libmdb reads
// it.
std::unique_ptr<LibmdbDatabase> OpenLibmdbFile(const QString& path, QString* why);

} // namespace mdb
