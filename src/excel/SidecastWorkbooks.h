#pragma once
// Two one-sheet workbooks of the open bill, each left for the user in a new workbook: "Sidecast", every side
// cast with its calculation lines, and "Resource - Simple", every row of the report with the simple resource
// lines under each measured item. They are shown as "<project> - Sidecast" and "<project> - Resource -
// Simple".

class ReportRunState;

namespace sidecastworkbooks {

// The side casts in description order; a side cast's description and value stand on the row of its first
// line, and one without lines takes a row of its own. A query that does not open is reported.
void SidecastExcel(ReportRunState& run);

// The rows of ReportRecordset (built and sorted) in report order: code and description; a measured item (a
// unit that is neither blank nor "npu") also its quantity, unit, net rate and their product, then its
// tblSimpleRate lines. An item whose quantity or rate is no number gets their leading numbers and an empty
// total. The items' amounts are added as the bill adds them: a total whole pence cannot count refuses the
// workbook in words (nothing is written), and one too large for a spreadsheet to add is noted on it.
void ResourceSimpleExcel(ReportRunState& run);

} // namespace sidecastworkbooks
