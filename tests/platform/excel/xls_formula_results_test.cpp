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

} // namespace
