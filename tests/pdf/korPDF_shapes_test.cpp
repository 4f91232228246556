// Lines, shapes and colours.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/PdfFormat.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace pdftest;

namespace {

// Draws lines, rectangles, ellipses and polygons on one page and compares the content stream with
// operators worked out by hand. The shape tests share this fixture: they draw through the
// inherited writer, call Finish to end the document and get the page content, and read colours and
// positions from the getters before or after that. The colour tests need no page and use a bare
// korPDF. In the expected numbers a centimetre is 28.35 points, and y is counted from the bottom
// of a page 841.89 points high.
class ShapePage : public PageTest {
protected:
    ShapePage() : PageTest({"Helvetica"}, "s.pdf") {}
};

} // namespace

TEST_F(ShapePage, ReportRuleIsSevenLines) {
    // In centimetres; 0.01 comes out as a line width of 0.28 points.
    pdf->PDFSetLineWidth(0.01);
    pdf->PDFDrawLine(1, 2, 20, 2);
    // The current position after this line is (20, 5) and not its end point (1, 2), so code that
    // goes on from the current position must not expect the end of the line.
    pdf->PDFDrawLine(20, 5, 1, 2);
    EXPECT_EQ(pdf->PDFGetX(), 20);
    EXPECT_EQ(pdf->PDFGetY(), 5);
    // The seven lines are the opening mark, an empty line, the start, the end, the stroke colour,
    // the width with the stroke operator, and the closing mark. The height is 841.89 - 56.69 =
    // 785.20.
    const QByteArray c = Finish();
    EXPECT_TRUE(c.startsWith(
        "%DEBUT_LN/%\r\n\r\n28.35 785.20 m\r\n566.93 785.20 l\r\n0 G\r\n0.28 w S\r\n%FIN_LN/%\r\n"))
        << c.data();
    if (HaveTool("qpdf")) {
        EXPECT_TRUE(RunTool("qpdf", {"--check", path}).contains("No syntax"));
    }
}

TEST_F(ShapePage, LineStylesAndDrawModes) {
    pdf->PDFSetUnit(0);
    pdf->PDFSetLineStyle(1);
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[16 8 ] 0 d");
    pdf->PDFSetLineStyle(3);
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[8 4 2 4 2 4 ] 0 d");
    pdf->PDFSetUnit(1);
    // Dash lengths are scaled by the unit and cut to whole points: 16 becomes 453.5 and then 453,
    // and 8 becomes 226.8 and then 226. In points the same style stays at 16 and 8.
    pdf->PDFSetLineStyle(1);
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[453 226 ] 0 d");
    pdf->PDFSetLineStyle(2);
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[226 198 56 198 ] 0 d");
    pdf->PDFSetUnit(0); // the operator keeps the factor of its moment
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[226 198 56 198 ] 0 d");
    pdf->PDFSetLineStyle(0);
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[] 0 d");

    ui::ScriptedAnswers s;
    s.Expect("Line style set incorrectly : 7.\r\nLine style set to solid.", ui::vbOK);
    s.Expect("Line style set incorrectly : -1.", ui::vbOK);
    s.Expect("Draw Mode set incorrectly : 5.\r\nDraw mode set to normal", ui::vbOK);
    pdf->PDFSetLineStyle(7);
    pdf->PDFSetLineStyle(-1);
    // Both refused numbers fall back to the solid line, although the second message is the shorter
    // one.
    EXPECT_EQ(pdf->PDFGetLineStyle(), "[] 0 d");
    pdf->PDFSetDrawMode(5);
    EXPECT_EQ(s.Log().value(0).title, "Line Style - korPDF 1.0");
    EXPECT_EQ(s.Log().value(2).title, "Object Rectangle - korPDF 1.0");
    Finish();
}

