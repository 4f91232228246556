// Folding neighbouring repeated items ("tidy") and converting older rate lines to supply quantities.

#include "pricebook_fixture.h"

#include "bill/BillOpen.h"
#include "calc/BillRepairs.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <algorithm>

namespace {

using pbfx::Env;
using pbfx::Rows;

// An item and its dimension rows.
struct MeasuredItem {
    QString code;
    // The second bill of the fold test pairs Null with "" here and expects the two to count as the
    // same text.
    QVariant description; // Null allowed
    QVariant units;
    // MakeBill puts the ItemID in front of each list, so the four values must keep the column
    // order of its INSERT. An empty list leaves the item with its typed quantity alone.
    QList<QVariantList> dims; // TimesInVal, A, B, C
};

// A bill of the items in ItemID order (1, 2, …), each with one rate line.
QString MakeBill(Env& env, const QList<MeasuredItem>& items) {
    const QString path = env.NewBill("Job.dvp");
    jet::ConnectionPtr con = pbfx::Open(path);
    for (const MeasuredItem& it : items) {
        // Every item gets the typed quantity '1' and no Actual Quantity, so an item that no fold
        // touched reads back as 1|<null>.
        pbfx::Exec(
            con, "INSERT INTO tblMainData ([Primary Code], Description, Units, Quantity) VALUES (?,?,?,'1')",
            {it.code, it.description, it.units});
        // Read before the next insert, since the dimension rows and the rate line both need the
        // item's key and their own inserts would replace it.
        const qint64 id = con->LastInsertId();
        for (const QVariantList& d : it.dims)
            pbfx::Exec(con, "INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (?,?,?,?,?)",
                       QVariantList{id} + d);
        // BillID holds the ItemID of the item the line prices. As each item has such a line, a
        // fold that forgets the rates of the item it removes shows up in Orphans.
        pbfx::Exec(con, "INSERT INTO tblRates (BillID, ResID, BuyRate) VALUES (?, 1, 10)", {id});
    }
    // The tests open the same path again through HeadlessBillOpen, so this connection is let go
    // first.
    con->Close();
    return path;
}

// Rows whose item is gone: what folding must not leave behind.
QStringList Orphans(const jet::ConnectionPtr& con) {
    // The leading word tells in a failed comparison which of the two tables kept a row, and the
    // number after it names the missing item.
    return Rows(con, "SELECT 'dim', ItemID FROM tblCalculations WHERE ItemID NOT IN (SELECT ItemID FROM "
                     "tblMainData)") +
           Rows(con,
                "SELECT 'rate', BillID FROM tblRates WHERE BillID NOT IN (SELECT ItemID FROM tblMainData)");
}

// A run is a stretch of adjacent items alike in code, description and units, and its last item
// survives. Survivors are 2, 4, 12, 15, 17 and 19; items 1, 3, 11, 13, 14, 16 and 18 go. Equal
// items with another between them, such as 5 and 7, stay apart.
TEST(RemoveDuplicates, FoldsNeighbouringRepeatsIntoTheLastOfEachRun) {
    Env env;
    const QVariant null;
    const QString path = MakeBill(
        env, {
                 {"A.1", "Wall", "m2", {{1, 2, 3, 1}}},    // 1 folded into 2
                 {"A.1", "Wall", "m2", {{1, 1.25, 1, 1}}}, // 2: 6 + 1.25
                 {"A.2", "Heading", "", {{1, 1, 1, 1}}},   // 3 folded into 4, its dimension row dropped
                 {"A.2", "Heading", null, {}},             // 4
                 {"A.3", "Door", "nr", {}},                // 5 and 7 are not neighbours
                 {"A.3", "Window", "nr", {}},              // 6
                 {"A.3", "Door", "nr", {}},                // 7
                 {"A.4", "Slab", "m2", {}},                // 8, 9, 10 differ by case or a blank
                 {"A.4", "slab", "m2", {}},                // 9
                 {"A.4", "slab ", "m2", {}},               // 10
                 {"A.5", "Fee", "%", {{1, 6.125, 1, 1}}},  // 11 folded into 12
                 {"A.5", "Fee", "%", {{1, 6, 1, 1}}},      // 12: 12.125 in "%" to two places
                 {"A.6", "Run", "m", {{1, 2, 1, 1}}},      // 13, 14 folded into 15
                 {"A.6", "Run", "m", {{1, 2, 1, 1}}},      // 14
                 {"A.6", "Run", "m", {{1, 2, 1, 1}}},      // 15
                 {"A.7", "Empty", "nr", {}},               // 16 folded into 17: 1 + 1 typed
                 {"A.7", "Empty", "nr", {}},               // 17
                 {"A.8", null, null, {}},                  // 18: a Null description is an empty one
                 {"A.8", "", null, {}},                    // 19
             });
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(path), 0);
    // Made before the run so that it is there to receive the message, the values and the closing
    // of the progress window.
    pbfx::RecordingProgress progress;
    {
        // The script has to be in place before RemoveDuplicates asks anything. Expect is content
        // with part of a prompt, which is why the whole text is compared from the log afterwards.
        ui::ScriptedAnswers script;
        // Seven items folded away into six: each run counts its items once.
        script.Expect("Finished: 13 items merged into 6.", ui::vbOK);
        CalcError err;
        ASSERT_EQ(RemoveDuplicates(&err), 0) << err.description.toStdString();
        EXPECT_EQ(script.Log().value(0).prompt, "Finished: 13 items merged into 6.");
    }
    // Item 2 holds 1×2×3×1 + 1.25 = 7.25. Item 12 holds 6.125 + 6 = 12.125, rounded up at the half
    // to 12.13, and its actual quantity is a hundredth of that because the unit is "%". Items 4
    // and 19 have no units, so they keep their typed 1 instead of adding up.
    EXPECT_EQ(
        Rows(bill.conData(), "SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData ORDER BY ItemID"),
        (QStringList{"2|7.25|7.25", "4|1|<null>", "5|1|<null>", "6|1|<null>", "7|1|<null>", "8|1|<null>",
                     "9|1|<null>", "10|1|<null>", "12|12.13|0.1213", "15|6|6", "17|2|2", "19|1|<null>"}));
    // The rows of folded items move to the survivor: one joins item 2's own, one joins item 12's
    // and two join item 15's. Item 4 is absent because a heading keeps no dimension rows.
    EXPECT_EQ(
        Rows(bill.conData(), "SELECT ItemID, COUNT(*) FROM tblCalculations GROUP BY ItemID ORDER BY ItemID"),
        (QStringList{"2|2", "12|2", "15|3"}));
    EXPECT_EQ(Orphans(bill.conData()), QStringList{});

