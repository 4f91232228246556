#pragma once
// The values of a workbook's formulas, computed as a spreadsheet program computes them, so that the saved
// file holds each formula with its value: a reader that shows the kept value without computing it again shows
// the right one. The forms known are those the program's workbooks write: cell and range references (A1,
// $A$1, A1:B9, Sheet!A1, 'Sheet name'!A1), numbers, quoted texts, TRUE and FALSE, + - * / ^, unary minus and
// plus, the comparisons, & and the functions SUM, IF and ROUND. Any other form is not guessed at: its cell is
// Unknown and named among the problems.

#include "platform/excel/Workbook.h"

#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace excel {

struct FormulaValue {
    enum class Kind { Number, Text, Bool, Error, Unknown };
    Kind kind = Kind::Number;
    double number = 0; // a number; 1 or 0 for a truth
    QString text;      // a text, an error ("#DIV/0!"), or why an Unknown was not computed
    bool operator==(const FormulaValue&) const = default;
};

class FormulaEvaluator {
public:
    explicit FormulaEvaluator(const Workbook& book);
    ~FormulaEvaluator();
    // The value of the cell's formula (a cell without one: its value; an empty cell is 0). Each formula is
    // computed once, the cells it refers to first; one that refers to itself, directly or not, is Unknown.
    FormulaValue Evaluate(const Worksheet& sheet, int row, int column);
    // The same for `cell`, the sheet's cell at (row, column), already found.
    FormulaValue Evaluate(const Worksheet& sheet, int row, int column, const Cell& cell);
    // Each formula that was not computed: "'Sheet'!B5 =FORMULA: why".
    const QStringList& Problems() const { return problems_; }

private:
    struct Formula;
    class Reader;
    class Computer;
    struct Shapes;
    struct Key {
        const Worksheet* sheet;
        int row, column;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        bool done = false, busy = false;
        FormulaValue value;
    };
    // The cell at (row, column) of `sheet`, or nullptr. A formula's references mostly lie in its own row: the
    // row last asked for is kept.
    const Cell* FindCell(const Worksheet& sheet, int row, int column);
    // The entry of a formula's cell, made when missing; it stays put while more are made.
    Entry& EntryOf(const Key& key);
    FormulaValue Nested(const Worksheet& sheet, int row, int column, const Cell& cell);
    // The value of the formula `text` in the cell (row, column) of `sheet`.
    FormulaValue Compute(const Worksheet& sheet, int row, int column, const QString& text);
    const Workbook& book_;
    // Every formula of a save has an entry: they lie in a block list, found through a table of open slots
    // (the index of an entry plus one; 0 when free), which costs less than a node for each.
    std::deque<Entry> entries_;
    std::vector<std::pair<Key, uint32_t>> slots_;
    QStringList problems_;
    int depth_ = 0;
    const Worksheet* rowSheet_ = nullptr;
    int rowNumber_ = 0;
    CellTable<Cell>::const_iterator rowStart_;
    // Each formula is read once for each shape: the same text but for its references' distances from its
    // cell, as a column of formulas has.
    std::unique_ptr<Shapes> shapes_;
};

// Computes every formula of the workbook; the problems found (empty when every formula was computed).
QStringList UnevaluatedFormulas(const Workbook& book);

} // namespace excel
