#pragma once
// The bill window's link updates: dimension values copied from the rows they were anded on from, and side-
// cast totals carried into the rows that use them. Item quantities are left to the caller's verification.
// Both work on the bill's connection (conData) in one transaction: on a failure the number is returned,
// `err` says what failed, and the project is left as it was.

#include "calc/BillContext.h"
#include "calc/Lib1.h"

// Every linked column of every dimension row takes its source row's current value (by the letters of its
// LinkType: A, B or C for a dimension, D for the timesing, Q for the timesing with its sign changed). The
// bill's progress bar shows the run.
int UpdateLinks(BillContext& bill, CalcError* err = nullptr);

// Every column whose LinkType letter is O takes the total of the side cast named in LinkA to LinkD (1 for
// a side cast without a total).
int UpdateSidecasts(BillContext& bill, CalcError* err = nullptr);
