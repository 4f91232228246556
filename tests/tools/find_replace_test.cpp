// Find and replace: the word rule, the literal criterion, and the search and replacement on a project file
// through the test driver.
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/FindReplace.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Checks find and replace first as plain functions on short texts, then on project files. The file
// tests build a bill in a temporary folder and mostly go through dvtool commands, whose printed
// lines and stored descriptions are compared. The last two use a FindSession inside the test
// process instead, because they need scripted answers to its questions or a write that fails part
// way. They also check that the open bill and the file agree afterwards.
TEST(FindWords, WholeWordsAreCutAtTheSixteenDividersOnly) {
    const struct {
        const char* text;
        // Spaces around the word do not count: " cat " finds "cat", while a word of blanks finds
        // nothing.
        const char* word;
        // The position of the first whole word counted from 1, or 0 for none. In "a\r\ncat" it is
        // 4, as the carriage return and the line feed count one each; in "it's cat" the s stands
        // at 4 because the apostrophe divides, while the hyphen of "re-wall" does not.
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
    // The start is changed through a reference. From 1 in "ab cd" the word ends at 2 and the start
    // moves on to the space at 3.
    EXPECT_EQ(getNextWordDivider("ab cd", start), 2);
    EXPECT_EQ(start, 3);
    start = 4;
    // The text has 5 characters, so a word that runs to the end gives 6, not the position of its
    // last letter.
    EXPECT_EQ(getNextWordDivider("ab cd", start), 6) << "no divider follows: length + 1";
}

TEST(FindWords, AStartInsideAWordNeverMakesItsTailAWord) {
    // Position 2 begins the "all" inside "wall", which is passed over because a letter stands
    // before it; the real word is at 6. From 7 only "ll" is left, so the result is 0.
    EXPECT_EQ(WholeWordFrom("wall all", "all", 2), 6);
    EXPECT_EQ(WholeWordFrom("wall all", "all", 7), 0);
}

TEST(FindWords, ReplacedWholeWordsAreThoseOfTheTextBeforeTheReplacement) {
    // The replacement holds the word itself. Were the new text searched again, each "wall" put in
    // would be replaced in turn without end.
    EXPECT_EQ(ReplaceWholeWords("wall, walls and wall", "wall", "wall wall", 1, false),
              "wall wall, walls and wall wall");
    // The search begins at 2, inside the first "wall", so that one stays and the one at 17 is
    // changed.
    EXPECT_EQ(ReplaceWholeWords("wall, walls and wall", "wall", "pier", 2, true), "wall, walls and pier");
    // A blank word matches nowhere, so the text comes back unchanged.
    EXPECT_EQ(ReplaceWholeWords("wall", " ", "x", 1, false), "wall");
}

TEST(FindCriterionTest, TheTextIsLiteralAndLettersCompareWithoutCase) {
    // The characters %, * and _ appear here because they are wildcards in SQL or file patterns; in
    // a criterion they stand only for themselves.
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
    // A null value matches nothing. The extra parentheses keep the commas within the braces from
    // being read as separate macro arguments.
    EXPECT_FALSE((FindCriterion{"Description", kMatchAny, "x"}.Matches(QVariant())));
    // Field() gives the column name without its brackets, as a recordset is asked for it.
    EXPECT_EQ((FindCriterion{"[Primary Code]", kMatchAny, "x"}.Field()), "Primary Code");
}

// The bill of a project file, searched and changed through the test driver (questions answered No).
class FindDvtoolTest : public ::testing::Test {
protected:
    // Each test gets a new bill in its own temporary folder, so no test sees another's items.
    void SetUp() override {
        bill = dir.file("F.dvp");
        // A configuration database of the test's own: a shared one would lock out tests side by side.
        Run({"new-bill", bill, testsupport::PrivateConfig(dir)});
    }
    // Apostrophes in the description are doubled because it is put into an SQL literal; the code
    // is not treated so and must hold none. Both texts go to one arg call, so a % in a description
    // is not taken for a place marker.
    void Items(const QList<std::pair<QString, QString>>& items) {
        for (const auto& [code, description] : items)
            Run({"sql", bill,
                 QString(
                     "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('%1', 1, '%2')")
                     .arg(code, QString(description).replace("'", "''"))});
    }
    // A non-zero exit is recorded as a failure but the test goes on with what was printed, so a
    // command meant to fail cannot be run through here.
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // Read by a separate process, so only what has been committed to the file appears. The first
    // line of the result is the column heading.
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
    // A line gives the item's code and the position of the match counted from 1. "Facing brick" is
    // no match for start, as the word is not at its beginning.
    EXPECT_EQ(Run({"find", bill, "start", "Brick"}), "01\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "brick"}), "01\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "plaster"}), "06\t1\n");
    // The number is how many times the search is made. "wall and wall" is found at 1 and again at
    // 10 before the search moves on to item 04.
    EXPECT_EQ(Run({"find", bill, "any", "wall", "3"}), "03\t1\n03\t10\n04\t1\n");
    EXPECT_EQ(Run({"find", bill, "any", "wall", "whole", "4"}), "03\t1\n03\t10\n04\t1\nnot found\n")
        << "walls is not the whole word";
    EXPECT_EQ(Run({"find", bill, "whole", "wall tie"}), "04\t1\n");
    EXPECT_EQ(Run({"find", bill, "start", "Conc", "whole"}), "not found\n") << "Conc is not a whole word";
    // An empty text finds nothing, instead of matching every item.
    EXPECT_EQ(Run({"find", bill, "any", "", "2"}), "not found\nnot found\n");
}

