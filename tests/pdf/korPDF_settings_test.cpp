// Settings, units, page geometry and the output file of the PDF writer.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include "pdf/PdfShell.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace pdftest;

// Exercises the writer's settings first and then what happens to its output file. The settings
// tests use a bare korPDF and read each value back through its getter, with a refused value
// answered by a scripted message box that has to exist before the call. The file tests take a
// writer from NewWriter and follow it through PDFBeginDoc, drawing and PDFEndDoc. They rest on one
// rule: the file at the chosen name is replaced only by a successful PDFEndDoc, so a document that
// is abandoned, refused or too large leaves the old one as it was.
TEST(korPDFSettings, NewWriterHasTheDefaults) {
    korPDF pdf;
    EXPECT_EQ(pdf.PDFGetUnit(), "cm");
    // The page size is in points even though the unit is the centimetre; these are the sides of
    // A4.
    EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 595.28);
    EXPECT_DOUBLE_EQ(pdf.PDFGetPageHeight(), 841.89);
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 1);
    EXPECT_EQ(pdf.PDFGetTopMargin(), 1);
    EXPECT_EQ(pdf.PDFGetRightMargin(), 1);
    EXPECT_EQ(pdf.PDFGetBottomMargin(), 1);
    EXPECT_EQ(pdf.PDFGetCellMargin(), 3);
    EXPECT_EQ(pdf.PDFGetX(), 1);
    EXPECT_EQ(pdf.PDFGetY(), 1);
    EXPECT_EQ(pdf.PDFPageNumber(), 0);
    // Before a document is begun the page count is -1, while the current page number is 0.
    EXPECT_EQ(pdf.PDFNbPage(), -1);
    // Zoom and layout are unset at first, which is different from being 0: an invalid QVariant
    // stands for no choice made.
    EXPECT_FALSE(pdf.PDFGetZoomMode().isValid());
    EXPECT_FALSE(pdf.PDFGetLayoutMode().isValid());
    EXPECT_EQ(pdf.PageOrientationLetter(), "p");
}

TEST(korPDFSettings, UnitsGiveTheirText) {
    korPDF pdf;
    const struct {
        int unit;
        const char* text;
        // The factor is the number of points in one unit. An inch has 72 points and 2.54 cm, so a
        // centimetre is 28.35 points.
        double factor;
    } cases[] = {{0, "pt", 1}, {1, "cm", 72 / 2.54}, {2, "mm", 72 / 25.4}};
    for (const auto& c : cases) {
        pdf.PDFSetUnit(c.unit);
        EXPECT_EQ(pdf.PDFGetUnit(), c.text) << c.unit;
        EXPECT_DOUBLE_EQ(pdf.PDFScaleFactor(), c.factor);
    }
    ui::ScriptedAnswers s;
    s.Expect("Incorrect Unit of Measure : 7.\r\nUsing centimeter ", ui::vbOK);
    // Going to points first makes the fallback visible: without it the writer would already be in
    // centimetres and the last check would prove nothing.
    pdf.PDFSetUnit(0);
    pdf.PDFSetUnit(7);
    EXPECT_EQ(pdf.PDFGetUnit(), "cm");
    EXPECT_EQ(s.Log().value(0).title, "Error in measurement unit - korPDF 1.0");
    EXPECT_EQ(s.Log().value(0).buttons, ui::vbCritical);
}

TEST(korPDFSettings, PageFormats) {
    korPDF pdf;
    // Number 3 gives the Letter size, 612 by 792 points.
    pdf.PDFFormatPage(3);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 612);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 792);
    // Own sizes come either as a list or as two numbers, and both are taken as points whatever the
    // unit is.
    pdf.PDFFormatPage(QVariantList{500.0, 700.0});
    EXPECT_EQ(pdf.PDFGetPageWidth(), 500);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 700);
    pdf.PDFFormatPage(420.5, 600.25);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 420.5);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 600.25);

    ui::ScriptedAnswers s;
    s.Expect("Format page set incorrectly : 9.\r\nFormat page set to A4.", ui::vbOK);
    s.Expect("Format page set incorrectly : 3.\r\nFormat page set to A4", ui::vbOK);
    pdf.PDFFormatPage(9);
    EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 595.28);
    // Another size is chosen first, so that the A4 sides checked below have to come from the
    // refused call.
    pdf.PDFFormatPage(2);
    pdf.PDFFormatPage(QVariant::fromValue<short>(3)); // a 16-bit number is not a format number
    EXPECT_DOUBLE_EQ(pdf.PDFGetPageWidth(), 595.28);
    EXPECT_DOUBLE_EQ(pdf.PDFGetPageHeight(), 841.89);
    // The two messages differ in their last character: the one for a wrong type ends without a
    // full stop, which is checked on its own here.
    EXPECT_FALSE(s.Log().value(1).prompt.endsWith("A4."));
    EXPECT_EQ(s.Log().value(1).title, "Format Page - korPDF 1.0");
}

