// Rows read one at a time from a prepared statement, none kept.

#include "platform/jet/ConnectionImpl.h"

#include <sqlite3.h>

namespace jet {

using namespace detail;

struct Reader::Impl {
    // Declared in the order they are needed: the statement goes before the files it reads are detached,
    // and those before the connection that holds them.
    ConnectionPtr con;
    std::unique_ptr<Attachments> attachments;
    Stmt st;
    std::vector<ValueKind> kinds;
    QStringList names;
    bool onRow = false;
    bool done = false; // a statement stepped past its end would start again
    Error err;

    int Fail(const Error& e) {
        err = e;
        return e.number;
    }
    // Field `index` of the current row; nullptr when there is no row or no such field.
    sqlite3_value* Cell(int index) const {
        if (!onRow || index < 0 || size_t(index) >= kinds.size()) return nullptr;
        return sqlite3_column_value(st.get(), index);
    }
    // The same for a field read as a number: a yes/no field's number is not the one it stands for.
    sqlite3_value* NumberCell(int index) const {
        sqlite3_value* v = Cell(index);
        return v && kinds[size_t(index)] != ValueKind::Bit ? v : nullptr;
    }
};

Reader::Reader() : d(std::make_unique<Impl>()) {}

Reader::~Reader() = default;

int Reader::Open(const QString& sql, const ConnectionPtr& con, const QVariantList& params) {
    d = std::make_unique<Impl>();
    if (!con || !con->IsOpen())
        return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    d->con = con;
    SharedDb& s = *con->d->sdb;
    dialect::Translated t = s.cache->Translate(sql);
    if (!t.ok) return d->Fail(t.error);
    if (!t.makeTableTarget.isEmpty())
        return d->Fail({kErrStatement, "A make-table statement returns no rows."});
    Error e;
    d->attachments = std::make_unique<Attachments>(s);
    if (d->attachments->Attach(t, &e) || d->st.Prepare(s.db, t.sql, &e) ||
        BindAll(d->st.get(), params, 1, &e))
        return d->Fail(e);
    sqlite3_stmt* st = d->st.get();
    const int n = sqlite3_column_count(st);
    if (n == 0) return d->Fail({kErrStatement, "The statement returns no rows."});
    for (int c = 0; c < n; ++c) {
        d->kinds.push_back(KindOfDecl(sqlite3_column_decltype(st, c)));
        d->names << QString::fromUtf8(sqlite3_column_name(st, c));
    }
    return 0;
}

bool Reader::Next() {
    d->onRow = false;
    sqlite3_stmt* st = d->st.get();
    if (!st || d->done || d->err.number != 0) return false; // a statement that failed to open never runs
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return d->onRow = true;
    d->done = true;
    if (rc != SQLITE_DONE) d->Fail(SqliteError(d->con->Handle(), rc));
    return false;
}

int Reader::FieldCount() const {
    return int(d->kinds.size());
}

int Reader::FieldIndex(const QString& name) const {
    for (int c = 0; c < d->names.size(); ++c)
        if (d->names[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant Reader::Value(int index) const {
    sqlite3_value* v = d->Cell(index);
    return v ? ValueOf(v, d->kinds[size_t(index)]) : QVariant();
}

QByteArrayView Reader::Utf8(int index) const {
    sqlite3_value* v = d->Cell(index);
    if (!v || sqlite3_value_type(v) != SQLITE_TEXT) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QByteArrayView(p, sqlite3_value_bytes(v)) : QByteArrayView("", 0);
}

bool Reader::Number(int index, double* out) const {
    sqlite3_value* v = d->NumberCell(index);
    if (!v) return false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    default:
        return false;
    }
}

bool Reader::Whole(int index, qint64* out) const {
    sqlite3_value* v = d->NumberCell(index);
    if (!v || sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    *out = sqlite3_value_int64(v);
    return true;
}

void Reader::Fields(int first, int count, Field* out) const {
    // The statement and the row's width are read once: each call into SQLite would make them read again.
    static_assert(int(Field::Plain) == int(ValueKind::Plain) && int(Field::YesNo) == int(ValueKind::Bit) &&
                  int(Field::Date) == int(ValueKind::Date));
    sqlite3_stmt* st = d->st.get();
    const ValueKind* kinds = d->kinds.data();
    const int width = d->onRow ? int(d->kinds.size()) : 0;
    for (int c = first; c < first + count; ++c, ++out) {
        Field& f = *out;
        if (c < 0 || c >= width) {
            f = Field();
            continue;
        }
        sqlite3_value* v = sqlite3_column_value(st, c);
        f.kind = Field::Kind(kinds[c]);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            f.type = Field::Integer;
            f.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            f.type = Field::Real;
            f.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            f.type = Field::Text;
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            f.text = p ? QByteArrayView(p, sqlite3_value_bytes(v)) : QByteArrayView("", 0);
            break;
        }
        case SQLITE_BLOB:
            f.type = Field::Blob;
            break;
        default:
            f.type = Field::Null;
            break;
        }
    }
}

void Reader::Types(int first, int count, Field::Type* out) const {
    // SQLite's storage classes (1 to 5) as Field's types.
    static constexpr Field::Type kTypes[8] = {Field::Null, Field::Integer, Field::Real, Field::Text,
                                              Field::Blob, Field::Null,    Field::Null, Field::Null};
    sqlite3_stmt* st = d->st.get();
    const int width = d->onRow ? int(d->kinds.size()) : 0;
    for (int c = first; c < first + count; ++c, ++out)
        *out = c >= 0 && c < width ? kTypes[sqlite3_column_type(st, c) & 7] : Field::Null;
}

const Error& Reader::LastError() const {
    return d->err;
}

} // namespace jet
