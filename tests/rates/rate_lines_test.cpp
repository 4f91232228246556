// An item's rate lines: the rebuild, the line formulas and totals, the edits of the grid's cells and the
// write-back when the window closes.

#include "RatesFixture.h"
#include "rates/DescLibraryLink.h"
#include "rates/RateLine.h"
#include "rates/RateLines.h"

#include "OtherWriter.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

using namespace ratesfx;

QStringList Row(const RateLines& lines, int row) {
    QStringList cells;
    for (int col = 1; col <= ratecol::kShown; ++col)
        cells << (lines.xRate.Value(row, col).typeId() == QMetaType::Double
                      ? QString::number(lines.xRate.Value(row, col).toDouble(), 'g', 15)
                      : lines.xRate.Value(row, col).toString());
    return cells;
}

QString Totals(const RateLines& lines) {
    return lines.xItem.Value(0, 2).toString() + " " + lines.xItem.Value(0, 3).toString();
}

class RateLinesTest : public ::testing::Test {
protected:
    void SetUp() override { con = NewProject(path); }

    RateLines& Lines(const QString& type = "bill") {
        lines.ID = path;
        lines.conData = con;
        lines.lngBillId = 1;
        lines.strRateType = type;
        return lines;
    }
    QStringList Item() { return Rows(con, "SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData"); }

    Globals globals;
    testsupport::TempDir dir;
    QString path = dir.file("job.dvp");
    jet::ConnectionPtr con;
    RateLines lines;
};

// 4 at 30 per 6, Waste 5, Discount 10, Profits 20.
const QVariantMap kBrick{{"Description", "Brick"}, {"ReqQuantity", 4}, {"BuyRate", 30},
                         {"SupplyQuant", 6},       {"Waste", 5},       {"Discount", 10},
                         {"Profits", 20}};

TEST_F(RateLinesTest, RebuildEditAndClose) {
    const qint32 id = AddLine(con, 1, kBrick);
    AddLine(con, 2, kBrick); // another item's line
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    ASSERT_EQ(r.LineCount(), 1);
    EXPECT_EQ(Row(r, 1), QStringList({"Brick", "4", "5", "4.2", "nr", "6", "5", "0", "10", "18.9", "20", "0",
                                      "22.68", "C1"}));
    EXPECT_EQ(r.lngLineIds[1], id);
    EXPECT_EQ(r.lngCompIds[1], 0);
    EXPECT_EQ(Totals(r), "18.90 22.68");

    // Required Quantity is written at once; the line and the totals follow.
    EXPECT_TRUE(r.EditCell(1, "Required Quantity", "2"));
    EXPECT_DOUBLE_EQ(r.xRate.Value(1, ratecol::BuyQuantity).toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(r.xRate.Value(1, ratecol::NetRate).toDouble(), 9.45);
    EXPECT_EQ(Totals(r), "9.45 11.34");
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity FROM tblRates WHERE ItemID = " + QString::number(id)),
              QStringList{"2"});

    // Profits and MCD are changed elsewhere; text is refused; other columns' values are dropped.
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Change this value in resource analysis", ui::vbOK);
        EXPECT_TRUE(r.EditCell(1, "MCD (%)", "12"));
    }
    {
        ui::ScriptedAnswers answers;
        for (const char* text : {"abc", "", "1,2,3"}) {
            answers.Expect("Invalid value entered", ui::vbOK);
            EXPECT_FALSE(r.EditCell(1, "Waste (%)", text)) << text;
        }
        answers.Expect("Invalid value entered", ui::vbOK);
        EXPECT_FALSE(r.EditCell(1, "Required Quantity", "abc"));
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Log().last().buttons & ui::vbCritical, ui::vbCritical);
    }
    EXPECT_FALSE(r.EditCell(2, "Waste (%)", "3")); // no line behind the row: refused without a word
    EXPECT_TRUE(r.EditCell(1, "Gross Rate", "7"));
    EXPECT_EQ(Row(r, 1)[ratecol::Mcd - 1], "0");
    EXPECT_EQ(Totals(r), "9.45 11.34");
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity, Waste, MCD, Profits FROM tblRates WHERE ItemID = " +
                            QString::number(id)),
              QStringList{"2|5|0|20"});

    RecordingBill bill(path, con);
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(Item(), QStringList{"9.45|9.45|11.34"});
    EXPECT_EQ(bill.calls, QStringList({"ResortBill", "ResortBill"})); // each re-read shows the total
}

