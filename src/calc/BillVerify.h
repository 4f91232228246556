#pragma once
// The bill window's own calculation commands: item quantities set from their dimension totals, and every
// timesing of the project multiplied by a number. Both work on the bill's connection (conData) and trap
// nothing: a failure returns its number, `err` says what failed, and the project is left as it was.

#include "calc/BillContext.h"
#include "calc/Lib1.h"

#include <QString>

// Sets Quantity and Actual Quantity (Quantity / 100 in "%") of every item that has a complete dimension row
// from its dimension total rounded by its unit. LastDbResult holds the result of opening the totals; when
// they cannot be opened, nothing is written and that result is returned.
int VerifyCalculated(BillContext& bill, CalcError* err = nullptr);

// Multiplies the timesing of every dimension row by `multiple`, re-evaluates it and sets each item's
// Quantity from its new total: a whole number, or two decimals in the unit "t".
int MulitpleDims(BillContext& bill, const QString& multiple, CalcError* err = nullptr);
