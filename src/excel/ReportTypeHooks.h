#pragma once
// The reports of this folder that the report dialog's Print runs, installed into the report at start-up.

// Installs the dimension report (printed, or as a workbook) as the report's "Dimension" and
// "DimensionExcel" types, the resource workbooks as "Resource - Detailed" and
// "Resource - Simple", and the side-cast workbook as "Sidecast".
void InstallReportTypeHooks();
