#pragma once
// What the Options dialog (frmOptions2) reads and stores, without the window: the per-user preferences with
// their defaults, the default folders, the library font, the coding scheme, the unit rules and the
// configuration tables its grids show.

#include "platform/jet/Jet.h"
#include "platform/prompt/Prompt.h"
#include "platform/settings/SettingKeys.h"

#include <QString>
#include <QVariant>
#include <array>

namespace options {

// ---- Settings ----
// "1" and "True" (any case) read true, "0" and "False" false; another number reads true unless it is 0;
// anything else reads false.
bool ReadsTrue(const QString& text);

// The four default folders, in the order of the "Modify..." buttons (index 0 to 3).
struct FolderSetting {
    const settings::Key* key; // DefBills, DefTemplates, DefDlibs, DefReslibs
    QString caption;          // the frame's caption
};
const std::array<FolderSetting, 4>& FolderSettings();
QString ReadFolder(int index);
void StoreFolder(int index, const QString& folder);

// The check boxes of the "Preferences" tab.
enum class Check { AutoDeDup, SortAfterAdd, ExcelMultiLine, AutoLevelFromCode, AutoBackup };
struct CheckSetting {
    Check check;
    const settings::Key* key;
    QString caption;
};
const std::array<CheckSetting, 5>& CheckSettings();
const CheckSetting& SettingOf(Check check);
bool ReadCheck(Check check);
// Stores "1" or "0"; "Auto level from code" also sets its global.
void StoreCheck(Check check, bool ticked);

// "Tonnes - decimal places": the list items and the stored position (0 for "2", 1 for "3").
inline const std::array<QString, 2> kTonnesItems = {QStringLiteral("2"), QStringLiteral("3")};
// The stored position; -1 when the stored text is not a position of the list.
int ReadTonnesPosition();
void StoreTonnesPosition(int position);

// "Resource Style": true for "Full".
bool ReadResourceFull();
void StoreResourceFull(bool full);

// "Coding Scheme": which buttons the stored keys select (both may be false; both true selects "Numeric
// only").
struct CodingScheme {
    bool letterFirst = false;
    bool numericOnly = false;
};
CodingScheme ReadCodingScheme();
void StoreCodingScheme(bool letterFirstSelected, bool numericOnlySelected);

// The library grids' font, as the two labels show it.
struct LibraryFont {
    QString name;
    QString size;
};
LibraryFont ReadLibraryFont();
void StoreLibraryFont(const LibraryFont& font);
// A font size as the text of a single-precision number in the user's format: 10 gives "10", 10.5 "10.5".
QString FontSizeText(double size);

// ---- Configuration tables ----
inline const QString kUnitsSql = QStringLiteral("SELECT * from tblUnits ORDER BY Units");
inline const QString kBillFontsSql = QStringLiteral("SELECT * FROM tblBillFonts ORDER BY [Level]");
inline const QString kAutoCorrectSql = QStringLiteral("Select * from tblAutoCorrect ORDER BY Name");

inline const QString kMsgUnitsUpdated = QStringLiteral("Units table updated");
inline const QString kMsgUnitsFault = QStringLiteral("Fault in accessing units table in config database");
inline const QString kMsgBillFontsFault = QStringLiteral("Fault in accessing Bill Fonts");
inline const QString kMsgMustPutUnits = QStringLiteral("Must put units in this cell!!");

// Adds the autonumber key "ID" to tblUnits; 0 when it was added, the error number when it could not be
// (it is there already).
int EnsureUnitsKey(const jet::ConnectionPtr& con);
// Whether a cell of a units row may be stored: not while the row's unit name is empty.
bool UnitsCellMayChange(const QVariant& unitName);
// Requeries the units (so they sort by name again) and makes the row with this ID current, searching
// forward from the first row. False when the ID is not found.
bool RequeryUnitsAt(const jet::RecordsetPtr& units, const QVariant& id);

// The classification lists, in the order of their tabs.
struct ListTab {
    QString caption; // the tab's caption
    QString table;
    QString gridName;
};
const std::array<ListTab, 8>& ListTabs();
// The list tab with this caption; nullptr for any other tab.
const ListTab* ListTabByCaption(const QString& caption);
QString ListSql(const ListTab& tab); // "SELECT * FROM tblElements ORDER BY Reference", …

// A bill font row's values from a font dialog's answer.
struct BillFontRow {
    QVariant font, size, bold, italics, underline;
};
BillFontRow BillFontFromChoice(const ui::FontChoice& choice);
// The font dialog's starting values from a row's cells (Null reads as empty, 0 or false).
ui::FontChoice ChoiceFromBillFont(const BillFontRow& row);

// The tab Ctrl+Tab moves to: the next one, from the last back to the first.
int NextTab(int current, int count);

} // namespace options
