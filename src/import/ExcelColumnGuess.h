#pragma once
// The import wizard's first choice of column for each bill field, from the texts of the heading row.

#include <QStringList>
#include <array>

// For each of the eight fields (Bill, Section, Page, Item Ref, Description, Quantity, Units, Rate) the index
// into `headings` of the column it takes, or -1. Headings are read by whole words: each heading serves at
// most one field ("Unit Rate" is the rate, "Description of Item" the description), a field takes the heading
// it prefers most ("Total Quantity" before "Qty (Phase 1)") and, between equals, the leftmost; an amount
// or total column serves none.
std::array<int, 8> GuessFieldColumns(const QStringList& headings);
