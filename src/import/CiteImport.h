#pragma once
// Importing the record groups of a CITE file into a new project (or the current bill): each group one
// row of tblMainData with a dotted code made here (a level-0 heading takes the code the description library
// gives its description), a measured item its dimension row, and a rate its plugged rate line. All rows go
// in one transaction: the bill gets every row or none.

#include "import/CiteFile.h"
#include "platform/jet/Jet.h"

#include <array>

namespace cite {

// The code counters of levels 0 to 4: empty before first use, then a number's text, or (level 0) a code
// from the description library.
using LevelCodes = std::array<QString, 5>;

// IncrementLevelCode: level 0's counter goes up by 1 (a code text counts as 0), another level's by step.
// 0, or 6 when a counter would pass 32 bits.
int IncrementLevelCode(const QString& level, LevelCodes& codes, int step);
// GetCode: counter 0 as at least two digits (a code text as it is), then for each level from 1 to `level`
// "." and its counter as three digits (two at level 4), an empty counter first raised by 10; the counters
// below `level` are reset to "0".
QString GetCode(LevelCodes& codes, const QString& level);
// CodeFromDescription: counter 0 takes the Primary Code of the library's first level-0 row of that
// description (*fromLibrary then true); when there is none, or the library cannot be searched, it goes up
// by 1.
int CodeFromDescription(const QString& description, LevelCodes& codes, const jet::ConnectionPtr& library,
                        bool* fromLibrary = nullptr);
// The codes of the groups' rows, in the file's order, as GetCode makes them from the counters, each part
// made of a counter padded with noughts to the widest of its heading's rows (…010.099, …010.100), so that
// the codes sort as text in the file's order whatever the count; a code the library gives stays as it is.
// 0, or 6 when a counter would pass 32 bits.
int GroupCodes(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library, QStringList* codes);

// A row as written.
struct ImportedRow {
    qint32 itemId = 0;
    QString code;
    int level = 0;
    QString description, quantity, units, page;
};

// Builds the project at `target` from the groups: an empty project made beside it under a temporary name,
// filled in one transaction and put at `target` (replacing any file there) only when every row is
// committed. On failure, a full disk or a killed run included, nothing is left at `target` (a file there
// is as it was) and the next import to it removes what the run left beside it. A target that another
// program instance holds is refused (70). 0, or the error number with *error its description.
// A unit the units table lacks keeps the places the file's quantities show, and is then added to the table;
// *notes gets what the closing message tells: the quantities the units' places rounded, with the money each
// moved, and the units added.
int ImportCiteProject(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
                      const QString& target, std::vector<ImportedRow>* rows, QString* error,
                      QStringList* notes = nullptr);

// Writes the groups into the current bill (CurrentBill(), whose rate lines PlugRate writes) in one
// transaction; `library` may be null or closed. 0, or the error number with *error its description (the
// bill is then left as it was).
int ImportCite(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
               std::vector<ImportedRow>* rows, QString* error, QStringList* notes = nullptr);

} // namespace cite
