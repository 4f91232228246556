#pragma once
// The money a bill's sheet shows right of the columns the import reads (its Amount column, its section,
// collection and grand totals), added up row by row, so that a total of the items above a figure is told
// from a lump sum the bill would lack: a total is counted, never entered again; anything else is named.

#include "calc/Money.h"

#include <cstddef>
#include <vector>

// A number right of the columns read: its row, column and value.
struct SheetFigure {
    int row = 0, column = 0;
    double value = 0;
};

class SheetMoney {
public:
    // An item row read, with its money as the sheet has it: its amount right of the columns, or its
    // quantity × rate where it has none.
    void AddItem(double amount);
    // A row that is no item but holds a text or a figure: the end of the block of items above it, and the
    // start of the next.
    void AddBreak(int row, std::vector<SheetFigure> figures);
    // Whether `figure`, on the item row read next, is the total of the items above it: of those since the
    // last break, or of the whole bill so far, two items or more (one item's figure repeated below it is a
    // lump sum as likely as a total).
    bool TotalAbove(double figure) const;
    // After the last row, the breaks' figures told apart: a figure equal to the penny to the items of a
    // block that ends at its row (since any break above it, or from the first row), to the items below it
    // up to a break (a heading that carries its section's total), to the bill so far with the figures named
    // above it, or to a total already found (a collection's line) is a total, and its row is counted in
    // `totalRows`; the others go to `others`, in the sheet's order.
    void Classify(std::vector<int>* totalRows, std::vector<SheetFigure>* others) const;

private:
    // The money of the items up to a place, in whole pence and as the sheet's own sum of its figures adds
    // them (a column of unrounded amounts may sum a penny off its rounded ones), and how many.
    struct Sums {
        itemamount::Money pence;
        long double raw = 0;
        int items = 0;
    };
    struct Break {
        int row = 0;
        size_t items = 0; // the items above it: its place among the sums
        std::vector<SheetFigure> figures;
    };
    static bool Adds(const Sums& to, const Sums& from, itemamount::Money figure);
    bool Backward(size_t at, itemamount::Money figure, const Sums& named) const;
    bool Forward(size_t at, itemamount::Money figure) const;

    std::vector<Sums> sums_ = {Sums{}}; // after each item, from none
    std::vector<Break> breaks_;
};
