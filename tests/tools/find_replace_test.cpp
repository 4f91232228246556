// Find and replace: the word rule, the literal criterion, and the search and replacement on a project file
// through the test driver.
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "tools/FindReplace.h"

#include <gtest/gtest.h>

namespace {

TEST(FindWords, WholeWordsAreCutAtTheSixteenDividersOnly) {
    const struct {
        const char* text;
        const char* word;
        qsizetype at;
    } cases[] = {
        {"[wall] and wall;", "wall", 2},
        {"walls", "wall", 0},
        {"drywall", "wall", 0},
        {"re-wall", "wall", 0},
        {"Wall", "wall", 1},
        {"cat.", " cat ", 1},
        {"(cat)", "cat", 2},
        {"a{cat}b", "cat", 3},
        {"x/cat", "cat", 3},
        {"it's cat", "s", 4},
        {"a\r\ncat", "cat", 4},
        {"2nd coat", "2nd", 1},
        {"a  b", "", 0},
        {"a  b", "   ", 0},
        {"", "cat", 0},
        {"cat\"x", "cat", 1},
        {"x:cat;", "cat", 3},
        {"one,cat", "cat", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeWordInRecord(c.text, c.word), c.at) << c.text << " / " << c.word;
}

TEST(FindWords, NextDividerGivesTheWordsEndAndLeavesTheStartAtTheDivider) {
    qsizetype start = 1;
    EXPECT_EQ(getNextWordDivider("ab cd", start), 2);
    EXPECT_EQ(start, 3);
    start = 4;
    EXPECT_EQ(getNextWordDivider("ab cd", start), 6) << "no divider follows: length + 1";
}

TEST(FindWords, AStartInsideAWordNeverMakesItsTailAWord) {
    EXPECT_EQ(WholeWordFrom("wall all", "all", 2), 6);
    EXPECT_EQ(WholeWordFrom("wall all", "all", 7), 0);
}

TEST(FindWords, ReplacedWholeWordsAreThoseOfTheTextBeforeTheReplacement) {
    EXPECT_EQ(ReplaceWholeWords("wall, walls and wall", "wall", "wall wall", 1, false),
              "wall wall, walls and wall wall");
    EXPECT_EQ(ReplaceWholeWords("wall, walls and wall", "wall", "pier", 2, true), "wall, walls and pier");
    EXPECT_EQ(ReplaceWholeWords("wall", " ", "x", 1, false), "wall");
}

TEST(FindCriterionTest, TheTextIsLiteralAndLettersCompareWithoutCase) {
    const struct {
        const char* match;
        const char* text;
        const char* value;
        bool matches;
    } cases[] = {
        {kMatchAny, "O'Neill", "Block to o'neill house", true},
        {kMatchAny, "50%", "50 mm", false},
        {kMatchAny, "50%", "add 50%", true},
        {kMatchAny, "a*b", "axxb", false},
        {kMatchAny, "a_b", "axb", false},
        {kMatchStart, "Conc", "Concrete mix", true},
        {kMatchStart, "Conc", "Mass concrete", false},
        {kMatchWhole, "concrete", "Concrete", true},
        {kMatchWhole, "Conc", "Concrete", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((FindCriterion{"Description", c.match, c.text}.Matches(QString(c.value))), c.matches)
            << c.match << " " << c.text << " in " << c.value;
    EXPECT_FALSE((FindCriterion{"Description", kMatchAny, "x"}.Matches(QVariant())));
    EXPECT_EQ((FindCriterion{"[Primary Code]", kMatchAny, "x"}.Field()), "Primary Code");
}

// The bill of a project file, searched and changed through the test driver (questions answered No).
class FindDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        bill = dir.file("F.dvp");
        // A configuration database of the test's own: a shared one would lock out tests side by side.
        Run({"new-bill", bill, testsupport::PrivateConfig(dir)});
    }
    void Items(const QList<std::pair<QString, QString>>& items) {
        for (const auto& [code, description] : items)
            Run({"sql", bill,
                 QString(
                     "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('%1', 1, '%2')")
                     .arg(code, QString(description).replace("'", "''"))});
    }
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    QString Descriptions() {
        return Run({"sql", bill, "SELECT Description FROM tblMainData ORDER BY ItemID"});
    }

    testsupport::TempDir dir;
    QString bill;
};

TEST_F(FindDvtoolTest, TheMatchModesSelectItemsWithoutRegardToCase) {
    Items({{"01", "Brickwork in gauged mortar"},
           {"02", "Facing brick"},
           {"03", "wall and wall"},
           {"04", "Wall tie"},
           {"05", "Concrete; mass concrete"},
           {"06", "Plaster to walls"}});
    EXPECT_EQ(Run({"find", bill, "start", "Brick"}), "01\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "brick"}), "01\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "plaster"}), "06\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "wall", "3"}), "03\t1\n03\t10\n04\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "wall", "whole", "4"}), "03\t1\n03\t10\n04\t1\nnot found\n")
        << "walls is not the whole word";
    EXPECT_EQ(Run({"find", bill, "whole", "wall tie"}), "04\t1\n");
    EXPECT_EQ(Run({"find", bill, "start", "Conc", "whole"}), "not found\n") << "Conc is not a whole word";
    EXPECT_EQ(Run({"find", bill, "any", "", "2"}), "not found\nnot found\n");
}

TEST_F(FindDvtoolTest, ASearchByCodeSelectsEachMatchingItemOnceAClick) {
    Items({{"A.1", "Excavate"}, {"A.10", "Fill"}, {"B.1", "Walls"}});
    EXPECT_EQ(Run({"find", bill, "start", "A.1", "code", "3"}), "A.1\t0\nA.10\t0\nnot found\n");
}

TEST_F(FindDvtoolTest, ReplaceChangesOneItemAndReplaceAllEndsWhenTheReplacementHoldsTheText) {
    Items({{"01", "Brickwork in gauged mortar"},
           {"02", "brick on brick"},
           {"03", "mortar, mortar and brick"},
           {"04", "Mortar joints"}});
    EXPECT_EQ(Run({"replace", bill, "brick", "block"}), "01\tblockwork in gauged mortar\n");
    EXPECT_EQ(
        Run({"replace", bill, "mortar", "mortar mix", "all"}),
        "01\tblockwork in gauged mortar mix\n03\tmortar mix, mortar mix and brick\n04\tmortar mix joints\n");
    EXPECT_EQ(Descriptions(), "Description\nblockwork in gauged mortar mix\nbrick on brick\n"
                              "mortar mix, mortar mix and brick\nmortar mix joints\n");
}

TEST_F(FindDvtoolTest, WholeWordReplacementLeavesLongerWordsAlone) {
    Items({{"01", "wall to walls; drywall"}, {"02", "wall, wall"}, {"03", "O'Neill wall"}});
    EXPECT_EQ(Run({"replace", bill, "wall", "pier", "whole"}), "01\tpier to walls; drywall\n");
    EXPECT_EQ(Run({"replace", bill, "wall", "wall wall", "whole", "all"}),
              "02\twall wall, wall wall\n03\tO'Neill wall wall\n")
        << "the first item no longer holds the word";
    EXPECT_EQ(Run({"replace", bill, "O'Neill", "O'Brien", "all"}), "03\tO'Brien wall wall\n");
}

} // namespace
