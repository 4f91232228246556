#pragma once
// The formatted bill workbook's steps inside a report run: its section sheets, page totals, page breaks and
// page fill, and the collection page's rows. The workbook code sits above the report; the program installs
// it at start-up (Service<BillWorkbookSteps>). Without it a run that asks for the workbook stops at its
// set-up.
//
// Failures: NewSectionSheet gives 1 for any failure. PageTotal, PageBreak and FillPage let a failure of the
// workbook out as an excel::ExcelError (number 1004 for the workbook's refusal), which the caller hands to
// the run's error handling. The collection's three steps pass over their own failures, step by step.

#include "core/Service.h"

#include <QString>

class ReportRunState;
class clsSection;

class BillWorkbookSteps {
public:
    virtual ~BillWorkbookSteps() = default;
    // A new section sheet named from `name`, made the last sheet; 1 when it was not made, else 0.
    virtual int NewSectionSheet(ReportRunState& run, const QString& name) = 0;
    // The page's "To Collection" row and the page break below it.
    virtual void PageTotal(ReportRunState& run) = 0;
    virtual void PageBreak(ReportRunState& run) = 0;
    // Fills the current workbook page to its height.
    virtual void FillPage(ReportRunState& run) = 0;
    // The collection page: after its heading, after each line (`position` in Pages or, while sub-sections
    // are listed, in Sort2Sections, from 1), and at its close (the record's position in its collection).
    virtual void CollectionHeading(ReportRunState& run) = 0;
    virtual void CollectionLine(ReportRunState& run, const QString& text, int position) = 0;
    virtual void CollectionClose(ReportRunState& run, clsSection& record, int position) = 0;
};
