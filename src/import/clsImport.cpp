#include "import/clsImport.h"

#include "calc/BillContext.h"
#include "calc/mdlCodes.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/ExcelColumnGuess.h"
#include "import/ExcelImportUnits.h"
#include "import/WorkbookTextNumber.h"
#include "platform/excel/Address.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr int kErrExcel = 1004;
constexpr int kErrPathMissing = 100001;
constexpr int kErrFileOpen = 70;
constexpr int kErrFileAccess = 75; // the project cannot be made or written (a full disk, a read-only folder)
constexpr int kErrNotANumber = vb::kErrTypeMismatch;
constexpr int kErrNoMemory = 7; // the runtime's "Out of memory"
constexpr int kCodeColumn = 26; // Z
const QString kModule = QStringLiteral("clsImport");
const QString kFileOpen = QStringLiteral("Please make sure that an existing file is not already open.");

struct ImportError {
    int number;
    QString description;
};

[[noreturn]] void Fail(int number, const QString& description) {
    throw ImportError{number, description};
}

// A write to the project that failed: said of the project the user chose (never of its work copy) and in
// words, once.
[[noreturn]] void FailWrite(const jet::Error& e, const QString& project) {
    if (e.number != jet::kErrDiskFull && !jet::IsReadOnlyFile(e) && !jet::IsInUse(e))
        Fail(e.number, e.description);
    Fail(kErrFileAccess, "The project " + project + " cannot be written: " + WriteFailureReason(e));
}