    // The window shows the folded bill, its total and the progress it made.
    EXPECT_EQ(bill.cData()->RecordCount(), 12);
    EXPECT_EQ(progress.messages, QStringList{"Deleting duplicate entries - Please wait"});
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.values.value(0), 0);
    // Progress may stand still between two reports but must not go back, and it stays within 100.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_LE(progress.values.last(), 100);
}

// Two neighbouring walls at 3.77 a m2, each typed (or imported: a quantity and no dimension rows) or measured
// in one dimension row, folded into the second: the quantities add up whichever way each was made, and the
// item's rows, where it has any, total what it holds. A typed quantity that is no number keeps both apart.
TEST(RemoveDuplicates, TypedAndMeasuredQuantitiesAddUp) {
    // One side of a pair. {"120"} is a typed quantity and leaves measured at 0; {"", 120} is a
    // measured one, stored as a quantity together with a dimension row.
    struct Wall {
        QString quantity; // typed; measured when empty
        double measured = 0;
    };
    const struct {
        const char* name;
        Wall first, second;
        QStringList items; // ItemID|Quantity|Actual Quantity
        // A typed quantity folded with a measured one becomes a dimension row of its own, with the
        // figure in TimesIn. Without that row, 120 typed and 80 measured would leave rows
        // totalling 80 under a quantity of 200. Two typed quantities need no rows.
        QStringList rows;  // the dimension rows left: ItemID|TimesIn|TimesInVal × A × B × C
        // The sum of actual quantity times 3.77: 200 gives 754, and 0.3 gives 1.131, rounded to
        // 1.13. Folding must not change what the bill costs.
        const char* total;
    } cases[] = {
        {"both typed", {"120"}, {"80"}, {"2|200|200"}, {}, "754"},
        {"both measured", {"", 120}, {"", 80}, {"2|200|200"}, {"2|<null>|80", "2|<null>|120"}, "754"},
        {"typed, then measured", {"120"}, {"", 80}, {"2|200|200"}, {"2|120|120", "2|<null>|80"}, "754"},
        {"measured, then typed", {"", 120}, {"80"}, {"2|200|200"}, {"2|<null>|120", "2|80|80"}, "754"},
        {"typed in decimals", {"0.1"}, {"0.2"}, {"2|0.3|0.3"}, {}, "1.13"},
        {"a quantity no number", {"12 m"}, {"80"}, {"1|12 m|<null>", "2|80|80.0"}, {}, "301.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        const QString path = env.NewBill("Job.dvp");
        jet::ConnectionPtr con = pbfx::Open(path);
        // The insert order gives the pair ItemIDs 1 and 2, so the second wall is the one that
        // survives a fold.
        for (const Wall& w : {c.first, c.second}) {
            const QString quantity = w.quantity.isEmpty() ? vb::CStr(w.measured) : w.quantity;
            const double number = quantity.toDouble();
            pbfx::Exec(con,
                       "INSERT INTO tblMainData ([Primary Code], Description, Units, Quantity, [Actual "
                       "Quantity], [Net Rate], NetRateVal) VALUES ('A.1', 'Wall', 'm2', ?, ?, '3.77', 3.77)",
                       {quantity, number != 0 ? QVariant(number) : QVariant()});
            // The item's insert is still the latest one here, so LastInsertId is its ItemID. The
            // row's product is 1 × measured × 1 × 1, which equals the quantity stored on the item.
            if (w.quantity.isEmpty())
                pbfx::Exec(con,
                           "INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C, OrderNo) VALUES (?, 1, "
                           "?, 1, 1, 1)",
                           {con->LastInsertId(), w.measured});
        }
        con->Close();
        HeadlessBillOpen bill;
        ASSERT_EQ(bill.Connect(path), 0);
        {
            ui::ScriptedAnswers script;
            // Only the common start is given, because the cases end in two different sentences;
            // the full sentence is compared below.
            script.Expect("Finished: ", ui::vbOK);
            CalcError err;
            ASSERT_EQ(RemoveDuplicates(&err), 0) << err.description.toStdString();
            // One item left means that the pair was folded. Two left means that the run must say
            // it merged nothing.
            EXPECT_EQ(script.Log().value(0).prompt,
                      c.items.size() == 1 ? "Finished: 2 items merged into 1."
                                          : "Finished: no neighbouring items share a description "
                                            "and code, so nothing was merged.");
        }
        EXPECT_EQ(Rows(bill.conData(),
                       "SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData ORDER BY ItemID"),
                  c.items);
        // The products are compared and not the single factors, so a moved row and one made from a
        // typed figure are held to the same rule: together they give the item's quantity.
        EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID, TimesIn, TimesInVal * A * B * C FROM tblCalculations "
                                       "ORDER BY OrderNo, A"),
                  c.rows);
        // SUM passes over Null, so the item with "12 m" adds nothing and the last case comes to 80
        // × 3.77 = 301.6.
        EXPECT_EQ(
            Rows(bill.conData(), "SELECT ROUND(SUM([Actual Quantity] * NetRateVal), 2) FROM tblMainData"),
            QStringList{c.total});
        EXPECT_EQ(Orphans(bill.conData()), QStringList{});
    }
}

