// The calculation check, merging another project, and carrying dimension links and side casts, on files.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "calc/BillLinks.h"
#include "calc/mdlGlobalCheck.h"
#include "calc/mdlGlobalMerge.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"

using namespace dvtool;

namespace {

// The project FILE as the current bill, with the units of the configuration database beside dvtool (when
// it is there) for the rounding of quantities.
class BillOnFile {
public:
    bool Open(const QString& path, QTextStream& err) {
        // Comes before connecting so that the units are at hand for any rounding done on this
        // bill.
        OpenUnits();
        if (bill.Connect(path) != 0) {
            err << path << ": " << LastErrorText << "\n";
            return false;
        }
        // The calculation check takes no connection argument, so the bill has to be made the
        // current one through this global.
        BillConnection = bill.conData();
        return true;
    }
    // Drops the global reference first, so that it does not keep pointing to a connection the bill
    // is closing. This also covers commands that return early.
    ~BillOnFile() {
        BillConnection.reset();
        bill.Close();
    }
    HeadlessBillOpen bill;
};

// The rows of a query, fields joined by "|", Null as an empty field.
void PrintQueryRows(const jet::ConnectionPtr& con, const QString& sql, QTextStream& out) {
    jet::RecordsetPtr rs;
    // A query that cannot be opened prints nothing and does not change the caller's exit code.
    if (OpenRecordset(rs, con, sql, true) != 0) return;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i)
            fields << rs->Value(i).toString();
        out << fields.join('|') << "\n";
    }
}

} // namespace

DV_COMMAND(check, "check FILE",
           "runs the calculation check of the project FILE with its log, corrects what disagrees and prints "
           "the log; fails when the check stopped on an error") {
    if (args.size() != 1) {
        err << "usage: dvtool check FILE\n";
        return 2;
    }
    // Declared before the bill, so it is destroyed after it and still receives messages raised
    // while the bill closes.
    EchoPrompter prompter(err);
    BillOnFile open;
    if (!open.Open(args[0], err)) return 1;
    CheckCalculations(true, [&](const QString& line) { out << line << "\n"; });
    // Success is judged by messages: if the prompter showed even one, the command fails, although
    // the log was printed.
    return prompter.Shown() == 0 ? 0 : 1;
}

DV_COMMAND(merge, "merge DEST SRC MULTIPLE [quantities]",
           "appends every item of the project SRC with its dimension rows and rate lines to the project "
           "DEST, its timesing taken MULTIPLE times (below 1: once), then runs the calculation check; prints "
           "the number of items added, and with \"quantities\" every item's code, description and "
           "quantity") {
    bool ok = false;
    const int multiple = args.value(2).toInt(&ok);
    if (args.size() < 3 || args.size() > 4 || !ok ||
        (args.size() == 4 && args[3] != QLatin1String("quantities"))) {
        err << "usage: dvtool merge DEST SRC MULTIPLE [quantities]\n";
        return 2;
    }
    EchoPrompter prompter(err);
    BillOnFile open;
    if (!open.Open(args[0], err)) return 1;
    // Runs a new query on each call, so it sees rows added in between. A failed query counts as 0.
    const auto count = [&] {
        jet::RecordsetPtr rs;
        OpenRecordset(rs, open.bill.conData(), QStringLiteral("SELECT COUNT(*) FROM tblMainData"), true);
        return rs && rs->IsOpen() ? rs->Value(0).toInt() : 0;
    };
    const int before = count();
    CalcError error;
    // The multiple is held between 1 and 32767 so that it fits the 16-bit parameter: 0 becomes 1
    // and 40000 becomes 32767. Without the bound the cast would change large numbers.
    if (FNMergeFiles(args[1], open.bill.ID(), qint16(qBound(1, multiple, 32767)), &error) != 0)
        return PrintError(error, err);
    // Runs without a log, after the merge has succeeded; the re-sort follows so that the new items
    // take their place in the bill.
    CheckCalculations(false);
    open.bill.ResortBill(0, 0);
    // Taken as the difference of two counts: 120 items before and 150 after print 30.
    out << count() - before << " items merged\n";
    if (args.size() == 4)
        PrintQueryRows(
            open.bill.conData(),
            QStringLiteral("SELECT [Primary Code], Description, Quantity FROM tblMainData ORDER BY ItemID"),
            out);
    return prompter.Shown() == 0 ? 0 : 1;
}

DV_COMMAND(links, "links FILE",
           "copies into every linked dimension row of the project FILE its source row's values; prints the "
           "linked rows (DimID|Link|LinkType|A|B|C|TimesIn|TimesInVal)") {
    if (args.size() != 1) {
        err << "usage: dvtool links FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    BillOnFile open;
    if (!open.Open(args[0], err)) return 1;
    CalcError error;
    // A nonzero result ends the command before the listing, so rows are shown only after a
    // complete update.
    if (UpdateLinks(open.bill, &error) != 0) return PrintError(error, err);
    PrintQueryRows(
        open.bill.conData(),
        QStringLiteral("SELECT DimID, Link, LinkType, A, B, C, TimesIn, TimesInVal FROM tblCalculations "
                       "WHERE Link IS NOT NULL ORDER BY DimID"),
        out);
    return 0;
}

DV_COMMAND(
    sidecasts, "sidecasts FILE",
    "writes every side cast's total into the dimension columns of the project FILE that use it; prints "
    "those rows (DimID|LinkType|A|B|C|TimesIn|TimesInVal)") {
    if (args.size() != 1) {
        err << "usage: dvtool sidecasts FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    BillOnFile open;
    if (!open.Open(args[0], err)) return 1;
    CalcError error;
    if (UpdateSidecasts(open.bill, &error) != 0) return PrintError(error, err);
    // The pattern matches an O anywhere in LinkType, since one row can have more than one linked
    // column.
    PrintQueryRows(
        open.bill.conData(),
        QStringLiteral("SELECT DimID, LinkType, A, B, C, TimesIn, TimesInVal FROM tblCalculations WHERE "
                       "LinkType LIKE '%O%' ORDER BY DimID"),
        out);
    return 0;
}