TEST(korPDFSettings, OrientationSwapsAndRoundsTheSlot) {
    korPDF pdf;
    pdf.PDFFormatPage(0);
    // Portrait keeps the sides in place but rounds them: 595.28 becomes 595 and 841.89 becomes
    // 842. The fractions are lost for good, so turning the page later cannot bring them back.
    pdf.PDFOrientation(1);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 595);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 842);
    pdf.PDFOrientation(0);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 842);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 595);
    EXPECT_EQ(pdf.PageOrientationLetter(), "l");
    pdf.PDFOrientation(0); // every 0 exchanges the sides
    // The second exchange has put the page upright again, yet the letter still says landscape,
    // because it follows the value passed in and not the sides.
    EXPECT_EQ(pdf.PDFGetPageWidth(), 595);
    EXPECT_EQ(pdf.PageOrientationLetter(), "l");

    ui::ScriptedAnswers s;
    s.Expect("Orientation set incorrectly: 5.\r\nOrientation set to portrait.", ui::vbOK);
    // A wrong value sets the letter to portrait and leaves the sides as they are.
    pdf.PDFOrientation(5);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 595);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 842);
    EXPECT_EQ(pdf.PageOrientationLetter(), "p");
}

TEST(korPDFSettings, MarginsRoundHalfToEvenAndCopy) {
    korPDF pdf;
    // Margins are whole numbers. A half goes to the even neighbour, so both 1.5 and 2.5 become 2;
    // rounding halves up would give 3 for the second.
    pdf.PDFSetLeftMargin(1.5);
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
    pdf.PDFSetLeftMargin(2.5);
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
    // With two arguments the right margin copies the left and the bottom copies the top.
    pdf.PDFSetMargins(2, 3);
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
    EXPECT_EQ(pdf.PDFGetTopMargin(), 3);
    EXPECT_EQ(pdf.PDFGetRightMargin(), 2);
    EXPECT_EQ(pdf.PDFGetBottomMargin(), 3);
    pdf.PDFSetMargins(2, 3, 4, 5);
    EXPECT_EQ(pdf.PDFGetRightMargin(), 4);
    EXPECT_EQ(pdf.PDFGetBottomMargin(), 5);
}

TEST(korPDFSettings, LayoutAndZoomModes) {
    korPDF pdf;
    ui::ScriptedAnswers s;
    s.Expect("Layout incorrect : -1.\r\nLayout will be set to simple single page.", ui::vbOK);
    s.Expect("Layout incorrect : 4.", ui::vbOK);
    // After a refused value the layout holds a valid 0, no longer the unset state of a new writer.
    pdf.PDFSetLayoutMode(-1);
    EXPECT_EQ(pdf.PDFGetLayoutMode().toInt(), 0);
    pdf.PDFSetLayoutMode(4);
    EXPECT_EQ(pdf.PDFGetLayoutMode().toInt(), 0);
    pdf.PDFSetLayoutMode(3);
    EXPECT_EQ(pdf.PDFGetLayoutMode().toInt(), 3);
    pdf.PDFSetZoomMode(150);
    EXPECT_EQ(pdf.PDFGetZoomMode().toInt(), 150);
    EXPECT_EQ(s.Log().value(0).title, "Layout Mode - korPDF 1.0");
}

