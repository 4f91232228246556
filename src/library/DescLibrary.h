#pragma once
// The description library window without its window: one library file on a connection of its own, one level
// of it at a time in cData, its automatic codes, its deletes, the copy of a bill item with its headings, the
// item's rate build-up, and the clearing and upgrading of its rate tables. The window (frmLibrary) binds its
// grid to cData and passes its events on; the headless host of the tests and the test driver shows nothing.

#include "core/AppWindows.h"
#include "platform/jet/Jet.h"

#include <QList>
#include <QString>
#include <array>

// What the library needs of the window around it. The defaults act on cData alone and show nothing.
class LibraryView {
public:
    virtual ~LibraryView() = default;
    // The grid bound to the rows (again).
    virtual void ShowRows(const jet::RecordsetPtr& /*rs*/) {}
    // After a level was read going down or up: the saved layout (or the default one), then the fonts.
    virtual void LevelShown() {}
    // After TopLevel: the fonts.
    virtual void ApplyFonts() {}
    // Writes a pending edit of the grid's row. False when the file refused it (said): the row keeps it for
    // another try or Esc, and what was to follow does not run.
    virtual bool CommitEdit() { return true; }
    // The end of going down: events run, the grid focused, column 3 current.
    virtual void WentDown() {}
    // A new row was added at the end of the list: it is made the grid's current row, column 3 current.
    virtual void NewRowShown() {}
    // The current row of `rows` given the Use `code`, and the row written. 0 or the error number.
    virtual int WriteUse(const jet::RecordsetPtr& rows, const QString& code);
    // The current row's Rate and Units emptied (Null), written with the row. 0 or the error number.
    virtual int ClearRateAndUnits(const jet::RecordsetPtr& rows);
    // The rate build-up of the item, set up and shown modally. False when its set-up found no price book.
    virtual bool BuildRate(const BuildRateItem& item);
};

class DescLibrary {
public:
    explicit DescLibrary(LibraryView& view) : view_(view) {}

    QString ID;                         // the library file's path
    jet::ConnectionPtr conLib;          // the library
    jet::RecordsetPtr cData;            // the rows shown
    jet::RecordsetPtr UnitsList;        // the configuration's units, for the Units drop-down
    int CurrentLevel = 0;               // the level shown
    std::array<QString, 11> LevelCodes; // per level, the code under which the user went down from it
    QString LastRowCode;                // the code of the row last entered in a column other than Use

    // Opening: compacts the file with a backup, connects, adds the tables an older library lacks and reads
    // level 0. False when the window must close (the connection failed; said already). A recordset that
    // cannot be read is reported and the opening goes on without it. An opened library hides the main
    // window's main band (LibraryMainWindow).
    bool Open();
    // When tblRates is still missing after the set-up, the project's rate table is made.
    void EnsureRatesTable();
    // Closing: the main window's main band shown and its recent files laid out again, a pending edit of cData
    // saved, cData and the connection closed.
    void Close();

    // ---- Levels ----
    void TopLevel();
    void IncrementGridLayer();
    void DecrementGridLayer();
    // The whole table in code order; CurrentLevel is kept.
    void ViewAll();

    // ---- Codes ----
    // CodingMode from the current row's code (kept on an empty level).
    void GetBillCode();
    // The next code of the shown level (empty when it cannot be made); CodingMode recognised first.
    QString NextCode();
    // Adds the row of the next code at the shown level, passing over codes that still have rows under them.
    // 0, or the number of the failure (its text in LastErrorText). A next code that the level holds already
    // is refused with a message (number 0 is not returned then: kCodeInUse).
    int NewItem(QString* code = nullptr);
    static constexpr int kCodeInUse = -1;

    // ---- Edits ----
    // Asks, then deletes the current row and requeries. A heading with rows under it is deleted with them or
    // not at all. A failure is shown.
    void DeleteItem();
    // Asks, then deletes the given rows, last first, without a requery (with the rows under them and a
    // requery when they lead to any). A failure is shown and ends it.
    void DeleteMultipleRows(const QList<jet::Recordset::Bookmark>& selected);
    // "tDelete" and the Delete key: fewer than two selected rows the current one, else the selected ones.
    void DeleteSelected(const QList<jet::Recordset::Bookmark>& selected);
    // The Delete key: only when the setting EditItemLib is a number other than 0, and only on selected rows.
    void DeleteKey(const QList<jet::Recordset::Bookmark>& selected);
    // Whether the setting EditItemLib (section Defaults) allows editing items.
    static bool EditItemLib();
    // The bill row current in `bill` copied with the headings the library lacks; the bill is left on the
    // heading reached. The caller requeries cData.
    void CopyItemsFromBill(const jet::RecordsetPtr& bill);
    // A drop on the grid from the control `source`: only the bill grid, only with EditItemLib; `bill` gives
    // that bill's rows (null: no such bill). Requeries cData after a copy.
    void DropFrom(const QString& source, const jet::RecordsetPtr& bill);
    // The Units cell emptied: asks, and on Yes deletes the item's rate lines and empties its Rate and Units.
    // False when the edit is refused (No).
    bool UnitsCleared();
    // The Rate cell typed: a rate that is no number is refused with a message, the stored rate kept. A
    // rate left empty is taken. False when the edit is refused.
    bool RateTyped(const QVariant& typed) const;
    // The Use cell entered: asks "Use " + LastRowCode; Yes writes it. No keeps the stored value.
    void UseEntered();
    // Another column entered: LastRowCode follows the current row.
    void OtherColumnEntered();

    // ---- The toolbar and menu ----
    // Runs the command of tool `key` that needs no window (all but "tClose" and "tLayout"); `selected` are
    // the grid's selected rows. False when the key is not one of them. A failure is shown.
    bool RunTool(const QString& key, const QList<jet::Recordset::Bookmark>& selected);

    // ---- Rates and tables ----
    void BuildLibraryRate();
    void ClearRates();
    void UpgradeLibrary();

private:
    // The ItemIDs of the rows under the heading `code` of `level` (every deeper row whose code begins with
    // it, less those of a longer heading of the level that also begins so).
    QList<qint32> ChildrenOf(const QString& code, int level);
    // `next`, or the first code after it that has no rows under it.
    QString FreeCode(const QString& next, int level);
    // Asks `question` (its %1 the number of children) and on Yes deletes the rows with their children, all
    // or nothing, and requeries.
    void DeleteWithChildren(const QList<qint32>& rows, const QList<qint32>& children,
                            const QString& question);
    bool OpenLevel(const QString& sql, const QVariantList& params, const char* procedure);
    bool CodeInLevel(const QString& code, int level);
    int AddFromBill(const jet::RecordsetPtr& bill);
    bool LibraryHas(const QString& field, const QVariant& value, const QVariant& level);

    LibraryView& view_;
};

// The statement of the level-0 list when the window opens.
inline constexpr const char* kLibraryOpenSql =
    "select * from tblMainData where level = 0 order by [Primary Code]";
// The statement of "tViewAll".
inline constexpr const char* kLibraryAllSql = "SELECT * FROM tblMainData order by [Primary Code]";
// The configuration's units.
inline constexpr const char* kUnitsListSql = "SELECT * from tblUnits ORDER BY Units";
