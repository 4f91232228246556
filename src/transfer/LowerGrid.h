#pragma once
// The bill window's lower grid without the window: the source it shows (a description library level by
// level, or another project whole), the level browsing with its codes, the bill code of a library entry and
// the add of the current entry to the bill. The window (frmBill2LowerGrid.h) and the headless host below
// give it what it needs of the bill and show what it opens.

#include "platform/jet/Jet.h"

#include <QString>
#include <array>

class BillOpenHost;
class CodeInsertDialogs;

// What the lower grid shows.
enum class LowerSource { Library, Project };

// What the lower grid needs of the window around it. The headless host keeps the strip's boxes as values
// and shows nothing.
class LowerGridView {
public:
    virtual ~LowerGridView() = default;

    // The open bill: its connection, recordsets (conLower and RsLower among them) and re-sort.
    virtual BillOpenHost& Bill() = 0;
    // The bill code of the entry chosen at each level 0 to 6.
    virtual std::array<QString, 7>& BillCodes() = 0;
    // The strip's "Copy Rates" and "Copy Quants" boxes, and "Join" cleared after an add.
    virtual bool CopyRatesTicked() const = 0;
    virtual bool CopyQuantsTicked() const = 0;
    virtual void ClearCopyQuants() = 0;
    virtual void ClearJoin() = 0;
    // The bill shown in entry order until the next re-sort.
    virtual void SortAsEntered() = 0;
    // The bill grid scrolled so that item `itemId`, current in cData, shows at its top row
    // (MoveItemToMiddle); false without a window, which has no grid to scroll.
    virtual bool ScrollBillToItem(qint32 /*itemId*/) { return false; }
    // The strip's "Copy Item", "Join" and "Item only" boxes.
    virtual bool CopyItemTicked() const = 0;
    virtual void SetCopyItem(bool ticked) = 0;
    virtual bool JoinTicked() const = 0;
    virtual bool ItemOnlyTicked() const = 0;
    // Set once a library entry with units was double-clicked: entries without units at its level or deeper
    // are then joined to the current item. The bill window clears it when an item's units are cleared.
    virtual bool& MeasuredItemCopied() = 0;

    // ---- What only a window shows ----
    // grdLib bound to the rows (again: `rebind`), with the library fonts.
    virtual void ShowLibraryRows(const jet::RecordsetPtr&, bool /*rebind*/) {}
    virtual void SetLibraryFont(const QString& /*name*/, int /*size*/) {}
    // grdBill2 bound to the project's rows; its layout, formats and the grid shown.
    virtual void ShowProjectRows(const jet::RecordsetPtr&) {}
    // grdLib (or grdBill2) shown, the other hidden.
    virtual void ShowLibraryGrid(bool /*library*/) {}
    virtual void SetSourceLabel(const QString&) {}
    // Settles what grdLib holds before its rows change: written whole, or kept and said (false: the level
    // it shows stays, for another try or Esc).
    virtual bool SettleLibraryEdit() { return true; }
    virtual void Resize() {}
    // grdBill2's visible row of its current row, and the scroll that shows item `itemId` of RsLower at
    // visible row `row` (headless: only the row made current).
    virtual int LowerVisibleRow() { return 0; }
    virtual void PlaceLowerRow(qint32 itemId, int row);
    virtual void FocusBillGrid() {}
};

// The commands the bill window gives its lower grid (bill/BillLowerGrid.h) are the window's
// (frmBill2LowerGrid.h), which passes them on to these.
class LowerGrid {
public:
    explicit LowerGrid(LowerGridView& view) : view_(view) {}
    virtual ~LowerGrid() = default;

    void LowerGridLibrary();
    void LowerGridBill(const QString& strFilename);
    void TopLevel();
    void IncrementGridLayer();
    void DecrementGridLayer();
    void GetBillCode();
    void AddRecordToProject();
    // A double-click on a library entry: copied into the bill, or its description joined to the current
    // item; then its children shown.
    void grdLib_DblClick();
    // "Down 1 level": the double-click's rules without the copy; "Copy Item" is ticked afterwards.
    void cmdDown_Click();
    // A double-click on a row of another project: the row copied with its headings (not with "Item only"),
    // the bill left on the copy.
    void grdBill2_DblClick();
    // Copies the nearest row at or before the current one whose level is at most `seekLevel`, then its
    // headings; `seekLevel` ends one above the last row copied.
    void CopyItemsFromBill2(int& seekLevel);
    // A row of another project dropped on the bill: the row and the headings the bill lacks, judged by
    // description, code, element and location; the bill ends on the chain's topmost row.
    void CopyItemsFromBill();
    // A drop on grdLib: a row of the bill grid requeries the bill and copies nothing.
    void grdLib_DragDrop(const QString& source);
    // True when the bill holds an item equal to the lower grid's current row by code and the classification
    // values of new items (not by description).
    bool FindEqualItem();

