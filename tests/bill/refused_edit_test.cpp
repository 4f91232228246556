// An edit the file refuses: nothing of it is written (neither the item nor its dimension or rate rows), the
// refusal is said in words, and the row keeps the typed change until it is written or undone.
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "OtherWriter.h"
#include "edit_fixture.h"

#include <sqlite3.h>

using billfx::EditTest;

namespace {

class RefusedEditTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // A quantity stored grouped, as a decimal-point user's machine formatted it, with the rows it totals.
        Item("A.10", 2, "Wall", "1,234", "m2", "3");
        Dims("A.10", {1000, 234});
        Run({"INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, 'Labour', 3 FROM "
             "tblMainData "
             "WHERE [Primary Code] = 'A.10'"});
        Item("A.20", 2, "Floor", "2", "m2", "");
    }

    // The file refuses to change an item row `when` the new row meets the condition, as a full disk would
    // (the refusal made before undone).
    static void Refuse(sqlite3* db, const QString& when) {
        char* msg = nullptr;
        const QByteArray sql = ("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE UPDATE ON "
                                "tblMainData WHEN " +
                                when + " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }

    // The file refuses every new rate line (`on`), as a lock or a full disk striking that one statement.
    static void RefuseRateLines(sqlite3* db, bool on) {
        const char* sql = on ? "CREATE TRIGGER refuse_rates BEFORE INSERT ON tblRates BEGIN SELECT "
                               "RAISE(ABORT, 'database or disk is full'); END"
                             : "DROP TRIGGER refuse_rates";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << on;
    }

    // Everything the edits could touch: the item's fields, its dimension rows and its rate lines (its own
    // code read as "X", so that two items edited alike compare equal).
    QStringList Everything(const QString& code = "A.10") {
        return (Query("SELECT Quantity, [Actual Quantity], Description, Units, [Net Rate], NetRateVal, "
                      "[Gross Rate], Uid - ItemID FROM tblMainData WHERE ItemID = ?",
                      {Id(code)}) +
                DimRows(code) + RateRows(code))
            .replaceInStrings(code, "X");
    }

    // The refusal as it is said: which item and bill, and why in words.
    void ExpectSaid(const ui::AskedQuestion& said, const QString& why) {
        EXPECT_TRUE(said.prompt.startsWith("The change to item A.10 was not saved: the bill " + path +
                                           " could not be written: "))
            << said.prompt.toStdString();
        EXPECT_TRUE(said.prompt.contains(why)) << said.prompt.toStdString();
        EXPECT_TRUE(said.prompt.contains("press Esc to undo it")) << said.prompt.toStdString();
        EXPECT_FALSE(said.prompt.contains("Quit?"));
    }

    // A description and then a quantity (Yes to deleting the calculations) typed at the current item: each
    // refused and said for `why`.
    void ExpectDescriptionAndQuantityRefused(const QString& why) {
        ui::ScriptedAnswers s;
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type("Description", "Brick wall"));
        s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type("Quantity", "99"));
        EXPECT_EQ(s.Remaining(), 0);
        ASSERT_EQ(s.Log().size(), 3);
        for (const int said : {0, 2})
            ExpectSaid(s.Log()[said], why);
    }
};

// The quantity typed after Yes to losing the calculations, refused when the item is written: the rows that
// would have replaced the calculations are undone with it, and neither a second try nor Esc and a move on
// commits anything else (the stored "1,234" read as a number of its own).
TEST_F(RefusedEditTest, ARefusedQuantityLeavesTheItemAndItsRowsAsTheyWere) {
    Open();
    Refuse(bill->conData()->Handle(), "NEW.Quantity = '99'");
    const QStringList before = Everything();
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
    s.Expect("was not saved", ui::vbOK);
    EXPECT_FALSE(edit->Type("Quantity", "99"));
    ASSERT_EQ(s.Remaining(), 0);
    ExpectSaid(s.Log().last(), "disk is full");
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(edit->Cell("Quantity").toString(), "99"); // kept, to be written again or undone

    s.Expect("was not saved", ui::vbOK);
    EXPECT_FALSE(edit->MoveTo(Id("A.20"))); // written again with its rows, and refused again
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(Everything(), before);

    EXPECT_TRUE(edit->Escape());
    EXPECT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(s.Log().size(), 3);
}

