#include "import/clsImport.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "db/clsDBManagement.h"
#include "import/ExcelBillRows.h"
#include "import/ExcelColumnGuess.h"
#include "import/ExcelFigureFates.h"
#include "import/ExcelImportUnits.h"
#include "platform/os/LimitedRead.h"
#include "platform/excel/Address.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/FineSum.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr int kErrExcel = 1004;
constexpr int kErrPathMissing = 100001;
constexpr int kErrNotANumber = vb::kErrTypeMismatch;
constexpr int kErrNoMemory = 7; // the runtime's "Out of memory"
constexpr int kErrNothingToImport = 100002;
const QString kModule = QStringLiteral("clsImport");

[[noreturn]] void Fail(int number, const QString& description) {
    throw ImportError{number, description};
}

// A write to the project that failed: said of the project the user chose (never of its work copy) and in
// words, once.
[[noreturn]] void FailWrite(const jet::Error& e, const QString& project) {
    if (e.number != jet::kErrDiskFull && !jet::IsReadOnlyFile(e) && !jet::IsInUse(e))
        Fail(e.number, e.description);
    Fail(jet::kErrFileAccess, "The project " + project + " cannot be written: " + WriteFailureReason(e));
}

// 1004 is a workbook that cannot be read, shown with the reader's reason; the rest are unexpected and
// reported as such.
void Show(const ImportError& e, const QString& procedure) {
    if (e.number == kErrExcel) {
        ui::MsgBox(e.description.isEmpty() ? QStringLiteral("The workbook cannot be read.") : e.description,
                   ui::vbCritical, QStringLiteral("Dunvary"));
    } else if (e.number == jet::kErrFileInUse) {
        ui::MsgBox(e.description, ui::vbExclamation, QStringLiteral("File Open"));
    } else if (e.number == kErrNotANumber || e.number == kErrNoMemory || e.number == jet::kErrFileAccess ||
               e.number == kErrNothingToImport) {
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
        Fail(jet::kErrFileAccess, "The project " + destination + " cannot be written.");
    built.Keep();
}

QString QuantityText(const QVariant& q) {
    return q.typeId() == QMetaType::Double ? vb::PlainDecimal(q.toDouble()) : q.toString();
}

using namedlist::RowList;

// A quantity stored otherwise than written, rounded to its unit's decimal places.
struct RoundedQuantity {
    int row;
    double written, stored;
    QString unit;
};

// A figure of the final message in the user's own number format, as the bill shows it.
QString ShownQuantity(double value) {
    return vb::PlainDecimal(value).replace(u'.', vb::DecimalSeparator());
}

// "Quantities rounded to their unit's decimal places: row 12, 95.25 m stored as 95; ...", with the money the
// rounding moved (the first hundred rows named, then how many more) and how to keep the sheet's quantities.
QString RoundingNote(const std::vector<RoundedQuantity>& rounded, double moved) {
    constexpr size_t kNamed = 100;
    QStringList named;
    for (size_t k = 0; k < rounded.size() && k < kNamed; ++k) {
        const RoundedQuantity& q = rounded[k];
        named << QStringLiteral("row %1, %2 %3 stored as %4")
                     .arg(q.row)
                     .arg(ShownQuantity(q.written), q.unit, ShownQuantity(q.stored));
    }
    const QString text =
        QStringLiteral("Quantities rounded to their unit's decimal places: ") +
        namedlist::WithMore(named, QStringLiteral("; "), qsizetype(rounded.size() - named.size()));
    return text +
           QStringLiteral(". The rounding moves the bill's total by %1. To keep the sheet's quantities, "
                          "set these units' decimal places (DP) on the Units tab of Options before "
                          "importing.")
               .arg(itemamount::MovedText(moved));
}

// The rows the import passed over or changed, each kind in a sentence that names them.
QStringList RowNotes(const SheetRows& sheet, const QString& lumpSumUnit) {
    std::vector<int> withoutDescription, withoutUnit, withoutQuantity;
    vb::FineSum unbilledRates; // rates of more digits than pence lose none of them
    for (const BillRow& row : sheet.rows) {
        if (row.noDescription) withoutDescription.push_back(row.row);
        if (row.RateOnly()) {
            withoutQuantity.push_back(row.row);
            unbilledRates += row.rate;
        } else if (row.noUnit) {
            withoutUnit.push_back(row.row);
        }
    }
    QStringList notes;
    const auto one = [](const std::vector<int>& rows) { return rows.size() == 1; };
    if (!sheet.withoutCode.empty())
        notes << QStringLiteral("%1 not imported: column Z holds the bill's own codes and %2 none.")
                     .arg(RowList(sheet.withoutCode), one(sheet.withoutCode) ? "it has" : "they have");
    if (!sheet.repeatedHeadings.empty())
        notes << (one(sheet.repeatedHeadings)
                      ? QStringLiteral("%1 repeats the heading row: passed over, not imported.")
                            .arg(RowList(sheet.repeatedHeadings))
                      : QStringLiteral("%1 repeat the heading row: %2 rows passed over, not imported.")
                            .arg(RowList(sheet.repeatedHeadings))
                            .arg(sheet.repeatedHeadings.size()));
    if (!sheet.columnNumbers.empty())
        notes << (one(sheet.columnNumbers)
                      ? QStringLiteral("%1 numbers the sheet's columns: passed over, not imported.")
                            .arg(RowList(sheet.columnNumbers))
                      : QStringLiteral("%1 number the sheet's columns: %2 rows passed over, not imported.")
                            .arg(RowList(sheet.columnNumbers))
                            .arg(sheet.columnNumbers.size()));
    if (!withoutDescription.empty())
        notes << (one(withoutDescription)
                      ? QStringLiteral(
                            "%1 has a quantity or a rate but no description: imported as an item "
                            "described by its item reference, if any; write its description in the "
                            "bill.")
                      : QStringLiteral("%1 have a quantity or a rate but no description: imported as items "
                                       "described by their item references, if any; write their descriptions "
                                       "in the bill."))
                     .arg(RowList(withoutDescription));
    if (!withoutUnit.empty())
        notes << QStringLiteral("%1 %2 a quantity but no unit: imported as \"%3\"; set %4 in the bill.")
                     .arg(RowList(withoutUnit), one(withoutUnit) ? "has" : "have", lumpSumUnit,
                          one(withoutUnit) ? "its unit" : "their units");
    // A price list's rates, or a lump sum entered in the rate column: their money is not in the bill.
    if (!withoutQuantity.empty())
        notes << (one(withoutQuantity)
                      ? QStringLiteral(
                            "%1 has a rate but no quantity: imported as an item without a quantity, ")
                      : QStringLiteral(
                            "%1 have a rate but no quantity: imported as items without a quantity, "))
                         .arg(RowList(withoutQuantity)) +
                     itemamount::RatesOutsideTotal(withoutQuantity.size(), unbilledRates.Value()) + ".";
    return notes;
}

// Said with the error values read as empty, which may be why no row was left.
QString NothingToImport(const excel::Worksheet& sheet, const SheetRows& rows) {
    const QString errors = ErrorValuesNote(rows);
    return QStringLiteral("The sheet \"%1\" holds no rows to import: no row below the heading row has a "
                          "description, a quantity or a rate in the columns chosen. Nothing was written.")
               .arg(sheet.Name()) +
           (errors.isEmpty() ? QString() : u' ' + errors);
}

// The units the table lists, with their places, for the import to keep.
ExcelImportUnits ListedUnits() {
    // The units' decimal places come from the configuration database.
    if (const int rc = OpenRecordset(UnitsRecordset, ConfigConnection,
                                     QStringLiteral("SELECT * from tblUnits ORDER BY Units"), true))
        ReportError(rc, LastErrorText, QStringLiteral("ExcelImport"), kModule,
                    QStringLiteral("Recordset failed "));
    ExcelImportUnits units;
    units.LoadListed();
    return units;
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

std::vector<Item> ProjectItems(const jet::ConnectionPtr& con) {
    std::vector<Item> items;
    const auto rs = jet::Recordset::Create();
    if (rs->Open(
            QStringLiteral("SELECT ItemID, Description, Units, [Net Rate] FROM tblMainData ORDER BY ItemID"),
            con, true) != 0)
        Fail(rs->LastError().number, rs->LastError().description);
    for (; !rs->Eof(); rs->MoveNext())
        items.push_back(
            {rs->Value(0).toInt(), rs->Value(1).toString(), rs->Value(2).toString(), !rs->Value(3).isNull()});
    return items;
}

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
    if (!book_ && why.contains(os::OutOfMemoryReason()))
        Fail(kErrNoMemory, OutOfMemoryText("importing the workbook " + XLFilePath));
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
            Fail(jet::kErrFileInUse, FileOpenText(ProjectFilePath));
        // Another program instance or connection may hold the project: replacing it would lose that work. A
        // bill that is replaced stays held against other writers until the new one is in its place.
        std::optional<jet::WriteHold> held;
        if (!RatesOnly) held.emplace(ProjectFilePath);
        if (held ? held->InUse() : jet::IsFileInUse(ProjectFilePath))
            Fail(jet::kErrFileInUse, FileOpenText(ProjectFilePath));
        if (!book_ || openedPath_ != XLFilePath) {
            if (XLFilePath.isEmpty()) Fail(kErrPathMissing, QStringLiteral("File path is missing."));
            OpenWorkbook();
            ChooseWorksheet();
        }
        Progress(0, QStringLiteral("Creating Project..."));
        if (RatesOnly && !QFileInfo::exists(ProjectFilePath)) Fail(53, "The bill must exist to import rates");
        ExcelImportUnits units = ListedUnits();
        // Every row is read before anything is written: a sheet with nothing to import makes no project.
        const SheetRows rows = ReadBillRows(*sheet_, c, RatesOnly, units);
        if (rows.rows.empty()) Fail(kErrNothingToImport, NothingToImport(*sheet_, rows));
        if (!RatesOnly) {
            // A project the user protected is not replaced.
            if (FileIsReadOnly(ProjectFilePath))
                Fail(jet::kErrFileAccess, "The project " + ProjectFilePath +
                                              " cannot be made: " + ReadOnlyReason(ProjectFilePath));
            RemoveLeftoverWork(ProjectFilePath);
            built.emplace(WorkPathBeside(ProjectFilePath));
            clsDBManagement cDBM;
            QString why; // the first failure the maker raised
            QObject::connect(&cDBM, &clsDBManagement::ClassError, [&why](int, const QString& description) {
                if (why.isEmpty()) why = description;
            });
            const int rc = cDBM.CreateBill(built->Path());
            if (rc == clsDBManagement::kStopped)
                Fail(jet::kErrFileAccess, clsDBManagement::StoppedText(ProjectFilePath));
            if (rc != 0 || !QFileInfo::exists(built->Path())) {
                const QString folder = FolderWriteProblem(ProjectFilePath);
                Fail(jet::kErrFileAccess,
                     "The project " + ProjectFilePath + " cannot be made: " +
                         (LastDbResult == jet::kErrDiskFull ? DiskFullReason()
                          : !folder.isEmpty()               ? folder
                          : !why.isEmpty()                  ? why
                                                            : QStringLiteral("it could not be created.")));
            }
        }
        ImportOutcome outcome;
        outcome.ratesOnly = RatesOnly;
        WriteRows(rows, units, RatesOnly ? ProjectFilePath : built->Path(), outcome);
        if (!RatesOnly) AccountForFigures(rows, c, outcome);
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
        const ImportError e{kErrNoMemory, OutOfMemoryText("importing the workbook " + XLFilePath)};
        Show(e, QStringLiteral("ExcelImport"));
        return FailedOutcome(e);
    }
}

