// Text at a point and text in cells: positions, alignment, wrapping, borders, escaping.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "platform/ui/ScriptedAnswers.h"

#include <gtest/gtest.h>

using namespace pdftest;

namespace {

// A one-page document in centimetres with Helvetica as font 1; `draw` draws on the page.
class TextPage : public PageTest {
protected:
    // Times-Roman is here for the bill page, which switches to Times New Roman; Arial text uses
    // the Helvetica metrics.
    TextPage() : PageTest({"Helvetica", "Helvetica-Bold", "Times-Roman"}, "t.pdf") {}
};

} // namespace

TEST_F(TextPage, ReportCellWorkedExample) {
    pdf->PDFSetFont("Arial", 10);
    pdf->PDFSetAlignement(1);
    pdf->PDFSetBorder(0);
    // The cell margin of 3 is first taken from x in the current unit: 4.75 - 3 = 1.75 cm, or 49.61
    // points. Twice the margin is then added in points, which gives the 55.61 in the stream. The
    // current X ends at 1.75 + 550 = 551.75.
    pdf->PDFCell("Excavation", 4.75, 3, 550, 0.441);
    EXPECT_NEAR(pdf->PDFGetCurrentX(), 551.75, 1e-9);
    EXPECT_NEAR(pdf->PDFGetCurrentY(), 3.441, 1e-9);
    // The width is in points, although the unit is the centimetre.
    const double W = pdf->PDFGetStringWidth("Excavation", "", 10);
    pdf->PDFSetAlignement(2);
    pdf->PDFCell("Excavation", 4.75, 3, 550, 0.441);
    const QByteArray c = Finish();
    EXPECT_TRUE(c.startsWith("%DEBUT_CELL/%\r\n0 G\r\n0 g\r\nq 0 g \r\nBT\r\n/F1 10 Tf\r\n55.61 747.60 Td\r\n"
                             "(Excavation) Tj\r\nET\r\nQ\r\n%FIN_CELL/%\r\n"))
        << c.data();
    // Right alignment: the text ends about 10 - m points right of x.
    const double a = 7 - std::nearbyint(W);
    // The start is 7 points, less the rounded text width, plus the 49.61 points of the cell's
    // edge. With a width of 49, for example, it is 7.61. The cell width of 550 plays no part in
    // it.
    const QByteArray right = pdf::FormatPdfNumber(a + 1.75 * 72 / 2.54) + " 747.60 Td";
    EXPECT_TRUE(c.contains(right)) << right.data();
}

TEST_F(TextPage, EscapingOfStringOperands) {
    pdf->PDFSetFont("Arial", 10);
    // Cells and free text are written by different calls, so each has to put the backslashes in.
    pdf->PDFCell("a(b)c\\d", 2, 2, 550, 0.5);
    pdf->PDFTextOut("(x)", 2, 4);
    const QByteArray c = Finish();
    EXPECT_TRUE(c.contains("(a\\(b\\)c\\\\d) Tj"));
    EXPECT_TRUE(c.contains("(\\(x\\)) Tj"));
    if (HaveTool("qpdf")) {
        EXPECT_EQ(RunTool("qpdf", {"--check", path}).contains("No syntax"), true);
    }
}

TEST_F(TextPage, TextWiderThanItsCellWrapsAndDropsTheBlank) {
    pdf->PDFSetUnit(0);
    // With Helvetica at 10 points an a or b is 5.56 wide and a blank 2.78. Rounded after each
    // character the width runs 6, 12, 18, 24, 27, 33, 39, 45, so the third b passes 44 and the
    // line breaks at the blank. A c is 5 wide: eight make 40, and the ninth would make 45.
    pdf->PDFSetFont("Arial", 10);
    // Limit (w - 2m) * 10 / s = 44 points; the running width is rounded after each character.
    pdf->PDFCell("aaaa bbbb", 10, 10, 50, 12);
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 34); // two lines of 12
    // A word with no blank breaks where the limit is passed, and that line is written at X.
    pdf->PDFCell("cccccccccc", 10, 100, 50, 12);
    // A cell narrower than one character holds one character a line.
    pdf->PDFCell("dd", 10, 200, 6, 12);
    const QList<QByteArray> lines = Lines(Finish());
    QList<QByteArray> shown;
    QList<QByteArray> positions;
    // In a cell the line before the text operator holds its position, so the two lists run in
    // step.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(" Tj")) {
            shown << lines[i];
            positions << lines[i - 1];
        }
    // Two lines come from the first cell, two from the second and three from the third. The check
    // stops the test here because the indexes below depend on it.
    ASSERT_EQ(shown.size(), 7) << QByteArrayList(shown).join("|").data();
    EXPECT_EQ(shown[0], "(aaaa) Tj");
    EXPECT_EQ(shown[1], "(bbbb) Tj");
    EXPECT_EQ(shown[2], "(cccccccc) Tj");
    EXPECT_EQ(shown[3], "(cc) Tj");
    EXPECT_EQ(shown[4], "(d) Tj");
    EXPECT_EQ(shown[5], "(d) Tj");
    EXPECT_EQ(shown[6], "() Tj");                   // the last line, empty once every character is placed
    // 10 - 3 + 6 = 13 points, the usual start of a left-aligned line.
    EXPECT_TRUE(positions[0].startsWith("13.00 ")); // X - m + 2m
    EXPECT_TRUE(positions[2].startsWith("16.00 ")); // broken without a blank: at X
    EXPECT_TRUE(positions[3].startsWith("13.00 "));
}

