// Text outside the standard fonts' code page: set in embedded Unicode faces, found again by text extraction,
// measured and wrapped with the faces that draw it; text inside the code page stays in the standard fonts.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/UnicodeText.h"

#include <gtest/gtest.h>

using namespace pdftest;

namespace {

class UnicodePage : public PageTest {
protected:
    UnicodePage() : PageTest({"Helvetica", "Helvetica-Bold", "Times-Roman"}, "u.pdf") {}
};

// pdftotext's text of the document, spaces and line ends taken out (a wrapped line comes back as it was).
QString ExtractedText(const QString& path) {
    QString text = RunTool("pdftotext", {"-enc", "UTF-8", path, "-"});
    text.remove(u' ').remove(u'\n').remove(u'\f');
    return text;
}

QString Unspaced(QString s) {
    return s.remove(u' ');
}

const QStringList kScripts = {
    QStringLiteral("Σκυρόδεμα C25/30 θεμελίων"),    // Greek
    QStringLiteral("Бетон фундаментов, класс B25"), // Cyrillic
    QStringLiteral("יציקת בטון ליסודות 25 מ\"ק"),   // Hebrew, with digits in it
    QStringLiteral("งานคอนกรีตฐานราก"),              // Thai
    QStringLiteral("基础混凝土浇筑"),               // Chinese
    QStringLiteral("नींव के लिए कंक्रीट का काम"),       // Devanagari
    QStringLiteral("Excavation to reduce levels"),  // English
};

} // namespace

TEST_F(UnicodePage, EveryScriptIsSetInEmbeddedFacesAndExtractedAgain) {
    pdf->PDFSetFont("Arial", 10);
    pdf->PDFSetAlignement(1);
    double y = 2;
    for (const QString& text : kScripts) {
        pdf->PDFCell(text, 4.75, y, 550, 0.441);
        y += 0.49;
    }
    pdf->PDFSetFont("Times New Roman", 11, 2);
    pdf->PDFTextOut(kScripts[2], 3, y + 1);
    const QByteArray content = Finish();

    EXPECT_TRUE(CheckXref(bytes).isEmpty());
    EXPECT_TRUE(bytes.contains("/Subtype /Type0"));
    EXPECT_TRUE(bytes.contains("/Subtype /CIDFontType2"));
    EXPECT_TRUE(bytes.contains("/FontFile2 "));
    EXPECT_TRUE(bytes.contains("/ToUnicode "));
    EXPECT_TRUE(bytes.contains("+NotoSansThai"));
    // The English text and the Latin digits of a line stay in the standard font as today.
    EXPECT_TRUE(content.contains("(Excavation to reduce levels) Tj")) << content.constData();
    EXPECT_TRUE(content.contains("(25) Tj"));
    EXPECT_FALSE(content.contains("(?"));

    if (HaveTool("qpdf")) {
        int code = -1;
        const QString out = RunTool("qpdf", {"--check", path}, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains("No syntax or stream encoding errors")) << out.toStdString();
    }
    if (HaveTool("pdftotext")) {
        const QString text = ExtractedText(path);
        for (const QString& line : kScripts) {
            if (line.isRightToLeft()) {
                // A reader gives a right-to-left line's runs as they stand on the page, each marked as
                // right-to-left, its words in the order they are read.
                for (const QString& word : line.split(u' '))
                    EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("\u202B") +
                                          line.left(line.indexOf(QStringLiteral(" 25"))).remove(u' ')));
            } else {
                EXPECT_TRUE(text.contains(Unspaced(line))) << line.toStdString() << "\n"
                                                           << text.toStdString();
            }
        }
    }
}

TEST_F(UnicodePage, ADocumentOfCodePageTextEmbedsNothing) {
    pdf->PDFSetFont("Arial", 10);
    pdf->PDFCell(QStringLiteral("Concrete £25 – “grade” ±5 °C"), 4.75, 2, 550, 0.441);
    const QByteArray content = Finish();
    EXPECT_FALSE(bytes.contains("/Type0"));
    EXPECT_FALSE(bytes.contains("/FontFile2"));
    EXPECT_TRUE(content.contains(") Tj"));
    EXPECT_FALSE(content.contains("BDC"));
}

TEST_F(UnicodePage, WidthsAreThoseOfTheFaceThatDrawsTheText) {
    pdf->PDFSetFont("Arial", 10);
    const QString hebrew = QStringLiteral("בטון");
    const double width = pdf->PDFGetStringWidth(hebrew, "", 10);
    // Not four "?" of Helvetica (4 × 5.56 points), but the Hebrew glyphs' own advances.
    EXPECT_GT(width, 10);
    EXPECT_NE(width, pdf->PDFGetStringWidth("????", "", 10));
    const pdf::ShapedLine& line = pdf::ShapeLine(hebrew, pdf::FaceStyle{});
    ASSERT_EQ(line.pieces.size(), 1);
    EXPECT_NEAR(width, line.pieces[0].advance * 10 / 1000, 1e-9);
    // A right-aligned cell ends where a code-page text of the same width would.
    pdf->PDFSetAlignement(2);
    pdf->PDFCell(hebrew, 4.75, 3, 550, 0.441);
    const QByteArray content = Finish();
    const QByteArray x = pdf::FormatPdfNumber(7 - std::nearbyint(width) + 1.75 * 72 / 2.54) + " 747.60 Td";
    EXPECT_TRUE(content.contains(x)) << x.constData() << "\n" << content.constData();
}

TEST(UnicodeLayout, RightToLeftRunsComeInVisualOrder) {
    // Hebrew then English then Hebrew in a right-to-left paragraph: the first Hebrew word ends up rightmost.
    const QString text = QStringLiteral("אבג abc דהו");
    const pdf::ShapedLine& line = pdf::ShapeLine(text, pdf::FaceStyle{});
    ASSERT_GE(line.pieces.size(), 3);
    EXPECT_EQ(line.pieces.first().start, text.indexOf(QStringLiteral("דהו")));
    EXPECT_EQ(line.pieces.last().start, 0);
    const auto middle = std::find_if(line.pieces.begin(), line.pieces.end(),
                                     [](const pdf::ShapedPiece& p) { return p.face < 0; });
    ASSERT_NE(middle, line.pieces.end());
    EXPECT_EQ(middle->ansi, "abc");
    // Within the right-to-left piece the glyphs run from the last letter to the first.
    const pdf::ShapedPiece& first = line.pieces.last();
    ASSERT_GE(first.glyphs.size(), 3);
    EXPECT_GT(first.glyphs.first().cluster, first.glyphs.last().cluster);
}

TEST_F(UnicodePage, ThaiWrapsAtWordsWithinTheCell) {
    pdf->PDFSetUnit(0);
    pdf->PDFSetFont("Arial", 10);
    // Thai writes no spaces between words; the breaks come from the dictionary of ICU.
    const QString thai = QStringLiteral("งานคอนกรีตเสริมเหล็กสำหรับฐานรากและเสาตอม่อของอาคาร");
    const double whole = pdf->PDFGetStringWidth(thai, "", 10);
    const double w = 80; // limit (w - 2m) * 10 / s = 74 points
    ASSERT_GT(whole, 2 * 74);
    pdf->PDFCell(thai, 10, 10, w, 12);
    const int lines = int((pdf->PDFGetCurrentY() - 10) / 12 + 0.5);
    EXPECT_GE(lines, 3);
    const QByteArray content = Finish();
    EXPECT_EQ(content.count("BT\r\n"), lines);
    if (HaveTool("pdftotext")) {
        EXPECT_TRUE(ExtractedText(path).contains(thai)) << ExtractedText(path).toStdString();
    }
}