// 1004 is a workbook that cannot be read, shown with the reader's reason; the rest are unexpected and
// reported as such.
void Show(const ImportError& e, const QString& procedure) {
    if (e.number == kErrExcel) {
        ui::MsgBox(e.description.isEmpty() ? QStringLiteral("The workbook cannot be read.") : e.description,
                   ui::vbCritical, QStringLiteral("Dunvary"));
    } else if (e.number == kErrFileOpen) {
        ui::MsgBox(e.description, ui::vbExclamation, QStringLiteral("File Open"));
    } else if (e.number == kErrNotANumber || e.number == kErrNoMemory || e.number == kErrFileAccess) {
        ui::MsgBox(e.description, ui::vbExclamation, QStringLiteral("Dunvary"));
    } else {
        ReportError(e.number, e.description, procedure, kModule);
    }
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    return fa.absoluteFilePath() == fb.absoluteFilePath() ||
           (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

// Puts `built` at `destination` in one step: the place holds the old project or the new one, never neither.
void PutInPlace(WorkFile& built, const QString& destination) {
    if (!RenameOver(built.Path(), destination))
        Fail(kErrFileAccess, "The project " + destination + " cannot be written.");
    built.Keep();
}

QString QuantityText(const QVariant& q) {
    return q.typeId() == QMetaType::Double ? vb::PlainDecimal(q.toDouble()) : q.toString();
}

// A number cell of the bill, or a text cell read as the number it shows (none: 0). A text that is no number,
// an infinity or NaN, or a number too large to be stored exactly ends the import naming the cell.
struct CellNumber {
    double value = 0;
    bool present = false; // the cell holds a number (a text without digits, or a note, holds none)
    int places = 0;       // the decimal places it shows, at most 4
};

CellNumber ReadCellNumber(const excel::Worksheet& sheet, int row, int column, const QString& what) {
    if (column <= 0) return {};
    // Named only in a message: most cells need neither their place nor, when they hold a number, their text.
    const auto where = [&] {
        return QStringLiteral("Sheet \"%1\", row %2, column %3")
            .arg(sheet.Name())
            .arg(row)
            .arg(excel::ColumnLetters(column));
    };
    const excel::Cell* cell = sheet.Find(row, column);
    const bool number =
        cell && (cell->value.typeId() == QMetaType::Double || cell->value.typeId() == QMetaType::Int ||
                 cell->value.typeId() == QMetaType::LongLong);
    const auto text = [&] { return sheet.Text(row, column); };
    CellNumber n;
    if (number) {
        n = {cell->value.toDouble(), true};
        if (!std::isfinite(n.value))
            Fail(kErrNotANumber, where() + ": the " + what + " is not a number; nothing was imported.");
    } else {
        const QString shown = text();
        const TextNumber read = ReadWorkbookTextNumber(shown, &n.value);
        if (read == TextNumber::NotNumber)
            Fail(kErrNotANumber, QStringLiteral("%1: the %2 \"%3\" is not a number; nothing was imported.")
                                     .arg(where(), what, shown));
        n.present = read == TextNumber::Number;
    }
    if (!vb::FitsPlainDecimal(n.value))
        Fail(kErrNotANumber, QStringLiteral("%1: the %2 %3 is too large to be stored exactly; nothing was "
                                            "imported.")
                                 .arg(where(), what, text()));
    n.places = QuantityPlacesShown(n.value, cell ? cell->Format().numberFormat : QString());
    return n;
}

// A row is an item when it has a quantity or a rate; 0 and a text without a number are neither.
bool IsItem(const CellNumber& quantity, const CellNumber& rate) {
    return (quantity.present && quantity.value != 0) || (rate.present && rate.value != 0);
}

// "Row 7", or "Rows 41 to 44, 46, 48 to 50" (the first twelve runs, then how many more rows).
QString RowList(const std::vector<int>& rows) {
    QStringList runs;
    size_t k = 0, shownRows = 0;
    for (; k < rows.size() && runs.size() < 12; ++k) {
        size_t end = k;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        runs << (end == k ? QString::number(rows[k])
                          : QStringLiteral("%1 to %2").arg(rows[k]).arg(rows[end]));
        shownRows += end - k + 1;
        k = end;
    }
    QString text = (rows.size() == 1 ? QStringLiteral("Row ") : QStringLiteral("Rows ")) + runs.join(", ");
    if (shownRows < rows.size()) text += QStringLiteral(" and %1 more").arg(rows.size() - shownRows);
    return text;
}

// The unit of a row that has a quantity or a rate and no unit: a lump sum, billed as one item.
const QString kNoUnit = QStringLiteral("item");

// A quantity stored otherwise than written, rounded to its unit's decimal places.
struct RoundedQuantity {
    int row;
    double written, stored;
    QString unit;
};

// The stored text of a rounded quantity as the number it holds (its one separator is the decimal one).
double StoredNumber(const QString& text) {
    return vb::ReadStoredNumber(text).value_or(0);
}

QString Money(double amount) {
    const QString text = QLocale(QLocale::English).toString(std::fabs(amount), 'f', 2);
    return (amount < 0 ? QStringLiteral("-") : amount > 0 ? QStringLiteral("+") : QString()) + text;
}

// "Quantities rounded to their unit's decimal places: row 12, 95.25 m stored as 95; ...", with the money the
// rounding moved (the first hundred rows named, then how many more).
QString RoundingNote(const std::vector<RoundedQuantity>& rounded, double moved) {
    constexpr size_t kNamed = 100;
    QStringList named;
    for (size_t k = 0; k < rounded.size() && k < kNamed; ++k) {
        const RoundedQuantity& q = rounded[k];
        named << QStringLiteral("row %1, %2 %3 stored as %4")
                     .arg(q.row)
                     .arg(vb::PlainDecimal(q.written), q.unit, vb::PlainDecimal(q.stored));
    }
    QString text = QStringLiteral("Quantities rounded to their unit's decimal places: ") + named.join("; ");
    if (rounded.size() > kNamed) text += QStringLiteral(" and %1 more").arg(rounded.size() - kNamed);
    return text + QStringLiteral(". The rounding moves the bill's total by %1.").arg(Money(moved));
}

ImportOutcome FailedOutcome(const ImportError& e) {
    ImportOutcome outcome;
    outcome.number = e.number;
    outcome.description = e.description;
    return outcome;
}

// The items of a project for the rates-only search: ItemID, Description, Units, Net Rate.
struct Item {
    qint32 id;
    QString description, units;
    bool hasRate;
};

} // namespace

clsImport::clsImport(QObject* parent) : QObject(parent) {}

clsImport::~clsImport() {
    Release();
}

void clsImport::Release() {
    if (view_) view_->CloseSheet();
    sheet_ = nullptr;
    book_.reset();
    openedPath_.clear();
}

QString clsImport::SelectedRow() const {
    return book_ ? QString::number(activeRow_) : QStringLiteral("-1");
}

QString clsImport::SelectedColumn() const {
    return book_ ? QString::number(activeColumn_) : QStringLiteral("-1");
}

void clsImport::OpenWorkbook() {
    Release();
    QString why;
    book_ = excel::OpenWorkbook(XLFilePath, &why);
    if (!book_) Fail(kErrExcel, why);
    openedPath_ = XLFilePath;
    activeRow_ = activeColumn_ = 1;
}

void clsImport::ChooseWorksheet() {
    const bool named = worksheet_ >= 1;
    if (worksheet_ > book_->Count() || worksheet_ < 1) worksheet_ = 1;
    // Where the user named no sheet, a long text in A1 of the first marks a title sheet before the bill on
    // the second; a sheet the user named is the sheet read.
    if (!named && book_->Count() >= 2 && book_->Sheet(1)->Text(1, 1).size() > 40) worksheet_ = 2;
    sheet_ = book_->Sheet(worksheet_);
    if (!sheet_) Fail(9, "The workbook has no worksheet " + QString::number(worksheet_) + ".");
}

int clsImport::ViewExcel(QString* error) {
    try {
        if (!book_ || openedPath_ != XLFilePath) {
            if (XLFilePath.isEmpty()) Fail(kErrPathMissing, QStringLiteral("File path is missing."));
            OpenWorkbook();
        }
        // The sheet asked for now is the one shown: the number may have changed since the last view.
        ChooseWorksheet();
    } catch (const ImportError& e) {
        *error = e.description;
        return e.number;
    }
    if (view_) view_->PresentSheet(*sheet_, QFileInfo(XLFilePath).fileName());
    return 0;
}

void clsImport::SelectCell(int row, int column) {
    activeRow_ = row;
    activeColumn_ = column;
    emit WorksheetSelectionChange(SelectedRow().toInt(), SelectedColumn().toInt());
}

void clsImport::ExcelSelectColumnsStart(const std::optional<QString>& path, std::optional<int> headerRow) {
    try {
        if (path) XLFilePath = *path;
        if (XLFilePath.isEmpty()) Fail(kErrPathMissing, QStringLiteral("File path is missing."));
        Headers.clear();
        HeaderEntries.clear();
        if (!book_ || openedPath_ != XLFilePath) OpenWorkbook();
        // Each call starts afresh: the worksheet asked for now is the one read.
        ChooseWorksheet();
        if (headerRow.value_or(0) >= 1) ListColumns(*headerRow);
        if (view_) view_->RefillSheet(*sheet_);
    } catch (const ImportError& e) {
        Show(e, QStringLiteral("ExcelSelectColumnsStart"));
    }
}

// Every column from the first to the last that holds a value, a heading or not: a bill's description or unit
// column often has no heading, and nothing to its right may be lost for that.
void clsImport::ListColumns(int h) {
    int first = 0, last = 0;
    for (const auto& [key, cell] : sheet_->CellMap()) {
        if (!cell.value.isValid() ||
            (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty()))
            continue;
        if (!first || key.second < first) first = key.second;
        last = std::max(last, key.second);
    }
    for (int c = first; c >= 1 && c <= last; ++c) {
        const QString heading = sheet_->Text(h, c);
        HeaderEntry entry{excel::ColumnLetters(c) + (heading.isEmpty() ? QString() : ": " + heading), c,
                          heading};
        if (!Headers.isEmpty()) Headers += QStringLiteral(", ");
        Headers += entry.label + "|" + QString::number(c);
        HeaderEntries << entry;
    }
}

void clsImport::Progress(int percent, const QString& status) {
    emit ImportProgressUpdate(percent, status);
    // Repaints at most every 50 ms: a row costs far less than a repaint.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastRepaint_ >= 50) {
        lastRepaint_ = now;
        ui::DoEvents();
    }
}

