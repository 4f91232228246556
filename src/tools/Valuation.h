#pragma once
// The value of the open bill group by group, without the window: the groups of the first sort key (the
// level-0 headings for "Primary Code", else each value of Element, Location or Group) and the sum of Actual
// Quantity × Net Rate of each group's items, each rounded as the printed bill rounds it.

#include "calc/Money.h"
#include "platform/jet/Jet.h"

#include <QList>
#include <QString>

struct ValuationRow {
    QString section;
    itemamount::Money value; // added in whole pence, as the bill adds them
};

// The sort keys that have no valuation.
constexpr int kValuationUnsupportedKey = -1;
// A section's value or the bill's total too large to count: the valuation is refused (ValuationNotMadeText).
constexpr int kValuationTooLarge = -2;

// The groups in list order. An item counts in the level-0 heading whose code is the longest start of its own
// code (without regard to case); the other keys compare the whole stored value without regard to case, and
// the items without one make a group with an empty section text. With `costPlan` only level-0 rows count. 0,
// kValuationUnsupportedKey for another key, kValuationTooLarge (the rows kept) when a section's value or the
// total of the items valued is too large to count, or the error number of a failed read.
int ComputeValuation(const jet::ConnectionPtr& con, const QString& sortField1, bool costPlan,
                     QList<ValuationRow>* rows);

// What an empty valuation says: the bill has no level-0 headings (by "Primary Code") or no items.
QString EmptyValuationText(const QString& sortField1);

// What a refused valuation says, in the words a report is refused in, naming the first section of `rows`
// whose value is too large to count, or else the bill's total.
QString ValuationNotMadeText(const QList<ValuationRow>& rows);