TEST_F(FindDvtoolTest, ASearchByCodeSelectsEachMatchingItemOnceAClick) {
    Items({{"A.1", "Excavate"}, {"A.10", "Fill"}, {"B.1", "Walls"}});
    // A match on the code has no position in the description and shows 0. "A.10" also starts with
    // "A.1"; the third search finds nothing more.
    EXPECT_EQ(Run({"find", bill, "start", "A.1", "code", "3"}), "A.1\t0\nA.10\t0\nnot found\n");
}

TEST_F(FindDvtoolTest, ReplaceChangesOneItemAndReplaceAllEndsWhenTheReplacementHoldsTheText) {
    Items({{"01", "Brickwork in gauged mortar"},
           {"02", "brick on brick"},
           {"03", "mortar, mortar and brick"},
           {"04", "Mortar joints"}});
    // One click changes one item, but each match within it. Item 01 is passed over because its
    // "Brickwork" has a capital.
    EXPECT_EQ(Run({"replace", bill, "brick", "block"}), "02\tblock on block\n");
    // "mortar mix" holds "mortar", so an item already changed would match again; each is changed
    // and printed once. Item 04 keeps its capital M and stays as it was.
    EXPECT_EQ(Run({"replace", bill, "mortar", "mortar mix", "all"}),
              "01\tBrickwork in gauged mortar mix\n03\tmortar mix, mortar mix and brick\n");
    EXPECT_EQ(Descriptions(), "Description\nBrickwork in gauged mortar mix\nblock on block\n"
                              "mortar mix, mortar mix and brick\nMortar joints\n");
}

// Find passes over capitals; a replacement changes only the letters the user typed, as typed.
TEST_F(FindDvtoolTest, ReplaceChangesOnlyTextOfTheSameCapitals) {
    Items({{"01", "Brick wall in cement mortar"}, {"02", "Facing BRICK"}, {"03", "brick pier; Brick"}});
    // Item 02 is found at 8, after the seven characters of "Facing ".
    EXPECT_EQ(Run({"find", bill, "any", "brick", "3"}), "01\t1\n02\t8\n03\t1\n");
    // Only item 03 has "brick" in small letters, and its second "Brick" stays for the next
    // command.
    EXPECT_EQ(Run({"replace", bill, "brick", "block", "all"}), "03\tblock pier; Brick\n");
    EXPECT_EQ(Run({"replace", bill, "Brick", "Block", "whole", "all"}),
              "01\tBlock wall in cement mortar\n03\tblock pier; Block\n");
    EXPECT_EQ(Run({"replace", bill, "facing brick", "x", "all", "whole"}), "")
        << "Whole field, exact letters";
    EXPECT_EQ(Descriptions(), "Description\nBlock wall in cement mortar\nFacing BRICK\nblock pier; Block\n");
}

