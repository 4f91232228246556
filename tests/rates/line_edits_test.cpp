// Adding lines from the document's copies of the price book, deleting them, the set-up before the window is
// shown, and a composite made of an item's lines.

#include "RatesFixture.h"
#include "calc/ResourceUtils.h"
#include "rates/RateBuildSetup.h"
#include "rates/RateLines.h"

#include "platform/ui/ScriptedAnswers.h"

namespace {

using namespace ratesfx;

// Works on a temporary project and price book, with RateLines set to item 1 of the bill. Picking
// copies an entry into the document, adds a line from that copy and reloads the grid arrays, so
// the tests can compare the stored row with the loaded values.
class LineEdits : public ::testing::Test {
protected:
    void SetUp() override {
        con = NewProject(dir.file("job.dvp"));
        PriceBookPath = NewPriceBook(dir.file("book.dvr"));
        lines.conData = con;
        lines.lngBillId = 1;
        lines.strRateType = "bill";
    }
    // EnsureResource, AddLineToRate and LoadRates, as a pick in the browser runs them.
    int Pick(qint32 id, bool composite) {
        // The copy has to exist first: AddLineToRate reads the document's resources, not the price
        // book, and fails when the entry is not there.
        EXPECT_EQ(EnsureResource(id, composite, con), 0);
        const int rc = lines.AddLineToRate(id, composite);
        lines.LoadRates();
        return rc;
    }
    QString Stored(qint64 lineId) {
        // A line that does not exist gives an empty string, because value(0) of an empty list is a
        // default one.
        return Rows(con,
                    "SELECT ReqQuantity, BuyRate, SupplyQuant, NetRate, Profits, Composite FROM tblRates "
                    "WHERE ItemID = " +
                        QString::number(lineId))
            .value(0);
    }

    Globals globals;
    // Members are destroyed in reverse order, so lines and con let go of the database before the
    // directory goes.
    testsupport::TempDir dir;
    jet::ConnectionPtr con;
    RateLines lines;
};

TEST_F(LineEdits, PickedResourcesAndCompositesBecomeLines) {
    ASSERT_EQ(Pick(1, false), 0);
    // The stored rates are for the supply quantity of 12, while the loaded ones are for one unit:
    // 60 / 12 = 5 and 54 / 12 = 4.5.
    EXPECT_EQ(Stored(con->LastInsertId()), "1|60|12|54|0|0");
    EXPECT_EQ(lines.xRate.Value(1, ratecol::ItemRate).toDouble(), 5);
    EXPECT_EQ(lines.xRate.Value(1, ratecol::BuyQuantity).toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines.xRate.Value(1, ratecol::NetRate).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(lines.xRate.Value(1, ratecol::GrossRate).toDouble(), 4.5);

    ASSERT_EQ(Pick(7, true), 0);
    EXPECT_EQ(Stored(con->LastInsertId()), "1|80|1|80|0|-1");
    ASSERT_EQ(Pick(7, true), 0);
    EXPECT_EQ(lines.LineCount(), 3);
    // Picking the same composite twice gives two lines. The ids count from 1, so index 3 is the
    // third line.
    EXPECT_EQ(lines.lngCompIds[3], 7);

    // A resource the document does not hold adds nothing and says nothing.
    ratesfx::Exec(con, "DELETE * FROM tblResources");
    EXPECT_NE(lines.AddLineToRate(1, false), 0);
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"), QStringList{"3"});

    // Empty percentages count 0; a cost that is empty leaves NetRate empty.
    AddResource(con, 5, QVariant(), 2);
    // The table was emptied above, so this update without a condition touches resource 5 alone.
    ratesfx::Exec(con, "UPDATE tblResources SET Description = 'Sand', CostCode = 'S'");
    ASSERT_EQ(lines.AddLineToRate(5, false), 0);
    EXPECT_EQ(Stored(con->LastInsertId()), "1|<null>|2|<null>|0|0");
}

TEST_F(LineEdits, AnOlderTableAsksForTheUpgrade) {
    EnsureResource(1, false, con);
    // The column is dropped after the copy is made, so the failure comes from adding the line.
    ratesfx::Exec(con, "ALTER TABLE tblResources DROP COLUMN Adjust");
    ui::ScriptedAnswers answers;
    answers.Expect("This bill should be upgraded. Choose Tools/upgrade and try again", ui::vbOK);
    EXPECT_EQ(lines.AddLineToRate(1, false), 3265);
    EXPECT_TRUE(lines.MustClose());
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"), QStringList{"0"});
}

TEST_F(LineEdits, DeletingALineAsksFirst) {
    AddLine(con, 1, {{"Description", "Brick"}, {"BuyRate", 3}});
    // DeleteRateLine takes a line number, so the stored line has to be loaded first.
    ASSERT_TRUE(lines.Activate());
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Delete the resource, Brick?", ui::vbNo);
        lines.DeleteRateLine(1);
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbQuestion | ui::vbYesNo);
    }
    EXPECT_EQ(lines.LineCount(), 1);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Delete the resource, Brick?", ui::vbYes);
        lines.DeleteRateLine(1);
    }
    EXPECT_EQ(lines.LineCount(), 0);
    // Both cells are back at 0.00; the expected text is simply the two joined.
    EXPECT_EQ(lines.xItem.Value(0, 2).toString() + lines.xItem.Value(0, 3).toString(), "0.000.00");
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"), QStringList{"0"});
    lines.DeleteRateLine(1); // no line: nothing is asked
}

