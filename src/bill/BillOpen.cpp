/*
 * Opens a bill, refreshes it and releases it, calling a BillOpenHost for the steps that a window
 * or the headless host does in its own way. ActivateBill is the way in: the first activation runs
 * OpenBill and then RefreshBill, a later one RefreshBill alone. Results go partly into the host's
 * BillData and partly into program-wide variables such as SortField1, CostPlanOn and
 * BillConnection, so opening another bill overwrites the latter. ReleaseBill undoes an open,
 * finished or not; HeadlessBillOpen also has Connect, a lighter way to read a bill that is taken
 * down separately.
 */
#include "bill/BillOpen.h"

#include "bill/BillDisplay.h"
#include "bill/BillResort.h"
#include "bill/BillShared.h"
#include "bill/BillUndo.h"
#include "calc/BillUpgrade.h"
#include "calc/mdlCalculate.h"
#include "calc/mdlGlobal.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <utility>

namespace {

const QString kModule = QStringLiteral("frmBill");

constexpr int kErrObjectNotSet = 91;
constexpr int kErrQuietUnload = 99;

// Ends the open as failed; the load handler unloads the window.
int Abandon() {
    return 1;
}

// A name/value option as a whole number (a text that is no number reads as 0).
int OptionInt(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return static_cast<int>(v.toDouble());
    return static_cast<int>(LeadingNumber(v.toString()));
}

// A stored option as a truth value: a number (0 is false) or "True" / "False" in any case.
bool OptionBool(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0;
    // Text other than "True" counts as false, a number stored as text included.
    return v.toString().trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// A stored number, read with the decimal separator of any locale; `fallback` when the text is no number.
double StoredOptionNumber(const QVariant& v, double fallback) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) return v.toDouble();
    return vb::ReadStoredNumber(v.toString().trimmed()).value_or(fallback);
}

// The project's stored revision as a number (0 when missing or no number).
double StoredRevision() {
    const QVariant v = GetInfoValue(BillOptionsRecordset, QStringLiteral("Revision"), 0);
    return v.typeId() == QMetaType::Double ? v.toDouble() : LeadingNumber(v.toString());
}

// Any difference counts, so a bill stored with a higher revision than VersionNumber goes through
// the upgrade steps too.
bool RevisionDiffers() {
    return StoredRevision() != VersionNumber;
}

// A step's error through the open's handler: true when the open goes on.
bool StepOk(int number) {
    return number == 0 || ResumeAfterOpenError(number);
}

// The row of `level` in the fonts table (rows of other levels and Null levels are passed over).
bool FindLevelRow(jet::Recordset& rs, int level) {
    if (rs.RecordCount() == 0) return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant v = rs.Value(QStringLiteral("Level"));
        // LeadingNumber alone could take text that merely starts with the level's digit, so the
        // value must be numeric as a whole. On a match the cursor stays on the row, where
        // LoadLevelFonts reads the font.
        if (v.isValid() && !v.isNull() && static_cast<int>(LeadingNumber(v.toString())) == level &&
            vb::IsNumeric(v))
            return true;
    }
    return false;
}

// Gives a missing level a plain Arial 10 row. The caller reads the font from the current row
// straight afterwards, so it relies on the new row being current after Update.
bool AddLevelRow(jet::Recordset& rs, int level) {
    if (rs.AddNew() != 0) return false;
    rs.SetValue(QStringLiteral("Level"), level);
    rs.SetValue(QStringLiteral("Font"), QStringLiteral("Arial"));
    rs.SetValue(QStringLiteral("Size"), 10);
    rs.SetValue(QStringLiteral("Bold"), false);
    rs.SetValue(QStringLiteral("Italics"), false);
    rs.SetValue(QStringLiteral("Underline"), false);
    if (rs.Update() == 0) return true;
    rs.CancelUpdate();
    return false;
}

// Null and missing values count as off; 1 and -1 both count as on.
bool Flag(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

} // namespace

