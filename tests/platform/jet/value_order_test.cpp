// The two places that order values themselves instead of asking SQLite, tried against SQLite over random
// tables: the row store laying out a whole table by its columns, and the open's check of an index's order.
// A fixed set of seeds runs here; DV_ORDER_TABLES=100000 runs that many tables of each by hand.

#include "JetFixture.h"
#include "platform/jet/SoundCheck.h"

#include <QFile>

#include <cstdlib>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The number of random tables each test tries.
int Tables() {
    const int asked = qEnvironmentVariableIntValue("DV_ORDER_TABLES");
    return asked > 0 ? asked : 300;
}

// A value as SQLite stores it.
struct Value {
    int type = SQLITE_NULL;
    qint64 whole = 0;
    double real = 0;
    std::string bytes;
};

// Values drawn where SQLite's order is easiest to get wrong: whole numbers and reals at the edges of a
// double's precision and of 64 bits, equal numbers of both kinds, -0.0, texts and blobs alike in their first
// eight bytes, in either case, holding NULs and bytes that are not UTF-8, empty ones.
class Draw {
public:
    explicit Draw(unsigned seed) : random_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    Value Any() {
        static const qint64 kWholes[] = {0,
                                         1,
                                         -1,
                                         2,
                                         (qint64(1) << 53) - 1,
                                         qint64(1) << 53,
                                         (qint64(1) << 53) + 1,
                                         -(qint64(1) << 53) - 1,
                                         std::numeric_limits<qint64>::max(),
                                         std::numeric_limits<qint64>::max() - 1,
                                         std::numeric_limits<qint64>::min(),
                                         std::numeric_limits<qint64>::min() + 1};
        static const double kReals[] = {0.0,
                                        -0.0,
                                        0.5,
                                        1.0,
                                        -1.0,
                                        2.0,
                                        1e308,
                                        -1e308,
                                        9007199254740992.0,
                                        9007199254740994.0,
                                        -9007199254740992.0,
                                        9223372036854775808.0,
                                        9223372036854774784.0,
                                        -9223372036854775808.0,
                                        4.9e-324};
        Value v;
        switch (Below(10)) {
        case 0:
            return v;
        case 1:
        case 2:
            v.type = SQLITE_INTEGER;
            v.whole = kWholes[Below(int(std::size(kWholes)))];
            return v;
        case 3:
        case 4:
            v.type = SQLITE_FLOAT;
            v.real = kReals[Below(int(std::size(kReals)))];
            return v;
        case 5:
        case 6:
        case 7:
            v.type = SQLITE_TEXT;
            v.bytes = Bytes();
            return v;
        default:
            v.type = SQLITE_BLOB;
            v.bytes = Bytes();
            return v;
        }
    }

    const char* Collation(bool withRTrim) {
        static const char* const kNames[] = {"BINARY", "NOCASE", "RTRIM"};
        return kNames[Below(withRTrim ? 3 : 2)];
    }

private:
    std::string Bytes() {
        static const std::string kHeads[] = {"", "abcdefgh", "ABCDEFGH", std::string("a\0", 2), "A", "b "};
        static const char kTail[] = {'a', 'A', 'b', 'B', 'z', 'Z', '\0', ' ', '\x80', '\xc3', '\xa9', '\xff'};
        std::string s = kHeads[Below(int(std::size(kHeads)))];
        for (int n = Below(12); n > 0; --n)
            s += kTail[Below(int(std::size(kTail)))];
        return s;
    }

    std::mt19937 random_;
};

void Bind(sqlite3_stmt* st, int at, const Value& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(st, at, v.whole);
        return;
    case SQLITE_FLOAT:
        sqlite3_bind_double(st, at, v.real);
        return;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, at, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        return;
    case SQLITE_BLOB:
        sqlite3_bind_zeroblob(st, at, 0); // an empty blob, not a Null, when it has no bytes
        if (!v.bytes.empty())
            sqlite3_bind_blob(st, at, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        return;
    default:
        sqlite3_bind_null(st, at);
    }
}

// A value written as an SQL literal, to make a failing table a fixture.
std::string Literal(const Value& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        return std::to_string(v.whole);
    case SQLITE_FLOAT: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v.real);
        return std::string(text) + (std::signbit(v.real) && v.real == 0 ? " /* -0.0 */" : "");
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        std::string hex = "x'";
        for (const unsigned char c : v.bytes) {
            static const char kDigits[] = "0123456789abcdef";
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        hex += '\'';
        return v.type == SQLITE_TEXT ? "CAST(" + hex + " AS TEXT)" : hex;
    }
    default:
        return "NULL";
    }
}

