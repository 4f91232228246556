// A file's compaction and a write, each run in a child process in which one request for memory fails (or
// every request from one on), for every request they make: they go through, or say the shortage (in words or
// thrown for the command to say); they never end the program, never blame the file or the user's rights, and
// leave the file whole with every value as it was or as written, never a value lost.

#include "ShortMemory.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/OpenCheck.h"
#include "platform/jet/Jet.h"
#include "platform/jet/NewFileWrites.h"
#include "platform/os/Os.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 150;

QString Description(int id) {
    return QString("Item %1 ").arg(id) + QString(400, 'x');
}

// A bill's items table as far as the open tells the kind of a file by it, with an index and free pages.
void MakeDocument(const QString& path) {
    ASSERT_EQ(jet::CreateDatabase(path), 0);
    auto con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    ASSERT_EQ(con->Execute("CREATE TABLE tblMainData"), 0);
    ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY"), 0);
    ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [Description] MEMO"), 0);
    ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [Code] TEXT(50)"), 0);
    ASSERT_EQ(con->Execute("ALTER TABLE tblMainData ADD COLUMN [Quantity] DOUBLE"), 0); // a bill's items
    ASSERT_EQ(con->Execute("CREATE INDEX ix_Code ON tblMainData (Code)"), 0);
    ASSERT_EQ(con->BeginTrans(), 0);
    for (int i = 1; i <= kRows + 50; ++i)
        ASSERT_EQ(con->Execute("INSERT INTO tblMainData (Description, Code) VALUES (?, ?)",
                               {Description(i), QString("C%1").arg(i % 37)}),
                  0);
    ASSERT_EQ(con->CommitTrans(), 0);
    ASSERT_EQ(con->Execute("DELETE * FROM tblMainData WHERE ItemID > ?", {kRows}),
              0); // free pages to compact
    con->Close();
}

// The file's rows as "id|description|code", read by SQLite itself; a failure in words when it is not whole.
QStringList Rows(const QString& path, QString* fault) {
    auto con = jet::Connection::Create();
    if (con->Open(path) != 0) {
        *fault = "does not open: " + con->LastError().description;
        return {};
    }
    auto rs = jet::Recordset::Create();
    QStringList rows;
    if (rs->Open("SELECT ItemID, Description, Code FROM tblMainData ORDER BY ItemID", con, true) != 0) {
        *fault = "cannot be read";
        return {};
    }
    for (; !rs->Eof(); rs->MoveNext())
        rows << rs->Value(0).toString() + "|" + (rs->Value(1).isNull() ? "NULL" : rs->Value(1).toString()) +
                    "|" + rs->Value(2).toString();
    QString sound;
    if (!jet::IsSound(con, &sound)) *fault = "is not sound: " + sound;
    return rows;
}

// Runs `work` in a child with requests for memory failing from the `nth` on (only that one with `onlyOne`);
// what it said, "" when no request failed, or how the child ended when it did not end normally.
std::string RunShort(const std::function<std::string()>& work, std::int64_t nth, bool onlyOne) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        shortmemory::FailFrom(nth, onlyOne);
        std::string said;
        try {
            said = work();
            shortmemory::Stop();
        } catch (const std::bad_alloc&) {
            shortmemory::Stop();
            said = "thrown: out of memory";
        }
        if (!shortmemory::AnyFailed()) said.clear();
        if (::write(fds[1], said.data(), said.size()) < 0) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buf[4096];
    for (ssize_t k; (k = ::read(fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, size_t(k));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exited with " + std::to_string(WEXITSTATUS(status));
    return said.empty() && pid < 0 ? "no child" : said;
}

// The request after `n` to fail: with one failing, every one; with every one from it failing, every one of
// the first 200 and one in 7 after, from an offset that moves with the run's seed (every one where
// DV_SHORT_EVERY=1, by hand: minutes).
std::int64_t NextRequest(std::int64_t n, bool onlyOne) {
    static const bool every = qEnvironmentVariableIntValue("DV_SHORT_EVERY") == 1;
    static const int offset = ::testing::UnitTest::GetInstance()->random_seed() % 7;
    std::int64_t next = n + 1;
    while (!every && !onlyOne && next > 200 && next % 7 != offset)
        ++next;
    return next;
}

class ShortOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        settings::SetStoreFolder(dir.file("settings"));
        ASSERT_TRUE(QDir().mkpath(dir.file("data/Backups")));
        savedDataFolder = DataFolder;
        DataFolder = dir.file("data") + "/";
        doc = dir.file("Site A.dvp");
        pristine = dir.file("pristine.dvp");
        MakeDocument(pristine);
        QString fault;
        rows = Rows(pristine, &fault);
        ASSERT_EQ(rows.size(), kRows) << fault.toStdString();
        // What the program's start has done long before a file is opened: a match made, the settings read.
        ASSERT_TRUE(QRegularExpression("x+").match("xx").hasMatch());
        settings::Read(os::AppTitle(), settings::keys::AutoBackup);
    }
    void TearDown() override {
        DataFolder = savedDataFolder;
        settings::SetStoreFolder({});
    }

    // Runs `work` short of memory at each request in turn, from a fresh copy of the document each time, and
    // hands each outcome and the rows found after it to `judge`; returns how many runs were made.
    int Sweep(const std::function<std::string()>& work,
              const std::function<void(std::int64_t, bool, const std::string&, const QStringList&,
                                       const QString&)>& judge) {
        int runs = 0;
        for (const bool onlyOne : {true, false})
            for (std::int64_t n = 1;; n = NextRequest(n, onlyOne)) {
                QFile::remove(doc);
                if (!QFile::copy(pristine, doc)) {
                    ADD_FAILURE() << "no copy";
                    return runs;
                }
                const std::string said = RunShort(work, n, onlyOne);
                if (said.empty()) break; // every request was met
                ++runs;
                QString fault;
                const QStringList after = Rows(doc, &fault);
                judge(n, onlyOne, said, after, fault);
                if (::testing::Test::HasFailure()) return runs;
            }
        return runs;
    }

    testsupport::TempDir dir;
    QString savedDataFolder;
    QString doc, pristine;
    QStringList rows;
};

