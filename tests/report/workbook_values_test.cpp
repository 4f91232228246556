// The workbooks of one small priced bill (the formatted bill, the analysis Detail and "Resource - Detailed")
// opened by another spreadsheet program with its default settings, which shows the values kept with the
// formulas without computing them again: every formula shows the program's own total, and every formula the
// workbooks hold is one the program computes.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "platform/excel/FormulaEval.h"
#include "platform/excel/WorkbookReader.h"

#include <QFileInfo>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

class WorkbookValues : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        // Walls: a heading, 10 at 12.50 and 4 at 20 (an "item"); Roof: a heading, 2 at 100.45. The heading
        // before the last row is the one the report marks "NPU".
        jet::ConnectionPtr b = testsupport::Open(bill);
        const QVariantList rows[] = {
            {1, "00", 1, "Brickwork", QVariant(), QVariant(), QVariant(), "E1~Walls"},
            {2, "01", 4, "Facing bricks", "nr", "10", 12.5, "E1~Walls"},
            {3, "02", 4, "Lintel", "item", "4", 20.0, "E1~Walls"},
            {4, "025", 3, "Coverings", QVariant(), QVariant(), QVariant(), "E2~Roof"},
            {5, "03", 4, "Roof tiles", "nr", "2", 100.45, "E2~Roof"}};
        for (const QVariantList& r : rows)
            Exec(b,
                 "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, 0)",
                 {r[0], r[1], r[2], r[3], r[4], r[5], r[5], r[6].isNull() ? QVariant() : r[6].toString(),
                  r[6], r[7]});
        // Bricks (2 a unit, waste 5%, overheads 10%) on both walls' items and the roof; a bricklayer.
        const QVariantList lines[] = {{2, 1, "Material", "Bricks", 2.5, 2.0, 5.0},
                                      {2, 2, "Labour", "Bricklayer", 0.5, 20.0, 0.0},
                                      {5, 1, "Material", "Bricks", 3.0, 2.0, 5.0}};
        for (const QVariantList& l : lines) {
            Exec(b,
                 "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
                 "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES (?, ?, "
                 "?, 'General', 'Site', ?, 'nr', ?, 1, ?, ?, 0, 0, 10, 'CC', False)",
                 {l[0], l[1], l[2], l[3], l[4], l[5], l[6]});
            Exec(
                b,
                "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, "
                "SupplyQuant, CostCode) SELECT ?, ?, 'General', 'Site', ?, 'nr', ?, 1, 'CC' WHERE NOT EXISTS "
                "(SELECT 1 FROM tblResources WHERE ResID = ?)",
                {l[1], l[2], l[3], l[5], l[1]});
        }
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    // The three workbooks, written by the program.
    QStringList WriteWorkbooks() {
        QStringList written;
        DvtoolResult r =
            RunDvtool({"report", bill, dir.file("t.dvt"), config, "cboOutputOption=Preview + Excel",
                       "txtSectionText=4", "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1",
                       "chkIncludeSectionInfo=1", "txtCollectionSummary=Carried to Summary",
                       "txtFinalSummary=To Final Summary", "shown=" + dir.file("shown")},
                      dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "workbook shown\tjob - Bill.xlsx\n");
        written << dir.file("shown/job - Bill.xlsx");

        QDir().mkpath(dir.file("analysis"));
        r = RunDvtool({"resanalysis", bill, "xlsdir", dir.file("analysis"), "tool", "tDetail"}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "");
        QFile::rename(r.out.trimmed().section(u'\n', -1), dir.file("analysis/Detail.xlsx"));
        written << dir.file("analysis/Detail.xlsx");

        r = RunDvtool({"xl-report", bill, "Resource - Detailed", dir.file("Resources.xlsx"), "chkCollSumm1=1",
                       "config=" + config},
                      dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("formula")) << r.err.toStdString();
        written << dir.file("Resources.xlsx");
        return written;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
};

