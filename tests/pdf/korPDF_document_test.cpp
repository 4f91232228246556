// The file the PDF writer produces: objects, their numbers and offsets, pages, catalog and trailer.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pdftest;

namespace {

const QStringList kThreeFaces = {"Courier", "Helvetica", "Times-Roman"};

// The report run's settings: title, centimetres, A4 portrait, thin rules, outlines on.
void ReportSettings(korPDF& pdf) {
    pdf.PDFTitle("BQ PDF Document");
    pdf.PDFSetLayoutMode(3);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(1);
    pdf.PDFSetLineWidth(0.01);
    pdf.PDFUseOutlines(true);
}

// A bill-like page: a heading, item lines with a rule under them, and a right-aligned amount.
void DrawBillPage(korPDF& pdf, int page) {
    pdf.PDFSetFont("Arial", 10, 2);
    pdf.PDFSetAlignement(1);
    pdf.PDFCell(QString("Bill %1 Substructure").arg(page), 2 + 2.75, 2, 550, 0.441);
    pdf.PDFSetFont("Times New Roman", 10);
    for (int i = 0; i < 5; ++i) {
        const double y = 3 + i * 0.49;
        pdf.PDFSetAlignement(1);
        pdf.PDFCell(QString("Item %1%2 Excavate trench").arg(page).arg(QChar('A' + i)), 2 + 2.75, y, 550,
                    0.441);
        pdf.PDFSetAlignement(2);
        pdf.PDFCell(QString("%1.00").arg(100 * (i + 1)), 18 + 2.75, y, 550, 0.441);
    }
    pdf.PDFDrawLine(1, 6, 20, 6);
}

QByteArray WriteReport(const QString& path, const QString& fonts, int pages) {
    auto pdf = NewWriter(path, fonts);
    ReportSettings(*pdf);
    pdf->PDFBeginDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            pdf->PDFEndPage();
            pdf->PDFNewPage();
        }
        DrawBillPage(*pdf, p);
    }
    EXPECT_EQ(pdf->PDFNbPage(), 1);
    pdf->PDFEndDoc();
    EXPECT_EQ(pdf->PDFNbPage(), pages);
    return ReadAll(path);
}

} // namespace

TEST(korPDFDocument, OneAndThreePageReportsPassQpdfWithExactOffsets) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces);
    for (int pages : {1, 3}) {
        const QString path = tmp.file(QString("r%1.pdf").arg(pages));
        const QByteArray bytes = WriteReport(path, fonts, pages);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.startsWith("%PDF-1.3\r\n1 0 obj\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n\r\n%%EOF\r\n"));
        EXPECT_EQ(CheckXref(bytes), "") << pages;
        // The first entry after the free one is the information object right after the 10-byte header.
        EXPECT_TRUE(bytes.contains("0000000000 65535 f\r\n0000000010 00000 n\r\n"));
        if (!HaveTool("qpdf")) continue;
        int code = -1;
        const QString out = RunTool("qpdf", {"--check", path}, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains("No syntax or stream encoding errors")) << out.toStdString();
    }
}