TEST_F(TextPage, BillLikePageComesBackFromPdftotextInOrder) {
    const QStringList texts = {"Bill No. 1 Substructure",
                               "A Excavate topsoil",
                               "m2",
                               "125.00",
                               "B Disposal of surplus",
                               "m3",
                               "40.50",
                               "Carried to collection"};
    pdf->PDFSetFont("Arial", 10, 2);
    pdf->PDFSetAlignement(1);
    // A cell's text starts about 2.79 cm left of the x passed in, so adding 2.75 puts it close to
    // the wanted column at 2 cm.
    pdf->PDFCell(texts[0], 2 + 2.75, 2, 550, 0.441);
    pdf->PDFSetFont("Times New Roman", 10);
    // Each row takes three texts, a description, a unit and a quantity: indexes 1 to 3 in the
    // first row and 4 to 6 in the second.
    for (int row = 0; row < 2; ++row) {
        const double y = 3 + row * 0.49;
        pdf->PDFSetAlignement(1);
        pdf->PDFCell(texts[1 + row * 3], 2 + 2.75, y, 550, 0.441);
        pdf->PDFCell(texts[2 + row * 3], 12 + 2.75, y, 550, 0.441);
        pdf->PDFSetAlignement(2);
        // The quantities are right-aligned, so the alignment has to be set back to left at the
        // start of each row.
        pdf->PDFCell(texts[3 + row * 3], 18 + 2.75, y, 550, 0.441);
    }
    pdf->PDFDrawLine(1, 4.2, 20, 4.2);
    pdf->PDFSetAlignement(1);
    pdf->PDFCell(texts[7], 2 + 2.75, 5, 550, 0.441);
    Finish();
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    // The layout option keeps columns side by side in the output, so a row reads from left to
    // right, and the dash sends the text to standard output.
    const QString out = RunTool("pdftotext", {"-layout", path, "-"});
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = out.indexOf(t, at);
        EXPECT_GE(found, at) << t.toStdString() << "\n" << out.toStdString();
        // The next search starts behind the text just found, which is what proves the order. After
        // a miss the place is kept, so one missing text does not make the later ones fail too.
        if (found >= 0) at = found + t.size();
    }
}

TEST_F(TextPage, FramedCellDrawsItsSidesLineByLine) {
    pdf->PDFSetUnit(0);
    pdf->PDFSetFont("Arial", 10);
    pdf->PDFSetBorder(1);
    // The text wraps into two lines of 12 points. The frame's left edge is 10 - 3 = 7 and its
    // right edge 57; from the top it passes 831.89, 819.89 and 807.89. Only the first line draws
    // the top and only the last the bottom, so no rule crosses the text.
    pdf->PDFCell("aaaa bbbb", 10, 10, 50, 12);
    // Drawing the cell resets the border, so a caller has to set it again for each framed cell.
    EXPECT_EQ(pdf->PDFGetBorder(), "0");
    pdf->PDFCell("second", 10, 50, 100, 12); // the border applied to one cell only
    const QByteArray c = Finish();
    // Line 1: left, top, right; line 2: left, right, bottom (each segment ends with a lone CR).
    EXPECT_TRUE(c.contains("7.00 831.89 m 7.00 819.89 l S\r7.00 831.89 m 57.00 831.89 l S \r"
                           "57.00 831.89 m 57.00 819.89 l S \r\r\n"))
        << c.data();
    EXPECT_TRUE(c.contains("7.00 819.89 m 7.00 807.89 l S\r57.00 819.89 m 57.00 807.89 l S \r"
                           "7.00 807.89 m 57.00 807.89 l S \r\r\n"));
    const qsizetype second = c.indexOf("(second) Tj");
    EXPECT_EQ(c.indexOf(" l S", second), -1);
}

