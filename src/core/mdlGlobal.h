#pragma once
// State shared by the modules of the whole program. Header-only (inline variables), so that the data-access
// helpers below the core can use it without a link cycle.

#include "platform/jet/Jet.h"
#include "platform/settings/SettingKeys.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace excel {
class ExcelApp;
}

// Result of the last data-access helper call (0 = success).
inline int LastDbResult = 0;
// Description of the last error a helper caught.
inline QString LastErrorText;
// Lines were added to the warnings window during the current operation; it is shown when the operation ends.
inline bool WarningsPending = false;
// The program's version as one number (11.60.0 gives 116000); stamped into new projects as "Revision".
inline int VersionNumber = 0;
// Folder of the configuration database, ending in "/".
inline QString ConfigFolder;
// File name of the configuration database inside ConfigFolder ("config.dvc", or "config.mdb").
inline QString ConfigDbName;
// Path of the description library in use (empty until one is opened).
inline QString CurrentDescLibPath;
// The bill's three sort keys: a tblMainData column name, or "None".
inline QString SortField1;
inline QString SortField2;
inline QString SortField3;
// The program's data folder (Config, Backups, Fonts, Bills, …), ending in "/".
inline QString DataFolder;
// Names of the last failure's module and procedure, kept for a report made later; emptied by ReportError.
inline QString LastErrorModule;
inline QString LastErrorProcedure;
// The open bill windows and dimension windows (the classes are the bill editor's and the dimension sheets').
class cBills;
class DimensionEditors;
inline std::shared_ptr<cBills> colbills;
inline std::shared_ptr<DimensionEditors> coldims;
// The recent-files list, slot 0 newest; empty slots hold "".
inline std::array<QString, 21> MRUList;
// Setting "Defaults"/"copyrogue" as start-up read it (0 when the stored value is not a number).
inline qint16 CopyRogueSetting = 0;
// The "Copy Items" dialog's "Copy Rates" and "Copy Dims" boxes (1 ticked); 0 at every start, never stored.
inline qint16 CopyRatesFlag = 0;
inline qint16 CopyDimsFlag = 0;
// Code scheme of new codes: "letterfirst" or "numeric".
inline QString CodingMode;
// The user guide beside the program (its folder + "/guide.html"), opened in the desktop's browser.
inline QString HelpFile;
// Connection to the configuration database, open for the whole run.
inline jet::ConnectionPtr ConfigConnection;
// "SELECT * from tblUnits" on ConfigConnection, updatable.
inline jet::RecordsetPtr UnitsRecordset;
// "SELECT * from tblInfo" on ConfigConnection: the installation's name/value store.
inline jet::RecordsetPtr ConfigInfoRecordset;
// The resource library in use for rate build-ups (setting "Defaults"/"pricebook").
inline QString PriceBookPath;
// The spreadsheet application a workbook report is filling; empty when none runs.
inline std::shared_ptr<excel::ExcelApp> ExcelApp;
// "Auto level from code" of the Options dialog: the bill grid sets an item's level from its typed code.
inline bool AutoLevelFromCodeSetting = false;
// Paths of the open project and template (empty when none is open).
inline QString CurrentBillPath;
inline QString CurrentTemplatePath;
// Texts a modal dialog hands back to its caller (the composite name dialog: the name and the cost code).
inline QString ScratchText1;
inline QString ScratchText2;
// The markup summary file chosen for import into the dimension sheets.
inline QString MarkupFilePath;
// The open bill's query in its sort order.
inline QString BillSql;
// The report work table DVPT of the configuration database in the bill's order, updatable, on
// ConfigConnection; replaced by every report that copies the bill.
inline jet::RecordsetPtr ReportRecordset;
// Document connections: the open project, the price book (opened on demand), the template and the library.
inline jet::ConnectionPtr BillConnection;
inline jet::ConnectionPtr PriceBookConnection;
inline jet::ConnectionPtr TemplateConnection;
inline jet::ConnectionPtr LibraryConnection;
// The open project's tblOptions as a name/value store, kept open by the bill window while it lives.
inline jet::RecordsetPtr BillOptionsRecordset;
// The open project's floor area, tax rate and currency symbol (its tblInfo floorarea, vat, currency).
inline double BillFloorArea = 100;
inline double BillVatRate = 20;
inline QString BillCurrency = QStringLiteral("£");
// Scratch recordsets that procedures reopen with their own queries; nothing relies on their rows across
// calls.
inline jet::RecordsetPtr RsTemp1;
inline jet::RecordsetPtr RsTemp2;
inline jet::RecordsetPtr RsTemp3;
// Sticky classification values given to new and copied bill items.
inline QString NewItemElement;
inline QString NewItemLocation;
inline QString NewItemBill;
inline QString NewItemGroup;
inline QString NewItemPlot;
inline QString NewItemTrade;
inline QString NewItemType;
inline QString NewItemSupplier;
// The folder last chosen in the folder browser, ending in "/".
inline QString BrowsedFolder;
// True while the open bill shows its cost plan.
inline bool CostPlanOn = false;
// Dimension rows of the current item were changed; the dimension window writes the quantity back and clears
// it.
inline bool DimsChanged = false;
// True while the window that ands dimension rows on from another item is open.
inline bool AndOnActive = false;
// True while one of the markup-dimension windows is loaded.
inline bool MarkupImportOpen = false;
// True while the add-to-library window is open.
inline bool AddToLibraryOpen = false;
// True while the highway-works groups window is loaded.
inline bool MMHWOpen = false;
// The series the highway-works groups window shows: a code's numeric prefix times 100.
inline qint32 MMHWSeries = 0;
// The group chosen in the highway-works groups window.
inline qint32 MMHWGroup = 0;
// A drag over a grid has made the row under the pointer current; cleared by drops and the drag sources'
// mouse handlers.
inline bool DragRowPlaced = false;
// One auto-correct pair: the text to look for and its replacement.
struct AutoCorrectPair {
    QString Name;
    QString Value;
};
// The auto-correct pairs loaded by SetupAutoCorrect; the first empty Name ends the list.
inline std::array<AutoCorrectPair, 21> AutoCorrectList;
// Stands in for the platform's Windows folder (GetWindowsFolder); empty unless set.
inline QString WindowsFolder;
// The classification column that the classification list window shows ("Element", "Location", "Group", …).
inline QString ClassificationColumn;
// The main window's menu and toolbar control (frmMain.ActiveBar21) while the main window lives, else null.
namespace bars {
class ActiveBar;
}
inline bars::ActiveBar* MainActiveBar = nullptr;

