#pragma once
// The lists the closing messages of the imports and exports name: the first few items, then how many more.

#include <QString>
#include <QStringList>
#include <vector>

namespace namedlist {

// "and 4 more": what a list says of the items it does not name.
QString AndMore(qsizetype more);

// `shown` joined by `separator`, then "and N more" when `more` is above 0: on a line of its own after items
// on lines of their own ("\n"), otherwise after a blank ("A5, A7 and 3 more").
QString WithMore(const QStringList& shown, const QString& separator, qsizetype more);

// The first `named` of `items` so, then how many more.
QString FirstNamed(const QStringList& items, qsizetype named, const QString& separator);

// A cell's text as a message shows it: whole when short, else its first 40 characters and "…" (a cell may
// hold 32,767 characters).
QString TextStart(const QString& text);
// The same in double quotes, on one line.
QString Quoted(const QString& cell);

// "Row 7", or "Rows 41 to 44, 46, 48 to 50": the rows (ascending) in runs, the first twelve runs named, then
// how many more rows.
QString RowList(const std::vector<int>& rows);

} // namespace namedlist
