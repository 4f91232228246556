// The formatted bill workbook of whole report runs through the test driver, as Print runs "Preview + Excel":
// the workbook shown as "<project> - Bill.xlsx", read back from the saved file (a sheet per section, each
// page's "To Collection" row, the collection page, the summary's links), and recalculated by another
// spreadsheet program.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

class BillWorkbookRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        // Description, quantity, unit and rate columns; the money printed in two parts; pages of 300 points
        // in the workbook, an empty row after each item.
        jet::ConnectionPtr t = reportfx::NewTemplate(templ, reportfx::DistinctLevels());
        for (const char* s :
             {"INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO SectionText (FontName, FontSize, X, Y, Justify) VALUES ('Arial', 10, 10, 1, "
              "'Right')",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 10, 27.2)",
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '3'), ('BottomMargin', '1.5'), "
              "('col2width', '8'), ('page1', 'Page'), ('page2', 'of'), ('pagex', '1'), ('pagey', '28'), "
              "('txtpageheight', '300'), ('xlincrement', '1')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('2', '2'), ('3', '11'), ('4', '12'), ('5', '14'), "
              "('7', '16'), ('8', '18')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('3', 'Quantity'), "
              "('4', 'Units'), ('5', 'Rate'), ('7', 'ExtCostMajor'), ('8', 'ExtCostMinor')"})
            Exec(t, s);
        t->Close();
        // Two sections: Walls (10 at 12.50 and 4 at 20) and Roof (2 at 100).
        jet::ConnectionPtr b = testsupport::Open(bill);
        const QVariantList rows[] = {
            {"01", "E1~Walls", "10", 12.5}, {"02", "E1~Walls", "4", 20.0}, {"03", "E2~Roof", "2", 100.0}};
        for (const QVariantList& r : rows)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
                 "Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'nr', ?, ?, ?, ?, ?, 0)",
                 {r[0], "Item " + r[0].toString(), r[2], r[2], r[3].toString(), r[3], r[1]});
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }
    // Runs "Preview + Excel"; the workbook it shows is kept in the folder "shown".
    DvtoolResult Report() {
        return RunDvtool({"report", bill, templ, config, "cboOutputOption=Preview + Excel",
                          "txtSectionText=4", "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1",
                          "chkIncludeSectionInfo=1", "txtCollectionSummary=Carried to Summary",
                          "txtFinalSummary=To Final Summary", "shown=" + dir.file("shown")},
                         dir.path());
    }
    QStringList Dump(const QString& file) {
        const DvtoolResult r = RunDvtool({"xl-dump", file, "--format"}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.split(u'\n', Qt::SkipEmptyParts);
    }
    // The dump's text of one cell, or its format's words with "format".
    static QString Cell(const QStringList& dump, const QString& sheet, const QString& cell,
                        bool format = false) {
        const QString lead = sheet + "\t" + cell + "\t" + (format ? "format\t" : "");
        for (const QString& line : dump)
            if (line.startsWith(lead) && (format || !line.mid(lead.size()).startsWith("format\t")))
                return line.mid(lead.size());
        return {};
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
    QString workbook = dir.file("shown/job - Bill.xlsx");
};

TEST_F(BillWorkbookRun, SectionsPagesCollectionsAndTheSummaryAsSaved) {
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "workbook shown\tjob - Bill.xlsx\n");
    ASSERT_TRUE(QFile::exists(workbook));
    const QStringList dump = Dump(workbook);

    QStringList sheets;
    for (const QString& line : dump)
        if (line.section(u'\t', 1, 1) == "setup") sheets << line.section(u'\t', 0, 0);
    EXPECT_EQ(sheets, QStringList({"01-Walls", "02-Roof", "03-Summary"}));

    // Each section's page: its items, the page's sum under "To Collection", the page label, the break.
    struct Page {
        QString sheet, firstItem;
    };
    for (const Page& p : {Page{"01-Walls", "Item 01"}, Page{"02-Roof", "Item 03"}}) {
        SCOPED_TRACE(p.sheet.toStdString());
        EXPECT_EQ(Cell(dump, p.sheet, "B4"), p.firstItem);
        EXPECT_EQ(Cell(dump, p.sheet, "F4"), "=IF(D4=\"\",\"\",ROUND(C4*E4,2))");
        EXPECT_EQ(Cell(dump, p.sheet, "B19"), "To Collection");
        EXPECT_EQ(Cell(dump, p.sheet, "F19"), "=SUM(F4:F18)");
        EXPECT_EQ(Cell(dump, p.sheet, "F19", true), "bold num=#,##0.00 top=thin");
        EXPECT_TRUE(Cell(dump, p.sheet, "B20", true).split(u' ').contains("num=@")); // the page label
        EXPECT_TRUE(dump.contains(p.sheet + "\tbreak\t20"));
        // The collection page: only the totals' heading, a line linking the page's total, the sum.
        EXPECT_EQ(Cell(dump, p.sheet, "A21"), "");
        EXPECT_EQ(Cell(dump, p.sheet, "F21"), "Total");
        EXPECT_EQ(Cell(dump, p.sheet, "B24"), "Collection From");
        EXPECT_EQ(Cell(dump, p.sheet, "F25"), "=F19");
        EXPECT_EQ(Cell(dump, p.sheet, "F40"), "=SUM(F25:F39)");
    }
    EXPECT_EQ(Cell(dump, "01-Walls", "B6"), "Item 02");
    EXPECT_EQ(Cell(dump, "01-Walls", "B40"), "Walls Carried to Summary");
    EXPECT_EQ(Cell(dump, "02-Roof", "B40"), "Roof Carried to Summary");

    // The summary links each section's collection total and sums the links.
    EXPECT_EQ(Cell(dump, "03-Summary", "B6"), "Walls");
    EXPECT_EQ(Cell(dump, "03-Summary", "F6"), "='01-Walls'!F40");
    EXPECT_EQ(Cell(dump, "03-Summary", "B7"), "Roof");
    EXPECT_EQ(Cell(dump, "03-Summary", "F7"), "='02-Roof'!F40");
    EXPECT_EQ(Cell(dump, "03-Summary", "B20"), "To Final Summary");
    EXPECT_EQ(Cell(dump, "03-Summary", "F20").toUpper(), "=SUM(F6:F19)");
}

