// The bill workbook export as the user meets it: "Preview + Excel" run on the generated bill of
// bench/support (20,000 items) until the workbook is saved, with the rate work table's rebuild installed as
// the program installs it, beside the floor: a plain C++ program that rebuilds the same rate table and reads
// the same items with the SQLite C API and writes the same layout with libxlsxwriter (the section's sheet:
// each page's headings, item rows with their total formulas, total "To Collection", label and break; the
// collection of the pages; the summary sheet). Each side runs in a process of its own, forked from this small
// one, so that its memory is its own. Two measures of memory, each side's own:
// - peak resident memory of the side's process. The program's side pays its start (the application, the
//   system's fonts, the configuration, the bill opened) outside its timing but inside this, as a user's
//   program does: some 22 MiB at 2,000 items, twice the floor's whole peak, so this ratio stays above 2 even
//   for an export that took no memory at all.
// - growth during the work: that peak less the process's resident memory just before its timed work begins
//   (the program's just before the run, after its start; the floor's as its process begins). This is the
//   export's own cost beside the floor's, and the memory target is judged on it.
// The sides take turns for at least seven rounds; prints the medians and the fastest rounds, both memory
// ratios (program over floor, medians) and last the time ratio. Usage: bench_workbook_export [items, default
// 20000] [rounds, default 7] [folder to keep the last workbooks in] With DV_BENCH_PROFILE set, only the
// program's side runs, once, in this process (for a profiler): it prints its milliseconds and its resident
// memory before and after the run.

#include "bill/BillOpen.h"
#include "core/AppWindows.h"
#include "core/Service.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "excel/BillWorkbook.h"
#include "excel/ExcelReportOutputs.h"
#include "platform/excel/ExcelApp.h"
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
#include <QFontDatabase>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

using bench::Die;

// ---- The program's side ----

// Letters, description, quantity, units, rate and the extension; page totals, a sheet and a collection per
// section of the first sort.
void MakeTemplate(const QString& path) {
    jet::ConnectionPtr con = billbench::NewBillTemplate(path);
    bench::Exec(con, "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 16.5, 27.7)");
    bench::Exec(con,
                "INSERT INTO tblGeneral (Name, [Value]) VALUES ('col2width', '9.5'), ('TopMargin', '3'), "
                "('BottomMargin', '1.5'), ('page1', 'Page'), ('page2', ''), ('pagex', '17'), "
                "('pagey', '28.3'), ('collection', 'To collection'), ('xlincrement', '1')");
    con->Close();
}

// This process's resident memory now and at its peak.
void PrintMemory(const char* when) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS") || line.startsWith("VmHWM"))
            std::printf("%s: %s\n", when, line.simplified().constData());
}

// This process's resident memory now, in MiB (0 when it cannot be read).
double ResidentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[128];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return double(kib) / 1024;
}

// A side's timed work: its milliseconds and the process's resident memory just before it began.
struct Work {
    double ms = -1;
    double beforeMiB = 0;
};

// The export in this process: the application started, the bill opened, the run to the saved workbook
// (timed).
Work ExportRound(const QString& folder, const QString& runFolder, int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    static EnginePrinter printer;
    Service<ReportPrinter>::Install(&printer);
    static billworkbook::Steps steps;
    Service<BillWorkbookSteps>::Install(&steps);
    static ExcelReportOutputs outputs;
    Service<ReportOutputs>::Install(&outputs);
    static ResourceRateExplosion rates;
    Service<RateExplosion>::Install(&rates);
    billbench::SilentWarnings warnings;
    Service<FeedbackWindows>::Install(&warnings);
    QDir().mkpath(runFolder);
    billbench::PrepareDataFolder(runFolder, QStringLiteral(DV_SEED_CONFIG));
    if (OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false) != 0)
        Die("no units");
    excel::SetWorkbooksFolder(runFolder);
    excel::SetOpenHandler([](const QString&) { return true; });
    print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});

    // The system's fonts are known to a program whose windows have drawn their texts, as a user's has by
    // the time a report is run; this headless start has drawn none.
    QFontDatabase::families();

    const QString billPath = folder + "/bench.dvp", templatePath = folder + "/bench.dvt";
    HeadlessBillOpen bill;
    if (bill.Connect(billPath) != 0) Die(LastErrorText);
    BillConnection = bill.conData();
    ReportRunState run;
    run.Reset();
    ReportOptions& dialog = run.EditOptions().Dialog;
    dialog.SetText(QStringLiteral("cboOutputOption"), QStringLiteral("Preview + Excel"));
    dialog.SetText(QStringLiteral("txtPrinterTemplate"), templatePath);
    dialog.SetText(QStringLiteral("txtStartingPage"), QStringLiteral("1"));
    dialog.SetText(QStringLiteral("txtSectionText"), QStringLiteral("1"));
    dialog.SetText(QStringLiteral("txtCollectionSummary"), QStringLiteral("Carried to Summary"));
    for (const char* box : {"chkIncludePrices", "chkPageTotals", "chkCollSumm1", "chkIncludeSectionInfo"})
        dialog.SetState(QString::fromLatin1(box), true);
    run.EditOptions().OutputOption = QStringLiteral("Preview + Excel");
    run.EditOptions().ReportType = ReportTypeFor(run.Options().OutputOption);
    CurrentTemplatePath = templatePath;
    CurrentBillPath = billPath;
    const bool profiling = std::getenv("DV_BENCH_PROFILE") != nullptr;
    if (profiling) PrintMemory("before the run");
    const double beforeMiB = ResidentMiB();
    QElapsedTimer t;
    t.start();
    CreateReport(run, bill.ID());
    const double ms = bench::Since(t);
    if (profiling) PrintMemory("after the run");
    run.CloseTemplate();
    if (QDir(runFolder).entryList({"*.xlsx"}, QDir::Files).isEmpty()) Die("the run saved no workbook");
    return {ms, beforeMiB};
}

