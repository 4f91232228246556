#include "import/ExcelLibraryImport.h"

#include "calc/NamedLists.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "platform/excel/Address.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <new>

namespace xllib {

namespace {

constexpr int kUnitsColumn = 3;
constexpr int kFirstDescriptionColumn = 4;
constexpr int kFirstCodeColumn = 14;
constexpr int kCodeParts = 6;
const QString kLayout = QStringLiteral(
    "From row 2 down, each row holds its units in column C, its description in the column of its level from "
    "column D on, and its code's parts in columns N to S");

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

// A text only a number ("12.5", "1,250", "۱۲"), in any script's digits.
bool IsBareNumber(const QString& text) {
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u".,'+- \u00a0\u066b\u066c").contains(c))
            return false;
    }
    return digit;
}

// A unit text that reads as a description: a phrase of four words or more, or longer than any unit spelt out
// ("linear metre", "per square metre"): a price list's item name, a schedule's description.
bool ReadsAsDescription(const QString& units) {
    constexpr qsizetype kLongestSpeltUnit = 20;
    const QString text = units.simplified();
    return text.size() > kLongestSpeltUnit || text.count(u' ') >= 3;
}

// Whether a word names a measure: a unit's name or sign in the languages libraries are written in, in any
// case and plural ("metres", "Nos", "m2"), a figure before it ("100mm") passed over.
bool IsUnitWord(QString word) {
    static const QSet<QString> kWords = {
        "m",        "m2",     "m3",     "m²",    "m³",    "mm",      "cm",          "km",         "lm",
        "rm",       "sqm",    "cum",    "sq",    "cu",    "ft",      "ft2",         "ft3",        "sqft",
        "foot",     "feet",   "yd",     "yd2",   "yd3",   "yard",    "inch",        "inches",     "square",
        "cubic",    "linear", "lineal", "lin",   "run",   "running", "super",       "number",     "nr",
        "no",       "each",   "ea",     "item",  "sum",   "lump",    "provisional", "kg",         "kilogram",
        "g",        "gram",   "t",      "tonne", "ton",   "lb",      "litre",       "liter",      "l",
        "ltr",      "hour",   "hr",     "day",   "week",  "month",   "pair",        "set",        "piece",
        "pcs",      "pc",     "length", "bag",   "roll",  "per",     "percent",     "percentage", "ha",
        "hectare",  "acre",   "unit",   "unité", "unite", "unidad",  "stück",       "stk",        "forfait",
        "ensemble", "ens",    "u",      "pièce", "jour",  "heure",   "carré",       "cube",       "cuadrado",
        "cúbico",   "global", "partida"};
    word = word.toCaseFolded();
    while (!word.isEmpty() && word.front().isDigit())
        word.remove(0, 1);
    if (word.isEmpty()) return false;
    if (kWords.contains(word) || (word.size() > 2 && word.endsWith(u's') && kWords.contains(word.chopped(1))))
        return true;
    // The metre in any of its spellings and compounds ("millimetres", "Quadratmeter", "metros").
    static const QRegularExpression metre(QStringLiteral("(metre|meter|mètre|metro|metri)s?$"));
    return metre.match(word).hasMatch() && word != u"diameter" && word != u"parameter";
}

// A unit longer than the field holds that spells a unit out ("linear metre", "m2 of wall", "Stück je
// Lage"): a library's own, cut to fit. A long text in column C that names no measure (a section name
// repeated down a bill, "SUBSTRUCTURE"; an item's name, "wash basins") or reads as a description is another
// layout's.
bool SpellsOutAUnit(const QString& units) {
    if (ReadsAsDescription(units)) return false;
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto it = word.globalMatch(units); it.hasNext();)
        if (IsUnitWord(it.next().captured())) return true;
    return false;
}

