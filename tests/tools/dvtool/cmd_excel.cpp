// Workbook commands: R1C1 formulas, writing a workbook from cell lines, dumping a workbook.

#include "DvTool.h"

#include "platform/excel/Workbook.h"
#include "platform/excel/WorkbookReader.h"

#include <QFile>

namespace {

// Empty when the edge has no line, which FormatProps takes as nothing to print.
QString EdgeName(const excel::CellFormat& f, int index) {
    return excel::LineName(f.EdgeKind(index));
}

// Lists only what differs from the defaults tested here (Arial, size 10, General, bottom aligned),
// separated by spaces. A cell with default format gives an empty string, and DumpSheet then leaves
// its format line out.
QString FormatProps(const excel::CellFormat& f) {
    QStringList p;
    if (f.bold) p << "bold";
    if (f.italic) p << "italic";
    if (f.underline) p << "underline";
    if (f.wrap) p << "wrap";
    if (f.fontName != "Arial") p << "font=" + f.fontName;
    if (f.fontSize != 10) p << "size=" + QString::number(f.fontSize);
    if (f.numberFormat != "General") p << "num=" + f.numberFormat;
    if (f.indent) p << "indent=" + QString::number(f.indent);
    // General alignment is left out; whatever is neither left nor centre prints as right.
    if (f.halign != excel::xlGeneral)
        p << QString("halign=") + (f.halign == excel::xlLeft     ? "left"
                                   : f.halign == excel::xlCenter ? "centre"
                                                                 : "right");
    if (f.valign != excel::xlBottom) p << QString("valign=") + (f.valign == excel::xlTop ? "top" : "centre");
    // The array order is the print order. It differs from the order of the index numbers, since
    // right is 10 and bottom is 9.
    const std::pair<const char*, int> edges[] = {{"left", 7},   {"top", 8},    {"right", 10},
                                                 {"bottom", 9}, {"diagup", 6}, {"diagdown", 5}};
    for (const auto& [name, index] : edges)
        if (!EdgeName(f, index).isEmpty()) p << QString(name) + "=" + EdgeName(f, index);
    return p.join(' ');
}

// Gives a formula as written and otherwise the value. A text beginning with = or an apostrophe
// gets an apostrophe in front, so the text =A1 prints as '=A1 and cannot be taken for the formula
// =A1. The value's type is tested as well, so other kinds of value are never prefixed.
QString ShownValue(const excel::Cell& cell) {
    if (!cell.formula.isEmpty()) return cell.formula;
    const QString text = excel::ValueText(cell.value);
    if (cell.value.typeId() == QMetaType::QString && (text.startsWith('=') || text.startsWith('\'')))
        return "'" + text;
    return text;
}

void DumpSheet(const excel::Worksheet& s, bool withFormat, QTextStream& out) {
    const QString n = s.Name();
    for (const auto& [key, cell] : s.CellMap())
        if (cell.HasContent())
            out << n << "\t" << excel::CellName(key.first, key.second) << "\t" << ShownValue(cell) << "\n";
    if (!withFormat) return;
    // A second pass over all the cells, without the HasContent test, so that blank cells carrying
    // a format are listed too.
    for (const auto& [key, cell] : s.CellMap()) {
        const QString props = FormatProps(cell.Format());
        if (!props.isEmpty())
            out << n << "\t" << excel::CellName(key.first, key.second) << "\tformat\t" << props << "\n";
    }
    // Heights, and widths below, are optional values: rows and columns without one of their own
    // print nothing.
    for (const auto& [row, info] : s.RowMap())
        if (info.height) out << n << "\trow\t" << row << "\t" << *info.height << "\n";
    for (const auto& [col, info] : s.ColumnMap())
        if (info.width) out << n << "\tcol\t" << excel::ColumnLetters(col) << "\t" << *info.width << "\n";
    for (const auto& m : s.Merges())
        out << n << "\tmerge\t" << excel::CellName(m.row1, m.col1) << ":" << excel::CellName(m.row2, m.col2)
            << "\n";
    for (int b : s.PageBreaks())
        out << n << "\tbreak\t" << b << "\n";
    const auto& ps = s.GetPageSetup();
    QStringList margins;
    // Margins are held in points, 72 to the inch, and printed in inches: 54 gives 0.75.
    for (double m :
         {ps.leftMargin, ps.rightMargin, ps.topMargin, ps.bottomMargin, ps.headerMargin, ps.footerMargin})
        margins << QString::number(m / 72, 'g', 4);
    out << n << "\tsetup\t" << (ps.orientation == excel::xlLandscape ? "landscape" : "portrait") << "\t"
        << margins.join(' ') << "\n";
    out << n << "\theader\t" << ps.HeaderText() << "\n";
    out << n << "\tfooter\t" << ps.FooterText() << "\n";
}

} // namespace

