// The demonstration window and its four-page sample document.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/PdfShell.h"
#include "pdf/form1.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pdftest;

// Checks the demonstration window's captions and button position, then calls its drawing code
// directly instead of clicking a button. The sample document is read back as raw bytes and page
// content, and again through qpdf, pdftoppm and pdftotext where those tools are present. The
// footer is drawn alone on a fresh writer, so its end position can be compared in points.
TEST(form1, WindowLayout) {
    form1 f;
    EXPECT_EQ(f.windowTitle(), "Form1");
    EXPECT_EQ(f.Command1->text(), "Create PDF");
    EXPECT_EQ(f.Command2->text(), "Advanced PDF");
    EXPECT_EQ(f.Command1->geometry(), QRect(112, 24, 81, 33));
}

TEST(form1, CreateSamplePdfWritesTheFourPageSample) {
    testsupport::TempDir tmp;
    // The metrics and the picture have to be in place before CreateSamplePdf runs, since this
    // folder is its only argument.
    MakeFontsDir(tmp.path(), {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"});
    ASSERT_TRUE(WriteFile(tmp.file("Sample.jpg"), MakeJpeg(300, 200)));
    QStringList opened;
    pdf::SetFolderOpener([&](const QString& folder) {
        opened << folder;
        return true;
    });
    form1 f;
    f.CreateSamplePdf(tmp.path());
    // The opener holds a reference to the local list, so it must be replaced before the test
    // returns.
    pdf::SetFolderOpener({});
    // Comparing whole lists also proves that the folder was opened exactly once.
    EXPECT_EQ(opened, QStringList{QFileInfo(tmp.path()).absoluteFilePath()});

    const QString path = tmp.file("Defaut.pdf");
    const QByteArray b = ReadAll(path);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(CheckXref(b), "");
    EXPECT_TRUE(b.contains("/Count 4\r\n"));
    EXPECT_EQ(QString::fromLatin1(b).count("/Subtype /Image"), 3);
    EXPECT_EQ(QString::fromLatin1(b).count("/Count 0>>"), 8); // eight bookmarks
    EXPECT_TRUE(b.contains("/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n>>"));
    EXPECT_TRUE(b.contains("/FitH null]"));
    QList<int> links;
    for (int k = 1; k <= 4; ++k) {
        // Object 1 is the document information and each page then takes two objects, its stream
        // and the stream's length, so page 3 has its content in object 6.
        const QByteArray tag = "/Contents " + QByteArray::number(2 * k) + " 0 R";
        int count = -1;
        // The page's own object number is not assumed. If no object matches, count stays -1 and
        // the comparison of links fails.
        for (int n = 1; n < 80 && count < 0; ++n) {
            const QByteArray obj = ObjectText(b, n);
            if (obj.contains("/Type /Page\r\n") && obj.contains(tag))
                count = static_cast<int>(QString::fromLatin1(obj).count("/Subtype /Link"));
        }
        links << count;
        // Each page carries its number in size 8, then the watermark.
        const QByteArray content = PageContent(b, k);
        const qsizetype number = content.indexOf("/F4 8.00 Tf\r\n(Page " + QByteArray::number(k) + ") Tj");
        EXPECT_GT(number, 0) << k;
        EXPECT_GT(content.indexOf("(korPDF sample) Tj", number), number);
    }
    EXPECT_EQ(links, (QList<int>{4, 1, 1, 1}));

    if (HaveTool("qpdf")) {
        // Starting at -1 makes the check fail if the tool never reports an exit code.
        int code = -1;
        const QString out = RunTool("qpdf", {"--check", path}, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
    }
    if (HaveTool("pdftoppm")) {
        int code = -1;
        RunTool("pdftoppm", {"-r", "40", "-png", path, tmp.file("page")}, &code);
        EXPECT_EQ(code, 0);
        const QStringList pngs = QDir(tmp.path()).entryList({"page*.png"}, QDir::Files);
        EXPECT_EQ(pngs.size(), 4) << pngs.join(",").toStdString();
        for (const QString& png : pngs)
            EXPECT_GT(QFileInfo(tmp.file(png)).size(), 1000);
    }
    if (HaveTool("pdftotext")) {
        const QString text = RunTool("pdftotext", {path, "-"});
        EXPECT_TRUE(text.contains("Test Alignement Center"));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Test Alignement à"))); // the narrow cell wraps
    }
}

TEST(form1, DrawPageFooter) {
    testsupport::TempDir tmp;
    const QString path = tmp.file("footer.pdf");
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    pdf->PDFSetUnit(0);
    pdf->PDFBeginDoc();
    form1::DrawPageFooter(*pdf, 3);
    EXPECT_EQ(pdf->PDFGetAlignement(), "Right");
    // The start is 841.89 - 50 = 791.89, so ending at 801.89 means the cell moved the position
    // down by 10.
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentY(), 841.89 - 40); // the cell starts 50 above the page height
    EXPECT_DOUBLE_EQ(pdf->PDFGetCurrentX(), 40 - 3 + 595.28 - 80);
    // The finished file takes its name only here, so the content is read back afterwards.
    pdf->PDFEndDoc();
    EXPECT_TRUE(PageContent(ReadAll(path), 1).contains("(Page 3) Tj"));
}
