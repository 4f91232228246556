#pragma once
// The Excel library import without its window: worksheet 1 of a workbook laid out as a description library
// (units in column 3, the description in the column of its level from column 4, the code's parts in columns
// 14 to 19) read from row 2 down into a new description library.

#include "import/ExcelBillRows.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <vector>

namespace excel {
class Worksheet;
}

namespace xllib {

// One library row as written.
struct LibraryRow {
    QString code;
    QString use;
    int level = 0;
    QString description;
    QString units;
};

// The code piece of a level: none for 0, "00" for 1, "." and "000" for 2 and 3, "." and "00" for 4 and 5. A
// text that is not a number is used unchanged.
QString FormatCode(const QString& intCode, int intLevel);

// A code piece that reads as an infinity or NaN: the import stops naming the row, and nothing is stored.
struct RefusedNumber {
    QString description;
};

// The import state carried from row to row; reset at each import.
class RowReader {
public:
    // Row `r` of the sheet, or false at the end of the data (no text from column 4 rightwards). The columns
    // of the row's other texts (a row number in A, a note beside the codes) go into PassedOver.
    bool Read(const excel::Worksheet& sheet, int r, LibraryRow* row);

    int Row = 0; // the sheet row being read
    int RowLevel = 0;
    int PreviousLevel = 0;
    QString CodeParts[6]; // the row's code part at its level; the others empty
    QString RunCodes[6];
    QString RowCodes[6];
    QString UseCode;
    int DescriptionColumn = 0; // the column the row's description was read from
    int LastColumn = -1;       // the sheet's last used column, found at the first row read
    std::set<int> PassedOver;  // the columns whose texts the rows read so far left unread
    // Units, description and code cells holding a formula's error value ("#REF!"): read as empty, and named.
    std::vector<SheetRows::ErrorCell> ErrorValues;

private:
    void NotePassedOver(const excel::Worksheet& sheet, int r, int descriptionColumn);
    void SetCode(LibraryRow* row);
    QString TextUnlessError(const excel::Worksheet& sheet, int r, int column);
};

// The library proposed for a workbook: its ".xls" or ".xlsx", in any letter case, replaced by ".dvl" (the
// extension added when the name has neither).
QString ProposedLibraryPath(const QString& excelPath);

// Whether the two paths name one file.
bool SamePath(const QString& a, const QString& b);

struct ImportOutcome {
    bool ok = false;
    int count = 0;       // rows written
    int number = 0;      // the database's error number; 0 for a fault of the workbook, the paths or the disk
    QString description; // why it failed
    QStringList passedOver; // the letters of the columns whose texts were not read, left to right
    QStringList notes;      // the odd rows imported, the error values read as empty and the rows left below
                            // the end, named
    int endRow = 0;         // the row that ended the import: the first with no description from column D on
    int rowsBelow = 0;      // the rows below it that hold texts, not read
};

// What the completion says of the columns an import passed over; empty when it read every text.
QString PassedOverNote(const QStringList& columns);

// Imports worksheet 1 of `sourceFile` into a new description library at `destFile`. The library is built
// beside `destFile` under a temporary name and put at `destFile` (replacing a file there) only when every row
// was written; after a failure nothing at `destFile` has changed. A sheet that yields no row (none of the
// library's layout) is refused so, saying why; texts in columns the layout does not read are passed over and
// their columns named in the outcome. `progress` hears the next row's number after each row, `written` each
// row as it is written; either may be empty. Each row is checked (RowCheck): a sheet none of whose rows is
// a library's, most of whose rows are not, whose rows all carry one code down, or whose column C holds names
// or phrases on two rows or more is refused, naming those rows and the layout read; so is one whose import
// would end above most of its rows, a table among them (a quotation's title block over its table), saying
// where it ended; lines of terms or notes below a library are no table. A
// library's own odd rows are imported and named in the outcome's notes with their cells (units cut to fit, or
// left out as no unit or a code; descriptions that are numbers, labels, paths or no words), and so are the
// columns A and B where they hold words on most rows, error values read as empty and the rows below the row
// that ends the import.
ImportOutcome ImportXLlib(const QString& sourceFile, const QString& destFile,
                          const std::function<void(int)>& progress = {},
                          const std::function<void(const LibraryRow&)>& written = {});

} // namespace xllib