// A random table t (id INTEGER PRIMARY KEY, c0, c1, c2) of up to 40 rows, each column declared under
// `collations`, written on `db`; its rows as SQL for a failure's message.
std::string MakeTable(sqlite3* db, Draw& draw, const std::vector<std::string>& collations) {
    std::string make = "DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER PRIMARY KEY";
    for (size_t c = 0; c < collations.size(); ++c)
        make += ", c" + std::to_string(c) + (collations[c].empty() ? "" : " COLLATE " + collations[c]);
    make += ")";
    EXPECT_EQ(sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string rows = make + ";\n";
    sqlite3_stmt* insert = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t (c0, c1, c2) VALUES (?, ?, ?)", -1, &insert, nullptr),
              SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int r = draw.Below(41); r > 0; --r) {
        std::string values;
        for (int c = 1; c <= 3; ++c) {
            const Value v = draw.Any();
            Bind(insert, c, v);
            values += (c > 1 ? ", " : "") + Literal(v);
        }
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_reset(insert);
        rows += "INSERT INTO t (c0, c1, c2) VALUES (" + values + ");\n";
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    return rows;
}

// The rowids (the first column) a statement gives, in its order.
std::vector<qint64> Rowids(sqlite3* db, const std::string& sql) {
    std::vector<qint64> ids;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

// One to three of the columns, in a random order.
std::vector<int> RandomColumns(Draw& draw) {
    std::vector<int> columns{0, 1, 2};
    for (int i = 0; i < 3; ++i)
        std::swap(columns[size_t(i)], columns[size_t(i + draw.Below(3 - i))]);
    columns.resize(size_t(1 + draw.Below(3)));
    return columns;
}

// The terms of an order by `columns`, each ascending, descending or neither, under a collation of its own
// when `collate`.
std::string RandomTerms(Draw& draw, const std::vector<int>& columns, bool collate) {
    std::string terms;
    for (const int c : columns) {
        terms += (terms.empty() ? "c" : ", c") + std::to_string(c);
        if (collate) terms += std::string(" COLLATE ") + draw.Collation(true);
        if (const int dir = draw.Below(3); dir > 0) terms += dir == 1 ? " ASC" : " DESC";
    }
    return terms;
}

using ValueOrder = JetTest;

// Every row of a random table laid out by one to three of its columns, as the program's recordsets lay out
// a whole table: the rows come as SQLite's own ORDER BY gives them, row for row, whether the order ties
// rows (which SQLite then places itself) or not.
TEST_F(ValueOrder, TheRowStoreLaysRowsOutAsSqliteOrdersThem) {
    sqlite3* db = con->Handle();
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    const int tables = Tables();
    for (int seed = 1; seed <= tables; ++seed) {
        Draw draw{unsigned(seed)};
        std::vector<std::string> collations;
        for (int c = 0; c < 3; ++c)
            collations.push_back(draw.Collation(false));
        const std::string rows = MakeTable(db, draw, collations);
        std::string order = RandomTerms(draw, RandomColumns(draw), false);
        if (draw.Below(2)) order += draw.Below(2) ? ", id" : ", id DESC";
        const std::string orderSql = "SELECT rowid FROM t ORDER BY " + order;
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->OpenInOrder("SELECT * FROM t", QString::fromStdString(orderSql), con), 0)
            << rs->LastError().description.toStdString();
        std::vector<qint64> laidOut;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            laidOut.push_back(rs->Value("id").toLongLong());
        rs->Close();
        ASSERT_EQ(laidOut, Rowids(db, orderSql)) << "seed " << seed << ": " << orderSql << "\n" << rows;
    }
}

// A random index over one to three columns of a random table, made by SQLite under one order and then
// declared, without its entries moving, under other collations and directions (or the same): the check finds
// it sound exactly when its entries stand as SQLite's own ORDER BY over its declared key (then the rowid)
// lays the rows out.
TEST(ValueOrderCheck, TheCheckFindsAnIndexInOrderExactlyWhenSqliteDoes) {
    testsupport::TempDir dir;
    const QString path = dir.file("check.db");
    const QByteArray file = QFile::encodeName(path);
    const int tables = Tables();
    int sound = 0;
    for (int seed = 1; seed <= tables; ++seed) {
        Draw draw(unsigned(seed) * 7919u);
        const std::vector<int> columns = RandomColumns(draw);
        const std::string madeKey = RandomTerms(draw, columns, true);
        // Declared as made half the time: SQLite's own index is always in its order.
        const std::string declaredKey = draw.Below(2) ? madeKey : RandomTerms(draw, columns, true);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
        const std::string rows = MakeTable(db, draw, {"", "", ""});
        const std::string index = "CREATE INDEX ix ON t (" + madeKey + ")";
        ASSERT_EQ(sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << index;
        const std::string restate =
            "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX "
            "ix ON t (" +
            declaredKey + ")' WHERE name = 'ix'; PRAGMA writable_schema = OFF";
        ASSERT_EQ(sqlite3_exec(db, restate.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        const jet::Soundness found = jet::CheckSoundness(con);
        const bool inOrder =
            Rowids(con->Handle(), "SELECT rowid FROM t INDEXED BY ix") ==
            Rowids(con->Handle(), "SELECT rowid FROM t NOT INDEXED ORDER BY " + declaredKey + ", rowid");
        con->Close();
        EXPECT_NE(found.verdict, jet::Soundness::Unfinished) << found.words.toStdString();
        ASSERT_EQ(found.verdict == jet::Soundness::Sound, inOrder)
            << "seed " << seed << ": made as (" << madeKey << "), declared as (" << declaredKey
            << "); the check says: " << found.words.toStdString() << "\n"
            << rows;
        sound += inOrder;
    }
    // Both answers were tried.
    EXPECT_GT(sound, 0);
    EXPECT_LT(sound, tables);
}

} // namespace
