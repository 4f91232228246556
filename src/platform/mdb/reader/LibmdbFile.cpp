// The libmdb backing of the older-database reader. libmdb renders every value as text (the same text its
// own export tool prints); the reader turns that text into the typed value of the column.

#include "platform/mdb/reader/LibmdbFile.h"

#include <QDateTime>
#include <QFile>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <mdbtools.h>

namespace mdb {

namespace {

// The largest value read at once: memos and binary columns longer than this are cut.
constexpr size_t kBindSize = 200000;
constexpr const char* kDateFormat = "%Y-%m-%d %H:%M:%S";

QString TypeName(const MdbColumn* col, bool jet4) {
    const MdbBackendType* type = mdb_get_colbacktype(col);
    if (!type) return QStringLiteral("type %1").arg(col->col_type, 4, 16, QLatin1Char('0'));
    QString name = QString::fromUtf8(type->name);
    // libmdb keeps a numeric column's precision in col_scale and its scale in col_prec.
    if (type->needs_precision && type->needs_scale)
        name += QStringLiteral(" (%1, %2)").arg(col->col_scale).arg(col->col_prec);
    else if (type->needs_precision)
        name += QStringLiteral(" (%1)").arg(col->col_scale);
    else if (type->needs_char_length) {
        // Jet 4 keeps texts as two bytes a character; memos and OLE objects declare no length (255 shown).
        const int size = jet4 && col->col_type == MDB_TEXT ? col->col_size / 2 : col->col_size;
        name += QStringLiteral(" (%1)").arg(size > 0 ? size : 255);
    } else if (type->needs_byte_length) {
        name += QStringLiteral(" (%1)").arg(col->col_size > 0 ? col->col_size : 255);
    }
    return name;
}

// libmdb's plain decimal text of a number (digits, a sign, a point), read without making a QString of it;
// false for any other text, which the general conversion then reads.
template <typename T> bool PlainNumber(std::string_view text, T* value) {
    if (text.find_first_not_of("0123456789-.") != std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

// libmdb's text of a date in kDateFormat, read digit by digit: the general parser goes through the local time
// zone for every value, which takes longer than libmdb's reading of the row. False for any other text.
bool PlainDate(std::string_view text, QDateTime* when) {
    constexpr std::string_view kShape = "0000-00-00 00:00:00";
    if (text.size() != kShape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kShape[i])
            return false;
    const auto number = [&](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid()) return false;
    *when = QDateTime(date, time, Qt::UTC);
    return true;
}

QVariant TypedValue(MdbHandle* mdb, MdbColumn* col, const char* text, int length) {
    if (length == 0) return QVariant();
    const std::string_view plain(text, strnlen(text, static_cast<size_t>(length)));
    const auto type = static_cast<Type>(col->col_type);
    if (type == Type::Byte || type == Type::Integer || type == Type::LongInteger) {
        if (int n = 0; PlainNumber(plain, &n)) return QVariant(n);
    } else if (type == Type::Currency || type == Type::Single || type == Type::Double ||
               type == Type::Numeric) {
        if (double d = 0; PlainNumber(plain, &d)) return QVariant(d);
    } else if (type == Type::DateTime) {
        if (QDateTime when; PlainDate(plain, &when)) return QVariant(when);
    }
    const QString s = QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()));
    switch (type) {
    case Type::Boolean:
        return QVariant(s == QLatin1String("1") ||
                        s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    case Type::Byte:
    case Type::Integer:
    case Type::LongInteger:
        return QVariant(s.toInt());
    case Type::Currency:
    case Type::Single:
    case Type::Double:
    case Type::Numeric:
        return QVariant(s.toDouble());
    case Type::DateTime: {
        QDateTime when = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid()) return QVariant(s);
        when.setTimeSpec(Qt::UTC);
        return QVariant(when);
    }
    case Type::Ole: {
        size_t size = 0;
        void* data = mdb_ole_read_full(mdb, col, &size);
        if (!data) return QVariant(QByteArray());
        QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
        free(data);
        return QVariant(bytes);
    }
    case Type::Binary:
        return QVariant(QByteArray(text, length));
    default:
        return QVariant(s);
    }
}

class JetFile : public Database {
public:
    JetFile(MdbHandle* handle, const QString& path) : mdb_(handle), path_(path) {
        mdb_set_bind_size(mdb_, kBindSize);
        mdb_set_date_fmt(mdb_, kDateFormat);
        mdb_set_shortdate_fmt(mdb_, kDateFormat);
        if (mdb_read_catalog(mdb_, MDB_TABLE))
            for (unsigned int i = 0; i < mdb_->num_catalog; ++i) {
                auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
                if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
                tables_ << QString::fromUtf8(entry->object_name);
                entries_.push_back(entry);
            }
    }
    ~JetFile() override { mdb_close(mdb_); }
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    QStringList Tables() const override { return tables_; }

