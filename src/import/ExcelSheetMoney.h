#pragma once
// The money a bill's sheet shows beside the columns the import reads (its Amount column, its section,
// collection and grand totals), added up row by row, so that a total of the items above a figure is told
// from a lump sum the bill would lack: a total is never entered again; a row whose words say it is a total
// is counted quietly, any other row whose figure equals a total (an allowance, a contingency) is named, and
// so is every other figure.

#include "calc/Money.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// A number beside the columns read: its row, column and value.
struct SheetFigure {
    int row = 0, column = 0;
    double value = 0;
};

// A figure that equals a total of the items although its row's words do not say total, with those words.
struct FigureLikeTotal {
    SheetFigure figure;
    QString words;
};

// The figures of the rows that are no items, told apart once the sheet is read.
struct ToldFigures {
    std::vector<int> totalRows; // rows whose words say total, or headings, whose figure is a total
    std::vector<FigureLikeTotal> likeTotals; // figures equal to a total on rows whose words do not say so
    std::vector<SheetFigure> others;         // the rest, a lump sum or a figure of the sheet's working
};

class SheetMoney {
public:
    // An item row read, with its money as the sheet has it: its amount, or its quantity × rate where it has
    // none.
    void AddItem(double amount);
    // A row that is no item but holds a text or a figure: the end of the block of items above it, and the
    // start of the next. `words` are its texts, `saysTotal` whether they say it is a total.
    void AddBreak(int row, std::vector<SheetFigure> figures, const QString& words, bool saysTotal);
    // Whether `figure`, the amount of the item row read next (one without a rate), is a total of the items
    // above it; if so the row is kept as a break whose figure is a total and ends the block above it.
    bool ItemTotal(const SheetFigure& figure, const QString& words, bool saysTotal);
    // After the last row: each break's figures told apart. A figure is a total when it equals to the penny
    // the items of a block that ends at its row (since any break above it, or from the first row; a block of
    // one item only where the row's words say total), the items below it up to a break (a heading that
    // carries its section's total, counted as one said so), the bill so far with the figures named above
    // it, or a total already found (a collection's line).
    ToldFigures Finish();

private:
    // The money of the items up to a place, in whole pence and as the sheet's own sum of its figures adds
    // them (a column of unrounded amounts may sum a penny off its rounded ones), and how many.
    struct Sums {
        itemamount::Money pence;
        long double raw = 0;
        int items = 0;
        Sums& operator+=(const Sums& other);
    };
    struct Figure {
        SheetFigure at;
        itemamount::Money money;
        bool total = false;
        bool below = false; // a total of the items below it: a heading that carries its section's total
    };
    struct Break {
        int row = 0;
        size_t items = 0; // the items above it: its place among the sums
        std::vector<Figure> figures;
        QString words;
        bool saysTotal = false;
        bool Total() const;
        // A total said so, or carried on a heading: counted without a word.
        bool Quiet() const;
    };
    static Sums One(double amount);
    static bool Adds(const Sums& to, const Sums& from, itemamount::Money figure, int fewest);
    bool Backward(size_t items, size_t above, bool saysTotal, itemamount::Money figure) const;
    void Count(const Break& b, int sign);
    void TellForward(const Sums& to, size_t reach);

    std::vector<Sums> sums_ = {Sums{}}; // after each item, from none
    std::vector<Break> breaks_;
    std::vector<size_t> open_;                // breaks with a figure not yet a total
    std::unordered_set<std::int64_t> totals_; // in pence
    Sums namedOthers_, namedLikeTotals_;      // what the rows named so far add to the sheet's own totals
};
