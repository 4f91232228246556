// Writing a workbook as .xlsx through libxlsxwriter.
#include "platform/excel/FormulaEval.h"
#include "platform/excel/Workbook.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <limits>
#include <locale.h>
#include <set>
#include <tuple>
#include <unordered_map>
#include <xlsxwriter.h>
#include <zip.h>

namespace excel {
namespace {

uint8_t BorderCode(Line line) {
    switch (line) {
    case Line::Thin:
        return LXW_BORDER_THIN;
    case Line::Medium:
        return LXW_BORDER_MEDIUM;
    case Line::Thick:
        return LXW_BORDER_THICK;
    case Line::Double:
        return LXW_BORDER_DOUBLE;
    case Line::Hair:
        return LXW_BORDER_HAIR;
    case Line::None:
        break;
    }
    return LXW_BORDER_NONE;
}

uint8_t HAlign(int xl) {
    switch (xl) {
    case xlLeft:
        return LXW_ALIGN_LEFT;
    case xlCenter:
        return LXW_ALIGN_CENTER;
    case xlRight:
        return LXW_ALIGN_RIGHT;
    default:
        return LXW_ALIGN_NONE;
    }
}

uint8_t VAlign(int xl) {
    switch (xl) {
    case xlTop:
        return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter:
        return LXW_ALIGN_VERTICAL_CENTER;
    default:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

// One libxlsxwriter format for each distinct cell format (and date formats for dates without one). The
// formats asked for are the workbook's kept ones (or the default), which stay put through the save: each is
// looked up by its content once, then by its address.
class FileFormats {
public:
    explicit FileFormats(lxw_workbook* book) : book_(book) {}
    lxw_format* Get(const CellFormat& f, bool isDate) {
        const bool dated = isDate && f.numberFormat == QLatin1String("General");
        const uintptr_t key = reinterpret_cast<uintptr_t>(&f) | uintptr_t(dated);
        auto [at, added] = byAddress_.try_emplace(key, nullptr);
        if (added) at->second = Make(f, dated);
        return at->second;
    }

private:
    lxw_format* Make(const CellFormat& f, bool dated) {
        if (!dated) {
            const auto found = cache_.find(f);
            if (found != cache_.end()) return found->second;
        }
        CellFormat key = f;
        if (dated) {
            key.numberFormat = QStringLiteral("dd/mm/yyyy");
            const auto found = cache_.find(key);
            if (found != cache_.end()) return found->second;
        }
        lxw_format* fmt = workbook_add_format(book_);
        format_set_font_name(fmt, key.fontName.toUtf8().constData());
        format_set_font_size(fmt, key.fontSize);
        if (key.bold) format_set_bold(fmt);
        if (key.italic) format_set_italic(fmt);
        if (key.underline) format_set_underline(fmt, LXW_UNDERLINE_SINGLE);
        if (key.wrap) format_set_text_wrap(fmt);
        if (key.shrink) format_set_shrink(fmt);
        if (key.indent > 0) format_set_indent(fmt, uint8_t(std::min(key.indent, 250)));
        if (key.orientation) format_set_rotation(fmt, int16_t(key.orientation));
        if (HAlign(key.halign) != LXW_ALIGN_NONE) format_set_align(fmt, HAlign(key.halign));
        format_set_align(fmt, VAlign(key.valign));
        if (key.numberFormat != "General") format_set_num_format(fmt, key.numberFormat.toUtf8().constData());
        format_set_left(fmt, BorderCode(key.edges[2].Kind()));
        format_set_top(fmt, BorderCode(key.edges[3].Kind()));
        format_set_bottom(fmt, BorderCode(key.edges[4].Kind()));
        format_set_right(fmt, BorderCode(key.edges[5].Kind()));
        const Line down = key.edges[0].Kind(), up = key.edges[1].Kind();
        if (down != Line::None || up != Line::None) {
            format_set_diag_type(fmt, down != Line::None && up != Line::None ? LXW_DIAGONAL_BORDER_UP_DOWN
                                      : down != Line::None                   ? LXW_DIAGONAL_BORDER_DOWN
                                                                             : LXW_DIAGONAL_BORDER_UP);
            format_set_diag_border(fmt, BorderCode(down != Line::None ? down : up));
        }
        cache_.emplace(std::move(key), fmt);
        return fmt;
    }

    lxw_workbook* book_;
    // The address of a kept format (its low bit set for the date form) → its libxlsxwriter format.
    std::unordered_map<uintptr_t, lxw_format*> byAddress_;
    // Equal formats kept apart (the default beside the store's copy of it) share one libxlsxwriter format.
    std::unordered_map<CellFormat, lxw_format*, FormatHash> cache_;
};

lxw_datetime ToLxw(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year(),          uint8_t(d.month()),  uint8_t(d.day()),
            uint8_t(t.hour()), uint8_t(t.minute()), double(t.second()) + t.msec() / 1000.0};
}

// The most characters a cell holds.
constexpr qsizetype kCellTextLimit = 32767;

// UTF-8 of one text at a time, made in a block kept from text to text: a save converts a text for nearly
// every cell, and a block made and let go for each one costs more than the converting.
class Utf8Buffer {
public:
    const char* Of(QStringView text) {
        // A text with a pair of halves (rare) is converted as toUtf8 converts it: a half alone becomes "?".
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
            const QByteArray whole = text.toUtf8();
            bytes_.assign(whole.constData(), whole.constData() + whole.size() + 1);
            return bytes_.data();
        }
        const qsizetype need = encoder_.requiredSpace(text.size()) + 1;
        if (qsizetype(bytes_.size()) < need) bytes_.resize(size_t(need));
        *encoder_.appendToBuffer(bytes_.data(), text) = '\0';
        return bytes_.data();
    }

private:
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> bytes_;
};

// What one save does beside writing: the formulas' values, and the texts cut to fit their cells (the first
// one's place and how many).
struct SaveState {
    explicit SaveState(const Workbook& book) : formulas(book) {}
    FormulaEvaluator formulas;
    QString firstCut;
    std::set<std::tuple<const Worksheet*, int, int>> cut; // the cells whose texts were cut
    Utf8Buffer text, formula; // a formula's text and its value's are written together
    std::vector<long> rowBytes; // of each sheet written, its rows' length in the file

