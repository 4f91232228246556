// The run's PDF writer on a thread of its own writes what the same steps set directly write, in the order
// they were handed over, and the file is put in place whole once the thread has written its end.
#include "report/PdfPipe.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

std::unique_ptr<korPDF> NewWriter(const QString& path) {
    auto writer = std::make_unique<korPDF>();
    writer->PDFLoadAfm(testsupport::BinaryDir() + "/bin/Fonts");
    writer->PDFFileName(path);
    writer->PDFSetUnit(1);
    writer->PDFBeginDoc();
    return writer;
}

// The file's bytes, its creation time (to the second) set aside.
QByteArray Stored(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    const QRegularExpression created(R"(/CreationDate \(D:\d{14}\))");
    const auto match = created.match(QString::fromLatin1(bytes));
    if (match.hasMatch()) bytes.replace(match.capturedStart(), match.capturedLength(), "/CreationDate");
    return bytes;
}

// Pages of numbered cells, rules and font changes: several batches of steps, each page unlike the others.
template <class Cell, class Line, class Font, class NextPage>
void DrawPages(int pages, Cell cell, Line line, Font font, NextPage nextPage) {
    for (int p = 0; p < pages; ++p) {
        if (p > 0) nextPage();
        for (int row = 0; row < 120; ++row) {
            if (row % 40 == 0) font(8 + row / 40, row / 40);
            const double top = 1 + row * 0.2;
            cell(QString("page %1 row %2").arg(p).arg(row), 1.0, top, row % 2 ? 2 : 1);
            cell(QString::number(p * 1000 + row), 12.0, top, 2);
            line(1.0, top, 19.0, top);
        }
    }
}

} // namespace

TEST(PdfPipe, WritesWhatTheWriterWritesDirectlyAndPutsItInPlaceOnceEnded) {
    testsupport::TempDir tmp;
    const QString direct = tmp.file("direct.pdf"), piped = tmp.file("piped.pdf");
    constexpr int kPages = 60; // some 21,000 steps
    {
        auto w = NewWriter(direct);
        DrawPages(
            kPages,
            [&](const QString& text, double x, double top, int align) {
                w->PDFSetAlignement(align);
                w->PDFCell(text, x, top, 5, 0.2);
            },
            [&](double x1, double y1, double x2, double y2) { w->PDFDrawLine(x1, y1, x2, y2); },
            [&](int size, int style) { w->PDFSetFont("0", size, style); },
            [&] {
                w->PDFEndPage();
                w->PDFNewPage();
            });
        w->PDFCloseDoc();
        w->PDFEndDoc();
    }
    {
        QFile earlier(piped); // replaced only once the new one is whole
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    }
    PdfPipe pipe(NewWriter(piped));
    DrawPages(
        kPages,
        [&](const QString& text, double x, double top, int align) { pipe.Cell(text, x, top, 5, 0.2, align); },
        [&](double x1, double y1, double x2, double y2) { pipe.Line(x1, y1, x2, y2); },
        [&](int size, int style) { pipe.Font("0", size, style); }, [&] { pipe.NextPage(); });
    pipe.Close();
    pipe.Writer().PDFEndDoc();
    const QByteArray expected = Stored(direct), written = Stored(piped);
    ASSERT_GT(expected.size(), 100000);
    EXPECT_TRUE(written.endsWith("%%EOF\r\n"));
    EXPECT_TRUE(written == expected) << "piped " << written.size() << " bytes, direct " << expected.size();
    EXPECT_EQ(pipe.Writer().PDFNbPage(), kPages);
}

// Texts in and out of the standard fonts' characters (the pipe carries the first as bytes, the others as
// UTF-16), centred and aligned cells, and cells whose size changes: each as the writer sets it directly.
TEST(PdfPipe, CarriesEveryKindOfCellTextAsTheWriterSetsItDirectly) {
    struct Case {
        QString text;
        bool winAnsi;
    };
    const Case cases[] = {
        {"plain 12.50", true}, {QString::fromUtf8("caf\u00e9 \u00a35 \u2013 \u20ac3"), true},
        {"a(b)\\c", true},     {QString::fromUtf8("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"), false},
        {QString(), true},     {QString::fromUtf8("mixed \u00e9 \u4e2d"), false},
    };
    testsupport::TempDir tmp;
    const QString direct = tmp.file("direct.pdf"), piped = tmp.file("piped.pdf");
    const auto cellAt = [](int i) { return std::pair(5.0 + i % 3, 0.2 + 0.1 * (i % 2)); };
    {
        auto w = NewWriter(direct);
        w->PDFSetFont("0", 9, 0);
        int i = 0;
        for (const Case& c : cases) {
            const auto [width, height] = cellAt(i);
            w->PDFSetAlignement(i % 4);
            w->PDFCell(c.text, 1, 1 + i, width, height);
            const double textWidth =
                w->PDFGetStringWidth(c.text, QString(), w->CurrentFontPoints()) / w->PDFScaleFactor();
            w->PDFSetAlignement(1);
            w->PDFCell(c.text, 10 - textWidth / 2 + 0.5, 1.5 + i, width, height);
            ++i;
        }
        w->PDFCloseDoc();
        w->PDFEndDoc();
    }
    PdfPipe pipe(NewWriter(piped));
    pipe.Font("0", 9, 0);
    int i = 0;
    for (const Case& c : cases) {
        const auto [width, height] = cellAt(i);
        EXPECT_EQ(pipe.Cell(c.text, 1, 1 + i, width, height, i % 4), c.winAnsi) << c.text.toStdString();
        EXPECT_EQ(pipe.CentredCell(c.text, 10, 0.5, 1.5 + i, width, height), c.winAnsi);
        ++i;
    }
    pipe.Close();
    pipe.Writer().PDFEndDoc();
    const QByteArray expected = Stored(direct), written = Stored(piped);
    // The dash and the euro sign in the standard fonts' bytes (narrow cells set a character or two a line).
    EXPECT_TRUE(expected.contains('\x96') && expected.contains('\x80'));
    EXPECT_TRUE(written == expected) << "piped " << written.size() << " bytes, direct " << expected.size();
}