// The odd rows of a sheet read as a library: units longer than a library's units hold (cut to fit), and
// descriptions that are bare numbers. A sheet of another layout is imported as none: one whose column C holds
// names or phrases on two rows or more (a bill's section names or item names, a price list's items), or one
// whose rows are mostly odd (a budget's quantities in the descriptions). A library's own odd rows (units
// spelt out, a year as a heading, one stray text) are imported and named.
class OddRows {
public:
    // Cuts the row's units to what a library holds; before the row is written.
    void Check(const RowReader& reader, LibraryRow* row) {
        ++rows_;
        bool swapped = false;
        if (const QString units = row->units.trimmed(); units.size() > kLibraryUnitsWidth) {
            row->units = units.left(kLibraryUnitsWidth).trimmed();
            const bool name = !SpellsOutAUnit(units);
            longUnits_.push_back({reader.Row, units, row->units, name});
            if (name) ++names_;
            swapped = name;
        }
        if (IsBareNumber(row->description)) {
            numbers_.push_back({reader.Row, row->description, reader.DescriptionColumn});
            swapped = true;
        }
        if (swapped) ++swapped_;
    }
    // Names or phrases in column C on two rows or more, or most rows, and more than one, hold another
    // layout's texts.
    bool OtherLayout() const { return names_ >= 2 || (swapped_ >= 2 && swapped_ * 2 > rows_); }
    // What the odd rows hold, a sentence for each kind, with the first row's text: why the sheet is refused.
    // Units spelt out are a library's own and no reason.
    QString Reason() const {
        std::vector<Odd> names;
        std::copy_if(longUnits_.begin(), longUnits_.end(), std::back_inserter(names),
                     [](const Odd& o) { return o.name; });
        QStringList text;
        if (!names.empty())
            text << QStringLiteral("%1: the units in column C are longer than the %2 characters a library's "
                                   "units hold (%3).")
                        .arg(RowList(names))
                        .arg(kLibraryUnitsWidth)
                        .arg(Example(names, namedlist::Quoted(names.front().text)));
        if (!numbers_.empty())
            text << QStringLiteral("%1: the description is a bare number (%2).")
                        .arg(RowList(numbers_), Example(numbers_, NumberText(numbers_.front())));
        return text.join(u' ');
    }
    // The odd rows of a library imported, each named with what it holds and what was kept.
    QStringList Notes() const {
        QStringList units, numbers;
        for (const Odd& o : longUnits_)
            units << QStringLiteral("row %1, %2 kept as \"%3\"")
                         .arg(o.row)
                         .arg(namedlist::Quoted(o.text), o.kept);
        for (const Number& n : numbers_)
            numbers << QStringLiteral("row %1, ").arg(n.row) + NumberText(n);
        QStringList notes;
        if (!units.isEmpty())
            notes << QStringLiteral(
                         "Units longer than the %1 characters a library's units hold, cut to fit: ")
                             .arg(kLibraryUnitsWidth) +
                         namedlist::FirstNamed(units, kNamed, QStringLiteral("; ")) + u'.';
        if (!numbers.isEmpty())
            notes << QStringLiteral("Descriptions that are bare numbers, imported as they stand: ") +
                         namedlist::FirstNamed(numbers, kNamed, QStringLiteral("; ")) + u'.';
        return notes;
    }

private:
    struct Odd {
        int row;
        QString text;
        QString kept; // what the library holds of it
        bool name;    // no unit spelt out: a name or a phrase
    };
    struct Number {
        int row;
        QString text;
        int column;
    };
    template <class T> static QString RowList(const std::vector<T>& odd) {
        std::vector<int> rows;
        for (const T& o : odd)
            rows.push_back(o.row);
        return namedlist::RowList(rows);
    }
    static QString NumberText(const Number& n) {
        return "column " + excel::ColumnLetters(n.column) + ": " + namedlist::Quoted(n.text);
    }
    // The first row's text, naming that row when the sentence names more than one.
    template <class T> static QString Example(const std::vector<T>& odd, const QString& text) {
        return odd.size() == 1 ? text : QStringLiteral("row %1, ").arg(odd.front().row) + text;
    }

    static constexpr qsizetype kNamed = 20; // rows named in a note, then how many more
    std::vector<Odd> longUnits_;
    std::vector<Number> numbers_;
    int rows_ = 0, swapped_ = 0, names_ = 0;
};