// Once the file takes it, moving on writes the kept quantity and its rows together.
TEST_F(RefusedEditTest, AKeptQuantityIsWrittenWithItsRowsWhenTheFileTakesIt) {
    Open();
    Refuse(bill->conData()->Handle(), "NEW.Quantity = '99'");
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
    s.Expect("was not saved", ui::vbOK);
    EXPECT_FALSE(edit->Type("Quantity", "99"));
    Refuse(bill->conData()->Handle(), "0"); // the file takes it now
    EXPECT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(Query("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = ?", {Id("A.10")}),
              QStringList({"99|99"}));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|99|99|1"}));
    EXPECT_EQ(s.Remaining(), 0);
}

// Each edit that writes statements with the row (the calculations, the rate lines) writes all or nothing.
TEST_F(RefusedEditTest, EveryRefusedEditWritesNothing) {
    const struct {
        const char* column;
        const char* typed;
        const char* question; // asked before the write, answered Yes
        const char* when;
    } cases[] = {
        {"Description", "Brick wall", nullptr, "NEW.Description = 'Brick wall'"},
        {"Units", "item", "Are you sure you want to delete the existing calculations", "NEW.Units = 'item'"},
        {"Units", "", "Are you sure you want to delete calcs and rates", "NEW.Units IS NULL"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " '" + c.typed + "'");
        Refuse(bill->conData()->Handle(), c.when);
        const QStringList before = Everything();
        At("A.10");
        ui::ScriptedAnswers s;
        if (c.question) s.Expect(c.question, ui::vbYes);
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type(c.column, c.typed));
        EXPECT_EQ(s.Remaining(), 0);
        ExpectSaid(s.Log().last(), "disk is full");
        EXPECT_EQ(Everything(), before);
        EXPECT_EQ(edit->Cell(c.column).toString(), c.typed);
    }
}

// A rate typed as a Net Rate or a Net Total is written with the item's one plugged rate line: when the file
// refuses that line, nothing of the edit is written and the refusal is said; the row keeps it, and once the
// file takes it, moving on writes the edit exactly as an edit never refused writes it on a twin item.
TEST_F(RefusedEditTest, ARefusedRateIsWrittenWholeOrNotAtAllAndItsRetryAsIfNeverRefused) {
    const struct {
        const char* column;
        const char* typed;
        const char* question; // asked before the write, answered Yes
    } cases[] = {
        {"Net Rate", "50", "This rate has already been resourced - do you want to overwrite"},
        {"Net Total", "9999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Run({"DELETE FROM tblMainData WHERE [Primary Code] = 'A.30'"});
        Item("A.30", 2, "Wall", "1,234", "m2", "3");
        Dims("A.30", {1000, 234});
        Run({"DELETE FROM tblRates",
             "INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, "
             "'Labour', 3 FROM tblMainData WHERE [Primary Code] IN ('A.10', 'A.30')"});
        Open();
        ui::ScriptedAnswers s;
        // The twin, never refused.
        At("A.30");
        if (c.question) s.Expect(c.question, ui::vbYes);
        ASSERT_TRUE(edit->Type(c.column, c.typed));
        ASSERT_TRUE(edit->MoveTo(Id("A.20")));

        At("A.10");
        const QStringList before = Everything();
        RefuseRateLines(bill->conData()->Handle(), true);
        if (c.question) s.Expect(c.question, ui::vbYes);
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type(c.column, c.typed));
        ASSERT_EQ(s.Remaining(), 0);
        ExpectSaid(s.Log().last(), "disk is full");
        EXPECT_EQ(Everything(), before);
        EXPECT_TRUE(edit->DataChanged());

        s.Expect("was not saved", ui::vbOK); // moving on while still refused: said again, the row kept
        EXPECT_FALSE(edit->MoveTo(Id("A.20")));
        EXPECT_EQ(Everything(), before);

        RefuseRateLines(bill->conData()->Handle(), false); // the file takes it now
        ASSERT_TRUE(edit->MoveTo(Id("A.20")));
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(Everything(), Everything("A.30"));
        EXPECT_NE(Everything(), before);
        edit.reset();
        bill.reset();
    }
}

