/*
 * Turns the bytes of a compound file into streams that can be fetched by name. Parse runs its
 * steps in a fixed order because each uses what the earlier ones stored: the header gives the
 * sector shifts, ReadFat needs them to build fat_, the directory is a chain through fat_, and the
 * small-stream area starts from the first directory entry. Stream then picks a route by size,
 * either whole sectors through ReadChain or small units of miniStream_ linked by miniFat_.
 */
#include "platform/excel/CompoundFile.h"

#include "platform/excel/LittleEndian.h"

#include <QtEndian>
#include <algorithm>

namespace excel {
namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr int kHeaderSize = 512;
constexpr int kHeaderFatSlots = 109;
constexpr int kEntrySize = 128;

// The unit numbers of the chain from start in table; nullopt when a link leaves the table or the chain loops
// (it can hold no more links than there are units, at most `units`).
std::optional<std::vector<quint32>> ChainOf(const std::vector<quint32>& table, quint32 start, qint64 units) {
    std::vector<quint32> chain;
    const qint64 limit = std::min<qint64>(qint64(table.size()), units);
    for (quint32 n = start; n != kEndOfChain; n = table[n]) {
        // Testing n here also guards the table[n] of the loop's step. With the table {1, 0} and
        // start 0, units 0 and 1 are taken, then the return to 0 meets the limit of 2. A start of
        // kEndOfChain gives an empty chain, not a failure.
        if (n >= table.size() || qint64(chain.size()) >= limit) return std::nullopt;
        chain.push_back(n);
    }
    return chain;
}

} // namespace

std::optional<CompoundFile> CompoundFile::Parse(const QByteArray& bytes, QString* error) {
    CompoundFile file(bytes);
    if (!file.ReadHeader(error) || !file.ReadFat(error) || !file.ReadDirectory(error) ||
        !file.ReadMiniStream(error))
        return std::nullopt;
    return file;
}

bool CompoundFile::ReadHeader(QString* error) {
    static const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The later steps read header fields with no size check of their own; the last slot ends at
    // 0x4C + 4 * 109 = 512, just inside this minimum.
    if (bytes_.size() < kHeaderSize || !bytes_.startsWith(kSignature)) {
        *error = "it is not a compound file";
        return false;
    }
    const char* h = bytes_.constData();
    sectorShift_ = U16(h + 0x1E);
    miniShift_ = U16(h + 0x20);
    miniCutoff_ = U32(h + 0x38);
    if (U16(h + 0x1C) != 0xFFFE || (sectorShift_ != 9 && sectorShift_ != 12) || miniShift_ != 6 ||
        miniCutoff_ != 4096) {
        *error = "its compound file header is damaged";
        return false;
    }
    return true;
}

const char* CompoundFile::Sector(quint32 n, std::optional<qint64> bytes) const {
    const qint64 size = qint64(1) << sectorShift_;
    // Sector 0 follows a header that takes one whole sector, so with a shift of 9 sector 2 starts
    // at 3 * 512 = 1536.
    const qint64 offset = (qint64(n) + 1) * size;
    if (n > 0xFFFFFFFA || offset + bytes.value_or(size) > bytes_.size()) return nullptr;
    return bytes_.constData() + offset;
}

bool CompoundFile::ReadFat(QString* error) {
    const char* h = bytes_.constData();
    const quint32 fatSectors = U32(h + 0x2C);
    const qint64 sectorSize = qint64(1) << sectorShift_;
    const qint64 sectorsInFile = bytes_.size() / sectorSize;
    // Checked before the count sizes the reserve below, so a damaged count cannot ask for far more
    // memory than the file could fill.
    if (fatSectors > sectorsInFile) {
        *error = "its sector table is larger than the file";
        return false;
    }
    std::vector<quint32> fatSectorNumbers;
    for (int i = 0; i < kHeaderFatSlots && fatSectorNumbers.size() < fatSectors; ++i)
        fatSectorNumbers.push_back(U32(h + 0x4C + 4 * i));
    // The rest are listed in a chain of extension sectors, each ending with the next one's number.
    const int perSector = int(sectorSize / 4) - 1;
    quint32 next = U32(h + 0x44);
    // Entered only when the header's slots are not enough: of 300 numbers with 512-byte sectors,
    // the header gives 109, the first extension sector 127 and the second the last 64.
    for (qint64 hops = 0; fatSectorNumbers.size() < fatSectors; ++hops) {
        const char* s = Sector(next);
        if (!s || hops > sectorsInFile) {
            *error = "its sector table list is damaged";
            return false;
        }
        for (int i = 0; i < perSector && fatSectorNumbers.size() < fatSectors; ++i)
            fatSectorNumbers.push_back(U32(s + 4 * i));
        next = U32(s + 4 * perSector);
    }
    fat_.reserve(size_t(fatSectors * (sectorSize / 4)));
    // List order matters, since a position in fat_ is a sector number: with 128 links per sector,
    // sector 130's link is the third in the second sector listed.
    for (quint32 n : fatSectorNumbers) {
        const char* s = Sector(n);
        if (!s) {
            *error = "its sector table lies outside the file";
            return false;
        }
        for (int i = 0; i < sectorSize / 4; ++i)
            fat_.push_back(U32(s + 4 * i));
    }
    return true;
}

