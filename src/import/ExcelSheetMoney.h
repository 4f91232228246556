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
#include <optional>
#include <unordered_map>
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

// A row whose figure is a total of the items on rows `first` to `last`.
struct TotalRow {
    int row = 0, first = 0, last = 0;
};

// The figures of the rows that are no items, told apart once the sheet is read.
struct ToldFigures {
    std::vector<TotalRow> totalRows; // rows whose words say total, or headings, whose figure is a total
    std::vector<FigureLikeTotal> likeTotals; // figures equal to a total on rows whose words do not say so
    std::vector<SheetFigure> others;         // the rest, a lump sum or a figure of the sheet's working
};

class SheetMoney {
public:
    // An item row read, with its money as the sheet has it: its amount, or its quantity × rate where it has
    // none; `code` is its own code, if any.
    void AddItem(int row, double amount, const QString& code = {});
    // A row that is no item but holds a text or a figure. A heading (`saysTotal` false) ends the blocks of
    // the headings above it of its level or deeper: `code` is its own code, if any, whose dotted parts tell
    // its level. `words` are its texts, `saysTotal` whether they say it is a total.
    void AddBreak(int row, std::vector<SheetFigure> figures, const QString& words, bool saysTotal,
                  const QString& code = {});
    // Whether `figure`, the amount of the item row read next, on a row whose words say total, is the total
    // of the block it closes; if so the row is kept as a break whose figure is a total. An item whose words
    // do not say total is an item, whatever total its figure equals.
    bool ItemTotal(const SheetFigure& figure, const QString& words);
    // Whether `value`, on a row whose words say total, is the total of the block the row closes.
    bool ClosesBlock(double value) const;
    // After the last row: each break's figures told apart. A figure is a total when it equals to the penny
    // the items of a block that ends at its row (since any break above it, or from the first row; a block of
    // one item only where the row's words say total), the bill so far with the figures named above it, or
    // the items of its own heading (below it up to the next heading of its level). A figure equal to a
    // total found elsewhere is named, never counted quietly.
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
    // The items a total adds, by their places among the sums (`from` exclusive, `to` inclusive).
    struct Span {
        size_t from = 0, to = 0;
        bool elsewhere = false; // equal only to a total found elsewhere in the bill
    };
    struct Figure {
        SheetFigure at;
        itemamount::Money money;
        bool total = false;
        bool below = false; // a total of the items below it: a heading that carries its section's total
        Span span;
    };
    struct Break {
        int row = 0;
        size_t items = 0; // the items above it: its place among the sums
        std::vector<Figure> figures;
        QString words;
        bool saysTotal = false;
        int level = 0; // the dotted parts of its code; 0 for none
        QString code;
        bool Total() const;
        // A total said so, or carried on a heading: counted without a word.
        bool Quiet() const;
    };
    static Sums One(double amount);
    static bool Adds(const Sums& to, const Sums& from, itemamount::Money figure, int fewest);
    std::optional<Span> Backward(size_t items, size_t above, bool saysTotal, itemamount::Money figure,
                                 bool elsewhere) const;
    void Count(const Break& b, int sign);
    enum class Closing { ByHeading, ByItem, Last };
    void CloseHeadings(const QString& code, Closing closing);
    TotalRow Rows(const Span& span, int row) const;

    std::vector<Sums> sums_ = {Sums{}}; // after each item, from none
    std::vector<int> itemRows_;         // the row of each item, in the order of the sums
    std::vector<Break> breaks_;
    std::vector<size_t> open_;                      // breaks with a figure not yet a total
    std::unordered_map<std::int64_t, Span> totals_; // in pence
    Sums namedOthers_, namedLikeTotals_; // what the rows named so far add to the sheet's own totals
};