BillData::BillData() : cDBM(std::make_unique<clsDBManagement>()) {}
BillData::~BillData() = default;

void BillOpenHost::PumpEvents() {
    ui::DoEvents();
}

void BillOpenHost::SetCopyRates(int) {}

// The result is passed over: LoadLevelFonts has already shown its message, and the bill opens with
// the default fonts.
void BillOpenHost::SetupGrids() {
    LoadLevelFonts(Data());
}

// Decides by number alone whether the open goes on: "no current record" and "object not set" let
// it continue, the rest end it. Error 99 ends it without a message and only records where it
// happened. A 0 must not be passed in, as it would be reported as a failed load; StepOk filters it
// out first.
bool ResumeAfterOpenError(int number) {
    if (number == jet::kErrOutOfMemory) {
        SayOutOfMemory();
        return false;
    }
    if (number == jet::kErrNoCurrentRecord || number == kErrObjectNotSet) return true;
    if (number == kErrQuietUnload) {
        LastErrorModule = kModule;
        LastErrorProcedure = QStringLiteral("Form Activate");
        return false;
    }
    ui::MsgBox(QStringLiteral("Failed to load bill"), ui::vbCritical, kTitle);
    return false;
}

bool LoadLevelFonts(BillData& d) {
    // Reset before reading, so a level whose row can be neither found nor added keeps the default
    // and not the font of an earlier load.
    d.fonts = LevelFonts{};
    if (OpenRecordset(d.rsBillFonts, ConfigConnection,
                      QStringLiteral("SELECT * FROM tblBillFonts order by [Level]"), false) != 0) {
        ui::MsgBox(QStringLiteral("Error in accessing the Bill Fonts"), ui::vbCritical, kTitle);
        return false;
    }
    jet::Recordset& rs = *d.rsBillFonts;
    // Each level takes the row of its own Level value, so a missing level shifts no other level's font.
    for (int level = 0; level < 6; ++level) {
        if (!FindLevelRow(rs, level) && !AddLevelRow(rs, level)) continue;
        d.fonts.LevelFontName[level] = rs.Value(QStringLiteral("Font")).toString();
        d.fonts.LevelFontSize[level] = vb::CInt(rs.Value(QStringLiteral("Size")).toDouble());
        d.fonts.LevelFontBold[level] = Flag(rs.Value(QStringLiteral("Bold")));
        d.fonts.LevelFontItalic[level] = Flag(rs.Value(QStringLiteral("Italics")));
        d.fonts.LevelFontUnderline[level] = Flag(rs.Value(QStringLiteral("Underline")));
    }
    return true;
}

// Judges the whole bill by the first character of the first row's code in the present order; a
// bill without rows keeps the mode passed in. cData is left on its first row.
QString CodingModeOf(const jet::RecordsetPtr& cData, const QString& current) {
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return current;
    cData->MoveFirst();
    const QString code = cData->Value(QStringLiteral("Primary Code")).toString();
    if (code.isEmpty()) return QStringLiteral("letterfirst");
    const ushort first = code.at(0).unicode();
    // The range also takes in the characters between 'Z' and 'a', so "_1" and "[A]" count as
    // "letterfirst". A code such as "1.01" gives "numeric", and so does one that starts with an
    // accented letter.
    return first >= 'A' && first <= 'z' ? QStringLiteral("letterfirst") : QStringLiteral("numeric");
}

