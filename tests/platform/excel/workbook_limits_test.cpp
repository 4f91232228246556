// What a workbook may hold: each limit refuses the workbook past it with its reason and reads it at it, in
// .xlsx and .xls; small zip bombs made at run time are refused at the default limits.

#include "TestSupport.h"
#include "XlsBytes.h"
#include "ZipBomb.h"
#include "platform/excel/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using excel::OpenWorkbook;
using excel::WorkbookLimits;

// 12 cells: 6 shared texts and 6 numbers. Written with a table of shared texts, as most programs write them
// (the program's own writer keeps each text in its cell).
void WriteSmallBook(const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_TRUE(book);
    lxw_worksheet* s = workbook_add_worksheet(book, "Bill");
    for (int r = 0; r < 6; ++r) {
        worksheet_write_string(s, lxw_row_t(r), 0, QString("Item %1").arg(r + 1).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(s, lxw_row_t(r), 1, (r + 1) * 2.5, nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

struct LimitCase {
    const char* what;
    WorkbookLimits limits;
    const char* reason; // empty: the workbook reads
};

WorkbookLimits With(qint64 WorkbookLimits::*field, qint64 value) {
    WorkbookLimits l;
    l.*field = value;
    return l;
}

void ExpectCases(const QString& path, const std::vector<LimitCase>& cases) {
    for (const LimitCase& c : cases) {
        QString why;
        const auto book = OpenWorkbook(path, &why, c.limits);
        if (!*c.reason) {
            EXPECT_TRUE(book) << c.what << ": " << why.toStdString();
            continue;
        }
        EXPECT_FALSE(book) << c.what;
        EXPECT_TRUE(why.contains(c.reason)) << c.what << ": " << why.toStdString();
    }
}

TEST(WorkbookLimits, EachLimitRefusesPastItAndReadsAtIt) {
    testsupport::TempDir dir;
    const QString xlsx = dir.file("small.xlsx");
    WriteSmallBook(xlsx);
    ExpectCases(
        xlsx,
        {
            {"defaults", {}, ""},
            {"12 cells allowed", With(&WorkbookLimits::cells, 12), ""},
            {"11 cells", With(&WorkbookLimits::cells, 11), "it holds more than 11 cells"},
            {"6 strings allowed", With(&WorkbookLimits::sharedStrings, 6), ""},
            {"5 strings", With(&WorkbookLimits::sharedStrings, 5), "it holds more than 5 shared strings"},
            {"20 nodes", With(&WorkbookLimits::partNodes, 20), "more than 20 XML tags and attributes"},
            {"1,000 bytes", With(&WorkbookLimits::unpackedBytes, 1000),
             "it unpacks to more than 1,000 bytes"},
        });

    const QString xls = dir.file("small.xls");
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testsupport::xls::CompoundFile(testsupport::xls::WorkbookStream(3)));
    f.close();
    // 6 cells: A1 and the formula results it keeps.
    ExpectCases(xls, {
                         {"xls defaults", {}, ""},
                         {"xls 6 cells allowed", With(&WorkbookLimits::cells, 6), ""},
                         {"xls 5 cells", With(&WorkbookLimits::cells, 5), "it holds more than 5 cells"},
                         {"xls 1,000 bytes", With(&WorkbookLimits::unpackedBytes, 1000),
                          "it is larger than 1,000 bytes"},
                     });
}

// Empty cells by the million in a few KB: each cell a node of the parsed part, and the part unpacked many
// times over what a workbook of that size holds. They are refused at the limits for their size, so the
// read of a small hostile file costs little: 16 million cells (64 MB unpacked) and nearly 16 million (which
// passed the limit on the part's nodes and was parsed in full) by their bytes, 2 million by their nodes. One
// sheet part named by 9 sheets: each part within the limits and all of them together not (the bytes limit
// lowered to keep the test quick).
TEST(WorkbookLimits, SmallZipBombsAreRefused) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        QByteArray unit;
        qint64 count;
        int sheets;
        WorkbookLimits limits;
        const char* reason;
    } bombs[] = {
        {"cells.xlsx", "<c/>", 16'000'001, 1, {}, "it unpacks to more than 8 MB"},
        {"nearly.xlsx", "<c/>", 15'999'999, 1, {}, "it unpacks to more than 8 MB"},
        {"nodes.xlsx", "<c/>", 2'000'000, 1, {}, "XML tags and attributes"},
        {"sheets.xlsx", QByteArray(1024, ' '), 1024, 9, With(&WorkbookLimits::unpackedBytes, 8 << 20),
         "it unpacks to more than 8 MB"},
    };
    for (const auto& b : bombs) {
        const QString path = dir.file(b.name);
        ASSERT_TRUE(testsupport::WriteBombBook(path, b.unit, b.count, b.sheets));
        EXPECT_LT(QFileInfo(path).size(), 100 << 10) << b.name;
        QString why;
        EXPECT_FALSE(OpenWorkbook(path, &why, b.limits)) << b.name;
        EXPECT_TRUE(why.contains(b.reason)) << b.name << ": " << why.toStdString();
    }
}

// A table of shared strings of 100,000 tiny items past a limit of 50,000: refused by the count of its items,
// before they are parsed or kept.
TEST(WorkbookLimits, ATableOfSharedStringsPastItsLimitIsRefused) {
    testsupport::TempDir dir;
    const QString path = dir.file("strings.xlsx");
    WriteSmallBook(path);
    const testsupport::RepeatedPart strings{
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">", "<si><t>a</t></si>",
        "</sst>", 100'000};
    ASSERT_TRUE(testsupport::ReplacePart(path, "xl/sharedStrings.xml", strings));
    ExpectCases(path, {{"100,000 strings", With(&WorkbookLimits::sharedStrings, 50'000),
                        "it holds more than 50,000 shared strings"},
                       {"100,000 strings allowed", With(&WorkbookLimits::sharedStrings, 100'000), ""}});
}

// A workbook stream that passes the reader's checks and that the .xls library refuses (its globals name no
// worksheet): the reason says what the user can do.
TEST(WorkbookLimits, AnXlsWithoutAWorksheetSaysToSaveItAsXlsx) {
    namespace xls = testsupport::xls;
    testsupport::TempDir dir;
    QByteArray stream = xls::WorkbookStream(3);
    const qsizetype at = stream.indexOf(xls::Record(0x0085, {}).left(2) + xls::U16(4 + 2 + 2 + 4));
    ASSERT_GE(at, 0);
    stream.remove(at, 4 + 12);
    QFile f(dir.file("none.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls::CompoundFile(stream));
    f.close();
    QString why;
    EXPECT_FALSE(OpenWorkbook(f.fileName(), &why));
    EXPECT_TRUE(why.contains(": its older .xls form could not be read here (")) << why.toStdString();
    EXPECT_TRUE(why.endsWith("); open it in the spreadsheet program, save it as .xlsx and import that file."))
        << why.toStdString();
}

// An .xls sheet of 3 KB whose DIMENSION record declares the whole grid, 65,536 rows by 256 columns: FreeXL
// would set aside memory for each of those 16 million cells. It is refused before FreeXL reads it.
TEST(WorkbookLimits, AnXlsSheetDeclaringMillionsOfCellsIsRefusedBeforeItIsRead) {
    namespace xls = testsupport::xls;
    testsupport::TempDir dir;
    QByteArray stream = xls::WorkbookStream(3);
    const QByteArray declared =
        xls::Record(0x0200, xls::U32(0) + xls::U32(6) + xls::U16(0) + xls::U16(2) + xls::U16(0));
    ASSERT_TRUE(stream.contains(declared));
    stream.replace(declared, xls::Record(0x0200, xls::U32(0) + xls::U32(65536) + xls::U16(0) + xls::U16(256) +
                                                     xls::U16(0)));
    QFile f(dir.file("grid.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls::CompoundFile(stream));
    f.close();
    QString why;
    EXPECT_FALSE(OpenWorkbook(f.fileName(), &why));
    EXPECT_TRUE(why.contains("a sheet declares more than 4,000,000 cells")) << why.toStdString();
}

// A workbook of the program's own, 850 KB for 20,000 bill lines, unpacks to 7 times its size and holds about
// one tag or attribute a byte: the limits for its size leave room many times over; from a few megabytes up
// a file gets the full limits.
TEST(WorkbookLimits, FollowTheFileSizeWithinTheGivenLimits) {
    const WorkbookLimits most;
    const WorkbookLimits bill = excel::LimitsForFileSize(most, 850 << 10);
    EXPECT_GE(bill.unpackedBytes, 10 * 7 * (850 << 10));
    EXPECT_GE(bill.partNodes, 10 * (850 << 10));
    const WorkbookLimits small = excel::LimitsForFileSize(most, 28 << 10);
    EXPECT_EQ(small.unpackedBytes, 8 << 20);
    EXPECT_LE(small.partNodes, 2'000'000);
    const WorkbookLimits large = excel::LimitsForFileSize(most, 64 << 20);
    EXPECT_EQ(large.unpackedBytes, most.unpackedBytes);
    EXPECT_EQ(large.partNodes, most.partNodes);
    EXPECT_EQ(large.cells, most.cells);
    EXPECT_EQ(large.sharedStrings, most.sharedStrings);
}

} // namespace