TEST(RemoveDuplicates, QuantitiesAreWrittenInTheUsersNumberFormat) {
    Env env;
    // The separator is not tied to this bill or test, so it has to be put back once the run is
    // over, or later tests would write decimal commas too.
    vb::SetNumberSeparators(',');
    const QString path =
        MakeBill(env, {{"A.1", "Wall", "m2", {{1, 2, 1.5, 1}}}, {"A.1", "Wall", "m2", {{1, 0.25, 1, 1}}}});
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(path), 0);
    {
        ui::ScriptedAnswers script;
        script.Expect("Finished", ui::vbOK);
        // 1×2×1.5×1 + 0.25 = 3.25, which the run has to write as 3,25 in both quantity columns.
        EXPECT_EQ(RemoveDuplicates(), 0);
    }
    // Put back before the comparison, so that a failing expectation cannot leave the comma in
    // force.
    vb::ResetNumberSeparators();
    EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData"),
              QStringList{"2|3,25|3,25"});
}

TEST(RemoveDuplicates, EmptyAndOneRowBills) {
    Env env;
    {
        // The block ends the life of this bill before its file is removed below.
        HeadlessBillOpen bill;
        ASSERT_EQ(bill.Connect(MakeBill(env, {})), 0);
        ui::ScriptedAnswers script;
        script.Expect("The bill " + bill.conData()->Path() + " has no items: nothing was merged.", ui::vbOK);
        CalcError err;
        // A bill without items is reported as a failure with number 3021, in contrast to a bill
        // that has items but no repeats, which gives 0.
        EXPECT_EQ(RemoveDuplicates(&err), 3021);
        EXPECT_EQ(script.Remaining(), 0);
    }
    // MakeBill uses the same file name each time, so the empty bill has to go before the next one
    // is made.
    QFile::remove(env.dir.file("Job.dvp"));
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(MakeBill(env, {{"A.1", "Wall", "m2", {}}})), 0);
    ui::ScriptedAnswers script;
    script.Expect("Finished: no neighbouring items share a description and code, so nothing was merged.",
                  ui::vbOK);
    // A single item has no neighbour to compare with. The walk must end normally and leave it in
    // place.
    EXPECT_EQ(RemoveDuplicates(), 0);
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID FROM tblMainData"), QStringList{"1"});
}