TEST(korPDFDocument, EmptyDocumentObjectNumbers) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces); // F = 3
    const QString path = tmp.file("empty.pdf");
    auto pdf = NewWriter(path, fonts);
    pdf->PDFBeginDoc();
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    EXPECT_EQ(StreamOf(b, 2), "");
    EXPECT_TRUE(ObjectText(b, 3).startsWith("3 0 obj\r\n0\r\nendobj"));
    EXPECT_TRUE(ObjectText(b, 4).contains("/BaseFont /Courier\r\n"));
    EXPECT_TRUE(ObjectText(b, 4).contains("/Name /F1\r\n"));
    EXPECT_TRUE(ObjectText(b, 6).contains("/BaseFont /Times-Roman\r\n/Encoding /WinAnsiEncoding"));
    EXPECT_TRUE(ObjectText(b, 7).contains("<< /Type /Pages\r\n/Kids [\r\n9 0 R\r\n]\r\n/Count 1"));
    EXPECT_TRUE(ObjectText(b, 8).contains("/Font << \r\n/F1 4 0 R \r\n/F2 5 0 R \r\n/F3 6 0 R \r\n>>"));
    EXPECT_TRUE(ObjectText(b, 9).contains("/MediaBox [ 0 0 595.28 841.89]\r\n/Contents 2 0 R"));
    EXPECT_TRUE(ObjectText(b, 10).contains("/Type /Catalog\r\n/Pages 7 0 R\r\n/OpenAction [9 0 R /Fit]"));
    EXPECT_TRUE(b.contains("trailer\r\n<< /Size 11\r\n/Root 10 0 R\r\n/Info 1 0 R"));
    EXPECT_TRUE(b.contains("%DEBUT_OBJ/%\r\n7 0 obj"));
    EXPECT_TRUE(b.contains("endobj\r\n%FIN_OBJ/%\r\n"));
    EXPECT_EQ(CheckXref(b), "");
    EXPECT_TRUE(QRegularExpression("/CreationDate \\(D:\\d{14}\\)").match(QString::fromLatin1(b)).hasMatch());
}

TEST(korPDFDocument, MarkersAndLengthsOfLaterPages) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const QString path = tmp.file("two.pdf");
    auto pdf = NewWriter(path, fonts);
    ReportSettings(*pdf);
    pdf->PDFBeginDoc();
    pdf->PDFDrawLine(1, 2, 20, 2);
    pdf->PDFEndPage();
    pdf->PDFNewPage();
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    // Page 1's stream ends with the marker, its length object is enclosed by markers.
    EXPECT_TRUE(b.contains("endstream\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n%DEBUT_OBJ/%\r\n3 0 obj\r\n"));
    EXPECT_EQ(PageContent(b, 2), "%DEBUT_OBJ/%\r\n");
    EXPECT_TRUE(ObjectText(b, 5).startsWith("5 0 obj\r\n14\r\nendobj"));
    EXPECT_EQ(ObjectText(b, 3), "3 0 obj\r\n" + QByteArray::number(PageContent(b, 1).size()) + "\r\nendobj");
    EXPECT_EQ(CheckXref(b), "");
    // The report case: outlines on without bookmarks names no outline root.
    const QByteArray catalog = ObjectText(b, 11);
    EXPECT_TRUE(catalog.contains("/OpenAction [9 0 R /Fit]\r\n/PageMode /UseOutlines\r\n>>"))
        << catalog.data();
    EXPECT_FALSE(catalog.contains("/Outlines"));
    EXPECT_FALSE(catalog.contains("/PageLayout"));
    // The orientation stored whole numbers.
    EXPECT_TRUE(ObjectText(b, 9).contains("/MediaBox [ 0 0 595 842]"));
}

TEST(korPDFDocument, GeometryChangedBetweenEndPageAndNewPageAppliesToTheNextPage) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const QString path = tmp.file("mixed.pdf");
    auto pdf = NewWriter(path, fonts);
    pdf->PDFBeginDoc();
    pdf->PDFEndPage();
    pdf->PDFOrientation(0);
    pdf->PDFNewPage();
    pdf->PDFEndPage();
    pdf->PDFFormatPage(3);
    pdf->PDFNewPage();
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    // Objects: 1 info, 2..7 streams, 8 font, 9 pages, 10 resources, 11..13 pages.
    EXPECT_TRUE(ObjectText(b, 11).contains("/MediaBox [ 0 0 595.28 841.89]"));
    EXPECT_TRUE(ObjectText(b, 12).contains("/MediaBox [ 0 0 842 595]"));
    EXPECT_TRUE(ObjectText(b, 13).contains("/MediaBox [ 0 0 612 792]"));
    EXPECT_EQ(CheckXref(b), "");
}

