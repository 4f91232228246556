#pragma once
// The parts of the page engine that need no run: amounts split for the two-column money layout.

#include <QString>
#include <QVariant>

// `cost` becomes its "Fixed" text (the number 0 for an empty one); `pounds` its whole units with the
// amount's sign, also for an amount between -1 and 0 (a negative zero, so that the sign is not lost);
// `pence` its hundredths, never negative, a number that can carry a tiny floating-point error (callers
// format it with "00").
void convert_cost(QVariant& cost, QVariant& pounds, QVariant& pence);
// Whole units as the money layout prints them ("###,###,##0"); a negative zero keeps its minus sign.
QString PoundsText(const QVariant& pounds);

// What changes the page after a row printed down to `y`: the overflow (y past the page bottom), or the
// keep-with-next rule (the block `dist` down to the next quantity line would cross the bottom, the page is
// more than 0.55 full and the block is under half a page); a Null `dist` (no quantity line follows) counts 0.
enum class PageRule { None, Overflow, KeepWithNext };
PageRule PageRuleAfterRow(double y, const QVariant& dist, double pageBottom);
