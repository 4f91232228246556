// The Excel library import.

#include "DvTool.h"
#include "import/ExcelLibraryImport.h"

// Hands the two paths to xllib::ImportXLlib and gathers each row it reports through a callback. A
// wrong argument count exits with 2, a failed import with 1.
DV_COMMAND(
    import_xllib, "import-xllib BOOK OUT.dvl",
    "imports worksheet 1 of the workbook BOOK into a new description library OUT.dvl and prints each row "
    "written (code, use, level, description, units, tab-separated), then \"imported\" and the count, then "
    "\"note\" and each note naming odd rows") {
    if (args.size() != 2) {
        err << "usage: dvtool import-xllib BOOK OUT.dvl\n";
        return 2;
    }
    // Rows are held until the outcome is known, so a failed import prints its description on err
    // and leaves no rows on out.
    QStringList lines;
    const xllib::ImportOutcome o = xllib::ImportXLlib(args[0], args[1], {}, [&](const xllib::LibraryRow& r) {
        lines << QStringList{r.code, r.use, QString::number(r.level), r.description, r.units}.join('\t');
    });
    if (!o.ok) {
        err << o.description << "\n";
        return 1;
    }
    for (const QString& line : lines)
        out << line << "\n";
    out << "imported\t" << o.count << "\n";
    for (const QString& note : o.notes)
        out << "note\t" << note << "\n";
    return 0;
}
