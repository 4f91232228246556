#pragma once
// Opening a project into a bill, as the bill window does at its first activation, and the refresh of every
// later activation: compaction with a backup copy, the two connections, the undo tables dropped, the
// project's options, the upgrade ladder, the number-format question, the key repair, the bill in the order
// of its sort keys, the cost-plan mode, the silent calculation check, the first re-sort, the coding scheme,
// the grids and the project's information values. Runs without the window: the window is one host, the
// headless bill below (tests, the test driver, the benchmark) the other.

#include "calc/BillContext.h"
#include "calc/Money.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <array>
#include <memory>

class clsDBManagement;

// The font of each bill level, 0 to 5, from the configuration database's tblBillFonts.
struct LevelFonts {
    std::array<QString, 6> LevelFontName;
    std::array<qint16, 6> LevelFontSize{};
    std::array<bool, 6> LevelFontBold{};
    std::array<bool, 6> LevelFontItalic{};
    std::array<bool, 6> LevelFontUnderline{};
};

// The bill as the open last read it in sort order. While the open and its first refresh run, their re-sorts
// take it again instead of reading the file anew, as long as nothing could have changed what a read gives:
// the same query, on the same connection, with no change written to the file since.
struct SortedRead {
    bool kept = false;    // re-sorts may take the read again (the open and its first refresh)
    jet::RecordsetPtr rs; // the recordset the read made; cData while the read holds
    QString sql;          // the query it ran
    QString source;       // what the recordset reports as its source (the rows read, before their order)
    QVariantList stamp;   // the file's change counters, taken just before the read
};

// What the bill window keeps of its open project (its public members, and the private ones the open sets).
struct BillData {
    BillData();
    ~BillData();
    BillData(const BillData&) = delete;
    BillData& operator=(const BillData&) = delete;

    QString ID; // the project file's path, the window's key in colbills
    QString strType;
    jet::ConnectionPtr conData;  // the window's connection to the project
    jet::ConnectionPtr conLower; // the lower grid's source
    jet::RecordsetPtr cData;     // the bill in sort order, bound to the bill grid
    jet::RecordsetPtr cCalcs;
    jet::RecordsetPtr RsClone;
    jet::RecordsetPtr RsGtotal; // the Actual Quantity and NetRateVal the net total adds up
    jet::RecordsetPtr RsLower;
    jet::RecordsetPtr RsNetTotal;
    QVariant varBookmark;
    std::unique_ptr<clsDBManagement> cDBM;

    jet::RecordsetPtr rsBillFonts; // tblBillFonts on ConfigConnection, kept open with the window
    LevelFonts fonts;
    bool blnActivated = false; // the open has started
    bool blnBusy = false;      // open, first refresh or unload in progress
    // The item whose Quantity the user typed or pasted: only its quantity is committed when the cursor moves.
    qint32 QuantityEditedItem = 0;
    // The item and column (Net Rate, Net Total) of a rate edit the file refused: the row keeps it, and it is
    // written again with its rate lines when the cursor moves on.
    qint32 RefusedRateItem = 0;
    QString RefusedRateColumn;
    // The edit rule's write of the row was refused (and said): the steps after the edit are passed over.
    bool EditWriteRefused = false;
    // While the window settles its held edit: a refusal is handed back here instead of said (the settling
    // says it once, with what became of the edit).
    jet::Error* QuietRefusal = nullptr;
    SortedRead sortedRead;
    // The file's change counters taken just before RsGtotal was last read (see ChangeStamp).
    QVariantList totalsStamp;
};

// The window around the bill, as the open and the refresh use it.
class BillOpenHost : public BillContext {
public:
    virtual BillData& Data() = 0;

    // Lets the window system deliver its pending events.
    virtual void PumpEvents();
    // The "Copy Rates" box of the strip takes the project's copyrates option.
    virtual void SetCopyRates(int value);
    // Binds and sets up the grids (the window), or only loads the level fonts (headless).
    virtual void SetupGrids();
    // The bill grid made visible; the lower grid shows the last used description library.
    virtual void ShowBillGrid() {}
    virtual void ShowLowerLibrary() {}
    // The first three steps of every activation's refresh: the editable columns made editable again, the
    // window shown (restored when minimised), the Primary Code column made current.
    virtual void PrepareRefresh() {}
    // The bill grid follows cData's current item at once: the row brought into view and made current, on
    // the column captioned `column` when the grid shows it (a search shows what it found).
    virtual void ShowCurrentItem(const QString& column) { (void)column; }
    // Lays the window's areas out.
    virtual void FormResize() {}
    // The window is settling its held edit (grid::PendingEdit): the edit rules leave a refusal unsaid, the
    // settling says it once.
    virtual bool SettlingEdit() const { return false; }
};

