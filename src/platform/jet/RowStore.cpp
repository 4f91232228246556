#include "platform/jet/RowStore.h"

#include "platform/jet/Jet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace jet::detail {

namespace {

constexpr size_t kBlock = 64 * 1024;     // kept in BlockPool when a store is done with it
constexpr size_t kFirstBlock = 4 * 1024; // blocks grow to kBlock: a recordset of a few rows takes little
constexpr size_t kOwnBlock = kBlock / 4; // a larger row gets a block of its own, wasting nothing

size_t Align8(size_t n) {
    return (n + 7) & ~size_t(7);
}

// Full blocks that stores no longer use, for the next store to fill. Memory taken from the system afresh
// costs a page fault for every page first written, which takes longer than copying the rows into it: without
// the pool, a recordset opened again (a requery, a bill re-sorted) would pay that for every row, as the heap
// gives the blocks of a closed one back to the system.
class BlockPool {
public:
    // Never destroyed: a store may outlive the other statics at exit.
    static BlockPool& Shared() {
        static auto* pool = new BlockPool;
        return *pool;
    }

    std::unique_ptr<char[]> Take() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<char[]> block = std::move(free_.back());
                free_.pop_back();
                return block;
            }
        }
        return std::make_unique_for_overwrite<char[]>(kBlock);
    }

    // Keeps the blocks up to kKept bytes in all; the rest are freed.
    void GiveBack(std::vector<std::unique_ptr<char[]>>& blocks) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::unique_ptr<char[]>& b : blocks) {
            if (free_.size() >= kKept / kBlock) break;
            free_.push_back(std::move(b));
        }
        blocks.clear();
    }

    void Empty() {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.clear();
        free_.shrink_to_fit();
    }

private:
    // The items of a bill take about 250 bytes a row: this keeps room for those of bills far larger than
    // most.
    static constexpr size_t kKept = size_t(64) << 20;
    std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> free_;
};

// The bits set in a word, counted in a few instructions inline: without a CPU flag std::popcount is a call
// into the compiler's runtime, made several times for every field read.
size_t Ones(quint64 x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return size_t((x * 0x0101010101010101ULL) >> 56);
}

// How many cells of a row are not Null.
size_t Kept(const quint64* bits, size_t words) {
    size_t k = 0;
    for (size_t w = 0; w < words; ++w)
        k += Ones(bits[w]);
    return k;
}

} // namespace

RowStore::~RowStore() {
    GiveBackBlocks();
}

void RowStore::GiveBackBlocks() {
    BlockPool::Shared().GiveBack(fullBlocks_);
    blocks_.clear();
}

void RowStore::Reset(std::vector<ValueKind> kinds) {
    kinds_ = std::move(kinds);
    words_ = (kinds_.size() + 63) / 64;
    rows_.clear();
    GiveBackBlocks();
    free_ = nullptr;
    left_ = 0;
    blockSize_ = 0;
    taken_.resize(kinds_.size());
    values_.resize(kinds_.size());
    variants_.clear();
}

void RowStore::AppendFrom(sqlite3_stmt* st, int first) {
    const size_t n = kinds_.size();
    for (size_t c = 0; c < n; ++c)
        values_[c] = sqlite3_column_value(st, int(c) + first);
    AppendValues(values_.data());
}

void RowStore::AppendValues(sqlite3_value* const* values) {
    // Each cell is asked for once: its storage class, then its value, whose bytes stay SQLite's until the row
    // is copied.
    const size_t n = kinds_.size();
    Taken* const taken = taken_.data();
    size_t kept = 0, bytes = 0;
    for (size_t c = 0; c < n; ++c) {
        sqlite3_value* v = values[c];
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL) continue;
        Taken& f = taken[kept++];
        f.field = c;
        f.type = type;
        if (type == SQLITE_INTEGER) {
            f.integer = sqlite3_value_int64(v);
        } else if (type == SQLITE_FLOAT) {
            f.real = sqlite3_value_double(v);
        } else {
            // The bytes before their size: asking for a text may convert it.
            f.bytes.data =
                type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            f.bytes.size = size_t(sqlite3_value_bytes(v));
            bytes += f.bytes.size;
        }
    }
    const size_t head = words_ * sizeof(quint64) + kept * sizeof(Slot) + Align8(kept);
    char* row = Room(head + bytes);
    auto* bits = reinterpret_cast<quint64*>(row);
    std::fill_n(bits, words_, 0);
    auto* slot = reinterpret_cast<Slot*>(bits + words_);
    auto* tag = reinterpret_cast<quint8*>(slot + kept);
    size_t at = head;
    for (const Taken* f = taken; f != taken + kept; ++f, ++slot, ++tag) {
        bits[f->field / 64] |= quint64(1) << (f->field % 64);
        if (f->type == SQLITE_INTEGER) {
            *tag = kInteger;
            slot->integer = f->integer;
        } else if (f->type == SQLITE_FLOAT) {
            *tag = kReal;
            slot->real = f->real;
        } else {
            *tag = f->type == SQLITE_TEXT ? kText : kBlob;
            slot->bytes = {quint32(at), quint32(f->bytes.size)};
            if (f->bytes.size > 0) std::memcpy(row + at, f->bytes.data, f->bytes.size);
            at += f->bytes.size;
        }
    }
    rows_.push_back(row);
}

void RowStore::Append(const std::vector<QVariant>& cells) {
    rows_.push_back(VariantRow());
    Set(rows_.size() - 1, cells);
}

