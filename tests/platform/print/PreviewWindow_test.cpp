/*
 * Runs the real preview window and the e-mailing of a document with nobody at the screen.
 * ThreePages records a document and leaves its handle open, dpEndDoc in mode 4 shows it, and
 * OpenPreview finds the window for the test to page, zoom or mail from. The mail opener, the
 * unattended flag and the failure handler live outside the fixture, so TearDown resets them after
 * each test. The last test builds a mailto address from a document alone, without a window.
 */
#include "PrintTestSupport.h"
#include "TestSupport.h"

#include "platform/print/PreviewMail.h"
#include "platform/print/PreviewWindow.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {

// Questions nobody scripted fail the test; dpEndDoc shows the real preview window.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetUnattended(true);
        ui::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    void TearDown() override {
        // The windows go first, while the failure handler is still set, so that a question asked
        // on closing still fails the test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<print::PreviewWindow*>(w)) w->close();
        // No event loop runs here, and without one the deletion a window asks for on closing would
        // stay pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test's opener may hold references to its local variables, which are gone by now.
        print::SetMailOpener({});
        ui::SetFailureHandler({});
        ui::SetUnattended(false);
    }

    // Three pages, each with its number written on it; the last one landscape.
    static int ThreePages(const QString& title) {
        const int h = dpStartDoc(0, title, "", 1, 9, 0, -1, 140);
        dpSetEMailOptions(h, "", "", "", "", "Bill of Quantities", "", 1, 0);
        for (int n = 1; n <= 3; ++n) {
            if (n > 1) dpNewPage(h, 9, n == 3 ? 1 : 0, -2);
            dpFont(h, 1, 12, 0, "Arial");
            dpText(h, 2.54, 1.27, 0, title);
            dpLine(h, 0, 1.78, 24, 1.78, 1, 0);
            dpFont(h, 0, 8, 0, "Arial");
            const int lines = dpWrapText(h, 8.89, 2.4, 15.5, 29.0, 0.49, printtest::LongDescription());
            // Puts the figure on the last wrapped line: with 4 lines its y is 2.4 + 3 * 0.49 =
            // 3.87 cm. On page 2 it reads 12.52.
            dpText(h, 16.0, 2.4 + (lines - 1) * 0.49, 2, QString("12.5%1").arg(n));
            dpText(h, 10.16, 19.5, 0, QString("Page %1").arg(n));
        }
        return h;
    }

    static print::PreviewWindow* OpenPreview() {
        // A closed window stays in the list until its deletion runs, so only a visible one counts.
        // The result is null when none is open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<print::PreviewWindow*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
};

QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PreviewTest, EndDocOpensThePreviewWhichPagesThroughAndZooms) {
    const int h = ThreePages("Dunvary - Dimension Report");
    ASSERT_EQ(dpEndDoc(h, 4), 0);
    // A QPointer turns null when the window is deleted, which the last check relies on.
    QPointer<print::PreviewWindow> preview = OpenPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), "Dunvary - Dimension Report");
    EXPECT_EQ(preview->Document().PageCount(), 3);
    EXPECT_EQ(preview->PageText(), "Page 1 of 3");

    const QImage first = preview->ShownPage().toImage();
    preview->NextPage();
    EXPECT_EQ(preview->PageText(), "Page 2 of 3");
    EXPECT_NE(preview->ShownPage().toImage(), first);
    preview->LastPage();
    preview->NextPage(); // past the end stays on the last page
    EXPECT_EQ(preview->CurrentPage(), 2);
    const QSize landscape = preview->ShownPage().size();
    EXPECT_GT(landscape.width(), landscape.height());
    preview->PreviousPage();
    preview->FirstPage();
    preview->PreviousPage();
    EXPECT_EQ(preview->PageText(), "Page 1 of 3");
    EXPECT_EQ(preview->ShownPage().toImage(), first);

    preview->SetZoom(1.0);
    // Dividing by the pixel ratio gives logical pixels, the unit of logicalDpiX; at 96 dpi a 21 cm
    // page is about 794 of them.
    const QSize real = preview->ShownPage().size() / preview->ShownPage().devicePixelRatio();
    EXPECT_NEAR(real.width(), 21 / 2.54 * preview->logicalDpiX(), 2);
    preview->SetZoom(2.0);
    const QSize twice = preview->ShownPage().size() / preview->ShownPage().devicePixelRatio();
    EXPECT_NEAR(twice.width(), 2 * real.width(), 2);
    preview->SetZoom(print::PreviewWindow::kWholePage);

    // A picture of the window, when asked for, to look at.
    if (const QString shot = qEnvironmentVariable("DV_PREVIEW_SHOT"); !shot.isEmpty()) {
        preview->resize(900, 1000);
        // The new size takes effect through events, so they run before the grab.
        QCoreApplication::processEvents();
        preview->grab().save(shot);
    }

    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview); // the window deletes itself, and the document with it
}

