// Writes 1,000 A4 pages of bill-like lines (item, description, quantity, unit, rate, amount) with column and
// row rules, and prints the time; with libharu present, writes the same pages with it, the two taking turns
// for seven rounds, and prints the medians and the ratio. With "thai", writes the pages with their
// descriptions in Thai, each line's its own, against the same pages in English, and prints what a page costs.
//
//   bench_pdf [PAGES] [OUTPUT FOLDER] [thai]

#include "pdf/korPDF.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVector>
#include <cstdio>

#ifdef DV_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

// The page grid, shared by both writers. Fifty lines of 0.49 cm take 24.5 cm, so the table runs
// from 2.5 to 27.0 cm and stays within the 29.7 cm of an A4 page. kColumns holds the x of the
// seven vertical rules, which bound six columns.
constexpr int kLinesPerPage = 50;
constexpr double kLineHeight = 0.49; // cm
constexpr double kTop = 2.5;         // cm
constexpr double kPad = 0.15;        // cm between a rule and left-aligned text
constexpr double kColumns[] = {1.5, 3.0, 12.5, 14.5, 16.0, 18.0, 20.0};

// Numbers are kept as finished text, so that formatting them is not part of the time measured.
struct BillLine {
    QString item, description, quantity, unit, rate, amount;
};

BillLine LineOf(int page, int row, bool thai = false) {
    const int n = page * kLinesPerPage + row;
    BillLine l;
    l.item = QString(QChar('A' + row % 26));
    // The depth cycles through eight values, 0.25 to 2, so the English text has only eight forms.
    // The Thai text also carries n, which makes every description different.
    l.description =
        thai
            ? QStringLiteral("งานขุดร่องดินสำหรับฐานรากลึกไม่เกิน %1 เมตร รายการที่ %2").arg(0.25 * (1 + n % 8)).arg(n)
            : QStringLiteral("Excavate trench for foundation not exceeding %1 m deep")
                  .arg(0.25 * (1 + n % 8));
    l.quantity = QString::number(10 + n % 990) + QStringLiteral(".00");
    l.unit = (n % 3 == 0) ? QStringLiteral("m3") : QStringLiteral("m2");
    l.rate = QString::number(12.5 + n % 37, 'f', 2);
    l.amount = QString::number((10 + n % 990) * (12.5 + n % 37), 'f', 2);
    return l;
}

// Returns seconds, from before the korPDF object is made until PDFEndDoc returns, so loading the
// font metrics counts too. `lines` must hold at least pages * kLinesPerPage entries, page after
// page.
double WriteKorPdf(const QString& path, const QVector<BillLine>& lines, int pages) {
    QElapsedTimer t;
    t.start();
    korPDF pdf;
    pdf.PDFTitle(QStringLiteral("BQ PDF Document"));
    pdf.PDFFileName(path);
    pdf.PDFLoadAfm(QStringLiteral(DV_BENCH_FONTS_DIR));
    pdf.PDFSetLayoutMode(3);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(1);
    pdf.PDFSetLineWidth(0.01);
    pdf.PDFUseOutlines(true);
    pdf.PDFBeginDoc();
    for (int p = 0; p < pages; ++p) {
        // The first page is drawn on straight after PDFBeginDoc, so a page is ended and a new one
        // begun only from the second on. The last page is left to PDFEndDoc.
        if (p > 0) {
            pdf.PDFEndPage();
            pdf.PDFNewPage();
        }
        for (double x : kColumns)
            pdf.PDFDrawLine(x, kTop - 0.1, x, kTop + kLinesPerPage * kLineHeight);
        for (int r = 0; r < kLinesPerPage; ++r) {
            const BillLine& l = lines[p * kLinesPerPage + r];
            const double y = kTop + r * kLineHeight;
            // Every tenth line, five to a page, takes style 2; WriteHaru sets the same lines in
            // bold to match.
            pdf.PDFSetFont(QStringLiteral("Arial"), 9, r % 10 == 0 ? 2 : 0);
            pdf.PDFSetAlignement(1);
            pdf.PDFCell(l.item, kColumns[0] + kPad + 2.75, y, 550, 0.441);
            pdf.PDFCell(l.description, kColumns[1] + kPad + 2.75, y, 550, 0.441);
            pdf.PDFCell(l.unit, kColumns[3] + kPad + 2.75, y, 550, 0.441);
            // The alignment stays until it is set again. The unit is therefore drawn before the
            // quantity, out of column order, so that two changes a line are enough.
            pdf.PDFSetAlignement(2);
            pdf.PDFCell(l.quantity, kColumns[3] + 2.75, y, 550, 0.441);
            pdf.PDFCell(l.rate, kColumns[5] + 2.75, y, 550, 0.441);
            pdf.PDFCell(l.amount, kColumns[6] + 2.75, y, 550, 0.441);
            // The rule lies under its row: at 2.99 cm for the first and 27.0 cm for the last,
            // where the vertical rules end.
            pdf.PDFDrawLine(kColumns[0], y + kLineHeight, kColumns[6], y + kLineHeight);
        }
    }
    pdf.PDFEndDoc();
    return t.nsecsElapsed() / 1e9;
}

