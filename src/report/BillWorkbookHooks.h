#pragma once
// The formatted bill workbook's steps inside a report run: its section sheets, page totals, page breaks and
// page fill, and the collection page's rows. The workbook code sits above the report and installs them at
// start-up; without them a run that asks for the workbook stops at its set-up.
//
// Failures: NewSectionSheet gives 1 for any failure. PageTotal, PageBreak and FillPage let a failure of the
// workbook out as an excel::ExcelError (number 1004 for the workbook's refusal), which the caller hands to
// the run's error handling. The collection's three steps pass over their own failures, step by step.

#include <QString>
#include <functional>

class ReportRunState;
class clsSection;

struct BillWorkbookHooks {
    // A new section sheet named from `name`, made the last sheet; 1 when it was not made, else 0.
    std::function<int(ReportRunState&, const QString& name)> NewSectionSheet;
    // The page's "To Collection" row and the page break below it.
    std::function<void(ReportRunState&)> PageTotal;
    std::function<void(ReportRunState&)> PageBreak;
    // Fills the current workbook page to its height.
    std::function<void(ReportRunState&)> FillPage;
    // The collection page: after its heading, after each line (`position` in Pages or, while sub-sections
    // are listed, in Sort2Sections, from 1), and at its close (the record's position in its collection).
    std::function<void(ReportRunState&)> CollectionHeading;
    std::function<void(ReportRunState&, const QString& text, int position)> CollectionLine;
    std::function<void(ReportRunState&, clsSection& record, int position)> CollectionClose;

    bool Installed() const { return bool(NewSectionSheet); }
};

// Installs the hooks (all of them, or none with a default-made value); returns those installed before.
BillWorkbookHooks SetBillWorkbookHooks(BillWorkbookHooks hooks);
const BillWorkbookHooks& GetBillWorkbookHooks();
