// The markup windows without their windows: a markup summary listed, markups made into side casts, and the
// markup dimension window's And On, delete, undo and edits on a bill item.
#include "CommandHelpers.h"
#include "DimsSession.h"
#include "DvTool.h"
#include "SideCastSession.h"

#include "measure/MarkupDimensions.h"
#include "measure/MarkupSideCasts.h"

#include <optional>

using dimsdriver::Line;

namespace {

using cmdhelp::Usage;

// "3,1,2" (1-based) as 0-based rows of a list of `count`; nullopt for anything else. A list without rows
// takes any: nothing is chosen from it, as in the window.
std::optional<QList<int>> MarkupRows(const QString& text, int count) {
    // Order and repeats are kept: "3,3" gives 2,2. With three markups "5" is refused, while with
    // none it passes and adds no row, so the result is an empty list and not nullopt. An empty
    // text is refused, as its single part is not a number.
    QList<int> rows;
    for (const QString& part : text.split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok || row < 1) return std::nullopt;
        if (row > count && count > 0) return std::nullopt;
        if (row <= count) rows << row - 1;
    }
    return rows;
}

// The rows named on the command line as the window's selection: one row is the current row.
QList<int> Chosen(const QList<int>& rows) {
    // The window tells a selection from a current row. Rows 2,0 are passed as the selection with 2
    // as the current row; row 4 alone is passed as an empty selection with 4 current; no rows give
    // -1, meaning no current row.
    return ChosenMarkupRows(rows.size() >= 2 ? rows : QList<int>{}, rows.isEmpty() ? -1 : rows.first());
}

// The position in the list serves as the column number for And On and for cell edits, so the order
// must stay that of MarkupDimensions' columns. Names must match in case; others give -1.
int ColumnOf(const QString& name) {
    const char* const names[] = {"TimesIn", "A", "B", "C", "Notes"};
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(names[i])) return i;
    return -1;
}

// The markup dimension window on item CODE: the project open, the file's markups read and the item's rows
// loaded as the bill's row change loads them.
class MarkupDimsSession {
public:
    MarkupDimsSession(QTextStream& out, bool yes) : session(out, yes) {}

    bool Open(const QString& file, const QString& code, const QString& xml, QTextStream& err) {
        // The session comes first: it opens the project and puts the bill on the item, and the
        // code below reads that current row.
        if (!session.Open(file, code, err)) return false;
        // Delete, undo and edit pass no file and work with an empty markup list.
        if (!xml.isEmpty()) dims.markups = LoadMarkupFile(xml, MarkupReading::Dimensions);
        const jet::RecordsetPtr cData = session.Bill().cData();
        // An item without units is set up with 0 in place of its id, so its own rows are not asked
        // for.
        const bool measured = !cData->Value(QStringLiteral("Units")).toString().isEmpty();
        dims.FNSetupDims(measured ? session.ItemId() : 0);
        dims.AssignXdims();
        return true;
    }
    // Makes row N (1-based) of the rows grid current; false when there is none.
    bool SetRow(int n) {
        // The upper limit is the number of rows loaded, so Open must come first. Text that isn't a
        // number reaches this as 0 from toInt and is refused too.
        if (n < 1 || n > dims.rows.size()) return false;
        dims.currentRow = n - 1;
        return true;
    }
    // Also closes the session, so it has to be the last call made on it.
    void Print(QTextStream& out) {
        session.PrintRows(out);
        out << Line(QStringLiteral("status"), {dims.statusText}) << "\n";
        session.PrintQuantities(out);
        session.Close();
    }

    dimsdriver::DimsSession session;
    MarkupDimensions dims;
};

} // namespace

DV_COMMAND(
    markup_list, "markup-list XMLFILE [dims]",
    "the markup window's list of XMLFILE (with dims, the markup dimension window's): \"markup\" Subject "
    "Comments Measurement \"Meas Type\" Label per row") {
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != "dims"))
        return Usage(err, "markup-list XMLFILE [dims]");
    // Has to stay alive while the file is read, as messages from the reading go through it;
    // questions would be answered No.
    dvtool::AnsweringPrompter prompter(out, false);
    const MarkupReading reading = args.size() == 2 ? MarkupReading::Dimensions : MarkupReading::SideCasts;
    for (const MarkupRow& r : LoadMarkupFile(args[0], reading))
        out << Line(QStringLiteral("markup"), {r.Subject, r.Comments, r.Measurement, r.MeasType, r.Label})
            << "\n";
    return 0;
}

DV_COMMAND(
    markup_sidecasts, "markup-sidecasts FILE XMLFILE ROWS [overwrite=1|0]",
    "Add to Sidecasts with the list rows ROWS (1-based, comma-separated, in selection order; one row is "
    "the current row); prints the messages and the side casts by ItemID") {
    const char* usage = "markup-sidecasts FILE XMLFILE ROWS [overwrite=1|0]";
    if (args.size() < 3 || args.size() > 4 ||
        (args.size() == 4 && args[3] != "overwrite=1" && args[3] != "overwrite=0"))
        return Usage(err, usage);
    dvtool::AnsweringPrompter prompter(out, false);
    dimsdriver::Project p;
    if (!p.Open(args[0], err)) return 1;
    const QList<MarkupRow> markups = LoadMarkupFile(args[1], MarkupReading::SideCasts);
    // The file is read before ROWS is checked, because the number of markups is the upper limit
    // for a row.
    const std::optional<QList<int>> rows = MarkupRows(args[2], int(markups.size()));
    if (!rows) return Usage(err, usage);
    QList<MarkupRow> chosen;
    // The rows come back in the order the window would use, and the side casts are made in that
    // order. Indexing is within range because MarkupRows dropped what lies beyond the list.
    for (int row : Chosen(*rows))
        chosen << markups[row];
    // Overwriting is the default: leaving the option out has the effect of "overwrite=1".
    AddToSidecasts(p.Bill().conData(), chosen, args.size() < 4 || args[3] == "overwrite=1");
    dimsdriver::PrintSideCasts(out, p.Bill().conData(), QStringLiteral("ItemID"));
    return 0;
}

