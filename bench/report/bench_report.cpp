// The bill of quantities run as Print runs it with "Preview + PDF File", "Include Prices" and "Page Totals",
// on the generated bill and a printer template made by the program's creator, timed until the PDF file is
// closed, with the rate work table's rebuild installed as the program installs it; beside the floor, measured
// in the same run: the same rate table rebuilt, the same rows read by plain SQLite (the items in the bill's
// order and their dimension rows) and the same pages written by the PDF writer (every text and rule of the
// run's document, page by page, in its fonts). The two take turns for a few rounds; the medians, the
// fastest rounds and the ratio are printed. The target ratio is at most 1.5, on the clock and in processor
// time alike.
// The run, as in the program, hands its PDF to a writer on a thread of its own while it lays out the next
// rows; the floor writes its pages on its one thread. So each side's processor time (of all its threads) is
// printed beside the times on the clock: the wall ratio gives the run the second thread's help, the processor
// time ratio compares the work done.
// The floor leaves out work the run must do: the calculation check of the bill, the copy of the bill into
// the work table and the walk that merges like items there, the page layout (measuring and wrapping the
// descriptions, the look-ahead that keeps a heading with its quantity, page totals), the preview document
// and the references written back to the work table. Its reading is one plain pass over each table, and
// it writes lines already wrapped, fonts already chosen. It commits nothing: the run's two commits to the
// configuration database (the work table's copy, its references) each wait for the disk, which on a busy
// machine widens the spread between rounds.
// Usage: bench_report [items, default 20000] [configuration database, default the build's seed]
//                     [rounds, default 7]
// DV_BENCH_DUMP=DIR writes what the first run made into DIR (document, work table, bill, PDF) for comparing
// builds, with copies of the bill and the template, for running the report's other outputs on them.

#include "bill/BillOpen.h"
#include "core/AppWindows.h"
#include "core/Service.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "pdf/korPDF.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/Ui.h"
#include "report/EnginePrinter.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"
#include "resources/ResourceAnalysis.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

using bench::Die;

// Letters, description, quantity, units, rate and the extension in whole units and hundredths; rules, fixed
// texts, the page label and the foot text.
void MakeTemplate(const QString& path) {
    jet::ConnectionPtr con = billbench::NewBillTemplate(path);
    bench::Exec(con, "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (1, 2.4, 20, 2.4, 1), "
                     "(1, 2.4, 1, 27.5, 1), (12, 2.4, 12, 27.5, 1), (14, 2.4, 14, 27.5, 1), "
                     "(15.2, 2.4, 15.2, 27.5, 1), (16.8, 2.4, 16.8, 27.5, 1), (18.8, 2.4, 18.8, 27.5, 1), "
                     "(20, 2.4, 20, 27.5, 1), (1, 27.5, 20, 27.5, 1)");
    bench::Exec(con, "INSERT INTO FixedText ([Text], FontName, FontSize, X, Y, Bold) VALUES "
                     "('PROJECT REFERENCE', 'Arial', 9, 1, 1.2, 0), ('Qty', 'Arial', 9, 12.6, 2, -1), "
                     "('Unit', 'Arial', 9, 14.3, 2, -1), ('Rate', 'Arial', 9, 15.5, 2, -1), "
                     "('£', 'Arial', 9, 17.5, 2, -1), ('p', 'Arial', 9, 19.2, 2, -1)");
    bench::Exec(con, "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 1, 0.6)");
    bench::Exec(con, "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 16.5, 27.7)");
    bench::Exec(con,
                "INSERT INTO tblGeneral (Name, [Value]) VALUES ('col2width', '9.5'), ('TopMargin', '3'), "
                "('BottomMargin', '1.5'), ('page1', 'Page'), ('page2', ''), ('pagex', '17'), "
                "('pagey', '28.3'), ('collection', 'To collection')");
    con->Close();
}

// The PDF writer's style bits (italic 1, bold 2, underline 4) from the document's (bold 1, italic 2).
int WriterStyle(int style) {
    return ((style & print::kBold) ? 2 : 0) + ((style & print::kItalic) ? 1 : 0) +
           ((style & print::kUnderline) ? 4 : 0);
}

