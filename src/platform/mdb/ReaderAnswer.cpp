#include "platform/mdb/ReaderAnswer.h"

#include <QDateTime>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <string>

namespace mdb {

namespace {

constexpr quint32 kAnswerMagic = 0x44564d52; // "DVMR"
constexpr quint32 kNullMark = 0xffffffff;    // the length of a null text or byte array

// An answer is the magic number and then parts, each its tag, the length of its body and the body: one part
// of the tables or of a refusal, or a table's part (its name and columns), its parts of rows (their count and
// their values) and its end (the number of rows sent) or a refusal.
enum class Part : quint8 { Tables, Table, Refusal, Rows, End };
static_assert(quint8(Part::Tables) == quint8(ReaderAnswer::Kind::Tables) &&
              quint8(Part::Table) == quint8(ReaderAnswer::Kind::Table) &&
              quint8(Part::Refusal) == quint8(ReaderAnswer::Kind::Refusal));
constexpr qsizetype kPartHead = 5; // its tag and length
// A block of rows is sent once it holds this many bytes: the pipe takes it in a write or two.
constexpr size_t kRowsBlock = 64 * 1024;

// A value's kind on the wire; values are written field by field, never as QVariant, so that the bytes decide
// no type to construct.
enum class Tag : quint8 { Null, Bool, Int, Double, Text, Bytes, DateTime };

// The answer's bytes as QDataStream (version 6.0, big-endian) lays them out, put together directly in a plain
// string: a stream over a device, or a QByteArray grown a field at a time, takes longer for the values of a
// large table than libmdb takes to read them.
class AnswerWriter {
public:
    explicit AnswerWriter(std::string& bytes) : bytes_(bytes) {}

