#pragma once
// Older databases of a realistic size, made from a small one: a table of a copy of a Jet 3 or Jet 4 file
// grows by data pages appended at the end of the file, their rows laid out from the table's own definition
// page. The table's map of owned pages (rewritten as references to map pages when its own bitmap cannot reach
// the new pages) and its row count are updated, so that a reader scanning the table finds every row. The
// table's indexes and the free-space maps stay as they were: a scan reads neither. The rows hold what an
// older bill holds: texts of every length up to the column's size with accented letters, some empty and some
// Null, and varied numbers and dates; or rows given by the caller. Only the types such tables use are written
// (yes/no, byte, integer, long integer, currency, single, double, date, text, and memos short enough to lie
// inside the row); a table with another type, or a Jet 3 row longer than its one-byte offsets reach, is
// refused.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace jetgrow {

// The column types written, in the engine's numbering.
enum : int { kBoolean = 1, kByte = 2, kInteger = 3, kLong = 4, kCurrency = 5, kSingle = 6, kDouble = 7 };
enum : int { kDateTime = 8, kText = 10, kMemo = 12 };

// A column as the table's definition page declares it.
struct Column {
    QString name;
    int type = 0;    // kBoolean ... kMemo
    int number = 0;  // its bit in a row's null mask (deleted columns keep theirs)
    int varSlot = 0; // its entry in a row's table of variable-length offsets
    int fixedAt = 0; // where a fixed-length value starts after the row's column count
    int length = 0;  // bytes (a Jet 4 text holds half as many characters)
    bool fixed = false;
};

// What a growth did: the rows the table held before and those appended (a value per column, in the
// definition's order), the pages appended (data and map pages) and whether the map became references.
struct Growth {
    QVector<Column> columns;
    int rowsBefore = 0;
    QVector<QVariantList> added;
    int dataPages = 0, mapPages = 0;
    bool referenceMap = false;
    qint64 fileBytes = 0;
};

namespace detail {

// A memo held inside its row: a 12-byte header (its length, flagged as inline, then no page of its own) and
// its text.
constexpr quint32 kInlineMemo = 0x80000000u;
constexpr int kMemoHeader = 12;

// Where the two versions keep what the growth reads and writes.
struct Format {
    bool jet4 = true;
    int pageSize = 4096;
    int dataRowsAt = 12;   // a data page's row count; the rows' offsets follow it
    int tdefRowsAt = 16;   // the table's row count on its definition page
    int tdefCountsAt = 41; // max columns, variable columns, columns, indexes, real indexes, used, free pages
    int tdefHeader = 63;   // where the real indexes' entries start
    int realIndexSize = 12;
    int columnSize = 25;
    int offsetSize = 2; // a row's column count and its offsets

