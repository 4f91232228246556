#pragma once
// What the bill grid shows beyond the stored columns: the computed columns (by caption), the default column
// layout and the net total figure under the grid.

#include "bill/BillFormulas.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct BillData;
namespace grid {
class Grid;
}

// The default layout of the bill grid on a window `formWidth` twips wide: every column hidden but Primary
// Code, Description, Quantity, Units, Net Rate and "Net Total", shown in that order with the widths 2160,
// 8235, 765, 690, 1065 and 1065 scaled by formWidth / 14805; rows 570 twips high.
void LayOutDefaultBillColumns(grid::Grid* g, double formWidth);

// The net total label's caption: BillCurrency followed by the total formatted "#,###,###.00"; the currency
// symbol alone when there is no total.
QString NetTotalCaption(const QVariant& uMax);

// UpdateStatusBar's reading of the total: RsGtotal re-read while its uMax is a number, otherwise rebuilt
// (SetRsTotal). The new uMax, Null when there is none.
QVariant ReadNetTotal(BillData& d);