void RowStore::Arrange(const std::vector<size_t>& order) {
    std::vector<char*> arranged;
    arranged.reserve(order.size());
    for (const size_t r : order)
        arranged.push_back(rows_[r]);
    rows_ = std::move(arranged);
}

void RowStore::Set(size_t r, const std::vector<QVariant>& cells) {
    const size_t n = kinds_.size();
    if (n == 0) return;
    auto* bits = reinterpret_cast<quint64*>(rows_[r]);
    const size_t kept = Kept(bits, words_);
    auto* slot = reinterpret_cast<Slot*>(bits + words_);
    if (kept != n || reinterpret_cast<const quint8*>(slot + kept)[0] != kVariant) {
        rows_[r] = VariantRow(); // a row as fetched: its room stays unused
        slot = reinterpret_cast<Slot*>(reinterpret_cast<quint64*>(rows_[r]) + words_);
    }
    for (size_t c = 0; c < n; ++c)
        variants_[slot[c].variant] = cells[c];
}

// Inlined into each of its few callers: a call for every cell read would cost as much as the read.
[[gnu::always_inline]] inline const RowStore::Slot* RowStore::Cell(size_t r, size_t f, Tag* tag) const {
    const auto* bits = reinterpret_cast<const quint64*>(rows_[r]);
    const quint64 bit = quint64(1) << (f % 64);
    if (!(bits[f / 64] & bit)) return nullptr;
    // The cell's place among the row's cells, and how many there are; counted from one word in most rows.
    const bool oneWord = words_ == 1;
    const size_t i = (oneWord ? 0 : Kept(bits, f / 64)) + Ones(bits[f / 64] & (bit - 1));
    const size_t kept = oneWord ? Ones(bits[0]) : Kept(bits, words_);
    const auto* cells = reinterpret_cast<const Slot*>(bits + words_);
    *tag = Tag(reinterpret_cast<const quint8*>(cells + kept)[i]);
    return cells + i;
}

QVariant RowStore::Value(size_t r, int field) const {
    const ValueKind kind = kinds_[size_t(field)];
    Tag tag{};
    const Slot* cell = Cell(r, size_t(field), &tag);
    if (!cell) return NullValue(kind);
    const Slot& s = *cell;
    const char* row = rows_[r];
    switch (tag) {
    case kInteger:
        return IntegerValue(s.integer, kind);
    case kReal:
        return RealValue(s.real, kind);
    case kText:
        return TextValue(row + s.bytes.offset, int(s.bytes.size), kind);
    case kBlob: // SQLite gives an empty blob as a null pointer
        return BlobValue(s.bytes.size ? row + s.bytes.offset : nullptr, int(s.bytes.size));
    default:
        return variants_[s.variant];
    }
}

QByteArrayView RowStore::Utf8(size_t r, int field) const {
    if (kinds_[size_t(field)] != ValueKind::Plain) return {};
    Tag tag{};
    const Slot* cell = Cell(r, size_t(field), &tag);
    if (!cell || tag != kText) return {};
    // An empty text is a view of no bytes that is not null.
    return {cell->bytes.size ? rows_[r] + cell->bytes.offset : "", qsizetype(cell->bytes.size)};
}

std::vector<RowStore::Stored> RowStore::Fetched(int field) const {
    std::vector<Stored> column(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        Stored& out = column[r];
        Tag tag{};
        const Slot* cell = Cell(r, size_t(field), &tag);
        if (!cell) {
            out.type = SQLITE_NULL;
        } else if (tag == kInteger) {
            out.type = SQLITE_INTEGER;
            out.integer = cell->integer;
        } else if (tag == kReal) {
            out.type = SQLITE_FLOAT;
            out.real = cell->real;
        } else {
            out.type = tag == kText ? SQLITE_TEXT : SQLITE_BLOB;
            out.bytes = rows_[r] + cell->bytes.offset;
            out.size = cell->bytes.size;
        }
    }
    return column;
}

char* RowStore::Room(size_t size) {
    size = std::max<size_t>(Align8(size), 8); // keeps rows, and their words and slots, aligned
    if (size > kOwnBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.back().get();
    }
    if (size > left_) {
        blockSize_ = std::min(kBlock, blockSize_ == 0 ? kFirstBlock : 2 * blockSize_);
        while (blockSize_ < size)
            blockSize_ *= 2;
        auto& kept = blockSize_ == kBlock ? fullBlocks_ : blocks_;
        kept.push_back(blockSize_ == kBlock ? BlockPool::Shared().Take()
                                            : std::make_unique_for_overwrite<char[]>(blockSize_));
        free_ = kept.back().get();
        left_ = blockSize_;
    }
    char* at = free_;
    free_ += size;
    left_ -= size;
    return at;
}

char* RowStore::VariantRow() {
    const size_t n = kinds_.size();
    char* row = Room(words_ * sizeof(quint64) + n * sizeof(Slot) + Align8(n));
    auto* bits = reinterpret_cast<quint64*>(row);
    std::fill_n(bits, words_, ~quint64(0));
    if (n % 64) bits[words_ - 1] = (quint64(1) << (n % 64)) - 1;
    auto* slot = reinterpret_cast<Slot*>(bits + words_);
    auto* tag = reinterpret_cast<quint8*>(slot + n);
    for (size_t c = 0; c < n; ++c) {
        tag[c] = kVariant;
        slot[c].variant = variants_.size();
        variants_.emplace_back();
    }
    return row;
}

} // namespace jet::detail

namespace jet {

void ReleaseSpareRows() {
    detail::BlockPool::Shared().Empty();
}

} // namespace jet
