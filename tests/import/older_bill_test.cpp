// The older shared databases: what the import windows list, the conversion of an older project into a new
// project file, and the bill window's answers (a refused listing, the registry test, a failed conversion
// leaving nothing at the chosen path).

#include "DbTestSupport.h"
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "FakeServices.h"
#include "OlderFixture.h"
#include "ProjectFolder.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "import/OlderBillConversion.h"
#include "import/frmImportV4.h"
#include "import_text.h"
#include "measure/cDims.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using importfx::Bytes;
using importfx::Lines;
using importfx::Sql;
using testsupport::RunDvtool;

TEST(OlderListing, OnlyTablesBeginningExactlyWithThePrefixNamedFromTheSixthCharacter) {
    EXPECT_EQ(older::EntryNames({"slib-", "slib-Walls", "Slib-x", "data-y", "MSysObjects"}, "slib-"),
              (QStringList{"", "Walls"}));
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const auto listed = RunDvtool({"v4-list", file, "projects"});
    EXPECT_EQ(listed.out, "Alpha\nbeta\n") << listed.err.toStdString();
    const auto templates = RunDvtool({"v4-list", file, "templates"});
    EXPECT_EQ(templates.exitCode, 1);
    EXPECT_TRUE(templates.err.contains("at line 0")) << templates.err.toStdString();
}

TEST(OlderBill, ItemsAndDimensionRowsMappedWithUnitsAndTimesing) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const QString out = dir.file("alpha.dvp");
    const auto r = RunDvtool({"v4-bill", file, "Alpha", out, "config=" + testsupport::PrivateConfig(dir)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Lines(r.out), (QStringList{"warning\tA1 mis-match on column B ",
                                         "warning\tA4 mis-match on column C ", "Finished!"}));
    EXPECT_EQ(Sql(out,
                  "SELECT [Primary Code], Level, Element, Location, [Net Rate], NetRateVal, Quantity, Units "
                  "FROM tblMainData ORDER BY ItemID"),
              (QStringList{"A1\t1\t\tPlot 1\t45.50\t45.5\t12\tm", "A2\t1\tE1\t\t\t\t54\tbucket",
                           "A3\t0\t\t\t\t\t\t", "A4\t1\t\t\t12\t12\t8\tm2"}));
    EXPECT_EQ(Sql(out,
                  "SELECT [Primary Code], A, B, C, TimesIn, TimesInVal, Notes1, OrderNo FROM tblCalculations "
                  "INNER JOIN tblMainData ON tblCalculations.ItemID = tblMainData.ItemID ORDER BY DimID"),
              (QStringList{"A1\t4\t1\t1\t3\t5\tSmith's yard\t1", "A2\t2\t3\t1.5\t2*3\t5\t\t1",
                           "A4\t3\t2\t1\t1\t1\tfirst\t1", "A4\t1\t1\t1\t2\t2\tsecond\t2"}));
    EXPECT_EQ(Sql(out, "SELECT COUNT(*) FROM tblMainData WHERE Element IS NULL"), QStringList{"0"})
        << "a Null element becomes an empty text";
}