// The handler every step of the open hands its error to: 3021 (no current row) and 91 (object not set) let
// the open go on (true); 99 ends it without a message; any other shows "Failed to load bill" and ends it.
bool ResumeAfterOpenError(int number);

// The open (the first activation). 0 when the bill is open; otherwise 1: the reason has been shown, and the
// caller unloads the window.
int OpenBill(BillOpenHost& host);
// The refresh of every activation, the first one included: re-sorts twice, re-reads the totals, shows the
// net total, clears the busy flag and lays the window out. The read the open kept for its re-sorts ends here.
void RefreshBill(BillOpenHost& host);
// Form_Activate: the open on the first run, then the refresh. 0, or non-zero when the open failed.
int ActivateBill(BillOpenHost& host);

// Closes and releases what the open left open: the window's connections and recordsets, BillConnection,
// LibraryConnection, PriceBookConnection, the scratch recordsets, BillOptionsRecordset and UnitsRecordset.
void ReleaseBill(BillData& d);

// Loads the level fonts: tblBillFonts (ordered by Level) is opened editable into rsBillFonts on
// ConfigConnection, and each level 0 to 5 takes the row whose Level it is; a level without a row gets one
// (Arial, 10, plain) added to the table. A table that cannot be opened says "Error in accessing the Bill
// Fonts" and leaves the fonts empty. False in that case.
bool LoadLevelFonts(BillData& d);

// The coding scheme a bill implies: "numeric" when its first item in sort order has a Primary Code that
// begins with a character outside "A" to "z", otherwise "letterfirst"; `current` for an empty bill.
QString CodingModeOf(const jet::RecordsetPtr& cData, const QString& current);

// A bill opened by the whole open sequence without a window: for tests, the test driver and the benchmark.
class HeadlessBillOpen : public BillOpenHost {
public:
    HeadlessBillOpen() = default;
    explicit HeadlessBillOpen(const QString& path);
    ~HeadlessBillOpen() override; // closes what the open left open; stops being the current bill

    // Becomes the current bill and runs the open and the first refresh: 0 when the bill is open.
    int Open();
    // The bill without the window's loading steps (no compaction, upgrade or calculation check), for the
    // services that work on an open bill: connects to the project at `path`, takes the sort keys from its
    // options and reads the bill in their order as the window does (a key that is not a column gives the
    // Primary Code order). `makeCurrent`: becomes the current bill. 0 or the error number (LastErrorText
    // says why).
    int Connect(const QString& path, bool makeCurrent = true);
    // Releases the connections and recordsets: as the window's unload does after its stores, or, after
    // Connect, only the bill's own.
    void Close();

    BillData& Data() override { return d_; }
    QString ID() const override { return d_.ID; }
    jet::ConnectionPtr conData() const override { return d_.conData; }
    jet::RecordsetPtr cData() const override { return d_.cData; }
    jet::RecordsetPtr RsClone() const override { return d_.RsClone; }
    void ResortBill(qint32 lngId, int intRow) override;
    void UpdateStatusBar() override;
    void SetRsTotal() override;
    // No grid to redraw: the net total is read again, as the window shows it with its rows.
    void RefreshGrid() override;
    void ShowProgressBar(bool visible) override { progressVisible_ = visible; }
    void SetProgress(int percent) override { progress_ = percent; }
    void SetCopyRates(int value) override { copyRates_ = value; }

    int CopyRates() const { return copyRates_; }
    // The caption the window's net total label would show, and its figure (0 when there is none), also in
    // whole pence (a double of pounds keeps none past 2^53 of them).
    QString NetTotalText() const { return netTotalText_; }
    double NetTotal() const { return netTotal_.Amount(); }
    itemamount::Money NetMoney() const { return netTotal_; }
    // The progress bar the window would show.
    bool ProgressVisible() const { return progressVisible_; }
    int Progress() const { return progress_; }

private:
    BillData d_;
    enum class State { Closed, Loaded, Connected };
    State state_ = State::Closed;
    int copyRates_ = 0;
    QString netTotalText_;
    itemamount::Money netTotal_;
    bool progressVisible_ = false;
    int progress_ = 0;
};