DV_COMMAND(r1c1, "r1c1 CELL FORMULA", "prints the A1 form of an R1C1 formula written to CELL") {
    const excel::Area a = args.size() == 2 ? excel::ParseArea(args[0]) : excel::Area{};
    if (!a.IsValid()) {
        err << "r1c1: give a cell and a formula\n";
        return 2;
    }
    // Relative parts are counted from the given cell: =RC[-1] written to B2 gives =A2.
    out << excel::R1C1ToA1(args[1], a.row1, a.col1) << "\n";
    return 0;
}

DV_COMMAND(
    xl_make, "xl-make OUT.xlsx < CELLS",
    "writes a workbook from lines [SHEET!]CELL<TAB>VALUE (number, =formula, 'text, date:YYYY-MM-DD, text)") {
    if (args.size() != 1) {
        err << "xl-make: give the workbook to write\n";
        return 2;
    }
    excel::Workbook book;
    // The first sheet must exist before any line is read, because a line without a sheet name goes
    // to Sheet(1).
    book.AppendSheet("Sheet1");
    QTextStream in(stdin);
    try {
        for (QString line; in.readLineInto(&line);) {
            if (line.trimmed().isEmpty()) continue;
            // The first tab ends the cell name and later tabs stay in the value. A line without a
            // tab names a cell with an empty value.
            const int tab = line.indexOf('\t');
            QString cellName = tab < 0 ? line : line.left(tab);
            const QString value = tab < 0 ? QString() : line.mid(tab + 1);
            excel::Worksheet* sheet = book.Sheet(1);
            // The last exclamation mark separates the sheet from the cell, so a sheet name may
            // contain one: A!B!C3 is cell C3 of sheet A!B.
            if (const int bang = cellName.lastIndexOf('!'); bang >= 0) {
                const QString name = cellName.left(bang);
                sheet = book.Sheet(name);
                if (!sheet) {
                    // A sheet is made when a line first names it, so new sheets follow the order
                    // of the input; later lines find it by that name.
                    sheet = book.AppendSheet("Sheet");
                    sheet->SetName(name);
                }
                cellName = cellName.mid(bang + 1);
            }
            excel::Range cell = sheet->GetRange(cellName);
            // Just the date and formula prefixes are told apart here. Numbers and texts with a
            // leading apostrophe go to SetValue as the string that was read.
            if (value.startsWith("date:"))
                cell.SetValue(QDate::fromString(value.mid(5), "yyyy-MM-dd"));
            else if (value.startsWith('='))
                cell.SetFormula(value);
            else
                cell.SetValue(value);
        }
    } catch (const excel::ExcelError& e) {
        // One bad line ends the command before SaveAs, so no partly filled workbook is written.
        err << "xl-make: " << e.Reason() << "\n";
        return 1;
    }
    QString why;
    if (!book.SaveAs(args[0], &why)) {
        err << "xl-make: " << why << "\n";
        return 1;
    }
    return 0;
}

DV_COMMAND(xl_dump, "xl-dump FILE [--format]",
           "prints a workbook's cells (and with --format their formats)") {
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != "--format")) {
        err << "xl-dump: give a workbook\n";
        return 2;
    }
    QString why;
    auto book = excel::OpenWorkbook(args[0], &why);
    if (!book) {
        err << why << "\n";
        return 1;
    }
    // Sheets are counted from 1. Two arguments can only mean --format here, as the usage test let
    // no other second word through.
    for (int i = 1; i <= book->Count(); ++i)
        DumpSheet(*book->Sheet(i), args.size() == 2, out);
    return 0;
}
