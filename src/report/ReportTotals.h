#pragma once
// The running sums of a report run: the page's money columns and gross figure, printed at its foot, and the
// section's collection sums. Each is cleared here only, when the page or the collection it belongs to ends.
// They are added in whole pence, so that a page's printed amounts add to its printed total however large.

#include "calc/Money.h"

class ReportTotals {
public:
    using Money = itemamount::Money;
    // The money columns' totals of the page being printed.
    Money PageSum1, PageSum2, PageSum3;
    // The page's total of the amounts its "TotalGross" column printed; printed and cleared with the others.
    Money PageSumGross;
    // The section collection's totals, added up line by line.
    Money CollectionSum1, CollectionSum2, CollectionSum3;

    // A new page (or a collection page's fresh start) sums from nothing; the gross figure clears when its
    // foot is printed.
    void ClearPageSums() { PageSum1 = PageSum2 = PageSum3 = Money(); }
    void ClearPageGross() { PageSumGross = Money(); }
    void ClearCollectionSums() { CollectionSum1 = CollectionSum2 = CollectionSum3 = Money(); }
};