// Returns 0 once the bill is shown and 1 when the open was given up. What was opened before a
// failure stays open, so the caller has to release it.
int OpenBill(BillOpenHost& host) {
    BillData& d = host.Data();
    // Both flags are set before the first events are pumped: an activation arriving during the
    // open then returns at once from ActivateBill and does not start a second open.
    d.blnActivated = true;
    d.blnBusy = true;
    host.PumpEvents();

    // Nothing is read from a file that is not a sound bill, nor written into it; a bill that cannot be
    // compacted where it is is not opened either.
    jet::Error refused = CompactDocument(d.ID, FileKind::Bill);
    if (refused.number != 0) {
        if (refused.number == jet::kErrUnspecified)
            refused.description =
                QStringLiteral("Unable to compact database. Please ensure it is not in use elsewhere.");
        SayRefusedOpen(refused, kTitle);
        LastDbResult = refused.number;
        return Abandon();
    }

    OpenConnection(BillConnection, d.ID, QString());
    LastDbResult = OpenConnection(d.conData, d.ID, QString());
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Activate"), kModule,
                    QStringLiteral("Unable to connect to database"));
        return Abandon();
    }
    RemoveDeleted(d.conData);
    d.cData = jet::Recordset::Create();
    host.PumpEvents();

    if (OpenRecordset(BillOptionsRecordset, d.conData, QStringLiteral("SELECT * from tblOptions"), false) !=
        0) {
        ui::MsgBox(QStringLiteral("An unrecoverable error occured connecting to Options table"),
                   ui::vbCritical, kTitle);
        return Abandon();
    }
    host.SetCopyRates(OptionInt(GetInfoValue(BillOptionsRecordset, QStringLiteral("copyrates"), 0)));

    // Comes before the sort keys and the rows are read, so that these are taken from the upgraded
    // tables.
    if (RevisionDiffers() && !StepOk(UpgradeBill(d.conData, BillOptionsRecordset))) return Abandon();

    const int locale = OptionInt(GetInfoValue(BillOptionsRecordset, QStringLiteral("Locale"), 99));
    const int machineLocale = GetNumberLocale();
    // A bill without a stored Locale reads as 99, which is above 1, so no question is asked. A
    // stored 0 on a machine that gives 1 does ask, and any answer but Yes ends the open before the
    // new value is written.
    if (locale <= 1 && locale != machineLocale &&
        ui::MsgBox(
            QStringLiteral("This bill was created using a different number format, bill calculations may be "
                           "incorrect. Do you want to continue?"),
            ui::vbCritical | ui::vbYesNo, kTitle) != ui::vbYes)
        return Abandon();
    // From here on the bill counts as being in this machine's format, so the next open on a
    // machine with the same setting does not ask.
    SetInfoValue(BillOptionsRecordset, QStringLiteral("Locale"), machineLocale);

    AddPrimaryKeys(d.conData);
    // Cleared so that a failure reported after the sorted read is not a leftover of the key step.
    LastDbResult = 0;

    // The sort keys are program-wide and OpenSortedBill is not handed any, so they are set before
    // it runs.
    SortField1 = GetInfoValue(BillOptionsRecordset, QStringLiteral("sort1"), QStringLiteral("Primary Code"))
                     .toString();
    SortField2 =
        GetInfoValue(BillOptionsRecordset, QStringLiteral("sort2"), QStringLiteral("None")).toString();
    SortField3 =
        GetInfoValue(BillOptionsRecordset, QStringLiteral("sort3"), QStringLiteral("None")).toString();
    // The open and its first refresh re-sort the bill several times; one read serves them while it holds.
    KeepSortedRead(d, true);
    OpenSortedBill(d);
    // A bill that cannot be read is not shown as an empty bill.
    if (!d.cData || !d.cData->IsOpen()) {
        ResumeAfterOpenError(LastDbResult ? LastDbResult : jet::kErrUnspecified);
        return Abandon();
    }

    // UpdateNetRateVals works on the open cData, so this part of the upgrade has to wait until the
    // rows are read. The new revision is stored here only after the step has gone through.
    if (RevisionDiffers()) {
        if (!StepOk(UpdateNetRateVals(d.cData))) return Abandon();
        SetInfoValue(BillOptionsRecordset, QStringLiteral("Revision"), VersionNumber);
    }

    // Set before ApplyCostPlanMode, which is handed the rows but not the mode.
    CostPlanOn = OptionBool(GetInfoValue(BillOptionsRecordset, QStringLiteral("costplan"), false));
    if (!StepOk(ApplyCostPlanMode(d.cData))) return Abandon();
    host.PumpEvents();

    const QString unitsSql = QStringLiteral("SELECT * from tblUnits ORDER BY Units");
    LastDbResult = OpenRecordset(UnitsRecordset, ConfigConnection, unitsSql, true);
    // Unlike the failures above, this one is reported without ending the open.
    if (LastDbResult != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Activate"), kModule,
                    "Recordset failed " + unitsSql);

    CheckCalculations(false);
    host.PumpEvents();

    host.ResortBill(0, 0);
    host.PumpEvents();
    LastErrorText.clear();

    // Both copies are taken after the re-sort, from cData as it then stands, and have cursors of
    // their own, so reading through them does not move the bill's current row.
    d.RsClone = d.cData->Clone();
    d.RsNetTotal = d.cData->Clone();

    CodingMode = CodingModeOf(d.cData, CodingMode);

    host.SetupGrids();

    // The default is given twice: "100" stands in for a missing entry, the number 100 for a text
    // that cannot be read as a number. A stored 0 is a number and is kept. The VAT rate below
    // works the same way with 20.
    BillFloorArea = StoredOptionNumber(GetBillTableValue(d.conData, QStringLiteral("tblInfo"),
                                                         QStringLiteral("floorarea"), QStringLiteral("100")),
                                       100);
    BillVatRate = StoredOptionNumber(
        GetBillTableValue(d.conData, QStringLiteral("tblInfo"), QStringLiteral("vat"), 20), 20);
    BillCurrency = GetBillTableValue(d.conData, QStringLiteral("tblInfo"), QStringLiteral("currency"),
                                     QStringLiteral("£"))
                       .toString();
    PriceBookPath = Setting(settings::keys::PriceBook);

    host.ShowBillGrid();
    host.ShowLowerLibrary();
    return 0;
}

