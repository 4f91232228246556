// What a file is, asked before an open: each kind known by its tables, another kind named, and a file that
// is empty or no database refused before a compaction writes anything.

#include "DamageSupport.h"
#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "create_fixture.h"
#include "db/CompactDocument.h"
#include "db/OpenCheck.h"
#include "db/clsDBManagement.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/SoundCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {

using testsupport::Exec;

struct Made {
    FileKind kind;
    const char* name;
    QString path;
};

class OpenCheck : public ::testing::Test {
protected:
    void SetUp() override {
        savedDataFolder = DataFolder;
        DataFolder = dir.path() + "/";
    }
    void TearDown() override { DataFolder = savedDataFolder; }

    // A file of each kind, with the tables that make it so.
    QList<Made> EachKind() {
        const QString library = dir.file("walls.dvl"), templ = dir.file("a4.dvt");
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(library), 0);
        EXPECT_TRUE(testsupport::MadeEmptyTemplate(templ));
        const auto made = [&](const char* name, std::initializer_list<const char*> statements) {
            const QString path = dir.file(name);
            EXPECT_EQ(CreateJetDatabase(path), 0);
            jet::ConnectionPtr con = testsupport::Open(path);
            for (const char* sql : statements)
                Exec(con, sql);
            con->Close();
            return path;
        };
        return {
            {FileKind::DescriptionLibrary, "a description library", library},
            {FileKind::PrinterTemplate, "a printer template", templ},
            {FileKind::SteelTable, "the steel table",
             made("steel01.dvl",
                  {"CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, PrimaryCode TEXT(20), "
                   "Description TEXT(255), Factor DOUBLE)"})},
            {FileKind::Bill, "a bill",
             made("job.dvp",
                  {"CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, [Primary Code] TEXT(50), "
                   "Quantity TEXT(30))",
                   "CREATE TABLE tblCalculations (ItemID COUNTER PRIMARY KEY)"})},
            {FileKind::PriceBook, "a price book",
             made("book.dvr",
                  {"CREATE TABLE tblResources (ResID COUNTER PRIMARY KEY, Description TEXT(255))"})},
            {FileKind::Configuration, "a configuration database",
             made("config.dvc", {"CREATE TABLE tblBillFonts (ItemID COUNTER PRIMARY KEY, [Level] INTEGER)"})},
        };
    }

    testsupport::TempDir dir;
    QString savedDataFolder;
};

jet::Error KindRefusal(const QString& path, FileKind expected) {
    jet::ConnectionPtr con = testsupport::Open(path);
    const jet::Error refusal = FileKindRefusal(con, path, expected);
    con->Close();
    return refusal;
}

// Each file opens as its own kind and as any, and is refused as every other kind in words naming both.
TEST_F(OpenCheck, EachKindIsKnownByItsTablesAndAnotherKindIsNamed) {
    const QList<Made> kinds = EachKind();
    for (const Made& file : kinds) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(KindRefusal(file.path, FileKind::Any).number, 0);
        for (const Made& expected : kinds) {
            const jet::Error refusal = KindRefusal(file.path, expected.kind);
            if (expected.kind == file.kind) {
                EXPECT_EQ(refusal.number, 0) << refusal.description.toStdString();
                continue;
            }
            EXPECT_TRUE(IsRefusedFile(refusal)) << expected.name;
            EXPECT_TRUE(refusal.description.startsWith(file.path + " is " + file.name + ", not " +
                                                       expected.name +
                                                       ". Dunvary has left the file as it was"))
                << refusal.description.toStdString();
        }
    }
    // Tables of no kind Dunvary makes now are left to the open, which names what it misses.
    const QString other = dir.file("other.dvl");
    ASSERT_EQ(CreateJetDatabase(other), 0);
    EXPECT_TRUE(IsRefusedFile(KindRefusal(other, FileKind::DescriptionLibrary)));
    EXPECT_TRUE(KindRefusal(other, FileKind::DescriptionLibrary)
                    .description.startsWith(other + " is an empty database: it holds none of the tables of "
                                                    "a description library."));
    Exec(testsupport::Open(other), "CREATE TABLE Notes (Remark TEXT(50))");
    EXPECT_EQ(KindRefusal(other, FileKind::DescriptionLibrary).number, 0);
}

