// The bill workbook through the test driver: sheet names, the page fill, a scripted bill's pages and
// collections as saved, and the saved workbook recalculated by another spreadsheet program.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;

// Drives the dvtool program as a separate process and judges it by its printed lines and by what a
// dump of the saved workbook shows. SetUp makes a template in a temporary folder and fills it by
// SQL. Run passes plain arguments, while Bill feeds a script through standard input and writes
// out.xlsx, which Dump then reads and Cell searches. Bill writes to the same out.xlsx on each
// call, so a dump shows the last script alone.
class BillWorkbookDriver : public ::testing::Test {
protected:
    void SetUp() override {
        tmpl = dir.file("t.dvt");
        // A fatal failure here, or inside Sql, keeps the test body from running, so the tests can
        // rely on a complete template.
        ASSERT_EQ(Run({"new-template", tmpl}).exitCode, 0);
        Sql("INSERT INTO ColContents (Name, [Value]) VALUES ('Col2', 'Description')");
        Sql("INSERT INTO Levels ([Level], FontName, FontSize) VALUES (4, 'Verdana', 10)");
        // The page height of 100 points is small enough for thirteen items to pass it. An
        // xlincrement of 1 leaves one empty row between items, so they stand in rows 4, 6, 8 and
        // so on.
        Sql("INSERT INTO tblGeneral (Name, [Value]) VALUES ('txtpageheight', '100'), ('xlincrement', '1')");
    }
    testsupport::DvtoolResult Run(const QStringList& args) { return RunDvtool(args, dir.path()); }
    void Sql(const QString& statement) {
        const auto r = Run({"sql", tmpl, statement});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Runs xl-bill with the script (lines of TAB-separated words) into out.xlsx; its printed lines.
    QStringList Bill(const QStringList& script, const QStringList& options = {}) {
        // The script goes in through standard input, so this starts the process itself instead of
        // calling Run. The two variables point data and settings into the test's own folder and
        // keep the user's settings out of the result.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DV_DATA_FOLDER", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.file("settings"));
        p.setProcessEnvironment(env);
        p.start(testsupport::DvtoolPath(), QStringList{"xl-bill", tmpl, dir.file("out.xlsx")} + options);
        p.write((script.join(u'\n') + "\n").toUtf8());
        // Closing the channel gives the program its end of input; a program that reads to the end
        // would otherwise wait until the timeout.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // A failed run is reported but still returns whatever was printed, so callers check the
        // number of lines before they index them.
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The saved workbook's lines from xl-dump (with formats).
    QStringList Dump(const QString& file) {
        const auto r = Run({"xl-dump", file, "--format"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.split(u'\n', Qt::SkipEmptyParts);
    }
    // The dump's text of one cell, or its format's words with "format".
    static QString Cell(const QStringList& dump, const QString& sheet, const QString& cell,
                        bool format = false) {
        // The tab after the cell name keeps B3 from matching B30. A cell can have a text line and
        // a format line that share this lead, so a plain lookup has to pass over the one that goes
        // on with "format".
        const QString lead = sheet + "\t" + cell + "\t" + (format ? "format\t" : "");
        for (const QString& line : dump)
            if (line.startsWith(lead) && (format || !line.mid(lead.size()).startsWith("format\t")))
                return line.mid(lead.size());
        // A cell missing from the dump gives the same empty string as an empty one, so comparing
        // with "" proves only that no text is shown there.
        return {};
    }

    testsupport::TempDir dir;
    QString tmpl;
};

// Thirteen items of a page: column 1 their number, columns 7 and 8 (rates 1 and 2's totals) amounts.
QStringList Items(int count, int first = 1) {
    QStringList items;
    for (int i = first; i < first + count; ++i)
        items << QString("item\t%1\tItem %1\t2\tm2\t10\t5\t%2\t%3").arg(i).arg(i * 10).arg(i);
    return items;
}

TEST_F(BillWorkbookDriver, SheetNamesAndThePageFill) {
    // The part up to the "~" is dropped, and the slash and colon, which a sheet name may not hold,
    // become hyphens.
    EXPECT_EQ(Run({"xl-sheetname", "12", "B3~Roof / Walls: East"}).out, "12-Roof - Walls- East\n");
    // "105-" takes four of the 31 characters a sheet name may have, which leaves 27 for the text
    // and cuts it after the "S" of "Services".
    EXPECT_EQ(Run({"xl-sheetname", "105", "Mechanical and Electrical Services"}).out,
              "105-Mechanical and Electrical S\n");

    // The list gives row heights from row 1, with 46*15 standing for 46 rows of 15 points.
    QStringList fill = Run({"xl-fill", "760", "0", "46*15,28,12,12"}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fill.size(), 51);
    EXPECT_EQ(fill[0], "current 50");
    // Entry 0 is the current row, so entry n is row n. Row 47 gives up 3 of its 28 points, and the
    // page comes to 46 * 15 + 25 + 3 * 15 = 760 exactly.
    EXPECT_EQ(fill.mid(46), QStringList({"46\t15", "47\t25", "48\t15", "49\t15", "50\t15"}));

    // Multi-line cells cap a tall row at the page's first item row; a full page is left as it is.
    fill = Run({"xl-fill", "100", "1", "3*15,20,90,15"}).out.split(u'\n', Qt::SkipEmptyParts);
    // Row 5 falls from 90 to row 4's 20 points. The page then stands at 45 + 20 + 20 = 85, and the
    // 15 points left take one more row.
    EXPECT_EQ(fill, QStringList({"current 6", "1\t15", "2\t15", "3\t15", "4\t20", "5\t20", "6\t15"}));
    // Without the cap the rows down to row 5 come to 155 points, over the page's 100, so no row is
    // added and the heights stay.
    fill = Run({"xl-fill", "100", "0", "3*15,20,90,15"}).out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(fill, QStringList({"current 5", "1\t15", "2\t15", "3\t15", "4\t20", "5\t90", "6\t15"}));
}

TEST_F(BillWorkbookDriver, PagesCloseWithTheirSumsAndBreak) {
    const QStringList lines =
        Bill(QStringList{"sheet\tE2~Roof"} + Items(13) + QStringList{"total\tPage 1", "break"}, {"rates=2"});
    // One line is printed for each script line: the sheet at 0, the items at 1 to 13, the total at
    // 14 and the break at 15.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "sheet\t0\t01-Roof\t4\t1");
    // The thirteen items fill rows 4 to 28 and leave row 30 current. The sum goes one row above
    // it, in 29, and the page's label in row 30 itself.
    EXPECT_EQ(lines[14], "total\t29\t30\t1");
    // The new page's headings start in row 31, right under the label, and its first item row is
    // three further down, 34.
    EXPECT_EQ(lines[15], "break\t34\t31");

    const QStringList dump = Dump(dir.file("out.xlsx"));
    const QString s = "01-Roof";
    EXPECT_EQ(Cell(dump, s, "B29"), "To Collection");
    // The range starts at the first row under the headings and stops just above the total, so the
    // formula never includes its own cell.
    EXPECT_EQ(Cell(dump, s, "G29"), "=SUM(G4:G28)");
    EXPECT_EQ(Cell(dump, s, "H29"), "=SUM(H4:H28)");
    EXPECT_EQ(Cell(dump, s, "G29", true), "bold num=#,##0.00 top=thin");
    EXPECT_EQ(Cell(dump, s, "A29", true), "halign=centre valign=top top=thin");
    EXPECT_EQ(Cell(dump, s, "B30"), "Page 1");
    // The break is recorded by the last row of the closed page, not by the first row of the next.
    EXPECT_TRUE(dump.contains(s + "\tbreak\t30"));
    // With two rates, E and F hold the rates and G and H their totals, so each pair shares one
    // merged title.
    EXPECT_TRUE(dump.contains(s + "\tmerge\tE1:F1"));
    EXPECT_TRUE(dump.contains(s + "\tmerge\tG1:H1"));
    EXPECT_EQ(Cell(dump, s, "E1"), "Rate");
    EXPECT_EQ(Cell(dump, s, "G1"), "Total");
    EXPECT_EQ(Cell(dump, s, "A31"), "Item");
}

TEST_F(BillWorkbookDriver, CollectionPageLinksAndSumsItsLines) {
    const QStringList lines =
        Bill(QStringList{"sheet\tE2~Roof"} + Items(13) +
                 QStringList{"total\tPage 1", "closing\t1", "break", "collection", "line\tPage 1\t29",
                             "subline\tRoof\t01-Roof\t29", "collclose\tRoof\tCarried to Summary\t1"},
             {"rates=2"});
    ASSERT_EQ(lines.size(), 21);
    // The collection's title goes in row 34, so its lines follow in 35 and 36.
    EXPECT_EQ(lines[17], "collection\t34\t31");
    const QStringList close = lines[20].split(u'\t');
    ASSERT_EQ(close.size(), 4);
    // The total's row is taken from the output because the page fill can push it below the last
    // line.
    const int total = close[1].toInt();
    EXPECT_EQ(close[2].toInt(), total + 2);

    const QStringList dump = Dump(dir.file("out.xlsx"));
    const QString s = "01-Roof";
    // The collection page's headings hold only the totals.
    EXPECT_EQ(Cell(dump, s, "A31"), "");
    EXPECT_EQ(Cell(dump, s, "E31"), "");
    EXPECT_EQ(Cell(dump, s, "G31"), "Total");
    EXPECT_EQ(Cell(dump, s, "B34"), "Collection From");
    EXPECT_EQ(Cell(dump, s, "G35"), "=G29");
    EXPECT_EQ(Cell(dump, s, "H35"), "=H29");
    // A "line" links within its own sheet, a "subline" to a named one. The name needs quotes in
    // the formula because it starts with a digit and holds a hyphen.
    EXPECT_EQ(Cell(dump, s, "G36"), "='01-Roof'!G29");
    const QString r = QString::number(total);
    EXPECT_EQ(Cell(dump, s, "B" + r), "Roof Carried to Summary");
    // The range runs down to the row above the total and so takes in the filler rows, which add
    // nothing.
    EXPECT_EQ(Cell(dump, s, "G" + r), "=SUM(G35:G" + QString::number(total - 1) + ")");
    EXPECT_EQ(Cell(dump, s, "H" + r), "=SUM(H35:H" + QString::number(total - 1) + ")");
    // The total row has a line above it in each of the eight columns and no side lines, so the
    // column frame has to stop there.
    for (const QString c : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        EXPECT_TRUE(Cell(dump, s, c + r, true).endsWith("top=thin")) << c.toStdString();
        EXPECT_FALSE(Cell(dump, s, c + r, true).contains(QRegularExpression("left=|right=|bottom=")))
            << c.toStdString();
    }
}

TEST_F(BillWorkbookDriver, ACollectionLongerThanItsPageSumsEveryLine) {
    // Twelve lines of 15 points pass the page's 100: the total still comes below the last of them.
    QStringList script = QStringList{"sheet\tE2~Roof"} + Items(13) +
                         QStringList{"total\tPage 1", "closing\t1", "break", "collection"};
    for (int i = 1; i <= 12; ++i)
        script << QString("line\tPage %1\t29").arg(i);
    script << "collclose\tRoof\tCarried to Summary\t1";
    const QStringList lines = Bill(script, {"rates=2"});
    ASSERT_FALSE(lines.isEmpty());
    const QStringList close = lines.last().split(u'\t');
    ASSERT_EQ(close.size(), 4);
    // The heading in row 34, the lines in 35 to 46.
    EXPECT_EQ(close[1], "47");
    const QStringList dump = Dump(dir.file("out.xlsx"));
    EXPECT_EQ(Cell(dump, "01-Roof", "B46"), "Page 12");
    EXPECT_EQ(Cell(dump, "01-Roof", "G46"), "=G29");
    EXPECT_EQ(Cell(dump, "01-Roof", "G47"), "=SUM(G35:G46)");
}

TEST_F(BillWorkbookDriver, HeaderCodesAndTextsThatLookLikeFormulas) {
    // The order matters: a sheet's header is built as the sheet is made. "section" therefore
    // precedes the first sheet, and "closing" precedes the second, whose &Section then comes out
    // empty. A box holding just "Bill" shows nothing.
    Bill({"section\tWalls", "sheet\tRoof", "item\t1\t=2+2", "closing\t1", "sheet\tCollection"},
         {"header=&ProjRef|Bill|&Section", "projref=P-1"});
    const QStringList dump = Dump(dir.file("out.xlsx"));
    EXPECT_TRUE(dump.contains("01-Roof\theader\t&L&\"Verdana,Regular\"P-1&C&\"Verdana,Regular\"&R&\"Verdana,"
                              "Regular\"Walls"));
    EXPECT_TRUE(dump.contains("02-Collection\theader\t&L&\"Verdana,Regular\"P-1&C&\"Verdana,Regular\"&R&"
                              "\"Verdana,Regular\""));
    // The dump's leading apostrophe tells this text apart from a formula, which it prints starting
    // with "=".
    EXPECT_EQ(Cell(dump, "01-Roof", "B4"), "'=2+2") << "the description is text";
}

// Another spreadsheet program recalculates a bill workbook of two sections and a summary: each page total
// is the sum of its page, each collection the sum of its pages, the summary the sum of the collections.
TEST_F(BillWorkbookDriver, AnotherSpreadsheetRecalculatesTheTotals) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";

    // Two sections: Frame with two pages, Roof with one; the rows of the totals come from a first run.
    auto section = [](const QString& name, const QStringList& pages, const QStringList& totals) {
        QStringList script{"sheet\t" + name};
        for (int p = 0; p < pages.size(); ++p) {
            // One amount serves as both rate and total, in columns E and F, since without a rates
            // option F is the only totals column.
            for (const QString& amount : pages[p].split(u','))
                script << "item\t\tItem\t1\tnr\t" + amount + "\t" + amount;
            script << "total\tPage " + QString::number(p + 1);
            if (p + 1 == pages.size()) script << "closing\t1";
            script << "break";
        }
        script << "collection";
        // Without known totals each line links to row 1. The number of lines stays the same, so
        // the first run still shows where the page totals land.
        for (int p = 0; p < pages.size(); ++p)
            script << "line\tPage " + QString::number(p + 1) + "\t" + totals.value(p, "1");
        // Switching closing off again gives the next section's sheet its full headings.
        script << "collclose\t" + name + "\tCarried to Summary\t1"
               << "closing\t0";
        return script;
    };
    auto rows = [](const QStringList& lines, const QString& word) {
        QStringList found;
        // The second word of a "total" or "collclose" line is the row where the sum was written.
        for (const QString& line : lines)
            if (line.startsWith(word + "\t")) found << line.split(u'\t').value(1);
        return found;
    };
    const QStringList frame{"10,20,30", "1.5,2.25"}, roof{"100,200"};
    QStringList first = Bill(section("Frame", frame, {}) + section("Roof", roof, {}));
    const QStringList totals = rows(first, "total");
    ASSERT_EQ(totals.size(), 3);
    // Each run supplies rows for the next: the first gives the page totals, this one the
    // collection totals, and the third adds the summary that links to them.
    first = Bill(section("Frame", frame, totals.mid(0, 2)) + section("Roof", roof, totals.mid(2)));
    const QStringList collections = rows(first, "collclose");
    ASSERT_EQ(collections.size(), 2);
    const QStringList script = section("Frame", frame, totals.mid(0, 2)) +
                               section("Roof", roof, totals.mid(2)) +
                               QStringList{"closing\t1",
                                           "sheet\tSummary",
                                           "collection",
                                           "subline\tFrame\t01-Frame\t" + collections[0],
                                           "subline\tRoof\t02-Roof\t" + collections[1],
                                           "collclose\tBill\tTotal\t1"};
    const QStringList last = Bill(script);
    // The bill's own "collclose" comes third, after those of Frame and Roof.
    const QString summaryRow = rows(last, "collclose").value(2);

    // QFile does not create folders, and the settings have to be in place before the program
    // starts with this profile.
    QDir().mkpath(dir.file("profile/user"));
    QFile xcu(dir.file("profile/user/registrymodifications.xcu"));
    ASSERT_TRUE(xcu.open(QIODevice::WriteOnly));
    // Its own profile, set to recalculate every formula of a workbook it loads.
    xcu.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
        "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<item "
        "oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n</oor:items>\n");
    xcu.close();
    QProcess p;
    p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                      "--convert-to", "xls", "--outdir", dir.file("recalc"), dir.file("out.xlsx")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString xls = dir.file("recalc/out.xls");
    ASSERT_TRUE(QFile::exists(xls)) << p.readAllStandardError().toStdString();
    const QStringList values = Dump(xls);
    auto value = [&](const QString& sheet, const QString& cell) {
        // The converted file has to give plain numbers here: a formula's text or a missing cell
        // would turn into 0 and fail the comparison.
        return Cell(values, sheet, cell).toDouble();
    };

    EXPECT_DOUBLE_EQ(value("01-Frame", "F" + totals[0]), 60);
    EXPECT_DOUBLE_EQ(value("01-Frame", "F" + totals[1]), 3.75);
    EXPECT_DOUBLE_EQ(value("02-Roof", "F" + totals[2]), 300);
    // The collection adds its two pages, 60 + 3.75, and the summary adds both collections, 63.75 +
    // 300. These values are exact in binary.
    EXPECT_DOUBLE_EQ(value("01-Frame", "F" + collections[0]), 63.75);
    EXPECT_DOUBLE_EQ(value("02-Roof", "F" + collections[1]), 300);
    EXPECT_DOUBLE_EQ(value("03-Summary", "F" + summaryRow), 363.75);
}

} // namespace