// The import ends at the first row without a description (`end`): the rows below it that hold texts (a
// quotation's table under its title block) are named, as the library lacks them.
QString LeftBelowNote(const excel::Worksheet& sheet, int end) {
    std::vector<int> rows;
    const auto& cells = sheet.CellMap();
    for (auto it = cells.lower_bound({end + 1, 1}); it != cells.end(); ++it)
        if ((rows.empty() || rows.back() != it->first.first) &&
            !sheet.Text(it->first.first, it->first.second).isEmpty())
            rows.push_back(it->first.first);
    if (rows.empty()) return {};
    return QStringLiteral("The import ends at row %1, the first with no description from column D on. %2 "
                          "below it %3 not read.")
        .arg(end)
        .arg(namedlist::RowList(rows), rows.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

// Writes every row of the sheet into the library at `path` in one transaction; the odd rows go into `odd`.
ImportOutcome WriteRows(const excel::Worksheet& sheet, const QString& path,
                        const std::function<void(int)>& progress,
                        const std::function<void(const LibraryRow&)>& written, OddRows* odd) {
    jet::ConnectionPtr con = jet::Connection::Create();
    if (int rc = con->Open(path)) return Failure(rc, con->LastError().description);
    jet::Transaction tx(con);
    if (int rc = tx.BeginResult()) return Failure(rc, con->LastError().description);
    RowReader reader;
    LibraryRow row;
    ImportOutcome o;
    int r = 2;
    for (; reader.Read(sheet, r, &row); ++r) {
        odd->Check(reader, &row);
        if (int rc = Insert(con, row))
            return Failure(rc, QStringLiteral("Row %1: ").arg(r) + con->LastError().description);
        ++o.count;
        if (written) written(row);
        if (progress) progress(r + 1);
    }
    for (int c : reader.PassedOver)
        o.passedOver << excel::ColumnLetters(c);
    if (const QString errors = ErrorValuesNote(reader.ErrorValues); !errors.isEmpty()) o.notes << errors;
    if (const QString below = LeftBelowNote(sheet, r); !below.isEmpty()) o.notes << below;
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
    for (int i = 0; i < kCodeParts; ++i)
        CodeParts[i] = sheet.Text(r, kFirstCodeColumn + i);
    row->level = RowLevel;
    row->description = TextUnlessError(sheet, r, column);
    row->units = TextUnlessError(sheet, r, kUnitsColumn);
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
    static const QRegularExpression kExcel(QStringLiteral("\\.xlsx?$"),
                                           QRegularExpression::CaseInsensitiveOption);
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
    if (!book) return Failure(0, why);
    const excel::Worksheet* sheet = book->Sheet(1);
    if (!sheet) return Failure(0, "The workbook " + sourceFile + " has no worksheet.");

    const QString failed = "Unable to create the library " + destFile + ": ";
    if (const QString problem = FolderWriteProblem(destFile); !problem.isEmpty())
        return Failure(0, failed + problem);

    WorkFile temp(TemporaryPath(destFile));
    ImportOutcome o;
    OddRows odd;
    try {
        if (CreateLibrary(temp.Path(), &o)) o = WriteRows(*sheet, temp.Path(), progress, written, &odd);
    } catch (const RefusedNumber& refused) {
        return Failure(0, refused.description);
    } catch (const std::bad_alloc&) {
        book.reset(); // its memory given back before anything else is made
        o = Failure(0, "Out of memory: the workbook " + sourceFile + " was not imported.");
    }
    // A sheet in another layout reads as one without rows: an empty library is no success.
    if (o.ok && o.count == 0)
        o = Failure(0, "Nothing was imported: the first worksheet of " + sourceFile +
                           " is not laid out as a library. " + kLayout +
                           "; row 2 holds no description from column D on.");
    // Texts that landed in the wrong fields make a library of swapped texts: none is made.
    if (o.ok && odd.OtherLayout())
        o = Failure(0, "Nothing was imported: the first worksheet of " + sourceFile +
                           " is not laid out as a library. " + kLayout + ". " + odd.Reason() +
                           " Arrange the sheet in this layout, or correct these rows, and import it again.");
    if (o.ok) o.notes = odd.Notes() + o.notes;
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
