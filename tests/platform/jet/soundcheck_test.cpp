// Whether a file's indexes agree with its rows: the check that stands between a compacted copy and the
// document it replaces.

#include "DbTestSupport.h"
#include "JetFixture.h"
#include "platform/jet/SoundCheck.h"

#include <QFile>

#include <limits>

#include <sqlite3.h>

namespace {

// How a case is checked: the quick check on the connection itself (as a small file is checked) or beside the
// index match, on a connection and a thread of its own (as a large file is checked); the match on the
// caller's connection, or aside on one of its own too (as the compaction checks a file larger than its
// connection's cache while it copies).
struct CheckMode {
    qint64 besideFrom;
    bool aside;
};

// Each case runs in every mode.
class SoundCheck : public JetTest, public ::testing::WithParamInterface<CheckMode> {
protected:
    void SetUp() override {
        JetTest::SetUp();
        con->Close();
        Raw({"CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, r REAL, b TEXT COLLATE NOCASE, g INTEGER, x "
             "BLOB)",
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
             "INSERT INTO t SELECT i, i % 7, CASE WHEN i % 3 = 0 THEN NULL ELSE i / 2.0 END, 'Row ' || i, i "
             "% 5, "
             "CASE WHEN i % 2 = 0 THEN x'00ff' || i ELSE NULL END FROM n"});
    }
    // Runs statements on a connection of their own, the schema read again after each run.
    void Raw(std::initializer_list<const char*> statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        for (const char* s : statements)
            ASSERT_EQ(sqlite3_exec(db, s, nullptr, nullptr, nullptr), SQLITE_OK)
                << s << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Rewrites the stored text of an index or table, leaving its entries or rows as they are.
    void Restate(const char* name, const char* sql) {
        const QByteArray update =
            QByteArray("UPDATE sqlite_master SET sql = '") + sql + "' WHERE name = '" + name + "'";
        Raw({"PRAGMA writable_schema = ON", update.constData(), "PRAGMA writable_schema = OFF"});
    }
    static jet::Soundness Check(const jet::ConnectionPtr& con) {
        return GetParam().aside ? jet::SoundnessCheck(con, GetParam().besideFrom, 0).Result()
                                : jet::CheckSoundness(con, GetParam().besideFrom);
    }
    bool Sound(QString* fault = nullptr) {
        auto check = jet::Connection::Create();
        EXPECT_EQ(check->Open(path), 0);
        const jet::Soundness found = Check(check);
        check->Close();
        if (fault) *fault = found.words;
        return found.verdict == jet::Soundness::Sound;
    }
    // The first line of one of SQLite's own checks.
    QString SqliteSays(const char* pragma) {
        auto con = jet::Connection::Create();
        EXPECT_EQ(con->Open(path), 0);
        auto rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(pragma, con, true), 0);
        const QString said = rs->Value(0).toString();
        rs->Close();
        con->Close();
        return said;
    }
};

// Whole numbers and reals, text under another collation, blobs and NULLs in plain, unique and many-column
// indexes, beside the indexes only SQLite's own check reads (on expressions, on part of the rows, of a table
// without rowids): all sound.
TEST_P(SoundCheck, AgreeingIndexesOfEveryKindAreSound) {
    Raw({"CREATE INDEX ixA ON t (a)", "CREATE INDEX ixRB ON t (r DESC, b)",
         "CREATE UNIQUE INDEX uxB ON t (b COLLATE BINARY)", "CREATE INDEX ixX ON t (x, g)",
         "CREATE UNIQUE INDEX uxGA ON t (g, a, r)"});
    EXPECT_TRUE(Sound());
    Raw({"CREATE INDEX ixLower ON t (lower(b))", "CREATE INDEX ixPart ON t (a) WHERE g = 1",
         "CREATE TABLE w (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID", "CREATE INDEX ixW ON w (v)",
         "INSERT INTO w VALUES ('a', 1), ('b', 1), ('c', 2)"});
    EXPECT_TRUE(Sound());
}

// Each way an index can disagree with its rows is found: entries made from another column, rows with no
// entry, entries for rows that are gone, and a unique index holding one key twice.
TEST_P(SoundCheck, AnIndexThatDisagreesWithItsRowsIsUnsound) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> made;
        const char* index;
        const char* restated; // the index's text once its entries are made
    };
    const Case cases[] = {
        {"entries from another column", {"CREATE INDEX ix ON t (a)"}, "ix", "CREATE INDEX ix ON t (g)"},
        {"text entries under another name", {"CREATE INDEX ix ON t (b)"}, "ix", "CREATE INDEX ix ON t (x)"},
        {"rows without an entry",
         {"CREATE INDEX ix ON t (a) WHERE id > 10"},
         "ix",
         "CREATE INDEX ix ON t (a)"},
        {"a unique index holding a key twice",
         {"CREATE INDEX ix ON t (g)"},
         "ix",
         "CREATE UNIQUE INDEX ix ON t (g)"},
    };
    // Beside an agreeing index of the same table made before it or after: the indexes of a table are not
    // all matched on one connection.
    for (const bool otherFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(otherFirst ? ", another index made first" : ", made first"));
            Raw({"DROP INDEX IF EXISTS ix", "DROP INDEX IF EXISTS ixOther"});
            if (otherFirst) Raw({"CREATE INDEX ixOther ON t (g, b)"});
            Raw(c.made);
            if (!otherFirst) Raw({"CREATE INDEX ixOther ON t (g, b)"});
            EXPECT_TRUE(Sound());
            Restate(c.index, c.restated);
            EXPECT_FALSE(Sound());
        }
    }
    Raw({"DROP INDEX ixOther"});
    // Entries for rows that are gone: the rows deleted while the index said it held only others.
    Raw({"DROP INDEX IF EXISTS ix", "CREATE INDEX ix ON t (a)"});
    Restate("ix", "CREATE INDEX ix ON t (a) WHERE id > 40");
    Raw({"DELETE FROM t WHERE id <= 10"});
    Restate("ix", "CREATE INDEX ix ON t (a)");
    EXPECT_FALSE(Sound());
}

