#pragma once
// The rows of a bill's worksheet as the Excel import reads them: what each row is (an item, a heading, the
// start of a description continued below, or a row passed over and why) is decided here, once, before
// anything is written; clsImport stores the rows this gives.

#include "import/ExcelImportUnits.h"
#include "import/ExcelSheetMoney.h"
#include "import/WorkbookTextNumber.h"
#include "import/clsImport.h"
#include "platform/excel/Workbook.h"

#include <QString>
#include <vector>

// The failure that ends an import: its number and the message shown.
struct ImportError {
    int number;
    QString description;
};

// One row of the sheet to store: a heading (level other than 4) or an item (level 4).
struct BillRow {
    int row = 0;
    QString code; // the sheet's own (column Z) or "XL." and the row number
    int level = 2;
    QString bill, section, page, itemRef, description;
    QString unit;        // as the cell has it, without the blanks around it ("item" for a priced row without)
    double quantity = 0; // as the cell shows it
    int quantityPlaces = 0;     // the decimal places the quantity cell shows
    double rate = 0;            // the rate's number (0 for a word such as "Incl")
    QString rateText;           // the rate's number as stored, or the word as it stands
    bool noUnit = false;        // priced without a unit: given "item", its quantity kept as the sheet has it
    bool noDescription = false; // priced without a description: described by its item reference, if any

    bool IsItem() const { return level == 4; }
    // Priced without a quantity: an item whose rate is not in the bill's total.
    bool RateOnly() const { return IsItem() && quantity == 0 && rate != 0; }
};

// What the sheet holds for the import: the rows to store, in the sheet's order, and the rows passed over.
struct SheetRows {
    std::vector<BillRow> rows;
    int lastRow = 0; // the last row of the sheet's used range
    // Column Z holds the bill's own codes: the sheet is the program's own bill workbook, whose figures right
    // of the columns read are only its items' sums.
    bool ownCodes = false;
    std::vector<int> withoutCode; // after the first row with its own code in column Z, rows without one
    // Rows whose description, unit, quantity and rate are the heading row's: the heading repeated.
    std::vector<int> repeatedHeadings;
    // Rows that number the sheet's columns (1, 2, 3, … left to right) under the heading: no item.
    std::vector<int> columnNumbers;
    // The sheet's amount column: the one right of the rate that holds quantity × rate on the most rows (half
    // those with both or more), or else the first there whose heading names an amount; without a rate
    // column, the first right of the columns read whose heading names an amount, or that holds a figure on
    // half the rows with a unit; 0 for none.
    int amountColumn = 0;
    int penceColumn = 0; // the pence of its amounts, where the sheet writes them beside it ("£ | p")
    // A number in a column right of those read, on a row read as a heading or passed over as text, that is
    // no total of the items above it: a lump sum, or a figure of the sheet's working, the bill does not hold.
    using FigureNotRead = SheetFigure;
    std::vector<FigureNotRead> figuresNotRead;
    // Rows whose words say they are totals (Total, Subtotal, Carried to …) and whose figure is the total of
    // the block they close (or headings whose figure is the total of their own items), with the rows of the
    // items they add: the bill holds their money already.
    std::vector<TotalRow> totalRows;
    // Figures equal to a total of the items on rows whose words do not say total (an allowance, a
    // contingency, a provisional sum): not read, named with their words so that the surveyor decides.
    std::vector<FigureLikeTotal> likeTotals;
    // Items with no rate (an empty cell, 0 or a word, "Incl") and an amount, taken as lump sums: the
    // quantity 1 where none was given, the amount as the rate.
    struct LumpSum {
        SheetFigure amount;
        QString rateWord; // the rate cell's word, if any
    };
    std::vector<LumpSum> lumpSums;
    // Items with no rate and an amount that cannot be its money as a lump sum (a quantity other than 1,
    // 0 among them, or a "%" unit): left unpriced.
    std::vector<FigureNotRead> unpricedAmounts;
    // Items with neither a rate nor an amount, and a figure beside the columns read that is not their money
    // (a progress %, an id, a note's number): left unpriced, named with the figure.
    struct FigureBeside {
        int row = 0, column = 0;
        QString description, text; // the text as the cell shows it
    };
    std::vector<FigureBeside> unpricedBeside;
    // Items whose quantity × rate is not the amount right of the columns read, beyond its rounding.
    struct AmountUnlike {
        SheetFigure amount;
        double quantity, rate, money;
        QString unit;
    };
    std::vector<AmountUnlike> amountsUnlike;
    // On the rows to store, quantity and rate cells that are not wholly numbers, with the number taken.
    std::vector<PartlyReadNumber> partlyQuantities, partlyRates;
    // Cells of the columns read that hold a formula's error value ("#REF!"), read as empty.
    struct ErrorCell {
        QString cell, code; // "B7", "#REF!"
    };
    std::vector<ErrorCell> errorValues;
    // A row and a text of it: a unit cell that names no unit ("[unit]", "11.625"), left out; a section name
    // on a row of its own, the Section of the rows below it.
    struct RowText {
        int row;
        QString text;
    };
    std::vector<RowText> unitsLeftOut, sectionsCarried;
};

// The column of the bill's own codes in the program's own bill workbook.
constexpr int kOwnCodeColumn = 26; // Z

// Reads the rows below the heading row of `sheet` in the columns `c` (each set, 0 for none). Each unit of an
// item that the table does not list is met in `units` with the places its quantity shows (not in rates-only
// mode, which makes no item). A number cell that holds an infinity or a number too large to be stored, on a
// row that is imported, throws an ImportError naming the cell.
SheetRows ReadBillRows(const excel::Worksheet& sheet, const ImportColumns& c, bool ratesOnly,
                       ExcelImportUnits& units);
// The cells holding error values, named (the first twenty, then how many more); empty for none.
QString ErrorValuesNote(const std::vector<SheetRows::ErrorCell>& errors);
inline QString ErrorValuesNote(const SheetRows& sheet) {
    return ErrorValuesNote(sheet.errorValues);
}
// What the reading of the sheet took other than as written: the quantities and rates read only in part, the
// error values read as empty, the units left out, the section names carried down, the totals and numbers
// right of the columns read on rows that are no item, and the items priced from such an amount or unlike it,
// each kind in a sentence.
QStringList ReadingNotes(const SheetRows& sheet);
