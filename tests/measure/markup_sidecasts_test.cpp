// Markups made into side casts: created, overwritten or skipped, with texts from the file kept intact, in one
// transaction.
#include "MeasureFixture.h"

#include "measure/MarkupSideCasts.h"
#include "platform/ui/ScriptedAnswers.h"

#include <sqlite3.h>

using measurefx::MeasureTest;

namespace {

// Subject and measurement type are fixed because a side cast is made from the label, the comments
// and the measurement. The parameters come in a different order from the fields of MarkupRow.
MarkupRow Markup(const QString& label, const QString& comments, const QString& measurement) {
    return {QStringLiteral("S"), comments, measurement, QStringLiteral("Length"), label};
}

// Works on an opened bill without items, calling AddToSidecasts on its connection and reading both
// side cast tables back through Casts. Runs that should succeed go through Add, which expects the
// closing message; the failing run calls AddToSidecasts itself.
class MarkupSideCastTest : public MeasureTest {
protected:
    void SetUp() override {
        MeasureTest::SetUp();
        Open();
    }
    // Each side cast (ItemID order) as Description|Value, followed by its lines as Calculation|Result|Notes.
    QStringList Casts() {
        QStringList out;
        for (const QString& cast :
             Rows("SELECT ItemID, Description, [Value] FROM tblWasteNames ORDER BY ItemID")) {
            // The id is needed to find the lines through LinkID and is then dropped, so the
            // expected lists do not depend on numbering. Taking everything after the first
            // separator keeps a description that itself contains one whole.
            const QString id = cast.section('|', 0, 0);
            out << cast.section('|', 1);
            for (const QString& line :
                 Rows("SELECT Calculation, Result, Notes FROM tblWasteCalcs WHERE LinkID = " + id +
                      " ORDER BY ItemID"))
                out << "  " + line;
        }
        return out;
    }
    void Exec(const QString& sql) {
        ASSERT_EQ(bill->conData()->Execute(sql), 0) << bill->conData()->LastError().description.toStdString();
    }
    int Add(const QList<MarkupRow>& rows, bool overwrite) {
        ui::ScriptedAnswers answers;
        // Each run through here is expected to end with this message, whether it created,
        // overwrote, skipped or was given nothing.
        answers.Expect("Finished", ui::vbOK);
        return AddToSidecasts(bill->conData(), rows, overwrite);
    }
};

TEST_F(MarkupSideCastTest, CreatedThenOverwrittenOrSkipped) {
    const MarkupRow roof = Markup("R1", "slates", "48.25"), floor = Markup("F1", "", "2500.75");
    EXPECT_EQ(Add({roof, floor}, true), 0);
    // A side cast's name is label, blank, comments, so an empty comment leaves "F1 " with its
    // trailing blank. Its one line carries the measurement as calculation and result, and the name
    // as notes.
    const QStringList made{"R1 slates|48.25", "  48.25|48.25|R1 slates", "F1 |2500.75",
                           "  2500.75|2500.75|F1 "};
    EXPECT_EQ(Casts(), made);

    // A side cast of that name in other letters, with three lines, is the one found.
    Exec("UPDATE tblWasteNames SET Description = 'r1 SLATES', [Value] = 9 WHERE Description = 'R1 slates'");
    Exec("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) SELECT ItemID, '4+5', 9 FROM tblWasteNames "
         "WHERE Description = 'r1 SLATES'");
    Exec("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) SELECT ItemID, '0', 0 FROM tblWasteNames "
         "WHERE Description = 'r1 SLATES'");
    const QStringList before = Casts();
    // Both names exist already, so with overwrite off the new measurements 12 and 3 must not show
    // anywhere.
    EXPECT_EQ(Add({Markup("R1", "slates", "12"), Markup("F1", "", "3")}, false), 0);
    EXPECT_EQ(Casts(), before);
    EXPECT_EQ(Add({Markup("R1", "slates", "12 m"), Markup("F1", "", "3")}, true), 0);
    // All three lines of the found side cast are replaced, not just the first, and "12 m" is
    // reduced to its number. The stored name keeps its own letter case while the notes take the
    // markup's.
    EXPECT_EQ(Casts(), QStringList({"r1 SLATES|12", "  12|12|R1 slates", "  12|12|R1 slates",
                                    "  12|12|R1 slates", "F1 |3", "  3|3|F1 "}));
}

TEST_F(MarkupSideCastTest, SameDescriptionTwiceInOneRun) {
    const QList<MarkupRow> twice{Markup("W", "east", "2"), Markup("W", "east", "5")};
    // The second markup meets the side cast the first one made in the same run. With overwrite off
    // the 2 stays; with it on, below, the 5 replaces it without a second side cast appearing.
    EXPECT_EQ(Add(twice, false), 0);
    EXPECT_EQ(Casts(), QStringList({"W east|2", "  2|2|W east"}));
    Exec("DELETE FROM tblWasteCalcs");
    Exec("DELETE FROM tblWasteNames");
    EXPECT_EQ(Add(twice, true), 0);
    EXPECT_EQ(Casts(), QStringList({"W east|5", "  5|5|W east"}));
}

TEST_F(MarkupSideCastTest, TextsFromTheFileGoInAsTheyAre) {
    // Quotes and statement text in a label are only text; a markup without a measurement has value 0.
    const QString label = "O'Brien's; DROP TABLE tblWasteNames --";
    // The second markup has neither label nor comments, so its name is the single blank between
    // them. The comma in its measurement groups thousands and is dropped.
    EXPECT_EQ(Add({Markup(label, "it's", ""), Markup("", "", "1,250.5")}, true), 0);
    EXPECT_EQ(Casts(),
              QStringList({label + " it's|0", "  0|0|" + label + " it's", " |1250.5", "  1250.5|1250.5| "}));
}

TEST_F(MarkupSideCastTest, NothingToAddStillFinishes) {
    EXPECT_EQ(Add({}, true), 0);
    EXPECT_TRUE(Casts().isEmpty());
}

TEST_F(MarkupSideCastTest, AFailureLeavesNoHalfMadeSideCasts) {
    // Gives the failing run something to overwrite, so that restoring an old side cast is tested
    // as well as removing a new one.
    EXPECT_EQ(Add({Markup("Old", "", "1")}, true), 0);
    const QStringList before = Casts();
    // The lines' table refuses the line of the second markup: neither markup leaves anything behind.
    ASSERT_EQ(sqlite3_exec(
                  bill->conData()->Handle(),
                  "CREATE TRIGGER refuse BEFORE INSERT ON tblWasteCalcs WHEN NEW.Notes = 'B ' BEGIN SELECT "
                  "RAISE(ABORT, 'refused'); END",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect("refused", ui::vbOK);
    // A is created and Old overwritten before the line for B, whose notes are "B ", is refused.
    // All of it must be rolled back, and a nonzero result returned without the closing message.
    EXPECT_NE(AddToSidecasts(bill->conData(),
                             {Markup("A", "", "2"), Markup("Old", "", "7"), Markup("B", "", "3")}, true),
              0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Casts(), before);
}

TEST(ChosenMarkupRowsTest, SelectionOrCurrentRow) {
    // Two or more selected rows are used in the order they were selected. With one or none
    // selected the current row counts instead, so {4} with current row 2 gives 2, and a current
    // row of -1 gives nothing.
    EXPECT_EQ(ChosenMarkupRows({4, 1, 3}, 0), QList<int>({4, 1, 3}));
    EXPECT_EQ(ChosenMarkupRows({4}, 2), QList<int>{2});
    EXPECT_EQ(ChosenMarkupRows({}, 0), QList<int>{0});
    EXPECT_TRUE(ChosenMarkupRows({}, -1).isEmpty());
}

} // namespace
