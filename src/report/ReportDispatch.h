#pragma once
// The report that Print runs: the report type each output option gives, and CreateReport, which brings the
// bill's calculations up to date and runs the report of that type on the run state. The dimension, resource
// and side-cast reports sit above the report: the program installs them at start-up (Service<ReportOutputs>).

#include "core/Service.h"

#include <QString>

class ReportRunState;

// The report type of an output option (the dialog's list compared exactly; "Estimate" has a type of its
// own, for which nothing is built; any other text gives the bill of quantities).
QString ReportTypeFor(const QString& outputOption);
// Whether a run of that output option takes the dialog's printer template as CurrentTemplatePath.
bool TakesTemplatePath(const QString& outputOption);

// The reports built above the report. Without them a run of one of these types says that the report is not
// part of the program.
class ReportOutputs {
public:
    virtual ~ReportOutputs() = default;
    // "Dimension" and "DimensionExcel": the dimension report of the current bill, with the run's dialog.
    virtual void DimReport(ReportRunState& run) = 0;
    // The resource workbooks (after the work table is built and sorted) and the side-cast workbook.
    virtual void ResourceDetailedExcel(ReportRunState& run) = 0;
    virtual void ResourceSimpleExcel(ReportRunState& run) = 0;
    virtual void SidecastExcel(ReportRunState& run) = 0;
};

// Runs the report of run.ReportType on the bill at `billId` (the current bill), with the dialog's values in
// run.Dialog and run.OutputOption. A failure of a step is reported, running out of memory in words
// (SayOutOfMemory); the caller closes the dialog afterwards.
void CreateReport(ReportRunState& run, const QString& billId);

// Why the current bill (else the file at `billId`) cannot be written now ("is read-only", "is on a read-only
// disk", "is in use by another program"); empty when it can. A bill that cannot be written is printed as it
// is stored: the run leaves out the steps that would write into it, the calculation check and the rebuild of
// its rate work table.
QString ReportBillUnwritable(const QString& billId = QString());
inline bool ReportBillWritable(const QString& billId = QString()) {
    return ReportBillUnwritable(billId).isEmpty();
}
// What is said of the bill (the current bill, else the file at `billId`) while another program holds it so
// that it cannot even be read: "The bill PATH is in use by another program and cannot be read now".
QString BillUnreadableText(const QString& billId);
// The path of the current bill, else `billId`: the file a message about the bill names.
QString ReportBillPath(const QString& billId);
// What is said when the rebuild of the current bill's rate work table for a report failed with a write the
// system refused (a full disk, a read-only file, another program), or on a figure of the bill that no costing
// takes (a rate line's percentage that is no number, a composite built from itself: 13 or 28, named in
// `description`): the bill, what and why, ending in a full stop; empty for any other failure.
QString RatesNotRebuiltText(int number, const QString& description);
// What is said when the rebuild for `output` ("The report") left out build-up lines whose resource the bill
// does not hold: each line of `leftOut` names a composite and the resource it lacks, then what the output
// does with their cost. Empty when nothing was left out.
QString ResourcesLeftOutText(const QStringList& leftOut, const QString& output);