TEST(RemoveDuplicates, AFailureLeavesTheBillAsItWas) {
    Env env;
    const QString path = MakeBill(env, {{"A.1", "Heading", "", {}},
                                        {"A.1", "Heading", "", {}},
                                        {"A.2", "Wall", "m2", {}},
                                        {"A.2", "Wall", "m2", {}}});
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(path), 0);
    // The headings fold first; the walls' dimension rows then cannot move.
    pbfx::Exec(bill.conData(), "DROP TABLE tblCalculations");
    // Made after the table is dropped and before the run, so it sees the window of the failing run
    // only.
    pbfx::RecordingProgress progress;
    ui::ScriptedAnswers script;
    script.Expect("Nothing was merged: the bill " + bill.conData()->Path() + " could not be written: ",
                  ui::vbOK);
    CalcError err;
    // Only a number other than 0 is asked for, as it comes from the database's refusal. The
    // description must be filled and must be the reason given in the message.
    EXPECT_NE(RemoveDuplicates(&err), 0);
    EXPECT_FALSE(err.description.isEmpty());
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Log().value(0).prompt.contains(err.description)) << err.description.toStdString();
    // A failed run is undone as a whole, including folds made before the failing one. A run
    // stopped by the user differs: it keeps its merges.
    EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID FROM tblMainData ORDER BY ItemID"),
              (QStringList{"1", "2", "3", "4"}));
    // The rate lines are checked as well, since a fold removes those of the item it drops and they
    // have to come back with it.
    EXPECT_EQ(Rows(bill.conData(), "SELECT BillID FROM tblRates ORDER BY BillID"),
              (QStringList{"1", "2", "3", "4"}));
    // The progress window must be taken down on the failure path too.
    EXPECT_FALSE(progress.visible);
}

// What a run says it did: merged, stopped after some merges (which the bill keeps), or nothing to merge.
TEST(RemoveDuplicates, SaysWhatWasDone) {
    const struct {
        // merges counts the items folded away and kept the items they went into. The text gives
        // their sum as the items merged: 4719 + 2000 = 6719. With no merges both are 0.
        int merges, kept;
        // Stopping changes the wording even when the counts are equal, and a single merge takes
        // the singular.
        bool stopped;
        const char* said;
    } cases[] = {
        {1, 1, false, "Finished: 2 items merged into 1."},
        {4719, 2000, false, "Finished: 6719 items merged into 2000."},
        {0, 0, false, "Finished: no neighbouring items share a description and code, so nothing was merged."},
        {4719, 2000, true, "Stopped after 4719 merges (6719 items merged into 2000); the bill keeps them."},
        {1, 1, true, "Stopped after 1 merge (2 items merged into 1); the bill keeps them."},
        {0, 0, true, "Stopped before any items were merged: the bill is as it was."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveDuplicatesText(c.merges, c.kept, c.stopped), c.said);
}

// A bill whose rate lines carry the older conversion value CalcVal: (ResID, CalcVal) per line, SupplyQuant 7.
QString OlderBill(Env& env, const QList<QVariantList>& lines) {
    const QString path = env.NewBill("Old.dvp");
    jet::ConnectionPtr con = pbfx::Open(path);
    // A new bill lacks this column, and its presence is what gives ConvertRates something to
    // convert. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
    // returns a value.
    EXPECT_EQ(AddTableColumn(con, "tblRates", "[CalcVal]", "DOUBLE", 0), 0);
    // The lines belong to item 1, which is not in tblMainData: the conversion works from the rate
    // lines. The 7 shows later whether a line was left alone.
    for (const QVariantList& l : lines)
        pbfx::Exec(con, "INSERT INTO tblRates (BillID, ResID, CalcVal, SupplyQuant) VALUES (1, ?, ?, 7)", l);
    con->Close();
    return path;
}

TEST(ConvertRates, SupplyQuantityBecomesTheReciprocalAndTheResourceIsCopied) {
    Env env;
    // ConvertRates takes no book as an argument and finds it through this global, so it is set
    // before the call.
    PriceBookPath = env.NewPriceBook("Libraries/Main.dvr");
    const QVariant null;
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(OlderBill(env, {{1, 4}, {2, 0}, {3, null}, {40000, 0.5}})), 0);
    CalcError err;
    EXPECT_EQ(ConvertRates(&err), 0) << err.description.toStdString();
    // 1/4 = 0.25 and 1/0.5 = 2. Zero has no reciprocal and Null has no value, so those two lines
    // keep their 7.
    EXPECT_EQ(Rows(bill.conData(), "SELECT ResID, SupplyQuant FROM tblRates ORDER BY ItemID"),
              (QStringList{"1|0.25", "2|7", "3|7", "40000|2"}));
    // Only resources of converted lines are copied from the price book. 40000 lies above the
    // 16-bit limit of 32767, so the ResID has to be carried in a wider type.
    EXPECT_EQ(Rows(bill.conData(), "SELECT ResID FROM tblResources ORDER BY ResID"),
              (QStringList{"1", "40000"}));
}