// Esc undoes a refused rate: moving on then writes nothing, not even once the file takes it; the priced
// item keeps its rate and its rate line.
TEST_F(RefusedEditTest, ARefusedRateUndoneByEscIsNotWrittenLater) {
    Open();
    At("A.10");
    const QStringList before = Everything();
    RefuseRateLines(bill->conData()->Handle(), true);
    ui::ScriptedAnswers s;
    s.Expect("This rate has already been resourced - do you want to overwrite", ui::vbYes);
    s.Expect("was not saved", ui::vbOK);
    EXPECT_FALSE(edit->Type("Net Rate", "7"));
    RefuseRateLines(bill->conData()->Handle(), false);
    EXPECT_TRUE(edit->Escape());
    EXPECT_TRUE(edit->Type("Description", "Brick wall"));
    EXPECT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(Stored("A.10", "Description"), "Brick wall");
    EXPECT_EQ(Everything().replaceInStrings("Brick wall", "Wall"), before);
    EXPECT_EQ(s.Remaining(), 0);
}

// A refused rate still held when another cell of the row is typed goes first, whole: while the file refuses,
// the new cell waits with it and nothing of either is written; once it takes them, both are written, though
// the quantity's rule writes the row itself.
TEST_F(RefusedEditTest, ARefusedRateIsWrittenWholeWithTheNextEditOfItsRow) {
    const struct {
        const char* column;
        const char* typed;
        const char* before;
    } cases[] = {{"Description", "Floor slab", "Floor"}, {"Quantity", "3", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Open();
        At("A.20");
        const QString sql =
            QString("SELECT [%1], [Net Rate], NetRateVal FROM tblMainData WHERE ItemID = ?").arg(c.column);
        RefuseRateLines(bill->conData()->Handle(), true);
        ui::ScriptedAnswers s;
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type("Net Rate", "7"));
        s.Expect("was not saved", ui::vbOK);
        EXPECT_FALSE(edit->Type(c.column, c.typed));
        EXPECT_EQ(Query(sql, {Id("A.20")}), QStringList({QString(c.before) + "||<null>"}));
        RefuseRateLines(bill->conData()->Handle(), false);
        EXPECT_TRUE(edit->Type(c.column, c.typed));
        EXPECT_EQ(Query(sql, {Id("A.20")}), QStringList({QString(c.typed) + "|7.00|7"}));
        EXPECT_EQ(RateRows("A.20"), QStringList({"Plugged - A.20 |7"}));
        EXPECT_EQ(s.Remaining(), 0);
        edit.reset();
        bill.reset();
        Run({"UPDATE tblMainData SET Description = 'Floor', Quantity = '2', [Net Rate] = '', NetRateVal = "
             "NULL WHERE [Primary Code] = 'A.20'",
             "DELETE FROM tblRates WHERE BillID = (SELECT ItemID FROM tblMainData WHERE [Primary Code] = "
             "'A.20')"});
    }
}