DV_COMMAND(
    markup_andon, "markup-andon FILE CODE XMLFILE ROWS COLUMN [overwrite=1|0] [label=1|0] [row=N] [yes|no]",
    "the markup dimension window's And On on item CODE: the list rows ROWS (as markup-sidecasts) into "
    "COLUMN (TimesIn, A, B or C), row N of the item's rows current; prints the messages, the item's rows, "
    "status, Quantity and Actual Quantity") {
    const char* usage =
        "markup-andon FILE CODE XMLFILE ROWS COLUMN [overwrite=1|0] [label=1|0] [row=N] [yes|no]";
    if (args.size() < 5) return Usage(err, usage);
    bool overwrite = true, label = true, yes = false;
    // 0 stands for "not given". The loop below accepts only positive numbers, so "row=0" and
    // "row=x" end in the usage text and can't be confused with it.
    int row = 0;
    // The options may come in any order, and of two that set the same thing the later one counts.
    for (const QString& a : args.mid(5)) {
        if (a == "overwrite=1" || a == "overwrite=0")
            overwrite = a.endsWith('1');
        else if (a == "label=1" || a == "label=0")
            label = a.endsWith('1');
        else if (a == "yes" || a == "no")
            yes = a == "yes";
        else if (a.startsWith("row=") && a.mid(4).toInt() > 0)
            row = a.mid(4).toInt();
        else
            return Usage(err, usage);
    }
    const int column = ColumnOf(args[4]);
    // Notes is a known column, number 4, but lies beyond C and is turned away here: And On fills
    // only TimesIn, A, B and C.
    if (column < 0 || column > MarkupDimensions::C) return Usage(err, usage);
    MarkupDimsSession s(out, yes);
    if (!s.Open(args[0], args[1], args[2], err)) return 1;
    const std::optional<QList<int>> rows = MarkupRows(args[3], int(s.dims.markups.size()));
    if (!rows) return Usage(err, usage);
    // Without row= the current row stays the one that loading the item chose.
    if (row > 0 && !s.SetRow(row)) {
        err << "no row " << row << "\n";
        return 1;
    }
    // The column and the two tick boxes are fields of the window and not arguments, so they must
    // be set before AndOnMeasurements, which is given only the rows.
    s.dims.chosenColumn = column;
    s.dims.overwrite = overwrite;
    s.dims.includeLabel = label;
    s.dims.AndOnMeasurements(Chosen(*rows));
    s.Print(out);
    return 0;
}

DV_COMMAND(markup_delete, "markup-delete FILE CODE N yes|no",
           "the markup dimension window's delete of row N of item CODE, answering its question; prints as "
           "markup-andon") {
    if (args.size() != 4 || (args[3] != "yes" && args[3] != "no"))
        return Usage(err, "markup-delete FILE CODE N yes|no");
    MarkupDimsSession s(out, args[3] == "yes");
    if (!s.Open(args[0], args[1], {}, err)) return 1;
    // DeleteCalculation takes no row; it works on the current one, so this has to succeed first.
    if (!s.SetRow(args[2].toInt())) {
        err << "no row " << args[2] << "\n";
        return 1;
    }
    s.dims.DeleteCalculation();
    s.Print(out);
    return 0;
}

DV_COMMAND(markup_undo, "markup-undo FILE CODE",
           "the markup dimension window's undo on item CODE; prints as markup-andon") {
    if (args.size() != 2) return Usage(err, "markup-undo FILE CODE");
    MarkupDimsSession s(out, false);
    if (!s.Open(args[0], args[1], {}, err)) return 1;
    // No row is chosen and nothing is deleted beforehand in this command, so the undo works from
    // what opening the item has set up.
    s.dims.UndoDeletedDim();
    s.Print(out);
    return 0;
}

DV_COMMAND(markup_edit, "markup-edit FILE CODE N COLUMN TEXT",
           "TEXT typed into column COLUMN (TimesIn, A, B, C or Notes) of row N of item CODE in the markup "
           "dimension window; prints as markup-andon") {
    const char* usage = "markup-edit FILE CODE N COLUMN TEXT";
    // Unlike And On, an edit may go to Notes, so it is enough that the name is known.
    if (args.size() != 5 || ColumnOf(args[3]) < 0) return Usage(err, usage);
    MarkupDimsSession s(out, false);
    if (!s.Open(args[0], args[1], {}, err)) return 1;
    if (!s.SetRow(args[2].toInt())) {
        err << "no row " << args[2] << "\n";
        return 1;
    }
    // SetRow has already turned the 1-based N into the 0-based currentRow that is passed on here.
    s.dims.EditCell(s.dims.currentRow, ColumnOf(args[3]), args[4]);
    s.Print(out);
    return 0;
}