// Rate texts are read as the Excel import reads a number in a text cell, whatever the locale; one read only
// in part is priced by its leading number and named after "Finished!", one without digits left unpriced. One
// separator before exactly three digits reads by the locale's separators, so such a rate is named with the
// reading it had and the other.
TEST(OlderBill, RateTextsAreReadWholeAndThoseReadInPartAreNamed) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(
        dir.file("p.db"), "older_projects.sql",
        "DELETE FROM \"data-Alpha\";"
        "INSERT INTO \"data-Alpha\" VALUES ('R1', 'x', 1, NULL, NULL, '1,234.50', NULL, 'm', 11);"
        "INSERT INTO \"data-Alpha\" VALUES ('R2', 'x', 1, NULL, NULL, '1.234,50', NULL, 'm', 12);"
        "INSERT INTO \"data-Alpha\" VALUES ('R3', 'x', 1, NULL, NULL, '1234,5', NULL, 'm', 13);"
        "INSERT INTO \"data-Alpha\" VALUES ('R4', 'x', 1, NULL, NULL, '£12.50', NULL, 'm', 14);"
        "INSERT INTO \"data-Alpha\" VALUES ('R5', 'x', 1, NULL, NULL, '12.50 each', NULL, 'm', 15);"
        "INSERT INTO \"data-Alpha\" VALUES ('R6', 'x', 1, NULL, NULL, '12.5 x 3', NULL, 'm', 16);"
        "INSERT INTO \"data-Alpha\" VALUES ('R7', 'x', 1, NULL, NULL, 'see item 4', NULL, 'm', 17);"
        "INSERT INTO \"data-Alpha\" VALUES ('R8', 'x', 1, NULL, NULL, 'Incl', NULL, 'm', 18);"
        "INSERT INTO \"data-Alpha\" VALUES ('R9', 'x', 1, NULL, NULL, 'Rs. 1,250', NULL, 'm', 19);"
        "INSERT INTO \"data-Alpha\" VALUES ('R10', 'x', 1, NULL, NULL, '2.350', NULL, 'm', 20);");
    const QString config = testsupport::PrivateConfig(dir);
    ASSERT_FALSE(config.isEmpty());
    struct Locale {
        const char* name;
        const char* priced; // 12.5 in the user's format
        QString byLocale;   // how R9 and R10 were read
        QStringList stored; // R9's and R10's rows
    };
    const Locale locales[] = {
        {"C",
         "12.5",
         "R9 \"Rs. 1,250\" priced at 1250, its \",\" read as the thousands separator (as the decimal "
         "separator "
         "it gives 1.25); R10 \"2.350\" priced at 2.35, its \".\" read as the decimal separator (as the "
         "thousands separator it gives 2350)",
         {"R9\tRs. 1,250\t1250", "R10\t2.350\t2.35"}},
        {"de_DE.UTF-8",
         "12,5",
         "R9 \"Rs. 1,250\" priced at 1,25, its \",\" read as the decimal separator (as the thousands "
         "separator "
         "it gives 1250); R10 \"2.350\" priced at 2350, its \".\" read as the thousands separator (as the "
         "decimal separator it gives 2,35)",
         {"R9\tRs. 1,250\t1.25", "R10\t2.350\t2350"}},
    };
    for (const Locale& l : locales) {
        SCOPED_TRACE(l.name);
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(l.name, dir.file("locales"));
        if (!environment) GTEST_SKIP() << "the locale " << l.name << " cannot be made here";
        const QString out = dir.file(QFileInfo(l.name).baseName() + ".dvp");
        const auto r =
            RunDvtool({"v4-bill", file, "Alpha", out, "config=" + config}, dir.path(), {}, *environment);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(Lines(r.out),
                  (QStringList{"Finished!", QStringLiteral("Rates read only in part: R6 \"12.5 x 3\" "
                                                           "priced at %1; R7 \"see item 4\" left "
                                                           "unpriced; %2.")
                                                .arg(l.priced, l.byLocale)}));
        EXPECT_EQ(Sql(out, "SELECT [Primary Code], [Net Rate], NetRateVal FROM tblMainData ORDER BY ItemID"),
                  (QStringList{"R1\t1,234.50\t1234.5", "R2\t1.234,50\t1234.5", "R3\t1234,5\t1234.5",
                               "R4\t£12.50\t12.5", "R5\t12.50 each\t12.5", "R6\t12.5 x 3\t12.5", "R7\t\t",
                               "R8\t\t"} +
                   l.stored));
    }
}

