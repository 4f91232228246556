// What a file is, asked before an open: each kind known by its tables, another kind named, and a file that
// is empty or no database refused before a compaction writes anything.

#include "DocumentSupport.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/OpenCheck.h"
#include "db/clsDBManagement.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

} // namespace