// The error list of the procedures below (src/core/mdlGlobal.cpp); here so that ResetGlobals reaches it.
namespace globals_detail {
inline QStringList errorLines;
} // namespace globals_detail

// All sticky values of a new item but NewItemType and NewItemSupplier.
inline void ClearNewItemDefaults() {
    NewItemElement.clear();
    NewItemLocation.clear();
    NewItemBill.clear();
    NewItemGroup.clear();
    NewItemPlot.clear();
    NewItemTrade.clear();
}

// Puts every global of this header back as the program starts: connections, recordsets and open collections
// released, texts emptied, numbers and flags at their first values, no error line. The test
// programs call it before each test, so that no test sees what an earlier one left; a new global is reset
// here too.
inline void ResetGlobals() {
    LastDbResult = 0;
    LastErrorText.clear();
    WarningsPending = false;
    VersionNumber = 0;
    ConfigFolder.clear();
    ConfigDbName.clear();
    CurrentDescLibPath.clear();
    SortField1.clear();
    SortField2.clear();
    SortField3.clear();
    DataFolder.clear();
    LastErrorModule.clear();
    LastErrorProcedure.clear();
    colbills.reset();
    coldims.reset();
    MRUList.fill(QString());
    CopyRogueSetting = 0;
    CopyRatesFlag = 0;
    CopyDimsFlag = 0;
    CodingMode.clear();
    HelpFile.clear();
    ReportRecordset.reset();
    UnitsRecordset.reset();
    ConfigInfoRecordset.reset();
    ConfigConnection.reset();
    PriceBookPath.clear();
    ExcelApp.reset();
    AutoLevelFromCodeSetting = false;
    CurrentBillPath.clear();
    CurrentTemplatePath.clear();
    ScratchText1.clear();
    ScratchText2.clear();
    MarkupFilePath.clear();
    BillSql.clear();
    BillOptionsRecordset.reset();
    RsTemp1.reset();
    RsTemp2.reset();
    RsTemp3.reset();
    BillConnection.reset();
    PriceBookConnection.reset();
    TemplateConnection.reset();
    LibraryConnection.reset();
    BillFloorArea = 100;
    BillVatRate = 20;
    BillCurrency = QStringLiteral("£");
    ClearNewItemDefaults();
    NewItemType.clear();
    NewItemSupplier.clear();
    BrowsedFolder.clear();
    CostPlanOn = false;
    DimsChanged = false;
    AndOnActive = false;
    MarkupImportOpen = false;
    AddToLibraryOpen = false;
    MMHWOpen = false;
    MMHWSeries = 0;
    MMHWGroup = 0;
    DragRowPlaced = false;
    AutoCorrectList.fill(AutoCorrectPair());
    WindowsFolder.clear();
    ClassificationColumn.clear();
    MainActiveBar = nullptr;
    globals_detail::errorLines.clear();
}