    static Format Jet3() { return {false, 2048, 8, 12, 21, 43, 8, 18, 1}; }
};

inline bool FormatOf(const QByteArray& file, Format* f, QString* why) {
    if (file.size() < 4096 || file[0x14] > 1) return *why = "not a Jet 3 or Jet 4 file", false;
    *f = file[0x14] == 1 ? Format() : Format::Jet3();
    return true;
}

inline quint32 Get(const QByteArray& b, qsizetype at, int size) {
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

inline void Put(QByteArray& b, qsizetype at, quint64 v, int size) {
    for (int i = 0; i < size; ++i, v >>= 8)
        b[at + i] = char(v & 0xff);
}

// The characters Windows-1252 puts in 0x80-0x9f (0: none).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

inline int Cp1252Byte(QChar c) {
    if (c.unicode() < 0x80 || (c.unicode() >= 0xa0 && c.unicode() <= 0xff)) return c.unicode();
    const auto at = std::find(kCp1252High.begin(), kCp1252High.end(), c.unicode());
    return at == kCp1252High.end() ? -1 : int(0x80 + (at - kCp1252High.begin()));
}

// A text as a row stores it: Jet 3 in the file's code page (Windows-1252), Jet 4 in UTF-16LE, compressed (one
// byte a character after the FF FE mark) when every character fits a byte and that is shorter.
inline bool EncodeText(const Format& f, const QString& s, QByteArray* out) {
    out->clear();
    if (!f.jet4) {
        for (QChar c : s) {
            const int b = Cp1252Byte(c);
            if (b <= 0) return false;
            out->append(char(b));
        }
        return true;
    }
    const bool narrow = s.size() > 2 && std::all_of(s.begin(), s.end(), [](QChar c) {
                            return c.unicode() > 0 && c.unicode() <= 0xff;
                        });
    if (narrow) {
        out->append("\xff\xfe", 2);
        for (QChar c : s)
            out->append(char(c.unicode()));
        return true;
    }
    for (QChar c : s)
        out->append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return true;
}

inline QString DecodeText(const Format& f, const QByteArray& b) {
    if (!f.jet4) return QString::fromLatin1(b);
    if (b.startsWith("\xff\xfe")) {
        QString s;
        bool narrow = true;
        for (qsizetype i = 2; i < b.size();) {
            if (b[i] == 0) {
                narrow = !narrow;
                ++i;
            } else if (narrow) {
                s += QChar(quint8(b[i++]));
            } else if (i + 1 < b.size()) {
                s += QChar(char16_t(Get(b, i, 2)));
                i += 2;
            } else {
                break;
            }
        }
        return s;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
}

// A table's definition page, as far as the growth needs it.
struct TableDef {
    quint32 page = 0;
    int maxColumns = 0, varColumns = 0;
    quint32 usedPages = 0; // the row holding the map of owned pages: page << 8 | row
    QVector<Column> columns;
};

inline bool ReadDef(const Format& f, const QByteArray& file, quint32 page, TableDef* def, QString* why) {
    const qsizetype base = qsizetype(page) * f.pageSize;
    if (base + f.pageSize > file.size() || file[base] != 2) return *why = "no table definition page", false;
    if (Get(file, base + 4, 4) != 0) return *why = "the table's definition spans pages", false;
    const qsizetype c = base + f.tdefCountsAt;
    def->page = page;
    def->maxColumns = int(Get(file, c, 2));
    def->varColumns = int(Get(file, c + 2, 2));
    const int count = int(Get(file, c + 4, 2));
    const int realIndexes = int(Get(file, c + 10, 4));
    def->usedPages = Get(file, c + 14, 4);
    qsizetype at = base + f.tdefHeader + qsizetype(realIndexes) * f.realIndexSize;
    for (int i = 0; i < count; ++i, at += f.columnSize) {
        Column col;
        col.type = quint8(file[at]);
        const int shift = f.jet4 ? 4 : 0;
        col.number = int(Get(file, at + 1 + shift, 2));
        col.varSlot = int(Get(file, at + 3 + shift, 2));
        col.fixed = (quint8(file[at + (f.jet4 ? 15 : 13)]) & 0x01) != 0;
        col.fixedAt = int(Get(file, at + f.columnSize - 4, 2));
        col.length = int(Get(file, at + f.columnSize - 2, 2));
        def->columns.push_back(col);
    }
    for (Column& col : def->columns) {
        const int n = int(Get(file, at, f.jet4 ? 2 : 1));
        at += f.jet4 ? 2 : 1;
        col.name = DecodeText(f, file.mid(at, n));
        at += n;
    }
    return at <= base + f.pageSize || (*why = "the table's definition runs past its page", false);
}

// Row `row` of data page `page`: its start and end within the file; false when the page holds no such row
// (deleted rows and pointers to rows moved elsewhere hold none).
inline bool RowBounds(const Format& f, const QByteArray& file, quint32 page, int row, qsizetype* start,
                      qsizetype* end) {
    const qsizetype base = qsizetype(page) * f.pageSize;
    if (base + f.pageSize > file.size() || file[base] != 1 || row >= int(Get(file, base + f.dataRowsAt, 2)))
        return false;
    const auto entry = [&](int i) { return Get(file, base + f.dataRowsAt + 2 + 2 * i, 2); };
    *start = base + (entry(row) & 0x1fff);
    *end = base + (row == 0 ? f.pageSize : entry(row - 1) & 0x1fff);
    return !(entry(row) & 0xc000) && *start < *end;
}

// The start and end of variable-length value `slot` of the row at [start, end); false when it has none.
inline bool VarValue(const Format& f, const QByteArray& file, qsizetype start, qsizetype end, int slot,
                     qsizetype* from, qsizetype* to) {
    const int o = f.offsetSize;
    const int columns = int(Get(file, start, o));
    const qsizetype tail = end - (columns + 7) / 8 - o; // the count of offsets
    const int count = int(Get(file, tail, o));
    if (slot >= count) return false;
    // Jet 3 offsets are one byte: a row of 256 bytes or more adds 256 for each entry of its jump table (the
    // first slot of each further 256 bytes) that the slot has reached.
    const int jumps = f.jet4 ? 0 : int((end - start - 1) / 256);
    const auto offset = [&](int i) {
        qsizetype v = Get(file, tail - jumps - o * (i + 1), o);
        for (int j = 0; j < jumps; ++j)
            if (quint8(file[tail - 1 - j]) <= i) v += 256;
        return v;
    };
    *from = start + offset(slot);
    *to = start + offset(slot + 1); // past the last slot lies the end of the data
    return *from <= *to && *to <= end;
}

// The catalogue's row of a user table: the table's definition page and where its name lies in the file.
struct CatalogueEntry {
    quint32 page = 0;
    qsizetype nameFrom = 0, nameTo = 0;
};

// The user table `name`, found in the catalogue (the rows of the table whose definition is page 2).
inline bool FindCatalogueEntry(const Format& f, const QByteArray& file, const QString& name,
                               CatalogueEntry* entry, QString* why) {
    TableDef catalogue;
    if (!ReadDef(f, file, 2, &catalogue, why)) return false;
    const Column *id = nullptr, *type = nullptr, *title = nullptr;
    for (const Column& c : catalogue.columns) {
        if (c.name == QLatin1String("Id")) id = &c;
        if (c.name == QLatin1String("Type")) type = &c;
        if (c.name == QLatin1String("Name")) title = &c;
    }
    if (!id || !type || !title) return *why = "the catalogue lacks its columns", false;
    for (quint32 p = 3; qsizetype(p + 1) * f.pageSize <= file.size(); ++p) {
        const qsizetype base = qsizetype(p) * f.pageSize;
        if (file[base] != 1 || Get(file, base + 4, 4) != 2) continue;
        for (int r = 0, n = int(Get(file, base + f.dataRowsAt, 2)); r < n; ++r) {
            qsizetype start = 0, end = 0, from = 0, to = 0;
            if (!RowBounds(f, file, p, r, &start, &end) ||
                Get(file, start + f.offsetSize + type->fixedAt, 2) != 1 ||
                !VarValue(f, file, start, end, title->varSlot, &from, &to) ||
                DecodeText(f, file.mid(from, to - from)) != name)
                continue;
            entry->page = Get(file, start + f.offsetSize + id->fixedAt, 4) & 0x00ffffff;
            entry->nameFrom = from;
            entry->nameTo = to;
            return true;
        }
    }
    return *why = "no table " + name, false;
}

inline double DaysSince1899(const QDateTime& when) {
    return double(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).msecsTo(when)) / 86400000.0;
}

// One row laid out as the table's definition says: every column the table ever had counted (deleted ones
// Null), fixed-length values at their places, variable-length ones in slot order.
inline bool EncodeRow(const Format& f, const TableDef& def, const QVariantList& values, QByteArray* row,
                      QString* why) {
    const int o = f.offsetSize;
    int fixedSize = 0, varCount = def.varColumns;
    for (const Column& c : def.columns) {
        if (c.fixed && c.type != kBoolean) fixedSize = std::max(fixedSize, c.fixedAt + c.length);
        if (!c.fixed) varCount = std::max(varCount, c.varSlot + 1);
    }
    QByteArray fixedPart(fixedSize, '\0');
    std::vector<QByteArray> var(static_cast<size_t>(varCount));
    QByteArray mask((def.maxColumns + 7) / 8, '\0');
    for (qsizetype i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        const QVariant& v = values[i];
        if (c.type == kBoolean) {
            if (v.toBool()) mask[c.number / 8] = char(mask[c.number / 8] | (1 << (c.number % 8)));
            continue;
        }
        if (v.isNull()) continue;
        mask[c.number / 8] = char(mask[c.number / 8] | (1 << (c.number % 8)));
        QByteArray bytes(c.fixed ? c.length : 0, '\0');
        switch (c.type) {
        case kByte:
        case kInteger:
        case kLong:
            Put(bytes, 0, quint64(v.toLongLong()), c.length);
            break;
        case kCurrency:
            Put(bytes, 0, quint64(std::llround(v.toDouble() * 10000)), 8);
            break;
        case kSingle: {
            const float x = v.toFloat();
            std::memcpy(bytes.data(), &x, 4);
            break;
        }
        case kDouble:
        case kDateTime: {
            const double x = c.type == kDouble ? v.toDouble() : DaysSince1899(v.toDateTime());
            std::memcpy(bytes.data(), &x, 8);
            break;
        }
        case kText:
            if (!EncodeText(f, v.toString(), &bytes)) return *why = "a text the file cannot hold", false;
            if (v.toString().size() * (f.jet4 ? 2 : 1) > c.length) return *why = "a text too long", false;
            break;
        case kMemo: {
            QByteArray text;
            if (!EncodeText(f, v.toString(), &text)) return *why = "a text the file cannot hold", false;
            bytes = QByteArray(kMemoHeader, '\0');
            Put(bytes, 0, kInlineMemo | quint32(text.size()), 4);
            bytes += text;
            break;
        }
        default:
            return *why = QStringLiteral("a column of type %1").arg(c.type), false;
        }
        if (c.fixed)
            fixedPart.replace(c.fixedAt, c.length, bytes);
        else
            var[size_t(c.varSlot)] = bytes;
    }
    row->clear();
    row->append(QByteArray(o, '\0'));
    Put(*row, 0, quint64(def.maxColumns), o);
    row->append(fixedPart);
    std::vector<qsizetype> starts;
    for (const QByteArray& v : var) {
        starts.push_back(row->size());
        row->append(v);
    }
    if (varCount > 0) {
        starts.push_back(row->size()); // the end of the data
        if (!f.jet4 && row->size() + varCount + 2 + mask.size() > 255)
            return *why = "a Jet 3 row too long for offsets without a jump table", false;
        for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
            row->append(QByteArray(o, '\0'));
            Put(*row, row->size() - o, quint64(*at), o);
        }
        row->append(QByteArray(o, '\0'));
        Put(*row, row->size() - o, quint64(varCount), o);
    }
    row->append(mask);
    return row->size() + f.dataRowsAt + 4 <= f.pageSize || (*why = "a row longer than a page", false);
}

// The pages `rows` fill, each a data page of the table whose definition is page `tdef`.
inline std::vector<QByteArray> DataPages(const Format& f, quint32 tdef, const std::vector<QByteArray>& rows) {
    std::vector<QByteArray> pages;
    const int header = f.dataRowsAt + 2;
    size_t next = 0;
    while (next < rows.size()) {
        QByteArray page(f.pageSize, '\0');
        page[0] = 1;
        page[1] = 1;
        Put(page, 4, tdef, 4);
        int n = 0, top = f.pageSize;
        for (; next < rows.size() && n < 255; ++next, ++n) {
            const QByteArray& row = rows[next];
            if (top - row.size() < header + 2 * (n + 1)) break;
            top -= int(row.size());
            page.replace(top, row.size(), row);
            Put(page, header + 2 * n, quint64(top), 2);
        }
        Put(page, f.dataRowsAt, quint64(n), 2);
        Put(page, 2, quint64(top - header - 2 * n), 2);
        pages.push_back(page);
    }
    return pages;
}

// Rewrites the owned-pages map in the row at [start, end) to hold `owned`: a bitmap from a first page when
// its bits reach, else references to map pages (each mapping its share of the file), appended to `file`.
inline bool WriteMap(const Format& f, QByteArray& file, qsizetype start, qsizetype end,
                     const std::set<quint32>& owned, Growth* growth, QString* why) {
    const qsizetype size = end - start;
    QByteArray map(size, '\0');
    const quint32 first = *owned.begin(), last = *owned.rbegin();
    if (qint64(last - first) < (size - 5) * 8) {
        Put(map, 1, first, 4);
        for (quint32 p : owned)
            map[5 + (p - first) / 8] = char(map[5 + (p - first) / 8] | (1 << ((p - first) % 8)));
    } else {
        const quint32 perPage = quint32(f.pageSize - 4) * 8;
        if (last / perPage >= quint32(size - 1) / 4) return *why = "a file too large for the map", false;
        map[0] = 1;
        std::map<quint32, QByteArray> mapPages;
        for (quint32 p : owned) {
            QByteArray& m = mapPages[p / perPage];
            if (m.isEmpty()) m = QByteArray(f.pageSize, '\0'), m[0] = 5, m[1] = 1;
            const quint32 bit = p % perPage;
            m[4 + bit / 8] = char(m[4 + bit / 8] | (1 << (bit % 8)));
        }
        for (const auto& [index, page] : mapPages) {
            Put(map, 1 + 4 * index, quint64(file.size() / f.pageSize), 4);
            file.append(page);
        }
        growth->referenceMap = true;
        growth->mapPages = int(mapPages.size());
    }
    file.replace(start, size, map);
    return true;
}

// The pages the map in the row at [start, end) marks as owned.
inline std::set<quint32> OwnedPages(const Format& f, const QByteArray& file, qsizetype start, qsizetype end) {
    std::set<quint32> owned;
    const auto bits = [&](qsizetype from, qsizetype to, quint32 first) {
        for (qsizetype i = from; i < to; ++i)
            for (int b = 0; b < 8; ++b)
                if (quint8(file[i]) & (1 << b)) owned.insert(first + quint32((i - from) * 8 + b));
    };
    if (file[start] == 0) {
        bits(start + 5, end, Get(file, start + 1, 4));
    } else {
        const quint32 perPage = quint32(f.pageSize - 4) * 8;
        for (qsizetype at = start + 1, k = 0; at + 4 <= end; at += 4, ++k)
            if (const qsizetype p = Get(file, at, 4); p && (p + 1) * f.pageSize <= file.size())
                bits(p * f.pageSize + 4, (p + 1) * f.pageSize, quint32(k) * perPage);
    }
    return owned;
}

// Realistic values for a bill: item texts from the trades' words in several languages, numbers of a bill's
// sizes, dates of an older project's life.
class RowMaker {
public:
    explicit RowMaker(quint32 seed) : random_(seed) {}

