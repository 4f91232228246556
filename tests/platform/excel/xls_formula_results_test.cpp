// The cached results of .xls formula cells, read from hand-made compound files: a workbook stream small
// enough for the small-stream area and one in regular sectors, a text in CONTINUE records, and damaged
// tables.

#include "TestSupport.h"
#include "XlsBytes.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/excel/XlsFormulaResults.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace excel;
namespace xls = testsupport::xls;

namespace {

std::string Describe(const std::vector<FormulaResult>& results) {
    QStringList out;
    for (const auto& r : results)
        out << QString("%1,%2 %3 %4 %5")
                   .arg(r.row)
                   .arg(r.column)
                   .arg(r.value.typeName())
                   .arg(r.value.toString().left(8))
                   .arg(r.formatId);
    return out.join("; ").toStdString();
}

TEST(XlsFormulaResults, ReadsEachKindOfResultFromSmallAndRegularStreams) {
    for (int pairs : {4, 3000}) {
        const QByteArray stream = xls::WorkbookStream(pairs);
        ASSERT_EQ(stream.size() >= 4096, pairs == 3000);
        QString why;
        const auto results = ReadXlsFormulaResults(xls::CompoundFile(stream), &why);
        ASSERT_TRUE(results) << why.toStdString();
        ASSERT_EQ(results->count("Data"), 1u);
        const auto& data = results->at("Data");
        // The empty text result is left out.
        EXPECT_EQ(Describe(data),
                  "1,2 double 8 0; 2,2 QString abababab 0; 3,2 bool true 0; 4,2 excel::ErrorValue #DIV/0! 0; "
                  "5,2 double 45323 14");
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data[1].value.toString(), QString("ab").repeated(pairs));
    }
}

TEST(XlsFormulaResults, DamagedTablesAreRefusedWithAReason) {
    const QByteArray good = xls::CompoundFile(xls::WorkbookStream(3000));
    auto patched = [&](int at, quint32 value) {
        QByteArray b = good;
        qToLittleEndian<quint32>(value, b.data() + at);
        return b;
    };
    const int fat = 512, dir = 1024;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"not a compound file", QByteArray(600, 'x'), "not a compound file"},
        {"a FAT count past the file", patched(0x2C, 100000), "larger than the file"},
        {"a FAT sector past the file", patched(0x4C, 5000), "outside the file"},
        {"a looping directory", patched(fat + 4, 1), "directory"},
        {"a stream chain that loops", patched(fat + 4 * 3, 2), "damaged"},
        {"a stream longer than its chain", patched(dir + 128 + 0x78, 900000), "damaged"},
        {"no workbook stream",
         [&] {
             QByteArray b = good;
             b[dir + 128] = 'X';
             return b;
         }(),
         "no stream"},
        {"a truncated file", good.left(good.size() - 600), "damaged"},
        // The sheet's EOF record left outside the declared size: every record fits, the sheet is cut off.
        {"a stream declared shorter than its records",
         patched(dir + 128 + 0x78, quint32(xls::WorkbookStream(3000).size() - 4)),
         "its stream \"Workbook\" is damaged"},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(ReadXlsFormulaResults(c.bytes, &why)) << c.what;
        EXPECT_TRUE(why.contains(c.reason)) << c.what << ": " << why.toStdString();
    }
}

