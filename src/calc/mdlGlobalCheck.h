#pragma once
// The calculation check: every value the project stores beside a typed expression or rate (TimesInVal,
// the items' Quantity and Actual Quantity, NetRateVal, side-cast line results and totals) is recomputed
// and rewritten where it disagrees. Runs silently at every open, before reports and after a merge, and with
// its log in the verification window.

#include <QString>
#include <functional>

// Receives the lines of the check's log, one at a time, in order.
using CheckLog = std::function<void(const QString& line)>;

// Checks the open project on BillConnection. With `showLog` the lines go to `log` (the verification
// window's list); without it nothing is logged. A query that cannot be opened is reported through
// ReportError, any other failure through ShowErrBox; either ends the check, keeping what it wrote before.
void CheckCalculations(bool showLog, const CheckLog& log = {});

// A number as statements take it unquoted: plain decimal with "." and up to 15 significant digits, never
// an exponent (12.5 gives "12.5", 10 gives "10").
QString SqlNumber(double value);