    QVariantList Row(const QVector<Column>& columns, bool jet4, int id) {
        QVariantList row;
        bool firstLong = true;
        for (const Column& c : columns) {
            const bool sequential = c.type == kLong && std::exchange(firstLong, false);
            row << (sequential ? QVariant(id) : Value(c, jet4));
        }
        return row;
    }

private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    QVariant Value(const Column& c, bool jet4) {
        if (c.type != kBoolean && Uniform(0, 99) < 4) return QVariant();
        switch (c.type) {
        case kBoolean:
            return Uniform(0, 2) == 0;
        case kByte:
            return Uniform(0, 255);
        case kInteger:
            return Uniform(0, 9) == 0 ? Uniform(-32768, 32767) : Uniform(0, 500);
        case kLong:
            return Uniform(0, 4) == 0 ? Uniform(-2000000000, 2000000000) : Uniform(1, 99999);
        case kCurrency:
            return Uniform(0, 10000000) / 100.0; // pence up to a hundred thousand
        case kSingle:
            return double(float(Uniform(0, 999999) / 100.0));
        case kDouble:
            return Uniform(-99999, 9999999) / 1000.0; // quantities to three places
        case kDateTime:
            return QDateTime(QDate(1994, 1, 1).addDays(Uniform(0, 4000)), QTime(Uniform(0, 3) * 6, 0),
                             Qt::UTC);
        case kMemo:
            return Text(100); // short enough to lie inside a Jet 3 row
        default:
            return Text(jet4 ? c.length / 2 : c.length);
        }
    }