// The floor's second half: every text and rule of `doc` written by the PDF writer, page by page.
void WritePages(const print::PrintDocument& doc, const QString& path) {
    constexpr double kOffset = 2.75, kCellWidth = 550, kCellHeight = 0.49 * 0.9;
    korPDF pdf;
    pdf.PDFTitle(QStringLiteral("BQ PDF Document"));
    pdf.PDFFileName(path);
    pdf.PDFLoadAfm(QStringLiteral(DV_BENCH_FONTS_DIR));
    pdf.PDFSetLayoutMode(3);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(1);
    pdf.PDFSetLineWidth(0.01);
    pdf.PDFBeginDoc();
    const auto cell = [&](const QString& text, double x, double y, int align) {
        pdf.PDFSetAlignement(align == print::kAlignRight ? 2 : 1);
        pdf.PDFCell(text, x + kOffset, y, kCellWidth, kCellHeight);
    };
    bool first = true;
    for (const print::PrintPage& page : doc.Pages()) {
        if (!first) {
            pdf.PDFEndPage();
            pdf.PDFNewPage();
        }
        first = false;
        for (const print::PrintOp& op : page.ops) {
            if (const auto* f = std::get_if<print::FontOp>(&op))
                pdf.PDFSetFont(f->font->name, int(std::trunc(f->font->size)), WriterStyle(f->font->style));
            else if (const auto* t = std::get_if<print::TextOp>(&op))
                cell(doc.Text(*t), t->x, t->y, t->align);
            else if (const auto* w = std::get_if<print::WrapTextRef>(&op))
                for (int i = 0; i < (*w)->lines.size(); ++i)
                    cell((*w)->lines[i], (*w)->x1, (*w)->y + i * (*w)->pitch, print::kAlignLeft);
            else if (const auto* l = std::get_if<print::LineRef>(&op))
                pdf.PDFDrawLine((*l)->x1, (*l)->y1, (*l)->x2, (*l)->y2);
        }
    }
    pdf.PDFEndDoc();
}

// The floor's first half: the bill's items in its order and their dimension rows, by plain SQLite, kept in
// `rows` as the run keeps the rows it reads.
void ReadRows(const QString& billPath, bench::KeptRows& rows) {
    sqlite3* db = bench::OpenAsProgram(billPath, SQLITE_OPEN_READONLY);
    rows.Clear();
    bench::ReadItemsInSortOrder(db, rows);
    bench::ReadInto(db, "SELECT * FROM tblCalculations ORDER BY ItemID, OrderNo", rows);
    sqlite3_close(db);
}

// Every row of `sql` on the database at `path`, one line each, values joined by tabs.
QStringList TableLines(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    QStringList out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Die(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        out << row.join(u'\t');
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void WriteLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) Die("cannot write " + path);
    for (const QString& line : lines)
        f.write((line + u'\n').toUtf8());
}

// With DV_BENCH_DUMP=DIR, what the run made, for comparing two builds: the previewed document, the work
// table (its definition and rows), the bill's own tables and the PDF without its creation date.
void DumpOutputs(const QString& into, const print::PrintDocument& doc, const QString& configPath,
                 const QString& billPath, const QString& pdfPath) {
    QDir().mkpath(into);
    WriteLines(into + "/document.txt", doc.Dump());
    WriteLines(into + "/dvpt.txt",
               TableLines(configPath, "SELECT sql FROM sqlite_master WHERE name = 'DVPT'") +
                   TableLines(configPath, "SELECT * FROM DVPT ORDER BY ItemID"));
    WriteLines(into + "/bill.txt", TableLines(billPath, "SELECT * FROM tblMainData ORDER BY ItemID") +
                                       TableLines(billPath, "SELECT * FROM tblCalculations ORDER BY DimID"));
    QFile pdf(pdfPath);
    if (!pdf.open(QIODevice::ReadOnly)) Die("cannot read " + pdfPath);
    QStringList lines;
    for (const QByteArray& line : pdf.readAll().split('\n'))
        if (!line.contains("/CreationDate")) lines << QString::fromLatin1(line);
    WriteLines(into + "/pdf.txt", lines);
    QFile::remove(into + "/bench.dvp");
    QFile::remove(into + "/bench.dvt");
    QFile::copy(billPath, into + "/bench.dvp");
    QFile::copy(CurrentTemplatePath, into + "/bench.dvt");
}

// Whether two runs made the same document: every page and operation alike, texts compared as texts. Compared
// as they stand, not through their dumps, whose formatting of every figure would outweigh the run itself in
// a profile of the benchmark.
bool SameDocument(const print::PrintDocument& a, const print::PrintDocument& b) {
    if (a.Pages().size() != b.Pages().size()) return false;
    for (size_t p = 0; p < a.Pages().size(); ++p) {
        const print::PrintPage& pa = a.Pages()[p];
        const print::PrintPage& pb = b.Pages()[p];
        if (pa.paper != pb.paper || pa.landscape != pb.landscape || pa.option != pb.option ||
            !(pa.startFont == pb.startFont) || pa.ops.size() != pb.ops.size())
            return false;
        for (size_t i = 0; i < pa.ops.size(); ++i) {
            const auto* ta = std::get_if<print::TextOp>(&pa.ops[i]);
            const auto* tb = std::get_if<print::TextOp>(&pb.ops[i]);
            if (ta && tb) {
                if (ta->x != tb->x || ta->y != tb->y || ta->align != tb->align || a.Text(*ta) != b.Text(*tb))
                    return false;
            } else if (!(pa.ops[i] == pb.ops[i])) {
                return false;
            }
        }
    }
    return true;
}

// Copies the PDF font metrics into the data folder, where the run looks for them.
void CopyFonts(const QString& dataFolder) {
    const QDir from(QStringLiteral(DV_BENCH_FONTS_DIR));
    QDir(dataFolder).mkpath(QStringLiteral("Fonts"));
    const QStringList files = from.entryList(QDir::Files);
    if (files.isEmpty()) Die("no font metrics in " + from.path());
    for (const QString& f : files)
        QFile::copy(from.filePath(f), dataFolder + "/Fonts/" + f);
}

