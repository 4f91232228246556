#pragma once
// The reports of this folder that the report dialog's Print runs: the dimension report (printed, or as a
// workbook) as the report's "Dimension" and "DimensionExcel" types, the resource workbooks as
// "Resource - Detailed" and "Resource - Simple", and the side-cast workbook as "Sidecast". The program
// installs one at start-up.

#include "report/ReportDispatch.h"

class ExcelReportOutputs : public ReportOutputs {
public:
    void DimReport(ReportRunState& run) override;
    void ResourceDetailedExcel(ReportRunState& run) override;
    void ResourceSimpleExcel(ReportRunState& run) override;
    void SidecastExcel(ReportRunState& run) override;
};