// Runs after each successful open and on each later activation. While blnBusy is set, the headless
// RefreshGrid leaves out the net total, so UpdateStatusBar is called here explicitly before the
// flag is cleared.
void RefreshBill(BillOpenHost& host) {
    BillData& d = host.Data();
    host.PrepareRefresh();
    host.ResortBill(0, 0);
    RequeryNetTotal(d);
    host.RefreshGrid();
    host.PumpEvents();
    host.ResortBill(0, 0);
    // Ends the holding of the sorted read that OpenBill began, now that the last of these re-sorts
    // is done. An open that fails before this point has it ended by ReleaseBill.
    KeepSortedRead(d, false);
    host.UpdateStatusBar();
    d.blnBusy = false;
    host.FormResize();
}

int ActivateBill(BillOpenHost& host) {
    BillData& d = host.Data();
    // Read once, before OpenBill sets blnActivated; the lambda below still needs the value from
    // before the open.
    const bool opening = !d.blnActivated;
    if (!opening && d.blnBusy) return 0; // the window system's activation while the open runs
    // Out of memory, the open ends as any failed open does: the window unloads, releasing what it read.
    return GuardMemory(opening ? QStringLiteral("opening the bill") : QStringLiteral("showing the bill"), 1,
                       [&] {
                           if (opening && OpenBill(host) != 0) return 1;
                           RefreshBill(host);
                           return 0;
                       });
}

// Copes with a bill opened only partway, since each pointer is tested before it is closed. It also
// empties the program-wide connections and recordsets, which is why Close does not use it for a
// bill read with Connect.
void ReleaseBill(BillData& d) {
    KeepSortedRead(d, false);
    if (d.conData) d.conData->Close();
    if (d.conLower) d.conLower->Close();
    if (BillConnection) BillConnection->Close();
    BillConnection.reset();
    LibraryConnection.reset();
    PriceBookConnection.reset();
    RsTemp1.reset();
    RsTemp2.reset();
    RsTemp3.reset();
    BillOptionsRecordset.reset();
    UnitsRecordset.reset();
    if (d.cData) d.cData->Close();
    if (d.cCalcs) d.cCalcs->Close();
    d.cData.reset();
    d.cCalcs.reset();
    d.RsClone.reset();
    d.RsNetTotal.reset();
    d.RsGtotal.reset();
    d.RsLower.reset();
    d.rsBillFonts.reset();
    d.conData.reset();
    d.conLower.reset();
}

