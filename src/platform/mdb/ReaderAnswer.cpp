#include "platform/mdb/ReaderAnswer.h"

#include <QDateTime>
#include <QtEndian>

#include <bit>
#include <string>

namespace mdb {

namespace {

constexpr quint32 kAnswerMagic = 0x44564d52; // "DVMR"
constexpr quint32 kNullMark = 0xffffffff;    // the length of a null text or byte array

// A value's kind on the wire; values are written field by field, never as QVariant, so that the bytes decide
// no type to construct.
enum class Tag : quint8 { Null, Bool, Int, Double, Text, Bytes, DateTime };

// The answer's bytes as QDataStream (version 6.0, big-endian) lays them out, put together directly in a plain
// string: a stream over a device, or a QByteArray grown a field at a time, takes longer for the values of a
// large table than libmdb takes to read them.
class AnswerWriter {
public:
    // Appends to an answer begun.
    explicit AnswerWriter(std::string& bytes) : bytes_(bytes) {}
    // Begins an answer of that kind.
    AnswerWriter(std::string& bytes, ReaderAnswer::Kind kind) : bytes_(bytes) {
        Put(kAnswerMagic);
        Put(static_cast<quint8>(kind));
    }

    template <typename T> void Put(T v) {
        char big[sizeof(T)];
        qToBigEndian(v, big);
        bytes_.append(big, sizeof(T));
    }
    void Put(double v) { Put(std::bit_cast<quint64>(v)); }
    void Put(const QString& s) {
        if (s.isNull()) return Put(kNullMark);
        Put(static_cast<quint32>(s.size() * 2));
        const size_t at = bytes_.size();
        bytes_.resize(at + size_t(s.size()) * 2);
        qToBigEndian<char16_t>(s.utf16(), s.size(), bytes_.data() + at);
    }
    void Put(const QByteArray& b) {
        if (b.isNull()) return Put(kNullMark);
        Put(static_cast<quint32>(b.size()));
        bytes_.append(b.constData(), size_t(b.size()));
    }

    void Value(const QVariant& v) {
        if (!v.isValid()) return Put(static_cast<quint8>(Tag::Null));
        switch (v.typeId()) {
        case QMetaType::Bool:
            Put(static_cast<quint8>(Tag::Bool));
            return Put(static_cast<quint8>(v.toBool()));
        case QMetaType::Int:
            Put(static_cast<quint8>(Tag::Int));
            return Put(static_cast<qint32>(v.toInt()));
        case QMetaType::Double:
            Put(static_cast<quint8>(Tag::Double));
            return Put(v.toDouble());
        case QMetaType::QByteArray:
            Put(static_cast<quint8>(Tag::Bytes));
            return Put(v.toByteArray());
        case QMetaType::QDateTime:
            Put(static_cast<quint8>(Tag::DateTime));
            return Put(static_cast<qint64>(v.toDateTime().toMSecsSinceEpoch()));
        default:
            Put(static_cast<quint8>(Tag::Text));
            return Put(v.toString());
        }
    }

private:
    std::string& bytes_;
};

// Reads the answer's parts, each checked against the bytes that are left; what QDataStream would refuse
// (a cut value, a text of an odd number of bytes) ends the reading.
class AnswerReader {
public:
    explicit AnswerReader(const QByteArray& bytes) : at_(bytes.constData()), end_(at_ + bytes.size()) {}

    bool AtEnd() const { return ok_ && at_ == end_; }

