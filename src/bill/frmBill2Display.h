#pragma once
// What the bill grid shows beyond the stored columns: the computed columns (by caption), the row styles, the
// default column layout and the net total figure under the grid (bill/BillDisplay.h).

#include "bill/BillDisplay.h"
#include "bill/BillFormulas.h"
#include "platform/grid/Grid.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct BillData;

// The default layout of the bill grid on a window `formWidth` twips wide: every column hidden but Primary
// Code, Description, Quantity, Units, Net Rate and "Net Total", shown in that order with the widths 2160,
// 8235, 765, 690, 1065 and 1065 scaled by formWidth / 14805; rows 570 twips high.
void LayOutDefaultBillColumns(grid::Grid* g, double formWidth);

// The style of a bill row: a measured item (Units not empty) takes the level-4 font whatever its level, and
// the marked colour when Marked is true; any other row takes the font of its own Level (none outside 0 to
// 5) and never the marked colour. Font name, size, bold and underline only: italic is the grid's own.
grid::Style BillRowStyle(const QVariant& units, const QVariant& level, const QVariant& marked,
                         const LevelFonts& fonts);
