// The formatted bill workbook of the generated bill of bench/support (20,000 items): its items written as the
// bill run writes them, through the workbook's steps (section sheets, pages filled, totalled and broken, a
// collection per section, the summary sheet), and the workbook saved; beside the floor: plain libxlsxwriter
// writing the same cells, formats, row heights, merges, page set-up and page breaks, in the same run. The
// floor writes each formula with the value the save computes (worked out before its timing) and each text
// already in UTF-8: computing the formulas and converting the texts are the steps' own work. Prints the
// medians and the fastest of at least seven alternating rounds, and the ratio of the medians, which decides
// against the target of 1.5. The steps' first round is the process's first and pays its warm-up (the heap's
// first pages, about half as long again as later rounds); the median leaves it out as it leaves out a busy
// round. Usage: bench_xlsx [items, default 20000] [rounds, default 7] [folder to keep the
// last round's steps.xlsx and plain.xlsx in, for comparing workbooks]

#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "excel/BillWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "platform/excel/FormulaEval.h"
#include "platform/settings/Settings.h"
#include "report/ReportRunState.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <xlsxwriter.h>

namespace {

using bench::Die;

constexpr int kItemsPerPage = 20;

struct Item {
    QString code, description, units;
    double quantity = 0, rate = 0;
    QString section; // the code before its first ".", as the run's sort gives it
};

std::vector<Item> ReadItems(const QString& bill) {
    sqlite3* db = bench::OpenAsProgram(bill);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT [Primary Code], Description, Units, Quantity, NetRateVal FROM tblMainData "
                           "ORDER BY [Primary Code], ItemID",
                           -1, &st, nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    std::vector<Item> items;
    auto text = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        Item item{text(0), text(1), text(2), sqlite3_column_double(st, 3), sqlite3_column_double(st, 4), {}};
        item.section = item.code.section(u'.', 0, 0);
        items.push_back(std::move(item));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return items;
}

void MakeTemplate(const QString& path) {
    if (clsDBManagement().CreateTemplate(path) != 0) Die("cannot make the template");
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    bench::Exec(con, "INSERT INTO ColContents (Name, [Value]) VALUES ('Col2', 'Description')");
    bench::Exec(con, "INSERT INTO Levels ([Level], FontName, FontSize) VALUES (4, 'Arial', 10)");
    bench::Exec(con, "INSERT INTO tblGeneral (Name, [Value]) VALUES ('txtpageheight', '760'), "
                     "('xlincrement', '1')");
    con->Close();
}

// One item row as the bill run writes it: the letter, the description, quantity, unit and rate, the total's
// formula, the spacer row's height; then the run's row step.
void WriteItem(ReportRunState& run, const Item& item, int letter) {
    excel::Worksheet& s = billworkbook::LastSheet();
    const qint32 r = run.XLCurrentRow;
    s.Cells(r, 1).SetValue("'" + QString(QChar(u'A' + letter % 26)));
    s.Cells(r, 2).SetValue("'" + item.description);
    s.Cells(r, 3).SetValue(item.quantity);
    s.Cells(r, 4).SetValue("'" + item.units);
    excel::Range rate = s.Cells(r, 5);
    rate.SetValue(item.rate);
    rate.SetNumberFormat(QStringLiteral("#,##0.00"));
    excel::Range total = s.Cells(r, 6);
    total.SetFormulaR1C1(
        QStringLiteral("=IF(RC4=\"\",\"\",IF(RC4=\"item\",ROUND(1*RC5,2),ROUND(RC3*RC5,2)))"));
    total.SetNumberFormat(QStringLiteral("#,##0.00"));
    s.Rows(r + 1).SetRowHeight(15);
    run.XLCurrentRow += run.XLRowIncrement;
}

void ClosePage(ReportRunState& run, bool closingSection) {
    billworkbook::PageTotalExcel(run, QStringLiteral("%1/%2").arg(run.SectionCode).arg(run.Page.PageNo));
    run.ClosingSection = closingSection;
    billworkbook::XLPageBreak(run);
    ++run.Page.PageNo;
    run.CurrentPage = std::make_shared<clsPage>();
    run.Pages.push_back(run.CurrentPage);
}

void Collection(ReportRunState& run, clsSection& record, int position) {
    run.Pages.pop_back(); // the page the last break opened holds the collection
    billworkbook::XLCollectionHeading(run);
    for (size_t p = 0; p < run.Pages.size(); ++p)
        billworkbook::XLCollectionLine(run, QStringLiteral("Page %1").arg(p + 1), int(p + 1));
    run.EditOptions().Dialog.SetText(QStringLiteral("txtCollectionSummary"),
                                     QStringLiteral("Carried to Summary"));
    billworkbook::XLCollectionClose(run, record, position);
}

// The whole workbook through the steps, saved at `path`, on a run state as the template loads it; the
// workbook stays in ExcelApp.
void WriteThroughSteps(const std::vector<Item>& items, const QString& path, ReportRunState& run) {
    ExcelApp = std::make_shared<excel::ExcelApp>();
    excel::Workbook* book = ExcelApp->AddWorkbook();
    std::vector<std::shared_ptr<clsSection>> sections;
    size_t i = 0;
    while (i < items.size()) {
        const QString name = items[i].section;
        auto record = std::make_shared<clsSection>();
        record->SetPrevName(name);
        run.CurrentSort1Section = record;
        run.SectionCode = name;
        run.ClosingSection = false;
        if (billworkbook::XLNewSectionSheet(run, name) != 0) Die("the sheet of " + name + " was refused");
        if (sections.empty()) book->Delete(book->Sheet(1));
        record->SetxlSheetName(run.NewSheetName);
        run.Pages.clear();
        run.CurrentPage = std::make_shared<clsPage>();
        run.Pages.push_back(run.CurrentPage);
        int onPage = 0;
        for (; i < items.size() && items[i].section == name; ++i) {
            if (onPage == kItemsPerPage) {
                ClosePage(run, false);
                onPage = 0;
            }
            WriteItem(run, items[i], onPage++);
        }
        ClosePage(run, true);
        Collection(run, *record, int(sections.size()) + 1);
        sections.push_back(record);
    }
    run.ClosingSection = true;
    if (billworkbook::XLNewSectionSheet(run, QStringLiteral("Summary")) != 0) Die("no summary sheet");
    run.XLCurrentRow += 1;
    billworkbook::LastSheet().Cells(run.XLCurrentRow, 2).SetValue(QStringLiteral("Collection from:-"));
    run.XLBlockStartRow = run.XLCurrentRow;
    run.Sort2Sections = sections;
    run.ListSubsections = true;
    for (size_t s = 0; s < sections.size(); ++s)
        billworkbook::XLCollectionLine(run, sections[s]->PrevName(), int(s + 1));
    clsSection summary;
    summary.SetPrevName(QStringLiteral("Bill"));
    billworkbook::XLCollectionClose(run, summary, 0);
    QString why;
    if (!book->SaveAs(path, &why)) Die(why);
}

// ---- The floor: what the steps made, as plain libxlsxwriter calls ----

struct PlainCell {
    lxw_row_t row;
    lxw_col_t col;
    int kind;                // 0 blank, 1 number, 2 text, 3 formula with a number, 4 formula with a text
    double number;           // a number, or a formula's number
    QByteArray text, result; // a text or a formula; a formula's text
    int format;
};
struct PlainSheet {
    QByteArray name;
    std::vector<std::tuple<lxw_col_t, double, int>> columns;
    std::vector<std::tuple<lxw_row_t, double, int>> rows;
    std::vector<PlainCell> cells;
    std::vector<std::pair<excel::Area, int>> merges; // with the first cell's format
    std::vector<PlainCell> merged; // the cells of the merges, written again after them as the save does
    std::vector<lxw_row_t> breaks;
    excel::PageSetup setup;
    std::optional<double> standardHeight;
};
struct PlainBook {
    std::vector<excel::CellFormat> formats;
    std::vector<PlainSheet> sheets;
    QByteArray active;
};

int FormatIndex(PlainBook& plan, const excel::CellFormat& f) {
    for (size_t i = 0; i < plan.formats.size(); ++i)
        if (plan.formats[i] == f) return int(i);
    plan.formats.push_back(f);
    return int(plan.formats.size() - 1);
}

// A formula as the save writes it: with its computed value.
void PlanFormula(PlainCell& p, const excel::Cell& cell, excel::FormulaValue v) {
    p.text = cell.formula.mid(1).toUtf8();
    using Kind = excel::FormulaValue::Kind;
    if (v.kind == Kind::Number) {
        p.kind = 3, p.number = v.number;
        return;
    }
    p.kind = 4;
    p.result = v.kind == Kind::Bool ? QByteArray(v.number != 0 ? "TRUE" : "FALSE") : v.text.toUtf8();
}

// The workbook's content as plain calls (made outside the timing).
PlainBook Plan(const excel::Workbook* book) {
    PlainBook plan;
    excel::FormulaEvaluator formulas(*book);
    if (book->ActiveSheet()) plan.active = book->ActiveSheet()->Name().toUtf8();
    for (int n = 1; n <= book->Count(); ++n) {
        const excel::Worksheet& s = *book->Sheet(n);
        PlainSheet sheet;
        sheet.name = s.Name().toUtf8();
        for (const auto& [c, info] : s.ColumnMap())
            sheet.columns.emplace_back(lxw_col_t(c - 1), info.width.value_or(LXW_DEF_COL_WIDTH),
                                       info.format ? FormatIndex(plan, *info.format) : -1);
        for (const auto& [r, info] : s.RowMap())
            sheet.rows.emplace_back(lxw_row_t(r - 1), info.height.value_or(LXW_DEF_ROW_HEIGHT),
                                    info.format ? FormatIndex(plan, *info.format) : -1);
        for (const auto& [key, cell] : s.CellMap()) {
            PlainCell p{lxw_row_t(key.first - 1),        lxw_col_t(key.second - 1), 0, 0, {}, {},
                        FormatIndex(plan, cell.Format())};
            if (!cell.formula.isEmpty())
                PlanFormula(p, cell, formulas.Evaluate(s, key.first, key.second));
            else if (cell.value.typeId() == QMetaType::Double)
                p.kind = 1, p.number = cell.value.toDouble();
            else if (cell.value.isValid() && !cell.value.toString().isEmpty())
                p.kind = 2, p.text = cell.value.toString().toUtf8();
            sheet.cells.push_back(std::move(p));
        }
        for (const excel::Area& m : s.Merges()) {
            const excel::Cell* first = s.Find(m.row1, m.col1);
            sheet.merges.emplace_back(m, FormatIndex(plan, first ? first->Format() : excel::DefaultFormat()));
            for (const PlainCell& c : sheet.cells)
                if (int(c.row) + 1 >= m.row1 && int(c.row) + 1 <= m.row2 && int(c.col) + 1 >= m.col1 &&
                    int(c.col) + 1 <= m.col2)
                    sheet.merged.push_back(c);
        }
        for (int b : s.PageBreaks())
            sheet.breaks.push_back(lxw_row_t(b));
        sheet.breaks.push_back(0);
        sheet.setup = s.GetPageSetup();
        sheet.standardHeight = s.StandardHeight();
        plan.sheets.push_back(std::move(sheet));
    }
    return plan;
}

lxw_format* MakeFormat(lxw_workbook* book, const excel::CellFormat& f) {
    lxw_format* fmt = workbook_add_format(book);
    format_set_font_name(fmt, f.fontName.toUtf8().constData());
    format_set_font_size(fmt, f.fontSize);
    if (f.bold) format_set_bold(fmt);
    if (f.italic) format_set_italic(fmt);
    if (f.underline) format_set_underline(fmt, LXW_UNDERLINE_SINGLE);
    if (f.wrap) format_set_text_wrap(fmt);
    if (f.shrink) format_set_shrink(fmt);
    if (f.indent > 0) format_set_indent(fmt, uint8_t(f.indent));
    if (f.orientation) format_set_rotation(fmt, int16_t(f.orientation));
    if (f.halign == excel::xlLeft) format_set_align(fmt, LXW_ALIGN_LEFT);
    if (f.halign == excel::xlCenter) format_set_align(fmt, LXW_ALIGN_CENTER);
    if (f.halign == excel::xlRight) format_set_align(fmt, LXW_ALIGN_RIGHT);
    format_set_align(fmt, f.valign == excel::xlTop      ? LXW_ALIGN_VERTICAL_TOP
                          : f.valign == excel::xlCenter ? LXW_ALIGN_VERTICAL_CENTER
                                                        : LXW_ALIGN_VERTICAL_BOTTOM);
    if (f.numberFormat != QLatin1String("General"))
        format_set_num_format(fmt, f.numberFormat.toUtf8().constData());
    auto line = [&](int index) -> uint8_t {
        switch (f.EdgeKind(index)) {
        case excel::Line::None:
            return LXW_BORDER_NONE;
        case excel::Line::Medium:
            return LXW_BORDER_MEDIUM;
        case excel::Line::Thick:
            return LXW_BORDER_THICK;
        case excel::Line::Double:
            return LXW_BORDER_DOUBLE;
        case excel::Line::Hair:
            return LXW_BORDER_HAIR;
        default:
            return LXW_BORDER_THIN;
        }
    };
    format_set_left(fmt, line(excel::xlEdgeLeft));
    format_set_top(fmt, line(excel::xlEdgeTop));
    format_set_bottom(fmt, line(excel::xlEdgeBottom));
    format_set_right(fmt, line(excel::xlEdgeRight));
    return fmt;
}

void WriteSetup(lxw_worksheet* ws, const PlainSheet& s) {
    const excel::PageSetup& p = s.setup;
    if (s.standardHeight) worksheet_set_default_row(ws, *s.standardHeight, LXW_FALSE);
    if (p.orientation == excel::xlLandscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    worksheet_set_paper(ws, uint8_t(p.paperSize));
    worksheet_set_margins(ws, p.leftMargin / 72, p.rightMargin / 72, p.topMargin / 72, p.bottomMargin / 72);
    lxw_header_footer_options h{}, f{};
    h.margin = p.headerMargin / 72;
    f.margin = p.footerMargin / 72;
    worksheet_set_header_opt(ws, p.HeaderText().toUtf8().constData(), &h);
    worksheet_set_footer_opt(ws, p.FooterText().toUtf8().constData(), &f);
    if (p.zoom != 100) worksheet_set_print_scale(ws, uint16_t(p.zoom));
    if (p.order == 2) worksheet_print_across(ws);
    if (p.fitToPagesWide || p.fitToPagesTall)
        worksheet_fit_to_pages(ws, uint16_t(p.fitToPagesWide), uint16_t(p.fitToPagesTall));
    const excel::Area rows = excel::ParseArea(p.printTitleRows);
    if (rows.IsValid() && rows.wholeRows)
        worksheet_repeat_rows(ws, lxw_row_t(rows.row1 - 1), lxw_row_t(rows.row2 - 1));
}

// Kept out of line, so that a profile shows the floor apart.
[[gnu::noinline]] void WritePlain(const PlainBook& plan, const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    std::vector<lxw_format*> formats;
    for (const excel::CellFormat& f : plan.formats)
        formats.push_back(MakeFormat(book, f));
    auto format = [&](int i) { return i < 0 ? nullptr : formats[size_t(i)]; };
    for (const PlainSheet& s : plan.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, s.name.constData());
        for (const auto& [c, width, f] : s.columns)
            worksheet_set_column(ws, c, c, width, format(f));
        for (const auto& [r, height, f] : s.rows)
            worksheet_set_row(ws, r, height, format(f));
        auto write = [&](const PlainCell& c) {
            if (c.kind == 3)
                worksheet_write_formula_num(ws, c.row, c.col, c.text.constData(), format(c.format), c.number);
            else if (c.kind == 4)
                worksheet_write_formula_str(ws, c.row, c.col, c.text.constData(), format(c.format),
                                            c.result.constData());
            else if (c.kind == 1)
                worksheet_write_number(ws, c.row, c.col, c.number, format(c.format));
            else if (c.kind == 2)
                worksheet_write_string(ws, c.row, c.col, c.text.constData(), format(c.format));
            else
                worksheet_write_blank(ws, c.row, c.col, format(c.format));
        };
        for (const PlainCell& c : s.cells)
            write(c);
        for (const auto& [m, f] : s.merges)
            worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), lxw_row_t(m.row2 - 1),
                                  lxw_col_t(m.col2 - 1), "", format(f));
        for (const PlainCell& c : s.merged)
            write(c);
        WriteSetup(ws, s);
        if (s.breaks.size() > 1) worksheet_set_h_pagebreaks(ws, const_cast<lxw_row_t*>(s.breaks.data()));
        if (s.name == plan.active) worksheet_activate(ws);
    }
    if (workbook_close(book) != LXW_NO_ERROR) Die("libxlsxwriter could not write " + path);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), QStringLiteral(DV_SEED_CONFIG));
    billbench::MakeBill(dir.filePath("bench.dvp"), count);
    const std::vector<Item> items = ReadItems(dir.filePath("bench.dvp"));
    CurrentTemplatePath = dir.filePath("bench.dvt");
    MakeTemplate(CurrentTemplatePath);

    // The two sides take turns and the ratio is that of their medians, so that other work on the machine
    // slowing one round does not decide it; the fastest rounds are printed beside. The sides also take turns
    // at going first, so that neither always finds the heap the other has just warmed. The plan is made from
    // the first round's workbook (the steps go first in it); the floor holds it throughout.
    size_t sheets = 0, cells = 0;
    PlainBook plan;
    QElapsedTimer t;
    t.start();
    bool planned = false;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            // Opening and closing the template is the report run's work, whatever it writes: outside the
            // timing.
            ReportRunState run;
            run.Reset();
            run.Initialise(QStringLiteral("preview"));
            run.ReadWorkbookSettings();
            t.restart();
            WriteThroughSteps(items, dir.filePath("steps.xlsx"), run);
            const double ms = bench::Since(t);
            run.CloseTemplate();
            if (!planned) plan = Plan(ExcelApp->ActiveWorkbook()), planned = true;
            ExcelApp.reset();
            return ms;
        },
        [&] {
            t.restart();
            WritePlain(plan, dir.filePath("plain.xlsx"));
            return bench::Since(t);
        });
    sheets = plan.sheets.size();
    for (const PlainSheet& s : plan.sheets)
        cells += s.cells.size();

    if (argc > 3)
        for (const char* name : {"steps.xlsx", "plain.xlsx"}) {
            const QString kept = QDir(QString::fromLocal8Bit(argv[3])).filePath(QLatin1String(name));
            QFile::remove(kept);
            if (!QFile::copy(dir.filePath(QLatin1String(name)), kept)) Die("cannot keep " + kept);
        }

    std::printf("%d items, %zu sheets, %zu cells\n", count, sheets, cells);
    bench::PrintRatio(times, "the workbook's steps and save", "plain libxlsxwriter, the same cells (floor)",
                      1.5);
    return bench::TargetExit();
}
