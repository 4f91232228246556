#pragma once
// The running sums of a report run: the page's money columns and gross figure, printed at its foot, and the
// section's collection sums. Each is cleared here only, when the page or the collection it belongs to ends.
// They are added in whole pence, so that a page's printed amounts add to its printed total however large.

#include "calc/Money.h"

#include <QtGlobal>

class ReportTotals {
public:
    using Money = itemamount::Money;
    // The money columns' totals of the page being printed.
    Money PageSum1, PageSum2, PageSum3;
    // The page's total of the amounts its "TotalGross" column printed; printed and cleared with the others.
    Money PageSumGross;
    // The section collection's totals, added up line by line.
    Money CollectionSum1, CollectionSum2, CollectionSum3;

    // What a spreadsheet adds again of these sums, in doubles of pounds: the sizes (in pence) of the amounts
    // added, and how many.
    double AddedPence = 0;
    qint64 Additions = 0;
    // An amount a workbook's sums add, counted for SpreadsheetAddsExactly.
    void CountAdded(Money amount) {
        if (!amount.Counts()) return;
        AddedPence += amount.Pence() < 0 ? -double(amount.Pence()) : double(amount.Pence());
        ++Additions;
    }

    // Whether every sum a spreadsheet makes of these amounts is right to the penny. Each amount held in a
    // double and each addition is off by at most 2^-53 of the figure it makes, none larger than all the
    // amounts together (A pence); the worst case of n additions, 2n + 1 roundings, stays under half a penny
    // while A × (2n + 1) < 2^52. So a few amounts of 2^46 pounds, or a thousand of 2.2 × 10^10, may add to a
    // wrong penny.
    bool SpreadsheetAddsExactly() const {
        constexpr double kHalfPennyBound = 4503599627370496.0; // 2^52
        return AddedPence * (2 * double(Additions) + 1) < kHalfPennyBound;
    }

    // A new page (or a collection page's fresh start) sums from nothing; the gross figure clears when its
    // foot is printed.
    void ClearPageSums() { PageSum1 = PageSum2 = PageSum3 = Money(); }
    void ClearPageGross() { PageSumGross = Money(); }
    void ClearCollectionSums() { CollectionSum1 = CollectionSum2 = CollectionSum3 = Money(); }
};
