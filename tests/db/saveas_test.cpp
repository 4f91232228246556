// Saving the open bill under a new name.

#include "DiskFullVfs.h"
#include "SmallDisk.h"
#include "create_fixture.h"
#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"
#include "platform/jet/FileInUse.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using createfx::Rows;

namespace {

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class SaveAs : public ::testing::Test {
protected:
    void SetUp() override {
        createfx::UseConfigCopy(dir.path());
        VersionNumber = 116000;
        source = dir.file("Site A.dvp");
        clsDBManagement().CreateBill(source);
        conData = createfx::Open(source);
        ASSERT_EQ(
            conData->Execute("INSERT INTO tblMainData ([Primary Code],[Description]) VALUES ('A1','Walls')"),
            0);
        ASSERT_EQ(conData->Execute("INSERT INTO tblCalculations ([ItemID],[A]) VALUES (1, 2.5)"), 0);
        // A table the program did not make, and one whose name could not stand in brackets.
        ASSERT_EQ(conData->Execute("CREATE TABLE Notes"), 0);
        ASSERT_EQ(conData->Execute("ALTER TABLE Notes ADD COLUMN [Text] TEXT (50)"), 0);
        ASSERT_EQ(sqlite3_exec(conData->Handle(), "CREATE TABLE \"tblOdd]x\" (a INTEGER)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    }

    testsupport::TempDir dir;
    QString source;
    jet::ConnectionPtr conData;
};

QStringList CopiedTables(const jet::ConnectionPtr& source) {
    QStringList names;
    for (const QString& t : createfx::SortedTables(source))
        if (t.startsWith("tbl") && !t.contains(']')) names << t;
    return names;
}

void ExpectWholeCopy(const jet::ConnectionPtr& source, const QString& target) {
    jet::ConnectionPtr copy = createfx::Open(target);
    EXPECT_LIST_EQ(createfx::SortedTables(copy), CopiedTables(source));
    for (const QString& t : CopiedTables(source)) {
        const QString sql = "SELECT * FROM [" + t + "]";
        EXPECT_LIST_EQ(Rows(copy, sql), Rows(source, sql)) << t.toStdString();
    }
    // The bill window keys the copied tables when it opens the copy.
    AddPrimaryKeys(copy);
    const QVector<jet::ColumnInfo> cols = jet::Catalog(copy).Columns("tblMainData");
    ASSERT_FALSE(cols.isEmpty());
    EXPECT_TRUE(cols[0].primaryKey);
}

TEST_F(SaveAs, CopiesTheTblTablesIntoANewFileThatOpens) {
    const QString target = dir.file("Copy.dvp");
    EXPECT_EQ(SaveBillAs(source, target, conData), 0);
    ExpectWholeCopy(conData, target);
    EXPECT_FALSE(jet::Catalog(createfx::Open(target)).HasTable("Notes"));
    // Nothing of the work is left beside the copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new").size(), 0);
}

TEST_F(SaveAs, WorksWithoutAnOpenConnectionAndIntoAFolderWithAnApostrophe) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("O'Brien's bills"));
    const QString target = dir.file("O'Brien's bills/copy.dvp");
    EXPECT_EQ(SaveBillAs(source, target), 0);
    ExpectWholeCopy(conData, target);
}

TEST_F(SaveAs, RefusesToCopyABillOntoItselfUnderAnySpelling) {
    ASSERT_EQ(QFile::link(source, dir.file("link.dvp")), true);
    ASSERT_EQ(
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(dir.file("hard.dvp")).constData()),
        0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QByteArray before = Digest(source);
    const QString spellings[] = {source, dir.path() + "/./Site A.dvp", dir.path() + "/sub/../Site A.dvp",
                                 dir.file("link.dvp"), dir.file("hard.dvp")};
    for (const QString& target : spellings) {
        ui::ScriptedAnswers s;
        s.Expect("Cannot copy a bill on itself!!", ui::vbOK);
        EXPECT_EQ(SaveBillAs(source, target, conData), 1) << target.toStdString();
        EXPECT_EQ(s.Remaining(), 0);
    }
    EXPECT_EQ(Digest(source), before);
    EXPECT_LIST_EQ(Rows(conData, "SELECT [Description] FROM tblMainData"), QStringList{"Walls"});

    // A relative spelling, from the file's own folder.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ui::ScriptedAnswers s;
    s.Expect("Cannot copy a bill on itself!!", ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, "Site A.dvp", conData), 1);
    QDir::setCurrent(cwd);
    EXPECT_EQ(Digest(source), before);
}

TEST_F(SaveAs, AsksBeforeReplacingAnExistingFile) {
    const QString target = dir.file("other.dvp");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's work");
    }
    const QByteArray before = Digest(target);
    {
        ui::ScriptedAnswers s;
        s.Expect("File " + target + " already exists. Overwrite?", ui::vbNo);
        EXPECT_EQ(SaveBillAs(source, target, conData), 1);
    }
    EXPECT_EQ(Digest(target), before);
    {
        ui::ScriptedAnswers s;
        s.Expect("already exists. Overwrite?", ui::vbYes);
        EXPECT_EQ(SaveBillAs(source, target, conData), 0);
    }
    ExpectWholeCopy(conData, target);
}

