#pragma once
// What became of every figure of a bill's sheet that the import read: each is read into an item (its
// quantity, rate or amount), counted as the total of the items on rows a to b, or named in the closing
// words. A figure with none of these would leave the bill's money without a word; the import names such
// figures as its own fault.

#include "import/ExcelBillRows.h"
#include "platform/excel/Workbook.h"

#include <QString>
#include <QVariant>
#include <vector>

enum class FigureFate { None, Item, Total, Named };

// A figure of the sheet and its fate; `first` and `last` are the rows of the items a total adds.
struct FigureAccount {
    int row = 0, column = 0;
    double value = 0;
    FigureFate fate = FigureFate::None;
    int first = 0, last = 0;
};

// A number read from a cell, where it is finite and small enough to be stored exactly.
bool FiniteFigure(double value, double* number);

// Whether a text is a figure: wholly a number ("2,400,000", "Rs. 1,250", "1,500 USD"), with no word after
// its digits but a currency's ("2 units per dining room" and "12 m2" are a note and a measure).
bool TextFigure(const QString& shown, double* number);

// Whether a cell holds a figure, as a number or as a text that is one; an error value, an infinity and a
// number too large to be stored exactly are none. `shown` gives the cell's text, asked only for a text.
template <typename Shown> bool CellFigure(const QVariant& value, double* number, const Shown& shown) {
    if (!excel::ErrorCode(value).isEmpty()) return false;
    const QMetaType::Type type = QMetaType::Type(value.typeId());
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
        return FiniteFigure(value.toDouble(), number);
    return TextFigure(shown(), number);
}

// Every figure other than 0 in the quantity and rate columns and right of the columns read, on the rows
// below the heading row, with its fate. None in rates-only mode, which makes no bill.
std::vector<FigureAccount> AccountFigures(const excel::Worksheet& sheet, const ImportColumns& c,
                                          const SheetRows& rows);
// The figures of an account that have no fate, named (the first ten, then how many more) as the import's
// own fault; empty for none.
QString WithoutFateNote(const std::vector<FigureAccount>& account);