// The project being written: its connection, in one transaction. A write that fails ends the import, said of
// the project the user chose.
struct clsImport::ProjectWrites {
    jet::ConnectionPtr con;
    QString shownAs;

    void Run(const QString& sql, const QVariantList& params) const {
        if (con->Execute(sql, params) != 0) FailWrite(con->LastError(), shownAs);
    }
};

void clsImport::WriteRows(const SheetRows& sheet, const ExcelImportUnits& units, const QString& projectPath,
                          ImportOutcome& outcome) {
    ProjectWrites w{nullptr, ProjectFilePath};
    if (const int rc = OpenConnection(w.con, projectPath, QString())) Fail(rc, LastErrorText);
    {
        jet::Transaction tx(w.con);
        if (tx.BeginResult() != 0) Fail(tx.BeginResult(), w.con->LastError().description);
        Progress(0, QStringLiteral("Calculating number of rows..."));
        if (RatesOnly)
            StoreRates(sheet, w, outcome);
        else
            StoreRows(sheet, units, w, outcome);
        outcome.notes << ReadingNotes(sheet);
        if (tx.Commit() != 0) FailWrite(w.con->LastError(), ProjectFilePath);
    }
    w.con->Close();
}

// Every figure of the sheet is read, counted as a total or named; any other is said as the import's own
// fault, so that money never leaves the bill without a word.
void clsImport::AccountForFigures(const SheetRows& sheet, const ImportColumns& c,
                                  ImportOutcome& outcome) const {
    const std::vector<FigureAccount> account = AccountFigures(*sheet_, c, sheet);
    outcome.figuresWithoutFate = int(std::count_if(
        account.begin(), account.end(), [](const FigureAccount& f) { return f.fate == FigureFate::None; }));
    if (const QString note = WithoutFateNote(account); !note.isEmpty()) outcome.notes << note;
}

