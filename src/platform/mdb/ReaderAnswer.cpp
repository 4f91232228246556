#include "platform/mdb/ReaderAnswer.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <functional>

namespace mdb {

namespace {

constexpr quint32 kAnswerMagic = 0x44564d52; // "DVMR"
constexpr QDataStream::Version kAnswerVersion = QDataStream::Qt_6_0;

// A value's kind on the wire; values are written field by field, never as QVariant, so that the bytes decide
// no type to construct.
enum class Tag : quint8 { Null, Bool, Int, Double, Text, Bytes, DateTime };

QByteArray Answer(ReaderAnswer::Kind kind, const std::function<void(QDataStream&)>& body) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kAnswerVersion);
    out << kAnswerMagic << static_cast<quint8>(kind);
    body(out);
    return bytes;
}

void WriteValue(QDataStream& out, const QVariant& v) {
    if (!v.isValid()) {
        out << static_cast<quint8>(Tag::Null);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out << static_cast<quint8>(Tag::Bool) << static_cast<quint8>(v.toBool());
        break;
    case QMetaType::Int:
        out << static_cast<quint8>(Tag::Int) << static_cast<qint32>(v.toInt());
        break;
    case QMetaType::Double:
        out << static_cast<quint8>(Tag::Double) << v.toDouble();
        break;
    case QMetaType::QByteArray:
        out << static_cast<quint8>(Tag::Bytes) << v.toByteArray();
        break;
    case QMetaType::QDateTime:
        out << static_cast<quint8>(Tag::DateTime) << v.toDateTime().toMSecsSinceEpoch();
        break;
    default:
        out << static_cast<quint8>(Tag::Text) << v.toString();
        break;
    }
}

// Reads the answer's parts, each checked against the bytes that are left.
class AnswerReader {
public:
    explicit AnswerReader(const QByteArray& bytes) : bytes_(bytes), in_(bytes) {
        in_.setVersion(kAnswerVersion);
    }

    bool Ok() const { return in_.status() == QDataStream::Ok; }
    bool AtEnd() const { return Ok() && in_.atEnd(); }

    template <typename T> bool Get(T* value) {
        in_ >> *value;
        return Ok();
    }

    // A count of items that each take at least `least` bytes: no more than the bytes left can hold.
    bool Count(qsizetype least, qsizetype* n) {
        quint32 count = 0;
        if (!Get(&count)) return false;
        *n = static_cast<qsizetype>(count);
        return *n <= Left() / least;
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
            return Read<QString>(v, [](const QString& s) { return QVariant(s); });
        case Tag::Bytes:
            return Read<QByteArray>(v, [](const QByteArray& b) { return QVariant(b); });
        case Tag::DateTime:
            return Read<qint64>(
                v, [](qint64 ms) { return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); });
        }
        return false;
    }

private:
    qsizetype Left() const { return bytes_.size() - in_.device()->pos(); }

    template <typename T, typename Make> bool Read(QVariant* v, Make make) {
        T value{};
        if (!Get(&value)) return false;
        *v = make(value);
        return true;
    }

    const QByteArray& bytes_;
    QDataStream in_;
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

QByteArray TablesAnswer(const QStringList& tables) {
    return Answer(ReaderAnswer::Kind::Tables, [&](QDataStream& out) {
        out << static_cast<quint32>(tables.size());
        for (const QString& t : tables)
            out << t;
    });
}

QByteArray TableAnswer(const Table& table) {
    return Answer(ReaderAnswer::Kind::Table, [&](QDataStream& out) {
        out << table.name << static_cast<quint32>(table.columns.size());
        for (const Column& c : table.columns)
            out << c.name << static_cast<qint32>(c.type) << c.typeName << static_cast<qint32>(c.scale);
        out << static_cast<quint32>(table.rows.size());
        for (const Row& row : table.rows)
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                WriteValue(out, i < row.size() ? row[i] : QVariant());
    });
}

QByteArray RefusalAnswer(const QString& why) {
    return Answer(ReaderAnswer::Kind::Refusal, [&](QDataStream& out) { out << why; });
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
