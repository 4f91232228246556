// The Excel import on hostile workbooks: truncated and mutated zips, wrong sheet numbers, huge cells,
// formulas without values, dates and quantities that are not numbers. Each is imported whole or refused
// with a reason; never a crash, never a partial project.

#include "../calc/upgrade_fixture.h"
#include "ExcelImportFixture.h"
#include "import/clsImport.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

struct ExcelImportFuzz : ::testing::Test {
    testsupport::TempDir dir;
    excelfx::QuietPrompter prompter;
    ExcelImportFuzz() { upgradefx::UseConfig(dir.path() + "/Config/"); }
    ~ExcelImportFuzz() override { upgradefx::ReleaseConfig(); }

    int Items(const QString& project) {
        jet::ConnectionPtr con = jet::Connection::Create();
        if (con->Open(project) != 0) return -1;
        return testsupport::Rows(con, "SELECT COUNT(*) FROM tblMainData").value(0).toInt();
    }

    // Imports the workbook bytes into a new project; all of its rows or no project at all.
    void Check(const QByteArray& bytes, int sheet) {
        const QString book = dir.file("f.xlsx"), project = dir.file("f.dvp");
        QFile::remove(project);
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        clsImport engine;
        engine.XLFilePath = book;
        engine.ProjectFilePath = project;
        engine.SetWorksheet(sheet);
        engine.ExcelSelectColumnsStart(std::nullopt, 1);
        ImportColumns c;
        c.bill = 0;
        c.section = 0;
        c.page = 0;
        c.itemRef = 1;
        c.description = 2;
        c.quantity = 3;
        c.units = 4;
        c.rate = 5;
        const ImportOutcome outcome = engine.ExcelImport(c);
        if (outcome.number == 0) {
            EXPECT_EQ(Items(project), outcome.items);
        } else {
            EXPECT_FALSE(outcome.description.isEmpty());
            EXPECT_FALSE(QFile::exists(project)) << "a failed import leaves no project";
        }
        EXPECT_TRUE(QDir(dir.path()).entryList({"f.dvp.*"}).isEmpty());
    }
};

TEST_F(ExcelImportFuzz, HostileWorkbooksAreImportedWholeOrRefused) {
    const QString seedPath = dir.file("seed.xlsx");
    excelfx::MakeBook(seedPath, [](excel::Worksheet& s) {
        excelfx::BillSheet(s, 12);
        s.Cells(3, 3).SetValue(QString("twelve"));         // a quantity that is not a number
        s.Cells(4, 3).SetValue(QDate(2024, 1, 31));        // a date
        s.Cells(5, 3).SetFormula("=C2*2");                 // a formula without a cached value
        s.Cells(6, 2).SetValue(QString(32000, 'd'));       // a huge description
        s.Cells(7, 5).SetValue(QString("=not a formula")); // a text that looks like one
        s.Cells(8, 26).SetValue(QString("A.1.2.3.4.5.6"));
    });
    QFile f(seedPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray seed = f.readAll();
    f.close();

    for (int sheet : {1, 0, -3, 9})
        Check(seed, sheet);
    QRandomGenerator rng(71);
    for (int cut = 0; cut < seed.size(); cut += std::max<int>(1, int(seed.size()) / 12))
        Check(seed.left(cut), 1);
    for (int round = 0; round < 25; ++round) {
        QByteArray m = seed;
        for (int i = 0, flips = 1 + int(rng.bounded(4)); i < flips; ++i)
            m[int(rng.bounded(m.size()))] = char(rng.bounded(256));
        Check(m, 1);
    }
}

// Amounts near the largest the import stores, many of them: their sums run past half of what whole pence
// count, where a total's look-back once doubled the gap and overflowed. The rows import, and the total
// below them is told without a fault.
TEST_F(ExcelImportFuzz, SumsNearThePenceLimitAreToldWithoutOverflow) {
    const QString book = dir.file("big.xlsx");
    excelfx::MakeBook(book, [](excel::Worksheet& s) {
        const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate", "Amount"};
        for (int c = 0; c < 6; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        constexpr double kLargest = 999999999999999.0;
        constexpr int kItems = 60;
        for (int r = 2; r < 2 + kItems; ++r) {
            s.Cells(r, 2).SetValue(QString("Item %1").arg(r));
            s.Cells(r, 3).SetValue(1.0);
            s.Cells(r, 4).SetValue(QString("nr"));
            s.Cells(r, 5).SetValue(kLargest);
            s.Cells(r, 6).SetValue(kLargest);
        }
        s.Cells(2 + kItems, 2).SetValue(QString("Total"));
        s.Cells(2 + kItems, 6).SetValue(1.0);
        s.Cells(3 + kItems, 2).SetValue(QString("Allow for contingencies"));
        s.Cells(3 + kItems, 6).SetValue(-kLargest);
    });
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    Check(bytes, 1);
}

} // namespace
