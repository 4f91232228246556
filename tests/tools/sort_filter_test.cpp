// The sort keys and the filter without their dialogs: the keys Sort takes, the filter's statement, the
// values its boxes offer and the bill read through it.
#include "BillFixture.h"

#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/Filter.h"
#include "tools/SortKeys.h"

#include <sqlite3.h>

namespace {

// Tests sorting and filtering at three depths: the keys alone, the statement built from keys and
// choices, and that statement run on an open project. SortField1 to SortField3 are globals that
// TakeSortKeys sets and FilterSql reads, so the fixtures put them back to their defaults after
// each test. FilterBillTest goes the whole way: it writes items, opens the bill, applies a
// FilterChoice and reads back the codes that are left.
class SortKeysTest : public ::testing::Test {
protected:
    void TearDown() override {
        SortField1 = "Primary Code";
        SortField2 = SortField3 = "None";
    }
};

TEST_F(SortKeysTest, SortTakesOnlyTheOfferedColumns) {
    EXPECT_EQ(SortKeyChoices(),
              QStringList({"Primary Code", "Element", "Location", "Group", "Trade", "Bill", "Plot", "None"}));
    // The match ignores case and outer blanks, but the key is stored in the offered spelling:
    // location becomes Location and " Plot " becomes Plot.
    ASSERT_TRUE(TakeSortKeys("location", "None", " Plot "));
    EXPECT_EQ(QStringList({SortField1, SortField2, SortField3}), QStringList({"Location", "None", "Plot"}));
    // The bad name stands second, behind a valid first key, so the check after the loop shows that
    // no key is stored before all have passed. An empty name is refused too; having no key is
    // written as None.
    for (const char* refused : {"x]", "Description", ""}) {
        ui::ScriptedAnswers answers;
        answers.Expect(QString(refused) + " is not a column the bill can be sorted by", ui::vbOK);
        EXPECT_FALSE(TakeSortKeys("Element", refused, "None"));
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(SortField1, "Location") << "a refused Sort changes no key";
    // Primary Code as first key turns the second into None; another first key leaves the second as
    // it was.
    EXPECT_EQ(SecondKeyAfterFirst("Primary Code", "Element"), "None");
    EXPECT_EQ(SecondKeyAfterFirst("Element", "Group"), "Group");
}

// One row of the table: the three sort keys, the chosen value for each filter box by its index,
// and the statement expected, or <refused> where FilterSql gives none.
struct SqlCase {
    const char* keys[3];
    std::vector<std::pair<int, const char*>> values;
    const char* sql;
};

// WithParamInterface adds only the parameter, so the fixture keeps a single Test base and inherits
// the TearDown that resets the keys.
class FilterSqlTest : public SortKeysTest, public ::testing::WithParamInterface<SqlCase> {};

TEST_P(FilterSqlTest, TheStatementKeepsTheChosenValuesAsValues) {
    SortField1 = GetParam().keys[0];
    SortField2 = GetParam().keys[1];
    SortField3 = GetParam().keys[2];
    FilterChoice choice;
    for (const auto& [box, value] : GetParam().values)
        choice.values[box] = value;
    EXPECT_EQ(FilterSql(choice).value_or("<refused>"), GetParam().sql);
}

// A key of None is skipped wherever it stands, and three of them leave out ORDER BY. The code
// condition comes first and the others join it with AND. In a code, _, % and ! are each marked
// with !, so C_4%! becomes C!_4!%!! before the closing %, and ESCAPE is named; C.4 needs neither.
// A quote in a value is doubled. A level goes in without quotes, so text that is not a whole
// number gets no statement at all.
INSTANTIATE_TEST_SUITE_P(
    Statements, FilterSqlTest,
    ::testing::Values(
        SqlCase{{"Primary Code", "None", "None"}, {}, "SELECT * FROM tblMainData  ORDER BY [Primary Code]"},
        SqlCase{
            {"Primary Code", "None", "None"},
            {{kFilterElement, "E1~Walls"}, {kFilterLevel, "2"}},
            "SELECT * FROM tblMainData  WHERE Element = 'E1~Walls' AND level <= 2 ORDER BY [Primary Code]"},
        SqlCase{{"None", "Element", "Trade"},
                {{kFilterCode, "C.4"}, {kFilterGroup, "G1"}},
                "SELECT * FROM tblMainData WHERE [Primary Code] LIKE 'C.4%' AND [group] = 'G1' ORDER BY "
                "[Element], [Trade]"},
        SqlCase{{"None", "None", "None"},
                {{kFilterCode, "C_4%!"}, {kFilterLocation, "O'Hara Wing"}, {kFilterType, "T"}},
                "SELECT * FROM tblMainData WHERE [Primary Code] LIKE 'C!_4!%!!%' ESCAPE '!' AND location = "
                "'O''Hara Wing' AND type = 'T'"},
        SqlCase{{"None", "None", "None"}, {{kFilterLevel, "2.5"}}, "<refused>"},
        SqlCase{{"None", "None", "None"}, {{kFilterLevel, "1; DROP TABLE tblMainData"}}, "<refused>"}));

class FilterBillTest : public billfx::BillTest {
protected:
    void TearDown() override {
        // A test that failed before Open has no bill. One that is open is closed before the base
        // class tears down what lies under it.
        if (bill) bill->Close();
        bill.reset();
        SortField1 = "Primary Code";
        SortField2 = SortField3 = "None";
        BillTest::TearDown();
    }
    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        // A failed assertion leaves only this helper; the calling test would carry on.
        ASSERT_EQ(bill->Open(), 0);
    }
    QStringList Shown() { return Codes(bill->cData()->Clone()); }
    QStringList Apply(std::vector<std::pair<int, QString>> values) {
        FilterChoice choice;
        for (const auto& [box, value] : values)
            choice.values[box] = value;
        // An expectation rather than an assertion, because the method still has to return the
        // rows. The current statement is printed on failure.
        EXPECT_EQ(ApplyFilter(bill->Data(), choice), 0) << BillSql.toStdString();
        return Shown();
    }

    std::unique_ptr<HeadlessBillOpen> bill;
};

TEST_F(FilterBillTest, ACodePrefixAndAQuotedLocationKeepExactlyTheirItems) {
    // The level is the number of dots: C is 0, C.4 is 1, C.4.1 is 2. CX4 is the item that C_ would
    // also find if _ stood for any character.
    for (const char* code : {"C", "C.4", "C.4.1", "C.40", "C.5", "CX4", "C_4"})
        Item(code, QString(code).count('.'), "Item");
    // O'Hara is the beginning of O'Hara Wing, so C.40 shows that a location must match in full,
    // unlike a code.
    Run({"UPDATE tblMainData SET Location = 'O''Hara Wing' WHERE [Primary Code] IN ('C.4', 'C.5')",
         "UPDATE tblMainData SET Location = 'O''Hara' WHERE [Primary Code] = 'C.40'"});
    Open();
    EXPECT_EQ(Apply({{kFilterCode, "C.4"}}), QStringList({"C.4", "C.4.1", "C.40"}));
    EXPECT_EQ(Apply({{kFilterCode, "C_"}}), QStringList({"C_4"})) << "_ is a character of the code";
    // C1 would be found if [1] were read as a set of characters. The small c in c[1].3 shows that
    // the prefix ignores case.
    Item("C[1].2", 1, "Item");
    Item("c[1].3", 1, "Item");
    Item("C1", 1, "Item");
    // The three items were written while the bill was open, so it is opened afresh before they are
    // looked for.
    bill->Close();
    Open();
    EXPECT_EQ(Apply({{kFilterCode, "C[1"}}), QStringList({"C[1].2", "c[1].3"})) << "[ is a character too";
    EXPECT_EQ(Apply({{kFilterLocation, "O'Hara Wing"}}), QStringList({"C.4", "C.5"}));
    // C_4 comes before CX4, although by character code X (0x58) would precede _ (0x5F).
    EXPECT_EQ(Apply({{kFilterLevel, "0"}}), QStringList({"C", "C_4", "CX4"}));
}

TEST_F(FilterBillTest, AChoiceThatCannotBeAppliedIsShownAndTheBillKeepsItsRows) {
    Item("A", 0, "Heading");
    Item("A.10", 1, "Item");
    Open();
    // Narrowed to A first, so that a failed filter which reloaded the bill would show by bringing
    // A.10 back.
    Apply({{kFilterLevel, "0"}});
    const QString kept = BillSql;
    const jet::RecordsetPtr rows = bill->cData();
    FilterChoice choice;
    choice.values[kFilterLevel] = "x";
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The level must be a whole number", ui::vbOK);
        EXPECT_NE(ApplyFilter(bill->Data(), choice), 0);
    }
    choice.values[kFilterLevel] = "1";
    sqlite3* db = bill->conData()->Handle();
    // The statement for level 1 is well formed, so only a missing table makes it fail. This
    // reaches the second way to fail, in the engine, after the refusal of x above, which happens
    // before a statement exists.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tblMainData RENAME TO tblAway", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("tblMainData", ui::vbOK); // the engine's own words
        EXPECT_NE(ApplyFilter(bill->Data(), choice), 0);
        EXPECT_EQ(answers.Remaining(), 0);
    }
    // The table gets its name back before the checks, which read the bill again.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tblAway RENAME TO tblMainData", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(BillSql, kept);
    // Compares the pointers: the bill must hold the very recordset it had, not a new one with
    // equal rows.
    EXPECT_EQ(bill->cData(), rows);
    EXPECT_EQ(Shown(), QStringList({"A"}));
}