TEST_F(RateLinesTest, EmptyFieldsAndSupplyQuantities) {
    // Every empty field counts (numbers 0, SupplyQuant 1, texts empty) and the whole total is written.
    AddLine(con, 1,
            {{"Description", QVariant()},
             {"ReqQuantity", 2},
             {"BuyRate", 10},
             {"SupplyQuant", -2},
             {"Waste", QVariant()},
             {"Adjust", QVariant()},
             {"Discount", QVariant()},
             {"Profits", QVariant()},
             {"MCD", QVariant()},
             {"CostCode", QVariant()}});
    AddLine(con, 1, {{"BuyRate", 3}, {"SupplyQuant", QVariant()}, {"ReqQuantity", QVariant()}});
    AddLine(con, 1, {{"BuyRate", 4}, {"SupplyQuant", 0}});
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    ASSERT_EQ(r.LineCount(), 3);
    EXPECT_EQ(Row(r, 1),
              QStringList({"", "2", "0", "2", "nr", "-2", "10", "0", "0", "20", "0", "0", "20", ""}));
    EXPECT_EQ(Row(r, 2)[ratecol::ItemRate - 1], "3");
    EXPECT_EQ(Row(r, 2)[ratecol::NetRate - 1], "0");
    EXPECT_EQ(Row(r, 3)[ratecol::ItemRate - 1], "4");
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(Item(), QStringList{"24.00|24|24"});
}

TEST_F(RateLinesTest, LinesAddedRoundedToThreePlacesWhateverHappenedBefore) {
    AddLine(con, 1, {{"BuyRate", 2.0046}});
    AddLine(con, 1, {{"BuyRate", 3.0046}});
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    EXPECT_EQ(Totals(r), "5.01 5.01");
    EXPECT_TRUE(r.EditCell(1, "Waste (%)", "0"));
    EXPECT_DOUBLE_EQ(r.xRate.Value(1, ratecol::NetRate).toDouble(), 2.0046);
    EXPECT_EQ(Totals(r), "5.01 5.01");
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(Item(), QStringList{"5.01|5.01|5.01"});
}

TEST_F(RateLinesTest, WrittenRateTexts) {
    struct Case {
        double buyRate;
        QString item;
    } cases[] = {{0.5, ".50|0.5|0.5"}, {1234.5, "1234.50|1234.5|1234.5"}, {-0.25, "-.25|-0.25|-0.25"}};
    for (const Case& c : cases) {
        ratesfx::Exec(con, "DELETE * FROM tblRates");
        AddLine(con, 1, {{"BuyRate", c.buyRate}});
        RateLines r;
        r.conData = con;
        r.lngBillId = 1;
        r.strRateType = "bill";
        ASSERT_TRUE(r.Activate());
        EXPECT_TRUE(r.Unload());
        EXPECT_EQ(Item(), QStringList{c.item}) << c.buyRate;
    }
    // An item without lines: one empty cell, totals 0, and the rate the item had stays when nothing was done.
    ratesfx::Exec(con, "DELETE * FROM tblRates");
    ratesfx::Exec(con, "UPDATE tblMainData SET [Net Rate] = '7.25', NetRateVal = 7.25, [Gross Rate] = '8'");
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    EXPECT_EQ(r.LineCount(), 0);
    EXPECT_EQ(r.xRate.Count(1) * r.xRate.Count(2), 1);
    EXPECT_EQ(Totals(r), "0.00 0.00");
    EXPECT_FALSE(r.EditCell(1, "Required Quantity", "2"));
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(Item(), QStringList{"7.25|7.25|8"});
}

