#include "platform/excel/XlsFormulaResults.h"

#include "platform/excel/CompoundFile.h"
#include "platform/excel/LittleEndian.h"
#include "platform/excel/Workbook.h"

#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace excel {
namespace {

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kString = 0x0207,
    kFormat = 0x041E,
    kBof = 0x0809,
    kSst = 0x00FC,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
};

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// Walks the records of a stream from an offset; every record's length is checked against the stream.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}
    // The next record; false at the end of the stream or at a record that runs past it.
    bool Next(Record& r) {
        if (at_ < 0 || at_ + 4 > stream_.size()) return false;
        const char* p = stream_.constData() + at_;
        const qsizetype length = U16(p + 2);
        if (at_ + 4 + length > stream_.size()) return false;
        r.type = U16(p);
        r.data = QByteArrayView(p + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The next record without moving past it.
    bool Peek(Record& r) {
        const qsizetype at = at_;
        const bool ok = Next(r);
        at_ = at;
        return ok;
    }

private:
    const QByteArray& stream_;
    qsizetype at_;
};

// Reads the characters of a string that may go on in CONTINUE records, each of which starts with its own
// flags byte (bit 0: two-byte characters).
class StringReader {
public:
    StringReader(Records& records, QByteArrayView data, qsizetype at, bool biff8)
        : records_(records), data_(data), at_(at), biff8_(biff8) {}

    // count characters with the flags byte first (BIFF8) or one-byte characters (older); false when the
    // records end first.
    bool Read(int count, bool flagsFirst, QString& out) {
        bool wide = false;
        if (biff8_ && flagsFirst && !ReadFlags(wide)) return false;
        out.reserve(count);
        while (count > 0) {
            if (at_ >= data_.size()) {
                Record next;
                if (!records_.Peek(next) || next.type != kContinue) return false;
                records_.Next(next);
                data_ = next.data;
                at_ = 0;
                if (biff8_ && !ReadFlags(wide)) return false;
                continue;
            }
            const int unit = wide ? 2 : 1;
            const int fit = int(std::min<qsizetype>(count, (data_.size() - at_) / unit));
            if (fit == 0) return false;
            for (int i = 0; i < fit; ++i, at_ += unit)
                out += wide ? QChar(U16(data_.data() + at_)) : QChar(uchar(data_[at_]));
            count -= fit;
        }
        return true;
    }

private:
    bool ReadFlags(bool& wide) {
        if (at_ >= data_.size()) return false;
        wide = data_[at_++] & 1;
        return true;
    }
    Records& records_;
    QByteArrayView data_;
    qsizetype at_;
    bool biff8_;
};

// A string inside one record: its length of lengthBytes, then (BIFF8) its flags, then its characters.
QString RecordString(QByteArrayView data, qsizetype at, int lengthBytes, bool biff8) {
    if (at + lengthBytes > data.size()) return {};
    const int count = lengthBytes == 1 ? uchar(data[at]) : U16(data.data() + at);
    static const QByteArray none;
    Records noMore(none, 0);
    QString s;
    StringReader(noMore, data, at + lengthBytes, biff8).Read(count, true, s);
    return s;
}

QString ErrorText(int code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

struct Globals {
    bool biff8 = true;
    std::vector<std::pair<QString, quint32>> sheets; // name, offset of its BOF
    std::vector<int> xfFormats;                      // XF index → number format id
    std::map<int, QString> formats;                  // number format id → code
    std::vector<QString> shared;                     // the shared strings, when asked for
};

bool SharedStringsFit(std::vector<QByteArrayView> parts, std::vector<QString>* strings);

// The globals of the workbook stream; with `strings` its shared strings as well.
bool ReadGlobals(const QByteArray& stream, Globals& g, QString* error, bool strings = false) {
    Records records(stream, 0);
    Record r;
    if (!records.Next(r) || r.type != kBof || r.data.size() < 2) {
        *error = "its workbook stream does not start with a BOF record";
        return false;
    }
    g.biff8 = U16(r.data.data()) == 0x0600;
    while (records.Next(r) && r.type != kEof) {
        const QByteArrayView d = r.data;
        if (r.type == kFilePass) {
            *error = "it is encrypted";
            return false;
        } else if (r.type == kBoundSheet && d.size() >= 7) {
            if (d[5] == 0)
                g.sheets.emplace_back(RecordString(d, 6, 1, g.biff8), qFromLittleEndian<quint32>(d.data()));
        } else if (r.type == kXf && d.size() >= 4) {
            g.xfFormats.push_back(U16(d.data() + 2));
        } else if (r.type == kFormat && d.size() >= 3) {
            g.formats[U16(d.data())] = RecordString(d, 2, g.biff8 ? 2 : 1, g.biff8);
        } else if (r.type == kSst && strings) {
            std::vector<QByteArrayView> parts{d};
            Record next;
            while (records.Peek(next) && next.type == kContinue) {
                records.Next(next);
                parts.push_back(next.data);
            }
            g.shared.clear();
            if (!SharedStringsFit(std::move(parts), &g.shared)) {
                *error = "its shared strings are damaged";
                return false;
            }
        }
    }
    return true;
}

// The cached result of a FORMULA record; a text result lies in the STRING record that follows it.
QVariant FormulaValue(QByteArrayView d, Records& records, bool biff8) {
    const uchar* res = reinterpret_cast<const uchar*>(d.data() + 6);
    if (res[6] != 0xFF || res[7] != 0xFF) {
        double value;
        std::memcpy(&value, res, sizeof value);
        return qFromLittleEndian(value);
    }
    switch (res[0]) {
    case 0: {
        // Shared-formula and array records may come between the formula and its STRING record.
        Record next;
        while (records.Peek(next) && next.type != kString && next.type != kFormula && next.type != kEof)
            records.Next(next);
        if (!records.Peek(next) || next.type != kString) return {};
        records.Next(next);
        if (next.data.size() < (biff8 ? 3 : 2)) return {};
        QString text;
        StringReader reader(records, next.data, 2, biff8);
        if (!reader.Read(U16(next.data.data()), true, text)) return {};
        return FormulaTextResult(text);
    }
    case 1:
        return res[2] != 0;
    case 2:
        return ErrorCellValue(ErrorText(res[2]));
    default:
        return {};
    }
}

// ---- The check of every record before FreeXL reads the file: it trusts the lengths inside records.

// Reads across an SST record and its CONTINUE records; at the start of a CONTINUE record inside a string's
// characters comes a new flags byte.
class Segments {
public:
    explicit Segments(std::vector<QByteArrayView> parts) : parts_(std::move(parts)) {}
    bool Skip(qint64 n) {
        while (n > 0) {
            if (!Ensure()) return false;
            const qint64 take = std::min<qint64>(n, parts_[i_].size() - at_);
            at_ += take;
            n -= take;
        }
        return true;
    }
    bool Read(int n, quint32& value) {
        value = 0;
        for (int k = 0; k < n; ++k) {
            if (!Ensure()) return false;
            value |= quint32(uchar(parts_[i_][at_++])) << (8 * k);
        }
        return true;
    }
    // Passes over count characters, or appends them to *out when given.
    bool Characters(qint64 count, bool wide, QString* out = nullptr) {
        while (count > 0) {
            if (at_ >= parts_[i_].size()) {
                if (++i_ >= parts_.size() || parts_[i_].isEmpty()) return false;
                wide = parts_[i_][0] & 1;
                at_ = 1;
                continue;
            }
            const qint64 unit = wide ? 2 : 1, fit = std::min<qint64>(count, (parts_[i_].size() - at_) / unit);
            if (fit == 0) return false;
            for (qint64 k = 0; out && k < fit; ++k) {
                const char* c = parts_[i_].data() + at_ + k * unit;
                *out += wide ? QChar(U16(c)) : QChar(uchar(*c));
            }
            at_ += fit * unit;
            count -= fit;
        }
        return true;
    }

private:
    bool Ensure() {
        while (i_ < parts_.size() && at_ >= parts_[i_].size()) {
            ++i_;
            at_ = 0;
        }
        return i_ < parts_.size();
    }
    std::vector<QByteArrayView> parts_;
    size_t i_ = 0;
    qint64 at_ = 0;
};

// Walks the shared strings of an SST record and its CONTINUE records, keeping them in *strings when given.
bool SharedStringsFit(std::vector<QByteArrayView> parts, std::vector<QString>* strings) {
    Segments s(std::move(parts));
    quint32 total = 0, unique = 0;
    if (!s.Read(4, total) || !s.Read(4, unique)) return false;
    for (quint32 i = 0; i < unique; ++i) {
        quint32 count = 0, flags = 0, runs = 0, extra = 0;
        if (!s.Read(2, count) || !s.Read(1, flags)) return false;
        if ((flags & 8) && !s.Read(2, runs)) return false;
        if ((flags & 4) && !s.Read(4, extra)) return false;
        QString text;
        if (!s.Characters(count, flags & 1, strings ? &text : nullptr) || !s.Skip(qint64(runs) * 4 + extra))
            return false;
        if (strings) strings->push_back(std::move(text));
    }
    return true;
}

// True when a string of lengthBytes, flags (BIFF8) and characters lies inside data from at.
bool StringFits(QByteArrayView d, qsizetype at, int lengthBytes, bool biff8) {
    if (at + lengthBytes + (biff8 ? 1 : 0) > d.size()) return false;
    const qsizetype count = lengthBytes == 1 ? uchar(d[at]) : U16(d.data() + at);
    const bool wide = biff8 && (d[at + lengthBytes] & 1);
    return at + lengthBytes + (biff8 ? 1 : 0) + count * (wide ? 2 : 1) <= d.size();
}

// The smallest length of each cell record FreeXL reads.
qsizetype MinimumLength(quint16 type, bool biff8) {
    switch (type) {
    case 0x0203: // NUMBER
        return 14;
    case 0x027E: // RK
        return 10;
    case 0x00BD: // MULRK
        return 12;
    case 0x00FD: // LABELSST
        return 10;
    case 0x0205: // BOOLERR
        return 8;
    case kFormula:
        return 20;
    case 0x0200: // DIMENSION
        return biff8 ? 14 : 10;
    case kXf:
        return biff8 ? 20 : 16;
    case kBoundSheet:
        return 8;
    case kBof:
        return 4;
    default:
        return 0;
    }
}

// The cells a DIMENSION record declares: its last row times its last column, both past the end.
qint64 DeclaredCells(QByteArrayView d, bool biff8) {
    return biff8 ? qint64(qFromLittleEndian<quint32>(d.data() + 4)) * U16(d.data() + 10)
                 : qint64(U16(d.data() + 2)) * U16(d.data() + 6);
}

bool RecordsFit(const QByteArray& stream, bool biff8, qint64 maxSheetCells, QString* error) {
    Records records(stream, 0);
    Record r;
    qsizetype walked = 0;
    while (records.Next(r)) {
        walked += 4 + r.data.size();
        const QByteArrayView d = r.data;
        bool fits = d.size() <= 8224 && d.size() >= MinimumLength(r.type, biff8);
        if (fits && r.type == kFormat) fits = StringFits(d, 2, biff8 ? 2 : 1, biff8);
        if (fits && r.type == kBoundSheet) fits = StringFits(d, 6, 1, biff8);
        if (fits && r.type == 0x0204) fits = StringFits(d, 6, 2, biff8); // LABEL
        if (fits && r.type == 0x00BD) fits = (d.size() - 6) % 6 == 0;
        if (fits && r.type == 0x0200 && DeclaredCells(d, biff8) > maxSheetCells) {
            *error =
                "a sheet declares more than " + QLocale(QLocale::English).toString(maxSheetCells) + " cells";
            return false;
        }
        if (fits && r.type == 0x00FC) { // SST and its CONTINUE records
            std::vector<QByteArrayView> parts{d};
            Record next;
            while (records.Peek(next) && next.type == kContinue) {
                records.Next(next);
                walked += 4 + next.data.size();
                parts.push_back(next.data);
            }
            fits = SharedStringsFit(std::move(parts), nullptr);
        }
        if (!fits) {
            *error = QString("its record of type %1 is damaged").arg(r.type, 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    // Writers pad the stream's end with zeros; anything else there is a record cut short.
    for (qsizetype i = walked; i < stream.size(); ++i)
        if (stream[i] != 0) {
            *error = "its last record is cut short";
            return false;
        }
    return true;
}

// An RK number: a 30-bit integer or the top of a double, divided by 100 when its lowest bit says so.
double RkNumber(quint32 rk) {
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// The cell at the start of a cell record (row, column, XF), with its number format.
FormulaResult CellAt(QByteArrayView d, qsizetype at, int column, const Globals& g) {
    FormulaResult f;
    f.row = U16(d.data()) + 1;
    f.column = column + 1;
    const size_t xf = U16(d.data() + at);
    if (xf < g.xfFormats.size()) {
        f.formatId = g.xfFormats[xf];
        const auto code = g.formats.find(f.formatId);
        if (code != g.formats.end()) f.formatCode = code->second;
    }
    return f;
}

// The formula results of a sheet, or with `values` the value of each of its cells.
std::vector<FormulaResult> ReadSheet(const QByteArray& stream, quint32 offset, const Globals& g,
                                     bool values = false) {
    std::vector<FormulaResult> results;
    Records records(stream, qsizetype(offset));
    Record r;
    if (!records.Next(r) || r.type != kBof) return results;
    auto keep = [&](FormulaResult f, QVariant value) {
        f.value = std::move(value);
        if (f.value.isValid()) results.push_back(std::move(f));
    };
    // Embedded charts bring their own BOF … EOF; only the sheet's own cells count.
    for (int depth = 1; depth > 0 && records.Next(r);) {
        const QByteArrayView d = r.data;
        if (r.type == kBof) {
            ++depth;
        } else if (r.type == kEof) {
            --depth;
        } else if (depth != 1 || d.size() < MinimumLength(r.type, g.biff8)) {
            continue;
        } else if (r.type == kFormula && d.size() >= 14) {
            keep(CellAt(d, 4, U16(d.data() + 2), g), FormulaValue(d, records, g.biff8));
        } else if (!values) {
            continue;
        } else if (r.type == kNumber) {
            double value;
            std::memcpy(&value, d.data() + 6, sizeof value);
            keep(CellAt(d, 4, U16(d.data() + 2), g), qFromLittleEndian(value));
        } else if (r.type == kRk) {
            keep(CellAt(d, 4, U16(d.data() + 2), g), RkNumber(qFromLittleEndian<quint32>(d.data() + 6)));
        } else if (r.type == kMulRk) {
            const int first = U16(d.data() + 2);
            for (qsizetype at = 4, k = 0; at + 6 <= d.size() - 2; at += 6, ++k)
                keep(CellAt(d, at, first + int(k), g),
                     RkNumber(qFromLittleEndian<quint32>(d.data() + at + 2)));
        } else if (r.type == kLabelSst) {
            const quint32 i = qFromLittleEndian<quint32>(d.data() + 6);
            if (i < g.shared.size()) keep(CellAt(d, 4, U16(d.data() + 2), g), g.shared[i]);
        } else if (r.type == kLabel && StringFits(d, 6, 2, g.biff8)) {
            keep(CellAt(d, 4, U16(d.data() + 2), g), RecordString(d, 6, 2, g.biff8));
        } else if (r.type == kBoolErr) {
            const int value = uchar(d[6]);
            keep(CellAt(d, 4, U16(d.data() + 2), g),
                 d[7] ? ErrorCellValue(ErrorText(value)) : QVariant(value != 0));
        }
    }
    return results;
}

// Whether the substream from `at` (the globals, or a sheet with the charts embedded in it) runs from its BOF
// record to its own EOF record inside the stream.
bool SubstreamEnds(const QByteArray& stream, qsizetype at) {
    Records records(stream, at);
    Record r;
    if (!records.Next(r) || r.type != kBof) return false;
    for (int depth = 1; records.Next(r);) {
        if (r.type == kBof)
            ++depth;
        else if (r.type == kEof && --depth == 0)
            return true;
    }
    return false;
}

// The workbook stream ("Book" in the format's older version) with its globals read and its records checked.
// A stream whose declared size is smaller than its records ends on a record's boundary with the rest of the
// workbook cut off: that is damage, as bytes missing from it are, never a shorter workbook.
std::optional<QByteArray> CheckedStream(const QByteArray& file, Globals& g, bool strings,
                                        qint64 maxSheetCells, QString* error) {
    const auto compound = CompoundFile::Parse(file, error);
    if (!compound) return std::nullopt;
    const QString name = compound->HasStream("Workbook") ? "Workbook" : "Book";
    auto stream = compound->Stream(name, error);
    if (!stream || !ReadGlobals(*stream, g, error, strings)) return std::nullopt;
    const bool whole =
        SubstreamEnds(*stream, 0) && std::all_of(g.sheets.begin(), g.sheets.end(), [&](const auto& sheet) {
            return SubstreamEnds(*stream, qsizetype(sheet.second));
        });
    if (!whole) {
        *error = "its stream \"" + name + "\" is damaged";
        return std::nullopt;
    }
    if (!RecordsFit(*stream, g.biff8, maxSheetCells, error)) return std::nullopt;
    return stream;
}

} // namespace

std::optional<std::map<QString, std::vector<FormulaResult>>>
ReadXlsFormulaResults(const QByteArray& file, QString* error, qint64 maxSheetCells) {
    Globals g;
    const auto stream = CheckedStream(file, g, false, maxSheetCells, error);
    if (!stream) return std::nullopt;
    std::map<QString, std::vector<FormulaResult>> results;
    for (const auto& [name, offset] : g.sheets)
        results[name] = ReadSheet(*stream, offset, g);
    return results;
}

std::optional<std::vector<std::pair<QString, std::vector<FormulaResult>>>>
ReadXlsCellValues(const QByteArray& file, QString* error, qint64 maxSheetCells) {
    Globals g;
    const auto stream = CheckedStream(file, g, true, maxSheetCells, error);
    if (!stream) return std::nullopt;
    std::vector<std::pair<QString, std::vector<FormulaResult>>> sheets;
    for (const auto& [name, offset] : g.sheets)
        sheets.emplace_back(name, ReadSheet(*stream, offset, g, true));
    return sheets;
}

} // namespace excel
