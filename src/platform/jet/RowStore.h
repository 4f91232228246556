#pragma once
// The rows of a recordset as SQLite gives them: each cell that is not Null kept as its storage class and its
// value, a row's texts and blobs beside it, rows packed into blocks of bytes. A cell becomes a QVariant only
// when it is read, so opening a large recordset fills a few blocks instead of making a QVariant, and a
// string, for every cell.

#include "platform/jet/JetSqlite.h"

#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace jet::detail {

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Starts over, without rows, for fields read as `kinds`.
    void Reset(std::vector<ValueKind> kinds);
    size_t Rows() const { return rows_.size(); }
    // Appends the current row of `st`, whose columns from `first` on are the fields.
    void AppendFrom(sqlite3_stmt* st, int first);
    // Appends a row of `values` (one a field) as SQLite gives them; their bytes are copied.
    void AppendValues(sqlite3_value* const* values);
    // Appends a row holding `cells` (one a field) as they are.
    void Append(const std::vector<QVariant>& cells);
    // Gives row `r` the values `cells` (one a field) as they are.
    void Set(size_t r, const std::vector<QVariant>& cells);
    // Keeps the rows `order` names, in its order: row i becomes the row that was order[i].
    void Arrange(const std::vector<size_t>& order);
    // Field `field` of row `r`, read as a value of its kind.
    QVariant Value(size_t r, int field) const;
    // Field `field` of each row as SQLite gave it, row after row: its storage class and value, the bytes of a
    // text or blob staying where they are until the store starts over. For rows as fetched, before any is
    // written back.
    struct Stored {
        int type = 0; // SQLITE_NULL, SQLITE_INTEGER, …
        qint64 integer = 0;
        double real = 0;
        const char* bytes = nullptr;
        size_t size = 0;
    };
    std::vector<Stored> Fetched(int field) const;
    // The UTF-8 bytes of field `field` of row `r` when it holds a text as fetched; a null view for any other
    // value (Null, a number, a date, a value written back), which Value gives. The bytes stay where they are
    // until the store starts over.
    QByteArrayView Utf8(size_t r, int field) const;

private:
    // A row: a word of bits for every 64 fields (set for a cell that is not Null), then a slot for each cell
    // that is not Null, then their tags, then the bytes of its texts and blobs.
    enum Tag : quint8 { kInteger, kReal, kText, kBlob, kVariant };
    union Slot {
        qint64 integer;
        double real;
        struct {
            quint32 offset; // kText, kBlob: where the bytes are, from the row's start
            quint32 size;
        } bytes;
        size_t variant; // kVariant: index in variants_
    };
    // The slot of field `f` of row `r` and its tag; null for a Null cell.
    const Slot* Cell(size_t r, size_t f, Tag* tag) const;
    char* Room(size_t size);
    char* VariantRow(); // a row of every field, their values in variants_ (to be filled)
    void GiveBackBlocks();

    std::vector<ValueKind> kinds_;
    size_t words_ = 0; // of a row's bits
    std::vector<char*> rows_;
    // Where rows stay once written: the blocks of the full size, which go back to a pool shared by every
    // store, and the others.
    std::vector<std::unique_ptr<char[]>> fullBlocks_, blocks_;
    char* free_ = nullptr;
    size_t left_ = 0;
    size_t blockSize_ = 0; // of the last block made for rows
    // The cells of the row being appended that are not Null, as SQLite gives them: the first `kept` of one a
    // field.
    struct Taken {
        size_t field;
        int type;
        union {
            qint64 integer;
            double real;
            struct {
                const void* data;
                size_t size;
            } bytes;
        };
    };
    std::vector<Taken> taken_;
    std::vector<sqlite3_value*> values_; // the row of a statement being appended, one a field
    // The values of rows written back through the recordset, kept as they were read back.
    std::vector<QVariant> variants_;
};

// One row of a store, for the criteria and orders evaluated on the rows in memory.
struct CellRow {
    const RowStore* store;
    size_t row;
    QVariant operator[](int field) const { return store->Value(row, field); }
};

} // namespace jet::detail