// Another spreadsheet program, recalculating the saved workbook, finds each page total the sum of its page,
// each collection the sum of its pages and the summary the sum of the collections.
TEST_F(BillWorkbookRun, AnotherSpreadsheetRecalculatesTheSavedWorkbook) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
    ASSERT_EQ(Report().exitCode, 0);
    ASSERT_TRUE(QFile::exists(workbook));

    // Its own profile, set to recalculate every formula of a workbook it loads.
    QDir().mkpath(dir.file("profile/user"));
    QFile xcu(dir.file("profile/user/registrymodifications.xcu"));
    ASSERT_TRUE(xcu.open(QIODevice::WriteOnly));
    xcu.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
        "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<item "
        "oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n</oor:items>\n");
    xcu.close();
    QProcess p;
    p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                      "--convert-to", "xls", "--outdir", dir.file("recalc"), workbook});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString xls = dir.file("recalc/job - Bill.xls");
    ASSERT_TRUE(QFile::exists(xls)) << p.readAllStandardError().toStdString();
    const QStringList values = Dump(xls);
    auto value = [&](const QString& sheet, const QString& cell) {
        return Cell(values, sheet, cell).toDouble();
    };
    EXPECT_DOUBLE_EQ(value("01-Walls", "F4"), 125);
    EXPECT_DOUBLE_EQ(value("01-Walls", "F6"), 80);
    EXPECT_DOUBLE_EQ(value("01-Walls", "F19"), 205);
    EXPECT_DOUBLE_EQ(value("01-Walls", "F40"), 205);
    EXPECT_DOUBLE_EQ(value("02-Roof", "F19"), 200);
    EXPECT_DOUBLE_EQ(value("02-Roof", "F40"), 200);
    EXPECT_DOUBLE_EQ(value("03-Summary", "F6"), 205);
    EXPECT_DOUBLE_EQ(value("03-Summary", "F20"), 405);
}

} // namespace