    // ---- Insertion by typed code (InsertCode.cpp) ----
    // Walks the library shown from level 0 down to the typed code `strCode` (in capitals), adding each
    // heading the bill lacks and the item itself; a part in neither library nor bill is described in the
    // rogue dialog (Cancel ends the walk). The level-4 item the walk reaches (added, re-used or found in the
    // bill) gets one more dimension row of `quantity`, and its Quantity becomes the rows' total.
    void InsertCode(const QString& strCode, const QString& quantity, CodeInsertDialogs& dialogs);
    // True when the bill has a heading with `code` and the Element, Location and Group of new items.
    bool ItemCodeExists(const QString& code);
    // Adds a rogue heading or item with the classification values of new items. 0 or the error number (text
    // in LastErrorText); `newId` receives the new item's ItemID.
    int AddRecordToBill(const QString& strCode, int intLevel, const QString& description,
                        const QString& units, qint32* newId = nullptr);
    // The item the last AddRecordToProject added or re-used; 0 when it added nothing.
    qint32 AddedItemId = 0;

    LowerSource Source() const { return source_; }
    int LowerLevel = 0;                // the level grdLib shows
    std::array<QString, 7> LevelCodes; // per level, the code under which the user went down from it
    QString LowerBillPath;             // the project shown
    jet::RecordsetPtr RsLowerClone;    // a clone of RsLower while a project is shown
    bool CopyingChosenRow = false;     // set while the chosen row of another project is copied
    int MeasuredItemLevel = 0;         // the level of the measured item that entries are joined to

private:
    bool OpenLevel(const QString& sql, const QVariantList& params, bool readOnly, const char* procedure);
    void ApplyLibraryFonts();
    void MarkSource(LowerSource source);
    // The bill's first item with `code` and the classification values of new items; 0 when there is none
    // (or the query fails). `description` receives its Description.
    qint32 EqualItem(const QString& code, QString* description);
    int InsertEntry(qint32 sourceId, const QVariant& rate, bool hasUnits, qint32* newId);
    void ShowItem(qint32 itemId);
    // The library double-click's steps; `copy` is the "Copy Item" box.
    void LibraryEntryChosen(bool copy);
    // Appends "; " and `description` to the current bill item's description. False when it failed (reported).
    bool JoinToCurrentItem(const QString& description);
    // The drop's walk from the current lower row back to level 0; gives the last code read.
    QString WalkChain();
    bool CopyOnWalk(int level, int w, const QString& code, const QString& description);
    // The rate build-up of lower-grid item `sourceId` given to the new bill item `newId`. 0, or the number
    // of the error that ends the add.
    int CopyItemRates(qint32 sourceId, qint32 newId, const QVariant& rate);
    // What one copied line adds to the item's net and gross rates.
    struct LineAmount {
        double net = 0;
        double gross = 0;
    };
    int CopyRateLine(const jet::RecordsetPtr& line, qint32 sourceId, qint32 newId, LineAmount* amount);
    // The steps of InsertCode: one level of the walk (false ends it), the rogue of a part nobody has, the
    // "*" of an added description, and the quantity given to the item reached.
    struct Walk;
    bool WalkLevel(Walk& w, int i);
    bool AddRogue(Walk& w, int i);
    void ReplaceStars(CodeInsertDialogs& dialogs);
    void GiveQuantity(qint32 itemId, const QString& quantity);

    LowerGridView& view_;
    LowerSource source_ = LowerSource::Library;
};

// The statement LowerGridLibrary opens, and the one TopLevel and DecrementGridLayer open for level 0.
inline constexpr const char* kLibraryTopSql =
    "SELECT * FROM tblMainData  WHERE level = 0 ORDER BY [Primary Code]";
inline constexpr const char* kTopLevelSql =
    "Select * from tblMainData where level = 0 order by [primary code]";
// The children of the entries whose Primary Code begins with the bound prefix pattern, at one level.
QString ChildrenSql(int level);
// The LIKE pattern of "begins with `code`": %, _ and the escape character itself taken literally.
QString PrefixPattern(const QString& code);
// The statement that shows the project on `con`, ordered by its sort keys; a key that is not "None" or a
// column of its tblMainData counts as "None".
QString LowerBillSql(const jet::ConnectionPtr& con);

// grdBill2's "Net Total" of a row: quantity × net rate; empty when either is not a number.
QVariant LowerNetTotal(const QVariant& quantity, const QVariant& netRateVal);