TEST_F(FindDvtoolTest, WholeWordReplacementLeavesLongerWordsAlone) {
    Items({{"01", "wall to walls; drywall"}, {"02", "wall, wall"}, {"03", "O'Neill wall"}});
    // "walls" and "drywall" contain the word but are longer words, so only the first "wall"
    // changes.
    EXPECT_EQ(Run({"replace", bill, "wall", "pier", "whole"}), "01\tpier to walls; drywall\n");
    EXPECT_EQ(Run({"replace", bill, "wall", "wall wall", "whole", "all"}),
              "02\twall wall, wall wall\n03\tO'Neill wall wall\n")
        << "the first item no longer holds the word";
    // The apostrophe reaches the search and the stored text as an ordinary character.
    EXPECT_EQ(Run({"replace", bill, "O'Neill", "O'Brien", "all"}), "03\tO'Brien wall wall\n");
}

// Replace All from an item inside the bill goes on from the first item when told to, and the bill shows every
// item changed, in one commit.
TEST_F(FindDvtoolTest, ReplaceAllFromInsideTheBillStartsAgainWhenAsked) {
    Items({{"01", "brick a"}, {"02", "brick b"}, {"03", "stone"}, {"04", "brick d"}});
    HeadlessBillOpen open;
    ASSERT_EQ(open.Connect(QFileInfo(bill).absoluteFilePath()), 0);
    // The bill stands on item 03, so the walk meets only item 04 before the end; items 01 and 02
    // are reached through the Yes below.
    ASSERT_TRUE(open.cData()->FindValue("Primary Code", "03"));
    ui::ScriptedAnswers answers;
    answers.Expect("Item not found - start from beginning?", ui::vbYes);
    FindSession session;
    session.ReplaceAllClick({QString::fromLatin1(kMatchAny), "Description", "brick"}, "block");
    // Nothing remaining proves that the question was really asked.
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(session.ChangedIds.size(), 3);
    // Reads the recordset still open, to show that it follows the change without being opened
    // again.
    QStringList shown;
    for (open.cData()->MoveFirst(); !open.cData()->Eof(); open.cData()->MoveNext())
        shown << open.cData()->Value("Description").toString();
    EXPECT_EQ(shown, QStringList({"block a", "block b", "stone", "block d"}));
    // Level 0 means the transaction around the replacement has ended.
    EXPECT_EQ(open.conData()->TransactionLevel(), 0);
    open.Close();
    EXPECT_EQ(Descriptions(), "Description\nblock a\nblock b\nstone\nblock d\n");
}