    // The text as a cell holds it, in UTF-8 until the next text: cut at the limit (never inside a character
    // of two halves).
    const char* CellText(QStringView full, const Worksheet& sheet, int row, int col) {
        if (full.size() <= kCellTextLimit) return text.Of(full);
        qsizetype keep = kCellTextLimit;
        if (full[keep - 1].isHighSurrogate()) --keep;
        if (cut.empty()) firstCut = CellName(row, col) + " of the sheet \"" + sheet.Name() + "\"";
        cut.emplace(&sheet, row, col);
        return text.Of(full.left(keep));
    }
};

// A formula with its value, so that a reader showing kept values without computing them shows the right
// one. A formula not computed keeps the value read with it, if any; else it is written with an empty text,
// which a reader computes again.
lxw_error WriteFormula(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, lxw_format* fmt, const Worksheet& sheet,
                       int row, int col, const Cell& cell, SaveState& save) {
    const FormulaValue v = save.formulas.Evaluate(sheet, row, col, cell);
    const char* formula = save.formula.Of(QStringView(cell.formula).mid(1));
    switch (v.kind) {
    case FormulaValue::Kind::Number:
        return worksheet_write_formula_num(ws, r, c, formula, fmt, v.number);
    case FormulaValue::Kind::Bool:
        return worksheet_write_formula_str(ws, r, c, formula, fmt, v.number != 0 ? "TRUE" : "FALSE");
    case FormulaValue::Kind::Text:
    case FormulaValue::Kind::Error:
        return worksheet_write_formula_str(ws, r, c, formula, fmt, save.CellText(v.text, sheet, row, col));
    case FormulaValue::Kind::Unknown:
        break;
    }
    switch (cell.value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return worksheet_write_formula_num(ws, r, c, formula, fmt, cell.value.toDouble());
    default:
        return worksheet_write_formula_str(ws, r, c, formula, fmt,
                                           save.CellText(ValueText(cell.value), sheet, row, col));
    }
}

lxw_error WriteCell(lxw_worksheet* ws, FileFormats& formats, const Worksheet& sheet, int row, int col,
                    const Cell& cell, SaveState& save) {
    const bool isDate =
        cell.value.typeId() == QMetaType::QDate || cell.value.typeId() == QMetaType::QDateTime;
    lxw_format* fmt = formats.Get(cell.Format(), isDate);
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(col - 1);
    if (!cell.formula.isEmpty()) return WriteFormula(ws, r, c, fmt, sheet, row, col, cell, save);
    switch (cell.value.typeId()) {
    case QMetaType::QDate: {
        lxw_datetime dt = ToLxw(cell.value.toDate().startOfDay());
        return worksheet_write_datetime(ws, r, c, &dt, fmt);
    }
    case QMetaType::QDateTime: {
        lxw_datetime dt = ToLxw(cell.value.toDateTime());
        return worksheet_write_datetime(ws, r, c, &dt, fmt);
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return worksheet_write_number(ws, r, c, cell.value.toDouble(), fmt);
    case QMetaType::Bool:
        return worksheet_write_boolean(ws, r, c, cell.value.toBool(), fmt);
    case QMetaType::UnknownType:
        return worksheet_write_blank(ws, r, c, fmt);
    default: {
        const QString text = cell.value.toString();
        if (text.isEmpty()) return worksheet_write_blank(ws, r, c, fmt);
        return worksheet_write_string(ws, r, c, save.CellText(text, sheet, row, col), fmt);
    }
    }
}

void WriteSetup(lxw_worksheet* ws, const PageSetup& s) {
    if (s.orientation == xlLandscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    worksheet_set_paper(ws, uint8_t(s.paperSize));
    worksheet_set_margins(ws, s.leftMargin / 72, s.rightMargin / 72, s.topMargin / 72, s.bottomMargin / 72);
    const QByteArray header = s.HeaderText().toUtf8(), footer = s.FooterText().toUtf8();
    lxw_header_footer_options h{};
    h.margin = s.headerMargin / 72;
    lxw_header_footer_options f{};
    f.margin = s.footerMargin / 72;
    worksheet_set_header_opt(ws, header.constData(), &h);
    worksheet_set_footer_opt(ws, footer.constData(), &f);
    if (s.zoom != 100) worksheet_set_print_scale(ws, uint16_t(s.zoom));
    if (s.order == 2) worksheet_print_across(ws);
    if (s.fitToPagesWide || s.fitToPagesTall)
        worksheet_fit_to_pages(ws, uint16_t(s.fitToPagesWide), uint16_t(s.fitToPagesTall));
    const Area rows = ParseArea(s.printTitleRows);
    if (rows.IsValid() && rows.wholeRows)
        worksheet_repeat_rows(ws, lxw_row_t(rows.row1 - 1), lxw_row_t(rows.row2 - 1));
}

// The merges of more than one cell, as indexes into the sheet's list (a single cell is not merged).
std::vector<size_t> MergesByFirstRow(const Worksheet& sheet) {
    const std::vector<Area>& merges = sheet.Merges();
    std::vector<size_t> order;
    for (size_t i = 0; i < merges.size(); ++i)
        if (merges[i].row1 != merges[i].row2 || merges[i].col1 != merges[i].col2) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return merges[a].row1 < merges[b].row1; });
    return order;
}

// The sheet's rows top to bottom, each once, as libxlsxwriter takes them when it keeps no copy of the cells:
// a row's height and format, then its cells; a row once left cannot be written again. A merge's cells
// hold blanks in the format of its first cell, the model's own cells written over them; the merge itself is
// set down at its last row, when the blanks it would write to rows above go nowhere.
QString WriteRows(lxw_worksheet* ws, FileFormats& formats, const Worksheet& sheet, SaveState& save) {
    const std::vector<Area>& merges = sheet.Merges();
    const std::vector<size_t> order = MergesByFirstRow(sheet);
    std::vector<lxw_format*> mergeFormat(merges.size(), nullptr);
    for (size_t i : order) {
        const Cell* first = sheet.Find(merges[i].row1, merges[i].col1);
        mergeFormat[i] = formats.Get(first ? first->Format() : DefaultFormat(), false);
    }
    std::vector<size_t> open; // the merges over the row, in the sheet's order: a later one's blanks win
    size_t started = 0;
    const CellTable<Cell>& cells = sheet.CellMap();
    auto cell = cells.begin();
    auto info = sheet.RowMap().begin();
    const auto infoEnd = sheet.RowMap().end();
    for (int row = 0;;) {
        int next = std::numeric_limits<int>::max();
        if (cell != cells.end()) next = cell->first.first;
        if (info != infoEnd) next = std::min(next, info->first);
        if (started < order.size()) next = std::min(next, merges[order[started]].row1);
        if (!open.empty()) next = std::min(next, row + 1);
        if (next == std::numeric_limits<int>::max()) return {};
        row = next;
        const lxw_row_t r = lxw_row_t(row - 1);
        if (info != infoEnd && info->first == row) {
            lxw_format* fmt = info->second.format ? formats.Get(*info->second.format, false) : nullptr;
            worksheet_set_row(ws, r, info->second.height ? *info->second.height : LXW_DEF_ROW_HEIGHT, fmt);
            ++info;
        }
        if (started < order.size() && merges[order[started]].row1 <= row) {
            while (started < order.size() && merges[order[started]].row1 <= row)
                open.push_back(order[started++]);
            std::sort(open.begin(), open.end());
        }
        for (size_t i : open)
            for (int c = merges[i].col1; c <= merges[i].col2; ++c)
                worksheet_write_blank(ws, r, lxw_col_t(c - 1), mergeFormat[i]);
        // Only now that the row holds a cell: before, libxlsxwriter still held the row above, and the merge's
        // blanks for that row would have been written over its cells.
        for (size_t i : open) {
            const Area& m = merges[i];
            if (m.row2 == row)
                worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), r,
                                      lxw_col_t(m.col2 - 1), "", mergeFormat[i]);
        }
        std::erase_if(open, [&](size_t i) { return merges[i].row2 <= row; });
        for (; cell != cells.end() && cell->first.first == row; ++cell) {
            const lxw_error e = WriteCell(ws, formats, sheet, row, cell->first.second, cell->second, save);
            if (e != LXW_NO_ERROR)
                return QString("cell %1: %2").arg(CellName(row, cell->first.second), lxw_strerror(e));
        }
    }
}

