#pragma once
// The grid procedures the windows share: column layouts kept in the configuration folder's layout file
// "tables.def" (one per grid, named form + "-" + grid), the standard look, and a requery that puts the user
// back on the same item.

#include "platform/jet/Jet.h"

#include <QString>
#include <functional>

namespace grid {
class Grid;
}

// The layout file: ConfigFolder + "tables.def".
QString GridLayoutFile();
// The grid's layout name: the name of the window it sits on, "-", the grid's name.
QString GridLayoutName(const grid::Grid* g);
// Saves the grid's layout; a grid with fewer than 3 columns is never saved. Failures are ignored.
void SaveGridLayout(grid::Grid* g);
// Loads the grid's saved layout: 0 loaded, 1 when there is none (no file, or no layout of that name); any
// other failure is shown with ShowErrBox and gives 0.
int LoadGridLayout(grid::Grid* g);
// The standard look: white cells, white on blue while a cell is edited, white on black for selected rows,
// Arial 10.
void ApplyGridStyle(grid::Grid* g);
// Requeries the grid's recordset and puts the same item (column "ItemID") back at its place on the screen,
// with "Description" as the current column.
void RequeryKeepPosition(const jet::RecordsetPtr& rs, grid::Grid* g);
// Runs `start` as each key press reaches the grid (not a cell being typed in), before the grid handles it: a
// gesture of the user's begins there. A click's press and release are one gesture, and are left alone.
void OnGestureStart(grid::Grid* g, std::function<void()> start);
