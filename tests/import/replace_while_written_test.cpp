// Each write that replaces a document with a new file, while another program (the engine's own shell) is
// part-way through a write of that document: the replacement is refused with the in-use message, and the
// other program's commit, which the replacement would have lost, is in the document afterwards. A program
// that only reads is not waited for: its later write is refused by the engine, so it loses nothing unsaid.

#include "DbTestSupport.h"
#include "DvtoolRunner.h"
#include "ExcelImportFixture.h"
#include "OlderFixture.h"
#include "OtherWriter.h"
#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;

TEST(ReplaceWhileWritten, EachReplacingWriteRefusesAndTheOtherWritersRowSurvives) {
    testsupport::TempDir dir;
    const QString configPath = testsupport::PrivateConfig(dir);
    const QString config = "config=" + configPath;
    ASSERT_EQ(RunDvtool({"new-bill", dir.file("src.dvp"), configPath}, dir.path()).exitCode, 0);
    excelfx::MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 5); });
    excelfx::MakeBook(dir.file("lib.xlsx"), [](excel::Worksheet& s) { // the library's layout
        s.Cells(2, 4).SetValue(QString("Masonry"));
        s.Cells(2, 14).SetValue(QString("M"));
    });
    const QString projects = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const QString libraries = olderfx::Make(dir.file("l.db"), "older_libraries.sql");
    const char* const kInUse = " is open in this program or in another, so nothing was written to it.";
    const struct {
        const char* what;
        QStringList make;    // makes the document (the first run of the write itself)
        QStringList replace; // replaces it
        const char* message;
    } cases[] = {
        {"Excel bill import",
         {"import-excel", dir.file("b.xlsx"), dir.file("x.dvp"), "cols=0,0,0,1,2,3,4,5", config},
         {},
         kInUse},
        {"older bill conversion", {"v4-bill", projects, "Alpha", dir.file("v.dvp"), config}, {}, kInUse},
        {"older library conversion", {"v4-library", libraries, "Walls", dir.file("v.dvl")}, {}, kInUse},
        {"Excel library import",
         {"v4-library", libraries, "Walls", dir.file("x.dvl")},
         {"import-xllib", dir.file("lib.xlsx"), dir.file("x.dvl")},
         kInUse},
        {"compaction",
         {"v4-library", libraries, "Walls", dir.file("c.dvl")},
         {"compact", dir.file("c.dvl")},
         "another program is using the file"},
        {"Save As over a project",
         {"new-bill", dir.file("s.dvp"), configPath},
         {"saveas", dir.file("src.dvp"), dir.file("s.dvp"), "yes"},
         "another program is using the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = RunDvtool(c.make, dir.path());
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QStringList replace = c.replace.isEmpty() ? c.make : c.replace;
        const QString document = c.make[0] == "new-bill" ? c.make[1]
                                 : c.replace.isEmpty()   ? c.make[c.make[0] == "import-excel" ? 2 : 3]
                                                         : c.replace.last();
        testsupport::OtherWriter other(document);
        ASSERT_TRUE(other.Held());
        const auto r = RunDvtool(replace, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE((r.err + r.out).contains(c.message)) << (r.err + r.out).toStdString();
        ASSERT_TRUE(other.Commit());
        jet::ConnectionPtr con = jet::Connection::Create();
        ASSERT_EQ(con->Open(document), 0);
        EXPECT_EQ(testsupport::Rows(con, "SELECT x FROM other_writer"), QStringList{"kept"});
        con->Close();
        // Once the other program has finished, the write goes through.
        const auto again = RunDvtool(replace, dir.path());
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    }
}

TEST(ReplaceWhileWritten, AReaderIsNotWaitedForAndItsLaterWriteIsRefused) {
    testsupport::TempDir dir;
    const QString config = testsupport::PrivateConfig(dir);
    for (const char* name : {"src.dvp", "read.dvp"})
        ASSERT_EQ(RunDvtool({"new-bill", dir.file(name), config}, dir.path()).exitCode, 0);
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {dir.file("read.dvp")});
    reader.write("BEGIN;\nSELECT count(*) FROM tblMainData;\nSELECT 'reading';\n");
    QByteArray said;
    while (!said.contains("reading") && reader.waitForReadyRead(10000))
        said += reader.readAllStandardOutput();
    ASSERT_TRUE(said.contains("reading"));
    const auto r = RunDvtool({"saveas", dir.file("src.dvp"), dir.file("read.dvp"), "yes"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    reader.write("INSERT INTO tblMainData ([Description]) VALUES ('late');\nCOMMIT;\n");
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_TRUE(reader.readAllStandardError().contains("readonly")) << "the reader is told";
}

} // namespace
