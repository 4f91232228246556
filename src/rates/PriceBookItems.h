#pragma once
// The price book's item drill-down, without its window: one list that shows a level at a time of the book's
// item table tblMainData — its first categories (level 0), the second and third under the chosen ones
// (levels 1 and 2), then the items under all three (level 3). Going down from level 3 asks for the current
// item to be added to the rate as a line. A book without tblMainData shows an empty list.

#include "platform/jet/Jet.h"

#include <QString>
#include <functional>

class PriceBookItems {
public:
    static constexpr int kItemLevel = 3; // the level that lists the items
    static constexpr int kAddLevel = 4;  // reached by going down from an item

    // The library item list, read-only on PriceBookConnection; nullptr while the book has no tblMainData or
    // after a failed read.
    jet::RecordsetPtr list;
    // Told each time the list was read anew (or emptied), so that the window's grid follows it.
    std::function<void()> Opened;

    int Level() const { return level_; }
    // The category chosen at level `level` (0 to 2); empty text when none is.
    QString Chosen(int level) const { return chosen_[level]; }

    // Reads the list of the current level. A failed read is reported and leaves the list empty. 0 or the
    // error number.
    int LoadLibraryLevel();
    // Goes one level down from the list's current row: below the item level the row's text becomes the
    // chosen category and the next level is read; from the item level the level becomes 4 and true is
    // returned — the caller then adds the current item as a line.
    bool LibraryDrillDown();
    // Back to the first level with no categories chosen.
    void LibraryTopLevel();
    // One level up; at the first level already, nothing is read.
    void LibraryLevelUp();

    // The statement of a level; the chosen categories are bound in order.
    static QString Statement(int level);

private:
    int level_ = 0;
    QString chosen_[3];
};