// One report run on the open bill, as Print runs it, timed into `took`; the previewed document, or a failure.
std::shared_ptr<print::PrintDocument> RunReport(const QString& templatePath, const QString& billPath,
                                                const QString& billId, bench::Lap& took) {
    ReportRunState run;
    run.Reset();
    run.EditOptions().Dialog.SetText(QStringLiteral("cboOutputOption"), QStringLiteral("Preview + PDF File"));
    run.EditOptions().Dialog.SetText(QStringLiteral("txtPrinterTemplate"), templatePath);
    run.EditOptions().Dialog.SetText(QStringLiteral("txtStartingPage"), QStringLiteral("1"));
    run.EditOptions().Dialog.SetText(QStringLiteral("txtSectionText"), QStringLiteral("1"));
    run.EditOptions().Dialog.SetState(QStringLiteral("chkIncludePrices"), true);
    run.EditOptions().Dialog.SetState(QStringLiteral("chkPageTotals"), true);
    run.EditOptions().OutputOption = QStringLiteral("Preview + PDF File");
    run.EditOptions().ReportType = ReportTypeFor(run.Options().OutputOption);
    CurrentTemplatePath = templatePath;
    CurrentBillPath = billPath;

    std::shared_ptr<print::PrintDocument> previewed;
    print::SetEndDocHandler([&previewed](std::shared_ptr<print::PrintDocument> doc, int mode) {
        if (mode == print::kEndDocPreview) previewed = std::move(doc);
    });
    const bench::Stopwatch t;
    CreateReport(run, billId);
    took = t.Elapsed();
    print::SetEndDocHandler(nullptr);
    run.CloseTemplate();
    ReportRecordset.reset();
    if (!previewed) Die("the run showed no preview");
    return previewed;
}

// The floor of one round; `rows` takes the rows read. Kept out of line, so that a profile shows the floor
// apart.
[[gnu::noinline]] bench::Lap RunFloor(const QString& billPath, const print::PrintDocument& doc,
                                      const QString& pdfPath, bench::KeptRows& rows) {
    const bench::Stopwatch t;
    billbench::PlainRateRebuild(billPath);
    ReadRows(billPath, rows);
    WritePages(doc, pdfPath);
    return t.Elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    // The run prints into the print engine's documents, as in the program.
    static EnginePrinter printer;
    Service<ReportPrinter>::Install(&printer);
    static ResourceRateExplosion rates;
    Service<RateExplosion>::Install(&rates);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);
    const int rounds = bench::RoundsArg(argc, argv, 3);

    QTemporaryDir dir;
    if (!dir.isValid()) Die("no temporary folder");
    billbench::PrepareDataFolder(dir.path(), seed);
    CopyFonts(dir.path());
    if (OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false) != 0)
        Die("no units");
    const QString billPath = dir.filePath("bench.dvp");
    const QString templatePath = dir.filePath("bench.dvt");
    billbench::MakeBill(billPath, items);
    MakeTemplate(templatePath);
    billbench::SilentWarnings warnings;
    Service<FeedbackWindows>::Install(&warnings);

    HeadlessBillOpen bill;
    if (bill.Connect(billPath) != 0) Die(LastErrorText);
    BillConnection = bill.conData();
    const QString runPdf = dir.filePath("bench.pdf");
    const QString floorPdf = dir.filePath("floor.pdf");

    // The run and the floor take turns, so that other work on the machine slowing one round does not
    // decide the ratio; the medians and the fastest rounds are printed. The floor's pages are the first
    // run's document (the run goes first in the first round): every later run must make the same one.
    std::shared_ptr<print::PrintDocument> first;
    bench::KeptRows floorRows;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            bench::Lap took;
            const std::shared_ptr<print::PrintDocument> doc =
                RunReport(templatePath, billPath, bill.ID(), took);
            // Said, not fatal: the figures still compare the run as it stands with the floor.
            if (QFileInfo(runPdf).size() == 0) std::fprintf(stderr, "note: the run wrote no PDF file\n");
            if (!first) {
                first = doc;
                if (const QString into = qEnvironmentVariable("DV_BENCH_DUMP"); !into.isEmpty())
                    DumpOutputs(into, *first, ConfigFolder + ConfigDbName, billPath, runPdf);
            } else if (!SameDocument(*doc, *first)) {
                Die("a later run made another document than the first");
            }
            return took;
        },
        [&] { return RunFloor(billPath, *first, floorPdf, floorRows); });
    bill.Close();
    BillConnection.reset();

    std::printf("%d items, %d pages, %lld bytes of PDF (floor %lld), %d rows read by the floor\n", items,
                first->PageCount(), static_cast<long long>(QFileInfo(runPdf).size()),
                static_cast<long long>(QFileInfo(floorPdf).size()), floorRows.rows);
    constexpr double kTarget = 1.5;
    bench::PrintRatio(times, "report run", "plain reads + the same pages written (floor)", kTarget);
    return bench::TargetExit(times.Within(kTarget));
}