// Rate lines that cannot be read refuse a typed rate, which could otherwise replace a build-up unasked: said
// in words, the typed rate named as not kept, and nothing written.
TEST_F(RefusedEditTest, ARateWhoseLinesCannotBeReadIsSaidNotKept) {
    Open();
    At("A.10");
    const QStringList before =
        Query("SELECT [Net Rate], NetRateVal FROM tblMainData WHERE ItemID = ?", {Id("A.10")});
    ASSERT_EQ(sqlite3_exec(bill->conData()->Handle(), "ALTER TABLE tblRates RENAME TO tblRatesAway", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers s;
    s.Expect("The rate typed for item A.10 was not kept: its rate lines could not be read from the bill " +
                 path + ": ",
             ui::vbOK);
    EXPECT_FALSE(edit->Type("Net Rate", "7"));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(Query("SELECT [Net Rate], NetRateVal FROM tblMainData WHERE ItemID = ?", {Id("A.10")}), before);
    ASSERT_EQ(sqlite3_exec(bill->conData()->Handle(), "ALTER TABLE tblRatesAway RENAME TO tblRates", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(RateRows("A.10"), QStringList({"Labour|3"}));
}

// A full disk refuses the journal that every write of the project needs: the edit is said in the system's
// words for it, and nothing of it is written.
TEST_F(RefusedEditTest, AnEditOnAFullDiskIsSaidAndWritesNothing) {
    Open();
    const QStringList before = Everything();
    {
        bill.reset();
        edit.reset();
        const testsupport::DiskFull full("job.dvp-journal", 0);
        bill = std::make_unique<HeadlessBillOpen>();
        ASSERT_EQ(bill->Connect(path), 0);
        edit = std::make_unique<HeadlessBillEdit>(*bill);
        At("A.10");
        ExpectDescriptionAndQuantityRefused(
            "there is not enough space on the disk. Free some space and try again.");
        EXPECT_GT(full.refusedWrites(), 0);
        edit.reset();
        bill.reset();
    }
    Open();
    EXPECT_EQ(Everything(), before);
}

// Another program writing the project holds it: the edit waits its turn briefly, then is said to be refused
// for that reason, and nothing of it is written.
TEST_F(RefusedEditTest, AnEditWhileAnotherProgramWritesTheBillIsSaidAndWritesNothing) {
    Open();
    const QStringList before = Everything();
    testsupport::OtherWriter other(path);
    ASSERT_TRUE(other.Held());
    At("A.10");
    ExpectDescriptionAndQuantityRefused("another program is using the file");
    ASSERT_TRUE(other.Commit());
    EXPECT_EQ(Everything(), before);
}

// The test driver says the refusal and fails, and the project is left as it was.
TEST_F(RefusedEditTest, TheDriverReportsARefusedEdit) {
    const struct {
        const char* column;
        const char* typed;
        const char* asked; // the question before the write, answered by the driver's "yes"
        bool rateLines;    // the rate line's insert is refused, else the item's row
    } cases[] = {
        {"Quantity", "99", "Are you sure you want to delete the existing calculations", false},
        {"Net Rate", "50", "This rate has already been resourced - do you want to overwrite", true},
        {"Net Total", "9999", nullptr, true},
    };
    const auto project = [&] {
        return Rows("SELECT Quantity, [Actual Quantity], [Net Rate], NetRateVal, [Gross Rate], Uid "
                    "FROM tblMainData WHERE [Primary Code] = 'A.10'") +
               Rows("SELECT TimesIn FROM tblCalculations ORDER BY OrderNo") +
               Rows("SELECT Description, BuyRate FROM tblRates ORDER BY ItemID");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        if (c.rateLines)
            RefuseRateLines(con->Handle(), true);
        else
            Refuse(con->Handle(), "NEW.Quantity = '99'");
        con->Close();
        const QStringList before = project();
        const testsupport::DvtoolResult r =
            testsupport::RunDvtool({"edit-cell", path, "A.10", c.column, c.typed, "yes"}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        const QString said = "asked The change to item A.10 was not saved: the bill ";
        EXPECT_TRUE(r.out.startsWith(c.asked ? "asked " + QString(c.asked) + " -> Yes\n" + said : said))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("disk is full")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("\nrefused\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("\nQuantity\t1,234\n")) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("the change was not saved")) << r.err.toStdString();
        EXPECT_EQ(project(), before);
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(sqlite3_exec(con->Handle(),
                               "DROP TRIGGER IF EXISTS refuse; DROP TRIGGER IF EXISTS refuse_rates", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        con->Close();
    }
}

} // namespace
