#include "DbTestSupport.h"
#include "JetFixture.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/NewFileWrites.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Holds the lock another program instance would hold on a file.
struct OtherInstance {
    explicit OtherInstance(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    }
    ~OtherInstance() {
        if (fd >= 0) ::close(fd);
    }
    bool TryLock() { return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; }
    bool TryRead() { return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0; }
    void Unlock() { ::flock(fd, LOCK_UN); }
    int fd;
};

// Another program instance in a process of its own: it runs `take` (true when it got the lock it takes), says
// so, and holds what it took from its start until Stop(), or for `holdMs` only. Released() tells whether it
// has let go.
class HoldingProcess {
public:
    HoldingProcess(const std::function<bool()>& take, int holdMs) {
        int result[2], hold[2];
        if (::pipe(result) != 0 || ::pipe(hold) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(hold[1]);
            ::close(result[0]);
            const char got = take() ? 'y' : 'n';
            if (::write(result[1], &got, 1) != 1) ::_exit(1);
            if (holdMs >= 0) {
                ::usleep(useconds_t(holdMs) * 1000);
            } else {
                char ignore = 0;
                while (::read(hold[0], &ignore, 1) > 0) {
                }
            }
            // Said before the lock is let go, so that whoever has it next finds it said.
            const char released = 'r';
            if (::write(result[1], &released, 1) != 1) ::_exit(1);
            ::_exit(0);
        }
        ::close(result[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        result_ = result[0];
        char got = 0;
        got_ = pid_ > 0 && ::read(result_, &got, 1) == 1 && got == 'y';
    }
    ~HoldingProcess() {
        Stop();
        if (result_ >= 0) ::close(result_);
    }
    bool Got() const { return got_; }
    bool Released() const {
        pollfd p{result_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    void Stop() {
        if (hold_ >= 0) ::close(hold_);
        hold_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    int result_ = -1;
    bool got_ = false;
};

// Another program instance holding a flock of the file (`op`: LOCK_SH or LOCK_EX).
class SecondProcess : public HoldingProcess {
public:
    SecondProcess(const QString& path, int op)
        : HoldingProcess(
              [&] {
                  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
                  return fd >= 0 && ::flock(fd, op | LOCK_NB) == 0;
              },
              -1) {}
};

// Another program instance in the middle of changing its lock of the file: it holds the file's gate (F_RDLCK
// while it takes an exclusive lock, F_WRLCK while it changes a shared one).
class GateHolder : public HoldingProcess {
public:
    GateHolder(const QString& path, short type, int holdMs = -1)
        : HoldingProcess(
              [&] {
                  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
                  struct flock gate {};
                  gate.l_type = type;
                  gate.l_whence = SEEK_SET;
                  gate.l_start = jet::detail::kGateByte;
                  gate.l_len = 1;
                  return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &gate) == 0;
              },
              holdMs) {}
};

} // namespace

TEST_F(JetTest, OpenOfMissingFileFailsAndCreatesNothing) {
    const QString missing = dir.file("missing.dvp");
    auto c = jet::Connection::Create();
    EXPECT_EQ(c->Open(missing), jet::kErrUnspecified);
    EXPECT_TRUE(c->LastError().description.contains("missing.dvp"));
    EXPECT_FALSE(c->IsOpen());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(JetTest, OpenOfFileThatIsNoDatabaseFails) {
    QFile f(dir.file("text.dvp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just some text long enough to fill a header..........\n");
    f.close();
    auto c = jet::Connection::Create();
    EXPECT_NE(c->Open(f.fileName()), 0);
    EXPECT_FALSE(c->IsOpen());
}

TEST_F(JetTest, CreateDatabaseRefusesAnExistingFile) {
    jet::Error e;
    EXPECT_NE(jet::CreateDatabase(path, &e), 0);
    EXPECT_FALSE(e.description.isEmpty());
    EXPECT_NE(jet::CreateDatabase(dir.file("no/such/folder/x.dvp")), 0);
}

TEST_F(JetTest, ANewFilesWritesKeepTheirTransactionsAndLeaveTheConnectionAsItWas) {
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        QString value;
        if (sqlite3_prepare_v2(con->Handle(), sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return value;
    };
    {
        const jet::NewFileWrites writes(con);
        EXPECT_EQ(pragma("PRAGMA synchronous"), "0");
        MakeBills();
        jet::Transaction dropped(con);
        Run({"INSERT INTO tblBills ([Reference]) VALUES ('dropped')"});
        ASSERT_EQ(dropped.Rollback(), 0);
        jet::Transaction committed(con);
        Run({"INSERT INTO tblBills ([Reference]) VALUES ('kept')"});
        ASSERT_EQ(committed.Commit(), 0);
    }
    EXPECT_EQ(pragma("PRAGMA synchronous"), "2");
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "delete");
    con->Close();
    ASSERT_EQ(con->Open(path), 0);
    EXPECT_EQ(pragma("SELECT group_concat(Reference) FROM tblBills"), "kept");
}

TEST_F(JetTest, OpenFileIsLockedAgainstOtherInstancesUntilClosed) {
    auto second = jet::Connection::Create();
    ASSERT_EQ(second->Open(path), 0); // connections of this program share the file
    EXPECT_TRUE(jet::IsFileInUse(path));
    OtherInstance other(path);
    EXPECT_FALSE(other.TryLock());
    con->Close();
    EXPECT_FALSE(other.TryLock()); // the second connection still holds it
    second->Close();
    EXPECT_FALSE(jet::IsFileInUse(path));
    EXPECT_TRUE(other.TryLock());
    // Now the other instance has it: this program cannot open it.
    auto third = jet::Connection::Create();
    EXPECT_EQ(third->Open(path), jet::kErrUnspecified);
    EXPECT_TRUE(jet::IsFileInUse(path));
}

// A file opened only to read is shared with other instances that only read it (several reports printing with
// one template), never with one that writes it; opened here to write as well, it is this program's alone.
TEST_F(JetTest, AFileOpenedToReadIsSharedWithOtherReadersOnly) {
    MakeBills();
    con->Close();
    OtherInstance other(path);
    ASSERT_TRUE(other.TryRead());
    auto reader = jet::Connection::Create();
    ASSERT_EQ(reader->OpenReadOnly(path), 0);
    {
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->Open("SELECT Count(*) FROM tblBills", reader, true), 0);
        EXPECT_EQ(rs->Value(0).toInt(), 0);
    }
    EXPECT_NE(reader->Execute("INSERT INTO tblBills (Reference) VALUES ('a')"), 0);
    EXPECT_FALSE(OtherInstance(path).TryLock()) << "a writer of another instance stays out";
    // Writing here needs the file alone: refused while the other instance reads it.
    auto writer = jet::Connection::Create();
    EXPECT_EQ(writer->Open(path), jet::kErrUnspecified);
    EXPECT_TRUE(writer->LastError().description.contains("in use"))
        << writer->LastError().description.toStdString();
    EXPECT_FALSE(OtherInstance(path).TryLock()) << "the refused writer left this program's read lock";
    other.Unlock();
    ASSERT_EQ(writer->Open(path), 0);
    EXPECT_EQ(reader->Execute("INSERT INTO tblBills (Reference) VALUES ('b')"), 0)
        << "one file, now writable";
    EXPECT_FALSE(other.TryRead());
    writer->Close();
    reader->Close();
    EXPECT_TRUE(other.TryLock());
}

// A change from reading to writing that another instance refuses keeps this program's read lock: once that
// instance has gone, a third still cannot take the file, and this program still reads it.
TEST_F(JetTest, ARefusedChangeToWritingKeepsTheReadLock) {
    MakeBills();
    con->Close();
    SecondProcess reading(path, LOCK_SH);
    ASSERT_TRUE(reading.Got());
    auto reader = jet::Connection::Create();
    ASSERT_EQ(reader->OpenReadOnly(path), 0);
    auto writer = jet::Connection::Create();
    for (int attempt = 0; attempt < 20; ++attempt) {
        EXPECT_EQ(writer->Open(path), jet::kErrUnspecified);
        EXPECT_TRUE(jet::IsInUse(writer->LastError())) << writer->LastError().description.toStdString();
    }
    reading.Stop();
    EXPECT_FALSE(SecondProcess(path, LOCK_EX).Got()) << "the read lock was taken back";
    EXPECT_TRUE(SecondProcess(path, LOCK_SH).Got()) << "and is still shared with readers";
    auto rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT Count(*) FROM tblBills", reader, true), 0);
    ASSERT_EQ(writer->Open(path), 0) << "the file is this program's alone now";
    EXPECT_FALSE(SecondProcess(path, LOCK_SH).Got());
    writer->Close();
    reader->Close();
    EXPECT_TRUE(SecondProcess(path, LOCK_EX).Got());
}

// The change from reading to writing waits for another instance that holds the file's gate for a moment, and
// is refused, keeping the read lock, while the gate stays held; an exclusive lock is not taken while another
// instance changes its lock either.
TEST_F(JetTest, ChangingTheLockWaitsForTheGateAndIsRefusedWhileItIsHeld) {
    MakeBills();
    con->Close();
    auto reader = jet::Connection::Create();
    ASSERT_EQ(reader->OpenReadOnly(path), 0);
    auto writer = jet::Connection::Create();
    {
        GateHolder taking(path, F_RDLCK, 200);
        ASSERT_TRUE(taking.Got());
        ASSERT_EQ(writer->Open(path), 0) << writer->LastError().description.toStdString();
        EXPECT_TRUE(taking.Released()) << "the change went ahead before the other instance let the gate go";
    }
    writer->Close();
    reader->Close();
    ASSERT_EQ(reader->OpenReadOnly(path), 0);
    {
        GateHolder stuck(path, F_RDLCK);
        ASSERT_TRUE(stuck.Got());
        EXPECT_EQ(writer->Open(path), jet::kErrUnspecified);
        EXPECT_TRUE(jet::IsInUse(writer->LastError())) << writer->LastError().description.toStdString();
        EXPECT_FALSE(stuck.Released());
        EXPECT_FALSE(SecondProcess(path, LOCK_EX).Got()) << "the read lock is kept";
        EXPECT_TRUE(SecondProcess(path, LOCK_SH).Got());
    }
    ASSERT_EQ(writer->Open(path), 0) << "the gate is free again";
    writer->Close();
    reader->Close();
    {
        GateHolder changing(path, F_WRLCK);
        ASSERT_TRUE(changing.Got());
        EXPECT_EQ(writer->Open(path), jet::kErrUnspecified);
        EXPECT_TRUE(jet::IsInUse(writer->LastError())) << writer->LastError().description.toStdString();
    }
    ASSERT_EQ(writer->Open(path), 0);
}

// Another instance's lock and another program's write transaction both read as the file being in use, and
// a write waiting on a writer too; a missing file or one that is no database does not.
TEST_F(JetTest, AFileAnotherProgramHoldsIsInUse) {
    MakeBills();
    con->Close();
    {
        OtherInstance other(path);
        ASSERT_TRUE(other.TryLock());
        auto c = jet::Connection::Create();
        EXPECT_NE(c->Open(path), 0);
        EXPECT_TRUE(jet::IsInUse(c->LastError())) << c->LastError().description.toStdString();
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO tblBills ([Reference]) VALUES ('theirs')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(con->Open(path), 0) << "readers pass a writer that has not begun to commit";
    EXPECT_NE(con->Execute("INSERT INTO tblBills ([Reference]) VALUES ('ours')"), 0);
    EXPECT_TRUE(jet::IsInUse(con->LastError())) << con->LastError().description.toStdString();
    con->Close();
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto c = jet::Connection::Create();
    EXPECT_NE(c->Open(path), 0);
    EXPECT_TRUE(jet::IsInUse(c->LastError())) << c->LastError().description.toStdString();
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_EQ(con->Open(path), 0);

    EXPECT_NE(c->Open(dir.file("missing.dvp")), 0);
    EXPECT_FALSE(jet::IsInUse(c->LastError()));
    EXPECT_FALSE(jet::IsInUse({jet::kErrUnspecified, "The file 'x' is missing."}));
}

// Whether another program holds the write lock is asked without writing: no commit, nothing left behind, and
// a file in this program's own transaction is its own to write.
TEST_F(JetTest, AWriteLockHeldElsewhereIsToldWithoutWriting) {
    MakeBills();
    int commits = 0;
    sqlite3_commit_hook(
        con->Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    EXPECT_FALSE(jet::HeldForWritingElsewhere(con));
    EXPECT_EQ(commits, 0);
    sqlite3_commit_hook(con->Handle(), nullptr, nullptr);
    EXPECT_EQ(con->TransactionLevel(), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(con->Handle()));

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(jet::HeldForWritingElsewhere(con));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_FALSE(jet::HeldForWritingElsewhere(con));

    ASSERT_EQ(con->BeginTrans(), 0);
    EXPECT_FALSE(jet::HeldForWritingElsewhere(con));
    ASSERT_EQ(con->RollbackTrans(), 0);
    EXPECT_FALSE(jet::HeldForWritingElsewhere(nullptr));
    con->Close();
    EXPECT_FALSE(jet::HeldForWritingElsewhere(con));
}

// A statement kept from an earlier run is translated afresh once another program has changed the tables it
// names: here the copy matches its columns by name, and the source's columns have changed places.
TEST_F(JetTest, AKeptStatementSeesTablesAnotherProgramChanged) {
    Run({"CREATE TABLE tblTo (X LONG, Y LONG)", "CREATE TABLE tblFrom (X LONG, Y LONG)"});
    const QString copy = QStringLiteral("INSERT INTO tblTo SELECT * FROM tblFrom");
    ASSERT_EQ(con->Execute(copy), 0) << con->LastError().description.toStdString();
    testsupport::ExecAsOtherProgram(path, "DROP TABLE tblFrom; CREATE TABLE tblFrom (Y INTEGER, X INTEGER); "
                                          "INSERT INTO tblFrom VALUES (2, 1)");
    ASSERT_EQ(con->Execute(copy), 0) << con->LastError().description.toStdString();
    EXPECT_EQ(Scalar("SELECT X * 10 + Y FROM tblTo").toInt(), 12);
}

TEST_F(JetTest, ConnectionsOnOneFileShareItsTransaction) {
    MakeBills();
    auto second = jet::Connection::Create();
    ASSERT_EQ(second->Open(path), 0);
    ASSERT_EQ(con->BeginTrans(), 0);
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    ASSERT_EQ(second->Execute("INSERT INTO tblBills (Reference) VALUES ('b')"), 0);
    EXPECT_EQ(second->TransactionLevel(), 1);
    ASSERT_EQ(con->RollbackTrans(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 0);
    second->Close();
    EXPECT_TRUE(con->IsOpen());
}

TEST_F(JetTest, NestedTransactionRollsBackOnlyItsOwnWork) {
    MakeBills();
    ASSERT_EQ(con->BeginTrans(), 0);
    Run({"INSERT INTO tblBills (Reference) VALUES ('outer')"});
    ASSERT_EQ(con->BeginTrans(), 0);
    Run({"INSERT INTO tblBills (Reference) VALUES ('inner')"});
    EXPECT_EQ(con->TransactionLevel(), 2);
    ASSERT_EQ(con->RollbackTrans(), 0);
    ASSERT_EQ(con->CommitTrans(), 0);
    EXPECT_EQ(con->TransactionLevel(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 1);
    EXPECT_NE(con->CommitTrans(), 0);
}

TEST_F(JetTest, ClosingWithAnOpenTransactionDoesNotCommitIt) {
    MakeBills();
    ASSERT_EQ(con->BeginTrans(), 0);
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    con->Close();
    ASSERT_EQ(con->Open(path), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 0);
}

TEST_F(JetTest, FailuresCarryTheProviderNumbers) {
    MakeBills();
    Run({"INSERT INTO tblBills (ItemID, Reference) VALUES (1, 'a')"});
    // A rule of the file's own, as another program may add one.
    ASSERT_EQ(
        sqlite3_exec(con->Handle(),
                     "CREATE TEMP TRIGGER RefuseT BEFORE UPDATE ON main.tblBills WHEN NEW.Reference = 't' "
                     "BEGIN SELECT RAISE(ABORT, 'no t here'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(con->Handle());
    struct Case {
        const char* sql;
        int number;
        const char* words[2];
    };
    const Case cases[] = {
        {"SELECT * FROM tblNothing", jet::kErrNoTable, {"tblNothing", ""}},
        {"UPDATE tblBills SET Reference = 'x' WHERE ItemID = 1 AND Missing = 2",
         jet::kErrStatement,
         {"Missing", ""}},
        {"INSERT INTO tblBills (ItemID, Reference) VALUES (1, 'b')",
         jet::kErrUnspecified,
         {"constraint", "duplicate values"}},
        {"UPDATE tblBills SET Reference = 't' WHERE ItemID = 1",
         jet::kErrUnspecified,
         {"refused by a rule of the file (no t here)", ""}},
        {"SELEC Reference FROM tblBills", jet::kErrStatement, {"", ""}},
        {"DELETE FROM tblBills; DROP TABLE tblBills", jet::kErrStatement, {"", ""}},
        {"ALTER TABLE tblNothing ADD COLUMN [X] LONG", jet::kErrNoTable, {"tblNothing", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(con->Execute(c.sql), c.number) << c.sql;
        for (const char* w : c.words)
            EXPECT_TRUE(con->LastError().description.contains(QString::fromUtf8(w))) << c.sql;
    }
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 1); // the second statement never ran
}

TEST_F(JetTest, ExecuteBindsValuesAndCountsRows) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Done] YESNO"});
    long long n = 0;
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference, Done) VALUES (?, ?)", {"O'Brien", true}, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(con->LastInsertId(), 1);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE Done = -1").toString(), "O'Brien");
    EXPECT_NE(con->Execute("INSERT INTO tblBills (Reference) VALUES (?)", {}), 0); // a value is missing
}

// Either way the copy is whole, and the connection's own commits still wait for the disk as before.
TEST_F(JetTest, CompactIntoWritesACopyThatOpens) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    const int synchronous = Scalar("PRAGMA synchronous").toInt();
    ASSERT_NE(synchronous, 0);
    for (const jet::NewFileFlush flush : {jet::NewFileFlush::Now, jet::NewFileFlush::Later}) {
        const QString copy = dir.file(flush == jet::NewFileFlush::Now ? "now.dvp" : "later.dvp");
        ASSERT_EQ(jet::CompactInto(con, copy, nullptr, flush), 0);
        EXPECT_NE(jet::CompactInto(con, copy, nullptr, flush), 0); // never over an existing file
        EXPECT_EQ(Scalar("PRAGMA synchronous").toInt(), synchronous);
        auto c = jet::Connection::Create();
        ASSERT_EQ(c->Open(copy), 0);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->Open("SELECT Reference FROM tblBills", c, true), 0);
        EXPECT_EQ(rs->Value("Reference").toString(), "a");
    }
}

TEST_F(JetTest, OtherFilesAreAttachedForOneStatementOnly) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    const QString other = dir.file("O'Brien.dvp");
    ASSERT_EQ(jet::CreateDatabase(other), 0);
    const QString quoted = QString(other).replace("'", "''");
    ASSERT_EQ(con->Execute("SELECT * INTO [tblCopy] IN '" + quoted + "' FROM tblBills"), 0)
        << con->LastError().description.toStdString();
    EXPECT_EQ(Scalar("SELECT Count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')").toInt(),
              0);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblCopy IN '" + quoted + "'").toString(), "a");

    const QString missing = dir.file("none.dvp");
    EXPECT_EQ(con->Execute("INSERT INTO tblBills SELECT * FROM tblBills IN '" + missing + "'"),
              jet::kErrUnspecified);
    EXPECT_FALSE(QFile::exists(missing));

    OtherInstance holder(other);
    ASSERT_TRUE(holder.TryLock());
    EXPECT_EQ(con->Execute("SELECT * INTO [tblMore] IN '" + quoted + "' FROM tblBills"),
              jet::kErrUnspecified);
}

TEST_F(JetTest, FilesWrittenInATransactionStayAttachedUntilItEnds) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    const QString x = dir.file("x.dvp"), y = dir.file("y.dvp");
    ASSERT_EQ(jet::CreateDatabase(x), 0);
    ASSERT_EQ(jet::CreateDatabase(y), 0);
    auto copy = [this](const QString& table, const QString& file) {
        return con->Execute("SELECT * INTO [" + table + "] IN '" + file + "' FROM tblBills");
    };
    ASSERT_EQ(con->BeginTrans(), 0);
    EXPECT_EQ(copy("tblOut", x), 0) << con->LastError().description.toStdString();
    EXPECT_EQ(copy("tblOut", y), 0) << con->LastError().description.toStdString();
    EXPECT_EQ(copy("tblOut2", x), 0) << con->LastError().description.toStdString();
    ASSERT_EQ(con->CommitTrans(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')").toInt(),
              0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblOut2 IN '" + x + "'").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblOut IN '" + y + "'").toInt(), 1);

    ASSERT_EQ(con->BeginTrans(), 0);
    EXPECT_EQ(copy("tblRolledBack", y), 0);
    ASSERT_EQ(con->RollbackTrans(), 0);
    EXPECT_NE(con->Execute("SELECT * FROM tblRolledBack IN '" + y + "'"), 0);
}

TEST_F(JetTest, CopyTableFromTakesTheTableWholeAndLeavesNothingAttached) {
    const QString other = dir.file("O'Brien.dvp");
    ASSERT_EQ(jet::CreateDatabase(other), 0);
    {
        jet::ConnectionPtr src = jet::Connection::Create();
        ASSERT_EQ(src->Open(other), 0);
        for (const char* sql :
             {"CREATE TABLE tblLinks ([ItemID] COUNTER PRIMARY KEY, [LinkID] LONG, [Note] TEXT (20))",
              "INSERT INTO tblLinks (ItemID, LinkID, [Note]) VALUES (3, 7, 'a')",
              "INSERT INTO tblLinks (ItemID, LinkID, [Note]) VALUES (9, 8, 'O''Neill')",
              "CREATE TABLE tblLoose ([ItemID] LONG, [Note] MEMO)",
              "INSERT INTO tblLoose (ItemID, [Note]) VALUES (1, 'x')"})
            ASSERT_EQ(src->Execute(sql), 0) << sql;
    }
    bool keyed = false;
    ASSERT_EQ(con->BeginTrans(), 0);
    ASSERT_EQ(con->CopyTableFrom(other, "tblLinks", &keyed), 0) << con->LastError().description.toStdString();
    EXPECT_TRUE(keyed);
    ASSERT_EQ(con->CopyTableFrom(other, "tblLoose", &keyed), 0) << con->LastError().description.toStdString();
    EXPECT_FALSE(keyed);
    ASSERT_EQ(con->CommitTrans(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')").toInt(),
              0);

    // The rows keep their numbers, the autonumber goes on after the last, the link column keeps its index.
    Run({"INSERT INTO tblLinks (LinkID) VALUES (1)"});
    EXPECT_EQ(Scalar("SELECT Max(ItemID) FROM tblLinks").toInt(), 10);
    EXPECT_EQ(Scalar("SELECT [Note] FROM tblLinks WHERE ItemID = 9").toString(), "O'Neill");
    EXPECT_EQ(
        Scalar("SELECT Count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%LinkID%'").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT [Note] FROM tblLoose").toString(), "x");

    // A table already here, one the other file lacks, and a file another instance holds: refused, nothing
    // changed.
    EXPECT_EQ(con->CopyTableFrom(other, "tblLinks"), jet::kErrStatement);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblLinks").toInt(), 3);
    EXPECT_EQ(con->CopyTableFrom(other, "tblNone"), jet::kErrNoTable);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'tblNone'").toInt(), 0);
    OtherInstance holder(other);
    ASSERT_TRUE(holder.TryLock());
    Run({"DROP TABLE tblLoose"});
    EXPECT_NE(con->CopyTableFrom(other, "tblLoose"), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'tblLoose'").toInt(), 0);
}

TEST_F(JetTest, TransactionGuardRollsBackUnlessCommitted) {
    MakeBills();
    {
        jet::Transaction tx(con);
        ASSERT_EQ(tx.BeginResult(), 0);
        Run({"INSERT INTO tblBills (Reference) VALUES ('lost')"});
    }
    EXPECT_EQ(con->TransactionLevel(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 0);
    {
        jet::Transaction outer(con);
        Run({"INSERT INTO tblBills (Reference) VALUES ('kept')"});
        {
            jet::Transaction inner(con); // a savepoint inside the outer one
            Run({"INSERT INTO tblBills (Reference) VALUES ('inner')"});
        }
        EXPECT_EQ(con->TransactionLevel(), 1);
        ASSERT_EQ(outer.Commit(), 0);
        EXPECT_FALSE(outer.Active());
    }
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 1);
    {
        // The failure that ends a guarded command is still the connection's error after the rollback.
        jet::Transaction tx(con);
        EXPECT_NE(con->Execute("INSERT INTO tblBills (Nothing) VALUES (1)"), 0);
    }
    EXPECT_TRUE(con->LastError().description.contains("Nothing"))
        << con->LastError().description.toStdString();
    con->Close();
    jet::Transaction closed(con);
    EXPECT_NE(closed.BeginResult(), 0);
    EXPECT_NE(closed.Commit(), 0);
}

TEST_F(JetTest, SetByKeyWritesEachKeysLastValue) {
    MakeBills();
    for (int i = 0; i < 150; ++i)
        Run({"INSERT INTO tblBills (Reference) VALUES ('old')"});
    // More pairs than one statement takes, a key given twice (the later wins) and a key of no row.
    std::vector<std::pair<QVariant, QVariant>> pairs;
    for (int id = 1; id <= 140; ++id)
        pairs.emplace_back(id, QString("p%1").arg(id));
    pairs.emplace_back(7, "again");
    pairs.emplace_back(140, "last");
    pairs.emplace_back(999, "none");
    size_t written = 0;
    ASSERT_EQ(con->SetByKey("tblBills", "ItemID", "Reference", pairs, &written), 0)
        << con->LastError().description.toStdString();
    EXPECT_EQ(written, pairs.size());
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 140").toString(), "last");
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 139").toString(), "p139");
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 7").toString(), "again");
    EXPECT_EQ(Scalar("SELECT count(*) FROM tblBills WHERE Reference = 'old'").toInt(), 10);
    EXPECT_EQ(Scalar("SELECT count(*) FROM tblBills").toInt(), 150);

    // A failure is said, with how many pairs were written before it.
    EXPECT_NE(con->SetByKey("tblBills", "ItemID", "Nowhere", pairs, &written), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(con->LastError().description.contains("Nowhere"))
        << con->LastError().description.toStdString();
}

// SetByKey leaves every row as one "UPDATE … WHERE key = ?" a pair, in order, would: for a key column of
// whole numbers (the table's own key or a plain column, whose keys are walked in one statement) and of texts,
// with keys stored as whole numbers, texts that read as one, reals, other texts and Null.
TEST_F(JetTest, SetByKeyLeavesRowsAsOneUpdateAPairWould) {
    struct Case {
        const char* keyColumn;
        const char* rows; // the key values, as SQL
    };
    const Case cases[] = {
        {"k INTEGER PRIMARY KEY", "(1), (2), ('3'), (4.0), (6)"},
        {"k INTEGER", "(1), (2), ('3'), (4.0), ('x'), (7.5), (NULL), (6), (' 5')"},
        {"k TEXT", "(1), (2), ('3'), (4.0), ('x'), (7.5), (NULL), (6)"},
    };
    std::vector<std::pair<QVariant, QVariant>> pairs = {{1, "a"},
                                                        {qint64(2), QVariant()},
                                                        {3, QString::fromUtf8("\u00fc\u20ac")},
                                                        {4, qint64(9)},
                                                        {5, ""},
                                                        {2, "again"},
                                                        {99, "none"},
                                                        {7, "seven"},
                                                        {6, 6}};
    sqlite3* db = con->Handle();
    for (const Case& c : cases) {
        for (const char* t : {"tblBy", "tblEach"}) {
            const std::string make = std::string("DROP TABLE IF EXISTS ") + t + "; CREATE TABLE " + t + " (" +
                                     c.keyColumn + ", v TEXT); INSERT INTO " + t + " (k) VALUES " + c.rows +
                                     "; UPDATE " + t + " SET v = 'old'";
            ASSERT_EQ(sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        }
        size_t written = 0;
        ASSERT_EQ(con->SetByKey("tblBy", "k", "v", pairs, &written), 0)
            << c.keyColumn << ": " << con->LastError().description.toStdString();
        EXPECT_EQ(written, pairs.size());
        for (const auto& [key, value] : pairs)
            ASSERT_EQ(con->Execute("UPDATE tblEach SET v = ? WHERE k = ?", {value, key}), 0);
        const auto rows = [&](const char* t) {
            std::string out;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               (std::string("SELECT quote(k) || ':' || typeof(v) || ':' || hex(v) FROM ") +
                                t + " ORDER BY rowid")
                                   .c_str(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
            sqlite3_finalize(st);
            return out;
        };
        EXPECT_EQ(rows("tblBy"), rows("tblEach")) << c.keyColumn;
        EXPECT_NE(rows("tblBy").find("616761696E"), std::string::npos) << c.keyColumn; // "again" won
    }
}

// Each kind of value is written by SetByKey as a statement's parameter writes it: texts beyond ASCII, Null,
// an empty text, numbers, a text key.
TEST_F(JetTest, SetByKeyWritesValuesAsParametersDo) {
    MakeBills();
    const std::vector<QVariant> values = {QString::fromUtf8("1/\u00a7\u00fc/\u00a3\U0001F600"),
                                          QVariant(),
                                          QVariant(QString()),
                                          2.5,
                                          qint64(7),
                                          true,
                                          QByteArray("b\0in", 5)};
    for (size_t i = 0; i < 2 * values.size(); ++i)
        Run({"INSERT INTO tblBills (Reference) VALUES ('old')"});
    std::vector<std::pair<QVariant, QVariant>> pairs;
    for (size_t i = 0; i < values.size(); ++i) {
        // Odd keys as texts: the key column's affinity makes them the same numbers.
        const qint64 key = qint64(i) + 1;
        pairs.emplace_back(i % 2 ? QVariant(QString::number(key)) : QVariant(key), values[i]);
        ASSERT_EQ(con->Execute("UPDATE tblBills SET Reference = ? WHERE ItemID = ?",
                               {values[i], key + qint64(values.size())}),
                  0);
    }
    ASSERT_EQ(con->SetByKey("tblBills", "ItemID", "Reference", pairs), 0)
        << con->LastError().description.toStdString();
    // The stored value's kind and bytes, as SQLite holds them.
    auto stored = [&](qint64 key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(con->Handle(),
                           "SELECT typeof(Reference), hex(Reference) FROM tblBills WHERE ItemID = ?", -1, &st,
                           nullptr);
        sqlite3_bind_int64(st, 1, key);
        std::string out = "no row";
        if (sqlite3_step(st) == SQLITE_ROW)
            out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ":" +
                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
        return out;
    };
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(stored(qint64(i) + 1), stored(qint64(i + 1 + values.size()))) << "value " << i;
    EXPECT_EQ(stored(2), "null:");
    EXPECT_EQ(stored(1), "text:312FC2A7C3BC2FC2A3F09F9880");
}
