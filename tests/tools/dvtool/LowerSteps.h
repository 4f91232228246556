#pragma once
// The steps of `dvtool lower` on a lower grid, for the commands that show a lower grid first.

#include <QString>
#include <QTextStream>

class BillOpenHost;
class HeadlessLowerGrid;

namespace dvtool {

// One step: show, top, up, join, totals, bill:CODE, down:CODE, add:CODE, dbl:CODE or drop:CODE. 0, or 1 (no
// such row) or 2 (no such step) with the reason on `err`.
int RunLowerStep(HeadlessLowerGrid& lower, const QString& step, QTextStream& out, QTextStream& err);

// The bill's rows as CODE<TAB>LEVEL<TAB>DESCRIPTION, then "current CODE".
void PrintBill(BillOpenHost& bill, QTextStream& out);

} // namespace dvtool