TEST_F(FilterBillTest, TheBoxesOfferTheStoredValuesAsTheirRulesSay) {
    Item("B", 0, "Heading");
    Item("B.1", 2, "Item");
    Item("B.2", 2, "Item");
    // B.1 holds the same two blanks in Element and Location, which sets the rules of the two boxes
    // side by side: Element offers the blanks, Location leaves them out.
    Run({"UPDATE tblMainData SET Element = '  ', Location = '  ', Trade = 'T1' WHERE [Primary Code] = 'B.1'",
         "UPDATE tblMainData SET Element = 'E1', Location = 'L1' WHERE [Primary Code] = 'B.2'"});
    Open();
    const QList<QStringList> lists = FilterLists(bill->conData());
    ASSERT_EQ(lists.size(), kFilterBoxes);
    EXPECT_EQ(lists[kFilterCode], QStringList({"*", "B"}));
    // Compared as a set, which leaves the order of the offered values open.
    EXPECT_EQ(QSet<QString>(lists[kFilterElement].begin(), lists[kFilterElement].end()),
              QSet<QString>({"*", "  ", "E1"}));
    EXPECT_EQ(lists[kFilterLocation], QStringList({"*", "L1"}));
    EXPECT_EQ(lists[kFilterTrade], QStringList({"*", "T1"}));
    // With no group stored, the box still offers the * that stands for no choice.
    EXPECT_EQ(lists[kFilterGroup], QStringList({"*"}));
    EXPECT_EQ(QSet<QString>(lists[kFilterLevel].begin(), lists[kFilterLevel].end()),
              QSet<QString>({"*", "0", "2"}));
    EXPECT_EQ(FilterCaption(kFilterSupplier), "Suppliers");
}

} // namespace