TEST_F(RateLinesTest, CompositeLineCostedAndWritten) {
    AddResourceTables(con);
    AddResource(con, 1, 20, 4, 25);
    AddBuild(con, 10, 1, 2);
    const qint32 id =
        AddLine(con, 1, {{"ResID", 10}, {"Composite", true}, {"BuyRate", 10}, {"ReqQuantity", 1}});
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    EXPECT_EQ(r.lngCompIds[1], 10);
    // Priced as any line, at the composite's cost from its build-up (2 x 20 / 4 = 10), with the line's own
    // percentages (no profit): the rebuild shows the same figures.
    EXPECT_TRUE(r.EditCell(1, "Required Quantity", "3"));
    EXPECT_EQ(Row(r, 1).mid(1, 3), QStringList({"3", "0", "3"}));
    EXPECT_DOUBLE_EQ(r.xRate.Value(1, ratecol::NetRate).toDouble(), 30);
    EXPECT_DOUBLE_EQ(r.xRate.Value(1, ratecol::GrossRate).toDouble(), 30);
    EXPECT_EQ(Totals(r), "30.00 30.00");
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity, BuyRate FROM tblRates WHERE ItemID = " + QString::number(id)),
              QStringList{"3|10"});
    const QStringList shown = Row(r, 1);
    ASSERT_EQ(r.LoadRates(), 0);
    EXPECT_EQ(Row(r, 1), shown);

    // A composite that contains itself is reported; the line keeps its values and nothing is written.
    AddBuild(con, 10, 10, 1, true);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("its composite could not be costed (composite 10 is built from itself)", ui::vbOK);
        EXPECT_TRUE(r.EditCell(1, "Required Quantity", "5"));
    }
    EXPECT_EQ(LastDbResult, 28);
    EXPECT_EQ(Totals(r), "30.00 30.00");
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity FROM tblRates WHERE ItemID = " + QString::number(id)),
              QStringList{"3"});
}

TEST_F(RateLinesTest, FailuresWriteNothingBack) {
    AddLine(con, 1, kBrick);
    // The bill's tblMainData has no [Gross Rate]: the three statements of the write-back go together.
    ratesfx::Exec(con, "ALTER TABLE tblMainData DROP COLUMN [Gross Rate]");
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    {
        // Said in words as every write the file refuses, never through the error box.
        ui::ScriptedAnswers answers;
        answers.Expect("The rate 18.90 built up for the item was not saved: the bill ", ui::vbOK);
        EXPECT_TRUE(r.Unload());
        EXPECT_FALSE(answers.Log().value(0).prompt.contains("Quit?"));
    }
    EXPECT_EQ(Rows(con, "SELECT [Net Rate], NetRateVal FROM tblMainData"), QStringList{"old|<null>"});

    // A rebuild that cannot read the lines is reported; closing then writes nothing.
    ratesfx::Exec(con, "DROP TABLE tblRates");
    RateLines broken;
    broken.conData = con;
    broken.lngBillId = 1;
    broken.strRateType = "library";
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to Quit?", ui::vbNo);
        EXPECT_TRUE(broken.Activate());
    }
    EXPECT_NE(LastDbResult, 0);
    EXPECT_TRUE(broken.Unload());
    EXPECT_EQ(Rows(con, "SELECT [Net Rate] FROM tblMainData"), QStringList{"old"});
}