// ---- HeadlessBillOpen ----

HeadlessBillOpen::HeadlessBillOpen(const QString& path) {
    d_.ID = path;
}

HeadlessBillOpen::~HeadlessBillOpen() {
    Close();
}

int HeadlessBillOpen::Open() {
    Close();
    // Set before the open runs, so that after a failure Close takes the Loaded path and releases
    // whatever was opened so far.
    state_ = State::Loaded;
    SetCurrentBill(this);
    const int rc = ActivateBill(*this);
    if (rc != 0) Close();
    return rc;
}

// Reads a bill without compacting or upgrading it, asking about its number format or opening the
// options recordset. It does overwrite the program-wide sort keys with those of this bill, even
// when makeCurrent is false.
int HeadlessBillOpen::Connect(const QString& path, bool makeCurrent) {
    Close();
    state_ = State::Connected;
    d_.ID = path;
    LastDbResult = OpenConnection(d_.conData, path, QString());
    if (LastDbResult != 0) {
        // LastDbResult is program-wide, so the number is kept in a local before Close runs.
        const int rc = LastDbResult;
        Close();
        return rc;
    }
    const QString options = QStringLiteral("tblOptions");
    SortField1 =
        GetBillTableValue(d_.conData, options, QStringLiteral("sort1"), QStringLiteral("Primary Code"))
            .toString();
    SortField2 =
        GetBillTableValue(d_.conData, options, QStringLiteral("sort2"), QStringLiteral("None")).toString();
    SortField3 =
        GetBillTableValue(d_.conData, options, QStringLiteral("sort3"), QStringLiteral("None")).toString();
    if (OpenSortedBill(d_) != 0) {
        const int rc = LastDbResult;
        Close();
        return rc;
    }
    d_.RsClone = d_.cData->Clone();
    d_.RsNetTotal = d_.cData->Clone();
    if (makeCurrent) SetCurrentBill(this);
    return 0;
}

void HeadlessBillOpen::Close() {
    // Withdrawn first, so that CurrentBill does not hand out a bill whose recordsets are being
    // dropped.
    if (CurrentBill() == this) SetCurrentBill(nullptr);
    // The state turns Closed before anything is released, so a second Close, such as the
    // destructor's after an explicit one, releases nothing again.
    const State state = std::exchange(state_, State::Closed);
    if (state == State::Loaded) ReleaseBill(d_);
    if (state != State::Connected) return;
    // Connect opened nothing of the program's shared state.
    KeepSortedRead(d_, false);
    d_.cData.reset();
    d_.RsClone.reset();
    d_.RsNetTotal.reset();
    d_.RsGtotal.reset();
    if (d_.conData) d_.conData->Close();
    d_.conData.reset();
}

void HeadlessBillOpen::ResortBill(qint32 lngId, int intRow) {
    ResortBillRows(d_, Rows(), lngId, intRow);
    RefreshGrid();
}

// With no grid to paint, a refresh only brings the net total up to date, and not while an open is
// running or after conData has been dropped.
void HeadlessBillOpen::RefreshGrid() {
    if (!d_.blnBusy && d_.conData) UpdateStatusBar();
}

void HeadlessBillOpen::UpdateStatusBar() {
    const std::optional<itemamount::Money> total = ReadNetTotal(d_);
    netTotalText_ = NetTotalCaption(total);
    // Without a total the amount falls back to a default Money, while the caption is made from the
    // empty value itself and can tell the two apart.
    netTotal_ = total.value_or(itemamount::Money());
}

// The leading :: is needed because this member hides the free function of the same name.
void HeadlessBillOpen::SetRsTotal() {
    ::SetRsTotal(d_);
}
