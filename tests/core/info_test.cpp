/*
 * Tests the name/value lookups over a document table and the auto-correct pairs kept in the
 * configuration database. Each test starts with a new database in a temporary folder, puts rows in
 * by plain SQL, and reads the result through the functions under test or straight from the table.
 * The lookups take a recordset or connection as an argument, while the auto-correct functions
 * share the globals ConfigConnection and AutoCorrectList. SetupAutoCorrect therefore has to run
 * after the rows are added and before text is corrected.
 */
#include "core/mdlGlobal.h"

#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A document with one name/value table, and the store over it.
class NameValueStore : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-built
    // table.
    void SetUp() override {
        ASSERT_EQ(jet::CreateDatabase(tmp.file("doc.dvp")), 0);
        con = jet::Connection::Create();
        ASSERT_EQ(con->Open(tmp.file("doc.dvp")), 0);
        ASSERT_EQ(
            con->Execute(
                "CREATE TABLE tblOptions (ItemID COUNTER PRIMARY KEY, Name TEXT(50), [Value] TEXT(255))"),
            0)
            << con->LastError().description.toStdString();
    }
    // Writes by SQL and not through SetInfoValue, so letter case, spaces and nulls go to the table
    // as the test gives them.
    void Add(const QString& name, const QVariant& value) {
        ASSERT_EQ(con->Execute("INSERT INTO tblOptions (Name, [Value]) VALUES (?, ?)", {name, value}), 0)
            << con->LastError().description.toStdString();
    }
    // Uses EXPECT because an ASSERT can't stand in a function that returns a value. A caller gets
    // the recordset even when opening failed.
    jet::RecordsetPtr Store() {
        auto rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open("SELECT * FROM tblOptions", con), 0) << rs->LastError().description.toStdString();
        return rs;
    }
    int Rows() {
        auto rs = jet::Recordset::Create();
        rs->Open("SELECT * FROM tblOptions", con, true);
        return rs->RecordCount();
    }

    testsupport::TempDir tmp;
    jet::ConnectionPtr con;
};

bool IsNumber(const QVariant& v) {
    return v.typeId() == QMetaType::Double;
}

TEST_F(NameValueStore, GetInfoValueRules) {
    Add("Revision", "116000");
    Add("size", " 12 ");
    Add("zero", "0");
    Add("font", "Arial");
    Add("nothing", QVariant());
    auto rs = Store();
    // Found, without a kind: a number when the leading number is not 0, else the trimmed text.
    EXPECT_EQ(GetInfoValue(rs, "Revision"), QVariant(116000.0));
    // Names are matched without regard to letter case.
    EXPECT_EQ(GetInfoValue(rs, "revision"), QVariant(116000.0));
    const QVariant size = GetInfoValue(rs, "SIZE");
    EXPECT_TRUE(IsNumber(size));
    EXPECT_EQ(size.toDouble(), 12);
    // The leading number of "0" is 0, the same as for text without a number, so the text comes
    // back and not 0.0.
    EXPECT_EQ(GetInfoValue(rs, "zero"), QVariant(QString("0")));
    EXPECT_EQ(GetInfoValue(rs, "font"), QVariant(QString("Arial")));
    // Found, with any kind: the trimmed text.
    EXPECT_EQ(GetInfoValue(rs, "size", QVariant(), "x"), QVariant(QString("12")));
    // A stored null with a kind gives an invalid value; without a kind the same row reports error
    // 94 through err.
    EXPECT_FALSE(GetInfoValue(rs, "nothing", QVariant(), "string").isValid());
    int err = 0;
    GetInfoValue(rs, "nothing", QVariant(), QString(), &err);
    EXPECT_EQ(err, 94);
    // Missing names.
    const QVariant none = GetInfoValue(rs, "missing", QVariant(), "string");
    // A missing name without a default gives a 16-bit zero, even where the kind asks for a string.
    // The type is checked because numeric variants of different types can compare equal.
    EXPECT_EQ(none.typeId(), QMetaType::Short);
    EXPECT_EQ(none.toInt(), 0);
    EXPECT_EQ(GetInfoValue(rs, "missing", "10"), QVariant(10.0));
    // The kind is read in either letter case, and one that isn't known leaves the default to
    // become a number, as the next line shows.
    EXPECT_EQ(GetInfoValue(rs, "missing", "10", "STRING"), QVariant(QString("10")));
    EXPECT_EQ(GetInfoValue(rs, "missing", "10", "other"), QVariant(10.0));
    // The default follows the same rule as a found value: no leading number, so the text is kept.
    EXPECT_EQ(GetInfoValue(rs, "missing", QString::fromUtf8("£")), QVariant(QString::fromUtf8("£")));
    EXPECT_EQ(GetInfoValue(rs, "missing", 0), QVariant(0));
}

