#pragma once
// What the bill grid's events do that runs without the window: the sticky classification values a visited
// row fills, the highway-works series of a code and a classification value dropped on the bill.

#include "platform/jet/Jet.h"

#include <QList>
#include <QString>
#include <optional>

// Each empty sticky classification value (NewItemElement, NewItemLocation, NewItemGroup, NewItemBill,
// NewItemPlot, NewItemTrade, NewItemType, NewItemSupplier) takes the current row's field of that name;
// values already set stay.
void FillStickyValues(const jet::RecordsetPtr& cData);

// The highway-works series of a code: the whole number before its first "." times 100; 0 when that is no
// number; `current` when the hundredfold does not fit 32 bits. Nothing for a code without ".".
std::optional<qint32> MMHWSeriesOf(const QString& code, qint32 current);

// A classification value dropped on the bill: the field `column` (one of the eight classification columns)
// of every row in `selected`, in that order, or of the current row when none is selected, set to `value` and
// saved. 0, or the number of the error that stopped it (rows before it keep the value).
int SetClassificationValue(const jet::RecordsetPtr& cData, const QList<qint64>& selected,
                           const QString& column, const QString& value);

// The value that items added from now on take in the classification column `column` (NewItemElement …
// NewItemPlot); nullptr for another column.
QString* NewItemValueOf(const QString& column);
