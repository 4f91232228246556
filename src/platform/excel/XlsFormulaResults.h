#pragma once
// The cached results of an .xls workbook's formula cells, read from the records of its workbook stream (the
// FreeXL library the reader uses passes formula cells over).

#include <QString>
#include <QVariant>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace excel {

struct FormulaResult {
    int row = 0, column = 0; // from 1
    QVariant value;          // double, QString, bool or an error value ("#DIV/0!"); invalid when empty
    int formatId = 0;        // the cell's number format: its id and, when the workbook defines it, its code
    QString formatCode;
};

// Sheet name → the results of its formula cells. nullopt with *error set when the bytes are not a readable
// .xls workbook: a damaged compound file, a workbook stream that ends before its globals or a sheet of it
// do, a record whose length or inner string lengths do not fit, or a sheet that declares more than
// `maxSheetCells` cells (the checks that keep damaged and hostile files away
// from FreeXL, which trusts the lengths inside records and sets aside memory for every cell a sheet
// declares).
std::optional<std::map<QString, std::vector<FormulaResult>>>
ReadXlsFormulaResults(const QByteArray& file, QString* error,
                      qint64 maxSheetCells = std::numeric_limits<qint64>::max());

// The sheets of an .xls workbook in their order, each with the value of every cell that holds one (numbers,
// texts, booleans, errors and formula results, with their number formats): the reader's own route for a
// workbook that the FreeXL library refuses (it gives up on one with a chart sheet). nullopt with *error set
// as for ReadXlsFormulaResults.
std::optional<std::vector<std::pair<QString, std::vector<FormulaResult>>>>
ReadXlsCellValues(const QByteArray& file, QString* error,
                  qint64 maxSheetCells = std::numeric_limits<qint64>::max());

} // namespace excel