TEST_F(LineEdits, SetUpGivesTheCaptionOrStops) {
    AddLine(con, 1, {{"Profits", QVariant()}});
    AddLine(con, 1, {{"Profits", QVariant()}});
    QString caption;
    EXPECT_TRUE(SetupRateBuild(lines, &caption));
    EXPECT_EQ(caption, "Build Rate - Price Book " + PriceBookPath);
    // Only the first line's empty Profits becomes 0; the second stays null.
    EXPECT_EQ(Rows(con, "SELECT Profits FROM tblRates ORDER BY ItemID"), QStringList({"0", "<null>"}));

    // A missing price book, the chooser cancelled: the book cannot be opened and the window must not show.
    PriceBookPath = dir.file("gone.dvr");
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(std::nullopt);
    // The message names the missing path, so it is built before SetupRateBuild runs.
    answers.Expect("Unable to locate price book " + PriceBookPath, ui::vbOK);
    caption.clear();
    EXPECT_FALSE(SetupRateBuild(lines, &caption));
    EXPECT_TRUE(caption.isEmpty());
}

TEST_F(LineEdits, CompositeMadeOfTheLines) {
    jet::ConnectionPtr book = Open(PriceBookPath);
    // Resource 1 appears twice on purpose: the build-up must keep both rows, 2.5 and 1, and not
    // merge them into 3.5.
    AddLine(con, 1, {{"ResID", 1}, {"ReqQuantity", 2.5}});
    AddLine(con, 1, {{"ResID", 7}, {"ReqQuantity", 0.75}, {"Composite", true}});
    AddLine(con, 1, {{"ResID", 1}, {"ReqQuantity", 1}});
    // The apostrophes would break any statement that pasted these values into its text.
    NewComposite c{"O'Brien mix", "C'1", 12.5, "General", "General", "General"};
    qint32 id = 0;
    ASSERT_EQ(AddCompositeToPriceBook(book, c, con, 1, &id), 0);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(
        Rows(book,
             "SELECT Description, CostCode, Units, SupplyCost, Cat1 FROM tblComposites WHERE ResID = 8"),
        QStringList{"O'Brien mix|C'1|x|12.5|General"});
    // Each line's ResID becomes SID and its ReqQuantity becomes Squant, while DID is the new
    // composite.
    EXPECT_EQ(Rows(book, "SELECT SID, DID, Squant, Composite FROM tblCompBuild WHERE DID = 8 ORDER BY ID"),
              QStringList({"1|8|2.5|0", "7|8|0.75|-1", "1|8|1|0"}));

    // An item without lines: the composite alone. A failing build-up row writes nothing at all.
    ASSERT_EQ(AddCompositeToPriceBook(book, c, con, 2, &id), 0);
    EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblCompBuild WHERE DID = 9"), QStringList{"0"});
    // Without this column the build-up rows cannot be written. The count of 3 is composites 7, 8
    // and 9, so the failed call left no composite without its rows.
    ratesfx::Exec(book, "ALTER TABLE tblCompBuild DROP COLUMN Squant");
    CalcError err;
    EXPECT_NE(AddCompositeToPriceBook(book, c, con, 1, &id, &err), 0);
    EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblComposites"), QStringList{"3"});
}

} // namespace