// The whole check hands a sound file's connection to its caller, which the next open of the file shares;
// a refused file is left closed, held by nothing.
TEST_F(OpenCheck, OnlyASoundFilesCheckedConnectionIsHandedOn) {
    const QList<Made> kinds = EachKind();
    const QString templ = kinds[1].path, library = kinds[0].path;
    jet::ConnectionPtr checked;
    ASSERT_EQ(SoundFileRefusal(templ, FileKind::PrinterTemplate, &checked).number, 0);
    ASSERT_TRUE(checked && checked->IsOpen());
    jet::ConnectionPtr reading = jet::Connection::Create();
    ASSERT_EQ(reading->OpenReadOnly(templ), 0);
    EXPECT_EQ(reading->Handle(), checked->Handle());
    checked.reset();
    EXPECT_TRUE(jet::detail::IsOpenHere(templ));
    reading->Close();
    EXPECT_FALSE(jet::detail::IsOpenHere(templ));

    EXPECT_TRUE(IsRefusedFile(SoundFileRefusal(library, FileKind::PrinterTemplate, &checked)));
    EXPECT_EQ(checked, nullptr);
    EXPECT_FALSE(jet::detail::IsOpenHere(library));
}

// An empty file, one cut short within its header and one that is no database are refused by their first
// bytes: a compaction writes nothing into them nor beside them, and reports no success.
TEST_F(OpenCheck, AFileRefusedByItsFirstBytesIsNeverCompacted) {
    const QString path = dir.file("job.dvp");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* said;
    };
    const Case cases[] = {
        {"empty", {}, " is empty: it holds 0 of the 512 or more bytes of any file Dunvary can open."},
        {"cut short in its header", "SQLite format", " is damaged: it has been cut short."},
        {"text", QByteArray(600, 'x'), " is damaged: it is not a file Dunvary can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(IsRefusedFile(FileHeadRefusal(path)));
        const jet::Error outcome = CompactDocument(path);
        EXPECT_TRUE(IsRefusedFile(outcome));
        EXPECT_TRUE(outcome.description.startsWith(path + c.said)) << outcome.description.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
        EXPECT_FALSE(QDir(dir.path() + "/Backups").exists());
        EXPECT_EQ(QDir(dir.path()).entryList({".*dvcompact*"}, QDir::Files | QDir::Hidden).size(), 0);
    }
}