TEST_F(WorkbookValues, AnotherProgramShowsEveryFormulaWithTheProgramsOwnValue) {
    const QStringList workbooks = WriteWorkbooks();
    std::map<QString, std::unique_ptr<excel::Workbook>> books;
    for (const QString& path : workbooks) {
        QString why;
        auto book = excel::OpenWorkbook(path, &why);
        ASSERT_TRUE(book) << why.toStdString();
        // Every formula written is one the program computes.
        EXPECT_EQ(excel::UnevaluatedFormulas(*book), QStringList()) << path.toStdString();
        books[QFileInfo(path).completeBaseName()] = std::move(book);
    }
    const auto shown = testsupport::SheetsShownByLibreOffice(workbooks, dir.path());
    EXPECT_EQ(shown.count("Detail-Sheet1") + shown.count("Resources-Sheet1"), 0u) << "a blank sheet is left";

    // Each formula cell shows the value kept with it, which is the program's own.
    auto shownAt = [&](const QString& book, const excel::Worksheet* sheet, int row, int column) {
        const auto found = shown.find(book + "-" + sheet->Name());
        if (found == shown.end()) return QString("(no sheet)");
        return found->second.value(row - 1).value(column - 1);
    };
    int formulas = 0;
    for (const auto& [name, book] : books)
        for (int i = 1; i <= book->Count(); ++i) {
            const excel::Worksheet* sheet = book->Sheet(i);
            for (const auto& [key, cell] : sheet->CellMap()) {
                if (cell.formula.isEmpty()) continue;
                ++formulas;
                const QString where =
                    name + " " + sheet->Name() + "!" + excel::CellName(key.first, key.second);
                const QString other = shownAt(name, sheet, key.first, key.second);
                if (cell.value.typeId() == QMetaType::Double)
                    EXPECT_NEAR(other.toDouble(), cell.value.toDouble(), 1e-9)
                        << where.toStdString() << " shows " << other.toStdString();
                else
                    EXPECT_EQ(other, cell.value.toString()) << where.toStdString();
            }
        }
    EXPECT_GT(formulas, 30);

    // The totals, as the program works them out.
    auto value = [&](const QString& book, const QString& sheet, int row, int column) {
        const excel::Worksheet* s = books.at(book)->Sheet(sheet);
        return s ? shownAt(book, s, row, column) : QString("(no sheet %1)").arg(sheet);
    };
    const struct {
        const char *book, *sheet;
        int row, column;
        const char* value;
    } totals[] = {
        {"job - Bill", "01-Walls", 6, 6, "125"},      // 10 × 12.50
        {"job - Bill", "01-Walls", 8, 6, "80"},       // an "item": 4 at 20, as printed
        {"job - Bill", "01-Walls", 19, 6, "205"},     // To Collection
        {"job - Bill", "01-Walls", 25, 6, "205"},     // the collection's line of the page
        {"job - Bill", "01-Walls", 40, 6, "205"},     // Carried to Summary
        {"job - Bill", "02-Roof", 4, 5, ""},          // the heading: no rate
        {"job - Bill", "02-Roof", 6, 6, "200.9"},     // 2 × 100.45
        {"job - Bill", "02-Roof", 40, 6, "200.9"},    //
        {"job - Bill", "03-Summary", 6, 6, "205"},    // the sections' links
        {"job - Bill", "03-Summary", 7, 6, "200.9"},  //
        {"job - Bill", "03-Summary", 20, 6, "405.9"}, // the final summary
        {"Detail", "Resources", 5, 8, "32.55"},       // Bricks: 31 used, 5% waste
        {"Detail", "Resources", 5, 15, "65.1"},       // at 2
        {"Detail", "Resources", 5, 18, "71.61"},      // with 10% overheads
        {"Detail", "Resources", 6, 18, "110"},        // Bricklayer: 5 at 20, with 10%
        {"Resources", "01-Walls", 4, 14, "125"},      // the item's total
        {"Resources", "01-Walls", 6, 5, "2.625"},     // its bricks, 5% waste
        {"Resources", "01-Walls", 6, 13, "5.25"},     // at 2
        {"Resources", "01-Walls", 8, 14, "80"},       // the item Lintel: 4 at 20
        {"Resources", "03-Summary", 3, 2, "152.5"},   // Walls: labour 100, material 52.50
        {"Resources", "03-Summary", 6, 2, "165.1"},   // Totals
        {"Resources", "03-Summary", 9, 2, "181.66"},  // Gross Totals
        {"Resources", "03-Summary", 14, 2, "1.8166"}, // per square metre of 100
        {"Resources", "04-Bill of Materials", 4, 11, "65.1"},
    };
    for (const auto& t : totals)
        EXPECT_EQ(value(t.book, t.sheet, t.row, t.column), QString(t.value))
            << t.book << " " << t.sheet << " " << excel::CellName(t.row, t.column).toStdString();
}

} // namespace