#ifdef DV_HAVE_HPDF
// libharu calls this through the pointer given to HPDF_New. It prints the codes and returns,
// without ending the benchmark.
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
    std::fprintf(stderr, "libharu error %04X (%u)\n", static_cast<unsigned>(error),
                 static_cast<unsigned>(detail));
}

// Draws from the same lines and grid constants as WriteKorPdf, converting centimetres to points
// itself. Saving and freeing the document are inside the time.
double WriteHaru(const QString& path, const QVector<BillLine>& lines, int pages) {
    QElapsedTimer t;
    t.start();
    // Points in a centimetre: 72 to the inch of 2.54 cm, about 28.35.
    constexpr double k = 72 / 2.54;
    HPDF_Doc doc = HPDF_New(HaruError, nullptr);
    HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, "BQ PDF Document");
    // Both are standard PDF fonts, which libharu knows by name, so no font file is loaded.
    HPDF_Font regular = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(doc, "Helvetica-Bold", "WinAnsiEncoding");
    for (int p = 0; p < pages; ++p) {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        // PDF measures y upwards from the bottom edge while the grid counts down from the top, so
        // every y is taken from the height: 2.5 cm down is about 841.9 - 70.9 = 771 points.
        const double H = HPDF_Page_GetHeight(page);
        HPDF_Page_SetLineWidth(page, 0.01 * k);
        for (double x : kColumns) {
            HPDF_Page_MoveTo(page, x * k, H - (kTop - 0.1) * k);
            HPDF_Page_LineTo(page, x * k, H - (kTop + kLinesPerPage * kLineHeight) * k);
            HPDF_Page_Stroke(page);
        }
        for (int r = 0; r < kLinesPerPage; ++r) {
            const BillLine& l = lines[p * kLinesPerPage + r];
            const double y = kTop + r * kLineHeight;
            // The baseline lies 0.3 of the 9-point size (2.7 points) below the middle of the 0.441
            // cm cell, which centres the text roughly. For the first row it comes to about 762
            // points.
            const double base = H - (y * k + 0.5 * 0.441 * k + 0.3 * 9);
            HPDF_Font font = r % 10 == 0 ? bold : regular;
            // WinAnsiEncoding takes one byte a character, which suits the English texts; the Thai
            // ones never come here. The order matters: the loops below take the first three as
            // left-aligned and the last three as right-aligned.
            const QByteArray cells[] = {l.item.toLatin1(),     l.description.toLatin1(), l.unit.toLatin1(),
                                        l.quantity.toLatin1(), l.rate.toLatin1(),        l.amount.toLatin1()};
            const double lefts[] = {kColumns[0] + kPad, kColumns[1] + kPad, kColumns[3] + kPad};
            const double rights[] = {kColumns[4], kColumns[5], kColumns[6]};
            // libharu accepts TextOut only between BeginText and EndText, and path drawing only
            // outside them, so the row's rule has to wait until the text is ended.
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 9);
            for (int c = 0; c < 3; ++c)
                HPDF_Page_TextOut(page, lefts[c] * k + 6, base, cells[c].constData());
            for (int c = 0; c < 3; ++c) {
                // TextOut starts at the left, so right alignment needs the width first. It is
                // measured in the page's current font, which must be set by then.
                const double w = HPDF_Page_TextWidth(page, cells[3 + c].constData());
                HPDF_Page_TextOut(page, rights[c] * k - w - 1, base, cells[3 + c].constData());
            }
            HPDF_Page_EndText(page);
            HPDF_Page_MoveTo(page, kColumns[0] * k, H - (y + kLineHeight) * k);
            HPDF_Page_LineTo(page, kColumns[6] * k, H - (y + kLineHeight) * k);
            HPDF_Page_Stroke(page);
        }
    }
    HPDF_SaveToFile(doc, QFile::encodeName(path).constData());
    // Frees the pages and fonts along with the document, so none of them is released separately.
    HPDF_Free(doc);
    return t.nsecsElapsed() / 1e9;
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to one page, so there is always a page to
    // write.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir tmp;
    // Without a folder argument the files go to the temporary folder and vanish with it at the
    // end; name a folder to keep them.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    const QString ours = QDir(folder).filePath(QStringLiteral("bench_korpdf.pdf"));
    // "thai" counts only as the third argument, so the pages and the folder must be given before
    // it.
    if (argc > 3 && QByteArray(argv[3]) == "thai") {
        QVector<BillLine> english, thai;
        for (int p = 0; p < pages; ++p)
            for (int r = 0; r < kLinesPerPage; ++r) {
                english.append(LineOf(p, r));
                thai.append(LineOf(p, r, true));
            }
        const QString thaiPath = QDir(folder).filePath(QStringLiteral("bench_korpdf_thai.pdf"));
        // The Thai run is the side measured and the English one takes the floor's place. The
        // writers return seconds, hence the factor of 1e3 to milliseconds.
        const bench::Timings times = bench::Alternate(
            bench::kMinRounds, [&] { return WriteKorPdf(thaiPath, thai, pages) * 1e3; },
            [&] { return WriteKorPdf(ours, english, pages) * 1e3; });
        std::printf("%d pages: Thai %.0f KB, English %.0f KB\n", pages, QFileInfo(thaiPath).size() / 1024.0,
                    QFileInfo(ours).size() / 1024.0);
        // A page of shaped text may cost up to ten of the standard fonts'.
        bench::PrintRatio(times, "korPDF Thai", "korPDF English", 10);
        return bench::TargetExit();
    }
    // The texts are made before the clocks start: both writers receive them ready, as from a report run.
    QVector<BillLine> lines;
    // For 1,000 pages this is 50,000 lines, appended in the order in which the writers index them,
    // p * kLinesPerPage + r.
    lines.reserve(pages * kLinesPerPage);
    for (int p = 0; p < pages; ++p)
        for (int r = 0; r < kLinesPerPage; ++r)
            lines.append(LineOf(p, r));
#ifdef DV_HAVE_HPDF
    // The two writers take turns for seven rounds; the medians decide.
    const QString theirs = QDir(folder).filePath(QStringLiteral("bench_libharu.pdf"));
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds, [&] { return WriteKorPdf(ours, lines, pages) * 1e3; },
        [&] { return WriteHaru(theirs, lines, pages) * 1e3; });
    std::printf("%d pages: korPDF %.0f KB, libharu %.0f KB\n", pages, QFileInfo(ours).size() / 1024.0,
                QFileInfo(theirs).size() / 1024.0);
    bench::PrintRatio(times, "korPDF", "libharu (floor)", 3);
#else
    // With no second writer to take turns with, one run is timed and no ratio is printed.
    const double korTime = WriteKorPdf(ours, lines, pages);
    std::printf("korPDF:  %d pages in %.3f s (%.0f KB)\n", pages, korTime, QFileInfo(ours).size() / 1024.0);
    std::printf("libharu not found: no comparison\n");
#endif
    return bench::TargetExit();
}
