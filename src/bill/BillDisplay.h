#pragma once
// The net total figure under the bill grid, read without the window.

#include "calc/Money.h"

#include <QString>
#include <QVariant>
#include <optional>

struct BillData;

// The net total label's caption as money: a "-" for a negative total, BillCurrency, then its size formatted
// "#,###,##0.00" from its pence, every digit shown ("£0.48", "-£36.00"); "£0.00" when there is no total, and
// "Total too large" for a total too large to add to the penny.
QString NetTotalCaption(const std::optional<itemamount::Money>& total);

// UpdateStatusBar's reading of the total: RsGtotal re-read when the file changed since it was read (opened
// by SetRsTotal when it is not), and the items' amounts as the printed bill rounds them added up in whole
// pence. Nothing when no item has a quantity and a rate.
std::optional<itemamount::Money> ReadNetTotal(BillData& d);
