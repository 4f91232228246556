#pragma once
// A table of a Jet file read by libmdb in this process, as plainly as libmdb reads: row after row, each value
// as the text libmdb renders (an empty one is Null), bound as it stands into a prepared statement. The
// benchmarks' floors read older files so; the program reads them through its reader program.

#include "support/BenchSupport.h"

#include <QFile>
#include <cstdlib>
#include <memory>
#include <vector>

#include <mdbtools.h>

namespace bench {

class LibmdbRows {
public:
    LibmdbRows(const QString& path, const char* table) {
        mdb_ = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!mdb_) Die("libmdb cannot open " + path);
        table_ = mdb_read_table_by_name(mdb_, const_cast<char*>(table), MDB_TABLE);
        if (!table_ || !mdb_read_columns(table_)) Die(QStringLiteral("libmdb cannot read %1").arg(table));
        mdb_rewind_table(table_);
        const int n = int(table_->num_cols);
        lengths_.assign(size_t(n), 0);
        for (int c = 0; c < n; ++c) {
            texts_.push_back(std::make_unique_for_overwrite<char[]>(mdb_->bind_size + 1));
            mdb_bind_column(table_, c + 1, texts_.back().get(), &lengths_[size_t(c)]);
        }
    }
    ~LibmdbRows() {
        mdb_free_tabledef(table_);
        mdb_close(mdb_);
    }
    LibmdbRows(const LibmdbRows&) = delete;
    LibmdbRows& operator=(const LibmdbRows&) = delete;

    bool Next() { return mdb_fetch_row(table_); }
    bool Null(int c) const { return lengths_[size_t(c)] == 0; }
    const char* Text(int c) const { return texts_[size_t(c)].get(); }
    int Length(int c) const { return lengths_[size_t(c)]; }

    // Column `c` of the row read into parameter `i`: as its text, as a whole number or as a number; Null
    // when empty. The text stays where libmdb put it until the next row is read.
    void BindText(sqlite3_stmt* st, int i, int c) const {
        Null(c) ? sqlite3_bind_null(st, i) : sqlite3_bind_text(st, i, Text(c), Length(c), SQLITE_STATIC);
    }
    void BindInt(sqlite3_stmt* st, int i, int c) const {
        Null(c) ? sqlite3_bind_null(st, i) : sqlite3_bind_int64(st, i, std::strtoll(Text(c), nullptr, 10));
    }
    void BindDouble(sqlite3_stmt* st, int i, int c) const {
        Null(c) ? sqlite3_bind_null(st, i) : sqlite3_bind_double(st, i, std::strtod(Text(c), nullptr));
    }

private:
    MdbHandle* mdb_ = nullptr;
    MdbTableDef* table_ = nullptr;
    std::vector<std::unique_ptr<char[]>> texts_;
    std::vector<int> lengths_;
};

} // namespace bench