TEST_F(PreviewTest, EmailHandsAPdfOfTheDocumentToTheMailProgram) {
    QUrl handed;
    // Plays the part of the mail program; returning true says that it took the address.
    print::SetMailOpener([&](const QUrl& url) {
        handed = url;
        return true;
    });
    const int h = ThreePages("Bill: Phase 2 / Block A");
    dpEndDoc(h, 4);
    print::PreviewWindow* preview = OpenPreview();
    ASSERT_TRUE(preview);
    preview->Email();

    ASSERT_EQ(handed.scheme(), "mailto");
    const QUrlQuery query(handed);
    // By default QUrlQuery leaves some characters percent-encoded; FullyDecoded gives plain text.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Bill of Quantities");
    const QString pdf = query.queryItemValue("attach", QUrl::FullyDecoded);
    // The colon and the slashes of the title become underscores, since a slash would split the
    // path.
    EXPECT_EQ(QFileInfo(pdf).fileName(), "Bill_ Phase 2 _ Block A.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains("Bill: Phase 2 / Block A"));
        EXPECT_EQ(text.count("Excavate trench"), 3);
    }
    // The file must outlast Email for the mail program to read it, so the test removes it.
    QFile::remove(pdf);
}

TEST_F(PreviewTest, WithoutAMailProgramThePdfIsKeptAndTheUserToldWhere) {
    print::SetMailOpener([](const QUrl&) { return false; });
    const int h = ThreePages("Kept Bill");
    dpEndDoc(h, 4);
    print::PreviewWindow* preview = OpenPreview();
    ASSERT_TRUE(preview);

    ui::ScriptedAnswers answers;
    answers.Expect("No e-mail program was found.", ui::vbOK);
    const print::MailResult result = print::MailDocument(preview->Document());
    EXPECT_FALSE(result.handedOver);
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_TRUE(answers.Log()[0].prompt.endsWith(result.pdfPath));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(QFileInfo(result.pdfPath).absolutePath(), QDir(documents).absolutePath());
    EXPECT_TRUE(QFile::exists(result.pdfPath));
    // Nothing is left behind in the temporary folder.
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    EXPECT_FALSE(QFile::exists(QDir(temp).filePath("Kept Bill.pdf")));

    // A second one does not overwrite the first.
    answers.Expect("No e-mail program was found.", ui::vbOK);
    const print::MailResult again = print::MailDocument(preview->Document());
    EXPECT_EQ(QFileInfo(again.pdfPath).fileName(), "Kept Bill (2).pdf");
    // These lie in the user's documents folder; left there, they would shift the numbering in the
    // next run.
    QFile::remove(result.pdfPath);
    QFile::remove(again.pdfPath);
}

TEST(MailtoUrl, CarriesTheOptionsAndTheAttachmentWhateverTheirCharacters) {
    print::StartOptions start;
    start.title = "Report";
    print::PrintDocument doc(start);
    EXPECT_EQ(QUrlQuery(print::MailtoUrl(doc, "/tmp/a.pdf")).queryItemValue("subject", QUrl::FullyDecoded),
              "Report"); // no subject given: the title
    doc.SetMailOptions({"qs@example.com", "", "", "", "Costs & Rates = 100%", "", 1, 0});
    const QUrl url = print::MailtoUrl(doc, "/tmp/My Bills/b&q.pdf");
    EXPECT_EQ(url.path(), "qs@example.com");
    const QUrlQuery query(url);
    // Left unencoded, the ampersand would end the subject, and the percent sign would start an
    // escape.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Costs & Rates = 100%");
    EXPECT_EQ(query.queryItemValue("attach", QUrl::FullyDecoded), "/tmp/My Bills/b&q.pdf");
    // The cc is empty, so it is left out of the address.
    EXPECT_FALSE(query.hasQueryItem("cc"));
}
