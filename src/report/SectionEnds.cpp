// The end of a section of the bill of quantities run, its collection page and the final summary.

#include "report/ReportRunState.h"

void ReportRunState::EndSort2Section() {}

void ReportRunState::EndSort1Section() {}

void ReportRunState::SectionCollection(std::vector<std::shared_ptr<clsSection>>& sections) {
    Q_UNUSED(sections);
}

void ReportRunState::MainCollection() {}
