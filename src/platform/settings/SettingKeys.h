#pragma once
// Every per-user setting the program keeps, once: its section, its key, its default and the type it is read
// as. Readers and writers name an entry of this table, never a section and key of their own, so that one
// setting has one default and one reading wherever it is used (core/mdlGlobal.h: Setting, SettingNumber,
// SettingFlag, SaveSetting). Names keep the spelling the program first writes them with: the store compares
// them without regard to case, and its files stay as they were.

namespace settings {

enum class Type {
    Text,   // the stored text as it is
    Number, // the text's leading number: "12 cm" gives 12, "Arial" 0
    Flag,   // "True" (any case) or a number other than 0 is on; "False", 0 and any other text are off
    Folder, // a folder or a file; the default is a path below the data folder
};

struct Key {
    const char* section;
    const char* name;
    const char* defaultValue;
    Type type;
};

namespace keys {

// Section "Defaults": the preferences, the dialogs' folders and the last-used paths.
inline constexpr Key AutoBackup{"Defaults", "autobackup", "0", Type::Flag};
inline constexpr Key AutoDeDup{"Defaults", "AutoDeDup", "1", Type::Flag};
inline constexpr Key AutoLevelFromCode{"Defaults", "autolevelfromcode", "0", Type::Flag};
inline constexpr Key CopyRogue{"Defaults", "copyrogue", "1", Type::Number};
inline constexpr Key Crogue{"Defaults", "Crogue", "0", Type::Flag};
inline constexpr Key DefaultFoldersSet{"Defaults", "DefaultFoldersSet", "", Type::Text};
inline constexpr Key DefBills{"Defaults", "DefBills", "Bills", Type::Folder};
inline constexpr Key DefDlibs{"Defaults", "DefDlibs", "Libraries", Type::Folder};
inline constexpr Key DefReslibs{"Defaults", "DefReslibs", "Libraries", Type::Folder};
inline constexpr Key DefTemplates{"Defaults", "DefTemplates", "Templates", Type::Folder};
inline constexpr Key EditItemLib{"Defaults", "EditItemLib", "0", Type::Number};
inline constexpr Key ExcelMultiLine{"Defaults", "excelmultiline", "1", Type::Flag};
inline constexpr Key IncRogue0{"Defaults", "IncRogue0", "0", Type::Number};
inline constexpr Key LibAutoOpen{"Defaults", "LibAutoOpen", "0", Type::Number};
inline constexpr Key LastDlib{"Defaults", "LastDlib", "", Type::Text};
inline constexpr Key LastTemplate{"Defaults", "LastTemplate", "None", Type::Text};
inline constexpr Key LibFontName{"Defaults", "LibFontName", "Arial", Type::Text};
inline constexpr Key LibFontSize{"Defaults", "LibFontSize", "10", Type::Number};
inline constexpr Key PriceBook{"Defaults", "pricebook", "Libraries/resource.dvr", Type::Folder};
inline constexpr Key ReleaseNotesUrl{"Defaults", "releasenotesurl", "", Type::Text};
inline constexpr Key ResLibPath{"Defaults", "reslibpath", "Libraries/resource.dvr", Type::Folder};
inline constexpr Key SortAfterAdd{"Defaults", "SortAfterAdd", "1", Type::Flag};
inline constexpr Key SupportPhone{"Defaults", "supportphone", "", Type::Text};
inline constexpr Key TonnesDp{"Defaults", "tonnesdp", "0", Type::Number};
inline constexpr Key UpdateUrl{"Defaults", "updateurl", "", Type::Text};
inline constexpr Key UpdateVer{"Defaults", "updatever", "0", Type::Text};
inline constexpr Key VatRate{"Defaults", "vatrate", "20", Type::Text};
inline constexpr Key XlInc{"Defaults", "XlInc", "1", Type::Number};
// Section "defaults", as the resource analysis writes it (the same section).
inline constexpr Key ResourceFull{"defaults", "resourcefull", "False", Type::Flag};
// Section "coding": the code scheme. A missing "letterfirst" gives numeric codes at start-up.
inline constexpr Key LetterFirst{"coding", "letterfirst", "", Type::Flag};
inline constexpr Key NumericOnly{"coding", "numeric", "0", Type::Flag};
// Section "Excel": the widths of columns A to F of a workbook sheet with fixed widths.
inline constexpr Key ExcelColumnWidths[] = {
    {"Excel", "ColWidthA", "8", Type::Number}, {"Excel", "ColWidthB", "42", Type::Number},
    {"Excel", "ColWidthC", "5", Type::Number}, {"Excel", "ColWidthD", "5", Type::Number},
    {"Excel", "ColWidthE", "9", Type::Number}, {"Excel", "ColWidthF", "11", Type::Number},
};

} // namespace keys

} // namespace settings