TEST(korPDFDocument, CatalogEntries) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const struct {
        int zoom, layout, prefs;
        bool thumbs;
        const char* expect;
    } cases[] = {
        {1, 0, -1, false, "/OpenAction [7 0 R /FitH null]\r\n/PageLayout /SinglePage\r\n>>"},
        {2, 1, -1, true,
         "/OpenAction [7 0 R /XYZ null null 1]\r\n/PageLayout /OneColumn\r\n/PageMode /UseThumbs"},
        {150, 2, 12, false,
         "/XYZ null null 1.50]\r\n/PageLayout /TwoColumnLeft\r\n/ViewerPreferences<<\r\n/HideMenubar true\r\n"
         "/HideToolbar true\r\n>>\r\n>>"},
        {0, 3, 7, false, "/Fit]\r\n/ViewerPreferences<<\r\n>>\r\n>>"},
        {0, 3, 654321, false,
         "/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n/HideWindowUI true\r\n"
         "/DisplayDocTitle true\r\n/CenterWindow true\r\n/FitWindow true\r\n>>"},
    };
    for (const auto& c : cases) {
        const QString path = tmp.file("c.pdf");
        auto pdf = NewWriter(path, fonts);
        pdf->PDFSetZoomMode(c.zoom);
        pdf->PDFSetLayoutMode(c.layout);
        if (c.prefs >= 0) pdf->PDFSetViewerPreferences(c.prefs);
        pdf->PDFUseThumbs(c.thumbs);
        pdf->PDFBeginDoc();
        pdf->PDFEndDoc();
        const QByteArray catalog = ObjectText(ReadAll(path), 8);
        EXPECT_TRUE(catalog.contains(c.expect)) << c.zoom << "\n" << catalog.data();
    }
}

TEST(korPDFDocument, InformationTextsAreEscapedAndEncoded) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const QString path = tmp.file("info.pdf");
    auto pdf = NewWriter(path, fonts);
    pdf->PDFTitle("Bill (rev. 2");
    pdf->PDFAuthor(QString::fromUtf8("Müller €"));
    pdf->PDFBeginDoc();
    pdf->PDFEndDoc();
    const QByteArray info = ObjectText(ReadAll(path), 1);
    EXPECT_TRUE(info.contains("/Title (Bill \\(rev. 2)\r\n"));
    EXPECT_TRUE(info.contains("/Author (M\xFCller \x80)\r\n"));
    EXPECT_TRUE(info.contains("/Producer ()\r\n"));
    EXPECT_TRUE(info.contains("/ModDate ()\r\n>>"));
}

