#pragma once
// clsImport: a bill of quantities kept in a workbook (.xlsx or .xls, read by the workbook layer) turned into
// a project. It lists the columns of a heading row, shows the sheet so that the user can point at a row or a
// column (reported as WorksheetSelectionChange), and reads the sheet row by row into a new project built
// under a temporary name beside the destination, which takes the destination's place only when the whole
// import committed. In rates-only mode it writes the rates of an existing project's items instead.

#include "import/ExcelImportUnits.h"
#include "platform/excel/Workbook.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

// One column of the sheet as the heading row names it: its label ("C: Unit Rate", or "C" for a column
// without a heading) and its number.
struct HeaderEntry {
    QString label;
    int column = 0;
    QString heading; // the heading cell's text (empty for a column without a heading)
};

// The columns ExcelImport reads (0: none); a missing one takes the bill column plus its place after it.
struct ImportColumns {
    int bill = 0;
    std::optional<int> section, page, itemRef, description, quantity, units, rate, headerRow, worksheet;
};

// What an import came to: 0 and what was written, or the error that ended it (already shown).
struct ImportOutcome {
    int number = 0;
    QString description;
    int items = 0;              // rows written: measured items and headings
    int headings = 0;           // of them, the rows without a unit, a quantity or a rate
    int quantities = 0;         // measured items with a quantity other than 0
    QStringList notes;          // rows passed over or changed, and units added, each a sentence
    int figuresWithoutFate = 0; // figures of the sheet neither read, counted as a total nor named
    bool ratesOnly = false;
    QString project; // where the new project was written (none in rates-only mode)

    // The final message: what was imported, what was passed over or changed and why, the units added and
    // where the project was written.
    QString Summary() const;
};

// The window that shows the sheet for the user to point at a row or a column (the wizard's), kept by its
// owner; it reports the user's current cell to clsImport::SelectCell.
class ImportSheetView {
public:
    virtual ~ImportSheetView() = default;
    // Shows `sheet` in the view, made first (titled `title`) when there is none, and brings it to the top.
    virtual void PresentSheet(const excel::Worksheet& sheet, const QString& title) = 0;
    // Shows `sheet` in the view when there is one.
    virtual void RefillSheet(const excel::Worksheet& sheet) = 0;
    // Closes the view (the workbook it showed is released).
    virtual void CloseSheet() = 0;
};

struct SheetRows;

class clsImport : public QObject {
    Q_OBJECT
public:
    explicit clsImport(QObject* parent = nullptr);
    ~clsImport() override;

    QString XLFilePath;
    QString ProjectFilePath;
    QString Headers;                  // "A: Code|1, B: Description|2, C|3"
    QList<HeaderEntry> HeaderEntries; // the same columns as a list (a heading may hold ", " or "|")
    bool RatesOnly = false;

    int Worksheet() const { return worksheet_; }
    void SetWorksheet(int number) { worksheet_ = number; }
    // The active cell's row and column as text; "-1" while no workbook is open.
    QString SelectedRow() const;
    QString SelectedColumn() const;
    excel::Worksheet* MyWorksheet() const { return sheet_; }
    // The view that shows the sheet (null: none, the sheet is not shown); its owner keeps it alive while it
    // is set.
    void SetSheetView(ImportSheetView* view) { view_ = view; }
    // The user's current cell in the view (1-based), reported as WorksheetSelectionChange.
    void SelectCell(int row, int column);

    // Opens the workbook when needed and shows the sheet in the view. 0, or 100001 ("File path is missing.")
    // or 1004 (the workbook cannot be read, with the reader's reason) with *error set; nothing is shown then.
    int ViewExcel(QString* error);
    // Opens the workbook when none is open or the path changed, chooses the worksheet and lists its columns
    // afresh in Headers and HeaderEntries: every column from the first to the last that holds a value, named
    // by the heading row. Failures are shown here.
    void ExcelSelectColumnsStart(const std::optional<QString>& path = std::nullopt,
                                 std::optional<int> headerRow = std::nullopt);
    // Imports the sheet's rows into the project (or, in rates-only mode, its rates). Failures are shown here
    // and leave the destination as it was.
    ImportOutcome ExcelImport(const ImportColumns& columns);

    // The eight fields' choices among the entries (index into entries, -1 for none) by the headings' words:
    // Bill, Section, Page, Item Ref, Description, Quantity, Units, Rate.
    static std::array<int, 8> GuessColumns(const QList<HeaderEntry>& entries);
    // Each field's column as the user chose it (0: "N/A"); none where the field takes the guess.
    using FieldPicks = std::array<std::optional<int>, 8>;
    // The eight fields' choices among the entries (index, -1 for none): the user's own where its column is
    // still listed (a column without a heading cannot be guessed again), the guess elsewhere.
    static std::array<int, 8> ChooseColumns(const QList<HeaderEntry>& entries, const FieldPicks& picks);
    static const std::array<QString, 8>& FieldNames();
    // The project path proposed for a workbook: its ".xls" or ".xlsx" ending (any case) made ".dvp".
    static QString ProposedProjectPath(const QString& workbookPath);

signals:
    void WorksheetSelectionChange(int SelectedRow, int SelectedColumn);
    void ImportProgressUpdate(int PercentageComplete, const QString& StatusMessage);

private:
    void OpenWorkbook();
    void ChooseWorksheet();
    void ListColumns(int headerRow);
    struct ProjectWrites;
    // Writes the rows read into the project at projectPath in one transaction: items and headings, or in
    // rates-only mode the rates of the items found.
    void WriteRows(const SheetRows& sheet, const ExcelImportUnits& units, const QString& projectPath,
                   ImportOutcome& outcome);
    void StoreRows(const SheetRows& sheet, const ExcelImportUnits& units, const ProjectWrites& w,
                   ImportOutcome& outcome);
    void StoreRates(const SheetRows& sheet, const ProjectWrites& w, ImportOutcome& outcome);
    void AccountForFigures(const SheetRows& sheet, const ImportColumns& c, ImportOutcome& outcome) const;
    void RowProgress(int row, int last);
    static void AddUnits(const ExcelImportUnits& units, ImportOutcome& outcome);
    void Progress(int percent, const QString& status);
    void Release();

    std::unique_ptr<excel::Workbook> book_;
    QString openedPath_;
    excel::Worksheet* sheet_ = nullptr;
    int worksheet_ = 0;
    int activeRow_ = 1, activeColumn_ = 1;
    ImportSheetView* view_ = nullptr;
    qint64 lastRepaint_ = 0;
};