// Figures no money can hold are refused where they are typed, naming the item and the line; a line that holds
// one already (another program wrote it) is said when the build-up opens, and closing keeps the item's rate.
TEST_F(RateLinesTest, FiguresNoMoneyCanHoldAreRefusedNamingTheItemAndTheLine) {
    const qint32 id = AddLine(con, 1, kBrick);
    RateLines& r = Lines();
    r.itemDesc = "Wall";
    ASSERT_TRUE(r.Activate());
    const std::pair<const char*, const char*> typed[] = {{"Waste (%)", "1e308"},
                                                         {"Adjust (%)", "1e308"},
                                                         {"Discount (%)", "-1e308"},
                                                         {"Required Quantity", "99999999999999999999"},
                                                         {"Required Quantity", "1e308"}};
    for (const auto& [caption, text] : typed) {
        ui::ScriptedAnswers answers;
        answers.Expect(
            QString("The %1 typed for the line Brick of the item Wall was not kept: the line would "
                    "come to more money than a bill can hold (more than 92,233,720,368,547,758.07)")
                .arg(caption),
            ui::vbOK);
        EXPECT_TRUE(r.EditCell(1, caption, text)) << caption;
        EXPECT_EQ(answers.Log().size(), 1u) << caption;
    }
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity, Waste, Adjust, Discount FROM tblRates WHERE ItemID = " +
                            QString::number(id)),
              QStringList{"4|5|0|10"});
    EXPECT_EQ(Totals(r), "18.90 22.68");

    ratesfx::Exec(con, "UPDATE tblRates SET Waste = 1e308");
    RateLines stored;
    stored.ID = path;
    stored.conData = con;
    stored.lngBillId = 1;
    stored.strRateType = "bill";
    stored.itemDesc = "Wall";
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The line Brick of the item Wall comes to more money than a bill can hold (more than "
                       "92,233,720,368,547,758.07): its figures cannot be shown, and the item's rate is not "
                       "written.",
                       ui::vbOK);
        stored.Activate();
        EXPECT_TRUE(stored.Unload());
    }
    EXPECT_EQ(Item(), QStringList{"old|<null>|<null>"});
}

// Closing on a bill another program holds: the rate not written is said in words, with no error number and no
// question, and the item keeps its rate.
TEST_F(RateLinesTest, ARateTheBillRefusesIsSaidInWords) {
    AddLine(con, 1, kBrick);
    RateLines& r = Lines();
    ASSERT_TRUE(r.Activate());
    testsupport::OtherWriter other(path);
    ASSERT_TRUE(other.Held());
    ui::ScriptedAnswers s;
    s.Expect("The rate 18.90 built up for the item was not saved: the bill " + path +
                 " could not be written: another program is using the file. Close it there and try "
                 "again.\nThe item keeps the rate it had; its lines are as shown. Open the item's rate "
                 "build-up again to write it.",
             ui::vbOK);
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Log().size(), 1);
    ASSERT_TRUE(other.Commit());
    EXPECT_EQ(Item(), QStringList{"old|<null>|<null>"});
}

TEST_F(RateLinesTest, ProjectOfAnOlderLayoutAsksForTheUpgrade) {
    ratesfx::Exec(con, "ALTER TABLE tblRates DROP COLUMN MCD");
    RateLines& r = Lines();
    {
        ui::ScriptedAnswers answers;
        answers.Expect("This bill should be upgraded. Choose Tools/upgrade and try again", ui::vbOK);
        EXPECT_FALSE(r.Activate());
    }
    EXPECT_TRUE(r.MustClose());
    EXPECT_FALSE(r.Unload());
    EXPECT_EQ(Item(), QStringList{"old|<null>|<null>"});
    EXPECT_EQ(testsupport::Columns(con, "tblRates").filter("MCD"), QStringList());
}

class LibraryRates : public ::testing::Test {
protected:
    class Window : public DescLibraryLink {
    public:
        explicit Window(jet::ConnectionPtr con) : con_(std::move(con)) {}
        void UpgradeLibrary() override {
            calls << "UpgradeLibrary";
            UpgradeLibraryTables(con_);
        }
        void RequeryItems() override { calls << "RequeryItems"; }
        QStringList calls;

    private:
        jet::ConnectionPtr con_;
    };

    Globals globals;
    testsupport::TempDir dir;
    jet::ConnectionPtr con = NewLibrary(dir.file("lib.dvl"));
    Window window{con};
};

TEST_F(LibraryRates, NetRateWrittenAsFixedText) {
    AddLine(con, 1, {{"BuyRate", 98765.432}});
    RateLines r;
    r.conData = con;
    r.lngBillId = 1;
    r.strRateType = "library";
    r.library = &window;
    ASSERT_TRUE(r.Activate());
    EXPECT_TRUE(r.Unload());
    EXPECT_EQ(Rows(con, "SELECT Rate FROM tblMainData"), QStringList{"98765.43"});
    EXPECT_EQ(window.calls, QStringList{"RequeryItems"});
}