// ---- Procedures of the shared module (src/core/mdlGlobal.cpp, library dv_core) ----
// Declared here beside the state they use; a library below the core may include this header for the
// globals but must not call these.

// Reports an unexpected failure: empties LastErrorText, LastErrorModule and LastErrorProcedure; for a number
// other than 0 asks "An Error occured. … Do you want to Quit?" (critical icon, Yes/No) and ends the program
// at once on Yes. A shortage of memory (IsOutOfMemory) asks nothing: it is said as SayOutOfMemory says it, as
// it is by the two below.
void ReportError(int number, const QString& description, const QString& procedure, const QString& module,
                 const QString& context = QString(), int lineNumber = 0);
// The main window's answer to a failed step of a document service (its cDBM_ClassError): "An Error occured.
// <description>Error number <number> in procedure <procedure> in module <module>. Do you want to Quit?"
// (critical icon, Yes/No); Yes ends the program at once.
void ClassErrorQuestion(int number, const QString& description, const QString& procedure,
                        const QString& module);
// The short report: the description and the number in brackets, critical icon, OK only.
void ShowErrBox(int number, const QString& description);
void ShowErrBox(const jet::Error& error);
// Appends message + " " + source to the error list (the list of frmErrors); nothing is shown. The line also
// goes to the error list window once one is installed (ErrorListWindow, core/ErrorReporting.h).
void AddErrorLine(const QString& message, const QString& source);
// The lines of the error list, oldest first; ClearErrorLines empties it (the list window's Close).
const QStringList& ErrorLines();
void ClearErrorLines();
// Ends the program at once: no window's unload handling runs and nothing is saved. Tests install an ending
// of their own (ProgramEnding, core/ErrorReporting.h).
[[noreturn]] void EndProgram(int exitCode = 0);

// File and folder helpers.
int TryCopyFile(const QString& source, const QString& target); // 0, or the error number; never raises
void TryMakeDir(const QString& folder); // one level; a failure leaves its description in LastErrorText
bool DirectoryExists(const QString& folder);
QString GetWindowsFolder(); // WindowsFolder without a trailing separator
QString ReadRegistryValue(const QString& keyPath, const QString& valueName); // no registry here: always ""

// Name/value stores (an open recordset over a table with the text columns Name and Value).
// `kind`: a null QString means none was passed; `defaultValue`: an invalid QVariant means none was passed.
// `err` receives what the original raised to its caller: 91 without a store, 94 for a stored Null read
// without a kind, 3021 for GetNameByValue on an empty store; 0 otherwise.
QVariant GetInfoValue(const jet::RecordsetPtr& store, const QString& name,
                      const QVariant& defaultValue = QVariant(), const QString& kind = QString(),
                      int* err = nullptr);
// SetInfoValue writes the row of `name` (adding it when missing): 0, or the number of the failed write, which
// is cancelled and not reported (callers that must know check the result).
int SetInfoValue(const jet::RecordsetPtr& store, const QString& name, const QVariant& value);
// A value of the open project's table (tblInfo) by name; the text "0" when missing and no default given.
QVariant GetBillTableValue(const jet::ConnectionPtr& conData, const QString& table, const QString& name,
                           const QVariant& defaultValue = QVariant(), int* err = nullptr);
QVariant GetNameByValue(const jet::RecordsetPtr& store, const QString& value,
                        const QVariant& defaultValue = QVariant(), int* err = nullptr);
// The leading-number value of a text: "12 cm" gives 12, "1,5" gives 1, "Arial" gives 0.
double LeadingNumber(const QString& text);
// Loads AutoCorrectList from the configuration database's tblAutoCorrect (on ConfigConnection).
void SetupAutoCorrect();
// Applies AutoCorrectList to a typed description, in place.
void ApplyAutoCorrect(QString& text);

// A setting of the table (platform/settings/SettingKeys.h) under the program's title, read as its type: its
// text (a folder's default below DataFolder), its number, or whether it is on.
QString Setting(const settings::Key& key);
double SettingNumber(const settings::Key& key);
bool SettingFlag(const settings::Key& key);
void SaveSetting(const settings::Key& key, const QString& value);
// The per-user settings store under the program's title, for the keys a window or a list names at run time.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& section, const QString& key = QString());