    QString Text(int size) {
        static const char16_t* const kWords[] = {
            u"Excavate",    u"trench",   u"for",      u"foundations", u"Béton",      u"armé",
            u"C25/30",      u"façade",   u"cladding", u"drain",       u"pipe",       u"Ø150",
            u"skirting",    u"board",    u"Dämmung",  u"100 mm",      u"Wärme",      u"fenêtre",
            u"maçonnerie",  u"m³",       u"m²",       u"Señal",       u"daño",       u"plâtre",
            u"£12.50",      u"€ 2 500",  u"œuvre",    u"brickwork",   u"“as drawn”", u"–",
            u"reinforced",  u"blinding", u"50 mm",    u"thick",       u"to",         u"falls",
            u"provisional", u"sum",      u"Ausbau",   u"Fußboden",    u"porte",      u"étanchéité"};
        const int roll = Uniform(0, 99);
        const int length = roll < 3 ? 0 : roll < 8 ? size : Uniform(1, std::max(1, size * 3 / 4));
        QString s;
        while (s.size() < length) {
            if (!s.isEmpty()) s += u' ';
            s += QString::fromUtf16(kWords[Uniform(0, int(std::size(kWords)) - 1)]);
        }
        s.truncate(length);
        if (s.endsWith(u' ')) s.back() = u'.';
        return s;
    }

