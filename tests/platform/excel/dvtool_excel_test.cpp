// The driver's workbook commands: r1c1, xl-make and xl-dump.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;

int MakeWorkbook(const QString& path, const QByteArray& cells, QString* err = nullptr) {
    QProcess p;
    p.start(testsupport::DvtoolPath(), {"xl-make", path});
    p.write(cells);
    // Ends the driver's standard input, so that it sees the end of the cell list.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (err) *err = testsupport::DriverErr(QString::fromUtf8(p.readAllStandardError()));
    return p.exitCode();
}

TEST(DvtoolExcel, R1C1PrintsTheA1Text) {
    // Offsets count from the given cell: from F20, rows -10 and -1 are 10 and 19, and a bare C
    // keeps column F.
    auto r = RunDvtool({"r1c1", "F20", "=SUM(R[-10]C:R[-1]C)"});
    EXPECT_EQ(r.out, "=SUM(F10:F19)\n");
    r = RunDvtool({"r1c1", "C14", "='02-Walls'!R7C8*2"});
    EXPECT_EQ(r.out, "='02-Walls'!H7*2\n");
    // Mixed forms: R3C4 is D3 wherever the formula stands, while RC5 takes its row from G12 and
    // gives E12. The space before the colon is dropped.
    r = RunDvtool({"r1c1", "G12", "=SUM(R3C4 :R8C4)+RC5"});
    EXPECT_EQ(r.out, "=SUM(D3:D8)+E12\n");
}

TEST(DvtoolExcel, MadeWorkbookDumpsBack) {
    testsupport::TempDir dir;
    const QString path = dir.file("w.xlsx");
    // Lines without a sheet name go to Sheet1. A leading apostrophe makes the value text, which
    // keeps the zeros of 0042 and stops =text from becoming a formula.
    ASSERT_EQ(MakeWorkbook(path, "A1\t12.5\nA2\tO'Brien\nA3\tdate:2024-01-31\nA4\t=A1*2\n"
                                 "02-Walls!B2\t'=text\nB1\t'0042\n"),
              0);
    auto r = RunDvtool({"xl-dump", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Cells come out row by row, so B1, written last, follows A1.
    EXPECT_EQ(r.out, "Sheet1\tA1\t12.5\nSheet1\tB1\t0042\nSheet1\tA2\tO'Brien\nSheet1\tA3\t31/01/2024\n"
                     "Sheet1\tA4\t=A1*2\n02-Walls\tB2\t'=text\n");
    r = RunDvtool({"xl-dump", path, "--format"});
    EXPECT_TRUE(r.out.contains("Sheet1\tA3\tformat\tnum=dd/mm/yyyy\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Sheet1\tsetup\tportrait\t0.7 0.7 0.75 0.75 0.3 0.3\n"));

    QString err;
    EXPECT_NE(MakeWorkbook(dir.file("bad.xlsx"), "X:Y!A1\t1\n", &err), 0);
    EXPECT_TRUE(err.contains("X:Y")) << err.toStdString();

    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir.file("cut.xlsx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // An xlsx file is a ZIP archive with its directory at the end, so the first 300 bytes can't be
    // opened.
    cut.write(whole.readAll().left(300));
    cut.close();
    r = RunDvtool({"xl-dump", dir.file("cut.xlsx")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cut.xlsx"));
    EXPECT_TRUE(r.out.isEmpty());
}

} // namespace
