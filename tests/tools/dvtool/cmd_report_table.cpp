// The report work table: the current bill copied into DVPT and sorted, and the sections of its rows.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

namespace {

// A null field and an empty one both come out as empty text, so the printed row does not tell them
// apart.
QString Field(const jet::RecordsetPtr& rs, const char* name) {
    return rs->Value(QString::fromLatin1(name)).toString();
}

} // namespace

DV_COMMAND(report_table, "report-table BILL CONFIG [prices] [cancel] [BILLSQL]",
           "copies BILL (the current bill) into DVPT of CONFIG and sorts it, BILLSQL standing for the bill's "
           "query, prices ticking \"Include Prices\", cancel answering the warnings with Cancel; prints "
           "\"warning<TAB>TEXT\" per warning, \"aborted\" after a Cancel, \"rows N\" and each row: ItemID, "
           "Primary Code, Description, Quantity, Actual Quantity, Units") {
    if (args.size() < 2) {
        err << "usage: dvtool report-table BILL CONFIG [prices] [cancel] [BILLSQL]\n";
        return 2;
    }
    bool prices = false;
    bool cancel = false;
    QString billSql;
    // The words may come in any order. Whatever is neither "prices" nor "cancel" is taken as the
    // query, and a later one replaces an earlier one, so a misspelt option ends up as BILLSQL.
    for (const QString& a : args.mid(2)) {
        if (a == QLatin1String("prices"))
            prices = true;
        else if (a == QLatin1String("cancel"))
            cancel = true;
        else
            billSql = a;
    }
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], args[1], err)) return 1;
    // Set after the bill is opened and before CreateDVPT, so that the copy finds this query in the
    // global.
    if (!billSql.isEmpty()) BillSql = billSql;
    // The flag is a global, so it is cleared to keep an earlier state out of this run.
    WarningsPending = false;
    int rc = 0;
    SortOutcome sorted = SortOutcome::Sorted;
    {
        // The warnings go to the normal output here because they are part of what this command
        // prints; report-sections sends them to the error stream.
        dvtool::WarningsAnswer answer(out, cancel);
        rc = CreateDVPT(bill.ID());
        if (rc == 0) sorted = SortData(prices);
    }
    if (rc == 0) {
        // A cancelled sort is not a failure: "aborted" is printed, the rows follow in the order
        // they have by then, and the exit code stays 0.
        if (sorted == SortOutcome::Cancelled) out << "aborted\n";
        const jet::RecordsetPtr rs = ReportRecordset;
        // The rows are gathered first because their number is printed ahead of them.
        QStringList rows;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows << QStringList{Field(rs, "ItemID"),   Field(rs, "Primary Code"),    Field(rs, "Description"),
                                Field(rs, "Quantity"), Field(rs, "Actual Quantity"), Field(rs, "Units")}
                        .join(u'\t');
        out << "rows " << rows.size() << "\n";
        for (const QString& r : rows)
            out << r << "\n";
    }
    ReportRecordset.reset();
    bill.Close();
    return rc == 0 ? 0 : 1;
}

DV_COMMAND(report_sections, "report-sections BILL CONFIG [NAME=VALUE ...]",
           "copies and sorts BILL as report-table does, with the dialog's values of BILL changed by each "
           "NAME=VALUE; prints per row the section names and references of sort levels 1 and 2, then "
           "\"end\" with the names at the end of the rows") {
    if (args.size() < 2) {
        err << "usage: dvtool report-sections BILL CONFIG [NAME=VALUE ...]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], args[1], err)) return 1;
    // The dialog's values are applied to the run before the table is made, as the sort below takes
    // chkIncludePrices from them. The same run then works out the sections of the sorted rows.
    ReportRunState run;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, args.mid(2), run.EditOptions().Dialog, err)) return 2;
    WarningsPending = false;
    int rc = 0;
    {
        dvtool::WarningsAnswer answer(err, false);
        rc = CreateDVPT(bill.ID());
        if (rc == 0) SortData(run.Options().Dialog.Checked(QStringLiteral("chkIncludePrices")));
    }
    if (rc == 0) {
        const jet::RecordsetPtr rs = ReportRecordset;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            // Level 1 is asked before level 2, and both before the references are read, so that
            // the printed SectionRefs belong to this row.
            const QString name1 = run.fnGetCurrentSection(1);
            const QString name2 = run.fnGetCurrentSection(2);
            out << name1 << "\t" << run.SectionRefs[1] << "\t" << name2 << "\t" << run.SectionRefs[2] << "\n";
        }
        // The recordset now stands past its last row, and the same two questions are asked there.
        // Keeping the first answer in a variable fixes the order, level 1 before level 2, as in
        // the loop.
        const QString end1 = run.fnGetCurrentSection(1);
        out << "end\t" << end1 << "\t" << run.fnGetCurrentSection(2) << "\n";
    }
    ReportRecordset.reset();
    bill.Close();
    return rc == 0 ? 0 : 1;
}