TEST_F(ShapePage, RectanglesByDrawModeAndTheWhiteText) {
    pdf->PDFDrawRectangle(1, 1, 2, 1);
    // Drawing a rectangle leaves the text colour white, so the caller has to set it again before
    // writing dark text.
    EXPECT_EQ(pdf->PDFGetTextColor(), "1.000 1.000 1.000 rg");
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 2);
    // The number holds red in its lowest byte, so 255 is pure red.
    pdf->PDFSetDrawColor(255);
    // Mode 1 fills with the draw colour (f), mode 2 fills and strokes (B), and the initial mode
    // only strokes (s). The height is negative because a rectangle starts at its upper edge and
    // PDF counts upwards: 841.89 - 28.35 = 813.54 for y = 1.
    pdf->PDFSetDrawMode(1);
    pdf->PDFDrawRectangle(1, 3, 2, 1);
    pdf->PDFSetDrawMode(2);
    pdf->PDFDrawRectangle(1, 5, 2, 1);
    const QByteArray c = Finish();
    EXPECT_TRUE(
        c.contains("%DEBUT_RECT/%\r\n0 G\r\n\r\n28.35 813.54 56.69 -28.35 re s\r\n16.07 w S\r\n%FIN_RECT/%"))
        << c.data();
    EXPECT_TRUE(
        c.contains("%DEBUT_RECT/%\r\n1.000 0.000 0.000 rg\r\n\r\n28.35 756.85 56.69 -28.35 re f\r\n"));
    EXPECT_TRUE(
        c.contains("%DEBUT_RECT/%\r\n1.000 0.000 0.000 rg\r\n0 G\r\n\r\n28.35 700.16 56.69 -28.35 re B\r\n"));
}

TEST_F(ShapePage, EllipseAndCircle) {
    pdf->PDFDrawEllipse(1, 1, 2, 1);
    // Without a height the width is used for both, which gives a circle. The current position ends
    // at (1, 2), the leftmost point, where the curve begins and closes.
    pdf->PDFDrawEllipse(1, 1, 2);
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentX(), 1);
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 2);
    // The ellipse starts at its left middle, y = 1.5 cm, or 799.37 points. Control points lie 0.55
    // of the half axis away: 14.17 * 0.55 = 7.80 takes the first one to 807.17.
    const QByteArray c = Finish();
    EXPECT_TRUE(c.startsWith("0 G\r\n\r\n28.35 799.37 m\r\n28.35 807.17 41.10 813.54 56.69 813.54 c\r\n"))
        << c.data();
    // The circle of diameter 2 starts at (1, 2) and its first curve ends at (2, 1).
    EXPECT_TRUE(c.contains("28.35 785.20 m\r\n28.35 800.79 41.10 813.54 56.69 813.54 c\r\n"));
    EXPECT_TRUE(c.contains(" w s\r\n"));
}

TEST_F(ShapePage, PolygonOfThreePoints) {
    pdf->PDFSetUnit(0);
    // The numbers are read in pairs as x and y.
    pdf->PDFDrawPolygon({15, 520, 150, 520, 75, 570});
    pdf->PDFDrawPolygon({1}); // no whole point: nothing is drawn
    const QList<QByteArray> lines = Lines(Finish());
    int m = 0, l = 0;
    for (const QByteArray& line : lines) {
        // A comparison counts as 1 or 0 when added, so these sums are the numbers of move and line
        // operators.
        m += line.endsWith(" m");
        l += line.endsWith(" l");
    }
    EXPECT_EQ(m, 1);
    // Two lines lead to the second and third point, and one goes back to the first to close the
    // outline.
    EXPECT_EQ(l, 3);
    const qsizetype begin = lines.indexOf("%DEBUT_POLY/%");
    // The next check reads the line before the mark, which needs an index of at least 1.
    ASSERT_GE(begin, 1);
    EXPECT_EQ(lines[begin - 1], "0 G");
    EXPECT_EQ(lines[begin + 2], "15.00 321.89 m");
    EXPECT_EQ(lines[begin + 5], "15.00 321.89 l");
    EXPECT_EQ(lines.count("%DEBUT_POLY/%"), 1);
}

TEST_F(ShapePage, HorizontalLineSetsTheFillFromTheStroke) {
    // 65280 is 0xFF00, the middle byte, hence green. Capital RG sets the stroke colour and small
    // rg the fill colour.
    pdf->PDFSetLineColor(65280);
    EXPECT_EQ(pdf->PDFGetLineColor(), "0.000 1.000 0.000 RG");
    pdf->PDFDrawLineHor(1, 1, 5);
    EXPECT_EQ(pdf->PDFGetDrawColor(), "0.000 1.000 0.000 rg");
    // The position moves to the end of the line, 1 + 5 = 6.
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentX(), 6);
    const QByteArray c = Finish();
    EXPECT_TRUE(c.contains("%DEBUT_LNH/%"));
}