    void Magic() { Put(kAnswerMagic); }
    // Begins a part: where its length is to be put.
    size_t Begin(Part part) {
        Put(static_cast<quint8>(part));
        Put(quint32(0));
        return bytes_.size() - 4;
    }
    // Puts in the length of the part begun at `at`.
    void End(size_t at) { qToBigEndian(quint32(bytes_.size() - at - 4), bytes_.data() + at); }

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

// Reads the parts of a body, each checked against the bytes that are left; what QDataStream would refuse (a
// cut value, a text of an odd number of bytes) ends the reading.
class AnswerReader {
public:
    AnswerReader(const char* begin, const char* end) : at_(begin), end_(end) {}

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

// An answer of one part.
QByteArray OnePart(Part part, const std::function<void(AnswerWriter&)>& body) {
    std::string bytes;
    AnswerWriter out(bytes);
    out.Magic();
    const size_t at = out.Begin(part);
    body(out);
    out.End(at);
    return QByteArray::fromStdString(bytes);
}

} // namespace

TableAnswerWriter::TableAnswerWriter(const QString& table, const QVector<Column>& columns, AnswerSink sink)
    : sink_(std::move(sink)), columns_(columns.size()) {
    bytes_.reserve(kRowsBlock + kRowsBlock / 4);
    AnswerWriter out(bytes_);
    out.Magic();
    const size_t at = out.Begin(Part::Table);
    out.Put(table);
    out.Put(static_cast<quint32>(columns.size()));
    for (const Column& c : columns) {
        out.Put(c.name);
        out.Put(static_cast<qint32>(c.type));
        out.Put(c.typeName);
        out.Put(static_cast<qint32>(c.scale));
    }
    out.End(at);
    BeginRows();
}

void TableAnswerWriter::BeginRows() {
    AnswerWriter out(bytes_);
    rowsAt_ = out.Begin(Part::Rows);
    out.Put(quint32(0)); // their count, put in when they are sent
    blockRows_ = 0;
}

bool TableAnswerWriter::AddRow(const Row& row) {
    AnswerWriter out(bytes_);
    for (qsizetype i = 0; i < columns_; ++i)
        out.Value(i < row.size() ? row[i] : QVariant());
    ++blockRows_;
    ++rows_;
    return bytes_.size() < kRowsBlock || SendRows();
}

void TableAnswerWriter::EndRows() {
    if (blockRows_ == 0) {
        bytes_.resize(rowsAt_ - 1);
        return;
    }
    AnswerWriter(bytes_).End(rowsAt_);
    qToBigEndian(blockRows_, bytes_.data() + rowsAt_ + 4);
}

bool TableAnswerWriter::Send() {
    ok_ = ok_ && sink_(bytes_.data(), bytes_.size());
    bytes_.clear();
    return ok_;
}

bool TableAnswerWriter::SendRows() {
    EndRows();
    Send();
    BeginRows();
    return ok_;
}

bool TableAnswerWriter::Finish() {
    EndRows();
    AnswerWriter out(bytes_);
    const size_t at = out.Begin(Part::End);
    out.Put(rows_);
    out.End(at);
    return Send();
}

bool TableAnswerWriter::Refuse(const QString& why) {
    EndRows();
    AnswerWriter out(bytes_);
    const size_t at = out.Begin(Part::Refusal);
    out.Put(why);
    out.End(at);
    return Send();
}

QByteArray TablesAnswer(const QStringList& tables) {
    return OnePart(Part::Tables, [&](AnswerWriter& out) {
        out.Put(static_cast<quint32>(tables.size()));
        for (const QString& t : tables)
            out.Put(t);
    });
}

QByteArray TableAnswer(const Table& table) {
    QByteArray bytes;
    TableAnswerWriter out(table.name, table.columns, [&](const char* b, size_t n) {
        bytes.append(b, qsizetype(n));
        return true;
    });
    for (const Row& row : table.rows)
        out.AddRow(row);
    out.Finish();
    return bytes;
}

QByteArray RefusalAnswer(const QString& why) {
    return OnePart(Part::Refusal, [&](AnswerWriter& out) { out.Put(why); });
}

AnswerReading::AnswerReading(std::function<void(const QString&, const QVector<Column>&)> columns,
                             std::function<void(Row&)> row)
    : columns_(std::move(columns)), row_(std::move(row)) {}

char* AnswerReading::Room(qsizetype size) {
    if (bytes_.size() - end_ < size) {
        // The start of a part is moved to the front: it is shorter than the part.
        std::memmove(bytes_.data(), bytes_.constData() + at_, size_t(end_ - at_));
        end_ -= at_;
        at_ = 0;
        if (bytes_.size() - end_ < size) bytes_.resize(end_ + size);
    }
    return bytes_.data() + end_;
}

bool AnswerReading::Taken(qsizetype size) {
    if (state_ == State::Bad) return false;
    end_ += size;
    // Whole parts are read where the bytes were put; only the start of a part waits for the rest.
    const qsizetype used = Parts(bytes_.constData() + at_, end_ - at_);
    if (used >= 0) {
        at_ += used;
        return true;
    }
    state_ = State::Bad;
    at_ = end_ = 0;
    bytes_ = QByteArray();
    return false;
}

bool AnswerReading::Take(const char* bytes, qsizetype size) {
    if (state_ == State::Bad) return false;
    std::memcpy(Room(size), bytes, size_t(size));
    return Taken(size);
}

qsizetype AnswerReading::Parts(const char* bytes, qsizetype size) {
    qsizetype at = 0;
    if (state_ == State::Magic) {
        if (size < 4) return 0;
        if (qFromBigEndian<quint32>(bytes) != kAnswerMagic) return -1;
        at = 4;
        state_ = State::First;
    }
    while (size - at >= kPartHead) {
        const auto tag = static_cast<quint8>(bytes[at]);
        const quint32 length = qFromBigEndian<quint32>(bytes + at + 1);
        if (size - at - kPartHead < qsizetype(length)) break;
        const char* body = bytes + at + kPartHead;
        if (!ReadPart(tag, body, body + length)) return -1;
        at += kPartHead + qsizetype(length);
    }
    return at;
}

bool AnswerReading::ReadPart(quint8 tag, const char* body, const char* end) {
    AnswerReader in(body, end);
    const auto part = static_cast<Part>(tag);
    if (state_ == State::First) {
        state_ = State::Done;
        switch (part) {
        case Part::Tables:
            kind_ = ReaderAnswer::Kind::Tables;
            return ReadTables(in, &tables_) && in.AtEnd();
        case Part::Refusal:
            kind_ = ReaderAnswer::Kind::Refusal;
            return in.Get(&refusal_) && in.AtEnd();
        case Part::Table: {
            QString name;
            QVector<Column> columns;
            if (!in.Get(&name) || !ReadColumns(in, &columns) || !in.AtEnd()) return false;
            width_ = columns.size();
            columns_(name, columns);
            state_ = State::Rows;
            return true;
        }
        default:
            return false;
        }
    }
    if (state_ != State::Rows) return false;
    switch (part) {
    case Part::Rows:
        return ReadRows(body, end);
    case Part::End: {
        quint32 rows = 0;
        state_ = State::Done;
        kind_ = ReaderAnswer::Kind::Table;
        return in.Get(&rows) && in.AtEnd() && rows == rows_;
    }
    case Part::Refusal:
        state_ = State::Done;
        kind_ = ReaderAnswer::Kind::Refusal;
        return in.Get(&refusal_) && in.AtEnd();
    default:
        return false;
    }
}

bool AnswerReading::ReadRows(const char* body, const char* end) {
    AnswerReader in(body, end);
    qsizetype n = 0;
    if (!in.Count(std::max<qsizetype>(1, width_) * kLeastValue, &n)) return false;
    // A part holds rows, and a table without columns has none to hold.
    if (n == 0 || width_ == 0) return false;
    for (qsizetype r = 0; r < n; ++r) {
        // The row handed on may have been moved away.
        if (current_.size() != width_) current_.resize(width_);
        for (QVariant& v : current_)
            if (!in.Value(&v)) return false;
        ++rows_;
        row_(current_);
    }
    return in.AtEnd();
}

bool ReadReaderAnswer(const QByteArray& bytes, ReaderAnswer* answer) {
    ReaderAnswer a;
    AnswerReading reading(
        [&](const QString& name, const QVector<Column>& columns) {
            a.table.name = name;
            a.table.columns = columns;
        },
        [&](Row& row) { a.table.rows.push_back(std::move(row)); });
    if (!reading.Take(bytes.constData(), bytes.size()) || !reading.Complete()) return false;
    a.kind = reading.Kind();
    a.tables = reading.Tables();
    a.refusal = reading.Refusal();
    if (a.kind != ReaderAnswer::Kind::Table) a.table = Table();
    *answer = std::move(a);
    return true;
}

} // namespace mdb
