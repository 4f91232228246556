#pragma once
// The net total figure under the bill grid, read without the window.

#include <QString>
#include <QVariant>

struct BillData;

// The net total label's caption as money: a "-" for a negative total, BillCurrency, then its size formatted
// "#,###,##0.00" ("£0.48", "-£36.00"); "£0.00" when there is no total.
QString NetTotalCaption(const QVariant& uMax);

// UpdateStatusBar's reading of the total: RsGtotal re-read (opened by SetRsTotal when it is not), and the
// items' amounts as the printed bill rounds them added up. Null when no item has a quantity and a rate.
QVariant ReadNetTotal(BillData& d);