TEST(korPDFSettings, OutputFileThatCannotBeCreatedIsReported) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    {
        // An empty name creates nothing and says nothing.
        auto pdf = NewWriter(QString(), fonts);
        EXPECT_EQ(pdf->PDFGetFileName(), "");
        EXPECT_FALSE(pdf->PDFFileOk());
    }
    // The missing folder makes creation fail whatever rights the user running the test has.
    const QString bad = tmp.file("no such folder/out.pdf");
    ui::ScriptedAnswers s;
    s.Expect("Cannot create the PDF file " + bad, ui::vbOK);
    auto pdf = NewWriter(bad, fonts);
    EXPECT_FALSE(pdf->PDFFileOk());
    // The name is kept although the file could not be created, so callers must ask PDFFileOk to
    // learn whether there is an output.
    EXPECT_EQ(pdf->PDFGetFileName(), bad);
    // The run goes on without a crash and without another message.
    pdf->PDFView(true);
    pdf->PDFConfirm(true);
    pdf->PDFBeginDoc();
    pdf->PDFSetFont("Arial", 10);
    pdf->PDFCell("text", 1, 1, 5, 0.5);
    pdf->PDFEndPage();
    pdf->PDFNewPage();
    pdf->PDFEndDoc();
    EXPECT_FALSE(QFileInfo::exists(bad));
    // Only the creation message appeared: the confirmation switched on above must not claim a
    // generated file.
    EXPECT_EQ(s.Log().size(), 1);
}

// A document that does not fit (here a limit on the size of files this process writes, which the system
// refuses as it refuses a full disk) is said to be so, and the file that was there is kept.
TEST(korPDFSettings, ADocumentThatDoesNotFitSaysTheDiskIsFullAndKeepsTheOldFile) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const QString path = tmp.file("out.pdf");
    ASSERT_TRUE(WriteFile(path, "the old document"));
    ui::ScriptedAnswers s;
    s.Expect("Cannot write the PDF file " + path +
                 ".\r\nThe disk is full. The file as it was before is kept.",
             ui::vbOK);
    // Holds the limit in force, which must be put back before the test ends because it applies to
    // the whole process and so to the tests that follow.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file grows past the limit. Once it is
    // ignored, the write fails with an error that the writer can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays as it was, since an ordinary process
    // could not raise it again.
    const rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        // The writer lives in its own block so that it is destroyed while the limit still holds,
        // and its checks are made on what is left afterwards.
        auto pdf = NewWriter(path, fonts);
        pdf->PDFBeginDoc();
        pdf->PDFSetFont("Arial", 10);
        // The number of cells takes the document far beyond 4096 bytes. The row runs from 1 to 25
        // cm and then starts again, which keeps the text on the one page of 29.7 cm.
        for (int i = 0; i < 400; ++i)
            pdf->PDFCell(QString("Line %1 of a long document").arg(i), 1, 1 + i % 25, 15, 0.5);
        pdf->PDFEndDoc();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted before the handler returns, so no write can meet the low limit with the
    // ending action in force.
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(ReadAll(path), "the old document");
    // The old file is the only one in the folder, so the unfinished temporary copy has been
    // removed too.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"out.pdf"});
}

TEST(korPDFSettings, ConfirmationAndFolderAfterTheEnd) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    QStringList opened;
    // The opener is one hook for the whole process. The test's own version only records the
    // folder, so no file manager is started.
    pdf::SetFolderOpener([&](const QString& folder) {
        opened << folder;
        return true;
    });
    {
        ui::ScriptedAnswers s;
        s.Expect("PDF file generated.", ui::vbOK);
        auto pdf = NewWriter(tmp.file("a.pdf"), fonts);
        pdf->PDFConfirm(true);
        pdf->PDFView(true);
        pdf->PDFBeginDoc();
        pdf->PDFEndDoc();
        EXPECT_EQ(s.Log().value(0).title, "Generated PDF file - korPDF 1.0");
        EXPECT_EQ(s.Log().value(0).buttons, ui::vbOKOnly); // no icon
        EXPECT_EQ(pdf->PDFNbPage(), 1);
    }
    // The hook refers to a local list and must be taken out before that list goes out of scope.
    pdf::SetFolderOpener({});
    // The folder was opened exactly once, and it is the one holding the PDF, not the file itself.
    EXPECT_EQ(opened, QStringList{QFileInfo(tmp.path()).absoluteFilePath()});
}

