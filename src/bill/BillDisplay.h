#pragma once
// The net total figure under the bill grid, read without the window.

#include <QString>
#include <QVariant>

struct BillData;

// The net total label's caption: BillCurrency followed by the total formatted "#,###,###.00"; the currency
// symbol alone when there is no total.
QString NetTotalCaption(const QVariant& uMax);

// UpdateStatusBar's reading of the total: RsGtotal re-read while its uMax is a number, otherwise rebuilt
// (SetRsTotal). The new uMax, Null when there is none.
QVariant ReadNetTotal(BillData& d);
