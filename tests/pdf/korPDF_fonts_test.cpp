// Font metrics: the metric files the build makes, their reading, the font list and font selection.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/AfmMetrics.h"
#include "pdf/PdfFormat.h"
#include "pdf/UnicodeText.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace pdftest;

TEST(korPDFFonts, BuildMakesTheStandardFacesUnderTheirNames) {
    const QStringList faces = {"Courier",    "Courier-Bold",     "Courier-BoldOblique",   "Courier-Oblique",
                               "Helvetica",  "Helvetica-Bold",   "Helvetica-BoldOblique", "Helvetica-Oblique",
                               "Times-Bold", "Times-BoldItalic", "Times-Italic",          "Times-Roman"};
    const std::optional<QStringList> listed = pdf::ListAfmFonts(BuildFontsDir());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, faces);
    for (const QString& face : faces) {
        const QByteArray text = ReadAll(QDir(BuildFontsDir()).filePath(face + ".afm"));
        EXPECT_TRUE(text.contains("\nFontName " + face.toLatin1() + "\n")) << face.toStdString();
    }
    // Widths by WinAnsiEncoding code: "£" (163), "é" (233) and "€" (128) carry their own glyphs' widths.
    const pdf::AfmWidths helv = *pdf::ReadAfmWidths(QDir(BuildFontsDir()).filePath("Helvetica.afm"));
    EXPECT_EQ(helv.width['H'], 722);
    EXPECT_EQ(helv.width[163], 556);
    EXPECT_EQ(helv.width[233], 556);
    EXPECT_EQ(helv.width[128], 556);
    EXPECT_EQ(helv.width[127], 0);
    const pdf::AfmWidths courier = *pdf::ReadAfmWidths(QDir(BuildFontsDir()).filePath("Courier-Bold.afm"));
    EXPECT_EQ(courier.width['i'], 600);
    EXPECT_EQ(courier.width[255], 600);
}

// A file counts as a font's metrics when its path holds ".afm" in any case, in its name or in its folder's;
// the names, without their last four characters, in order whatever the folder lists first.
TEST(korPDFFonts, TheFontListTakesEveryPathWithAfmInIt) {
    testsupport::TempDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("plain"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Kept.AFM"));
    for (const char* name :
         {"Zeta.afm", "alpha.AFM", "Mid.Afm", "notes.txt", "Old.afm.bak", "Bad Name.afm"}) {
        ASSERT_TRUE(WriteFile(tmp.file(QString("plain/") + name), "x")) << name;
        ASSERT_TRUE(WriteFile(tmp.file(QString("Kept.AFM/") + name), "x")) << name;
    }
    ASSERT_TRUE(QDir(tmp.path()).mkpath("plain/Sub.afm"));
    const std::optional<QStringList> plain = pdf::ListAfmFonts(tmp.file("plain"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, QStringList({"Mid", "Old.afm", "Zeta", "alpha"}));
    const std::optional<QStringList> kept = pdf::ListAfmFonts(tmp.file("Kept.AFM"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, QStringList({"Mid", "Old.afm", "Zeta", "alpha", "notes"}));
    EXPECT_FALSE(pdf::ListAfmFonts(tmp.file("missing")).has_value());
}

TEST(korPDFFonts, HelloInHelveticaTenIsTheSumOfItsWidths) {
    korPDF pdf;
    pdf.PDFLoadAfm(BuildFontsDir());
    pdf.PDFSetFont("Arial", 10);
    // H 722, e 556, l 222, l 222, o 556.
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("Hello", "", 10), 22.78);
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("Hello", "Courier", 10), 30.0);
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("", "", 10), 0.0);
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("\t\n", "", 10), 0.0); // below the first listed code
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("Hello", "", 0), 0.0);
    // A character outside the code page is measured in the Unicode face that draws it.
    const pdf::ShapedLine& omega = pdf::ShapeLine(QString::fromUtf8("Ω"), pdf::FaceStyle{});
    ASSERT_EQ(omega.pieces.size(), 1);
    ASSERT_GE(omega.pieces[0].face, 0);
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth(QString::fromUtf8("Ω"), "", 10), omega.pieces[0].advance / 100);
}

TEST(korPDFFonts, MetricFileReading) {
    const QByteArray afm = "StartFontMetrics 2.0\r\n"
                           "FontName Test\r\n"
                           "StartCharMetrics 6\r\n"
                           "C 40 ; WX 333 ; N parenleft ; B 0 0 0 0 ;\r\n"
                           "C 50 ; WX 500 ; N two ;\r\n"
                           "C 65 ; WX 667.9 ; N A ; B 0 0 0 0 ;\r\n"
                           "C 67 ;  WX 400 ; N C ;\r\n"  // two blanks: read all the same
                           "C 68 ; WX 70000 ; N D ;\r\n" // too wide
                           "C\t69 ; WX 10 ; N E ;\r\n"   // no code after a blank
                           "C 071 ; WX 12 ; N G ;\r\n"   // a code with a leading zero
                           "C 300 ; WX 20 ; N big ;\r\n" // beyond the codes
                           "C 72 ; WX 9 N H ;\r\n"       // more items in the field: its second is the width
                           "C 0 ; WX 900 ; N zero-code ;\r\n"
                           "garbage line\r\n"
                           "C 66 ; WX ; N B ;\r\n"
                           "C -1 ; WX 1000 ; N unencoded ;\r\n"
                           "C 90 ; WX 700 ; N Z ;\r\n"
                           "EndCharMetrics\r\n";
    const pdf::AfmWidths w = pdf::ParseAfmWidths(afm);
    EXPECT_EQ(w.width[65], 667); // the whole part
    EXPECT_EQ(w.width[40], 333);
    EXPECT_EQ(w.width[50], 500);
    EXPECT_EQ(w.width[0], 0);
    EXPECT_EQ(w.width[66], 0);
    EXPECT_EQ(w.width[90], 0); // after the first unencoded line
    EXPECT_EQ(w.width[67], 400);
    EXPECT_EQ(w.width[68], 0);
    EXPECT_EQ(w.width[69], 0);
    EXPECT_EQ(w.width[71], 12);
    EXPECT_EQ(w.width[72], 9);
    // Codes below the first listed code or above the last listed one count 0.
    const pdf::AfmWidths order = pdf::ParseAfmWidths("StartCharMetrics\nC 60 ; WX 1 ;\nC 70 ; WX 2 ;\n"
                                                     "C 65 ; WX 3 ;\nEndCharMetrics\n");
    EXPECT_EQ(order.width[60], 1);
    EXPECT_EQ(order.width[65], 3);
    EXPECT_EQ(order.width[70], 0);
}