// ---- The floor: plain C++ on the SQLite C API and libxlsxwriter ----

struct FloorItem {
    std::string code, description, units;
    double quantity, rate;
};

// Page rows as the run lays them out: two heading rows, a blank one, 48 items on every other row, the page's
// total "To Collection" and its label; 100 rows a page.
constexpr int kItemsPerPage = 48, kRowsPerPage = 100;

lxw_format* Format(lxw_workbook* book, std::initializer_list<void (*)(lxw_format*)> steps,
                   const char* number = nullptr) {
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, "Arial");
    format_set_font_size(f, 10);
    for (auto step : steps)
        step(f);
    if (number) format_set_num_format(f, number);
    return f;
}

// The floor in this process: the rate table rebuilt, the items read in code order and written as the run lays
// out its one section (the bill's items carry no sort value): pages with their headings, item rows and
// totals, each page broken, the collection of the pages, and the summary sheet linking the section's total.
Work FloorRound(const std::string& bill, const std::string& out) {
    const double beforeMiB = ResidentMiB();
    QElapsedTimer t;
    t.start();
    billbench::PlainRateRebuild(QFile::decodeName(bill.c_str()));
    const std::vector<FloorItem> items = bench::ReadRows<FloorItem>(
        bill,
        "SELECT [Primary Code], Description, Units, Quantity, NetRateVal FROM tblMainData ORDER BY "
        "[Primary Code], ItemID",
        [](sqlite3_stmt* st) -> FloorItem {
            const auto text = [&](int c) { return bench::ColumnText(st, c); };
            return {text(0), text(1), text(2), sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)};
        });

    lxw_workbook* book = workbook_new(out.c_str());
    lxw_format* heading = Format(book, {[](lxw_format* f) {
                                     format_set_align(f, LXW_ALIGN_CENTER);
                                     format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                                     format_set_left(f, LXW_BORDER_THIN);
                                     format_set_top(f, LXW_BORDER_THIN);
                                     format_set_right(f, LXW_BORDER_THIN);
                                 }});
    lxw_format* pound = Format(book, {[](lxw_format* f) {
                                   format_set_align(f, LXW_ALIGN_CENTER);
                                   format_set_right(f, LXW_BORDER_THIN);
                                   format_set_bottom(f, LXW_BORDER_THIN);
                               }});
    lxw_format* letter = Format(book, {[](lxw_format* f) {
                                    format_set_align(f, LXW_ALIGN_CENTER);
                                    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                                    format_set_left(f, LXW_BORDER_THIN);
                                    format_set_right(f, LXW_BORDER_THIN);
                                }});
    lxw_format* description = Format(book, {[](lxw_format* f) {
                                         format_set_text_wrap(f);
                                         format_set_indent(f, 3);
                                         format_set_align(f, LXW_ALIGN_LEFT);
                                         format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                                         format_set_right(f, LXW_BORDER_THIN);
                                     }});
    lxw_format* ruled = Format(book, {[](lxw_format* f) { format_set_right(f, LXW_BORDER_THIN); }});
    lxw_format* money =
        Format(book, {[](lxw_format* f) { format_set_right(f, LXW_BORDER_THIN); }}, "#,##0.00");
    lxw_format* totalText = Format(book, {[](lxw_format* f) {
                                       format_set_bold(f);
                                       format_set_text_wrap(f);
                                       format_set_align(f, LXW_ALIGN_RIGHT);
                                       format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                                       format_set_top(f, LXW_BORDER_THIN);
                                   }});
    lxw_format* total = Format(book, {[](lxw_format* f) {
                                   format_set_bold(f);
                                   format_set_top(f, LXW_BORDER_THIN);
                               }},
                               "#,##0.00");
    lxw_format* label = Format(book, {[](lxw_format* f) {
                                   format_set_text_wrap(f);
                                   format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                                   format_set_bottom(f, LXW_BORDER_THIN);
                               }},
                               "@");
    lxw_format* collection = Format(book, {[](lxw_format* f) {
                                        format_set_text_wrap(f);
                                        format_set_align(f, LXW_ALIGN_RIGHT);
                                        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                                        format_set_right(f, LXW_BORDER_THIN);
                                    }});
    auto headings = [&](lxw_worksheet* ws, lxw_row_t top) {
        const char* names[] = {"Item", "Description", "Qty", "Unit"};
        for (lxw_col_t c = 0; c < 4; ++c)
            worksheet_merge_range(ws, top, c, top + 1, c, names[c], heading);
        worksheet_write_string(ws, top, 4, "Rate", heading);
        worksheet_write_string(ws, top, 5, "Total", heading);
        worksheet_write_string(ws, top + 1, 4, "\xC2\xA3", pound);
        worksheet_write_string(ws, top + 1, 5, "\xC2\xA3", pound);
    };
    auto layout = [](lxw_worksheet* ws) {
        const double widths[] = {8, 49, 5, 5, 9, 11};
        for (lxw_col_t c = 0; c < 6; ++c)
            worksheet_set_column(ws, c, c, widths[c], nullptr);
        worksheet_set_paper(ws, 9);
        worksheet_set_margins(ws, 0.4, 0.4, 0.8, 0.6);
    };

    lxw_worksheet* ws = workbook_add_worksheet(book, "01-Bill");
    layout(ws);
    std::vector<lxw_row_t> breaks, pageTotals;
    char formula[128], text16[32];
    lxw_row_t top = 0;
    for (size_t i = 0; i < items.size(); top += kRowsPerPage) {
        headings(ws, top);
        lxw_row_t row = top + 3;
        for (int k = 0; k < kItemsPerPage && i < items.size(); ++k, ++i, row += 2) {
            const FloorItem& item = items[i];
            const char mark[2] = {char('A' + k), 0};
            worksheet_write_string(ws, row, 0, mark, letter);
            worksheet_write_string(ws, row, 1, item.description.c_str(), description);
            worksheet_write_number(ws, row, 2, item.quantity, ruled);
            worksheet_write_string(ws, row, 3, item.units.c_str(), ruled);
            worksheet_write_number(ws, row, 4, item.rate, money);
            const unsigned r = row + 1;
            std::snprintf(formula, sizeof formula,
                          "=IF(D%u=\"\",\"\",IF(D%u=\"item\",ROUND(1*E%u,2),ROUND(C%u*E%u,2)))", r, r, r, r,
                          r);
            worksheet_write_formula_num(ws, row, 5, formula, money,
                                        std::round(item.quantity * item.rate * 100) / 100);
            worksheet_write_string(ws, row, 25, item.code.c_str(), nullptr);
        }
        const lxw_row_t sum = top + kRowsPerPage - 2;
        worksheet_write_string(ws, sum, 1, "To Collection", totalText);
        std::snprintf(formula, sizeof formula, "=SUM(F%u:F%u)", top + 4, sum);
        worksheet_write_formula(ws, sum, 5, formula, total);
        pageTotals.push_back(sum);
        std::snprintf(text16, sizeof text16, "Page %zu  %zu", pageTotals.size(), pageTotals.size());
        worksheet_write_string(ws, sum + 1, 1, text16, label);
        breaks.push_back(top + kRowsPerPage);
    }
    headings(ws, top);
    lxw_row_t row = top + 5;
    worksheet_write_string(ws, row++, 1, "Collection From", totalText);
    const lxw_row_t first = row;
    for (size_t p = 0; p < pageTotals.size(); ++p, ++row) {
        std::snprintf(text16, sizeof text16, "1/%zu", p + 1);
        worksheet_write_string(ws, row, 1, text16, collection);
        std::snprintf(formula, sizeof formula, "=F%u", pageTotals[p] + 1);
        worksheet_write_formula(ws, row, 5, formula, money);
        worksheet_set_row(ws, row, 14, nullptr);
    }
    row += 4;
    worksheet_write_string(ws, row, 1, " Carried to Summary", totalText);
    std::snprintf(formula, sizeof formula, "=SUM(F%u:F%u)", first + 1, row);
    worksheet_write_formula(ws, row, 5, formula, total);
    const lxw_row_t carried = row;
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(ws, breaks.data());

    lxw_worksheet* summary = workbook_add_worksheet(book, "02-Summary");
    layout(summary);
    headings(summary, 0);
    worksheet_write_string(summary, 4, 1, "Collection from:-", totalText);
    std::snprintf(formula, sizeof formula, "='01-Bill'!F%u", carried + 1);
    worksheet_write_formula(summary, 5, 5, formula, money);
    worksheet_write_formula(summary, 50, 5, "=SUM(F6:F50)", total);
    if (workbook_close(book) != LXW_NO_ERROR) Die("libxlsxwriter could not write the workbook");
    return {bench::Since(t), beforeMiB};
}

