#pragma once
// The report work table DVPT: the open bill's items, as the bill window filters and sorts them, copied into
// the configuration database, where the report reads them through ReportRecordset. SortData merges runs of
// like items into their first row and lists suspicious items in the warnings window.

#include <QString>

namespace jet {
struct Error;
}

// The statement that copies the bill into DVPT of the configuration database at `configPath`, with the
// filter and order of `billSql` (what follows its first 25 characters).
QString DvptCopyStatement(const QString& configPath, const QString& billSql);
// The copy as CreateDVPT runs it: `create` makes DVPT with the bill's columns and no rows (checking the
// bill's filter and order as DvptCopyStatement would); once DVPT has its key, `fill` copies the rows that
// DvptCopyStatement copies, unsorted. A key given to a filled table makes SQLite rebuild the table, and the
// keyed table keeps its rows in key order whatever order they come in.
struct DvptSteps {
    QString create;
    QString fill;
};
DvptSteps DvptCopySteps(const QString& configPath, const QString& billSql);
// The same steps run on the configuration database's connection, reading the bill at `billPath`, so that
// they can commit together.
DvptSteps DvptCopyStepsReading(const QString& billPath, const QString& billSql);
// `billSql` reading DVPT instead of the bill's table: every table reference tblMainData becomes [DVPT];
// quoted values are left as they are.
QString DvptReportStatement(const QString& billSql);

// Copies the current bill into DVPT (dropped first), gives it its key and opens ReportRecordset over it in
// the bill's order. 0, or the number of the failure, which has been shown; the report must then stop, as
// DVPT may still hold an earlier report's rows. `ID` names the bill when none is open.
int CreateDVPT(const QString& ID);

// Walks ReportRecordset once: consecutive items that print one line (one description, level, unit and rates)
// are merged into the first of them, their quantities as the bill holds them added up, and the warnings
// found are shown. `includePrices`: items without a numeric
// rate are listed too. Unwritable when DVPT could not be written (a full disk, a read-only or held file):
// said once, and the report must then stop; Cancelled when the user chose Cancel in the warnings window.
enum class SortOutcome { Sorted, Cancelled, Unwritable };
SortOutcome SortData(bool includePrices);

// When `error` is a write to the configuration database that its disk or file refused (full, read-only,
// held by another program), the message that says so in words, naming the file, after `lead`; otherwise
// empty.
QString WorkTableUnwritable(const jet::Error& error, const QString& lead);