TEST(korPDFFonts, FontListOfAFolder) {
    testsupport::TempDir tmp;
    const QString dir = MakeFontsDir(tmp.path(), {"Helvetica"});
    WriteFile(QDir(dir).filePath("readme.txt"), "x");
    WriteFile(QDir(dir).filePath("old.afm.bak"), "x");
    WriteFile(QDir(dir).filePath("Bad Name.afm"), "x"); // a blank cannot stand in a PDF name
    korPDF pdf;
    pdf.PDFLoadAfm(dir);
    EXPECT_EQ(pdf.FontNames(), (QStringList{"Helvetica", "old.afm"}));
    EXPECT_EQ(pdf.FontFolder(), dir);
    // A folder without metrics, or one that does not exist, leaves the list in force.
    pdf.PDFLoadAfm(tmp.path());
    pdf.PDFLoadAfm(tmp.file("missing"));
    EXPECT_EQ(pdf.FontNames(), (QStringList{"Helvetica", "old.afm"}));
    EXPECT_EQ(pdf.FontFolder(), dir);
}

TEST(korPDFFonts, FontSelection) {
    korPDF pdf;
    const struct {
        const char* name;
        int size, style;
        const char* font;
        int used;
    } cases[] = {
        {"ARIAL", 10, 0, "Helvetica", 10},
        {"arial", 10, 1, "Helvetica-Oblique", 10},
        {"Arial Narrow", 10, 0, "Helvetica", 10},
        {" courier", 10, 0, "Helvetica", 10},
        {"", 10, 8, "Helvetica", 10},
        {"Courier", 10, 2, "Courier-Bold", 10},
        {"courier", 10, 3, "Courier-BoldOblique", 10},
        {"Times New Roman", 11, 2, "Times-Bold", 10},
        {"Times New Roman", 11, 3, "Times-BoldItalic", 11},
        {"Times New Roman", 12, 1, "Times-Italic", 12},
        {"Times New Roman", 12, 0, "Times-Roman", 12},
        {"Times", 12, 0, "Helvetica", 12},
        {"0", 12, 2, "Helvetica-Bold", 11},
        {"0", 13, 2, "Helvetica-Bold", 12},
        {"0", 20, 2, "Helvetica-Bold", 19},
        {"0", 30, 2, "Helvetica-Bold", 28},
        {"0", 10, -2, "Helvetica-Bold", 10},
        {"0", 10, -1, "Helvetica-BoldOblique", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdf.PDFSetFont(c.name, c.size, c.style), c.used) << c.name << " " << c.style;
        EXPECT_EQ(pdf.CurrentFontName(), c.font) << c.name << " " << c.style;
        EXPECT_EQ(pdf.CurrentFontPoints(), c.used);
    }
}

TEST(korPDFFonts, FontNumbersFollowTheListAndFontObjectsAreAllWritten) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Courier", "Helvetica", "Helvetica-Bold"});
    const QString path = tmp.file("f.pdf");
    auto pdf = NewWriter(path, fonts);
    pdf->PDFBeginDoc();
    pdf->PDFSetFont("Courier", 10);
    pdf->PDFTextOut("one", 1, 1);
    pdf->PDFSetFont("Arial", 10, 2);
    pdf->PDFTextOut("two", 1, 2);
    pdf->PDFSetFont("Times New Roman", 10); // no metrics here: set in font 1, never an undeclared font
    pdf->PDFTextOut("three", 1, 3);
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    const QByteArray content = PageContent(b, 1);
    EXPECT_TRUE(content.contains("/F1 10.00 Tf\r\n(one) Tj"));
    EXPECT_TRUE(content.contains("/F3 10.00 Tf\r\n(two) Tj"));
    EXPECT_TRUE(content.contains("/F1 10.00 Tf\r\n(three) Tj"));
    EXPECT_FALSE(content.contains("/F0"));
    EXPECT_TRUE(ObjectText(b, 4).contains("/Name /F1\r\n/BaseFont /Courier\r\n"));
    EXPECT_TRUE(ObjectText(b, 6).contains("/Name /F3\r\n/BaseFont /Helvetica-Bold\r\n"));
}

TEST(korPDFFonts, WinAnsiEncoding) {
    EXPECT_EQ(pdf::ToWinAnsi(QString::fromUtf8("£5 – é€")), QByteArray("\xA3"
                                                                       "5 \x96 \xE9\x80"));
    EXPECT_EQ(pdf::ToWinAnsi(QString::fromUtf8("Ωx😀y")), QByteArray("?x?y"));
}