ImportOutcome clsImport::ExcelImport(const ImportColumns& given) {
    ImportColumns c = given;
    const int b = c.bill;
    c.section = c.section.value_or(b + 1);
    c.page = c.page.value_or(b + 2);
    c.itemRef = c.itemRef.value_or(b + 3);
    c.description = c.description.value_or(b + 4);
    c.quantity = c.quantity.value_or(b + 5);
    c.units = c.units.value_or(b + 6);
    c.rate = c.rate.value_or(b + 7);
    c.headerRow = c.headerRow.value_or(1);
    std::optional<WorkFile> built; // removed with its journals however the import ends, unless put in place
    try {
        if (ProjectFilePath.trimmed().isEmpty())
            Fail(kErrPathMissing, QStringLiteral("File path is missing."));
        if (SameFile(ProjectFilePath, XLFilePath))
            Fail(5, "The project cannot be written over the Excel file " + XLFilePath + ".");
        if (BillContext* open = CurrentBill(); open && SameFile(open->ID(), ProjectFilePath))
            Fail(kErrFileOpen, kFileOpen);
        // Another program instance or connection may hold the project: replacing it would lose that work. A
        // bill that is replaced stays held against other writers until the new one is in its place.
        std::optional<jet::WriteHold> held;
        if (!RatesOnly) held.emplace(ProjectFilePath);
        if (held ? held->InUse() : jet::IsFileInUse(ProjectFilePath)) Fail(kErrFileOpen, kFileOpen);
        if (!book_ || openedPath_ != XLFilePath) {
            if (XLFilePath.isEmpty()) Fail(kErrPathMissing, QStringLiteral("File path is missing."));
            OpenWorkbook();
            ChooseWorksheet();
        }
        Progress(0, QStringLiteral("Creating Project..."));
        if (RatesOnly) {
            if (!QFileInfo::exists(ProjectFilePath)) Fail(53, "The bill must exist to import rates");
        } else {
            RemoveLeftoverWork(ProjectFilePath);
            built.emplace(WorkPathBeside(ProjectFilePath));
            clsDBManagement cDBM;
            cDBM.CreateBill(built->Path());
            if (!QFileInfo::exists(built->Path())) {
                const QString folder = FolderWriteProblem(ProjectFilePath);
                Fail(kErrFileAccess, "The project " + ProjectFilePath + " cannot be made: " +
                                         (LastDbResult == jet::kErrDiskFull ? DiskFullReason()
                                          : folder.isEmpty() ? QStringLiteral("it could not be created.")
                                                             : folder));
            }
        }
        ImportOutcome outcome;
        outcome.ratesOnly = RatesOnly;
        const ExcelImportUnits units = ImportRows(c, RatesOnly ? ProjectFilePath : built->Path(), outcome);
        if (!RatesOnly) {
            PutInPlace(*built, ProjectFilePath);
            outcome.project = QFileInfo(ProjectFilePath).absoluteFilePath();
            AddUnits(units, outcome);
        }
        Release();
        return outcome;
    } catch (const ImportError& e) {
        built.reset();
        Show(e, QStringLiteral("ExcelImport"));
        return FailedOutcome(e);
    } catch (const std::bad_alloc&) {
        // The workbook's memory is given back before the message, which needs some of its own.
        Release();
        built.reset();
        const ImportError e{kErrNoMemory, "Out of memory: the workbook " + XLFilePath + " was not imported."};
        Show(e, QStringLiteral("ExcelImport"));
        return FailedOutcome(e);
    }
}