    bool ReadTable(const QString& name, Table* out, QString* why) override {
        Table t;
        t.name = name;
        if (!ReadRows(
                name, [&](const QVector<Column>& columns) { t.columns = columns; },
                [&](const Row& row) { t.rows.push_back(row); }, why))
            return false;
        *out = std::move(t);
        return true;
    }

    bool ReadRows(const QString& name, const std::function<void(const QVector<Column>&)>& columns,
                  const std::function<void(const Row&)>& row, QString* why) override {
        const qsizetype at = tables_.indexOf(name);
        if (at < 0) return Fail(why, "The table [" + name + "] does not exist.");
        MdbTableDef* table = mdb_read_table(entries_[static_cast<size_t>(at)]);
        // What libmdb cannot read of a file it opened is damage in it: said of the file and the table.
        if (!table)
            return Fail(why, "The file " + path_ + " cannot be read: the definition of its table [" + name +
                                 "] is damaged.");
        const bool ok = Read(table, columns, row);
        mdb_free_tabledef(table);
        return ok || Fail(why, "The file " + path_ + " cannot be read: the columns of its table [" + name +
                                   "] are damaged.");
    }

private:
    bool Read(MdbTableDef* table, const std::function<void(const QVector<Column>&)>& columns,
              const std::function<void(const Row&)>& each) {
        if (!mdb_read_columns(table)) return false;
        mdb_rewind_table(table);
        const unsigned int n = table->num_cols;
        // Left unfilled: libmdb writes each value over the start of its buffer, so only the pages a value
        // reaches are ever touched (cleared, the buffers of a wide table would be megabytes written per
        // read).
        std::vector<std::unique_ptr<char[]>> buffers;
        buffers.reserve(n);
        for (unsigned int i = 0; i < n; ++i)
            buffers.push_back(std::make_unique_for_overwrite<char[]>(kBindSize + 1));
        std::vector<int> lengths(n, 0);
        std::vector<MdbColumn*> cols;
        QVector<Column> described;
        for (unsigned int i = 0; i < n; ++i) {
            cols.push_back(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)));
            described.push_back({QString::fromUtf8(cols[i]->name), static_cast<Type>(cols[i]->col_type),
                                 TypeName(cols[i], mdb_->f->jet_version != MDB_VER_JET3), cols[i]->col_prec});
            mdb_bind_column(table, static_cast<int>(i) + 1, buffers[i].get(), &lengths[i]);
        }
        columns(described);
        // One row, its values replaced as each row is read.
        Row row(static_cast<qsizetype>(n));
        while (mdb_fetch_row(table)) {
            for (unsigned int i = 0; i < n; ++i)
                row[i] = TypedValue(mdb_, cols[i], buffers[i].get(), lengths[i]);
            each(row);
        }
        return true;
    }

    static bool Fail(QString* why, const QString& text) {
        if (why) *why = text;
        return false;
    }

    MdbHandle* mdb_;
    QString path_;
    QStringList tables_;
    std::vector<MdbCatalogEntry*> entries_;
};

} // namespace

std::unique_ptr<Database> OpenLibmdbFile(const QString& path, QString* why) {
    const QString refused = CheckJetSignature(path);
    if (!refused.isEmpty()) {
        if (why) *why = refused;
        return nullptr;
    }
    MdbHandle* handle = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle) {
        if (why) *why = "The file " + path + " cannot be read as a Jet database.";
        return nullptr;
    }
    return std::make_unique<JetFile>(handle, path);
}

} // namespace mdb