namespace {

// The work files beside `path` (".bill.pdf.XXXXXX.dvsave~").
QStringList WorkFilesBeside(const QString& path) {
    const QFileInfo target(path);
    return QDir(target.absolutePath())
        .entryList({'.' + target.fileName() + ".*.dvsave~"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Another program holding a file open for writing, without a lock, until it is destroyed.
class OtherProgramHolding {
public:
    explicit OtherProgramHolding(const QString& file) {
        shell_.start("sh", {"-c", "exec 3>>\"$0\"; echo held; read line", file});
        while (!out_.contains("held") && shell_.waitForReadyRead(10000))
            out_ += shell_.readAllStandardOutput();
    }
    ~OtherProgramHolding() {
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(10000)) shell_.kill();
    }
    bool Held() const { return out_.contains("held"); }

private:
    QProcess shell_;
    QByteArray out_;
};

} // namespace

// A run stopped as it renamed its PDF into place left the whole new file under its work name, a name only
// the writer makes: the next run at that name removes it, and nothing else. Copies the user keeps beside
// the PDF under any name, a file another program has open, another PDF's work file, a work-named file that
// is no PDF and the work file of a writer still under way all stay byte for byte.
TEST(korPDFDocument, TheNextRunRemovesOnlyTheWorkFileAStoppedRunLeft) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces);
    const QString path = tmp.file("bill.pdf");
    const QByteArray pdf = "%PDF-1.3\r\n1 0 obj\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        bool removed;
    } files[] = {
        {".bill.pdf.QZntbX.dvsave~", pdf, true},
        {".bill.pdf.a1B2c3.dvsave~", pdf, true},
        {"bill.pdf.copy01", pdf, false},
        {"bill.pdf.Rev001", pdf, false},
        {"bill.pdf.Issued", pdf, false},
        {"bill.pdf.draft2", pdf, false},
        {"bill.pdf.2024v1", pdf, false},
        {"bill.pdf.OLD001", pdf, false},
        {"bill.pdf.a1B2c3", pdf, false},
        {"bill.pdf.QZntbX", pdf, false},
        {".bill.pdf.a1B2c3", pdf, false},
        {"bill.pdf.a1B2c3.dvsave~", pdf, false},
        {".bill.pdf.a1B2c3.dvsave~.copy", pdf, false},
        {".bill.pdf.Xy9kLm.dvsave~", "notes", false},
        {".other.pdf.QZntbX.dvsave~", pdf, false},
        {".bill.pdf.Held12.dvsave~", pdf, false},
        {"bill.pdf.Xy12ab", pdf, false},
        // Empty: a run stopped before its first write. Only the exact form, unlocked, is its leftover.
        {".bill.pdf.Empty0.dvsave~", "", true},
        {".bill.pdf.Empty01.dvsave~", "", false},
        {".bill.pdf.Empt.dvsave~", "", false},
        {"bill.pdf.Empty0.dvsave~", "", false},
        {".bill.pdf.Empty0.dvsave~.copy", "", false},
        {".bill.pdf.Empty0.dvsave", "", false},
        {".other.pdf.Empty0.dvsave~", "", false},
        {".bill.pdf.Held00.dvsave~", "", false}};
    for (const auto& f : files)
        ASSERT_TRUE(WriteFile(tmp.file(f.name), f.bytes)) << f.name;
    // A writer still under way holds its work file.
    QFile held(tmp.file(".bill.pdf.Held12.dvsave~"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    QFile heldEmpty(tmp.file(".bill.pdf.Held00.dvsave~"));
    ASSERT_TRUE(heldEmpty.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(heldEmpty.handle(), LOCK_EX | LOCK_NB), 0);
    // A pipe of a work file's name, which a clean-up that opened it to read would wait on for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file(".bill.pdf.Pipe01.dvsave~")).constData(), 0600), 0);
    // Another program writing a file of its own beside the PDF.
    OtherProgramHolding other(tmp.file("bill.pdf.Xy12ab"));
    ASSERT_TRUE(other.Held());

    const QByteArray written = WriteReport(path, fonts, 1);
    EXPECT_TRUE(written.startsWith("%PDF-"));
    for (const auto& f : files) {
        EXPECT_EQ(QFile::exists(tmp.file(f.name)), !f.removed) << f.name;
        if (!f.removed) {
            EXPECT_EQ(ReadAll(tmp.file(f.name)), f.bytes) << f.name;
        }
    }
    QStringList left = WorkFilesBeside(path);
    left.sort();
    EXPECT_EQ(left, QStringList({".bill.pdf.Empt.dvsave~", ".bill.pdf.Empty01.dvsave~",
                                 ".bill.pdf.Held00.dvsave~", ".bill.pdf.Held12.dvsave~",
                                 ".bill.pdf.Pipe01.dvsave~", ".bill.pdf.Xy9kLm.dvsave~"}))
        << "no new work file is left";
}

// A run killed as it renames its finished PDF into place leaves its work file and the PDF as it was; the
// next run at that name leaves no work file behind.
TEST(korPDFDocument, ARunKilledAtItsRenameLeavesNoWorkFileAfterTheNext) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces);
    const QString path = tmp.file("bill.pdf");
    ASSERT_TRUE(WriteFile(path, "%PDF-1.3 as printed before\n"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Everything written and on the disk, the rename next: killed there.
        auto pdf = NewWriter(path, fonts);
        ReportSettings(*pdf);
        pdf->PDFBeginDoc();
        DrawBillPage(*pdf, 1);
        pdf->PDFCloseDoc();
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadAll(path), "%PDF-1.3 as printed before\n");
    const QStringList left = WorkFilesBeside(path);
    ASSERT_EQ(left.size(), 1) << "the killed run's work file is there";
    EXPECT_TRUE(ReadAll(tmp.file(left[0])).endsWith("%%EOF\r\n"));

    const QByteArray written = WriteReport(path, fonts, 1);
    EXPECT_TRUE(written.startsWith("%PDF-1.3"));
    EXPECT_EQ(CheckXref(written), "");
    EXPECT_EQ(WorkFilesBeside(path), QStringList());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"bill.pdf"}));
}