QString TemporaryFolderFault() {
    return "the folder for temporary files, " + QDir::toNativeSeparators(QDir::tempPath()) +
           ", cannot be written or is full";
}

QString WriteSheet(lxw_workbook* book, FileFormats& formats, const Worksheet& sheet, SaveState& save) {
    const QByteArray name = sheet.Name().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    if (!ws) {
        const QString why = "the sheet \"" + sheet.Name() + "\" could not be added";
        // A sheet's rows are kept in a temporary file, made with the sheet.
        return workbook_validate_sheet_name(book, name.constData()) == LXW_NO_ERROR
                   ? why + ": " + TemporaryFolderFault()
                   : why;
    }
    if (sheet.StandardHeight()) worksheet_set_default_row(ws, *sheet.StandardHeight(), LXW_FALSE);
    for (const auto& [col, info] : sheet.ColumnMap()) {
        lxw_format* fmt = info.format ? formats.Get(*info.format, false) : nullptr;
        worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1),
                             info.width ? *info.width : LXW_DEF_COL_WIDTH, fmt);
    }
    if (QString why = WriteRows(ws, formats, sheet, save); !why.isEmpty()) return why;
    // libxlsxwriter does not check its writes to that file: a full disk would cut the sheet short unsaid.
    FILE* rows = ws->optimize_tmpfile;
    if (!rows || fflush(rows) != 0 || ferror(rows))
        return "the sheet \"" + sheet.Name() + "\" could not be written: " + TemporaryFolderFault();
    save.rowBytes.push_back(ftell(rows));
    WriteSetup(ws, sheet.GetPageSetup());
    if (!sheet.PageBreaks().empty()) {
        std::vector<lxw_row_t> breaks;
        for (int b : sheet.PageBreaks())
            breaks.push_back(lxw_row_t(b));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    return {};
}