// An index whose entries stand out of its order (under its collation and direction, over every key
// column) is unsound, as SQLite's own check finds it: a search through it misses rows. So is a unique index
// holding one key twice under its collation.
TEST_P(SoundCheck, AnIndexOutOfItsOrderIsUnsound) {
    Raw({"CREATE TABLE c (id INTEGER PRIMARY KEY, k TEXT)",
         "INSERT INTO c (k) VALUES ('apple'), ('Banana'), ('cherry'), ('Date'), ('elder'), ('APPLE')"});
    struct Case {
        const char* what;
        const char* made;
        const char* restated; // null: two entries swapped in the page instead
    };
    const Case cases[] = {
        {"two entries swapped in the leaf page", "CREATE INDEX ix ON t (a)", nullptr},
        {"stored as descending, made ascending", "CREATE INDEX ix ON t (a)", "CREATE INDEX ix ON t (a DESC)"},
        {"stored under NOCASE, made under BINARY", "CREATE INDEX ix ON c (k COLLATE BINARY)",
         "CREATE INDEX ix ON c (k COLLATE NOCASE)"},
        {"second key column from another column", "CREATE INDEX ix ON t (g, r)",
         "CREATE INDEX ix ON t (g, a)"},
        {"second key column in the other direction", "CREATE INDEX ix ON t (g, a DESC)",
         "CREATE INDEX ix ON t (g, a)"},
        {"unique under NOCASE, one key in two cases", "CREATE INDEX ix ON c (k COLLATE NOCASE)",
         "CREATE UNIQUE INDEX ix ON c (k COLLATE NOCASE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw({"DROP INDEX IF EXISTS ix", c.made});
        ASSERT_TRUE(Sound());
        if (c.restated)
            Restate("ix", c.restated);
        else
            ASSERT_NO_FATAL_FAILURE(testsupport::SwapFirstAndLastEntries(path, "ix"));
        ASSERT_NE(SqliteSays("PRAGMA integrity_check"), "ok") << "the fixture is damaged as SQLite sees it";
        QString fault;
        EXPECT_FALSE(Sound(&fault));
        EXPECT_TRUE(fault.endsWith("index ix")) << fault.toStdString();
    }
    // Only the order is damaged: SQLite's quick check passes the swapped file.
    Raw({"DROP INDEX IF EXISTS ix", "CREATE INDEX ix ON t (a)"});
    ASSERT_NO_FATAL_FAILURE(testsupport::SwapFirstAndLastEntries(path, "ix"));
    EXPECT_EQ(SqliteSays("PRAGMA quick_check"), "ok");
    EXPECT_FALSE(Sound());
}

// A table that lost every row while its index still names them (its one leaf page read back as an empty
// page): SQLite's quick check passes it, its full check does not, nor does this one.
TEST_P(SoundCheck, ATableThatLostItsRowsIsUnsound) {
    Raw({"CREATE TABLE d (id INTEGER PRIMARY KEY, link INTEGER)",
         "INSERT INTO d VALUES (1, 7), (2, 8), (3, 9)", "CREATE INDEX ixLink ON d (link)"});
    ASSERT_TRUE(Sound());
    qint64 root = 0, pageSize = 0;
    {
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->Open("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE name = 'd'",
                           con, true),
                  0);
        root = rs->Value(0).toLongLong();
        pageSize = rs->Value(1).toLongLong();
        rs->Close();
        con->Close();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize + 3));
    ASSERT_EQ(file.write(QByteArray("\0\0", 2)), 2); // no cells
    ASSERT_EQ(file.write(QByteArray(1, char(pageSize >> 8)) + char(pageSize & 0xff)), 2);
    file.close();
    ASSERT_EQ(SqliteSays("PRAGMA quick_check"), "ok");
    ASSERT_EQ(SqliteSays("PRAGMA integrity_check"), "wrong # of entries in index ixLink");
    QString fault;
    EXPECT_FALSE(Sound(&fault));
    EXPECT_EQ(fault, "wrong # of entries in index ixLink");
}

