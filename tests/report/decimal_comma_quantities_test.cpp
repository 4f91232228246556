// A bill whose quantity texts were stored under a decimal-comma locale ("1.234,5" beside its Actual Quantity
// of 1234.5) run to the PDF, the text file, CITE and the formatted workbook by drivers in the C locale and
// in de_DE: every output takes the quantity as the number it is, without a warning or a failed step.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

class DecimalCommaQuantities : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::StandardA4Project(dir, bill, templ);
        ASSERT_FALSE(config.isEmpty());
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                "VALUES ('A', 1, 'Walls', 'A~Walls', 0)");
        // 1,234.5 t at 72.00 and 2.5 t at 10.00: 88,884.00 + 25.00.
        const char* items[][5] = {{"A.1", "Brick wall", "1.234,5", "1234.5", "72.00"},
                                  {"A.2", "Block wall", "2,5", "2.5", "10.00"}};
        for (const auto& i : items)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 't', ?, ?, ?, ?, "
                 "'A~Walls', 0)",
                 {i[0], i[1], i[2], i[3], i[4], QString(i[4]).toDouble()});
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    DvtoolResult Report(const QString& output, const QStringList& environment, const QStringList& more = {}) {
        const DvtoolResult r = RunDvtool(
            QStringList{"report", bill, templ, config, "cboOutputOption=" + output, "txtReportHeading=Depot",
                        "txtSectionText=1", "chkCollSumm1=1", "chkIncludePrices=1", "chkItemRate=1",
                        "chkPageTotals=1", "chkIncludeSectionInfo=1",
                        "txtCollectionSummary=Carried to Summary", "txtFinalSummary=To Final Summary"} +
                more,
            dir.path(), {}, environment);
        EXPECT_EQ(r.exitCode, 0) << output.toStdString() << ": " << r.err.toStdString();
        // Neither the check of the items nor a column's step takes the quantity for no number.
        for (const char* said : {"Item has no quantity", "Type mismatch", "Quit?"})
            EXPECT_FALSE(r.err.contains(said)) << output.toStdString() << ": " << r.err.toStdString();
        return r;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("Standard A4.dvt");
};

TEST_F(DecimalCommaQuantities, EveryOutputReadsThemAsTheirNumbers) {
    const struct {
        const char* locale;
        QChar decimal, group;
    } locales[] = {{"C", '.', ','}, {"de_DE.UTF-8", ',', '.'}};
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(l.locale, dir.file("locales"));
        if (!environment)
            GTEST_SKIP() << "the locale " << l.locale
                         << " is not installed and localedef cannot make it (package locales)";
        // A figure written with "." and "," as the locale writes it.
        const auto shown = [&](QString figure) {
            for (QChar& c : figure)
                c = c == '.' ? l.decimal : c == ',' ? l.group : c;
            return figure;
        };

        // The printed bill shows the quantity with its decimal beside the item's amount, and the bill's
        // total.
        const QString pdf = dir.file("job.pdf");
        QFile::remove(pdf);
        Report("Preview + PDF File", *environment);
        const QString printed = testsupport::PdfPages(pdf).join('\n');
        for (const char* line : {"Brick wall +1,234.5 t +72.00 +88,884 +00", "To Final Summary +88,909 +00"})
            EXPECT_TRUE(printed.contains(QRegularExpression(shown(line)))) << line << "\n"
                                                                           << printed.toStdString();

        // The text file writes it as it prints it.
        Report("Preview + Text File", *environment, {"file=" + dir.file("job.txt")});
        QFile text(dir.file("job.txt"));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QString lines = QString::fromLatin1(text.readAll());
        EXPECT_TRUE(lines.contains("\"" + shown("1,234.5") + "\",\"t\"")) << lines.toStdString();
        text.close();

        // CITE holds the number with a point, and the importer gives back the bill's money.
        const QString ebq = dir.file("job.ebq");
        Report("Preview + CITE", *environment, {"file=" + ebq});
        QFile cite(ebq);
        ASSERT_TRUE(cite.open(QIODevice::ReadOnly));
        const QByteArray records = cite.readAll();
        cite.close();
        EXPECT_TRUE(records.contains(" 1234.5 t")) << records.toStdString();
        const QString back = dir.file(QString("back-%1.dvp").arg(l.decimal == '.' ? "c" : "de"));
        const DvtoolResult imported =
            RunDvtool({"import-cite", ebq, back, "config=" + config}, dir.path(), {}, {"LC_ALL=C"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        jet::ConnectionPtr b = testsupport::Open(back);
        EXPECT_EQ(testsupport::Rows(b, "SELECT Description, [Actual Quantity], NetRateVal FROM tblMainData "
                                       "WHERE Units = 't' ORDER BY ItemID"),
                  QStringList({"Brick wall|1234.5|72", "Block wall|2.5|10"}));
        b->Close();

        // The formatted workbook's quantity is a number: another spreadsheet program shows the item's
        // amount, the section's total and the summary's as the bill prints them.
        const QString folder = dir.file(QString("book-%1").arg(l.decimal == '.' ? "c" : "de"));
        QDir().mkpath(folder);
        Report("Preview + Excel", *environment, {"shown=" + folder});
        const auto sheets =
            testsupport::SheetsShownByLibreOffice({folder + "/job - Bill.xlsx"}, dir.file("lo"), true);
        QStringList amounts;
        for (const auto& [sheet, rows] : sheets)
            for (const QStringList& row : rows) {
                const QString cells = row.join('|');
                EXPECT_FALSE(cells.contains('#')) << sheet.toStdString() << ": " << cells.toStdString();
                if (cells.contains(QRegularExpression("Brick wall|To Collection|To Final Summary")))
                    amounts << row.mid(0, 6).join('|');
            }
        EXPECT_EQ(amounts, QStringList({"A|Brick wall|1234.5|t|72.00|88,884.00",
                                        "|To Collection||||88,909.00", "|To Final Summary||||88,909.00"}));
    }
}

} // namespace
