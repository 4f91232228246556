#pragma once
// The net total figure under the bill grid, read without the window.

#include <QString>
#include <QVariant>

struct BillData;

// The net total label's caption: BillCurrency followed by the total formatted "#,###,###.00"; the currency
// symbol alone when there is no total.
QString NetTotalCaption(const QVariant& uMax);

// UpdateStatusBar's reading of the total: RsGtotal re-read (opened by SetRsTotal when it is not), and the
// items' amounts as the printed bill rounds them added up. Null when no item has a quantity and a rate.
QVariant ReadNetTotal(BillData& d);