TEST(OlderBill, AFailureHalfWayLeavesTheChosenPathAsItWas) {
    testsupport::TempDir dir;
    const QString file =
        olderfx::Make(dir.file("p.db"), "older_projects.sql",
                      "INSERT INTO \"data-Alpha\" VALUES ('A5', 'Bad', 1, NULL, NULL, NULL, '1', 'm', 5);"
                      "INSERT INTO \"calc-Alpha\" VALUES (5, 1, 1, 1, 'abc', 1, NULL);");
    const QString out = dir.file("alpha.dvp");
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's old file");
    old.close();
    const auto r = RunDvtool({"v4-bill", file, "Alpha", out, "config=" + testsupport::PrivateConfig(dir)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("abc")) << r.err.toStdString();
    EXPECT_EQ(Bytes(out), "the user's old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"alpha.dvp", "config.dvc", "p.db"}))
        << "no half file";
}

// An infinity or NaN in an older table (the older engine writes none; a damaged file may hold one), as a
// number or as a text read as one, stops the conversion naming its row: nothing is made, no work copy stays.
TEST(OlderNumbers, InfinitiesAndNaNsAreRefusedWithTheirRow) {
    struct Case {
        const char* command;
        const char* fixture;
        const char* name;
        const char* more; // statements run on the fixture
        const char* error;
    };
    const Case cases[] = {
        {"v4-bill", "older_projects.sql", "Alpha",
         "UPDATE \"data-Alpha\" SET Rate = '1e309' WHERE Code = 'A4';",
         "Row 4 of [data-Alpha]: the Rate \"1e309\" is not a number; nothing was converted."},
        {"v4-bill", "older_projects.sql", "Alpha",
         "UPDATE \"data-Alpha\" SET Rate = 'nan' WHERE Code = 'A1';",
         "Row 1 of [data-Alpha]: the Rate \"nan\" is not a number"},
        // A rate text of more digits than a double holds to the penny is not stored with other pence.
        {"v4-bill", "older_projects.sql", "Alpha",
         "UPDATE \"data-Alpha\" SET Rate = '95350000000000.37' WHERE Code = 'A4';",
         "Row 4 of [data-Alpha]: the Rate \"95350000000000.37\" has more digits than the program holds "
         "to the penny, and would be kept as 95350000000000.38; nothing was converted."},
        {"v4-bill", "older_projects.sql", "Alpha", "UPDATE \"calc-Alpha\" SET A = 1e999 WHERE Item = 2;",
         "Row 2 of [calc-Alpha]: the A \"inf\" is not a number"},
        {"v4-bill", "older_projects.sql", "Alpha", "UPDATE \"calc-Alpha\" SET Value = -1e999 WHERE Item = 1;",
         "Row 1 of [calc-Alpha]: the Value \"-inf\" is not a number"},
        {"v4-bill", "older_projects.sql", "Alpha",
         "UPDATE \"calc-Alpha\" SET \"Times in\" = '1e200*1e200' WHERE Notes = 'second';",
         "Row 5 of [calc-Alpha]: the Times in \"1e200*1e200\" gives a quantity that is not a number"},
        {"v4-library", "older_libraries.sql", "Walls",
         "UPDATE \"slib-Walls\" SET Rate = 'inf' WHERE Code = 'A10';",
         "Row 2 of [slib-Walls]: the Rate \"inf\" is not a number"},
        {"v4-template", "older_templates.sql", "Smith's A4", "UPDATE \"lines\" SET X2 = 1e999;",
         "Row 1 of [lines]: the X2 \"inf\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        testsupport::TempDir dir;
        const QString file = olderfx::Make(dir.file("older.db"), c.fixture, c.more);
        QStringList args = {c.command, file, c.name, dir.file("new.out")};
        if (QString(c.command) == "v4-bill") args << "config=" + testsupport::PrivateConfig(dir);
        const auto r = RunDvtool(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("new.out")));
        EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(OlderBill, AProjectThatAnotherProgramHoldsIsRefusedUntouched) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const QString out = dir.file("alpha.dvp");
    const QStringList convert = {"v4-bill", file, "Alpha", out, "config=" + testsupport::PrivateConfig(dir)};
    ASSERT_EQ(RunDvtool(convert).exitCode, 0);
    const QByteArray before = Bytes(out);
    jet::ConnectionPtr holder = jet::Connection::Create(); // the test driver runs in a process of its own
    ASSERT_EQ(holder->Open(out), 0);
    const auto r = RunDvtool(convert);
    holder->Close();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(out + " is open in this program or in another, so nothing was written"))
        << r.err.toStdString();
    EXPECT_EQ(Bytes(out), before);
}

// The program's configuration (with its units) in a folder of the test's own.
class InProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::UseProjectFolder(dir.path());
        OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", true);
    }
    void TearDown() override { testsupport::LeaveProjectFolder(); }

    testsupport::TempDir dir;
};

