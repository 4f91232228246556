#pragma once
// Cell addresses: A1 texts, column letters, and R1C1 formulas turned into A1 for the cell they are written
// to.

#include <QString>

namespace excel {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// "A" for 1, "AA" for 27; empty outside 1..kMaxColumns.
QString ColumnLetters(int column);
// 1 for "A" (any case); 0 when the text is not a column's letters.
int ColumnNumber(const QString& letters);
// "B3" for (3, 2).
QString CellName(int row, int column);

// A rectangle of cells; whole rows or columns when the address named only rows ("2:2") or columns ("D:P").
struct Area {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool wholeRows = false, wholeColumns = false;
    bool IsValid() const { return row1 > 0 && col1 > 0; }
};
// Reads "A2:N40", "B3", "D:P", "2:2" (blanks and "$" ignored); an invalid Area when the text is none of
// these.
Area ParseArea(const QString& address);

// The A1 form of an R1C1 formula written to the cell (row, column): R12C6 → F12, R[-10]C → the column's cell
// ten rows up, RC4 → D in the cell's row; sheet prefixes stay; blanks beside ":" are dropped; no "$" is
// written. Texts inside double quotes are left as they are.
QString R1C1ToA1(const QString& formula, int row, int column);
// True when the formula holds an R1C1 reference (R<n>C<n>, R[..], RC..) outside quotes.
bool HasR1C1Reference(const QString& formula);

} // namespace excel