// Abort in the progress window of Remove duplicates stops that walk alone: an Upgrade Bill run afterwards
// copies every resource its rate lines use.
TEST(ConvertRates, AnAbortOfAnEarlierRunLeavesTheResourcesCopied) {
    Env env;
    PriceBookPath = env.NewPriceBook("Libraries/Main.dvr");
    {
        HeadlessBillOpen bill;
        ASSERT_EQ(bill.Connect(MakeBill(env, {{"A.1", "Wall", "m2", {}}, {"A.1", "Wall", "m2", {}}})), 0);
        testsupport::PressesDuringProgress user;
        user.abort = true;
        const testsupport::Installed<FeedbackWindows> installed(&user);
        ui::ScriptedAnswers script;
        script.Expect("Stopped before any items were merged: the bill is as it was.", ui::vbOK);
        // Stopping is the user's choice and no error, hence 0.
        EXPECT_EQ(RemoveDuplicates(), 0);
        // Without this check the test could pass with the window never shown and so nothing
        // aborted.
        EXPECT_GT(user.shown, 0);
        EXPECT_EQ(script.Unexpected(), 0);
        EXPECT_EQ(script.Remaining(), 0);
        EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID FROM tblMainData ORDER BY ItemID"),
                  (QStringList{"1", "2"}))
            << "stopped before its first fold";
    }
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(OlderBill(env, {{1, 4}, {40000, 0.5}})), 0);
    CalcError err;
    EXPECT_EQ(ConvertRates(&err), 0) << err.description.toStdString();
    // Both resources must be there; a leftover stop would leave this list short.
    EXPECT_EQ(Rows(bill.conData(), "SELECT ResID FROM tblResources ORDER BY ResID"),
              (QStringList{"1", "40000"}));
}

// Without a price book (none chosen when asked) the quantities are converted all the same, and the book is
// asked for once.
TEST(ConvertRates, WithoutAPriceBookTheQuantitiesAreStillConverted) {
    Env env;
    // Nothing is created at this path, so the book has to be asked for.
    PriceBookPath = env.Path("Libraries/gone.dvr");
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(OlderBill(env, {{1, 4}, {2, 0.5}})), 0);
    ui::ScriptedAnswers script;
    // An empty answer is a file dialog closed without a choice. With two lines to convert, nothing
    // remaining and nothing unexpected together prove that the question came exactly once.
    script.ExpectOpen(std::nullopt);
    EXPECT_EQ(ConvertRates(), 0);
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_EQ(Rows(bill.conData(), "SELECT ResID, SupplyQuant FROM tblRates ORDER BY ItemID"),
              (QStringList{"1|0.25", "2|2"}));
}

TEST(ConvertRates, ACurrentBillIsLeftAloneWithoutAnError) {
    Env env;
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(MakeBill(env, {{"A.1", "Wall", "m2", {}}})), 0);
    ui::ScriptedAnswers script; // nothing is said
    // A missing CalcVal column means that there is nothing to convert. The result is 0 and the
    // Null supply quantity stays.
    EXPECT_EQ(ConvertRates(), 0);
    EXPECT_EQ(Rows(bill.conData(), "SELECT BillID, SupplyQuant FROM tblRates"), QStringList{"1|<null>"});
}

} // namespace