// ---- Each side in a child process ----

struct ChildResult {
    double ms;
    double peakMiB;
    double growthMiB; // the peak less the resident memory just before the work
};

// Runs `side` in a child process; its work comes back through a pipe, its peak resident memory from wait4.
template <class Side> ChildResult InChild(Side&& side) {
    int fds[2];
    if (pipe(fds) != 0) Die("no pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) Die("cannot fork");
    if (pid == 0) {
        ::close(fds[0]);
        const Work work = side();
        if (write(fds[1], &work, sizeof work) != sizeof work) _exit(2);
        std::fflush(nullptr);
        _exit(0);
    }
    ::close(fds[1]);
    Work work;
    if (read(fds[0], &work, sizeof work) != sizeof work) work.ms = -1;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        work.ms < 0)
        Die("a side failed");
    const double peakMiB = double(usage.ru_maxrss) / 1024;
    return {work.ms, peakMiB, peakMiB - work.beforeMiB};
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    char folderName[] = "/tmp/bench_workbook_export-XXXXXX";
    if (!mkdtemp(folderName)) Die("no temporary folder");
    const QString folder = QString::fromLocal8Bit(folderName);
    // The bill and the template, made in a process of their own so that this one stays small: the sides'
    // processes start from it.
    InChild([&] {
        QApplication app(argc, argv);
        billbench::PrepareDataFolder(folder + "/make", QStringLiteral(DV_SEED_CONFIG));
        billbench::MakeBill(folder + "/bench.dvp", count);
        MakeTemplate(folder + "/bench.dvt");
        return Work{0, 0};
    });

    if (std::getenv("DV_BENCH_PROFILE")) {
        std::printf("%.1f ms\n", ExportRound(folder, folder + "/profile", argc, argv).ms);
        QDir(folder).removeRecursively();
        return 0;
    }
    std::vector<double> memory, floorMemory, growth, floorGrowth;
    int round = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            const QString runFolder = QStringLiteral("%1/run%2").arg(folder).arg(++round);
            const ChildResult r = InChild([&] { return ExportRound(folder, runFolder, argc, argv); });
            memory.push_back(r.peakMiB);
            growth.push_back(r.growthMiB);
            return r.ms;
        },
        [&] {
            const std::string bill = (folder + "/bench.dvp").toStdString();
            const std::string out = (folder + "/floor.xlsx").toStdString();
            const ChildResult r = InChild([&] { return FloorRound(bill, out); });
            floorMemory.push_back(r.peakMiB);
            floorGrowth.push_back(r.growthMiB);
            return r.ms;
        });
    if (argc > 3) {
        const QDir keep(QString::fromLocal8Bit(argv[3]));
        QFile::remove(keep.filePath("floor.xlsx"));
        QFile::copy(folder + "/floor.xlsx", keep.filePath("floor.xlsx"));
        const QString last = QStringLiteral("%1/run%2").arg(folder).arg(round);
        for (const QString& f : QDir(last).entryList({"*.xlsx"}, QDir::Files)) {
            QFile::remove(keep.filePath("program.xlsx"));
            QFile::copy(last + "/" + f, keep.filePath("program.xlsx"));
        }
    }
    QDir(folder).removeRecursively();

    std::printf("%d items\n", count);
    std::printf("peak resident memory: program median %.1f MiB (least %.1f), floor median %.1f MiB (least "
                "%.1f)\n",
                bench::Median(memory), bench::Fastest(memory), bench::Median(floorMemory),
                bench::Fastest(floorMemory));
    std::printf("growth during the work (peak less resident memory just before it): program median %.1f MiB "
                "(least %.1f), floor median %.1f MiB (least %.1f)\n",
                bench::Median(growth), bench::Fastest(growth), bench::Median(floorGrowth),
                bench::Fastest(floorGrowth));
    const double growthRatio = bench::Median(growth) / bench::Median(floorGrowth);
    char extra[192];
    std::snprintf(extra, sizeof extra,
                  "memory ratio %.2f (peak, the program's start included)\n"
                  "memory growth ratio %.2f; target 2: %s\n",
                  bench::Median(memory) / bench::Median(floorMemory), growthRatio,
                  bench::Verdict(growthRatio <= 2));
    bench::PrintRatio(times, "Preview + Excel, run to the saved workbook", "SQLite + libxlsxwriter (floor)",
                      2, extra);
    return bench::TargetExit();
}