    template <typename T> bool Get(T* value) {
        if (!Take(sizeof(T))) return false;
        *value = qFromBigEndian<T>(at_ - sizeof(T));
        return true;
    }
    bool Get(double* value) {
        quint64 bits = 0;
        if (!Get(&bits)) return false;
        *value = std::bit_cast<double>(bits);
        return true;
    }
    bool Get(QString* value) {
        quint32 n = 0;
        if (!Get(&n)) return false;
        if (n == kNullMark) return *value = QString(), true;
        if ((n & 1) || !Take(n)) return ok_ = false;
        *value = QString(qsizetype(n / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(at_ - n, n / 2, value->data());
        return true;
    }
    bool Get(QByteArray* value) {
        quint32 n = 0;
        if (!Get(&n)) return false;
        if (n == kNullMark) return *value = QByteArray(), true;
        if (!Take(n)) return false;
        *value = QByteArray(at_ - n, qsizetype(n));
        return true;
    }

    // A count of items that each take at least `least` bytes: no more than the bytes left can hold.
    bool Count(qsizetype least, qsizetype* n) {
        quint32 count = 0;
        if (!Get(&count)) return false;
        *n = static_cast<qsizetype>(count);
        return *n <= (end_ - at_) / least;
    }

    bool Value(QVariant* v) {
        quint8 tag = 0;
        if (!Get(&tag)) return false;
        switch (static_cast<Tag>(tag)) {
        case Tag::Null:
            *v = QVariant();
            return true;
        case Tag::Bool:
            return Read<quint8>(v, [](quint8 b) { return QVariant(b != 0); });
        case Tag::Int:
            return Read<qint32>(v, [](qint32 i) { return QVariant(static_cast<int>(i)); });
        case Tag::Double:
            return Read<double>(v, [](double d) { return QVariant(d); });
        case Tag::Text:
            return Read<QString>(v, [](QString& s) { return QVariant(std::move(s)); });
        case Tag::Bytes:
            return Read<QByteArray>(v, [](QByteArray& b) { return QVariant(std::move(b)); });
        case Tag::DateTime:
            return Read<qint64>(
                v, [](qint64 ms) { return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); });
        }
        return false;
    }

private:
    // Steps over the next `n` bytes: false, and the reading ended, when fewer are left.
    bool Take(qsizetype n) {
        if (!ok_ || end_ - at_ < n) return ok_ = false;
        at_ += n;
        return true;
    }

    template <typename T, typename Make> bool Read(QVariant* v, Make make) {
        T value{};
        if (!Get(&value)) return false;
        *v = make(value);
        return true;
    }

    const char* at_;
    const char* end_;
    bool ok_ = true;
};

// The smallest a value, a column and a text take on the wire.
constexpr qsizetype kLeastValue = 1;
constexpr qsizetype kLeastText = 4;
constexpr qsizetype kLeastColumn = 2 * kLeastText + 2 * 4;

bool ReadTables(AnswerReader& in, QStringList* tables) {
    qsizetype n = 0;
    if (!in.Count(kLeastText, &n)) return false;
    for (qsizetype i = 0; i < n; ++i) {
        QString name;
        if (!in.Get(&name)) return false;
        *tables << name;
    }
    return true;
}

bool ReadColumns(AnswerReader& in, QVector<Column>* columns) {
    qsizetype n = 0;
    if (!in.Count(kLeastColumn, &n)) return false;
    for (qsizetype i = 0; i < n; ++i) {
        Column c;
        qint32 type = 0, scale = 0;
        if (!in.Get(&c.name) || !in.Get(&type) || !in.Get(&c.typeName) || !in.Get(&scale)) return false;
        c.type = static_cast<Type>(type);
        c.scale = scale;
        columns->push_back(c);
    }
    return true;
}

bool ReadTableAnswer(AnswerReader& in, Table* t) {
    if (!in.Get(&t->name) || !ReadColumns(in, &t->columns)) return false;
    const qsizetype width = t->columns.size();
    qsizetype n = 0;
    if (!in.Count(std::max<qsizetype>(1, width) * kLeastValue, &n)) return false;
    // A table without columns has no rows to hold.
    if (width == 0 && n > 0) return false;
    for (qsizetype r = 0; r < n; ++r) {
        Row row(width);
        for (QVariant& v : row)
            if (!in.Value(&v)) return false;
        t->rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

TableAnswerWriter::TableAnswerWriter(const QString& table, const QVector<Column>& columns)
    : columns_(columns.size()) {
    AnswerWriter out(bytes_, ReaderAnswer::Kind::Table);
    out.Put(table);
    out.Put(static_cast<quint32>(columns.size()));
    for (const Column& c : columns) {
        out.Put(c.name);
        out.Put(static_cast<qint32>(c.type));
        out.Put(c.typeName);
        out.Put(static_cast<qint32>(c.scale));
    }
    countAt_ = bytes_.size();
    out.Put(quint32(0));
}

void TableAnswerWriter::AddRow(const Row& row) {
    AnswerWriter out(bytes_);
    for (qsizetype i = 0; i < columns_; ++i)
        out.Value(i < row.size() ? row[i] : QVariant());
    ++rows_;
}

QByteArray TableAnswerWriter::Finish() {
    qToBigEndian(rows_, bytes_.data() + countAt_);
    return QByteArray(bytes_.data(), qsizetype(bytes_.size()));
}

QByteArray TablesAnswer(const QStringList& tables) {
    std::string bytes;
    AnswerWriter out(bytes, ReaderAnswer::Kind::Tables);
    out.Put(static_cast<quint32>(tables.size()));
    for (const QString& t : tables)
        out.Put(t);
    return QByteArray::fromStdString(bytes);
}

QByteArray TableAnswer(const Table& table) {
    TableAnswerWriter out(table.name, table.columns);
    for (const Row& row : table.rows)
        out.AddRow(row);
    return out.Finish();
}

QByteArray RefusalAnswer(const QString& why) {
    std::string bytes;
    AnswerWriter out(bytes, ReaderAnswer::Kind::Refusal);
    out.Put(why);
    return QByteArray::fromStdString(bytes);
}

bool ReadReaderAnswer(const QByteArray& bytes, ReaderAnswer* answer) {
    AnswerReader in(bytes);
    quint32 magic = 0;
    quint8 kind = 0;
    if (!in.Get(&magic) || magic != kAnswerMagic || !in.Get(&kind)) return false;
    ReaderAnswer a;
    a.kind = static_cast<ReaderAnswer::Kind>(kind);
    bool ok = false;
    switch (a.kind) {
    case ReaderAnswer::Kind::Tables:
        ok = ReadTables(in, &a.tables);
        break;
    case ReaderAnswer::Kind::Table:
        ok = ReadTableAnswer(in, &a.table);
        break;
    case ReaderAnswer::Kind::Refusal:
        ok = in.Get(&a.refusal);
        break;
    }
    if (!ok || !in.AtEnd()) return false;
    *answer = std::move(a);
    return true;
}

} // namespace mdb