    std::mt19937 random_;
};

} // namespace detail

// Whether `read` is what the reader should give for `written`: an empty text reads as Null, and every number
// as the double nearest its text.
inline bool SameValue(const QVariant& written, const QVariant& read) {
    const bool none =
        written.isNull() || (written.typeId() == QMetaType::QString && written.toString().isEmpty());
    if (none || read.isNull()) return none && read.isNull();
    switch (written.typeId()) {
    case QMetaType::QString:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
        return written == read;
    default:
        return written.toDouble() == read.toDouble();
    }
}

namespace detail {

// Lays out the rows to append, given the table's definition and the rows it holds; false and the reason when
// one cannot be written.
using Encoder =
    std::function<bool(const Format&, const TableDef&, int rowsBefore, std::vector<QByteArray>*, QString*)>;

// Appends to the table `table` of the file at `path` (changed in place) the rows `encode` lays out.
inline bool Append(const QString& path, const QString& table, const Encoder& encode, Growth* growth,
                   QString* why) {
    QFile io(path);
    if (!io.open(QIODevice::ReadWrite)) return *why = io.errorString(), false;
    QByteArray file = io.readAll();
    Format f;
    CatalogueEntry entry;
    TableDef def;
    if (!FormatOf(file, &f, why) || !FindCatalogueEntry(f, file, table, &entry, why) ||
        !ReadDef(f, file, entry.page, &def, why))
        return false;
    const qsizetype rowsAt = qsizetype(entry.page) * f.pageSize + f.tdefRowsAt;
    growth->columns = def.columns;
    growth->rowsBefore = int(Get(file, rowsAt, 4));
    std::vector<QByteArray> encoded;
    if (!encode(f, def, growth->rowsBefore, &encoded, why)) return false;
    qsizetype mapStart = 0, mapEnd = 0;
    if (!RowBounds(f, file, def.usedPages >> 8, int(def.usedPages & 0xff), &mapStart, &mapEnd) ||
        mapEnd - mapStart < 5)
        return *why = "no map of owned pages", false;
    growth->fileBytes = file.size();
    if (encoded.empty()) return true;
    const std::vector<QByteArray> pages = DataPages(f, entry.page, encoded);
    std::set<quint32> owned = OwnedPages(f, file, mapStart, mapEnd);
    for (const QByteArray& p : pages) {
        owned.insert(quint32(file.size() / f.pageSize));
        file.append(p);
    }
    growth->dataPages = int(pages.size());
    if (!WriteMap(f, file, mapStart, mapEnd, owned, growth, why)) return false;
    Put(file, rowsAt, quint64(growth->rowsBefore) + encoded.size(), 4);
    growth->fileBytes = file.size();
    if (!io.seek(0) || io.write(file) != file.size() || !io.flush()) return *why = io.errorString(), false;
    return true;
}

} // namespace detail