TEST_F(TextPage, BorderAndAlignmentSettings) {
    const struct {
        int value;
        const char* border;
    } borders[] = {{0, "0"},   {1, "1"},       {2, "T"},   {3, "B"}, {4, "L"}, {5, "R"},
                   {45, "LR"}, {2345, "LRTB"}, {32, "TB"}, {6, ""},  {-1, ""}};
    // Each digit from 2 to 5 names one side, and digits can be combined in one number. The result
    // has a fixed order, left, right, top, bottom, whatever the order of the digits: 32 gives TB.
    // Numbers outside the scheme give an empty text and no message.
    for (const auto& b : borders) {
        pdf->PDFSetBorder(b.value);
        EXPECT_EQ(pdf->PDFGetBorder(), b.border) << b.value;
    }
    EXPECT_EQ(pdf->PDFGetAlignement(), "Left"); // nothing set yet
    pdf->PDFSetAlignement(0);
    EXPECT_EQ(pdf->PDFGetAlignement(), "Center");
    pdf->PDFSetAlignement(2);
    EXPECT_EQ(pdf->PDFGetAlignement(), "Right");
    pdf->PDFSetAlignement(3);
    // 3 is the justified setting, but its name is given as Left; the text cannot be used to tell
    // the two apart.
    EXPECT_EQ(pdf->PDFGetAlignement(), "Left");
    ui::ScriptedAnswers s;
    s.Expect("Invalid alignment set. : 7.\r\nUsing left alignment.", ui::vbOK);
    s.Expect("Invalid alignment set. : -1.", ui::vbOK);
    pdf->PDFSetAlignement(7);
    pdf->PDFSetAlignement(-1);
    EXPECT_EQ(s.Log().value(0).title, "Alignment - korPDF 1.0");
    Finish();
}

TEST_F(TextPage, JustifiedCellSetsAndResetsWordSpacing) {
    pdf->PDFSetUnit(0);
    pdf->PDFSetFont("Arial", 10);
    // 3 spreads the words over the cell's width by means of word spacing.
    pdf->PDFSetAlignement(3);
    pdf->PDFCell("a b c", 10, 10, 300, 12);
    const QByteArray c = Finish();
    const qsizetype tw = c.indexOf(" Tw\r\n");
    // A missing operator would give -1, which would also pass the order check below.
    ASSERT_GT(tw, 0);
    EXPECT_LT(tw, c.indexOf("(a b c) Tj"));
    // The spacing is set back to 0 after the graphics state is restored, so text that follows the
    // cell is not stretched.
    EXPECT_TRUE(c.contains("ET\r\nQ\r\n0 Tw\r\n%FIN_CELL/%"));
}

TEST_F(TextPage, TextOutPositionsRotationAndUnderline) {
    pdf->PDFSetUnit(0);
    pdf->PDFSetFont("Arial", 10);
    EXPECT_DOUBLE_EQ(pdf->PDFTextHeight(), 10);
    pdf->PDFTextOut("Hello", 20, 30);
    // The position moves on by the text's width, 22.78 points, and down by its height: 30 + 10 =
    // 40.
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentX(), 20 + 22.78);
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 40);
    // Starts at 42.78 plus the one point put before unrotated text, which gives 43.78, at a height
    // of 841.89 - 40 = 801.89.
    pdf->PDFTextOut("next"); // at the current position
    // Applies to the next text only. That one is placed with a full matrix made of the cosine and
    // sine of 30 degrees and gets no extra point, so it starts at 100.00; the text after it is
    // back to a plain position of 101.00.
    pdf->PDFSetRotation(30);
    pdf->PDFTextOut("turned", 100, 100);
    pdf->PDFTextOut("straight", 100, 200);
    // Style 4 switches underlining on. It ends once a text has been written, not when the style
    // changes back.
    pdf->PDFSetFont("Arial", 10, 4);
    pdf->PDFSetFont("Arial", 10, 0); // underline stays on for the next text
    pdf->PDFTextOut("under", 100, 300);
    pdf->PDFTextOut("plain", 100, 400);
    const QByteArray c = Finish();
    EXPECT_TRUE(
        c.contains("q 0 g \r\n%DEBUT_TEXT/%\r\nBT\r\n21.00 811.89 Td\r\n/F1 10.00 Tf\r\n(Hello) Tj\r\nET\r\n"
                   "Q\r\n%FIN_TEXT/%\r\n"))
        << c.data();
    EXPECT_TRUE(c.contains("43.78 801.89 Td\r\n/F1 10.00 Tf\r\n(next) Tj"));
    EXPECT_TRUE(c.contains("BT\r\n0.86602 0.50000 -0.50000 0.86602 100.00 741.89 Tm\r\n"));
    EXPECT_TRUE(c.contains("BT\r\n101.00 641.89 Td\r\n/F1 10.00 Tf\r\n(straight)"));
    const qsizetype under = c.indexOf("(under) Tj");
    const qsizetype plain = c.indexOf("(plain) Tj");
    // The underline is a filled rectangle written after its text, so it is looked for between the
    // two texts and then, in vain, behind the second.
    EXPECT_NE(c.mid(under, plain - under).indexOf(" re f\r\n"), -1);
    EXPECT_EQ(c.mid(plain).indexOf(" re f\r\n"), -1);
}

TEST_F(TextPage, CellBeforeAnyFontUsesTenPoints) {
    // No font has been chosen, so the writer has to pick one itself; without a font the text
    // operators would not be valid.
    pdf->PDFCell("no font yet", 2, 2, 10, 0.5);
    const QByteArray c = Finish();
    EXPECT_TRUE(c.contains("/F1 10 Tf"));
}