// While it lives this thread writes numbers with printf in the C form: libxlsxwriter writes values, widths
// and heights so, and the file format knows only "." without grouping, whatever the user's locale.
class CNumbersInThisThread {
public:
    CNumbersInThisThread() {
        if (locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            c_ = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!c_) freelocale(base);
        }
        if (c_) before_ = uselocale(c_);
    }
    ~CNumbersInThisThread() {
        if (!c_) return;
        uselocale(before_);
        freelocale(c_);
    }
    CNumbersInThisThread(const CNumbersInThisThread&) = delete;
    CNumbersInThisThread& operator=(const CNumbersInThisThread&) = delete;

private:
    locale_t c_ = nullptr;
    locale_t before_ = nullptr;
};

// Whether each sheet's part of the written file holds at least its rows: libxlsxwriter copies them through
// further temporary files without checking the writes.
bool SheetsWhole(const QString& path, const std::vector<long>& rowBytes) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) return false;
    bool whole = true;
    for (size_t i = 0; i < rowBytes.size() && whole; ++i) {
        zip_stat_t st;
        const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml";
        whole = zip_stat(zip, part.constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
                st.size >= zip_uint64_t(std::max(rowBytes[i], 0L));
    }
    zip_discard(zip);
    return whole;
}

} // namespace