TEST(XlsFormulaResults, TheReaderFillsFormulaCellsThatFreeXlLeftEmpty) {
    testsupport::TempDir dir;
    QFile f(dir.file("hand.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls::CompoundFile(xls::WorkbookStream(3)));
    f.close();
    QString why;
    const auto book = OpenWorkbook(f.fileName(), &why);
    ASSERT_TRUE(book) << why.toStdString();
    Worksheet* s = book->Sheet(1);
    QStringList texts;
    for (int r = 1; r <= 6; ++r)
        texts << s->Text(r, 2);
    EXPECT_EQ(s->Text(1, 1), "4");
    EXPECT_EQ(texts, QStringList({"8", "ababab", "TRUE", "#DIV/0!", "01/02/2024", ""}));
}

// The bytes written as a file and opened.
std::unique_ptr<Workbook> OpenBytes(const testsupport::TempDir& dir, const QString& name,
                                    const QByteArray& bytes, QString* why) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    return OpenWorkbook(f.fileName(), why);
}

// Some writers store a broken formula's result as the error's text: it is read as that error value; a text
// that only starts like one stays text.
TEST(XlsFormulaResults, AnErrorStoredAsAFormulasTextIsThatError) {
    QByteArray stream = xls::WorkbookStream(3);
    stream.chop(4); // the sheet's EOF record
    for (const auto& [row, text] : {std::pair{1, QByteArray("#REF!")}, {2, "#DIV/0!"}, {3, "#REF! in B2"}})
        stream += xls::Formula(row, 0, 0, xls::Special(0, 0)) +
                  xls::Record(0x0207, xls::U16(int(text.size())) + QByteArray(1, '\0') + text);
    stream += xls::Record(0x000A, {});
    testsupport::TempDir dir;
    QString why;
    const auto book = OpenBytes(dir, "errors.xls", xls::CompoundFile(stream), &why);
    ASSERT_TRUE(book) << why.toStdString();
    const Worksheet* s = book->Sheet(1);
    ASSERT_TRUE(s->Find(2, 1) && s->Find(3, 1) && s->Find(4, 1));
    EXPECT_EQ(s->Find(2, 1)->value, ErrorCellValue("#REF!"));
    EXPECT_EQ(s->Find(3, 1)->value, ErrorCellValue("#DIV/0!"));
    EXPECT_EQ(s->Find(4, 1)->value, QVariant(QString("#REF! in B2")));
}

// A workbook stream that ends the file may end with its own last byte, short of its last sector's slack: it
// reads as the same bytes padded do, in regular sectors and in the small-stream area. A byte of the stream
// missing is still damage.
TEST(XlsFormulaResults, AStreamEndingTheFileShortOfItsLastSectorReads) {
    testsupport::TempDir dir;
    for (int pairs : {4, 3000}) {
        SCOPED_TRACE(pairs);
        // A6 a number in the stream's last sector, where the .xls library reads it.
        QByteArray stream = xls::WorkbookStream(pairs);
        stream.chop(4);
        stream += xls::Record(0x0203, xls::U16(5) + xls::U16(0) + xls::U16(0) + xls::Number(7)) +
                  xls::Record(0x000A, {});
        const QByteArray padded = xls::CompoundFile(stream);
        // The header, the sector table and the directory, then (small) the small-stream table and the area
        // in units of 64 bytes, or the stream in sectors: the file's last bytes.
        const bool small = stream.size() < 4096;
        const qsizetype end = small ? 4 * 512 + (stream.size() + 63) / 64 * 64 : 3 * 512 + stream.size();
        ASSERT_GT(padded.size() - end, 0);
        QString why;
        const auto whole = OpenBytes(dir, "padded.xls", padded, &why);
        ASSERT_TRUE(whole) << why.toStdString();
        const auto cut = OpenBytes(dir, "cut.xls", padded.left(end), &why);
        ASSERT_TRUE(cut) << why.toStdString();
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 2; ++c)
                EXPECT_EQ(cut->Sheet(1)->Text(r, c), whole->Sheet(1)->Text(r, c)) << r << "," << c;
        EXPECT_EQ(cut->Sheet(1)->Text(1, 1), "4");
        EXPECT_EQ(cut->Sheet(1)->Text(6, 1), "7");
        if (!small) {
            EXPECT_FALSE(ReadXlsFormulaResults(padded.left(end - 1), &why));
            EXPECT_TRUE(why.contains("its stream \"Workbook\" is damaged")) << why.toStdString();
        }
    }
}

} // namespace