// An empty table differs from a missing name: "100" stays text where a table with rows turns "10"
// into 10.0, and no default gives an invalid value instead of zero.
TEST_F(NameValueStore, EmptyStoreGivesTheDefaultUnchanged) {
    auto rs = Store();
    EXPECT_EQ(GetInfoValue(rs, "floorarea", "100"), QVariant(QString("100")));
    EXPECT_FALSE(GetInfoValue(rs, "floorarea").isValid());
    int err = 0;
    EXPECT_FALSE(GetInfoValue(nullptr, "x", QVariant(), QString(), &err).isValid());
    EXPECT_EQ(err, 91);
}

TEST_F(NameValueStore, SetInfoValueWritesOneLowerCaseRow) {
    auto rs = Store();
    SetInfoValue(rs, "Foo", "1");
    // Differs from the first name only in case, so it must overwrite that row; with "it's" this
    // leaves two rows.
    SetInfoValue(rs, "FOO", "2");
    // The apostrophe would end a quoted SQL or filter string early if it were not escaped.
    SetInfoValue(rs, "it's", 12.5);
    EXPECT_EQ(Rows(), 2);
    auto check = jet::Recordset::Create();
    ASSERT_EQ(check->Open("SELECT * FROM tblOptions ORDER BY ItemID", con, true), 0);
    EXPECT_EQ(check->Value("Name").toString(), "foo");
    EXPECT_EQ(check->Value("Value").toString(), "2");
    check->MoveNext();
    EXPECT_EQ(check->Value("Name").toString(), "it's");
    EXPECT_EQ(check->Value("Value").toString(), "12.5");
    EXPECT_EQ(GetInfoValue(Store(), "IT'S"), QVariant(12.5));
}

// Setting a value it already holds commits nothing; any other text, even one that reads the same, is written.
TEST_F(NameValueStore, SetInfoValueWritesOnlyWhatChanges) {
    Add("locale", "1");
    Add("size", " 12 ");
    Add("none", QVariant());
    Add("font", "Arial");
    auto rs = Store();
    // SQLite counts each row inserted, updated or deleted on this connection, so the starting
    // figure is taken after the rows above are added.
    const int before = sqlite3_total_changes(con->Handle());
    // The number 1 is compared as text with the stored "1", so nothing is written.
    EXPECT_EQ(SetInfoValue(rs, "Locale", 1), 0);
    EXPECT_EQ(SetInfoValue(rs, "none", QVariant()), 0);
    EXPECT_EQ(sqlite3_total_changes(con->Handle()), before);
    struct Case {
        const char* name;
        QVariant value, stored;
    };
    // A text changed only in letter case is another text.
    const Case cases[] = {
        {"size", 12, "12"}, {"none", "", ""}, {"locale", QVariant(), QVariant()}, {"font", "ARIAL", "ARIAL"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetInfoValue(rs, c.name, c.value), 0) << c.name;
        auto check = jet::Recordset::Create();
        ASSERT_EQ(
            check->Open(QString("SELECT [Value] FROM tblOptions WHERE Name = '%1'").arg(c.name), con, true),
            0);
        EXPECT_EQ(check->Value("Value"), c.stored) << c.name;
    }
    // One changed row for each of the four cases, so no save touched a second row.
    EXPECT_EQ(sqlite3_total_changes(con->Handle()), before + 4);
}

TEST_F(NameValueStore, StoredNumbersReadBackWholeUnderACommaSeparator) {
    // A value written as "17,5" would read back as 17, because a leading number ends at a comma.
    vb::SetNumberSeparators(',', '.');
    auto rs = Store();
    SetInfoValue(rs, "vat", 17.5);
    EXPECT_EQ(GetInfoValue(rs, "vat"), QVariant(17.5));
    // The separators outlive the test, so later tests would format numbers with a comma if they
    // were not put back.
    vb::ResetNumberSeparators();
}

TEST_F(NameValueStore, BillTableValueAndNameByValue) {
    Add("vat", " 20 ");
    Add("currency", "EUR");
    // Unlike GetInfoValue, this gives trimmed text even for a number, and "0" as text when neither
    // row nor default exists.
    EXPECT_EQ(GetBillTableValue(con, "tblOptions", "VAT", 17.5), QVariant(QString("20")));
    EXPECT_EQ(GetBillTableValue(con, "tblOptions", "floorarea"), QVariant(QString("0")));
    EXPECT_EQ(GetBillTableValue(con, "tblOptions", "floorarea", "100"), QVariant(QString("100")));
    int err = 0;
    GetBillTableValue(con, "tblNoSuch", "x", QVariant(), &err);
    EXPECT_NE(err, 0);
    auto rs = Store();
    EXPECT_EQ(GetNameByValue(rs, "eur"), QVariant(QString("currency")));
    EXPECT_EQ(GetNameByValue(rs, "none"), QVariant(QString("0")));
    EXPECT_EQ(GetNameByValue(rs, "none", "d"), QVariant(QString("d")));
    ASSERT_EQ(con->Execute("DELETE FROM tblOptions"), 0);
    // The rows are deleted first, so the new recordset has no current record to search from.
    GetNameByValue(Store(), "eur", QVariant(), &err);
    EXPECT_EQ(err, jet::kErrNoCurrentRecord);
}