// Whole, one byte short, 100 bytes short and half: the head check passes a file only at its whole length.
TEST_F(OpenCheck, AFileCutShortByAnyAmountIsRefusedByItsHead) {
    const QString path = dir.file("job.dvp");
    ASSERT_EQ(CreateJetDatabase(path), 0);
    Exec(testsupport::Open(path), "CREATE TABLE Notes (ID COUNTER PRIMARY KEY, [Note] TEXT(255))");
    Exec(testsupport::Open(path), "INSERT INTO Notes ([Note]) VALUES ('" + QString(3000, 'n') + "')");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    ASSERT_GT(whole.size(), 4096);
    struct Case {
        const char* what;
        qint64 size;
        bool refused;
    };
    const Case cases[] = {
        {"whole", whole.size(), false},
        {"one byte short", whole.size() - 1, true},
        {"100 bytes short", whole.size() - 100, true},
        {"half", whole.size() / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(c.size));
        file.close();
        const jet::Error head = FileHeadRefusal(path);
        EXPECT_EQ(IsRefusedFile(head), c.refused) << head.description.toStdString();
        if (c.refused) {
            EXPECT_TRUE(head.description.startsWith(path + QString(" is damaged: it has been cut short: it "
                                                                   "holds %1 of its %2 bytes.")
                                                               .arg(c.size)
                                                               .arg(whole.size())))
                << head.description.toStdString();
        }
    }
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A bill and a description library made by the program's creators, with rows in every table the damage
// below reaches.
class DamagedDocument : public OpenCheck {
protected:
    void SetUp() override {
        OpenCheck::SetUp();
        createfx::UseConfigCopy(dir.path());
    }
    QString MakeBill() {
        const QString path = dir.file("job.dvp");
        EXPECT_EQ(clsDBManagement().CreateBill(path), 0);
        Fill(path, {"INSERT INTO tblMainData (ItemID, [Primary Code], Description) SELECT i, 'A' || i, "
                    "'Item ' || i FROM n WHERE i <= 40",
                    "INSERT INTO tblCalculations (DimID, ItemID, A, TimesIn, LinkD) SELECT i, i % 40 + 1, i, "
                    "'1', i % 3 FROM n WHERE i <= 3",
                    "INSERT INTO tblRates (ItemID, BillID, Description, NetRate) SELECT i, i % 40 + 1, "
                    "'Rate ' || i, i FROM n WHERE i <= 60"});
        return path;
    }
    QString MakeLibrary() {
        const QString path = dir.file("walls.dvl");
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(path), 0);
        Fill(path,
             {"INSERT INTO tblMainData (ItemID, [Primary Code], Description) SELECT i, 'A' || i, "
              "'Item ' || i FROM n WHERE i <= 40",
              "INSERT INTO tblRates (ItemID, BillID, Description, NetRate) SELECT i, i, 'Rate ' || i, i "
              "FROM n WHERE i <= 3"});
        return path;
    }
    // Rows written straight through SQLite, `n` counting from 1 to 100.
    static void Fill(const QString& path, std::initializer_list<const char*> inserts) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        for (const char* insert : inserts) {
            const QByteArray sql =
                QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) ") +
                insert;
            EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << insert << ": " << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }
    // The first page of `table`, a leaf that holds all its rows, read back as an empty page.
    static void EmptyTheLeaf(const QString& path, const char* table, int rows) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                          "sqlite_master WHERE name = '") +
                               table + "'";
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const qint64 root = sqlite3_column_int64(st, 0), pageSize = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 at = (root - 1) * pageSize + (root == 1 ? 100 : 0);
        ASSERT_TRUE(file.seek(at));
        const QByteArray head = file.read(8);
        ASSERT_EQ(head[0], char(13)) << "a leaf of a table";
        ASSERT_EQ((uchar(head[3]) << 8) | uchar(head[4]), rows);
        QByteArray empty(8, '\0');
        empty[0] = char(13);
        empty[5] = char((pageSize >> 8) & 0xff);
        empty[6] = char(pageSize & 0xff);
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(empty), 8);
    }
    // No work copy of a compaction is left beside the file.
    void ExpectNoWorkCopy() const {
        EXPECT_EQ(QDir(dir.path()).entryList({".*dvcompact*"}, QDir::Files | QDir::Hidden).size(), 0);
    }
};

