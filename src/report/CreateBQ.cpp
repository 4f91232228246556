// The bill of quantities run: the order in which a run lays out its pages, sections and outputs.

#include "report/ReportRunState.h"

void ReportRunState::CreateBQ() {}