// A write that fails stops the replacement, changes no item and says why, naming the bill; the bill then
// shows the descriptions as they are in the file.
TEST_F(FindDvtoolTest, AReplacementWhoseWriteFailsChangesNothingAndSaysWhy) {
    {
        // The connection lives in a block of its own and is let go before the cases open the bill.
        const jet::ConnectionPtr con = jet::Connection::Create();
        ASSERT_EQ(con->Open(bill), 0);
        for (int i = 1; i <= 60; ++i)
            ASSERT_EQ(con->Execute(
                          "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES (?, 1, ?)",
                          {QString("%1").arg(i, 2, 10, QChar('0')), QString("brick wall %1").arg(i)}),
                      0);
    }
    const QString before = Descriptions();
    // Each "brick" of 5 characters becomes 240, so the 60 items grow by 60 x 235 = 14,100
    // characters. The bill then needs more room than its present size, which is what the full disk
    // case depends on.
    const QString longer = QString("block ").repeated(40);
    std::unique_ptr<testsupport::DiskFull> full;
    sqlite3* other = nullptr;
    // Set by the first case and cleared after it; it turns on the check of the 29 items written
    // before the refusal.
    bool refusesItem30 = false;
    const struct {
        const char* name;
        // Chooses between Replace All and a single Replace.
        bool all;
        bool beforeOpen; // a full disk is in place before the bill opens: the engine sees it from its start
        // Puts the obstacle in place. With beforeOpen it is called with a null connection, so such
        // a case must not use its argument.
        std::function<void(const jet::ConnectionPtr&)> fail;
        // The whole message expected, with %1 for the bill's path.
        const char* said;
    } cases[] = {
        // Half way through: the 29 items written before the refused one are taken back with it.
        {"the write of item 30 refused", true, false,
         [&](const jet::ConnectionPtr& con) {
             // A TEMP trigger belongs to this connection alone: it is not stored in the file and
             // goes when the connection closes, so later cases do not meet it.
             refusesItem30 = true;
             ASSERT_EQ(sqlite3_exec(con->Handle(),
                                    "CREATE TEMP TRIGGER RefuseItem30 BEFORE UPDATE ON main.tblMainData "
                                    "WHEN OLD.[Primary Code] = '30' BEGIN SELECT RAISE(ABORT, 'item 30 "
                                    "refused'); END",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         "Replace All changed no item: the bill %1 could not be written (item 30): The change was refused by a "
         "rule of the file (item 30 refused)."},
        {"full disk", true, true,
         [&](const jet::ConnectionPtr&) {
             full = std::make_unique<testsupport::DiskFull>(QFile::encodeName(QFileInfo(bill).fileName()),
                                                            QFileInfo(bill).size());
         },
         "Replace All changed no item: the bill %1 could not be written: there is not enough space on the "
         "disk. Free some space and try again."},
        {"read-only", true, false,
         [](const jet::ConnectionPtr& con) {
             // query_only refuses writes on this connection only; the file itself stays writable.
             sqlite3_exec(con->Handle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
         },
         "Replace All changed no item: the bill %1 could not be written (item 01): the file is read-only. "
         "Make "
         "it writable and try again."},
        {"locked by another program", false, false,
         [&](const jet::ConnectionPtr&) {
             // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the bill
             // can still be read but not written until this second connection is closed.
             sqlite3_open_v2(QFile::encodeName(bill).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
             sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         },
         "Nothing was replaced: the bill %1 could not be written (item 01): another program is using the "
         "file. Close it there and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            if (c.beforeOpen) c.fail(nullptr);
            HeadlessBillOpen open;
            ASSERT_EQ(open.Connect(QFileInfo(bill).absoluteFilePath()), 0);
            if (!c.beforeOpen) c.fail(open.conData());
            // The path is taken from the connection, as the message must name the bill in that
            // form.
            const QString message = QString::fromLatin1(c.said).arg(open.conData()->Path());
            ui::ScriptedAnswers answers;
            // The full disk is met at the commit, after the walk has reached the end of the bill.
            if (full) answers.Expect("Item not found - start from beginning?", ui::vbNo);
            answers.Expect(message, ui::vbOK);
            FindSession session;
            const FindSession::Inputs in{QString::fromLatin1(kMatchAny), "Description", "brick"};
            if (c.all)
                session.ReplaceAllClick(in, longer);
            else
                session.ReplaceClick(in, longer);
            // The session keeps the same text that the message box showed.
            EXPECT_EQ(session.WriteFailure, message);
            EXPECT_TRUE(session.ChangedIds.isEmpty());
            EXPECT_EQ(open.conData()->TransactionLevel(), 0) << "nothing left begun";
            const jet::RecordsetPtr shown = open.cData();
            ASSERT_TRUE(shown);
            shown->MoveFirst();
            ASSERT_TRUE(shown->FindValue("Primary Code", "01"));
            EXPECT_EQ(shown->Value("Description").toString(), "brick wall 1");
            // These items had their new text inside the transaction when item 30 was refused, so
            // the open list must show the old text again.
            if (refusesItem30) {
                for (int i = 1; i < 30; ++i) {
                    const QString code = QString("%1").arg(i, 2, 10, QChar('0'));
                    shown->MoveFirst();
                    ASSERT_TRUE(shown->FindValue("Primary Code", code));
                    EXPECT_EQ(shown->Value("Description").toString(), QString("brick wall %1").arg(i))
                        << "item " << code.toStdString();
                }
            }
        }
        refusesItem30 = false;
        // The obstacles are lifted after the bill has closed and before the file is read again;
        // closing the other connection also ends its open transaction.
        full.reset();
        if (other) sqlite3_close_v2(other);
        other = nullptr;
        EXPECT_EQ(Descriptions(), before);
    }
}

} // namespace