// A table that lost every row while its index still names them (its one leaf page rewritten as an empty
// page): the bill's dimension rows, the library's rate lines. SQLite's quick check passes such a file, and a
// compacted copy of it holds an empty table with empty indexes; the open refuses it as damaged, in words,
// and leaves it and its backup byte for byte.
TEST_F(DamagedDocument, ATableThatLostItsRowsIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<QString()> make;
        FileKind kind;
        const char* table;
    };
    const Case cases[] = {
        {"the bill's dimension rows", [&] { return MakeBill(); }, FileKind::Bill, "tblCalculations"},
        {"the library's rate lines", [&] { return MakeLibrary(); }, FileKind::DescriptionLibrary, "tblRates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        ASSERT_EQ(CompactDocument(path, c.kind).number, 0); // the backup the refusal names
        const QString backup = DataFolder + "Backups/" + QFileInfo(path).completeBaseName() + "_backup." +
                               QFileInfo(path).suffix();
        const QByteArray backupBytes = FileBytes(backup);
        ASSERT_FALSE(backupBytes.isEmpty());
        ASSERT_NO_FATAL_FAILURE(EmptyTheLeaf(path, c.table, 3));
        ASSERT_TRUE(
            damagefx::IntegrityCheck(path).startsWith("wrong # of entries in index ix_" + QString(c.table)))
            << damagefx::IntegrityCheck(path).toStdString();
        const QByteArray damaged = FileBytes(path);

        const jet::Error outcome = CompactDocument(path, c.kind);
        EXPECT_TRUE(IsRefusedFile(outcome)) << outcome.description.toStdString();
        EXPECT_TRUE(outcome.description.startsWith(path + " is damaged: its index ix_" + c.table))
            << outcome.description.toStdString();
        EXPECT_TRUE(outcome.description.contains("does not match the rows of its table"));
        EXPECT_TRUE(outcome.description.contains("Restore the backup Dunvary made of it when it last opened "
                                                 "it, " +
                                                 backup))
            << outcome.description.toStdString();
        EXPECT_EQ(FileBytes(path), damaged);
        EXPECT_EQ(FileBytes(backup), backupBytes);
        ExpectNoWorkCopy();
    }
}

// Bills and libraries damaged at random from a fixed seed, 20 of each kind of damage that SQLite's own full
// check refuses (a page lost, a cell pointer, a byte, a leaf page emptied): each is refused by the open as
// damaged and left as it was.
TEST_F(DamagedDocument, EveryDamageSqliteRefusesIsRefused) {
    std::mt19937 random(20261217);
    for (const bool bill : {true, false}) {
        SCOPED_TRACE(bill ? "a bill" : "a library");
        const QString path = bill ? MakeBill() : MakeLibrary();
        const FileKind kind = bill ? FileKind::Bill : FileKind::DescriptionLibrary;
        const QByteArray sound = FileBytes(path);
        ASSERT_EQ(damagefx::IntegrityCheck(path), "ok");
        const char* const kinds[] = {"a page", "a cell pointer", "a byte", "a leaf emptied"};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(kinds[k]);
            int refusedBySqlite = 0;
            for (int copy = 0; copy < 400 && refusedBySqlite < 20; ++copy) {
                damagefx::RandomDamage damage(sound, random);
                const QByteArray damaged = k == 0   ? damage.Page()
                                           : k == 1 ? damage.CellPointer()
                                           : k == 2 ? damage.Byte()
                                                    : damage.EmptiedLeaf();
                {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    ASSERT_EQ(file.write(damaged), damaged.size());
                }
                const QString sqliteSays = damagefx::IntegrityCheck(path);
                const jet::Error outcome = CompactDocument(path, kind);
                if (sqliteSays == "ok") continue;
                ++refusedBySqlite;
                EXPECT_TRUE(IsRefusedFile(outcome))
                    << "copy " << copy << ", SQLite says: " << sqliteSays.toStdString() << "\n"
                    << outcome.description.toStdString();
                if (outcome.number != 0) {
                    EXPECT_EQ(FileBytes(path), damaged);
                }
            }
            EXPECT_EQ(refusedBySqlite, 20);
        }
        ExpectNoWorkCopy();
    }
}