TEST(LeadingNumber, ReadsOnlyTheLeadingNumber) {
    EXPECT_EQ(LeadingNumber("12 cm"), 12);
    EXPECT_EQ(LeadingNumber("1,5"), 1);
    EXPECT_EQ(LeadingNumber("Arial"), 0);
    // Spaces are skipped even between digits: this reads as 10.5e1, which is 105, and stops at the
    // x.
    EXPECT_EQ(LeadingNumber(" 1 0.5e1x"), 105);
    EXPECT_EQ(LeadingNumber("&H10"), 16);
}

// The configuration database with its auto-correct pairs.
class AutoCorrect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(jet::CreateDatabase(tmp.file("config.dvc")), 0);
        ConfigConnection = jet::Connection::Create();
        ASSERT_EQ(ConfigConnection->Open(tmp.file("config.dvc")), 0);
        ASSERT_EQ(
            ConfigConnection->Execute(
                "CREATE TABLE tblAutoCorrect (ItemID COUNTER PRIMARY KEY, Name TEXT(50), [Value] TEXT(150))"),
            0);
    }
    // Both globals outlive the fixture. The connection is dropped here, before the temporary
    // folder with its file goes away.
    void TearDown() override {
        ConfigConnection.reset();
        AutoCorrectList.fill(AutoCorrectPair{});
    }
    void Add(const QVariant& name, const QVariant& value) {
        ASSERT_EQ(ConfigConnection->Execute("INSERT INTO tblAutoCorrect (Name, [Value]) VALUES (?, ?)",
                                            {name, value}),
                  0);
    }
    // ApplyAutoCorrect changes its argument in place, so the text is taken by value and the
    // changed copy returned.
    static QString Applied(QString text) {
        ApplyAutoCorrect(text);
        return text;
    }
    testsupport::TempDir tmp;
};

TEST_F(AutoCorrect, ReplacesTheFirstOccurrenceOfEachPairInOrder) {
    Add("(P)", "(Provisional)");
    Add("(A)", "(Approximate)");
    Add("Prov", "PROV");
    SetupAutoCorrect();
    EXPECT_EQ(AutoCorrectList[0].Name, "(P)");
    EXPECT_EQ(Applied("Drainage (P)"), "Drainage (PROVisional)"); // a later pair acts on an earlier value
    EXPECT_EQ(Applied("(A) and (A)"), "(Approximate) and (A)");
    // Pairs are matched with letter case, unlike the names in the lookups above.
    EXPECT_EQ(Applied("Sum (p)"), "Sum (p)");
    EXPECT_EQ(Applied("Wall\r\n"), "Wall");
    EXPECT_EQ(Applied("a\r\n"), "a\r\n"); // three characters or fewer keep their control characters
    // Four characters, one more than the limit, so the line end is removed.
    EXPECT_EQ(Applied("ab\r\n"), "ab");
    EXPECT_EQ(Applied("Brick\t "), "Brick\t ");
}

TEST_F(AutoCorrect, TwentyOneSlotsAndAnEmptyNameEndsTheList) {
    // Makes 22 pairs for 21 slots. The semicolon keeps "k2;" from matching inside "k20;" or
    // "k21;".
    for (int i = 0; i < 22; ++i)
        Add(QString("k%1;").arg(i), QString("v%1").arg(i));
    SetupAutoCorrect();
    EXPECT_EQ(AutoCorrectList[20].Name, "k20;");
    EXPECT_EQ(Applied("k21; k20;"), "k21; v20");

    ASSERT_EQ(ConfigConnection->Execute("DELETE FROM tblAutoCorrect"), 0);
    Add("(P)", "(Provisional)");
    // Lands in slot 1, where its empty name stops the replacing before "(A)" in slot 2.
    Add(QVariant(), "lost");
    Add("(A)", "(Approximate)");
    SetupAutoCorrect();
    EXPECT_EQ(AutoCorrectList[2].Name, "(A)"); // loaded, but never applied
    EXPECT_EQ(Applied("(P) (A)"), "(Provisional) (A)");
}

TEST_F(AutoCorrect, MissingTableIsReportedAndLeavesTheListEmpty) {
    ASSERT_EQ(ConfigConnection->Execute("DROP TABLE tblAutoCorrect"), 0);
    // A leftover pair, to show that the list is emptied even when the table can't be read.
    AutoCorrectList[0] = {"x", "y"};
    ui::ScriptedAnswers s;
    s.Expect("in procedure SetupAutoCorrect in module mdGlobal.", ui::vbNo);
    SetupAutoCorrect();
    EXPECT_TRUE(AutoCorrectList[0].Name.isEmpty());
    EXPECT_NE(LastDbResult, 0);
}

} // namespace