TEST(korPDFColors, ColourForms) {
    korPDF pdf;
    // Numbers carry red in the low byte, while a text after # has red first, as on the web; of
    // eight digits the leading two are ignored. Parts of a list are divided by 255 without a
    // limit, so 300 gives 1.176. A fraction is cut: 128.9 counts as 128, or 0.502. An unset value
    // is black.
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {255, "1.000 0.000 0.000 rg"},
        {65535, "1.000 1.000 0.000 rg"},
        {QString("#FF8000"), "1.000 0.502 0.000 rg"},
        {QString("#ff8000"), "1.000 0.502 0.000 rg"},
        {QString("#12FF8000"), "1.000 0.502 0.000 rg"},
        {QVariantList{255, 192, 203}, "1.000 0.753 0.796 rg"},
        {QVariantList{300, 0, 0}, "1.176 0.000 0.000 rg"},
        {128.9, "0.502 0.000 0.000 rg"},
        {QVariant(), "0.000 0.000 0.000 rg"},
    };
    for (const auto& c : cases) {
        pdf.PDFSetTextColor(c.value);
        EXPECT_EQ(pdf.PDFGetTextColor(), c.text) << c.value.toString().toStdString();
    }
    pdf.PDFSetLineColor(255);
    EXPECT_EQ(pdf.PDFGetLineColor(), "1.000 0.000 0.000 RG");
    pdf.PDFSetDrawColor(65535);
    EXPECT_EQ(pdf.PDFGetDrawColor(), "1.000 1.000 0.000 rg");

    // Values that cannot be read leave the colour as it was.
    pdf.PDFSetTextColor(255);
    // One more than 0xFFFFFF, the largest colour number. This value, like the negative one, the
    // short # form and the list of two, is passed over without a message.
    pdf.PDFSetTextColor(16777216);
    pdf.PDFSetTextColor(-1);
    pdf.PDFSetTextColor(QString("#FFF"));
    pdf.PDFSetTextColor(QVariantList{1, 2});
    EXPECT_EQ(pdf.PDFGetTextColor(), "1.000 0.000 0.000 rg");

    ui::ScriptedAnswers s;
    s.Expect("Invalid line color set red.\r\nSetting line color to black.", ui::vbOK);
    s.Expect("Invalid HTMl color setblue.\r\nSet color to  black.", ui::vbOK);
    s.Expect("Invalid Draw Color set x.\r\nUsing black.", ui::vbOK);
    // A text without # is handled differently from the values above: it is reported and the colour
    // becomes black.
    pdf.PDFSetLineColor(QString("red"));
    pdf.PDFSetTextColor(QString("blue"));
    pdf.PDFSetDrawColor(QString("x"));
    EXPECT_EQ(pdf.PDFGetLineColor(), "0.000 0.000 0.000 RG");
    EXPECT_EQ(pdf.PDFGetTextColor(), "0.000 0.000 0.000 rg");
    EXPECT_EQ(s.Log().value(0).title, "Line Color - korPDF 1.0");
    EXPECT_EQ(s.Log().value(1).title, "Text Color korPDF 1.0");
    EXPECT_EQ(s.Log().value(2).title, "Draw Color - korPDF 1.0");
}

TEST(korPDFColors, NumbersIgnoreTheLocale) {
    // A default QLocale copies the current default. It is put back at the end because the setting
    // is global.
    const QLocale before;
    // German writes a decimal comma, which no PDF reader would take as part of a number.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    korPDF pdf;
    pdf.PDFSetTextColor(QVariantList{255, 192, 203});
    EXPECT_EQ(pdf.PDFGetTextColor(), "1.000 0.753 0.796 rg");
    EXPECT_EQ(pdf::FormatPdfNumber(1234.567), "1234.57");
    EXPECT_EQ(pdf::FormatPdfNumber(12.5), "12.50");
    EXPECT_EQ(pdf::FormatPdfNumber(-3.14159), "-3.14");
    EXPECT_EQ(pdf::FormatPdfNumber(0), "0.00");
    // A small negative value that rounds to zero must lose its sign as well.
    EXPECT_EQ(pdf::FormatPdfNumber(-0.001), "0.00");
    QLocale::setDefault(before);
}