std::optional<QByteArray> CompoundFile::ReadChain(quint32 start, std::optional<quint64> size) const {
    const qint64 sectorSize = qint64(1) << sectorShift_;
    // The division counts the header's sector too, which leaves room for a cut last sector: 1636
    // bytes give 3, for sectors 0 and 1 whole and 100 bytes of sector 2.
    const auto chain = ChainOf(fat_, start, bytes_.size() / sectorSize);
    if (!chain || (size && quint64(chain->size()) * quint64(sectorSize) < *size)) return std::nullopt;
    QByteArray out;
    out.reserve(qsizetype(chain->size()) * sectorSize);
    for (quint32 n : *chain) {
        // Only the bytes of the declared size are needed: a stream that ends the file may end there, short
        // of its last sector's slack.
        const qint64 want = size ? std::min<qint64>(sectorSize, qint64(*size) - out.size()) : sectorSize;
        if (want <= 0) break;
        const char* s = Sector(n, want);
        if (!s) return std::nullopt;
        out.append(s, want);
    }
    return out;
}

bool CompoundFile::ReadDirectory(QString* error) {
    const auto dir = ReadChain(U32(bytes_.constData() + 0x30), std::nullopt);
    if (!dir || dir->size() < kEntrySize) {
        *error = "its directory is damaged";
        return false;
    }
    const bool bigSizes = U16(bytes_.constData() + 0x1A) >= 4;
    for (qsizetype at = 0; at + kEntrySize <= dir->size(); at += kEntrySize) {
        const char* e = dir->constData() + at;
        Entry entry;
        entry.type = quint8(e[0x42]);
        // A name is at most 32 UTF-16 units with its end; FreeXL reads whatever length is written.
        const int nameBytes = U16(e + 0x40);
        if (nameBytes > 64 || nameBytes % 2) {
            *error = "its directory is damaged";
            return false;
        }
        // The length counts the closing unit, so 10 bytes give 4 characters and a length of 0
        // gives an empty name.
        for (int i = 0; i < nameBytes / 2 - 1; ++i)
            entry.name += QChar(U16(e + 2 * i));
        entry.start = U32(e + 0x74);
        entry.size = bigSizes ? qFromLittleEndian<quint64>(e + 0x78) : U32(e + 0x78);
        entries_.push_back(entry);
    }
    if (entries_.front().type != 5) {
        *error = "its directory has no root";
        return false;
    }
    return true;
}

bool CompoundFile::ReadMiniStream(QString* error) {
    const char* h = bytes_.constData();
    const Entry& root = entries_.front();
    // Without a small-stream area the file is still accepted; miniStream_ and miniFat_ just stay
    // empty.
    if (root.size == 0 || root.start == kEndOfChain) return true;
    const auto mini = ReadChain(root.start, root.size);
    const quint32 miniFatStart = U32(h + 0x3C);
    const auto table = miniFatStart == kEndOfChain || miniFatStart == kFreeSector
                           ? std::optional<QByteArray>(QByteArray())
                           : ReadChain(miniFatStart, std::nullopt);
    if (!mini || !table) {
        *error = "its small-stream area is damaged";
        return false;
    }
    miniStream_ = *mini;
    for (qsizetype i = 0; i + 4 <= table->size(); i += 4)
        miniFat_.push_back(U32(table->constData() + i));
    return true;
}

std::vector<CompoundFile::Entry>::const_iterator CompoundFile::Find(const QString& name) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // A storage of the same name is passed over, and the first matching stream in directory
        // order wins.
        return e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool CompoundFile::HasStream(const QString& name) const {
    return Find(name) != entries_.end();
}

std::optional<QByteArray> CompoundFile::Stream(const QString& name, QString* error) const {
    const auto it = Find(name);
    if (it == entries_.end()) {
        *error = "it holds no stream \"" + name + "\"";
        return std::nullopt;
    }
    std::optional<QByteArray> data;
    // A stream of exactly 4096 bytes takes the regular route, one of 4095 the small units.
    if (it->size >= miniCutoff_) {
        data = ReadChain(it->start, it->size);
    } else if (const auto chain = ChainOf(miniFat_, it->start, miniStream_.size() >> miniShift_)) {
        const qsizetype unit = qsizetype(1) << miniShift_;
        data.emplace();
        for (quint32 n : *chain) {
            if (qint64(n + 1) * unit > miniStream_.size()) {
                data.reset();
                break;
            }
            data->append(miniStream_.constData() + qsizetype(n) * unit, unit);
        }
        // Must come before the cut, because truncate leaves a shorter array as it is and a short
        // stream would pass for whole.
        if (data && quint64(data->size()) < it->size) data.reset();
        if (data) data->truncate(qsizetype(it->size));
    }
    // Failures of both routes end here, a broken small chain included; an empty stream still holds
    // a value and is no error.
    if (!data) *error = "its stream \"" + name + "\" is damaged";
    return data;
}

} // namespace excel
