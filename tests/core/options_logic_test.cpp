// The Options dialog's settings and rules, without its window.

#include "core/OptionsLogic.h"
#include "core/mdlGlobal.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test reads and writes a settings store in its own temporary folder, so a value stored by
// one cannot turn up where another expects a default. TearDown runs before the members are
// destroyed, so the store is pointed away while the folder still exists.
struct OptionsSettings : ::testing::Test {
    testsupport::TempDir dir;
    void SetUp() override {
        settings::SetStoreFolder(dir.path());
        DataFolder = "/home/u/Dunvary/";
    }
    void TearDown() override {
        settings::SetStoreFolder({});
        vb::ResetNumberSeparators();
    }
};

TEST(OptionsLogic, TruthValuesReadAsTheDialogReadsThem) {
    // The numbers 1 and -1 count as true, and so does the word True in either spelling; text that
    // is neither a number nor a truth word, such as an empty string or abc, reads as false rather
    // than failing.
    const std::vector<std::pair<QString, bool>> cases = {{"1", true},      {"True", true}, {"true", true},
                                                         {"-1", true},     {"0", false},   {"False", false},
                                                         {"FALSE", false}, {"", false},    {"abc", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(options::ReadsTrue(text), expected) << text.toStdString();
}

TEST(OptionsLogic, FontSizesAreSinglePrecisionTextInTheUsersFormat) {
    EXPECT_EQ(options::FontSizeText(10), "10");
    EXPECT_EQ(options::FontSizeText(10.5), "10.5");
    EXPECT_EQ(options::FontSizeText(10.3), "10.3"); // not the double of the single, 10.3000001907349
    // The separators are global and this test has no fixture to put them back, so it resets them
    // itself; otherwise later tests would get 10,5 as well.
    vb::SetNumberSeparators(',');
    EXPECT_EQ(options::FontSizeText(10.5), "10,5");
    vb::ResetNumberSeparators();
}

TEST(OptionsLogic, CtrlTabGoesRoundTheTabs) {
    EXPECT_EQ(options::NextTab(1, 13), 2);
    // Tab 12 is the last of 13, so the step to 13 wraps to 0. With no tabs the answer is still 0,
    // a case where a bare remainder by the count would divide by zero.
    EXPECT_EQ(options::NextTab(12, 13), 0);
    EXPECT_EQ(options::NextTab(0, 0), 0);
}

TEST(OptionsLogic, UnitCellsMayChangeOnlyWithAUnitName) {
    EXPECT_TRUE(options::UnitsCellMayChange(QString("m2")));
    EXPECT_TRUE(options::UnitsCellMayChange(QString(" "))); // only a zero-length name is refused
    EXPECT_FALSE(options::UnitsCellMayChange(QString("")));
    EXPECT_FALSE(options::UnitsCellMayChange(QVariant()));
}

TEST(OptionsLogic, ListTabsNameTheirTablesAndStatements) {
    ASSERT_EQ(options::ListTabs().size(), 8u);
    const options::ListTab* plots = options::ListTabByCaption("Plots");
    // A caption without a list tab gives a null pointer, as Units does below, so the result is
    // asserted before it is dereferenced.
    ASSERT_NE(plots, nullptr);
    EXPECT_EQ(plots->gridName, "TDBGridPlots");
    EXPECT_EQ(options::ListSql(*plots), "SELECT * FROM tblPlots ORDER BY Reference");
    EXPECT_EQ(options::ListTabByCaption("Units"), nullptr);
}

TEST_F(OptionsSettings, MissingSettingsReadAsTheirDefaults) {
    // Nothing is stored yet, so the folders are built from DataFolder as SetUp left it. Folders 2
    // and 3 share one default.
    EXPECT_EQ(options::ReadFolder(0), "/home/u/Dunvary/Bills");
    EXPECT_EQ(options::ReadFolder(1), "/home/u/Dunvary/Templates");
    EXPECT_EQ(options::ReadFolder(2), "/home/u/Dunvary/Libraries");
    EXPECT_EQ(options::ReadFolder(3), "/home/u/Dunvary/Libraries");
    EXPECT_TRUE(options::ReadCheck(options::Check::AutoDeDup));
    EXPECT_TRUE(options::ReadCheck(options::Check::SortAfterAdd));
    EXPECT_TRUE(options::ReadCheck(options::Check::ExcelMultiLine));
    EXPECT_FALSE(options::ReadCheck(options::Check::AutoLevelFromCode));
    EXPECT_FALSE(options::ReadCheck(options::Check::AutoBackup));
    EXPECT_EQ(options::ReadTonnesPosition(), 0);
    EXPECT_FALSE(options::ReadResourceFull());
    const options::LibraryFont font = options::ReadLibraryFont();
    EXPECT_EQ(font.name, "Arial");
    EXPECT_EQ(font.size, "10");
    const options::CodingScheme coding = options::ReadCodingScheme(); // numeric, as start-up reads it
    EXPECT_FALSE(coding.letterFirst);
    EXPECT_FALSE(coding.numericOnly);
}

TEST_F(OptionsSettings, StoredValuesUseTheKeysAndSectionsOtherPartsRead) {
    options::StoreCheck(options::Check::ExcelMultiLine, false);
    options::StoreCheck(options::Check::AutoLevelFromCode, true);
    // The raw text is checked as well as the meaning: the checks are stored as 1 and 0, but
    // resourcefull as the word True.
    EXPECT_EQ(GetSetting("Defaults", "excelmultiline"), "0");
    EXPECT_FALSE(SettingFlag(settings::keys::ExcelMultiLine));
    EXPECT_EQ(GetSetting("Defaults", "autolevelfromcode"), "1");
    // Storing this check also updates the global. The global outlives the fixture, so the test
    // sets it back at its end.
    EXPECT_TRUE(AutoLevelFromCodeSetting);
    options::StoreResourceFull(true);
    EXPECT_EQ(GetSetting("defaults", "resourcefull"), "True");
    options::StoreCodingScheme(false, true);
    EXPECT_EQ(GetSetting("coding", "letterfirst"), "0");
    EXPECT_EQ(GetSetting("coding", "numeric"), "1");
    options::StoreFolder(3, "/srv/libs/");
    EXPECT_EQ(GetSetting("Defaults", "Defreslibs"), "/srv/libs/");
    AutoLevelFromCodeSetting = false;
}

TEST_F(OptionsSettings, TonnesPositionsOutsideTheListChooseNothing) {
    // Positions 0 and 1 are the choices. A number beyond them and text that is no number both give
    // -1, not the 0 that a missing setting gets.
    for (const auto& [stored, position] :
         std::vector<std::pair<QString, int>>{{"1", 1}, {"0", 0}, {"2", -1}, {"x", -1}}) {
        SaveSetting("Defaults", "tonnesdp", stored);
        EXPECT_EQ(options::ReadTonnesPosition(), position) << stored.toStdString();
    }
}

TEST(OptionsLogic, BillFontRowsGoToAndComeFromTheFontDialog) {
    // The flags arrive as variants: -1 is true, while 0 and a variant without a value are both
    // false.
    const ui::FontChoice c = options::ChoiceFromBillFont({QString("Arial"), 10.0, -1, 0, QVariant()});
    EXPECT_EQ(c.name, "Arial");
    EXPECT_EQ(c.size, 10.0);
    EXPECT_TRUE(c.bold);
    EXPECT_FALSE(c.italic);
    EXPECT_FALSE(c.underline);
    ui::FontChoice chosen;
    chosen.name = "Courier New";
    chosen.size = 10.5;
    chosen.italic = true;
    const options::BillFontRow row = options::BillFontFromChoice(chosen);
    EXPECT_EQ(row.font.toString(), "Courier New");
    EXPECT_EQ(row.size.toDouble(), 10.5);
    EXPECT_FALSE(row.bold.toBool());
    EXPECT_TRUE(row.italics.toBool());
}

} // namespace
