/*
 * Stands in for the real workbook steps by forwarding each overridden call to a function the test
 * has assigned. A test sets just the members it cares about before the run; a step left empty does
 * nothing. The run state and section are passed on by reference, so a scripted function can change
 * what the caller sees next.
 */
#pragma once
// The bill workbook's steps as a test scripts them: each step runs its function, none without one.

#include "report/BillWorkbookSteps.h"

#include <functional>

namespace reportfx {

struct WorkbookStepsFake : BillWorkbookSteps {
    std::function<int(ReportRunState&, const QString&)> newSectionSheet;
    std::function<void(ReportRunState&)> pageTotal, pageBreak, fillPage, collectionHeading;
    std::function<void(ReportRunState&, const QString&, int)> collectionLine;
    std::function<void(ReportRunState&, clsSection&, int)> collectionClose;

    // The one step with a result: without a function it returns 0.
    int NewSectionSheet(ReportRunState& r, const QString& name) override {
        return newSectionSheet ? newSectionSheet(r, name) : 0;
    }
    void PageTotal(ReportRunState& r) override { Call(pageTotal, r); }
    void PageBreak(ReportRunState& r) override { Call(pageBreak, r); }
    void FillPage(ReportRunState& r) override { Call(fillPage, r); }
    void CollectionHeading(ReportRunState& r) override { Call(collectionHeading, r); }
    void CollectionLine(ReportRunState& r, const QString& text, int i) override {
        if (collectionLine) collectionLine(r, text, i);
    }
    void CollectionClose(ReportRunState& r, clsSection& s, int i) override {
        if (collectionClose) collectionClose(r, s, i);
    }

private:
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    static void Call(const std::function<void(ReportRunState&)>& step, ReportRunState& r) {
        if (step) step(r);
    }
};

} // namespace reportfx
