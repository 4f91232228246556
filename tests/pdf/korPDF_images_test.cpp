// JPEG images: the name test, the file's own markers, placement and image objects.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/JpegReader.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pdftest;

// Checks JPEG handling in two layers: the free functions that judge a name and parse bytes, then
// the writer that places pictures on a page. Pictures are made in memory by MakeJpeg, damaged by
// hand where a refusal is wanted, and written to a temporary folder when the writer has to read
// them by name. The writer tests run from PDFBeginDoc to PDFEndDoc and only then read the PDF
// back, looking at the page content, the numbered objects and the cross-reference table. Refusals
// surface as a JpegRefusal value in the parser and as a message box, answered by a script, in the
// writer.
TEST(korPDFImages, NameTest) {
    EXPECT_EQ(pdf::CheckJpegName("logo.jpg"), pdf::JpegRefusal::None);
    EXPECT_EQ(pdf::CheckJpegName("logo.jpeg"), pdf::JpegRefusal::None);
    // The comparison is case-sensitive: an upper-case extension is refused just as a foreign one
    // is.
    EXPECT_EQ(pdf::CheckJpegName("logo.JPG"), pdf::JpegRefusal::NotSupported);
    EXPECT_EQ(pdf::CheckJpegName("logo.png"), pdf::JpegRefusal::NotSupported);
    EXPECT_EQ(pdf::CheckJpegName("logo"), pdf::JpegRefusal::NoExtension);
}

TEST(korPDFImages, MarkersOfFilesMadeByQt) {
    const pdf::JpegReadResult rgb = pdf::ParseJpeg(MakeJpeg(640, 480));
    ASSERT_EQ(rgb.refusal, pdf::JpegRefusal::None);
    EXPECT_EQ(rgb.image.Width, 640);
    EXPECT_EQ(rgb.image.Height, 480);
    EXPECT_EQ(rgb.image.ColorSpace, "DeviceRGB");
    EXPECT_EQ(rgb.image.BitsPerComponent, 8);
    EXPECT_EQ(rgb.image.DensityUnits, "Dots/inch (DPI)");
    // The third argument asks for a grey picture, so the colour space has to come from the file's
    // own markers and cannot be a constant.
    const pdf::JpegReadResult gray = pdf::ParseJpeg(MakeJpeg(300, 200, true));
    ASSERT_EQ(gray.refusal, pdf::JpegRefusal::None);
    EXPECT_EQ(gray.image.ColorSpace, "DeviceGray");
    EXPECT_EQ(gray.image.Width, 300);
}