// Grows the table `table` of the Jet 3 or Jet 4 file at `path` (changed in place) to `rows` rows of made-up
// values, kept in `growth`; false and the reason when the file or the table is not one the growth can write.
inline bool GrowTable(const QString& path, const QString& table, int rows, Growth* growth, QString* why) {
    using namespace detail;
    return Append(
        path, table,
        [&](const Format& f, const TableDef& def, int rowsBefore, std::vector<QByteArray>* encoded,
            QString* failure) {
            RowMaker maker(20061u + def.page);
            for (int i = rowsBefore; i < rows; ++i) {
                growth->added << maker.Row(def.columns, f.jet4, 1000 + i); // past the sample's own ids
                encoded->emplace_back();
                if (!EncodeRow(f, def, growth->added.back(), &encoded->back(), failure)) return false;
            }
            return true;
        },
        growth, why);
}

// Appends `count` rows to the table `table` of the file at `path` (changed in place): row `i` (from 0) holds
// `row(i)`, a value for each column in the definition's order (`growth` keeps none of them).
inline bool AppendRows(const QString& path, const QString& table, int count,
                       const std::function<QVariantList(int)>& row, Growth* growth, QString* why) {
    using namespace detail;
    return Append(
        path, table,
        [&](const Format& f, const TableDef& def, int, std::vector<QByteArray>* encoded, QString* failure) {
            encoded->reserve(size_t(count));
            for (int i = 0; i < count; ++i) {
                const QVariantList values = row(i);
                if (values.size() != def.columns.size()) return *failure = "a row of another width", false;
                encoded->emplace_back();
                if (!EncodeRow(f, def, values, &encoded->back(), failure)) return false;
            }
            return true;
        },
        growth, why);
}

} // namespace jetgrow