TEST_F(LibraryRates, OlderLibraryIsUpgradedAndNothingWritten) {
    for (bool withWindow : {true, false}) {
        AddLine(con, 1, {});
        ratesfx::Exec(con, "ALTER TABLE tblRates DROP COLUMN Adjust");
        ratesfx::Exec(con, "ALTER TABLE tblRates DROP COLUMN MCD");
        RateLines r;
        r.conData = con;
        r.lngBillId = 1;
        r.strRateType = "library";
        if (withWindow) r.library = &window;
        {
            ui::ScriptedAnswers answers;
            answers.Expect("This library has been upgraded. Please try again", ui::vbOK);
            EXPECT_FALSE(r.Activate());
        }
        EXPECT_FALSE(r.Unload());
        EXPECT_EQ(Rows(con, "SELECT Rate FROM tblMainData"), QStringList{"old"});
        EXPECT_EQ(testsupport::Columns(con, "tblRates").filter(QRegularExpression("^(Adjust|MCD) ")),
                  QStringList({"Adjust DOUBLE", "MCD DOUBLE"}))
            << withWindow;
    }
    EXPECT_EQ(window.calls, QStringList{"UpgradeLibrary"});
}

} // namespace

// The check every rate rebuild starts with: the first line, in item order, whose percentage is stored as no
// number, however the number was stored; a table lacking one of the columns is still checked. Where no line
// is refused, it tells whether any percentage, profits and MCD among them, is stored as a text.
TEST_F(RateLinesTest, CheckRateLinesNamesTheFirstLineWithNoNumber) {
    AddResourceTables(con); // an item 2 for the order
    Exec(con, "INSERT INTO tblMainData (Description) VALUES ('Roof')");
    struct Case {
        const char* name;
        const char* setup; // run on a table of two good lines, the first of item 2
        const char* said;  // empty when no line is refused
        bool textFound = false;
    } cases[] = {
        {"numbers, empty and numeric text",
         "UPDATE tblRates SET Waste = NULL, Adjust = '5', Discount = 2.5, Profits = '7', MCD = -9e999", ""},
        {"empty and blank text", "UPDATE tblRates SET Waste = '', Adjust = '  ', Discount = char(9)", "",
         true},
        {"blank profits alone", "UPDATE tblRates SET Profits = ' ' WHERE BillID = 1", "", true},
        {"MCD that is no number, not refused", "UPDATE tblRates SET MCD = 'x' WHERE BillID = 2", "", true},
        {"text", "UPDATE tblRates SET Waste = 'x' WHERE BillID = 2",
         "The waste of the rate line \"Line\" of item 2 \"Roof\" is not a number: x"},
        {"infinite", "UPDATE tblRates SET Adjust = 9e999 WHERE BillID = 1",
         "The adjustment of the rate line \"Line\" of item 1 \"Wall\" is not a number: inf"},
        {"first in item order", "UPDATE tblRates SET Discount = 'y'",
         "The discount of the rate line \"Line\" of item 1 \"Wall\" is not a number: y"},
        {"a column missing", "ALTER TABLE tblRates DROP COLUMN Adjust; UPDATE tblRates SET Waste = 'z'",
         "The waste of the rate line \"Line\" of item 1 \"Wall\" is not a number: z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3_exec(con->Handle(), "DELETE FROM tblRates", nullptr, nullptr, nullptr);
        AddLine(con, 2, {});
        AddLine(con, 1, {});
        ASSERT_EQ(sqlite3_exec(con->Handle(), c.setup, nullptr, nullptr, nullptr), SQLITE_OK);
        CalcError err;
        bool textFound = !c.textFound;
        const int rc = CheckRateLines(con, &err, &textFound);
        EXPECT_EQ(rc != 0, *c.said != 0);
        EXPECT_EQ(err.description, QString::fromUtf8(c.said));
        if (rc == 0) {
            EXPECT_EQ(textFound, c.textFound);
        }
    }
}
