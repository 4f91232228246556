// The workbook reader on random, truncated and mutated .xlsx and .xls bytes: it refuses with a reason or
// reads, and never crashes (run under the sanitizers with DV_SANITIZE=ON).

#include "TestSupport.h"
#include "XlsBytes.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/excel/XlsFormulaResults.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>
#include <set>

namespace {

QByteArray SeedXlsx(const QString& path) {
    excel::Workbook book;
    excel::Worksheet* s = book.AppendSheet("Bill");
    for (int r = 1; r <= 30; ++r) {
        s->Cells(r, 1).SetValue(QString("Item %1").arg(r));
        s->Cells(r, 2).SetValue(r * 1.5);
        s->Cells(r, 3).SetFormula(QString("=B%1*2").arg(r));
    }
    s->GetRange("A1:C3").SetBorder(excel::xlInsideHorizontal, excel::xlContinuous);
    s->GetRange("A1:B1").Merge();
    book.AppendSheet("Other")->Cells(1, 1).SetValue(QDate(2024, 1, 31));
    QString why;
    if (!book.SaveAs(path, &why)) return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Reads the bytes as a file; true when they read as a workbook. A refusal must carry a reason.
bool ReadBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    QString why;
    auto book = excel::OpenWorkbook(path, &why);
    if (!book)
        EXPECT_FALSE(why.isEmpty());
    else
        for (int i = 1; i <= book->Count(); ++i)
            book->Sheet(i)->UsedRange();
    return bool(book);
}

TEST(WorkbookFuzz, TruncatedAndMutatedXlsxIsRefusedOrRead) {
    testsupport::TempDir dir;
    const QByteArray seed = SeedXlsx(dir.file("seed.xlsx"));
    ASSERT_FALSE(seed.isEmpty());
    ASSERT_TRUE(ReadBytes(dir.file("f.xlsx"), seed));
    QRandomGenerator rng(4242);
    for (int cut = 0; cut < seed.size(); cut += std::max<int>(1, seed.size() / 97))
        ReadBytes(dir.file("f.xlsx"), seed.left(cut));
    for (int round = 0; round < 300; ++round) {
        QByteArray m = seed;
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i)
            m[int(rng.bounded(m.size()))] = char(rng.bounded(256));
        ReadBytes(dir.file("f.xlsx"), m);
    }
}

TEST(WorkbookFuzz, RandomAndOle2LookingBytesAreRefused) {
    testsupport::TempDir dir;
    QRandomGenerator rng(99);
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    for (int round = 0; round < 200; ++round) {
        QByteArray b(int(rng.bounded(4096)), '\0');
        for (auto& ch : b)
            ch = char(rng.bounded(256));
        if (round % 2) b = ole + b;
        if (round % 3 == 0) b.prepend("PK\x03\x04");
        EXPECT_FALSE(ReadBytes(dir.file(round % 2 ? "r.xls" : "r.xlsx"), b));
    }
}

// Hand-made .xls files (the workbook stream in the small-stream area and in regular sectors), truncated and
// mutated: read through the formula-result reader alone and through the whole reader.
TEST(WorkbookFuzz, TruncatedAndMutatedXlsIsRefusedOrRead) {
    testsupport::TempDir dir;
    QRandomGenerator rng(7);
    for (int pairs : {40, 3000}) {
        const QByteArray seed = testsupport::xls::CompoundFile(testsupport::xls::WorkbookStream(pairs));
        ASSERT_TRUE(ReadBytes(dir.file("f.xls"), seed));
        auto check = [&](const QByteArray& bytes, bool whole) {
            QString why;
            if (!excel::ReadXlsFormulaResults(bytes, &why)) {
                EXPECT_FALSE(why.isEmpty());
            }
            if (whole) ReadBytes(dir.file("f.xls"), bytes);
        };
        for (int cut = 0; cut < seed.size(); cut += 7)
            check(seed.left(cut), cut % 91 == 0);
        for (int round = 0; round < 3000; ++round) {
            QByteArray m = seed;
            // Most flips go to the header, sector tables and directory, where one byte redirects a chain.
            const int span = round % 2 ? int(m.size()) : 2048;
            for (int i = 0, flips = 1 + int(rng.bounded(6)); i < flips; ++i)
                m[int(rng.bounded(span))] = char(rng.bounded(256));
            check(m, round % 20 == 0);
        }
    }
}

// Every cell of the workbook, sheet by sheet.
QStringList CellTexts(const excel::Workbook& book) {
    QStringList cells;
    for (int i = 1; i <= book.Count(); ++i)
        for (const auto& [key, cell] : book.Sheet(i)->CellMap())
            cells << QString("%1!%2,%3 %4")
                         .arg(book.Sheet(i)->Name())
                         .arg(key.first)
                         .arg(key.second)
                         .arg(book.Sheet(i)->Text(key.first, key.second));
    return cells;
}

// The workbook stream's declared size set smaller than its records, at each record's end and the bytes about
// it: the file is refused as damaged, or (the size cuts off only what no record needs) read whole. Never a
// workbook with cells missing.
TEST(WorkbookFuzz, AStreamDeclaredShorterThanItsRecordsIsDamagedNeverReadShort) {
    testsupport::TempDir dir;
    const int sizeAt = 1024 + 128 + 0x78; // the size in the directory's entry for "Workbook"
    for (int pairs : {40, 3000}) {
        SCOPED_TRACE(pairs);
        const QByteArray stream = testsupport::xls::WorkbookStream(pairs);
        const QByteArray seed = testsupport::xls::CompoundFile(stream);
        ASSERT_EQ(qFromLittleEndian<quint32>(seed.constData() + sizeAt), quint32(stream.size()));
        QFile f(dir.file("whole.xls"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(seed);
        f.close();
        QString why;
        const auto whole = excel::OpenWorkbook(f.fileName(), &why);
        ASSERT_TRUE(whole) << why.toStdString();
        const QStringList cells = CellTexts(*whole);
        // From the end of the first record, the BOF: a stream without it is no workbook stream at all.
        std::set<quint32> sizes;
        const qsizetype bofEnd = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
            for (qsizetype size : {at - 1, at, at + 1})
                if (size >= bofEnd && size < stream.size()) sizes.insert(quint32(size));
        }
        int refused = 0;
        for (quint32 size : sizes) {
            QByteArray lie = seed;
            qToLittleEndian<quint32>(size, lie.data() + sizeAt);
            QFile out(dir.file("lie.xls"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(lie);
            out.close();
            const auto book = excel::OpenWorkbook(out.fileName(), &why);
            if (!book) {
                ++refused;
                EXPECT_TRUE(why.contains("is damaged"))
                    << "declared size " << size << ": " << why.toStdString();
                continue;
            }
            EXPECT_EQ(CellTexts(*book), cells) << "declared size " << size;
        }
        EXPECT_EQ(refused, int(sizes.size()));
    }
}

} // namespace