TEST_F(ShortOfMemory, ACompactionGoesThroughOrSaysTheShortageAndTheFileStaysWhole) {
    const std::string shortage = UncheckedFile(doc, kShortOfMemory).description.toStdString();
    const auto work = [this] {
        const jet::Error e = CompactDocument(doc, FileKind::Bill);
        return e.number == 0 ? std::string("done") : e.description.toStdString();
    };
    std::map<std::string, int> seen;
    const int runs = Sweep(work, [&](std::int64_t n, bool onlyOne, const std::string& said,
                                     const QStringList& after, const QString& fault) {
        const char* how = onlyOne ? "only request " : "every request from ";
        EXPECT_TRUE(said == "done" || said == shortage || said == "thrown: out of memory")
            << how << n << ": " << said;
        EXPECT_TRUE(fault.isEmpty()) << how << n << ": the file " << fault.toStdString();
        EXPECT_EQ(after, rows) << how << n;
        EXPECT_FALSE(QFile::exists(CompactWorkFileName(doc))) << how << n;
        ++seen[said == shortage ? "said" : said];
    });
    // The sweep reached both ends: runs that went through and runs that said the shortage.
    EXPECT_GT(runs, 100);
    EXPECT_GT(seen["done"], 0);
    EXPECT_GT(seen["said"], 0);
}

TEST_F(ShortOfMemory, AWriteStoresItsValuesOrNothingNeverANull) {
    const QString text = "Changed " + QString(300, 'y');
    const auto work = [this, &text] {
        auto con = jet::Connection::Create();
        if (con->Open(doc) != 0) return "not opened: " + con->LastError().description.toStdString();
        if (con->Execute("UPDATE tblMainData SET Description = ?, Code = ? WHERE ItemID = ?",
                         {text, QString("NEW"), 7}) != 0)
            return "refused: " + con->LastError().description.toStdString();
        return std::string("done");
    };
    QStringList written = rows;
    written[6] = "7|" + text + "|NEW";
    std::map<std::string, int> seen;
    const int runs = Sweep(work, [&](std::int64_t n, bool onlyOne, const std::string& said,
                                     const QStringList& after, const QString& fault) {
        const char* how = onlyOne ? "only request " : "every request from ";
        EXPECT_TRUE(fault.isEmpty()) << how << n << ": the file " << fault.toStdString();
        if (said == "done") {
            EXPECT_EQ(after, written) << how << n;
        } else {
            EXPECT_EQ(after, rows) << how << n << ": " << said;
            // Not written for want of memory, said so: never the file's or the user's fault.
            EXPECT_TRUE(said == "thrown: out of memory" || said.find("ut of memory") != std::string::npos)
                << how << n << ": " << said;
        }
        ++seen[said == "done" ? "done" : "not"];
    });
    EXPECT_GT(runs, 50);
    EXPECT_GT(seen["done"], 0);
    EXPECT_GT(seen["not"], 0);
}

TEST_F(ShortOfMemory, TheFastWritesOfANewFileLeaveTheConnectionsSettingsAsTheyWere) {
    const auto work = [this] {
        auto con = jet::Connection::Create();
        if (con->Open(doc) != 0) return "not opened: " + con->LastError().description.toStdString();
        { const jet::NewFileWrites fast(con, jet::NewFileFlush::Later); }
        shortmemory::Stop(); // what the connection holds now, read in full
        QStringList settings;
        for (const char* pragma : {"PRAGMA synchronous", "PRAGMA journal_mode"}) {
            auto rs = jet::Recordset::Create();
            if (rs->Open(pragma, con, true) != 0 || rs->Eof()) return std::string("not read");
            settings << rs->Value(0).toString();
        }
        return settings.join(' ').toStdString();
    };
    std::map<std::string, int> seen;
    Sweep(work,
          [&](std::int64_t n, bool onlyOne, const std::string& said, const QStringList&, const QString&) {
              // Not opened or thrown for want of memory, or the settings back as SQLite starts them. With no
              // memory left for good, nothing can put them back (nor commit anything).
              if (onlyOne) {
                  EXPECT_TRUE(said == "2 delete" || said.find("ut of memory") != std::string::npos)
                      << "only request " << n << ": " << said;
              }
              ++seen[said];
          });
    EXPECT_GT(seen["2 delete"], 0);
}

} // namespace