// A check that the engine's memory runs out on, wherever it does, gives no verdict on a sound file: it is
// never called damaged, and at some limits the check says that it could not finish. The memory is limited
// as a small machine would, on every allocation of the engine's.
TEST_P(SoundCheck, ACheckThatRunsOutOfMemoryGivesNoVerdict) {
    Raw({"CREATE INDEX ixA ON t (a)", "CREATE INDEX ixB ON t (b)",
         "CREATE TABLE u (id INTEGER PRIMARY KEY, note TEXT)",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO u SELECT i, printf('%.60c', 'x') || i FROM n",
         "CREATE INDEX ixNote ON u (note)"});
    ASSERT_TRUE(Sound());
    int unfinished = 0;
    for (sqlite3_int64 room = 16 * 1024; room <= 1024 * 1024; room += room / 4) {
        SCOPED_TRACE(room);
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        jet::Soundness found;
        {
            const testsupport::EngineHeapLimit limit(room);
            found = Check(con);
        }
        con->Close();
        EXPECT_NE(found.verdict, jet::Soundness::Damaged) << found.words.toStdString();
        if (found.verdict == jet::Soundness::Unfinished) {
            ++unfinished;
            EXPECT_EQ(found.words, "there was not enough memory for it");
        }
    }
    EXPECT_GT(unfinished, 0);
    EXPECT_TRUE(Sound());
}

// Faults no index shows, which only SQLite's own check finds, make a file unsound however well its indexes
// agree: a row that breaks its table's CHECK or NOT NULL, and a damaged page of a table without indexes.
TEST_P(SoundCheck, DamageNoIndexShowsIsUnsound) {
    Raw({"CREATE INDEX ixA ON t (a)"});
    const char* const kAsMade = "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, r REAL, b TEXT COLLATE "
                                "NOCASE, g INTEGER, x BLOB)";
    const char* const broken[] = {
        "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER CHECK (a < 6), r REAL, b TEXT COLLATE NOCASE, g "
        "INTEGER, x BLOB)",
        "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, r REAL NOT NULL, b TEXT COLLATE NOCASE, g "
        "INTEGER, x BLOB)"};
    for (const char* restated : broken) {
        SCOPED_TRACE(restated);
        Restate("t", restated);
        EXPECT_FALSE(Sound());
        Restate("t", kAsMade);
        EXPECT_TRUE(Sound());
    }

    Raw({"CREATE TABLE u (id INTEGER PRIMARY KEY, note TEXT)",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
         "INSERT INTO u SELECT i, printf('%.40c', 'x') FROM n"});
    ASSERT_TRUE(Sound());
    qint64 root = 0, pageSize = 0;
    {
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(con->Handle(),
                                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                     "sqlite_master WHERE name = 'u'",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        root = sqlite3_column_int64(st, 0);
        pageSize = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
        con->Close();
    }
    // The cell pointers of u's first page made to point past the page.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize + 12));
    ASSERT_EQ(file.write(QByteArray(64, '\xff')), 64);
    file.close();
    EXPECT_FALSE(Sound());
}

// While a check runs aside, the caller's connection reads (and the file's copy is made) as it would without
// it; a check given up before its verdict stops, whatever it was doing.
class SoundCheckAside : public SoundCheck {};

TEST_P(SoundCheckAside, TheCallersConnectionReadsWhileTheCheckRunsAside) {
    Raw({"CREATE INDEX ixA ON t (a)", "CREATE INDEX ixB ON t (b)"});
    auto con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    {
        jet::SoundnessCheck given(con, GetParam().besideFrom, 0); // given up at once
    }
    jet::SoundnessCheck check(con, GetParam().besideFrom, 0);
    const QString copy = path + ".copy";
    jet::Error err;
    ASSERT_EQ(jet::CompactInto(con, copy, &err), 0) << err.description.toStdString();
    auto rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT count(*) FROM t", con, true), 0);
    EXPECT_EQ(rs->Value(0).toInt(), 50);
    rs->Close();
    const jet::Soundness found = check.Result();
    EXPECT_EQ(found.verdict, jet::Soundness::Sound) << found.words.toStdString();
    EXPECT_EQ(check.Result().verdict, jet::Soundness::Sound); // asked again, the same
    con->Close();
    QFile::remove(copy);
}

INSTANTIATE_TEST_SUITE_P(OnTheConnection, SoundCheck,
                         ::testing::Values(CheckMode{std::numeric_limits<qint64>::max(), false}));
INSTANTIATE_TEST_SUITE_P(BesideTheMatch, SoundCheck, ::testing::Values(CheckMode{0, false}));
INSTANTIATE_TEST_SUITE_P(AsideOfTheCaller, SoundCheck, ::testing::Values(CheckMode{0, true}));
INSTANTIATE_TEST_SUITE_P(AsideOfTheCaller, SoundCheckAside, ::testing::Values(CheckMode{0, true}));

} // namespace