// Column Z holds the bill's own codes only as the program's bill workbook writes them: every value below the
// heading row a text shaped like a code ("01", "A10.010", "C.2.1"), and at least one a dotted code that no
// number could be (with a letter, or two points). Anything else there (progress figures, dates, notes) is no
// code column.
bool clsImport::ZHoldsOwnCodes(int firstRow, int lastRow) const {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)*$"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    bool codeLike = false;
    for (int r = firstRow; r <= lastRow; ++r) {
        const excel::Cell* cell = sheet_->Find(r, kCodeColumn);
        if (!cell || !cell->value.isValid()) continue;
        if (cell->value.typeId() != QMetaType::QString) return false;
        const QString text = cell->value.toString();
        if (text.isEmpty()) continue;
        if (text.size() > 50 || !code.match(text).hasMatch()) return false;
        const qsizetype points = text.count(u'.');
        codeLike = codeLike || points >= 2 || (points == 1 && letter.match(text).hasMatch());
    }
    return codeLike;
}

ExcelImportUnits clsImport::ImportRows(const ImportColumns& c, const QString& projectPath,
                                       ImportOutcome& outcome) {
    jet::ConnectionPtr con;
    if (const int rc = OpenConnection(con, projectPath, QString())) Fail(rc, LastErrorText);
    // The units' decimal places come from the configuration database.
    if (const int rc = OpenRecordset(UnitsRecordset, ConfigConnection,
                                     QStringLiteral("SELECT * from tblUnits ORDER BY Units"), true))
        ReportError(rc, LastErrorText, QStringLiteral("ExcelImport"), kModule,
                    QStringLiteral("Recordset failed "));
    std::vector<Item> items;
    if (RatesOnly) {
        const auto rs = jet::Recordset::Create();
        if (rs->Open(QStringLiteral(
                         "SELECT ItemID, Description, Units, [Net Rate] FROM tblMainData ORDER BY ItemID"),
                     con, true) != 0)
            Fail(rs->LastError().number, rs->LastError().description);
        for (; !rs->Eof(); rs->MoveNext())
            items.push_back({rs->Value(0).toInt(), rs->Value(1).toString(), rs->Value(2).toString(),
                             !rs->Value(3).isNull()});
    }
    auto run = [&](const QString& sql, const QVariantList& params) {
        if (con->Execute(sql, params) != 0) FailWrite(con->LastError(), ProjectFilePath);
    };
    ExcelImportUnits units;
    {
        jet::Transaction tx(con);
        if (tx.BeginResult() != 0) Fail(tx.BeginResult(), con->LastError().description);
        Progress(0, QStringLiteral("Calculating number of rows..."));
        const auto used = sheet_->UsedRange();
        const int last = used.rowCount ? used.firstRow + used.rowCount - 1 : 0;
        const bool ownCodes = ZHoldsOwnCodes(*c.headerRow + 1, last);
        bool codeColumn = false;
        std::vector<int> withoutCode, withoutUnit;
        std::vector<RoundedQuantity> rounded;
        double moved = 0; // the money the rounding of quantities added to the bill
        size_t searchFrom = 0;
        auto cell = [&](int row, int column) { return column > 0 ? sheet_->Text(row, column) : QString(); };
        // A unit the table does not list keeps the places its quantities show.
        units.LoadListed();
        for (int r = *c.headerRow + 1; r <= last && !RatesOnly; ++r) {
            QString unit = cell(r, *c.units).trimmed();
            if (cell(r, *c.description).isEmpty()) continue;
            const CellNumber quantity = ReadCellNumber(*sheet_, r, *c.quantity, QStringLiteral("quantity"));
            if (unit.isEmpty() &&
                IsItem(quantity, ReadCellNumber(*sheet_, r, *c.rate, QStringLiteral("rate"))))
                unit = kNoUnit;
            if (!unit.isEmpty() && !units.Listed(unit)) units.Meet(unit, quantity.places);
        }
        // The program's own bill workbook writes a description too long for one line over several rows and
        // the item's code, quantity, unit and rate on its last; the rows above are the start of that text.
        std::vector<char> startsDescriptionBelow(size_t(std::max(last, 0)) + 2, 0);
        for (int r = last - 1; r > *c.headerRow && ownCodes; --r) {
            const bool textOnly = !cell(r, *c.description).isEmpty() &&
                                  sheet_->Text(r, kCodeColumn).isEmpty() && cell(r, *c.quantity).isEmpty() &&
                                  cell(r, *c.units).isEmpty() && cell(r, *c.rate).isEmpty();
            const bool itemBelow =
                !cell(r + 1, *c.description).isEmpty() && !sheet_->Text(r + 1, kCodeColumn).isEmpty();
            startsDescriptionBelow[size_t(r)] =
                textOnly && (itemBelow || startsDescriptionBelow[size_t(r) + 1]);
        }
        QStringList descriptionStart;
        for (int i = *c.headerRow + 1; i <= last; ++i) {
            Progress(int(vb::Round(double(i) / last * 100)),
                     QStringLiteral("Importing row %1 of %2...").arg(i).arg(last));
            const QString bill = c.bill ? cell(i, c.bill) : QStringLiteral("1");
            const QString section = *c.section ? cell(i, *c.section) : QStringLiteral("1");
            const QString page = *c.page ? cell(i, *c.page) : QStringLiteral("1");
            const QString itemRef = *c.itemRef ? cell(i, *c.itemRef) : " " + QString::number(i);
            QString description = cell(i, *c.description);
            QString unit = units.Spelling(cell(i, *c.units));
            if (description.isEmpty()) continue;
            const CellNumber quantityNumber =
                ReadCellNumber(*sheet_, i, *c.quantity, QStringLiteral("quantity"));
            const double q = quantityNumber.value;
            const QString quantity = vb::PlainDecimal(q);
            const CellNumber rateNumber = ReadCellNumber(*sheet_, i, *c.rate, QStringLiteral("rate"));
            const double rateValue = rateNumber.value;
            // The rate is stored as the number the cell shows; a word ("Incl") as it stands.
            const QString rateText = rateNumber.present ? vb::PlainDecimal(rateValue) : cell(i, *c.rate);
            if (startsDescriptionBelow[size_t(i)]) {
                descriptionStart << description;
                continue;
            }
            if (!descriptionStart.isEmpty()) {
                description = (descriptionStart << description).join(u' ');
                descriptionStart.clear();
            }
            // A row with a quantity or a rate is an item, priced as a lump sum is when it names no unit.
            const bool noUnit = unit.isEmpty() && !RatesOnly && IsItem(quantityNumber, rateNumber);
            if (noUnit) unit = units.Spelling(kNoUnit);

            QString code = QStringLiteral("XL.%1").arg(i, 6, 10, QLatin1Char('0'));
            int level = unit.isEmpty() ? 2 : 4;
            if (const QString own = ownCodes ? sheet_->Text(i, kCodeColumn) : QString(); !own.isEmpty()) {
                code = own;
                level = LevelFromCode(own);
                codeColumn = true;
            }
            if (!unit.isEmpty()) level = 4;

            if (RatesOnly) {
                const QString wanted = vb::Trim(description);
                size_t k = searchFrom;
                while (k < items.size() && items[k].description.compare(wanted, Qt::CaseInsensitive) != 0)
                    ++k;
                if (k == items.size()) {
                    ui::MsgBox("Item not found" + description, ui::vbOKOnly, QStringLiteral("Dunvary"));
                    searchFrom = 0;
                    continue;
                }
                searchFrom = k;
                if (!items[k].units.isEmpty() && items[k].hasRate) {
                    run(QStringLiteral("UPDATE tblMainData SET [Net Rate] = ? WHERE ItemId = ?"),
                        {rateText, items[k].id});
                    ++outcome.items;
                }
                continue;
            }
            // From the first row with its own code on, the sheet is the program's own bill workbook: a row
            // without a code is one of its page texts, passed over and named in the final message.
            if (codeColumn && code.startsWith(QLatin1String("XL"))) {
                withoutCode.push_back(i);
                continue;
            }
            // A priced quantity is stored as a typed one is, in the unit's places: the stored-number reader
            // takes a grouped "1,250" for 1.25.
            const QString unitQuantity = QuantityText(FormatQuantityDP(q, units.Places(unit)));
            if (noUnit) withoutUnit.push_back(i);
            if (level != 4) {
                run(QStringLiteral(
                        "INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Bill], "
                        "[Section], [Page], [BillItem]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {code, level, description, bill, section, page, itemRef});
                ++outcome.headings;
            } else if (rateValue != 0) { // a credit's negative rate is money too
                run(QStringLiteral(
                        "INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Quantity], "
                        "[Units], [Net Rate], [NetRateVal], [Bill], [Section], [Page], [BillItem]) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {code, level, description, unitQuantity, unit, rateText, rateValue, bill, section, page,
                     itemRef});
            } else {
                run(QStringLiteral(
                        "INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Quantity], "
                        "[Units], [Bill], [Section], [Page], [BillItem]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {code, level, description, unitQuantity, unit, bill, section, page, itemRef});
            }
            ++outcome.items;
            if (level == 4) {
                if (q != 0) ++outcome.quantities;
                // A spreadsheet's residue (0.1 + 0.2 - 0.3) stored as 0 is no rounding of the user's.
                if (const double stored = StoredNumber(unitQuantity); std::fabs(stored - q) >= 1e-9) {
                    rounded.push_back({i, q, stored, unit});
                    moved += (stored - q) * rateValue;
                }
                run(QStringLiteral(
                        "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES "
                        "(?,1,1,1,?,?,1)"),
                    {qint64(con->LastInsertId()), quantity, q});
            }
        }
        if (!withoutCode.empty())
            outcome.notes << QStringLiteral(
                                 "%1 not imported: column Z holds the bill's own codes and %2 none.")
                                 .arg(RowList(withoutCode), withoutCode.size() == 1 ? "it has" : "they have");
        if (!withoutUnit.empty())
            outcome.notes << QStringLiteral("%1 %2 a quantity or a rate but no unit: imported as \"%3\"; set "
                                            "%4 units in the bill.")
                                 .arg(RowList(withoutUnit), withoutUnit.size() == 1 ? "has" : "have",
                                      units.Spelling(kNoUnit), withoutUnit.size() == 1 ? "its" : "their");
        if (!rounded.empty()) outcome.notes << RoundingNote(rounded, moved);
        if (tx.Commit() != 0) FailWrite(con->LastError(), ProjectFilePath);
    }
    con->Close();
    return units;
}

// Once the project is in its place, the units the table lacked join it with the places their quantities
// showed, so that the bill goes on showing those quantities as written.
void clsImport::AddUnits(const ExcelImportUnits& units, ImportOutcome& outcome) {
    QString why;
    const QStringList added = units.AddToTable(ConfigConnection, &why);
    if (!why.isEmpty())
        outcome.notes << "The units the units table lacks could not be added to it (" + why +
                             "); the bill shows their quantities as whole numbers.";
    else if (!added.isEmpty())
        outcome.notes << "Units added to the units table: " + added.join(QStringLiteral(", ")) + ".";
}

QString ImportOutcome::Summary() const {
    QStringList lines;
    auto count = [](int n, const char* one) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one)).arg(n == 1 ? "" : "s");
    };
    if (ratesOnly) {
        lines << count(items, "rate") + " imported.";
    } else {
        lines << QStringLiteral("%1 and %2 imported.")
                     .arg(count(items - headings, "item"), count(headings, "heading"));
        if (quantities == 0)
            lines << QStringLiteral("No quantity was imported: check that the Quantity and Units columns are "
                                    "the sheet's quantities and units.");
    }
    lines << notes;
    // The wizard opens nothing: the user finds the project where it was written.
    if (!project.isEmpty()) lines << QStringLiteral("The project was written to %1.").arg(project);
    return lines.join(u'\n');
}

const std::array<QString, 8>& clsImport::FieldNames() {
    static const std::array<QString, 8> names = {"Bill",        "Section",  "Page",  "Item Ref",
                                                 "Description", "Quantity", "Units", "Rate"};
    return names;
}

std::array<int, 8> clsImport::GuessColumns(const QList<HeaderEntry>& entries) {
    QStringList headings;
    for (const HeaderEntry& e : entries)
        headings << e.heading;
    return GuessFieldColumns(headings);
}

std::array<int, 8> clsImport::ChooseColumns(const QList<HeaderEntry>& entries, const FieldPicks& picks) {
    std::array<int, 8> chosen = GuessColumns(entries);
    for (size_t k = 0; k < chosen.size(); ++k) {
        if (!picks[k]) continue;
        if (*picks[k] == 0) {
            chosen[k] = -1;
            continue;
        }
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const HeaderEntry& e) { return e.column == *picks[k]; });
        if (at != entries.end()) chosen[k] = int(at - entries.begin());
    }
    return chosen;
}

QString clsImport::ProposedProjectPath(const QString& workbookPath) {
    for (const QString& ext : {QStringLiteral(".xlsx"), QStringLiteral(".xls")})
        if (workbookPath.endsWith(ext, Qt::CaseInsensitive)) return workbookPath.chopped(ext.size()) + ".dvp";
    return workbookPath + ".dvp";
}