bool Workbook::SaveAs(const QString& path, QString* error, QString* note) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    try {
        for (const auto& s : sheets_)
            s->CheckPageSetup();
    } catch (const ExcelError& e) {
        return fail(e.Reason());
    }
    const CNumbersInThisThread cNumbers;
    lxw_workbook_options options{};
    // Rows go to a temporary file as they are written, so that libxlsxwriter keeps no copy of the cells.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book) return fail("the workbook could not be made");
    FileFormats formats(book);
    // The formulas' values are let go before the file is closed, when libxlsxwriter takes the most memory;
    // what the writing found is kept.
    QStringList problems;
    size_t cuts = 0;
    QString firstCut, why;
    std::vector<long> rowBytes;
    {
        SaveState save(*this);
        for (const auto& s : sheets_) {
            why = WriteSheet(book, formats, *s, save);
            if (!why.isEmpty()) break;
        }
        problems = save.formulas.Problems();
        cuts = save.cut.size();
        firstCut = save.firstCut;
        rowBytes = std::move(save.rowBytes);
    }
    if (why.isEmpty() && active_) {
        lxw_worksheet* ws = workbook_get_worksheet_by_name(book, active_->Name().toUtf8().constData());
        if (ws) worksheet_activate(ws);
    }
    const lxw_error e = workbook_close(book);
    if (!why.isEmpty()) return fail(why);
    if (e != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(e)));
    if (!SheetsWhole(path, rowBytes))
        return fail("the workbook was written incomplete: " + TemporaryFolderFault());
    // The program writes only formulas it can compute: one it cannot is its own fault, said where it shows.
    for (const QString& problem : problems)
        qWarning("formula not computed: %s", qUtf8Printable(problem));
    if (note && cuts > 0)
        *note = cuts == 1
                    ? "The text of cell " + firstCut +
                          " was longer than a cell holds and was cut to 32,767 characters."
                    : QString("The texts of %1 cells (the first, cell %2) were longer than a cell holds "
                              "and were cut to 32,767 characters.")
                          .arg(cuts)
                          .arg(firstCut);
    return true;
}

} // namespace excel