TEST(korPDFImages, RefusedFiles) {
    const QByteArray good = MakeJpeg(64, 48);
    // Guards the first case below: left(249) must really cut something off, since on a shorter
    // picture it would return the whole, valid file.
    ASSERT_GE(good.size(), 250);
    QByteArray extra = good + "x";
    QByteArray resolution = good;
    // Counting from the segment's start at 2: two marker bytes, two length bytes, five for the
    // JFIF name and two for the version, which puts the density unit at 2 + 11 = 13. The accepted
    // units are 0, 1 and 2.
    resolution[2 + 11] = 3; // density unit of the APP0 segment at 2
    // Start and end markers are both right and the size is well over 249 bytes, so a refusal has
    // to come from walking the segments. The length 0x0120 is 288 and counts its own two bytes, so
    // the walk goes from 4 to 292 and meets no frame header that could give a width and height.
    QByteArray noFrame(300, '\0');
    noFrame[0] = char(0xFF);
    noFrame[1] = char(0xD8);
    noFrame[2] = char(0xFF);
    noFrame[3] = char(0xFE); // a comment segment running to the end
    noFrame[4] = 0x01;
    noFrame[5] = 0x20;
    noFrame[298] = char(0xFF);
    noFrame[299] = char(0xD9);
    QByteArray past = noFrame;
    // Turns the length into 0xFF20, or 65312, in an array of 300 bytes; the parser must answer
    // Damaged and not read beyond the array.
    past[4] = char(0xFF); // a segment length far past the end
    const struct {
        QByteArray bytes;
        pdf::JpegRefusal refusal;
    } cases[] = {
        {good.left(249), pdf::JpegRefusal::NonJpeg},
        {extra, pdf::JpegRefusal::BadMarker},
        {good.left(good.size() - 1), pdf::JpegRefusal::BadMarker},
        {resolution, pdf::JpegRefusal::BadResolution},
        {noFrame, pdf::JpegRefusal::Damaged},
        {past, pdf::JpegRefusal::Damaged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdf::ParseJpeg(c.bytes).refusal, c.refusal) << c.bytes.size();
    // Filled by hand because the text depends only on the refusal and the density number; the file
    // name passed in does not appear in this message.
    pdf::JpegReadResult r;
    r.refusal = pdf::JpegRefusal::BadResolution;
    r.badDensity = 3;
    EXPECT_EQ(pdf::JpegRefusalText(r, "x.jpg"),
              "Invalid image resolution3Valid resolution is: 0, 1, 2.\r\nCannot add image to PDF file.");
}

TEST(korPDFImages, PlacedImagesAndTheirObjects) {
    testsupport::TempDir tmp;
    const QString jpg = tmp.file("pic.jpg");
    ASSERT_TRUE(WriteFile(jpg, MakeJpeg(640, 480)));
    const QString path = tmp.file("i.pdf");
    // With a single font the object numbers are predictable: the font is 4 and the first image 7,
    // which the checks below rely on.
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    // The size is asked for before PDFBeginDoc, so measuring a picture needs no open document. The
    // answer is in pixels, not in the writer's unit.
    EXPECT_EQ(pdf->PDFImageWidth(jpg), 640);
    EXPECT_EQ(pdf->PDFImageHeight(jpg), 480);
    pdf->PDFBeginDoc();
    // The unit is the centimetre, so 640 points are 22.58 cm and the current X ends at 23.58. In
    // the content stream the lower edge is 841.89 - 28.35 - 480 = 333.54, because PDF measures
    // upwards from the bottom.
    pdf->PDFImage(jpg, 1, 1); // one pixel to one point
    EXPECT_NEAR(pdf->PDFGetCurrentX(), 1 + 640 / (72 / 2.54), 1e-9);
    // A height of 0 is worked out as 4 * 480 / 640 = 3, which moves the current Y from 20 to 23.
    pdf->PDFImage(jpg, 1, 20, 4, 0); // the height follows the picture's proportions
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 23);
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    const QByteArray c = PageContent(b, 1);
    EXPECT_TRUE(c.contains("q\r\n640.00 0 0 480.00 28.35 333.54 cm /ImgJPEG1 Do Q\r\n")) << c.data();
    // Placing the same file twice gives two names and two image objects; they are not shared.
    EXPECT_TRUE(c.contains("cm /ImgJPEG2 Do Q"));
    // 1 info, 2-3 stream, 4 font, 5 pages, 6 resources, 7-8 images, 9 page.
    EXPECT_TRUE(ObjectText(b, 6).contains("/XObject << \r\n/ImgJPEG1 7 0 R\r\n/ImgJPEG2 8 0 R\r\n>>"));
    const QByteArray img = ObjectText(b, 7);
    EXPECT_TRUE(
        img.contains("/Filter [/DCTDecode ]\r\n/Width 640\r\n/Height 480\r\n/ColorSpace /DeviceRGB\r\n"
                     "/BitsPerComponent 8\r\n/Length "));
    EXPECT_TRUE(img.contains("/Name /ImgJPEG1>>\r\nstream\r\n\xFF\xD8"));
    EXPECT_TRUE(ObjectText(b, 8).contains("/Name /ImgJPEG2>>"));
    // The picture is embedded byte for byte, as DCTDecode allows, followed by one line end.
    EXPECT_EQ(StreamOf(b, 8), ReadAll(jpg) + "\r\n");
    EXPECT_EQ(CheckXref(b), "");
    if (HaveTool("qpdf")) {
        EXPECT_TRUE(RunTool("qpdf", {"--check", path}).contains("No syntax"));
    }
}

TEST(korPDFImages, RefusedImageIsReportedAndSkipped) {
    testsupport::TempDir tmp;
    const QString path = tmp.file("r.pdf");
    const QString broken = tmp.file("broken.jpg");
    QByteArray bytes = MakeJpeg(64, 48);
    // Takes off the two bytes of the end marker, so the file still begins like a JPEG but fails
    // the marker check.
    bytes.chop(2);
    WriteFile(broken, bytes);
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    ui::ScriptedAnswers s;
    // The messages are listed in the order of the calls below, one for each refused picture.
    s.Expect("Image format not supported.\r\nOnly JPEG images are supported.", ui::vbOK);
    s.Expect("File Image is non JPEG\r\nCannot add image to PDF file.", ui::vbOK);
    s.Expect("Invalid JPEG marker\r\nCannot add iamge to PDF file.", ui::vbOK);
    s.Expect("File nodot does not have an extension\r\nInvalid filename specified.", ui::vbOK);
    pdf->PDFBeginDoc();
    // This file does not exist either, yet the message is about the format: the name is judged
    // before the disk is touched.
    pdf->PDFImage(tmp.file("logo.JPG"), 1, 1);
    pdf->PDFImage(tmp.file("missing.jpg"), 1, 1);
    pdf->PDFImage(broken, 1, 1);
    // Asking for a width reports a bad name in the same way as placing does, and gives 0.
    EXPECT_EQ(pdf->PDFImageWidth("nodot"), 0);
    pdf->PDFEndDoc();
    EXPECT_EQ(s.Log().value(0).title, "Image File - korPDF 1.0");
    EXPECT_EQ(s.Log().value(1).title, "File Image - korPDF 1.0");
    const QByteArray b = ReadAll(path);
    // A refused picture leaves no trace in the document, neither a drawing operator nor a resource
    // entry.
    EXPECT_FALSE(b.contains("ImgJPEG"));
    EXPECT_EQ(CheckXref(b), "");
}

// The template's picture is opened as every chosen file is: a pipe is refused at once, not waited on.
TEST(korPDFImages, APictureThatIsAPipeIsRefusedWithoutWaiting) {
    testsupport::TempDir tmp;
    const QString pipe = tmp.file("pic.jpg");
    // The name ends in .jpg so that it passes the name test. Nobody writes to the pipe, so an
    // ordinary blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(pdf::ReadJpegFile(pipe).refusal, pdf::JpegRefusal::NonJpeg);
}
