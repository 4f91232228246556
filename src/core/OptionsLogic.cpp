/*
 * Turns stored setting text into the values the dialog shows and back, mostly through a Read and a
 * Store function sharing one key, and prepares the queries and values its grids need. Fixed tables
 * tie folders, check boxes and list tabs to their keys or database tables, so both directions look
 * up the same row.
 */
#include "core/OptionsLogic.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

namespace options {

bool ReadsTrue(const QString& text) {
    return vb::IsTrue(text);
}

// ---- Folders ----

const std::array<FolderSetting, 4>& FolderSettings() {
    // ReadFolder and StoreFolder take a row's position, so reordering the rows redirects them:
    // index 2 is DefDlibs.
    static const std::array<FolderSetting, 4> folders = {{
        {&settings::keys::DefBills, QStringLiteral("Bills Directory")},
        {&settings::keys::DefTemplates, QStringLiteral("Printer Templates  Directory")},
        {&settings::keys::DefDlibs, QStringLiteral("Description Libraries Directory")},
        {&settings::keys::DefReslibs, QStringLiteral("Resource Libraries Directory")},
    }};
    return folders;
}

QString ReadFolder(int index) {
    // A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as it
    // does for 4.
    return Setting(*FolderSettings().at(static_cast<size_t>(index)).key);
}

void StoreFolder(int index, const QString& folder) {
    SaveSetting(*FolderSettings().at(static_cast<size_t>(index)).key, folder);
}

// ---- Check boxes, tonnes, resource style ----

const std::array<CheckSetting, 5>& CheckSettings() {
    static const std::array<CheckSetting, 5> checks = {{
        {Check::AutoDeDup, &settings::keys::AutoDeDup, QStringLiteral("Auto de-duplicate Primary codes.")},
        {Check::SortAfterAdd, &settings::keys::SortAfterAdd, QStringLiteral("Sort after add")},
        {Check::ExcelMultiLine, &settings::keys::ExcelMultiLine, QStringLiteral("Multi Line")},
        {Check::AutoLevelFromCode, &settings::keys::AutoLevelFromCode,
         QStringLiteral("Auto level from code")},
        {Check::AutoBackup, &settings::keys::AutoBackup, QStringLiteral("Auto backup")},
    }};
    return checks;
}

const CheckSetting& SettingOf(Check check) {
    for (const CheckSetting& c : CheckSettings())
        if (c.check == check) return c;
    // Reached only for a Check that has no row. It would then read and write the key of AutoDeDup,
    // so a new Check needs its row in the table.
    return CheckSettings().front();
}

bool ReadCheck(Check check) {
    return SettingFlag(*SettingOf(check).key);
}

void StoreCheck(Check check, bool ticked) {
    SaveSetting(*SettingOf(check).key, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    if (check == Check::AutoLevelFromCode) AutoLevelFromCodeSetting = ticked;
}

int ReadTonnesPosition() {
    const QString text = Setting(settings::keys::TonnesDp).trimmed();
    bool ok = false;
    const int position = text.toInt(&ok);
    // The stored text is an index, not the number of decimals: "1" selects the item "3", while "2"
    // is out of range and gives -1, as empty text does.
    return ok && position >= 0 && position < static_cast<int>(kTonnesItems.size()) ? position : -1;
}

void StoreTonnesPosition(int position) {
    // The position is not checked: -1 is stored as "-1" and reads back as -1.
    SaveSetting(settings::keys::TonnesDp, QString::number(position));
}

bool ReadResourceFull() {
    return SettingFlag(settings::keys::ResourceFull);
}

void StoreResourceFull(bool full) {
    SaveSetting(settings::keys::ResourceFull, full ? QStringLiteral("True") : QStringLiteral("False"));
}

// ---- Coding scheme ----

CodingScheme ReadCodingScheme() {
    CodingScheme s;
    s.letterFirst = SettingFlag(settings::keys::LetterFirst);
    s.numericOnly = SettingFlag(settings::keys::NumericOnly);
    // The two buttons are one group: selecting "Numeric only" after "Letter first" clears the first.
    if (s.numericOnly) s.letterFirst = false;
    return s;
}

void StoreCodingScheme(bool letterFirstSelected, bool numericOnlySelected) {
    // LetterFirst has to be written as "1", because SetRunTimeGlobals compares it with exactly
    // that text when it sets CodingMode. Both keys are written each time, so the button no longer
    // selected loses its old "1".
    SaveSetting(settings::keys::LetterFirst, letterFirstSelected ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(settings::keys::NumericOnly, numericOnlySelected ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Library font ----

LibraryFont ReadLibraryFont() {
    return {Setting(settings::keys::LibFontName), Setting(settings::keys::LibFontSize)};
}

void StoreLibraryFont(const LibraryFont& font) {
    SaveSetting(settings::keys::LibFontName, font.name);
    SaveSetting(settings::keys::LibFontSize, font.size);
}

QString FontSizeText(double size) {
    // A single-precision number shows at most 7 significant digits.
    QString text = QString::number(static_cast<double>(static_cast<float>(size)), 'g', 7);
    // Rounding to 7 digits hides what the float conversion adds: 8.1 becomes about 8.1000004 and
    // still prints as "8.1". QString::number writes a point in any locale, hence the replacement:
    // 10.5 gives "10,5" where the separator is a comma.
    return text.replace(QLatin1Char('.'), vb::DecimalSeparator());
}

// ---- Units ----

int EnsureUnitsKey(const jet::ConnectionPtr& con) {
    // RequeryUnitsAt finds rows by this column, so it has to exist before a row can be found
    // again.
    return AddTableColumn(con, QStringLiteral("tblUnits"), QStringLiteral("[ID]"),
                          QStringLiteral("COUNTER PRIMARY KEY"), 0);
}

bool UnitsCellMayChange(const QVariant& unitName) {
    // The text is not trimmed, so a name of blanks counts as a name.
    return unitName.isValid() && !unitName.isNull() && !unitName.toString().isEmpty();
}

bool RequeryUnitsAt(const jet::RecordsetPtr& units, const QVariant& id) {
    if (!units || !units->IsOpen()) return false;
    units->Requery();
    if (units->RecordCount() == 0) return false;
    units->MoveFirst();
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    // A null QVariant that carries a number type can convert to 0 with ok set, so null is tested
    // separately. An unusable ID is refused only here, after the requery, which leaves the first
    // row current although the result is false.
    if (!ok || id.isNull()) return false;
    return units->Find(QStringLiteral("ID = ") + QString::number(n));
}

// ---- Lists ----

const std::array<ListTab, 8>& ListTabs() {
    static const std::array<ListTab, 8> tabs = {{
        {QStringLiteral("Elements"), QStringLiteral("tblElements"), QStringLiteral("TDBGElement")},
        {QStringLiteral("Locations"), QStringLiteral("tblLocations"), QStringLiteral("TDBGLocations")},
        {QStringLiteral("Groups"), QStringLiteral("tblGroups"), QStringLiteral("TDBGGroups")},
        {QStringLiteral("Bills"), QStringLiteral("tblBills"), QStringLiteral("TDBGBills")},
        {QStringLiteral("Trades"), QStringLiteral("tblTrades"), QStringLiteral("TDBGTrades")},
        {QStringLiteral("Suppliers"), QStringLiteral("tblSuppliers"), QStringLiteral("TDBGSuppliers")},
        {QStringLiteral("Types"), QStringLiteral("tblTypes"), QStringLiteral("TDBGTypes")},
        {QStringLiteral("Plots"), QStringLiteral("tblPlots"), QStringLiteral("TDBGridPlots")},
    }};
    return tabs;
}

// The caption must match exactly, letter case included. The pointer leads into the static table,
// so it stays valid and the caller does not own it.
const ListTab* ListTabByCaption(const QString& caption) {
    for (const ListTab& t : ListTabs())
        if (t.caption == caption) return &t;
    return nullptr;
}

QString ListSql(const ListTab& tab) {
    // The table name goes in without brackets, so a name with a space would not work, and each
    // listed table needs a Reference column.
    return QStringLiteral("SELECT * FROM ") + tab.table + QStringLiteral(" ORDER BY Reference");
}

// ---- Bill fonts ----

BillFontRow BillFontFromChoice(const ui::FontChoice& choice) {
    // The size is cut to single precision, as in FontSizeText, so the row holds the nearest float
    // and not the exact double.
    return {choice.name, static_cast<double>(static_cast<float>(choice.size)), choice.bold, choice.italic,
            choice.underline};
}

ui::FontChoice ChoiceFromBillFont(const BillFontRow& row) {
    ui::FontChoice c;
    c.name = row.font.toString();
    // Text that is not a number gives 0 too, since the conversion's success is not asked for.
    c.size = row.size.toDouble();
    c.bold = vb::IsTrue(row.bold);
    c.italic = vb::IsTrue(row.italics);
    c.underline = vb::IsTrue(row.underline);
    return c;
}

int NextTab(int current, int count) {
    if (count <= 0) return 0;
    // With 8 tabs, 6 gives 7 and 7 gives 0. A current of -1 also gives 0, and an index past the
    // end wraps to the first tab.
    return current + 1 >= count ? 0 : current + 1;
}

} // namespace options