void clsImport::RowProgress(int row, int last) {
    Progress(int(vb::Round(double(row) / last * 100)),
             QStringLiteral("Importing row %1 of %2...").arg(row).arg(last));
}

void clsImport::StoreRows(const SheetRows& sheet, const ExcelImportUnits& units, const ProjectWrites& w,
                          ImportOutcome& outcome) {
    std::vector<RoundedQuantity> rounded;
    itemamount::Money moved; // the money the rounding of quantities added to the bill, in whole pence
    for (const BillRow& row : sheet.rows) {
        RowProgress(row.row, sheet.lastRow);
        ++outcome.items;
        if (!row.IsItem()) {
            w.Run(QStringLiteral("INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Bill], "
                                 "[Section], [Page], [BillItem]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {row.code, row.level, row.description, row.bill, row.section, row.page, row.itemRef});
            ++outcome.headings;
            continue;
        }
        const QString unit = units.Spelling(row.unit);
        const double q = row.quantity;
        // A priced quantity is stored as a typed one is, in the unit's places: the stored-number reader
        // takes a grouped "1,250" for 1.25. A unit the import gave a row that had none rounds nothing: the
        // sheet's 0.5 of a lump sum stays 0.5.
        const int places = row.noUnit ? std::max(units.Places(unit), row.quantityPlaces) : units.Places(unit);
        const QVariant formatted = FormatQuantityDP(q, places);
        const QString unitQuantity = QuantityText(formatted);
        if (row.rate != 0) { // a credit's negative rate is money too
            w.Run(QStringLiteral(
                      "INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Quantity], "
                      "[Units], [Net Rate], [NetRateVal], [Bill], [Section], [Page], [BillItem]) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {row.code, row.level, row.description, unitQuantity, unit, row.rateText, row.rate, row.bill,
                   row.section, row.page, row.itemRef});
        } else {
            w.Run(QStringLiteral(
                      "INSERT INTO [tblMainData] ([Primary Code], [Level], [Description], [Quantity], "
                      "[Units], [Bill], [Section], [Page], [BillItem]) VALUES (?, ?, ?, ?, ?, ?, ?, "
                      "?, ?)"),
                  {row.code, row.level, row.description, unitQuantity, unit, row.bill, row.section, row.page,
                   row.itemRef});
        }
        if (q != 0) ++outcome.quantities;
        // A spreadsheet's residue (0.1 + 0.2 - 0.3) stored as 0 is no rounding of the user's.
        if (const double stored = FormattedQuantityNumber(formatted); std::fabs(stored - q) >= 1e-9) {
            rounded.push_back({row.row, q, stored, unit});
            // The money as the bill prices the item: a "%" item on a hundredth of its quantity.
            moved += itemamount::Money::FromAmount(itemamount::AmountMoved(
                itemamount::PricedQuantity(q, unit), itemamount::PricedQuantity(stored, unit), row.rate));
        }
        w.Run(QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES "
                             "(?,1,1,1,?,?,1)"),
              {qint64(w.con->LastInsertId()), vb::PlainDecimal(q), q});
    }
    outcome.notes << RowNotes(sheet, units.Spelling(kLumpSumUnit));
    if (!rounded.empty()) outcome.notes << RoundingNote(rounded, moved.Amount());
}

// Each row's rate goes to the first item at or after the last one found whose description is the row's. The
// rows whose description no item has are named in the final message, not asked about one by one while the
// project is held for writing.
void clsImport::StoreRates(const SheetRows& sheet, const ProjectWrites& w, ImportOutcome& outcome) {
    const std::vector<Item> items = ProjectItems(w.con);
    size_t searchFrom = 0;
    std::vector<int> notFound;
    for (const BillRow& row : sheet.rows) {
        RowProgress(row.row, sheet.lastRow);
        const QString wanted = vb::Trim(row.description);
        size_t k = searchFrom;
        while (k < items.size() && items[k].description.compare(wanted, Qt::CaseInsensitive) != 0)
            ++k;
        if (k == items.size()) {
            notFound.push_back(row.row);
            searchFrom = 0;
            continue;
        }
        searchFrom = k;
        if (!items[k].units.isEmpty() && items[k].hasRate) {
            w.Run(QStringLiteral("UPDATE tblMainData SET [Net Rate] = ? WHERE ItemId = ?"),
                  {row.rateText, items[k].id});
            ++outcome.items;
        }
    }
    if (!notFound.empty())
        outcome.notes << QStringLiteral("%1 not imported: no item of the bill has %2.")
                             .arg(RowList(notFound),
                                  notFound.size() == 1 ? "its description" : "their descriptions");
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