using OlderBillRun = InProgram;

TEST_F(OlderBillRun, AbortKeepsTheItemsDoneAndAnEmptySourceGivesAnEmptyBill) {
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql", "DELETE FROM \"data-beta\";");
    QString why;
    const auto db = mdb::Open(file, &why);
    ASSERT_TRUE(db) << why.toStdString();
    older::ProjectItems items;
    ASSERT_TRUE(older::ReadProjectItems(*db, "Alpha", &items, &why));
    older::BillConversionHooks hooks;
    hooks.progress = [](int percent) { return percent < 50; };
    const older::Outcome o = older::ConvertBill(*db, "Alpha", items, dir.file("a.dvp"), hooks);
    EXPECT_TRUE(o.ok && o.aborted);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(Sql(dir.file("a.dvp"), "SELECT [Primary Code] FROM tblMainData"), (QStringList{"A1", "A2"}));

    ASSERT_TRUE(older::ReadProjectItems(*db, "beta", &items, &why));
    EXPECT_TRUE(older::ConvertBill(*db, "beta", items, dir.file("b.dvp")).ok);
    EXPECT_EQ(Sql(dir.file("b.dvp"), "SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

// The bill is built under a hidden name beside the chosen path: a folder that cannot take it, or a disk that
// fills, is said of the chosen bill and its folder, and nothing is left there.
TEST_F(OlderBillRun, AFolderThatCannotTakeTheBillIsSaidByItsName) {
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    QString why;
    const auto db = mdb::Open(file, &why);
    ASSERT_TRUE(db) << why.toStdString();
    older::ProjectItems items;
    ASSERT_TRUE(older::ReadProjectItems(*db, "Alpha", &items, &why));
    const QString missing = dir.file("gone/a.dvp");
    older::Outcome o = older::ConvertBill(*db, "Alpha", items, missing);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.description,
              "Unable to create " + missing + ": the folder " + dir.file("gone") + " does not exist.");

    const testsupport::TempDir out;
    {
        testsupport::DiskFull full(".a.dvp.", 4096);
        o = older::ConvertBill(*db, "Alpha", items, out.file("a.dvp"));
        EXPECT_GT(full.refusedWrites(), 0);
    }
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.description, "Unable to create " + out.file("a.dvp") +
                                 ": there is not enough space on the disk. Free some space and try again.");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const testsupport::SmallDisk readOnly(64, testsupport::SmallDisk::ReadOnly);
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    o = older::ConvertBill(*db, "Alpha", items, readOnly.file("a.dvp"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.description, "Unable to create " + readOnly.file("a.dvp") + ": the folder " +
                                 readOnly.path() +
                                 " is on a read-only disk. Choose a folder on a writable disk.");
}

// The user's Abort in the progress window of the read in hand: the reader's wait shows the window, and Abort
// is pressed in it.
void PressAbortWhileReading() {
    testsupport::PressesDuringProgress user;
    user.abort = true;
    const testsupport::Installed<FeedbackWindows> installed(&user);
    if (const mdb::ReaderWait& wait = mdb::CurrentReaderWait()) wait(QStringLiteral("Projects.mdb"), 0, 0);
}

// The older database with a reader that stops partway through one table: its `failing`-th read (counted
// from 1) passes the first row and then fails, as a reader stopped by its limits does.
// With `userStops` the stop is the user's: it presses Abort, as the reader's wait then sees.
class StopsPartway : public mdb::Database {
public:
    StopsPartway(std::unique_ptr<mdb::Database> db, QString table, int failing,
                 std::function<void()> userStops = {})
        : db_(std::move(db)), table_(std::move(table)), failing_(failing), userStops_(std::move(userStops)) {}
    QStringList Tables() const override { return db_->Tables(); }
    bool ReadTable(const QString& table, mdb::Table* out, QString* why) override {
        return db_->ReadTable(table, out, why);
    }
    bool ReadRows(const QString& table, const std::function<void(const QVector<mdb::Column>&)>& columns,
                  const std::function<void(const mdb::Row&)>& row, QString* why) override {
        if (table != table_ || ++reads_ != failing_) return db_->ReadRows(table, columns, row, why);
        int passed = 0;
        db_->ReadRows(
            table, columns,
            [&](const mdb::Row& r) {
                if (passed++ == 0) row(r);
            },
            why);
        *why = QStringLiteral("reading it was stopped.");
        if (userStops_) userStops_();
        return false;
    }

private:
    std::unique_ptr<mdb::Database> db_;
    QString table_;
    int failing_;
    std::function<void()> userStops_;
    int reads_ = 0;
};

TEST_F(OlderBillRun, AReaderStoppedPartwayFailsTheConversionAndLeavesThePathAsItWas) {
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const struct {
        const char* table;
        int failing;
        bool listed; // the first read of the items succeeded
    } cases[] = {{"data-Alpha", 1, false}, {"data-Alpha", 2, true}, {"calc-Alpha", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " read " + std::to_string(c.failing));
        QString why;
        auto opened = mdb::Open(file, &why);
        ASSERT_TRUE(opened) << why.toStdString();
        StopsPartway db(std::move(opened), c.table, c.failing);
        const QString out = dir.file("alpha.dvp");
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old file");
        old.close();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        older::ProjectItems items;
        ASSERT_EQ(older::ReadProjectItems(db, "Alpha", &items, &why), c.listed);
        if (c.listed) {
            EXPECT_EQ(items.count, 4);
            const older::Outcome o = older::ConvertBill(db, "Alpha", items, out);
            EXPECT_FALSE(o.ok);
            why = o.description;
        }
        EXPECT_EQ(why, "reading it was stopped.");
        EXPECT_EQ(Bytes(out), "the user's old file");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << "no half file";
    }
}

// The reader stopped because the user pressed Abort ends the conversion as Abort does: the items done are
// kept, and a stop before the first item leaves the chosen path as it was.
TEST_F(OlderBillRun, AReaderStoppedForTheUserKeepsTheItemsDoneOrLeavesThePathAsItWas) {
    const QString file = olderfx::Make(dir.file("p.db"), "older_projects.sql");
    const struct {
        const char* table;
        int failing;
        bool ok;
        QStringList items;
    } cases[] = {{"data-Alpha", 2, true, {"A1"}}, {"calc-Alpha", 1, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " read " + std::to_string(c.failing));
        QString why;
        auto opened = mdb::Open(file, &why);
        ASSERT_TRUE(opened) << why.toStdString();
        const os::RunStop stop;
        StopsPartway db(std::move(opened), c.table, c.failing, [stop] { stop.Request(); });
        const QString out = dir.file("alpha.dvp");
        QFile::remove(out);
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old file");
        old.close();
        older::ProjectItems items;
        ASSERT_TRUE(older::ReadProjectItems(db, "Alpha", &items, &why));
        older::BillConversionHooks hooks;
        hooks.stopped = [stop] { return stop.Requested(); };
        const older::Outcome o = older::ConvertBill(db, "Alpha", items, out, hooks);
        EXPECT_TRUE(o.aborted);
        EXPECT_EQ(o.ok, c.ok) << o.description.toStdString();
        if (c.ok)
            EXPECT_EQ(Sql(out, "SELECT [Primary Code] FROM tblMainData"), c.items);
        else
            EXPECT_EQ(Bytes(out), "the user's old file");
    }
}

class OlderBillWindow : public InProgram {
protected:
    void SetUp() override {
        InProgram::SetUp();
        colbills = std::make_shared<cBills>();
        coldims = std::make_shared<cDims>();
        projects = olderfx::Make(dir.file("Projects.db"), "older_projects.sql");
    }
    void TearDown() override {
        if (frmImportV4* w = frmImportV4::Current()) w->close();
        colbills.reset();
        coldims.reset();
        InProgram::TearDown();
    }
    // The window loaded on the file chosen in its open dialog (the answers after it already queued).
    frmImportV4& Open(ui::ScriptedAnswers& s, const QString& file) {
        s.ExpectOpen(file, "Projects.mdb");
        return frmImportV4::Show();
    }
    void Select(frmImportV4& w, const QString& name) {
        const auto found = w.List->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        w.List->setCurrentItem(found.first());
    }

    QString projects;
};

// A file that cannot be read is a plain message, never a question whether to quit; the window stays.
TEST_F(OlderBillWindow, AFileThatIsNotADatabaseIsAMessageAndConvertSaysThereIsNothingToConvert) {
    const QString text = dir.file("Projects.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database\r\n");
    f.close();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.ExpectOpen(text, "Projects.mdb");
    s.Expect(text + " is too short to be a Jet database.", ui::vbOK);
    frmImportV4& w = frmImportV4::Show();
    EXPECT_EQ(w.List->count(), 0);
    s.Expect("No older database is open: there are no bills to convert.", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// An older database of templates given to the bills window gets one message saying what it is not.
TEST_F(OlderBillWindow, AFileOfAnotherKindIsSaidToBeSoInOneMessage) {
    const QString templates = olderfx::Make(dir.file("Ptemps.db"), "older_templates.sql");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.ExpectOpen(templates, "Projects.mdb")
        .Expect(templates + " is not a Version 4 projects file.", ui::vbOK);
    frmImportV4& w = frmImportV4::Show();
    EXPECT_EQ(w.List->count(), 0);
    EXPECT_EQ(w.Older(), nullptr);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

TEST_F(OlderBillWindow, ConvertsRegistersRefusesTheSameFileAndForgetsOnClose) {
    ui::ScriptedAnswers s;
    frmImportV4& w = Open(s, projects);
    EXPECT_EQ(w.List->count(), 2);
    Select(w, "Alpha");
    const QString out = dir.file("new.dvp");
    s.ExpectSave(out).Expect("Finished!", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Sql(out, "SELECT COUNT(*) FROM tblMainData"), QStringList{"4"});
    EXPECT_TRUE(colbills->Contains(out) && coldims->Item(out));
    EXPECT_FALSE(colbills->Item(out)->Loaded());

    const QByteArray converted = Bytes(out);
    s.ExpectSave(out).Expect("You already have this bill converted in this session: " + out, ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Bytes(out), converted);

    w.cmdCancel->click();
    EXPECT_EQ(colbills->Count(), 0);
    EXPECT_EQ(coldims->Count(), 0);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// The closing message names a rate text read only in part after "Finished!".
TEST_F(OlderBillWindow, FinishedNamesTheRatesReadOnlyInPart) {
    const QString file = olderfx::Make(dir.file("Rates.db"), "older_projects.sql",
                                       "UPDATE \"data-Alpha\" SET Rate = '10/15' WHERE Code = 'A4';");
    ui::ScriptedAnswers s;
    frmImportV4& w = Open(s, file);
    Select(w, "Alpha");
    const QString out = dir.file("new.dvp");
    s.ExpectSave(out).Expect("Finished!\n\nRates read only in part: A4 \"10/15\" priced at 10.", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Sql(out, "SELECT NetRateVal FROM tblMainData WHERE [Primary Code] = 'A4'"), QStringList{"10"});
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// Convert and Cancel pressed while a bill converts do nothing: the conversion ends and the window stays.
TEST_F(OlderBillWindow, ConvertAndCancelDoNothingWhileABillConverts) {
    testsupport::PressesDuringProgress progress;
    const testsupport::Installed<FeedbackWindows> installed(&progress);
    ui::ScriptedAnswers s;
    frmImportV4& w = Open(s, projects);
    Select(w, "Alpha");
    progress.buttons = {w.cmdConvert, w.cmdCancel};
    const QString out = dir.file("new.dvp");
    s.ExpectSave(out).Expect("Finished!", ui::vbOK);
    w.cmdConvert->click();
    progress.buttons.clear();
    EXPECT_GT(progress.shown, 0);
    EXPECT_EQ(frmImportV4::Current(), &w);
    EXPECT_EQ(Sql(out, "SELECT COUNT(*) FROM tblMainData"), QStringList{"4"});
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

TEST_F(OlderBillWindow, TheOpenBillsOwnFileIsRefusedUntouched) {
    const QString open = dir.file("open.dvp");
    clsDBManagement().CreateBill(open);
    const QByteArray before = Bytes(open);
    ASSERT_FALSE(before.isEmpty());
    colbills->Add(open); // the open bill is registered under its path
    ui::ScriptedAnswers s;
    frmImportV4& w = Open(s, projects);
    Select(w, "Alpha");
    s.ExpectSave(open).Expect("You already have this bill converted in this session: " + open, ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Bytes(open), before);
    EXPECT_EQ(colbills->Count(), 1);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// The new file is chosen before the project's rows are read; a read that fails after the choice is said as
// what it is (the table refused; the user stopped it) and leaves the chosen path as it was, and Abort during
// the conversion keeps the items done.
TEST_F(OlderBillWindow, TheFileIsChosenBeforeTheRowsAreReadAndAStopIsSaidAsTheUsers) {
    const QString out = dir.file("new.dvp");
    const struct {
        int failing; // the read of data-Alpha that stops
        bool byUser;
        const char* message;
        int icon;
        QStringList items; // the new bill's items; none: no file
    } cases[] = {
        {1, false, "Error in getting the data", ui::vbCritical, {}},
        {1, true, "The conversion of Alpha was stopped: nothing was written.", ui::vbInformation, {}},
        {2, true, "Finished!", 0, {"A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        mdb::SetOpener([&](const QString& path, QString* why) -> std::unique_ptr<mdb::Database> {
            auto db = testsupport::OpenSqliteOlderDb(path, why);
            if (!db) return nullptr;
            return std::make_unique<StopsPartway>(std::move(db), "data-Alpha", c.failing,
                                                  c.byUser ? PressAbortWhileReading
                                                           : std::function<void()>());
        });
        ui::ScriptedAnswers s;
        frmImportV4& w = Open(s, projects);
        Select(w, "Alpha");
        s.ExpectSave(dir.file("new")).Expect(c.message, ui::vbOK);
        w.cmdConvert->click();
        EXPECT_EQ(s.Log().value(2).buttons & 0xF0, c.icon);
        if (c.items.isEmpty()) {
            EXPECT_FALSE(QFile::exists(out));
            EXPECT_EQ(colbills->Count(), 0);
        } else {
            EXPECT_EQ(Sql(out, "SELECT [Primary Code] FROM tblMainData"), c.items);
        }
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(s.Unexpected(), 0);
        w.close();
        QFile::remove(out);
    }
    testsupport::InstallOlderDbOpener();
}

// Abort pressed while the older database is listed is the user's stop, said as such; the list stays empty.
TEST_F(OlderBillWindow, AListingStoppedByTheUserIsSaidToBeStopped) {
    mdb::SetOpener([](const QString& path, QString* why) -> std::unique_ptr<mdb::Database> {
        PressAbortWhileReading();
        *why = "The file " + path + " cannot be read: reading it was stopped.";
        return nullptr;
    });
    ui::ScriptedAnswers s;
    s.ExpectOpen(projects, "Projects.mdb").Expect("Reading " + projects + " was stopped.", ui::vbOK);
    frmImportV4& w = frmImportV4::Show();
    EXPECT_EQ(w.List->count(), 0);
    EXPECT_EQ(s.Log().value(1).buttons, ui::vbInformation);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
    testsupport::InstallOlderDbOpener();
}

} // namespace