TEST(korPDFSettings, NoFontMetricsRefusesTheDocument) {
    testsupport::TempDir tmp;
    const QString empty = tmp.file("empty");
    QDir().mkpath(empty);
    korPDF pdf;
    pdf.PDFPathConfiguration(empty);
    pdf.PDFLoadAfm(empty);
    // The writer may still find metrics in a data folder outside this test's control; then the
    // condition cannot be produced and the test is skipped.
    if (!pdf.FontNames().isEmpty()) GTEST_SKIP() << "the data folder of this run has fonts";
    pdf.PDFFileName(tmp.file("b.pdf"));
    ui::ScriptedAnswers s;
    s.Expect("No font metrics", ui::vbOK);
    pdf.PDFBeginDoc();
    // Drawing and ending after the refusal must neither show a second message nor create a file.
    pdf.PDFCell("x", 1, 1, 2, 1);
    pdf.PDFEndDoc();
    EXPECT_FALSE(QFileInfo::exists(tmp.file("b.pdf")));
}

TEST(korPDFSettings, TheEarlierFileStaysUntilTheDocumentEnds) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const QString path = tmp.file("bill.pdf");
    ASSERT_TRUE(WriteFile(path, "earlier"));
    // Never ended, whether or not its last objects were written.
    for (const bool closed : {false, true}) {
        {
            auto pdf = NewWriter(path, fonts);
            pdf->PDFBeginDoc();
            pdf->PDFCell("half a document", 1, 1, 5, 0.5);
            if (closed) pdf->PDFCloseDoc();
            EXPECT_EQ(ReadAll(path), "earlier");
        }
        EXPECT_EQ(ReadAll(path), "earlier");
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"bill.pdf"}); // no temporary copy left
    }

    // Ended at once, or closed first and ended later: the same file.
    QList<QByteArray> written;
    for (const bool closeFirst : {false, true}) {
        // Written anew in each round, because the round before has replaced it with a finished
        // document.
        ASSERT_TRUE(WriteFile(path, "earlier"));
        auto pdf = NewWriter(path, fonts);
        pdf->PDFBeginDoc();
        pdf->PDFCell("a document", 1, 1, 5, 0.5);
        if (closeFirst) {
            pdf->PDFCloseDoc();
            pdf->PDFCloseDoc(); // once only
            EXPECT_EQ(ReadAll(path), "earlier");
        }
        pdf->PDFEndDoc();
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(CheckXref(bytes), "");
        // Apart from the second it was made in: "/CreationDate (D:" and 14 digits and ")".
        const qsizetype date = bytes.indexOf("/CreationDate (D:");
        // A missing date would give -1, and the cut below would then work on the wrong bytes.
        ASSERT_GT(date, 0);
        // The part removed is 17 characters up to and including "D:", 14 digits and the closing
        // parenthesis, 32 in all. Without the cut the documents would differ whenever the second
        // changes between the rounds.
        written << bytes.left(date) + bytes.mid(date + 32);
    }
    // Makes sure that real documents are compared, since two empty results would be equal as well.
    ASSERT_TRUE(written[0].startsWith("%PDF-1.3"));
    EXPECT_EQ(written[0], written[1]);
}

// A pipe, or a link to a device, at the chosen name is refused before anything is opened, and left as it was.
TEST(korPDFSettings, AnOutputNameThatIsNotARegularFileIsRefused) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    // Opening a pipe for writing waits until somebody reads from it, so a writer that did not look
    // at the kind of file first would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("pipe.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", tmp.file("device.pdf")));
    for (const QString& name : {tmp.file("pipe.pdf"), tmp.file("device.pdf")}) {
        // A fresh script for each name ties the message to that name.
        ui::ScriptedAnswers s;
        s.Expect("Cannot create the PDF file " + name + ": it is not a regular file.", ui::vbOK);
        auto pdf = NewWriter(name, fonts);
        EXPECT_FALSE(pdf->PDFFileOk());
        pdf->PDFBeginDoc();
        pdf->PDFEndDoc();
        EXPECT_EQ(s.Remaining(), 0);
    }
    struct stat st {};
    // lstat looks at the name itself and does not follow links. Together with the link's target
    // below it shows that neither was replaced by a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(tmp.file("pipe.pdf")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFile::symLinkTarget(tmp.file("device.pdf")), "/dev/null");
}
