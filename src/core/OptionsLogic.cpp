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
    static const std::array<FolderSetting, 4> folders = {{
        {QStringLiteral("DefBills"), QStringLiteral("Bills Directory"), QStringLiteral("Bills")},
        {QStringLiteral("DefTemplates"), QStringLiteral("Printer Templates  Directory"),
         QStringLiteral("Templates")},
        {QStringLiteral("DefDlibs"), QStringLiteral("Description Libraries Directory"),
         QStringLiteral("Libraries")},
        {QStringLiteral("Defreslibs"), QStringLiteral("Resource Libraries Directory"),
         QStringLiteral("Libraries")},
    }};
    return folders;
}

QString DefaultFolder(int index) {
    return DataFolder + FolderSettings().at(static_cast<size_t>(index)).subfolder + QLatin1Char('/');
}

QString ReadFolder(int index) {
    return GetSetting(kSectionDefaults, FolderSettings().at(static_cast<size_t>(index)).key,
                      DefaultFolder(index));
}

void StoreFolder(int index, const QString& folder) {
    SaveSetting(kSectionDefaults, FolderSettings().at(static_cast<size_t>(index)).key, folder);
}

// ---- Check boxes, tonnes, resource style ----

const std::array<CheckSetting, 5>& CheckSettings() {
    static const std::array<CheckSetting, 5> checks = {{
        {Check::AutoDeDup, QStringLiteral("AutoDeDup"), QStringLiteral("Auto de-duplicate Primary codes."),
         true},
        {Check::SortAfterAdd, QStringLiteral("SortAfterAdd"), QStringLiteral("Sort after add"), true},
        {Check::ExcelMultiLine, QStringLiteral("excelmultiline"), QStringLiteral("Multi Line"), true},
        {Check::AutoLevelFromCode, QStringLiteral("autolevelfromcode"),
         QStringLiteral("Auto level from code"), false},
        {Check::AutoBackup, QStringLiteral("autobackup"), QStringLiteral("Auto backup"), false},
    }};
    return checks;
}

const CheckSetting& SettingOf(Check check) {
    for (const CheckSetting& c : CheckSettings())
        if (c.check == check) return c;
    return CheckSettings().front();
}

bool ReadCheck(Check check) {
    const CheckSetting& c = SettingOf(check);
    return ReadsTrue(
        GetSetting(kSectionDefaults, c.key, c.defaultTicked ? QStringLiteral("1") : QStringLiteral("0")));
}

void StoreCheck(Check check, bool ticked) {
    SaveSetting(kSectionDefaults, SettingOf(check).key, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    if (check == Check::ExcelMultiLine) ExcelMultiLineSetting = ticked;
    if (check == Check::AutoLevelFromCode) AutoLevelFromCodeSetting = ticked;
}

int ReadTonnesPosition() {
    const QString text =
        GetSetting(kSectionDefaults, QStringLiteral("tonnesdp"), QStringLiteral("0")).trimmed();
    bool ok = false;
    const int position = text.toInt(&ok);
    return ok && position >= 0 && position < static_cast<int>(kTonnesItems.size()) ? position : -1;
}

void StoreTonnesPosition(int position) {
    SaveSetting(kSectionDefaults, QStringLiteral("tonnesdp"), QString::number(position));
}

bool ReadResourceFull() {
    return ReadsTrue(
        GetSetting(kSectionDefaultsLower, QStringLiteral("resourcefull"), QStringLiteral("False")));
}

void StoreResourceFull(bool full) {
    SaveSetting(kSectionDefaultsLower, QStringLiteral("resourcefull"),
                full ? QStringLiteral("True") : QStringLiteral("False"));
}

// ---- Coding scheme ----

CodingScheme ReadCodingScheme() {
    CodingScheme s;
    s.letterFirst = ReadsTrue(GetSetting(kSectionCoding, QStringLiteral("letterfirst"), QStringLiteral("1")));
    s.numericOnly = ReadsTrue(GetSetting(kSectionCoding, QStringLiteral("numeric"), QStringLiteral("0")));
    // The two buttons are one group: selecting "Numeric only" after "Letter first" clears the first.
    if (s.numericOnly) s.letterFirst = false;
    return s;
}

void StoreCodingScheme(bool letterFirstSelected, bool numericOnlySelected) {
    SaveSetting(kSectionCoding, QStringLiteral("letterfirst"),
                letterFirstSelected ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(kSectionCoding, QStringLiteral("numeric"),
                numericOnlySelected ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Library font ----

LibraryFont ReadLibraryFont() {
    return {GetSetting(kSectionDefaults, QStringLiteral("LibFontName"), QStringLiteral("Arial")),
            GetSetting(kSectionDefaults, QStringLiteral("LibFontSize"), QStringLiteral("10"))};
}

void StoreLibraryFont(const LibraryFont& font) {
    SaveSetting(kSectionDefaults, QStringLiteral("LibFontName"), font.name);
    SaveSetting(kSectionDefaults, QStringLiteral("LibFontSize"), font.size);
}

QString FontSizeText(double size) {
    // A single-precision number shows at most 7 significant digits.
    QString text = QString::number(static_cast<double>(static_cast<float>(size)), 'g', 7);
    return text.replace(QLatin1Char('.'), vb::DecimalSeparator());
}

// ---- Units ----

int EnsureUnitsKey(const jet::ConnectionPtr& con) {
    return AddTableColumn(con, QStringLiteral("tblUnits"), QStringLiteral("[ID]"),
                          QStringLiteral("COUNTER PRIMARY KEY"), 0);
}

bool UnitsCellMayChange(const QVariant& unitName) {
    return unitName.isValid() && !unitName.isNull() && !unitName.toString().isEmpty();
}

bool RequeryUnitsAt(const jet::RecordsetPtr& units, const QVariant& id) {
    if (!units || !units->IsOpen()) return false;
    units->Requery();
    if (units->RecordCount() == 0) return false;
    units->MoveFirst();
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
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

const ListTab* ListTabByCaption(const QString& caption) {
    for (const ListTab& t : ListTabs())
        if (t.caption == caption) return &t;
    return nullptr;
}

QString ListSql(const ListTab& tab) {
    return QStringLiteral("SELECT * FROM ") + tab.table + QStringLiteral(" ORDER BY Reference");
}

// ---- Bill fonts ----

BillFontRow BillFontFromChoice(const ui::FontChoice& choice) {
    return {choice.name, static_cast<double>(static_cast<float>(choice.size)), choice.bold, choice.italic,
            choice.underline};
}

ui::FontChoice ChoiceFromBillFont(const BillFontRow& row) {
    ui::FontChoice c;
    c.name = row.font.toString();
    c.size = row.size.toDouble();
    c.bold = vb::IsTrue(row.bold);
    c.italic = vb::IsTrue(row.italics);
    c.underline = vb::IsTrue(row.underline);
    return c;
}

int NextTab(int current, int count) {
    if (count <= 0) return 0;
    return current + 1 >= count ? 0 : current + 1;
}

} // namespace options