TEST_F(SaveAs, ATargetThatCannotBeMadeStopsWithAMessage) {
    const QString target = dir.file("missing/copy.dvp");
    ui::ScriptedAnswers s;
    s.Expect("copy.dvp", ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, target, conData), 1);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(SaveAs, TheCopyKeepsEveryAutonumberCounter) {
    ASSERT_EQ(conData->Execute("INSERT INTO tblMainData ([Description]) VALUES ('Floors')"), 0);
    ASSERT_EQ(conData->Execute("INSERT INTO tblMainData ([Description]) VALUES ('Roof')"), 0);
    ASSERT_EQ(conData->Execute("DELETE * FROM tblMainData WHERE [Description] = 'Roof'"), 0);
    const QString target = dir.file("Copy.dvp");
    ASSERT_EQ(SaveBillAs(source, target, conData), 0);

    // Written into before the bill window has opened it, and after it has.
    jet::ConnectionPtr copy = createfx::Open(target);
    ASSERT_EQ(copy->Execute("INSERT INTO tblMainData ([Description]) VALUES ('Merged')"), 0);
    AddPrimaryKeys(copy);
    ASSERT_EQ(copy->Execute("INSERT INTO tblMainData ([Description]) VALUES ('Typed')"), 0);
    EXPECT_LIST_EQ(Rows(copy, "SELECT [ItemID], [Description] FROM tblMainData ORDER BY [ItemID]"),
                   (QStringList{"1|Walls", "2|Floors", "4|Merged", "5|Typed"}));
}

TEST_F(SaveAs, AFullDiskFailsTheWholeCopyAndKeepsTheTarget) {
    const QString target = dir.file("other.dvp");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's work");
    }
    const QByteArray before = Digest(target);
    conData->Close(); // reopened by the copy, on the full disk
    testsupport::DiskFull full(".new", 16384);
    ui::ScriptedAnswers s;
    s.Expect("already exists. Overwrite?", ui::vbYes);
    s.Expect("Unable to save the bill as " + target +
                 ": there is not enough space on the disk. Free some space and try again.",
             ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, target), 1);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_GT(full.refusedWrites(), 0);
    EXPECT_EQ(Digest(target), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new").size(), 0);
}

// A folder on a read-only disk is said to be so, by the names the user knows: no hidden work copy's.
TEST_F(SaveAs, AReadOnlyFolderIsSaidOnce) {
    const testsupport::SmallDisk readOnly(64, testsupport::SmallDisk::ReadOnly);
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    const QString target = readOnly.file("Copy.dvp");
    ui::ScriptedAnswers s;
    s.Expect("Unable to save the bill as " + target + ": the folder " + readOnly.path() +
                 " is on a read-only disk. Choose a folder on a writable disk.",
             ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, target, conData), 1);
    EXPECT_EQ(s.Remaining(), 0);
}

// A file the user protected is not offered for replacing: the refusal names it, no question is asked, and
// the file keeps its bytes and its mode.
TEST_F(SaveAs, AReadOnlyFileIsRefusedWithoutTheQuestion) {
    const QString target = dir.file("Copy.dvp");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("811 items");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = Digest(target);
    ui::ScriptedAnswers s;
    s.Expect("Unable to save the bill as " + target +
                 ": the file is read-only. Make it writable and try again.",
             ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, target, conData), 1);
    EXPECT_EQ(s.Prompts().size(), 1);
    EXPECT_EQ(Digest(target), before);
    EXPECT_EQ(QFileInfo(target).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
              0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new"), QStringList());
}

