#include "import/ExcelLibraryImport.h"
#include "import/ExcelLibraryRowCheck.h"

#include "calc/NamedLists.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/OutOfMemory.h"
#include "db/clsDBManagement.h"
#include "platform/excel/Address.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"
#include "platform/os/LimitedRead.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <new>

namespace xllib {

namespace {

constexpr int kCodeParts = 6;
const QString kLayout = QStringLiteral(
    "From row 2 down, each row holds its units in column C, its description in the column of its level from "
    "column D on, and its code's parts in columns N to S");

constexpr int kFirstRow = 2; // row 1 holds the sheet's headings

// Every text of the row, by column.
std::vector<std::pair<int, QString>> RowTexts(const excel::Worksheet& sheet, int r) {
    std::vector<std::pair<int, QString>> texts;
    const auto& cells = sheet.CellMap();
    for (auto it = cells.lower_bound({r, 1}); it != cells.end() && it->first.first == r; ++it)
        if (const QString text = sheet.Text(r, it->first.second); !text.trimmed().isEmpty())
            texts.emplace_back(it->first.second, text.trimmed());
    return texts;
}

// The columns that deepen the level when passed empty.
bool DeepensLevel(int column) {
    return column == 4 || column == 5 || column == 7 || column == 9 || column == 11;
}

int LastUsedColumn(const excel::Worksheet& sheet) {
    const excel::Worksheet::Used used = sheet.UsedRange();
    return used.columnCount == 0 ? 0 : used.firstColumn + used.columnCount - 1;
}

// A file name beside `destFile` that nothing uses yet; what earlier runs left there is removed first.
QString TemporaryPath(const QString& destFile) {
    RemoveLeftoverWork(destFile);
    return WorkPathBeside(destFile);
}

ImportOutcome Failure(int number, const QString& description) {
    ImportOutcome o;
    o.number = number;
    o.description = description;
    return o;
}

// Makes the empty library; false with the reason when it could not be made.
bool CreateLibrary(const QString& path, ImportOutcome* failure) {
    clsDBManagement db;
    QObject::connect(&db, &clsDBManagement::ClassError,
                     [failure](int number, const QString& description, const QString&, const QString&) {
                         if (failure->description.isEmpty()) *failure = Failure(number, description);
                     });
    const int rc = db.CreateDescLibrary(path);
    if (!failure->description.isEmpty()) return false;
    // Said in words (no number): a stop is no unexpected error.
    if (rc == clsDBManagement::kStopped) {
        *failure = Failure(0, clsDBManagement::StoppedText(path));
        return false;
    }
    if (rc != 0 || !QFileInfo::exists(path)) {
        *failure = Failure(0, "The library " + path + " could not be made.");
        return false;
    }
    return true;
}

int Insert(const jet::ConnectionPtr& con, const LibraryRow& row) {
    if (row.units.isEmpty())
        return con->Execute(
            QStringLiteral("INSERT INTO [tblMainData] ([Primary Code],[Use],[Description],[Level]) VALUES "
                           "(?, ?, ?, ?)"),
            {row.code, row.use, row.description, row.level});
    return con->Execute(
        QStringLiteral("INSERT INTO [tblMainData] ([Primary Code],[Use],[Description],[Level],"
                       "[Units]) VALUES (?, ?, ?, ?, ?)"),
        {row.code, row.use, row.description, row.level, row.units});
}

// The rows below the row that ends the import (`end`, the first without a description) that hold texts.
std::vector<int> RowsBelow(const excel::Worksheet& sheet, int end) {
    std::vector<int> rows;
    const auto& cells = sheet.CellMap();
    for (auto it = cells.lower_bound({end + 1, 1}); it != cells.end(); ++it)
        if ((rows.empty() || rows.back() != it->first.first) &&
            !sheet.Text(it->first.first, it->first.second).isEmpty())
            rows.push_back(it->first.first);
    return rows;
}

// Whether the rows below the end hold a table (a quotation's under its title block): two rows or more of
// three cells with text, its heading row and an item. Lines of terms and notes under a library hold one
// or two (a number and its words).
bool TableBelow(const excel::Worksheet& sheet, int end) {
    constexpr int kTableCells = 3, kTableRows = 2;
    const auto& cells = sheet.CellMap();
    int rows = 0, row = 0, texts = 0;
    for (auto it = cells.lower_bound({end + 1, 1}); it != cells.end() && rows < kTableRows; ++it) {
        if (it->first.first != row) {
            row = it->first.first;
            texts = 0;
        }
        if (!sheet.Text(row, it->first.second).trimmed().isEmpty() && ++texts == kTableCells) ++rows;
    }
    return rows >= kTableRows;
}

// The rows below the end (a quotation's table under its title block) named, as the library lacks them.
QString LeftBelowNote(int end, const std::vector<int>& rows) {
    if (rows.empty()) return {};
    return QStringLiteral("The import ends at row %1, the first with no description from column D on. %2 "
                          "below it %3 not read.")
        .arg(end)
        .arg(namedlist::RowList(rows), rows.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

// Writes every row of the sheet into the library at `path` in one transaction; the rows are checked by
// `check`.
ImportOutcome WriteRows(const excel::Worksheet& sheet, const QString& path,
                        const std::function<void(int)>& progress,
                        const std::function<void(const LibraryRow&)>& written, RowCheck* check) {
    jet::ConnectionPtr con = jet::Connection::Create();
    if (int rc = con->Open(path)) return Failure(rc, con->LastError().description);
    jet::Transaction tx(con);
    if (int rc = tx.BeginResult()) return Failure(rc, con->LastError().description);
    RowReader reader;
    LibraryRow row;
    ImportOutcome o;
    int r = kFirstRow;
    for (; reader.Read(sheet, r, &row); ++r) {
        const int codeColumn = kFirstCodeColumn + reader.RowLevel;
        const QString& codePart = reader.CodeParts[reader.RowLevel];
        // A second heading row under the sheet's first is no entry.
        if (r == kFirstRow &&
            check->HeadingRow(r, reader.RowLevel, codeColumn, codePart, RowTexts(sheet, r))) {
            if (progress) progress(r + 1);
            continue;
        }
        check->Check(r, reader.DescriptionColumn, row.description, &row.units);
        check->CheckOthers(r, codeColumn, codePart, {sheet.Text(r, 1), sheet.Text(r, 2)});
        if (r > kFirstRow) check->CheckCarried(r, reader.RowLevel, row.code);
        if (int rc = Insert(con, row))
            return Failure(rc, QStringLiteral("Row %1: ").arg(r) + con->LastError().description);
        ++o.count;
        if (written) written(row);
        if (progress) progress(r + 1);
    }
    check->Finish();
    for (int c : reader.PassedOver)
        o.passedOver << excel::ColumnLetters(c);
    if (const QString errors = ErrorValuesNote(reader.ErrorValues); !errors.isEmpty()) o.notes << errors;
    const std::vector<int> below = RowsBelow(sheet, r);
    if (!below.empty()) o.notes << LeftBelowNote(r, below);
    o.endRow = r;
    o.rowsBelow = int(below.size());
    if (int rc = tx.Commit()) return Failure(rc, con->LastError().description);
    con->Close();
    o.ok = true;
    return o;
}

} // namespace

QString FormatCode(const QString& intCode, int intLevel) {
    switch (intLevel) {
    case 0:
        return QString();
    case 1:
        return vb::Format(intCode, QStringLiteral("00"));
    case 2:
    case 3:
        return u'.' + vb::Format(intCode, QStringLiteral("000"));
    default:
        return u'.' + vb::Format(intCode, QStringLiteral("00"));
    }
}

bool RowReader::Read(const excel::Worksheet& sheet, int r, LibraryRow* row) {
    // Found once: the used range is a walk over every cell, and the sheet does not change while it is read.
    if (LastColumn < 0) LastColumn = LastUsedColumn(sheet);
    const int last = LastColumn;
    int column = kFirstDescriptionColumn;
    int level = 0;
    while (column <= last && sheet.Text(r, column).isEmpty()) {
        if (DeepensLevel(column)) ++level;
        ++column;
    }
    if (column > last) return false;
    NotePassedOver(sheet, r, column);
    DescriptionColumn = column;
    RowLevel = level;
    Row = r;
    // Read in the order of their columns, so that error values are named so.
    row->level = RowLevel;
    row->units = TextUnlessError(sheet, r, kUnitsColumn);
    row->description = TextUnlessError(sheet, r, column);
    // Only the part of the row's level makes its code: the others are not looked up.
    for (QString& part : CodeParts)
        part.clear();
    CodeParts[level] = TextUnlessError(sheet, r, kFirstCodeColumn + level);
    SetCode(row);
    PreviousLevel = RowLevel;
    return true;
}

// A formula's error value is no description or unit: the cell reads as empty and is named.
QString RowReader::TextUnlessError(const excel::Worksheet& sheet, int r, int column) {
    if (const excel::Cell* cell = sheet.Find(r, column))
        if (const QString code = excel::ErrorCode(cell->value); !code.isEmpty()) {
            ErrorValues.push_back({excel::CellName(r, column), code});
            return {};
        }
    return sheet.Text(r, column);
}

// A sheet may carry more than the library reads (a row number in A, a note after the codes): those texts are
// left where they are, and their columns are told so that the user knows what the library lacks.
void RowReader::NotePassedOver(const excel::Worksheet& sheet, int r, int descriptionColumn) {
    const auto& cells = sheet.CellMap();
    for (auto it = cells.lower_bound({r, 1}); it != cells.end() && it->first.first == r; ++it) {
        const int c = it->first.second;
        if (c == kUnitsColumn || c == descriptionColumn ||
            (c >= kFirstCodeColumn && c < kFirstCodeColumn + kCodeParts))
            continue;
        if (!sheet.Text(r, c).isEmpty()) PassedOver.insert(c);
    }
}

void RowReader::SetCode(LibraryRow* row) {
    const int L = RowLevel;
    double number = 0;
    if (L != 0 && !vb::FiniteVal(CodeParts[L], &number))
        throw RefusedNumber{QStringLiteral("Row %1: the code \"%2\" is not a number; nothing was imported.")
                                .arg(Row)
                                .arg(CodeParts[L])};
    if (L == 0) {
        RunCodes[0] = RowCodes[0] = CodeParts[0];
    } else {
        const QString piece = FormatCode(CodeParts[L], L);
        if (L != PreviousLevel) {
            RunCodes[L] = RunCodes[L - 1] + piece;
            RowCodes[L] = RunCodes[L];
        } else {
            RowCodes[L] = RunCodes[L - 1] + piece;
        }
    }
    row->code = RowCodes[L];
    UseCode = RunCodes[L] != row->code ? RunCodes[L] : QStringLiteral(" ");
    row->use = UseCode;
}

QString PassedOverNote(const QStringList& columns) {
    if (columns.isEmpty()) return {};
    const QString named = columns.size() == 1
                              ? "column " + columns.front()
                              : "columns " + columns.mid(0, columns.size() - 1).join(QStringLiteral(", ")) +
                                    " and " + columns.back();
    return "The texts in " + named +
           " were not imported: a library row holds its units in column C, its description in the first "
           "column with text from D on, and its code's parts in columns N to S.";
}

QString ProposedLibraryPath(const QString& excelPath) {
    static const text::Pattern kExcel(QStringLiteral("\\.xlsx?$"), QRegularExpression::CaseInsensitiveOption);
    QString path = excelPath;
    const QRegularExpressionMatch m = kExcel.match(path);
    if (m.hasMatch()) path.chop(m.capturedLength());
    return path + QStringLiteral(".dvl");
}

bool SamePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

ImportOutcome ImportXLlib(const QString& sourceFile, const QString& destFile,
                          const std::function<void(int)>& progress,
                          const std::function<void(const LibraryRow&)>& written) {
    if (SamePath(sourceFile, destFile))
        return Failure(0,
                       QStringLiteral("The library cannot be written over the Excel file it is read from."));
    // Held against other writers until the new library is in its place.
    const jet::WriteHold held(destFile);
    if (held.InUse()) return Failure(0, FileOpenText(destFile));
    QString why;
    std::unique_ptr<excel::Workbook> book = excel::OpenWorkbook(sourceFile, &why);
    if (!book && why.contains(os::OutOfMemoryReason()))
        return Failure(0, OutOfMemoryText("importing the workbook " + sourceFile));
    if (!book) return Failure(0, why);
    const excel::Worksheet* sheet = book->Sheet(1);
    if (!sheet) return Failure(0, "The workbook " + sourceFile + " has no worksheet.");

    const QString failed = "Unable to create the library " + destFile + ": ";
    if (const QString problem = ReplaceProblem(destFile); !problem.isEmpty())
        return Failure(0, failed + problem);

    WorkFile temp(TemporaryPath(destFile));
    ImportOutcome o;
    RowCheck check;
    try {
        if (CreateLibrary(temp.Path(), &o)) o = WriteRows(*sheet, temp.Path(), progress, written, &check);
    } catch (const RefusedNumber& refused) {
        return Failure(0, refused.description);
    } catch (const std::bad_alloc&) {
        book.reset(); // its memory given back before anything else is made
        o = Failure(0, OutOfMemoryText("importing the workbook " + sourceFile));
    }
    // A sheet in another layout reads as one without rows: an empty library is no success.
    if (o.ok && o.count == 0)
        o = Failure(0, "Nothing was imported: the first worksheet of " + sourceFile +
                           " is not laid out as a library. " + kLayout +
                           "; row 2 holds no description from column D on.");
    // Rows that are not a library's make no library, nor does an import that ends in the sheet's first rows
    // and leaves most of them unread, a table among them (a quotation's title block read as a library above
    // its table): none is made, and the closing words say where the import ended. A library with lines of
    // terms below it is read, and those rows named.
    const bool endsEarly = o.ok && o.rowsBelow > o.endRow - kFirstRow && TableBelow(*sheet, o.endRow);
    if (o.ok && (check.OtherLayout() || endsEarly)) {
        QStringList why;
        if (const QString reason = check.Reason(); !reason.isEmpty()) why << reason;
        if (endsEarly) why << LeftBelowNote(o.endRow, RowsBelow(*sheet, o.endRow));
        o = Failure(0, "Nothing was imported: the first worksheet of " + sourceFile +
                           " is not laid out as a library. " + kLayout + ". " + why.join(u' ') +
                           " Arrange the sheet in this layout, or correct these rows, and import it again.");
    }
    if (o.ok) o.notes = check.Notes() + o.notes;
    // The library is built under a hidden name the user never chose: a failure is said of the library.
    if (!o.ok && o.number == jet::kErrDiskFull) o = Failure(0, failed + DiskFullReason());
    o.description.replace(temp.Path(), destFile);
    if (o.ok) {
        int errnum = 0;
        if (!RenameOver(temp.Path(), destFile, &errnum))
            o = IsDiskFullErrno(errnum)
                    ? Failure(0, failed + DiskFullReason())
                    : Failure(jet::kErrUnspecified,
                              "The library could not be put at " + destFile + ": " + qt_error_string(errnum));
    }
    if (!o.ok) return o;
    temp.Keep();
    CurrentDescLibPath = destFile;
    return o;
}

} // namespace xllib
