#pragma once
// The markup list of both markup windows (grdFile): Subject, Comments, Measurement, Meas Type and Label of
// each markup, read only, several rows selectable in order, the current cell always in "Measurement".

#include "measure/MarkupSummary.h"

class QWidget;
namespace grid {
class Grid;
}

// The grid, made on `parent`.
grid::Grid* MakeMarkupGrid(QWidget* parent);
// Shows the markups, the first one current.
void ShowMarkups(grid::Grid* g, const QList<MarkupRow>& markups);
// The rows a command works on: the selected rows in the order they were selected, or the current row when
// fewer than two are selected; none without markups.
QList<int> ChosenMarkupRows(const grid::Grid* g);
// A markup window's place when it loads: where it was last, or, the first time, centred and a little above
// the middle of the screen.
void PlaceMarkupWindow(QWidget* window);
