/*
 * Draws recorded documents and measures the result, as page images and as PDF files. Each test
 * records a document through the dp calls on a handle and closes it with dpEndDoc; from then on
 * the fixture's ended holds the finished document, which goes to RenderPageImage or, by way of a
 * QPrinter, to PrintPages. Images are judged by their dark pixels, turned back into centimetres,
 * so positions compare directly with the arguments of the dp calls. The PDFs are read back with
 * the poppler tools.
 */
#include "PrintTestSupport.h"
#include "TestSupport.h"

#include "platform/print/PageRenderer.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using printtest::EngineTest;

namespace {

constexpr double kDpi = 300;
// Rounds to a whole pixel at 300 dpi: 21 cm gives 2480 and 29.7 cm gives 3508, the size of an A4
// page image.
int Px(double cm) {
    return qRound(cm / 2.54 * kDpi);
}
double Cm(double px) {
    return px / kDpi * 2.54;
}

bool Ink(const QImage& image, int x, int y) {
    // Below 160 of 255 counts as ink, so pale antialiased edges are left out while pure red, at
    // grey 87, is in.
    return qGray(image.pixel(x, y)) < 160;
}

// The box of dark pixels inside a band of the page, in pixels; empty when there are none.
QRect InkBox(const QImage& image, double top, double bottom, double left = 0, double right = 100) {
    QRect box;
    // Clipped to the page, so the default right of 100 cm means up to the page's edge.
    const int x1 = qMax(0, Px(left)), x2 = qMin(image.width(), Px(right));
    for (int y = qMax(0, Px(top)); y < qMin(image.height(), Px(bottom)); ++y)
        for (int x = x1; x < x2; ++x)
            if (Ink(image, x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

// Runs of pixel rows that hold ink between two x positions: the text lines seen on the page.
int InkRows(const QImage& image, double left, double right, double top, double bottom) {
    int rows = 0;
    bool inRow = false;
    for (int y = Px(top); y < Px(bottom); ++y) {
        bool ink = false;
        for (int x = Px(left); x < Px(right) && !ink; ++x)
            ink = Ink(image, x, y);
        // A line is counted where ink starts after a blank row, so lines that touch would count as
        // one.
        if (ink && !inRow) ++rows;
        inRow = ink;
    }
    return rows;
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A tool that fails to start or runs past 30 seconds gives an empty string, and the caller's
    // checks for wanted text then fail.
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(EngineTest, TextsSitWhereTheirAlignmentSays) {
    testsupport::TempDir dir;
    ASSERT_TRUE(printtest::WritePicture(dir.file("logo.png")));
    const int h = StartA4();
    dpFont(h, 0, 12, 0, "Arial");
    dpText(h, 3, 4, 2, "Hello");
    dpText(h, 3, 6, 0, "Hello");
    dpText(h, 10, 8, 1, "Hello");
    dpLine(h, 2, 10, 12, 10, 1, 0);
    dpDrawGraphic(h, dpAddGraphic(h, dir.file("logo.png")), 14, 12, 18, 14);
    dpEndDoc(h, 4);
    ASSERT_TRUE(ended);

    const QImage page = print::RenderPageImage(*ended, 0, kDpi);
    EXPECT_EQ(page.size(), QSize(Px(21), Px(29.7)));
    const double tolerance = 0.05; // cm: the glyphs' side bearings
    const QRect right = InkBox(page, 4, 4.7);
    ASSERT_FALSE(right.isEmpty());
    // QRect::right() is the last column inside the box, so one more gives the edge.
    EXPECT_NEAR(Cm(right.right() + 1), 3.0, tolerance);
    EXPECT_GE(Cm(right.top()), 4.0); // y is the top of the line
    EXPECT_LT(Cm(right.top()), 4.25);
    const QRect left = InkBox(page, 6, 6.7);
    EXPECT_NEAR(Cm(left.left()), 3.0, tolerance);
    EXPECT_NEAR(Cm(right.width()), Cm(left.width()), 0.01);
    const QRect centred = InkBox(page, 8, 8.7);
    EXPECT_NEAR(Cm(centred.center().x()), 10.0, tolerance);

    const QRect rule = InkBox(page, 9.8, 10.2);
    EXPECT_NEAR(Cm(rule.left()), 2.0, 0.02);
    EXPECT_NEAR(Cm(rule.right() + 1), 12.0, 0.02);
    EXPECT_NEAR(Cm(rule.center().y()), 10.0, 0.02);
    EXPECT_EQ(page.pixelColor(Px(16), Px(13)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(Px(13.8), Px(13)), QColor(Qt::white));
}

TEST_F(EngineTest, WrapCountIsTheNumberOfLinesThePageShows) {
    const int h = StartA4();
    const QString text = printtest::LongDescription();
    int counts[2];
    for (int i = 0; i < 2; ++i) {
        dpFont(h, i, 8 + 2 * i, 0, "Arial");
        counts[i] = dpWrapText(h, 8.89, 5 + 10 * i, 15.5, 29.0, 0.49, text);
        EXPECT_EQ(dpWrapCount(h), counts[i]);
    }
    dpEndDoc(h, 4);
    ASSERT_TRUE(ended);
    for (double dpi : {kDpi, 96.0}) {
        // The preview draws at screen resolution; what it shows does not depend on it.
        const QImage page = print::RenderPageImage(*ended, 0, dpi);
        // InkRows counts in 300 dpi pixels, so the 794 pixel wide page drawn at 96 dpi is
        // stretched to 2480 first.
        const QImage at300 = dpi == kDpi ? page : page.scaled(Px(21), Px(29.7));
        for (int i = 0; i < 2; ++i) {
            const double top = 5 + 10 * i;
            EXPECT_EQ(InkRows(at300, 8.7, 16, top, top + 10), counts[i]) << "dpi " << dpi << " block " << i;
        }
    }
    const QImage page = print::RenderPageImage(*ended, 0, kDpi);
    EXPECT_TRUE(InkBox(page, 4, 25, 15.55, 21).isEmpty()); // nothing beyond the right edge of the column
}

TEST_F(EngineTest, LandscapePageIsDrawnOnPaperTurnedSideways) {
    const int h = StartA4(true);
    // 25 cm lies beyond the 21 cm width of an upright page, so the text shows only if the paper is
    // really turned.
    dpText(h, 25, 18, 2, "Foot");
    dpEndDoc(h, 0);
    const QImage page = print::RenderPageImage(*ended, 0, kDpi);
    EXPECT_EQ(page.size(), QSize(Px(29.7), Px(21)));
    EXPECT_NEAR(Cm(InkBox(page, 18, 18.6).right() + 1), 25.0, 0.05);
}

TEST_F(EngineTest, PrintedToAPdfFileTheTextsReadBack) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (pdftotext.isEmpty() || pdfinfo.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
    testsupport::TempDir dir;

    const int h = StartA4(false, "Bill of Quantities");
    dpFont(h, 1, 12, 0, "Arial");
    dpText(h, 3, 4, 2, "Hello");
    dpLine(h, 1, 5, 20, 5, 1, 0);
    dpNewPage(h, 9, 1, -2);
    dpFont(h, 2, 10, 0, "Times New Roman");
    dpText(h, 2, 2, 0, "Carried to Summary");
    dpEndDoc(h, 4);
    ASSERT_TRUE(ended);

    // As Print does it, with the file as the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(dir.file("bill.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    print::SetUpPrinter(printer, *ended);
    ASSERT_TRUE(print::PrintPages(printer, *ended));

    const QString text = RunTool(pdftotext, {"-layout", dir.file("bill.pdf"), "-"});
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty.
    const QStringList pages = text.split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Hello"));
    EXPECT_TRUE(pages[1].contains("Carried to Summary"));
    // With a page range pdfinfo lists the size of each page instead of one for the file.
    const QString info = RunTool(pdfinfo, {"-f", "1", "-l", "2", dir.file("bill.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2)"))) << info.toStdString();
    // A4 is 595.28 by 841.89 points; the pattern takes the height rounded either way, and page 2
    // has the sides swapped.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+1 size:\s+595(\.\d+)? x 84[12](\.\d+)?)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+2 size:\s+84[12](\.\d+)? x 595(\.\d+)?)")))
        << info.toStdString();

    // One page of a range.
    QPrinter second(QPrinter::HighResolution);
    second.setOutputFileName(dir.file("page2.pdf"));
    second.setOutputFormat(QPrinter::PdfFormat);
    print::SetUpPrinter(second, *ended);
    // The range counts pages from 1 and includes both ends, unlike the index from 0 that
    // RenderPageImage takes.
    ASSERT_TRUE(print::PrintPages(second, *ended, 2, 2));
    const QString onlySecond = RunTool(pdftotext, {dir.file("page2.pdf"), "-"});
    EXPECT_TRUE(onlySecond.contains("Carried to Summary"));
    EXPECT_FALSE(onlySecond.contains("Hello"));
}
