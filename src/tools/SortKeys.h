#pragma once
// The three sort keys of the open bill as the "Sort by" dialog takes them, without the dialog: the entries
// it offers, the coupling of the second key to the first, and Sort, which takes only those entries.

#include <QString>
#include <QStringList>

// The entries of each of the three combos, in the dialog's order ("None" last).
const QStringList& SortKeyChoices();

// The second combo's text once the first shows `first`: "None" after "Primary Code", otherwise as it was.
QString SecondKeyAfterFirst(const QString& first, const QString& second);

// Sort: each text must be one of the entries (letter case ignored); then SortField1 to SortField3 take them
// in the entries' spelling and the answer is true. Otherwise "<text> is not a column the bill can be sorted
// by" is shown for the first text refused, no key changes and the answer is false.
bool TakeSortKeys(const QString& first, const QString& second, const QString& third);