// Wherever the disk fills (in the copy, in its journal, in the rewrite that drops the other tables), the
// work copy and its journals go with the failure.
TEST_F(SaveAs, AFailureAtAnyPointOfTheCopyLeavesNoWorkFile) {
    ASSERT_EQ(SaveBillAs(source, dir.file("measure.dvp"), conData), 0);
    // The finished copy's size: a disk that holds less fails somewhere in the work.
    const qint64 size = QFileInfo(dir.file("measure.dvp")).size();
    conData->Close();
    const QString target = dir.file("Copy.dvp");
    for (qint64 limit = 4096; limit < size; limit += size / 8) {
        SCOPED_TRACE(limit);
        testsupport::DiskFull full(".new", limit);
        ui::ScriptedAnswers s;
        s.Expect("Unable to save the bill as " + target, ui::vbOK);
        EXPECT_EQ(SaveBillAs(source, target), 1);
        EXPECT_GT(full.refusedWrites(), 0);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new"), QStringList());
    }
}

// What a killed run left beside the target (its work copies and their journals) goes at the next save; a
// work copy that a run still holds, and names that only look like a work copy's, stay.
TEST_F(SaveAs, TheLeftoversOfAKilledRunGoAndNothingElse) {
    const QString target = dir.file("Copy.dvp");
    const QString hex(32, 'a');
    const QStringList leftovers = {".Copy.dvp." + hex + ".new", ".Copy.dvp." + hex + ".new-journal",
                                   ".Copy.dvp." + QString(32, 'b') + ".new-wal", ".Copy.dvp.dvcompact~",
                                   ".Copy.dvp.dvcompact~-shm",
                                   // as earlier versions made an import's empty file in its work copy
                                   "..Copy.dvp." + hex + ".new." + QString(32, 'e') + ".new",
                                   "..Copy.dvp." + hex + ".new." + QString(32, 'e') + ".new-journal"};
    const QStringList others = {".Copy.dvp." + QString(31, 'a') + ".new",
                                "..Copy.dvp." + hex + ".new", // a work copy of .Copy.dvp
                                "..Copy.dvp." + hex + ".new." + hex + ".new.bak",
                                ".Copy.dvp." + hex + ".new.bak",
                                ".Other.dvp." + hex + ".new",
                                "Copy.dvp.old",
                                "Copy.dvp.import0",
                                ".Copy.dvp." + QString(32, 'A') + ".new"};
    for (const QString& name : leftovers + others) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left behind");
    }
    // Held by this program, and locked by another process, as a run in progress holds its copy.
    const QString held = dir.file(".Copy.dvp." + QString(32, 'c') + ".new");
    const QString locked = dir.file(".Copy.dvp." + QString(32, 'd') + ".new");
    ASSERT_EQ(jet::CreateDatabase(held), 0);
    ASSERT_EQ(jet::CreateDatabase(locked), 0);
    jet::ConnectionPtr holder = createfx::Open(held);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000; // where the engine locks
        lock.l_len = 1;
        const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    struct Reap {
        pid_t pid;
        ~Reap() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{child};
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    EXPECT_EQ(SaveBillAs(source, target, conData), 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ExpectWholeCopy(conData, target);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(locked));
    holder->Close();
}