// A bill large enough that its quick check runs on a connection and a thread of its own, damaged at random
// from a fixed seed as above: each damage SQLite's own full check refuses is refused as damaged, the
// bill left as it was and no work copy left beside it.
TEST_F(DamagedDocument, ALargeBillCheckedWhileItIsCopiedIsRefusedWhenDamaged) {
    const QString path = MakeBill();
    Fill(path, {"INSERT INTO tblCalculations (DimID, ItemID, A, TimesIn, Link, LinkA, Notes1) SELECT 1000 + "
                "a.i * 100 + b.i, b.i % 40 + 1, a.i, '1', b.i % 7, a.i, 'Note ' || b.i FROM n a, n b WHERE "
                "a.i <= 60"});
    ASSERT_GE(QFileInfo(path).size(), jet::kQuickCheckBesideFrom);
    ASSERT_EQ(CompactDocument(path, FileKind::Bill).number, 0);
    const QByteArray sound = FileBytes(path);
    std::mt19937 random(20261218);
    int refusedBySqlite = 0;
    for (int copy = 0; copy < 200 && refusedBySqlite < 16; ++copy) {
        damagefx::RandomDamage damage(sound, random);
        const QByteArray damaged = copy % 4 == 0   ? damage.Page()
                                   : copy % 4 == 1 ? damage.CellPointer()
                                   : copy % 4 == 2 ? damage.Byte()
                                                   : damage.EmptiedLeaf();
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }
        const QString sqliteSays = damagefx::IntegrityCheck(path);
        const jet::Error outcome = CompactDocument(path, FileKind::Bill);
        if (sqliteSays == "ok") continue;
        ++refusedBySqlite;
        EXPECT_TRUE(IsRefusedFile(outcome))
            << "copy " << copy << ", SQLite says: " << sqliteSays.toStdString() << "\n"
            << outcome.description.toStdString();
        EXPECT_EQ(FileBytes(path), damaged);
    }
    EXPECT_EQ(refusedBySqlite, 16);
    ExpectNoWorkCopy();
}

// A sound bill opened while the engine's memory runs short, wherever it does, by each open that checks it
// (a document's compaction, Print's check of a file it only reads): never called damaged, nor given the
// advice to restore a backup; where the check is what ran short, the words say that it could not finish and
// that the bill is as it was, and it is byte for byte.
TEST_F(DamagedDocument, ACheckThatRunsOutOfMemoryCallsNoBillDamaged) {
    const QString path = MakeBill();
    ASSERT_EQ(CompactDocument(path, FileKind::Bill).number, 0);
    const std::pair<const char*, std::function<jet::Error()>> opens[] = {
        {"compacted", [&] { return CompactDocument(path, FileKind::Bill); }},
        {"only read", [&] { return SoundFileRefusal(path, FileKind::Bill); }},
    };
    for (const auto& [how, open] : opens) {
        SCOPED_TRACE(how);
        int unchecked = 0;
        for (sqlite3_int64 room = 64 * 1024; room <= 4 * 1024 * 1024; room += room / 4) {
            SCOPED_TRACE(room);
            const QByteArray sound = FileBytes(path);
            jet::Error outcome;
            {
                const testsupport::EngineHeapLimit limit(room);
                outcome = open();
            }
            EXPECT_FALSE(IsRefusedFile(outcome)) << outcome.description.toStdString();
            EXPECT_FALSE(outcome.description.contains("Restore")) << outcome.description.toStdString();
            if (outcome.number != kErrUnchecked) continue;
            ++unchecked;
            EXPECT_EQ(
                outcome.description,
                "Dunvary could not finish checking " + path +
                    ": there was not enough memory for it. The file is as it was: nothing was written to it, "
                    "and nothing was found wrong with it. Close other programs and open it again.");
            EXPECT_EQ(FileBytes(path), sound);
            ExpectNoWorkCopy();
        }
        EXPECT_GT(unchecked, 0);
        EXPECT_EQ(open().number, 0);
    }
}

