// Compaction with a backup copy: names, the replacement of the document, and what every failure and every
// interruption leaves behind.

#include "DamageSupport.h"
#include "DbTestSupport.h"
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "platform/jet/Jet.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMessage =
    " please try running Dunvary as an administrator. Right click the Dunvary icon, choose Run "
    "as Administrator";

// A compaction that went through, or its failure in words.
::testing::AssertionResult Compacted(const jet::Error& outcome) {
    if (outcome.number == 0 && outcome.description.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << outcome.number << ": " << outcome.description.toStdString();
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The descriptions of the document's rows, in order; empty when it cannot be read.
QStringList RowDescriptions(const QString& path) {
    auto con = jet::Connection::Create();
    if (con->Open(path)) return {};
    auto rs = jet::Recordset::Create();
    QStringList rows;
    if (rs->Open("SELECT Description FROM tblMainData ORDER BY ItemID", con, true) == 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows << rs->Value(0).toString();
    rs->Close();
    con->Close();
    return rows;
}

class Compact : public ::testing::Test {
protected:
    void SetUp() override {
        settings::SetStoreFolder(dir.file("settings"));
        ASSERT_TRUE(QDir().mkpath(dir.file("data")));
        savedDataFolder = DataFolder;
        DataFolder = dir.file("data") + "/";
        ASSERT_TRUE(QDir().mkpath(dir.file("Bills")));
        doc = dir.file("Bills/Site A.dvp");
        MakeDocument(doc);
        rows = RowDescriptions(doc);
        ASSERT_EQ(rows.size(), 50);
    }
    void TearDown() override {
        SetCompactStopForTests(CompactStep::None);
        SetCompactPauseForTests({});
        DataFolder = savedDataFolder;
        settings::SetStoreFolder({});
    }

    // A document with free space in it: 200 rows written, 150 deleted.
    static void MakeDocument(const QString& path) {
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        ASSERT_EQ(con->Execute("CREATE TABLE tblMainData"), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY"), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [Description] MEMO"), 0);
        ASSERT_EQ(con->BeginTrans(), 0);
        for (int i = 1; i <= 200; ++i)
            ASSERT_EQ(con->Execute("INSERT INTO tblMainData (Description) VALUES (?)",
                                   {QString("Item %1 ").arg(i) + QString(400, 'x')}),
                      0);
        ASSERT_EQ(con->CommitTrans(), 0);
        ASSERT_EQ(con->Execute("DELETE * FROM tblMainData WHERE ItemID > 50"), 0);
        con->Close();
    }

    QString Backup(const QString& name = "Site A_backup.dvp") const {
        return dir.file("data/Backups/" + name);
    }
    QString Temp() const { return CompactWorkFileName(doc); }
    QString OlderCopy() const { return dir.file("Bills/Site A_compact.dvp"); }

    // No half-made file is left anywhere: no work copy, and no journal of one.
    void ExpectNoLeftovers() const {
        EXPECT_FALSE(QFile::exists(Temp()));
        const QStringList hidden =
            QDir(dir.file("Bills"))
                .entryList({".*", "*-journal", "*-wal", "*-shm"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(", ").toStdString();
        const QStringList parts =
            QDir(dir.file("data/Backups")).entryList({"*.part"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(parts.isEmpty()) << parts.join(", ").toStdString();
    }

    testsupport::TempDir dir;
    QString savedDataFolder;
    QString doc;
    QStringList rows;
};

TEST(CompactNames, BackupNames) {
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
    const struct {
        const char* path;
        int autobackup;
        const char* name;
    } cases[] = {
        {"/d/Bills/Site A.dvp", 0, "Site A_backup.dvp"},
        {"/d/Bills/Site A.dvp", 2, "Site A_backup.dvp"},
        {"/d/Bills/Site A.dvp", 1, "Site A_backup-202403051407.dvp"},
        {"/d/Config/config.dvc", 1, "config_backup.dvc"},
        {"/d/Libraries/myconfig list.dvl", 1, "myconfig list_backup.dvl"},
        {"/d/Config.dvp", 1, "Config_backup-202403051407.dvp"},
        {"/d/a.b.dvt", 0, "a.b_backup.dvt"},
        {"plain.dvr", 0, "plain_backup.dvr"},
        {"/d/noext", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(c.path, c.autobackup, at).toStdString(), c.name) << c.path;
}

TEST_F(Compact, ReplacesTheDocumentByItsCompactedCopyAndBacksItUp) {
    const qint64 before = QFileInfo(doc).size();
    ASSERT_FALSE(QFileInfo::exists(dir.file("data/Backups")));
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    EXPECT_LT(QFileInfo(doc).size(), before);
    EXPECT_EQ(RowDescriptions(doc), rows);
    EXPECT_EQ(RowDescriptions(Backup()), rows);
    EXPECT_EQ(Bytes(Backup()), Bytes(doc));
    ExpectNoLeftovers();

    // Without dated backups the one backup is replaced at the next compaction.
    auto con = jet::Connection::Create();
    ASSERT_EQ(con->Open(doc), 0);
    ASSERT_EQ(con->Execute("DELETE * FROM tblMainData WHERE ItemID = 1"), 0);
    con->Close();
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    EXPECT_EQ(RowDescriptions(Backup()), rows.mid(1));
    EXPECT_EQ(QDir(dir.file("data/Backups")).entryList(QDir::Files).size(), 1);
}

TEST_F(Compact, DatedBackupsWhenTheSettingSaysSo) {
    settings::SaveSetting("Dunvary", "Defaults", "autobackup", "1");
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    const QStringList files = QDir(dir.file("data/Backups")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Site A_backup-\\d{12}\\.dvp$").match(files[0]).hasMatch())
        << files[0].toStdString();
}

TEST_F(Compact, FailuresBeforeTheCopyTouchNothing) {
    const QString noDot = dir.file("Bills/SiteA");
    ASSERT_TRUE(QFile::copy(doc, noDot));
    const QByteArray docBytes = Bytes(doc);

    jet::Error outcome = CompactDocument(noDot);
    EXPECT_NE(outcome.number, 0);
    EXPECT_EQ(outcome.description, "Unable to compact database " + noDot + kMessage);
    EXPECT_EQ(Bytes(noDot), docBytes);

    settings::SaveSetting("Dunvary", "Defaults", "autobackup", "yes");
    outcome = CompactDocument(doc);
    EXPECT_EQ(outcome.number, 13);
    EXPECT_EQ(outcome.description, "Unable to compact database " + doc + kMessage);
    EXPECT_EQ(Bytes(doc), docBytes);

    EXPECT_NE(CompactDocument(dir.file("Bills/Missing.dvp")).number, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("data/Backups")));
    EXPECT_EQ(QDir(dir.file("Bills")).entryList(QDir::Files).size(), 2);
}

TEST_F(Compact, ACopyThatCannotBeWrittenLeavesTheDocumentAsItWas) {
    const QByteArray before = Bytes(doc);
    // Something that is no file stands where the copy goes (root may write anywhere, so no permissions here).
    ASSERT_TRUE(QDir().mkpath(Temp()));
    const jet::Error outcome = CompactDocument(doc);
    EXPECT_NE(outcome.number, 0);
    EXPECT_EQ(outcome.description, "Unable to compact database " + doc + kMessage);
    EXPECT_EQ(Bytes(doc), before);
    EXPECT_FALSE(QFileInfo::exists(Backup()));
    ASSERT_TRUE(QDir().rmdir(Temp()));

    if (::geteuid() != 0) { // a read-only folder
        QFile::setPermissions(dir.file("Bills"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_NE(CompactDocument(doc).number, 0);
        QFile::setPermissions(dir.file("Bills"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(Bytes(doc), before);
    }
}

TEST_F(Compact, ADocumentInUseIsLeftAlone) {
    const QByteArray before = Bytes(doc);
    { // another program instance holds the file
        const int fd = ::open(QFile::encodeName(doc).constData(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(CompactDocument(doc).number, -2147467259);
        ::close(fd);
        EXPECT_EQ(Bytes(doc), before);
    }
    { // this program has it open
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(doc), 0);
        EXPECT_EQ(CompactDocument(doc).number, -2147467259);
        con->Close();
        EXPECT_EQ(Bytes(doc), before);
    }
    EXPECT_FALSE(QFileInfo::exists(Backup()));
    ExpectNoLeftovers();
}

TEST_F(Compact, AnInterruptedCompactionNeverCostsTheDocument) {
    for (CompactStep step : {CompactStep::CopyWritten, CompactStep::CopyChecked, CompactStep::Replaced,
                             CompactStep::BackupWritten}) {
        SCOPED_TRACE(static_cast<int>(step));
        SetCompactStopForTests(step);
        EXPECT_EQ(CompactDocument(doc).number, 1);
        SetCompactStopForTests(CompactStep::None);
        EXPECT_EQ(RowDescriptions(doc), rows); // whole at the moment of the "kill"
        ASSERT_TRUE(Compacted(CompactDocument(doc)));
        EXPECT_EQ(RowDescriptions(doc), rows);
        EXPECT_EQ(RowDescriptions(Backup()), rows);
        ExpectNoLeftovers();
    }
}

TEST_F(Compact, AnOlderVersionsCopyIsPutBackOnlyWhenTheDocumentIsMissing) {
    // What an interrupted compaction of the older program left: the data only in its copy.
    ASSERT_TRUE(QFile::rename(doc, OlderCopy()));
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    EXPECT_EQ(RowDescriptions(doc), rows);
    EXPECT_EQ(RowDescriptions(Backup()), rows);
    EXPECT_FALSE(QFile::exists(OlderCopy()));
    ExpectNoLeftovers();

    // While the document is there, a file of that name is someone's project and is left alone.
    ASSERT_TRUE(QFile::copy(doc, OlderCopy()));
    const QByteArray other = Bytes(OlderCopy());
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    EXPECT_EQ(Bytes(OlderCopy()), other);
    EXPECT_EQ(RowDescriptions(doc), rows);
}

TEST_F(Compact, ALeftoverWorkCopyIsCleanedUp) {
    for (const QString& left : {Temp(), Temp() + "-journal"}) { // what a kill leaves
        QFile junk(left);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
    }
    EXPECT_TRUE(QFileInfo(Temp()).fileName().startsWith('.')); // hidden, and no name a user gives a file
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    EXPECT_EQ(RowDescriptions(doc), rows);
    ExpectNoLeftovers();
}

TEST_F(Compact, AWriterElsewhereDuringTheCompactionIsNeverLost) {
    // Another program instance writes while the copy is made: it waits and lands in the result, or fails.
    for (CompactStep step : {CompactStep::CopyWritten, CompactStep::CopyChecked, CompactStep::Replaced}) {
        SCOPED_TRACE(static_cast<int>(step));
        const QString text = QString("Written elsewhere %1").arg(static_cast<int>(step));
        bool wrote = false;
        SetCompactPauseForTests([&](CompactStep at) {
            if (at != step) return;
            const testsupport::DvtoolResult r = testsupport::RunDvtool(
                {"sql", doc, "INSERT INTO tblMainData (Description) VALUES ('" + text + "')"},
                dir.file("data"));
            wrote = r.exitCode == 0;
        });
        ASSERT_TRUE(Compacted(CompactDocument(doc)));
        SetCompactPauseForTests({});
        EXPECT_EQ(RowDescriptions(doc).contains(text), wrote) << (wrote ? "reported written, but lost" : "");
    }
}

TEST_F(Compact, TheDocumentKeepsItsPermissions) {
    const QByteArray name = QFile::encodeName(doc);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_TRUE(Compacted(CompactDocument(doc)));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(Compact, AReadOnlyDocumentIsNeitherWrittenNorMadeWritable) {
    const QByteArray name = QFile::encodeName(doc);
    ASSERT_EQ(::chmod(name.constData(), 0444), 0);
    const QByteArray before = Bytes(doc);
    const jet::Error outcome = CompactDocument(doc);
    EXPECT_EQ(outcome.number, 75);
    EXPECT_TRUE(outcome.description.contains("read-only")) << outcome.description.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Bytes(doc), before);
    EXPECT_FALSE(QFileInfo::exists(Backup()));
    ExpectNoLeftovers();
}

TEST_F(Compact, AFullDiskSaysSoAndLeavesTheDocumentAsItWas) {
    const QByteArray before = Bytes(doc);
    jet::Error outcome;
    {
        testsupport::DiskFull full(QFile::encodeName(QFileInfo(Temp()).fileName()), 8192);
        outcome = CompactDocument(doc);
        EXPECT_GT(full.refusedWrites(), 0);
    }
    EXPECT_EQ(outcome.number, 61);
    EXPECT_EQ(outcome.description,
              "Unable to compact database " + doc +
                  ": there is not enough space on the disk. Free some space and try again.");
    EXPECT_EQ(Bytes(doc), before);
    EXPECT_FALSE(QFileInfo::exists(Backup()));
    ExpectNoLeftovers();
}

// A document whose index disagrees with its rows (its entries made from one column, its stored text naming
// another): the compacted document's index agrees with its rows, or the document is left as it was. Its rows
// are never lost to an index copied as it stood.
TEST_F(Compact, AnIndexThatDisagreesWithItsRowsIsMadeAgainOrRefused) {
    for (const bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "unique" : "plain");
        ASSERT_TRUE(QFile::remove(doc));
        MakeDocument(doc);
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(doc), 0);
        const QByteArray index = unique ? "UNIQUE INDEX" : "INDEX";
        for (const QByteArray& sql : {QByteArray("ALTER TABLE tblMainData ADD COLUMN Grp INTEGER"),
                                      QByteArray("UPDATE tblMainData SET Grp = ItemID % 5"),
                                      "CREATE " + index + " ixGrp ON tblMainData (Description)",
                                      QByteArray("PRAGMA writable_schema = ON"),
                                      "UPDATE sqlite_master SET sql = 'CREATE " + index +
                                          " ixGrp ON tblMainData (Grp)' WHERE name = 'ixGrp'",
                                      QByteArray("PRAGMA writable_schema = OFF")})
            ASSERT_EQ(sqlite3_exec(con->Handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sql.constData();
        con->Close();
        const QByteArray before = Bytes(doc);

        // Refused, the document is as it was; taken, its index agrees with its rows. A unique index the
        // rows break is always refused.
        const bool compacted = CompactDocument(doc).number == 0;
        if (unique) {
            EXPECT_FALSE(compacted);
        }
        if (!compacted) {
            EXPECT_EQ(Bytes(doc), before);
        } else {
            ASSERT_EQ(con->Open(doc), 0);
            auto rs = jet::Recordset::Create();
            ASSERT_EQ(rs->Open("PRAGMA integrity_check", con, true), 0);
            EXPECT_EQ(rs->Value(0).toString(), "ok");
            rs->Close();
            ASSERT_EQ(rs->Open("SELECT COUNT(*) FROM tblMainData WHERE Grp = 3", con, true), 0);
            EXPECT_EQ(rs->Value(0).toInt(), 10);
            rs->Close();
            con->Close();
        }
        EXPECT_EQ(RowDescriptions(doc), rows);
        ExpectNoLeftovers();
    }
}

TEST_F(Compact, AGivenCopyPathMakesNoBackup) {
    ASSERT_TRUE(Compacted(CompactDocument(doc, FileKind::Any, dir.file("Bills/work.tmp"))));
    EXPECT_EQ(RowDescriptions(doc), rows);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Bills/work.tmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("data/Backups")));
}

} // namespace

namespace {

// The page a table or index of the document starts at, and the file's page size.
std::pair<qint64, qint64> RootPage(const QString& path, const QString& name) {
    auto con = jet::Connection::Create();
    if (con->Open(path)) return {0, 0};
    auto rs = jet::Recordset::Create();
    std::pair<qint64, qint64> page{0, 0};
    if (rs->Open(
            "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = '" +
                name + "'",
            con, true) == 0 &&
        !rs->Eof())
        page = {rs->Value(0).toLongLong(), rs->Value(1).toLongLong()};
    rs->Close();
    con->Close();
    return page;
}

// Rewrites `length` bytes of the page at `offset` within it by `change`.
void PatchPage(const QString& path, std::pair<qint64, qint64> page,
               const std::function<void(QByteArray&)>& change) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page.first - 1) * page.second));
    QByteArray bytes = file.read(page.second);
    change(bytes);
    ASSERT_TRUE(file.seek((page.first - 1) * page.second));
    ASSERT_EQ(file.write(bytes), page.second);
}

// Swaps the first and last cell pointers of a leaf page: every cell still there, two out of order.
void SwapFirstAndLastCells(QByteArray& page) {
    const int cells = (uchar(page[3]) << 8) | uchar(page[4]);
    const QByteArray first = page.mid(8, 2), last = page.mid(8 + 2 * (cells - 1), 2);
    page.replace(8, 2, last);
    page.replace(8 + 2 * (cells - 1), 2, first);
}

} // namespace

// A damaged document (as damaged files come from other programs and failing disks) is refused whole: left
// byte for byte, nothing written beside it or over its backup, and the refusal says what is damaged and
// which backup to restore, in words of its own rather than the engine's or those of a file in use.
TEST_F(Compact, ADamagedDocumentIsRefusedInWordsAndLeftAsItWas) {
    ASSERT_TRUE(Compacted(CompactDocument(doc))); // the backup the refusals name
    const QByteArray backup = Bytes(Backup());
    {
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(doc), 0);
        for (const char* sql :
             {"ALTER TABLE tblMainData ADD COLUMN Grp INTEGER", "UPDATE tblMainData SET Grp = ItemID % 7",
              "CREATE INDEX ix_tblMainData_Grp ON tblMainData (Grp)",
              "CREATE TABLE tblNotes (ID COUNTER PRIMARY KEY, [Note] TEXT(50))",
              "INSERT INTO tblNotes ([Note]) SELECT 'Note ' & ItemID FROM tblMainData WHERE ItemID <= 20"})
            ASSERT_EQ(con->Execute(sql), 0) << sql;
        con->Close();
    }
    const QByteArray sound = Bytes(doc);
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* said;
    };
    const Case cases[] = {
        {"two index entries out of order",
         [&] { PatchPage(doc, RootPage(doc, "ix_tblMainData_Grp"), SwapFirstAndLastCells); },
         "its index ix_tblMainData_Grp does not match the rows of its table"},
        {"a table page whose cells point past it",
         [&] {
             PatchPage(doc, RootPage(doc, "tblMainData"),
                       [](QByteArray& p) { p.replace(12, 8, QByteArray(8, '\xff')); });
         },
         "some of its pages are damaged"},
        // A copy read row by row would hold 19 notes and be sound: the document itself shows the damage.
        {"a table page that counts one cell less than it holds",
         [&] {
             PatchPage(doc, RootPage(doc, "tblNotes"), [](QByteArray& p) { p[4] = char(uchar(p[4]) - 1); });
         },
         "some of its pages are damaged"},
        {"cut short", [&] { ASSERT_TRUE(QFile::resize(doc, QFileInfo(doc).size() / 2)); },
         "it has been cut short"},
        {"no database at all", [&] { ASSERT_TRUE(QFile::resize(doc, 0) && QFile::resize(doc, 3000)); },
         "it is not a file Dunvary can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(doc);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(sound), sound.size());
        }
        c.damage();
        const QByteArray damaged = Bytes(doc);
        const jet::Error outcome = CompactDocument(doc);
        EXPECT_EQ(outcome.number, jet::kErrDamaged);
        EXPECT_EQ(Bytes(doc), damaged);
        EXPECT_EQ(Bytes(Backup()), backup);
        ExpectNoLeftovers();
        const QString& said = outcome.description;
        EXPECT_TRUE(said.startsWith(doc + " is damaged: " + c.said)) << said.toStdString();
        EXPECT_TRUE(
            said.contains("Restore the backup Dunvary made of it when it last opened it, " + Backup() + ":"))
            << said.toStdString();
        for (const char* notSaid : {"administrator", "in use", "malformed", "Error", "format", "SQLite"})
            EXPECT_FALSE(said.contains(notSaid)) << notSaid;
    }
    // With no backup to name, the words say so.
    ASSERT_TRUE(QFile::remove(Backup()));
    const jet::Error outcome = CompactDocument(doc);
    EXPECT_EQ(outcome.number, jet::kErrDamaged);
    EXPECT_TRUE(outcome.description.contains("Dunvary holds no backup of it in " + DataFolder + "Backups"))
        << outcome.description.toStdString();
}

// An index under NOCASE or RTRIM whose entries stand out of order in the document: the compaction puts each
// entry where it belongs in its copy, so the copy's check passes and only the document itself shows the
// fault. The document is refused in words and left as it was.
TEST_F(Compact, ACollatedIndexOutOfOrderInTheDocumentIsRefused) {
    for (const char* collation : {"NOCASE", "RTRIM"}) {
        SCOPED_TRACE(collation);
        ASSERT_TRUE(QFile::remove(doc));
        MakeDocument(doc);
        {
            auto con = jet::Connection::Create();
            ASSERT_EQ(con->Open(doc), 0);
            for (const QByteArray& sql :
                 {QByteArray("CREATE TABLE tblNames (ID INTEGER PRIMARY KEY, Name TEXT)"),
                  QByteArray(
                      "INSERT INTO tblNames (Name) VALUES ('apple'), ('Banana'), ('cherry'), ('Date'), "
                      "('elder')"),
                  "CREATE INDEX ixName ON tblNames (Name COLLATE " + QByteArray(collation) + ")"})
                ASSERT_EQ(sqlite3_exec(con->Handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                    << sql.constData();
            con->Close();
        }
        ASSERT_NO_FATAL_FAILURE(testsupport::SwapFirstAndLastEntries(doc, "ixName"));
        const QByteArray damaged = Bytes(doc);
        const jet::Error outcome = CompactDocument(doc);
        EXPECT_EQ(outcome.number, jet::kErrDamaged);
        EXPECT_EQ(Bytes(doc), damaged);
        EXPECT_TRUE(outcome.description.startsWith(doc + " is damaged: "))
            << outcome.description.toStdString();
        EXPECT_TRUE(outcome.description.contains("ixName")) << outcome.description.toStdString();
        ExpectNoLeftovers();
    }
}

// Documents damaged at random (a page, a cell pointer, a byte), from a fixed seed: every copy that SQLite's
// own full check refuses is refused by the open's check too, as damaged, and left as it was.
TEST_F(Compact, EveryDocumentDamagedAtRandomThatSqliteRefusesIsRefused) {
    {
        auto con = jet::Connection::Create();
        ASSERT_EQ(con->Open(doc), 0);
        for (const char* sql :
             {"ALTER TABLE tblMainData ADD COLUMN Grp INTEGER", "UPDATE tblMainData SET Grp = ItemID % 7",
              "CREATE INDEX ix_tblMainData_Grp ON tblMainData (Grp)",
              "CREATE TABLE tblNames (ID INTEGER PRIMARY KEY, Name TEXT)",
              "INSERT INTO tblNames (Name) SELECT 'Name ' || ItemID FROM tblMainData",
              "CREATE INDEX ixName ON tblNames (Name COLLATE NOCASE)", "VACUUM"})
            ASSERT_EQ(sqlite3_exec(con->Handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        con->Close();
    }
    const QByteArray sound = Bytes(doc);
    ASSERT_EQ(damagefx::IntegrityCheck(doc), "ok");
    std::mt19937 random(20261216);
    int refusedBySqlite = 0;
    for (int copy = 0; copy < 90; ++copy) {
        damagefx::RandomDamage damage(sound, random);
        const char* const kinds[] = {"a page", "a cell pointer", "a byte"};
        const QByteArray damaged =
            copy % 3 == 0 ? damage.Page() : (copy % 3 == 1 ? damage.CellPointer() : damage.Byte());
        SCOPED_TRACE(std::string("copy ") + std::to_string(copy) + ", " + kinds[copy % 3]);
        {
            QFile file(doc);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }
        const QString sqliteSays = damagefx::IntegrityCheck(doc);
        const jet::Error outcome = CompactDocument(doc);
        if (sqliteSays == "ok") continue;
        ++refusedBySqlite;
        EXPECT_EQ(outcome.number, jet::kErrDamaged) << "SQLite says: " << sqliteSays.toStdString() << "\n"
                                                    << outcome.description.toStdString();
        if (outcome.number != 0) {
            EXPECT_EQ(Bytes(doc), damaged);
        }
    }
    EXPECT_GE(refusedBySqlite, 40) << "the copies are damaged as SQLite sees them";
}