// A document built in two steps (an import builds the empty file in a work copy of its own, then fills
// it) takes a work copy beside a work copy: both are the document's, which its sweep finds.
TEST_F(SaveAs, AWorkCopyOfAWorkCopyIsTheDocumentsToo) {
    const QString target = dir.file("Copy.dvp");
    const QString outer = WorkPathBeside(target);
    const QString inner = WorkPathBeside(outer);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(QFileInfo(inner).path(), QFileInfo(target).path());
    for (const QString& path : {outer, inner, inner + "-journal"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("left by a killed import");
    }
    RemoveLeftoverWork(target);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new"), QStringList());
}

// A work copy that another instance has just made and not opened yet is locked by nothing, yet is no
// leftover: the sweep leaves it while that run goes on, and removes it once the run has died.
TEST_F(SaveAs, AWorkCopyNotOpenedYetStaysWhileItsRunGoesOn) {
    const QString target = dir.file("Copy.dvp");
    const QString made = WorkPathBeside(target);
    int ready[2], running[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(running), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(running[1]);
        const WorkFile work(made);
        const int fd = ::open(QFile::encodeName(made).constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        const char ok = fd >= 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        char ignore = 0;
        while (::read(running[0], &ignore, 1) > 0) {
        }
        ::_exit(0); // killed, as it were: the copy stays behind
    }
    ::close(running[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    RemoveLeftoverWork(target);
    EXPECT_TRUE(QFileInfo::exists(made));
    ::close(running[1]);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    RemoveLeftoverWork(target);
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST_F(SaveAs, ADamagedBillIsNotCopiedInPart) {
    // The first pages of three tables overwritten; the list of tables still reads.
    QList<int> roots;
    for (const QString& r : Rows(conData, "SELECT rootpage FROM sqlite_master WHERE name IN "
                                          "('tblMainData', 'tblRates', 'tblOptions')"))
        roots << r.toInt();
    ASSERT_EQ(roots.size(), 3);
    conData->Close();
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (int page : roots) {
            ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
            ASSERT_EQ(f.write(QByteArray(4096, '\xA5')), 4096);
        }
    }
    const QString target = dir.file("Copy.dvp");
    ui::ScriptedAnswers s;
    s.Expect("Unable to save the bill as " + target + ": ", ui::vbOK);
    EXPECT_EQ(SaveBillAs(source, target), 1);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new").size(), 0);
}

} // namespace

// One check of a refused write for every caller: the engine's refusals (a read-only file, a file another
// connection holds) and the numbers a document maker raises for them are all said in words, not asked about;
// any other failure is not.
TEST(RefusedWrite, TheEnginesRefusalsAndTheMakersNumbersAreOneCheck) {
    const QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath("held.dvp"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    const jet::Error readOnly =
        jet::SqliteError(other, sqlite3_exec(other, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr));
    sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(sqlite3_open(file.constData(), &other), SQLITE_OK);
    const jet::Error locked =
        jet::SqliteError(other, sqlite3_exec(other, "INSERT INTO t VALUES (3)", nullptr, nullptr, nullptr));
    sqlite3_close(other);
    sqlite3_close(writer);

    const struct {
        jet::Error error;
        bool refused;
    } cases[] = {
        {readOnly, true},
        {locked, true},
        {{jet::kErrDiskFull, "Unable to create x: there is not enough space on the disk."}, true},
        {{jet::kErrFileInUse, FileOpenText("/p/job.dvp")}, true},
        {{jet::kErrFileAccess, "The project /p/job.dvp cannot be written."}, true},
        {{jet::kErrUnspecified, "The field cannot contain a Null value (x)."}, false},
        {{jet::kErrNoCurrentRecord, "No current record."}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRefusedWrite(c.error), c.refused)
            << c.error.number << " " << c.error.description.toStdString();
    EXPECT_EQ(WriteFailureReason(readOnly), ReadOnlyReason());
    EXPECT_EQ(WriteFailureReason(locked), InUseReason());
}

// A write refused on a disk mounted read-only is said as the disk's, which no change of the file's mode
// would mend; the same refusal on a writable disk is the file's.
TEST(RefusedWrite, AReadOnlyDiskIsSaidAsTheDiskNotTheFile) {
    const testsupport::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    const QString path = disk.file("job.dvp");
    ASSERT_EQ(jet::CreateDatabase(path), 0);
    {
        jet::ConnectionPtr con = createfx::Open(path);
        ASSERT_EQ(con->Execute("CREATE TABLE t (x INTEGER)"), 0);
        con->Close();
    }
    EXPECT_EQ(ReadOnlyReason(path), ReadOnlyReason());
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(ReadOnlyReason(path), ReadOnlyDiskReason());
    jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    EXPECT_NE(con->Execute("INSERT INTO t VALUES (1)"), 0);
    const jet::Error refused = con->LastError();
    con->Close();
    EXPECT_TRUE(IsRefusedWrite(refused)) << refused.description.toStdString();
    EXPECT_TRUE(jet::IsOnReadOnlyDisk(refused)) << refused.description.toStdString();
    EXPECT_EQ(WriteFailureReason(refused),
              "the file is on a read-only disk. Copy it to a writable folder and try again.");
}