// A sound bill of more than 256 kB compacted by the test driver with its whole address space limited (as
// `ulimit -v` limits it), at limits 256 kB apart from below the least at which it compacts the bill to above
// it: whatever runs short (the driver's start, a page SQLite's own check cannot get, a thread, the reading of
// SQLite's words), the bill is never called damaged and is left sound.
TEST_F(DamagedDocument, ABillCheckedShortOfAddressSpaceIsNeverCalledDamaged) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried";
#endif
    const QString path = MakeBill();
    Fill(path, {"INSERT INTO tblRates (BillID, Description, NetRate) SELECT a.i % 40 + 1, printf('%.200c', "
                "'r') || a.i || '/' || b.i, b.i FROM n a, n b WHERE b.i <= 12"});
    ASSERT_GT(QFileInfo(path).size(), 256 * 1024);
    ASSERT_EQ(damagefx::IntegrityCheck(path), "ok");
    const auto compact = [&](qint64 limit) {
        return testsupport::RunDvtool({"compact", path}, dir.path(), {}, {"QT_QPA_PLATFORM=offscreen"},
                                      limit);
    };
    constexpr qint64 kMB = 1024 * 1024;
    qint64 least = 0;
    for (qint64 limit = 32 * kMB; limit <= 2048 * kMB && least == 0; limit += 2 * kMB)
        if (compact(limit).out == "0\n") least = limit;
    ASSERT_GT(least, 0) << "the driver compacts the bill under no limit tried";
    for (qint64 limit = least - 6 * kMB; limit <= least + 2 * kMB; limit += 256 * 1024) {
        SCOPED_TRACE(limit);
        const testsupport::DvtoolResult said = compact(limit);
        EXPECT_FALSE(said.out.contains("damaged")) << said.out.toStdString();
        EXPECT_EQ(damagefx::IntegrityCheck(path), "ok");
    }
}

// Texts that NOCASE ties at an embedded NUL ('a', NUL, 'y' and 'A', NUL, 'x': SQLite compares no further,
// and keeps such entries in rowid order) in an index of a bill, a price book and the configuration: each
// file is sound to SQLite and opens, compacted or only read.
TEST_F(DamagedDocument, TextsTiedAtANulInANoCaseIndexOpen) {
    const QString book = dir.file("book.dvr");
    ASSERT_TRUE(QFile::copy(QFileInfo(testsupport::SeedConfig()).dir().filePath("resource.dvr"), book));
    QFile(book).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    struct Case {
        const char* what;
        QString path;
        FileKind kind;
        const char* rows;  // written with `n` counting from 1
        const char* index; // then made over them
    };
    const Case cases[] = {
        {"a bill", MakeBill(), FileKind::Bill,
         "UPDATE tblMainData SET [Primary Code] = CASE ItemID % 3 WHEN 0 THEN 'a' || char(0) || 'y' WHEN 1 "
         "THEN 'A' || char(0) || 'x' ELSE 'a' || char(0) || 'xy' END",
         "CREATE INDEX IF NOT EXISTS ix_tblMainData_Codes ON tblMainData ([Primary Code])"},
        {"a price book", book, FileKind::PriceBook,
         "INSERT INTO tblResources (Cat1, Cat2, Cat3, Description) SELECT CASE i % 2 WHEN 0 THEN 'a' || "
         "char(0) || 'y' ELSE 'a' || char(0) || 'x' END, 'b', 'c', 'Resource ' || i FROM n WHERE i <= 20",
         "CREATE INDEX ix_tblResources_Cats ON tblResources (Cat1, Cat2, Cat3)"},
        {"the configuration", ConfigFolder + ConfigDbName, FileKind::Configuration,
         "INSERT INTO tblBillFonts (Level, Font, Size) VALUES (90, 'a' || char(0) || 'y', 10), (91, 'a' || "
         "char(0) || 'x', 10)",
         "CREATE INDEX ix_tblBillFonts_Font ON tblBillFonts (Font)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.path, {c.rows});
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(c.path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.index, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        ASSERT_EQ(damagefx::IntegrityCheck(c.path), "ok");
        EXPECT_EQ(SoundFileRefusal(c.path, c.kind).description, "");
        EXPECT_EQ(CompactDocument(c.path, c.kind).description, "");
    }
}

} // namespace
