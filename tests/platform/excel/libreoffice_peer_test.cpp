// Workbooks written here, opened by another spreadsheet program: LibreOffice recalculates their formulas and
// saves them in the older .xls format, which the reader must read back the same.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using testsupport::RunDvtool;

// Its own profile, set to recalculate every formula of a workbook it loads (its default keeps cached
// results).
const char* kRecalcOnLoad =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
    "oor:op=\"fuse\"><value>0</value></prop></item>\n"
    "</oor:items>\n";

class LibreOfficePeer : public ::testing::Test {
protected:
    void SetUp() override {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
        ASSERT_TRUE(QDir().mkpath(dir.file("profile/user")));
        QFile xcu(dir.file("profile/user/registrymodifications.xcu"));
        ASSERT_TRUE(xcu.open(QIODevice::WriteOnly));
        xcu.write(kRecalcOnLoad);
    }
    // Converts `file` into the format `to` in the folder "out"; the converted file's path.
    QString Convert(const QString& file, const QString& to) {
        QProcess p;
        p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                          "--convert-to", to, "--outdir", dir.file("out"), file});
        EXPECT_TRUE(p.waitForFinished(120000)) << "LibreOffice did not end";
        const QString out = dir.file("out/" + QFileInfo(file).completeBaseName() + "." + to);
        EXPECT_TRUE(QFile::exists(out)) << p.readAllStandardError().toStdString();
        return out;
    }
    QString MakeWorkbook(const QByteArray& cells) {
        const QString path = dir.file("w.xlsx");
        QProcess p;
        p.start(testsupport::DvtoolPath(), {"xl-make", path});
        p.write(cells);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path;
    }

    testsupport::TempDir dir;
    QString soffice;
};

TEST_F(LibreOfficePeer, RecalculatesWrittenFormulasAndItsXlsReadsTheSame) {
    const QString xlsx = MakeWorkbook("A1\t12.5\nA2\tO'Brien\nA3\tdate:2024-01-31\nA4\t=A1*2\n");

    QFile csv(Convert(xlsx, "csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList values = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].trimmed(), "12.5");
    EXPECT_EQ(values[1].trimmed(), "O'Brien");
    EXPECT_EQ(values[3].trimmed(), "25");

    const auto fromXlsx = RunDvtool({"xl-dump", xlsx});
    const auto fromXls = RunDvtool({"xl-dump", Convert(xlsx, "xls")});
    ASSERT_EQ(fromXls.exitCode, 0) << fromXls.err.toStdString();
    // The values read the same; a formula of the older format arrives as its cached result.
    QStringList expected = fromXlsx.out.split('\n', Qt::SkipEmptyParts);
    expected.replaceInStrings("\t=A1*2", "\t25");
    EXPECT_EQ(fromXls.out.split('\n', Qt::SkipEmptyParts), expected);
}

TEST_F(LibreOfficePeer, XlsFormulaCellsReadTheirCachedResults) {
    // A text result longer than one record goes on in CONTINUE records.
    const QString xlsx = MakeWorkbook("A1\t12.5\nA2\tO'Brien\nA3\tdate:2024-01-31\nB1\t=A2&\" Ltd\"\n"
                                      "B2\t=REPT(\"ab\",5000)\nB3\t=A1>10\nB4\t=1/0\nB5\t=A3+1\nB6\t=\"\"\n"
                                      "B7\t=A1*2\n");
    const auto dump = RunDvtool({"xl-dump", Convert(xlsx, "xls")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    QStringList got = dump.out.split('\n', Qt::SkipEmptyParts).filter("\tB");
    EXPECT_EQ(got, QStringList({"Sheet1\tB1\tO'Brien Ltd", "Sheet1\tB2\t" + QString("ab").repeated(5000),
                                "Sheet1\tB3\tTRUE", "Sheet1\tB4\t#DIV/0!", "Sheet1\tB5\t01/02/2024",
                                "Sheet1\tB7\t25"}));
}

// A workbook with a chart sheet, as budgets often have one: FreeXL gives up on its .xls form, which is read
// by the reader's own walk of its records instead; both forms read the same worksheets and values (texts
// enough to run the shared strings over several records, whole and decimal numbers, a credit, a date, a
// hidden sheet and a boolean), the chart sheet being no worksheet.
TEST_F(LibreOfficePeer, AWorkbookWithAChartSheetReadsAlikeInBothForms) {
    const QString xlsx = dir.file("charted.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_worksheet* bill = workbook_add_worksheet(book, "Presupuesto");
    for (int r = 0; r < 1500; ++r) {
        const QByteArray text =
            QString::fromUtf8("Partida %1: concreto f'c=210 kg/cm\u00b2 \u0628\u062a\u0646").arg(r).toUtf8();
        worksheet_write_string(bill, lxw_row_t(r), 0, text.constData(), nullptr);
        worksheet_write_number(bill, lxw_row_t(r), 1, r % 3 ? r * 1.25 : r, nullptr);
    }
    worksheet_write_number(bill, 0, 2, -250.5, nullptr);
    worksheet_write_boolean(bill, 1, 2, 1, nullptr);
    lxw_datetime day = {2024, 2, 1, 0, 0, 0};
    worksheet_write_datetime(bill, 2, 2, &day, date);
    lxw_worksheet* hidden = workbook_add_worksheet(book, "Notas");
    worksheet_write_string(hidden, 0, 0, "hidden", nullptr);
    worksheet_hide(hidden);
    lxw_chartsheet* charts = workbook_add_chartsheet(book, "Grafico");
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_COLUMN);
    chart_add_series(chart, nullptr, "=Presupuesto!$B$1:$B$10");
    chartsheet_set_chart(charts, chart);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const auto fromXlsx = RunDvtool({"xl-dump", xlsx});
    ASSERT_EQ(fromXlsx.exitCode, 0) << fromXlsx.err.toStdString();
    const auto fromXls = RunDvtool({"xl-dump", Convert(xlsx, "xls")});
    ASSERT_EQ(fromXls.exitCode, 0) << fromXls.err.toStdString();
    const QStringList lines = fromXlsx.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 3004);
    EXPECT_TRUE(lines.contains("Presupuesto\tC1\t-250.5"));
    EXPECT_TRUE(lines.contains("Presupuesto\tC3\t01/02/2024"));
    EXPECT_TRUE(lines.contains("Notas\tA1\thidden"));
    EXPECT_EQ(fromXls.out.split('\n', Qt::SkipEmptyParts), lines);
}

} // namespace
