// Valuation and the highway-works groups without their windows.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillEvents.h"
#include "bill/BillOpen.h"
#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "tools/MMHWGroups.h"
#include "tools/Valuation.h"

DV_COMMAND(
    valuation, "valuation FILE [costplan]",
    "prints the valuation of the project FILE by its stored first sort key as SECTION<TAB>VALUE (two "
    "decimals), only level-0 rows with costplan; or the message on stderr (exit 1), also when nothing is "
    "valued or a section's value is too large to count") {
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: dvtool valuation FILE [costplan]\n";
        return 2;
    }
    HeadlessBillOpen bill;
    if (bill.Connect(args[0], false) != 0) {
        err << "cannot open " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    QList<ValuationRow> rows;
    // SortField1 is a global holding the project's stored sort key, so it is read only after
    // Connect has succeeded.
    const int rc =
        ComputeValuation(bill.conData(), SortField1, args.size() == 2 && args[1] == "costplan", &rows);
    // The two results with a message of their own are tested before the general rc != 0; in the
    // other order they would be reported with LastErrorText.
    if (rc == kValuationUnsupportedKey) {
        err << "Unable to calculate valuation. Sort by Primary code, element or location\n";
        return 1;
    }
    // The rows are used even though the valuation failed, because the message is made from them.
    if (rc == kValuationTooLarge) {
        err << ValuationNotMadeText(rows) << "\n";
        return 1;
    }
    if (rc != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    // Reached with rc 0: the calculation worked but valued nothing. That still exits with 1, and
    // the text depends on the sort key.
    if (rows.isEmpty()) {
        err << EmptyValuationText(SortField1) << "\n";
        return 1;
    }
    for (const ValuationRow& r : rows)
        out << r.section << "\t" << itemamount::Format(r.value, QStringLiteral("0.00")) << "\n";
    return 0;
}

DV_COMMAND(mmhw_path, "mmhw-path LIBPATH", "prints the highway-works groups file of the library LIBPATH") {
    if (args.size() != 1) {
        err << "usage: dvtool mmhw-path LIBPATH\n";
        return 2;
    }
    out << MMHWGroupsPath(args[0]) << "\n";
    return 0;
}

DV_COMMAND(mmhw_series, "mmhw-series CODE",
           "prints the highway-works series a bill row with the primary code CODE shows (unchanged without "
           "a \".\")") {
    if (args.size() != 1) {
        err << "usage: dvtool mmhw-series CODE\n";
        return 2;
    }
    // An empty optional means the row keeps the series it has. The test is on the optional and not
    // on its number, so a series of 0 would print as 0 and not as unchanged.
    const std::optional<qint32> series = MMHWSeriesOf(args[0], MMHWSeries);
    out << (series ? QString::number(*series) : QStringLiteral("unchanged")) << "\n";
    return 0;
}

DV_COMMAND(mmhw_insert, "mmhw-insert DESCRIPTION GROUP VARIANT",
           "prints the description with the variant put in place of the group's placeholder, or "
           "\"Group not found\"") {
    if (args.size() != 3) {
        err << "usage: dvtool mmhw-insert DESCRIPTION GROUP VARIANT\n";
        return 2;
    }
    bool found = false;
    const QString text = InsertMMHWVariant(args[0], args[1], args[2], &found);
    // The returned text is used only when found is true. Both cases exit with 0, so a calling
    // script has to compare the printed line to notice a missing group.
    out << (found ? text : QStringLiteral("Group not found")) << "\n";
    return 0;
}

DV_COMMAND(mmhw, "mmhw FILE SERIES [GROUP]",
           "prints the rows the groups window shows for SERIES (and GROUP) of the groups file FILE as "
           "SERIES<TAB>GROUP<TAB>VARIABLE") {
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: dvtool mmhw FILE SERIES [GROUP]\n";
        return 2;
    }
    QList<MMHWRow> rows;
    if (ReadMMHWGroups(args[0], &rows) != 0) {
        err << "MMHW Groups library not found: " << LastErrorText << "\n";
        return 1;
    }
    // Text that is not a number becomes series 0, and GROUP below is read in the same way.
    const qint32 series = args[1].toInt();
    // The argument count picks the filter: with three, rows must match series and group; with two,
    // the series alone.
    const QList<MMHWRow> shown =
        args.size() == 3 ? MMHWRowsOfGroup(rows, series, args[2].toInt()) : MMHWRowsOfSeries(rows, series);
    // Series and group are turned into text through toString, so a null one would leave its field
    // empty while the tabs keep the columns in place.
    for (const MMHWRow& r : shown)
        out << r.series.toString() << "\t" << r.group.toString() << "\t" << r.variable << "\n";
    return 0;
}