// The PDF replaced through a link to it: the link stays a link, the file it points at takes the new
// document and keeps its permissions, and no work file is left beside either.
TEST(korPDFDocument, APdfReachedThroughALinkIsReplacedWhereItIsWithItsPermissions) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces);
    ASSERT_TRUE(QDir().mkpath(tmp.file("issued")));
    const QString real = tmp.file("issued/bill.pdf"), link = tmp.file("bill.pdf");
    ASSERT_TRUE(WriteFile(real, "%PDF-1.3 as printed before\n"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));
    const QByteArray written = WriteReport(link, fonts, 1);
    EXPECT_EQ(CheckXref(written), "");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), written);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(WorkFilesBeside(real), QStringList());
    EXPECT_EQ(WorkFilesBeside(link), QStringList());
}

// While the document is written, its work file is held against the clean-up of every other run: a second
// lock on it is refused until the file is in place.
TEST(korPDFDocument, TheWriterHoldsItsWorkFileUntilItIsInPlace) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), kThreeFaces);
    const QString path = tmp.file("bill.pdf");
    auto pdf = NewWriter(path, fonts);
    ReportSettings(*pdf);
    pdf->PDFBeginDoc();
    DrawBillPage(*pdf, 1);
    const QStringList work = WorkFilesBeside(path);
    ASSERT_EQ(work.size(), 1);
    {
        QFile second(tmp.file(work[0]));
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        EXPECT_EQ(::flock(second.handle(), LOCK_EX | LOCK_NB), -1) << "the writer holds no lock on it";
    }
    pdf->PDFEndDoc();
    EXPECT_EQ(WorkFilesBeside(path), QStringList());
    QFile placed(path);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(::flock(placed.handle(), LOCK_EX | LOCK_NB), 0) << "the lock ended with the writer's file";
}

// A page drawn on until the address space is used up: the writer throws the shortage for the run to say, as
// every step of the page (a rule, a cell, a cell in other characters) meets it while it adds to the page's
// content, rather than ending the program. In a child whose whole address space is limited a little above
// what it already uses.
TEST(korPDFDocument, APageThatRunsOutOfMemoryThrowsTheShortage) {
    testsupport::TempDir tmp;
    const QString fonts = MakeFontsDir(tmp.path(), {"Helvetica"});
    const std::pair<const char*, std::function<void(korPDF&)>> steps[] = {
        {"rule", [](korPDF& pdf) { pdf.PDFDrawLine(1, 2, 20, 2); }},
        {"cell", [](korPDF& pdf) { pdf.PDFCell("Excavate trench for foundation 17", 1, 2, 15, 0.5); }},
        {"shaped cell", [](korPDF& pdf) { pdf.PDFCell("Σκυρόδεμα C25/30 θεμελίων", 1, 2, 15, 0.5); }},
    };
    for (const auto& entry : steps) {
        SCOPED_TRACE(entry.first);
        const std::function<void(korPDF&)>& step = entry.second;
        auto pdf = NewWriter(tmp.file("oom.pdf"), fonts);
        pdf->PDFBeginDoc();
        pdf->PDFSetFont("Arial", 10);
        step(*pdf); // what a step loads once (a face, its metrics) is loaded before the limit
        const auto drawUntilShort = [&] {
            long pages = 0, resident = 0;
            FILE* statm = std::fopen("/proc/self/statm", "r");
            if (!statm || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) std::_Exit(2);
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (24 << 20);
            const rlimit bounds{limit, limit};
            if (setrlimit(RLIMIT_AS, &bounds) != 0) std::_Exit(3);
            try {
                for (;;)
                    step(*pdf);
            } catch (const std::bad_alloc&) {
                std::_Exit(0);
            }
        };
        EXPECT_EXIT(drawUntilShort(), ::testing::ExitedWithCode(0), "");
    }
}
