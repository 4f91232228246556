#pragma once
// The running sums of a report run: the page's money columns and gross figure, printed at its foot, and the
// section's collection sums. Each is cleared here only, when the page or the collection it belongs to ends.

#include <QVariant>

class ReportTotals {
public:
    // The money columns' totals of the page being printed.
    QVariant PageSum1, PageSum2, PageSum3;
    // The page's total of the amounts its "TotalGross" column printed; printed and cleared with the others.
    double PageSumGross = 0;
    // The section collection's totals, added up line by line.
    double CollectionSum1 = 0, CollectionSum2 = 0, CollectionSum3 = 0;

    // A new page (or a collection page's fresh start) sums from nothing; the gross figure clears when its
    // foot is printed.
    void ClearPageSums() { PageSum1 = PageSum2 = PageSum3 = 0; }
    void ClearPageGross() { PageSumGross = 0; }
    void ClearCollectionSums() { CollectionSum1 = CollectionSum2 = CollectionSum3 = 0; }
};
