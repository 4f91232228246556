// The report's item record, page records and amounts in words, in process.

#include "ReportFixture.h"
#include "report/LevelRows.h"
#include "report/NumberToWords.h"
#include "report/clsItem.h"
#include "report/clsPage.h"
#include "report/clsSection.h"

namespace {

using namespace reportfx;

TEST(ReportItem, LevelRule) {
    struct Case {
        QVariant level, units, expected;
    } cases[] = {
        {2, "m2", 4}, {2, "NPU", 2}, {2, " npu ", 2}, {2, QVariant(), 2},   {2, "  ", 2},
        {5, "m3", 5}, {0, "nr", 4},  {3, "Npu", 3},   {QVariant(), "m", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportItemLevel(c.level, c.units), c.expected)
            << c.level.toString().toStdString() << " " << c.units.toString().toStdString();
}

class ReportItemFile : public ::testing::Test {
protected:
    void SetUp() override {
        UnitsRecordset = jet::Recordset::Create();
        ASSERT_EQ(UnitsRecordset->Open("SELECT * FROM tblUnits", NewConfig(dir.file("config.dvc"))), 0);
        bill = NewBill(dir.file("job.dvp"));
    }
    void TearDown() override { UnitsRecordset.reset(); }

    jet::RecordsetPtr Rows(const jet::ConnectionPtr& con, const QString& sql) {
        jet::RecordsetPtr rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(sql, con, true), 0) << rs->LastError().description.toStdString();
        return rs;
    }

    testsupport::TempDir dir;
    jet::ConnectionPtr bill;
};

TEST_F(ReportItemFile, AMissingLevelTakesTheLastRowsStyle) {
    jet::ConnectionPtr templ =
        NewTemplate(dir.file("t.dvt"), {{1, "Times", 12, 0, true, false, false, false},
                                        {4, "Courier", 9, 1.5, false, true, true, true}});
    AddItem(bill, {3, QVariant(), "x", "brickwork", QVariant(), "A"});
    const jet::RecordsetPtr items = Rows(bill, "SELECT * FROM tblMainData");
    const jet::RecordsetPtr levels = Rows(templ, "Select * from [Levels]");
    clsItem item;
    ASSERT_TRUE(item.SetProperties(items, levels));
    EXPECT_EQ(item.level(), 3);
    EXPECT_EQ(item.FontName(), "Courier");
    EXPECT_EQ(item.FontSize(), 9.0);
    EXPECT_EQ(item.FontStyle(), 6);
    EXPECT_EQ(item.FontItalic(), -1);
    EXPECT_EQ(item.FontBold(), 0);
    EXPECT_EQ(item.Indent(), 1.5);
    EXPECT_EQ(item.Description(), "BRICKWORK");
    EXPECT_EQ(levels->Value("Level"), 4); // left on the row it used
}

// From the font on, a field that cannot be read keeps the previous row's value; a Caps setting that cannot be
// read lets the upper-casing run.
TEST_F(ReportItemFile, AFailingStepKeepsThePreviousRowsValue) {
    jet::ConnectionPtr full =
        NewTemplate(dir.file("t.dvt"), {{2, "Courier", 9, 1, true, false, false, false}});
    EXPECT_EQ(CreateJetDatabase(dir.file("bare.dvt")), 0);
    jet::ConnectionPtr bare = Open(dir.file("bare.dvt"));
    Exec(bare, "CREATE TABLE Levels (ItemID COUNTER PRIMARY KEY, [Level] INTEGER, FontSize DOUBLE)");
    Exec(bare, "INSERT INTO Levels ([Level], FontSize) VALUES (2, 14)");
    AddItem(bill, {2, QVariant(), "02~Extra", "Walls", 5, "B.1"});
    AddItem(bill, {2, QVariant(), QVariant(), "Floors  ", QVariant(), QVariant()});
    const jet::RecordsetPtr items = Rows(bill, "SELECT * FROM tblMainData ORDER BY ItemID");
    clsItem item;
    ASSERT_TRUE(item.SetProperties(items, Rows(full, "Select * from [Levels]")));
    EXPECT_EQ(item.Description(), "Walls");
    EXPECT_EQ(item.RateVal(), 5);
    items->MoveNext();
    ASSERT_TRUE(item.SetProperties(items, Rows(bare, "Select * from [Levels]")));
    EXPECT_EQ(item.FontName(), "Courier");   // no FontName column
    EXPECT_EQ(item.FontSize(), 14.0);        // read from the new row
    EXPECT_EQ(item.Indent(), 1);             // no Indent column
    EXPECT_EQ(item.FontStyle(), 0);          // no style columns: plain
    EXPECT_EQ(item.Description(), "FLOORS"); // no Caps column
    EXPECT_EQ(item.PrimaryCode(), "B.1");    // Null code
    EXPECT_EQ(item.Bill(), "01");
    EXPECT_EQ(item.RateVal(), 0);
    items->MoveNext();
    EXPECT_FALSE(item.SetProperties(items, Rows(bare, "Select * from [Levels]"))); // no current row
    EXPECT_EQ(item.Description(), "FLOORS");
}

// Refilled from the row it was filled from, the record keeps what it holds and the Levels recordset goes back
// to the item's row; another row, another Levels recordset or rows read again fill it afresh.
TEST_F(ReportItemFile, RefilledFromTheSameRowTheRecordStays) {
    jet::ConnectionPtr courier =
        NewTemplate(dir.file("t.dvt"), {{2, "Courier", 9, 1, true, false, false, false},
                                        {4, "Arial", 10, 0, false, false, false, false}});
    jet::ConnectionPtr times =
        NewTemplate(dir.file("u.dvt"), {{2, "Times", 12, 0, false, true, false, true}});
    AddItem(bill, {2, QVariant(), QVariant(), "Walls", 5, "B.1"});
    AddItem(bill, {2, "m2", QVariant(), "Floors", 7, QVariant()});
    const jet::RecordsetPtr items = Rows(bill, "SELECT * FROM tblMainData ORDER BY ItemID");
    const jet::RecordsetPtr courierLevels = Rows(courier, "Select * from [Levels]");
    const jet::RecordsetPtr timesLevels = Rows(times, "Select * from [Levels]");
    clsItem item;
    ASSERT_TRUE(item.SetProperties(items, courierLevels));
    courierLevels->MoveLast();
    ASSERT_TRUE(item.Refill(items, courierLevels));
    EXPECT_EQ(item.FontName(), "Courier");
    EXPECT_EQ(item.Description(), "Walls");
    EXPECT_EQ(courierLevels->Value("FontName"), "Courier");
    ASSERT_TRUE(item.Refill(items, timesLevels));
    EXPECT_EQ(item.FontName(), "Times");
    EXPECT_EQ(item.Description(), "WALLS");
    items->MoveNext();
    ASSERT_TRUE(item.Refill(items, timesLevels));
    EXPECT_EQ(item.Description(), "FLOORS");
    EXPECT_EQ(item.level(), 4);
    EXPECT_EQ(item.PrimaryCode(), "B.1"); // Null code
    EXPECT_EQ(item.Dims(), 2);
    AddItem(bill, {2, QVariant(), QVariant(), "Roofs", 9, "C.1"});
    ASSERT_EQ(items->Requery(), 0);
    items->MoveLast();
    items->MovePrevious();
    ASSERT_TRUE(item.Refill(items, timesLevels)); // the same row, read again with a row more
    EXPECT_EQ(item.Description(), "FLOORS");
    items->MoveNext();
    EXPECT_TRUE(item.Refill(items, timesLevels));
    EXPECT_EQ(item.Description(), "ROOFS");
    items->MoveNext();
    EXPECT_FALSE(item.Refill(items, timesLevels)); // no current row
}

// Refilled from the same row, the units table stands where looking the unit up leaves it: on the unit's row,
// or at its end for a unit it does not hold, however it was moved in between.
TEST_F(ReportItemFile, RefilledTheUnitsTableStandsOnTheItemsUnit) {
    jet::ConnectionPtr levels =
        NewTemplate(dir.file("t.dvt"), {{4, "Arial", 10, 0, false, false, false, false}});
    AddItem(bill, {2, "m2", QVariant(), "Floors", 7, "B.1"});
    AddItem(bill, {2, "zz", QVariant(), "Odd", 1, "B.2"});
    const jet::RecordsetPtr items = Rows(bill, "SELECT * FROM tblMainData ORDER BY ItemID");
    const jet::RecordsetPtr levelRows = Rows(levels, "Select * from [Levels]");
    clsItem item;
    ASSERT_TRUE(item.SetProperties(items, levelRows));
    UnitsRecordset->MoveLast();
    ASSERT_TRUE(item.Refill(items, levelRows));
    ASSERT_FALSE(UnitsRecordset->Eof());
    EXPECT_EQ(UnitsRecordset->Value("Units").toString().toLower(), "m2");
    EXPECT_EQ(item.Dims(), 2);
    items->MoveNext();
    ASSERT_TRUE(item.SetProperties(items, levelRows));
    UnitsRecordset->MoveFirst();
    ASSERT_TRUE(item.Refill(items, levelRows));
    EXPECT_TRUE(UnitsRecordset->Eof());
    EXPECT_EQ(item.Dims(), 3);
}

// A record filled row after row holds, value and type, what a record filled from the row alone holds: texts
// kept from the row before, written over, shorter and longer, with blanks to trim, empty, not ASCII, and
// numbers and Nulls in their place. A Null code keeps the code of the row before.
TEST_F(ReportItemFile, FilledRowAfterRowTheRecordHoldsWhatTheRowGives) {
    jet::ConnectionPtr templ =
        NewTemplate(dir.file("t.dvt"), {{2, "Times", 12, 0.5, true, false, false, false},
                                        {4, "Courier", 9, 1, false, true, false, true}});
    // Level, Units, Comments, CostPlanRef, Description, Location, Bill, Net Rate, Net Rate2, Net Rate3,
    // NetRateVal, Gross Rate, Quantity, Measured Quantity, Actual Quantity, Primary Code, Secondary Code
    const QVariant null;
    const QVariantList rows[] = {
        {2, "m2", "note", "CP1", "Walls", "L1", "02~X", "12.50", "3", null, 12.5, "14", "45", "45", "45",
         "A1", "S1"},
        {2, "m2", "note", "CP1", "Walls", "L1", "02~X", "12.50", "3", null, 12.5, "14", "45", "45", "45",
         "A2", "S1"},
        {2, "m", "a note", "CP", "Wall", "L22", "03", "9.5", "30", "1", 9.5, "1", "4", "450", "45", "A3",
         "S"},
        {2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null},
        {2, " m2 ", "  padded  ", "CP", " Floors", "", "  ", "  7 ", "", "x", "w1", "é", "", "4", "4", "Ä1",
         "S2"},
        {2, "npu", "  padded  ", "CP", "Béton ", "Zürich", "é~1", "  7 ", "", "x", "w1", "é", "", "4", "4",
         "Ä1", "S2"},
        {5, "nr", "Zimmer", "cp", "beton\r\n", "Zürich", "01", "7", "e", "x", "w2", "é", "5", "5", "5", "A4",
         null},
        {null, "nr", "Zimmer", "cp", "beton", "Zurich", "01", "7", "e", "x", 3, "e", "5", "5", "5", null,
         "S3"},
    };
    Exec(bill, "CREATE TABLE tblRows (ItemID COUNTER PRIMARY KEY, [Level] INTEGER, Units TEXT(20), "
               "Comments MEMO, CostPlanRef TEXT(80), Description MEMO, Location TEXT(150), Bill TEXT(150), "
               "[Net Rate] TEXT(30), [Net Rate2] TEXT(30), [Net Rate3] TEXT(30), NetRateVal DOUBLE, "
               "[Gross Rate] TEXT(30), Quantity TEXT(30), [Measured Quantity] TEXT(30), "
               "[Actual Quantity] TEXT(30), [Primary Code] TEXT(50), [Secondary Code] TEXT(50))");
    for (const QVariantList& r : rows)
        Exec(
            bill,
            "INSERT INTO tblRows (Level, Units, Comments, CostPlanRef, Description, Location, Bill, [Net "
            "Rate], "
            "[Net Rate2], [Net Rate3], NetRateVal, [Gross Rate], Quantity, [Measured Quantity], "
            "[Actual Quantity], [Primary Code], [Secondary Code]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            r);
    const jet::RecordsetPtr items = Rows(bill, "SELECT * FROM tblRows ORDER BY ItemID");
    const jet::RecordsetPtr levels = Rows(templ, "Select * from [Levels]");
    // Each field the record keeps as a value, beside its accessor: read one row after another, a field ends
    // with the value and type it has when read from its row alone.
    using Accessor = QVariant (*)(const clsItem&);
    const std::pair<const char*, Accessor> fields[] = {
        {"Comments", [](const clsItem& i) { return i.Comments(); }},
        {"CostPlanRef", [](const clsItem& i) { return i.CostPlanRef(); }},
        {"Description", [](const clsItem& i) { return i.Description(); }},
        {"Location", [](const clsItem& i) { return i.Location(); }},
        {"Units", [](const clsItem& i) { return i.Units(); }},
        {"level", [](const clsItem& i) { return i.level(); }},
        {"Dims", [](const clsItem& i) { return i.Dims(); }},
        {"Net Rate", [](const clsItem& i) { return i.Rate(); }},
        {"Net Rate2", [](const clsItem& i) { return i.Rate2(); }},
        {"Net Rate3", [](const clsItem& i) { return i.Rate3(); }},
        {"NetRateVal", [](const clsItem& i) { return i.RateVal(); }},
        {"Gross Rate", [](const clsItem& i) { return i.GrossRate(); }},
        {"Quantity", [](const clsItem& i) { return i.Quantity(); }},
        {"Measured Quantity", [](const clsItem& i) { return i.MeasuredQuantity(); }},
        {"Actual Quantity", [](const clsItem& i) { return i.ActualQuantity(); }},
        {"Indent", [](const clsItem& i) { return i.Indent(); }},
        {"FontSize", [](const clsItem& i) { return i.FontSize(); }},
    };
    const auto same = [](const QVariant& got, const QVariant& want, const char* what, int row) {
        EXPECT_EQ(got.typeId(), want.typeId()) << what << " row " << row;
        EXPECT_EQ(got, want) << what << " row " << row;
    };
    clsItem item;
    for (int row = 0; !items->Eof(); items->MoveNext(), ++row) {
        const QVariant code = items->Value("Primary Code").isNull() ? item.PrimaryCode() : QVariant();
        const QString second = items->Value("Secondary Code").isNull() ? item.Secondary_code() : QString();
        ASSERT_TRUE(item.SetProperties(items, levels));
        clsItem fresh;
        ASSERT_TRUE(fresh.SetProperties(items, levels));
        same(item.PrimaryCode(), code.isValid() ? code : fresh.PrimaryCode(), "Primary Code", row);
        EXPECT_EQ(item.Secondary_code(), second.isEmpty() ? fresh.Secondary_code() : second) << row;
        for (const auto& [what, read] : fields)
            same(read(item), read(fresh), what, row);
        EXPECT_EQ(item.Location().toString().isNull(), fresh.Location().toString().isNull()) << row;
        EXPECT_EQ(item.Bill(), fresh.Bill()) << row;
        EXPECT_EQ(item.FontName(), fresh.FontName()) << row;
        EXPECT_EQ(item.FontStyle(), fresh.FontStyle()) << row;
    }
    // Spot checks of what the rows give.
    items->MoveFirst();
    ASSERT_TRUE(item.SetProperties(items, levels));
    EXPECT_EQ(item.Rate(), "12.50");
    EXPECT_EQ(item.Rate3(), 0);
    EXPECT_EQ(item.Rate3().typeId(), QMetaType::Int);
    EXPECT_EQ(item.Description(), "WALLS");
    EXPECT_EQ(item.Bill(), "02");
    items->Move(4);
    ASSERT_TRUE(item.SetProperties(items, levels));
    EXPECT_EQ(item.Units(), "m2");
    EXPECT_EQ(item.Comments(), "padded");
    EXPECT_EQ(item.Rate(), "  7 ");
    EXPECT_EQ(item.Bill(), "01");
    items->MoveNext();
    ASSERT_TRUE(item.SetProperties(items, levels));
    EXPECT_EQ(item.Description(), "Béton");
    EXPECT_EQ(item.Location(), "Zürich");
    EXPECT_EQ(item.Bill(), "é");
    EXPECT_EQ(item.RateVal(), "w1");
}

// Moving to a level's row from the rows remembered lands where a fresh search lands, also after the rows
// changed; a level is found by its value and type as the search finds it. What is kept with a row (here how
// often its level was moved to) stays with it until the rows change.
TEST_F(ReportItemFile, LevelRowsLandWhereTheSearchLands) {
    LevelRows<int> rows;
    int times = 0;
    const auto fontAt = [&](const jet::RecordsetPtr& levels, const QVariant& level) {
        levels->MoveFirst();
        int* kept = rows.MoveTo(levels, level);
        times = kept ? ++*kept : -1;
        return levels->Value("FontName").toString();
    };
    jet::ConnectionPtr templ =
        NewTemplate(dir.file("t.dvt"), {{1, "Times", 12, 0, false, false, false, false},
                                        {4, "Courier", 9, 0, false, false, false, false},
                                        {2, "Verdana", 10, 0, false, false, false, false}});
    const jet::RecordsetPtr levels = Rows(templ, "Select * from [Levels]");
    const struct {
        QVariant level;
        QString font;
    } cases[] = {{4, "Courier"}, {1, "Times"}, {3, "Verdana"}, {QVariant(), "Verdana"}, {2.0, "Verdana"}};
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            EXPECT_EQ(fontAt(levels, c.level), c.font)
                << c.level.toString().toStdString() << " round " << round;
            EXPECT_EQ(times, round + 1) << c.level.toString().toStdString();
        }

    Exec(templ, "INSERT INTO Levels (Level, FontName) VALUES (3, 'Arial')");
    ASSERT_EQ(levels->Requery(), 0);
    EXPECT_EQ(fontAt(levels, 3), "Arial");
    EXPECT_EQ(fontAt(levels, 4), "Courier");
    EXPECT_EQ(times, 1);
    jet::ConnectionPtr other =
        NewTemplate(dir.file("u.dvt"), {{4, "Georgia", 9, 0, false, false, false, false}});
    EXPECT_EQ(fontAt(Rows(other, "Select * from [Levels]"), 4), "Georgia");
    EXPECT_EQ(fontAt(Rows(other, "Select * from [Levels]"), 1), "Georgia");
}

TEST(NumberToWords, Cases) {
    struct Case {
        double amount;
        const char* words;
    } cases[] = {
        {123.456, " One Hundred Twenty Three and 456/1000"},
        {20, " Twenty "},
        {0.75, " 750/1000"},
        {0.045, " 045/1000"},
        {1234.5, "  One Thousand Two Hundred Thirty Four and 500/1000"},
        {2000000, "  Two Million "},
        {3004005, "  Three Million  Four Thousand Five"},
        {1.9999999, " Two"},
        {115, " One Hundred Fifteen"},
        {310, " Three Hundred Ten"},
        {0, ""},
        {-3, ""},
        {1000000000, "One Billion"},
        {1000000000.01, "Very large value"},
        {999999999.9999999, " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToWords(c.amount, 3, QString(), QString()), QString::fromLatin1(c.words)) << c.amount;
    EXPECT_EQ(NumberToWords(12.5, 3, "Pounds", "Pence"), "Pounds Twelve andPence 500/1000");
}

TEST(NumberToWords, RoundAmountUsesPowersOfAHundred) {
    EXPECT_DOUBLE_EQ(RoundAmount(1.23456789, 3), 1.234568);
    EXPECT_DOUBLE_EQ(RoundAmount(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(RoundAmount(-2.5, 0), -2);
    EXPECT_DOUBLE_EQ(RoundAmount(0.125, 1), 0.13);
}

TEST(ReportPage, ResourceTotalsStoreNumbers) {
    clsPage page;
    EXPECT_TRUE(page.SetTotalRes1("7.25"));
    EXPECT_EQ(page.TotalRes1(), 7.25);
    EXPECT_TRUE(page.SetTotalRes5(3));
    EXPECT_EQ(page.TotalRes5(), 3.0);
    EXPECT_FALSE(page.SetTotalRes1("seven"));
    EXPECT_FALSE(page.SetTotalRes1(QVariant()));
    EXPECT_EQ(page.TotalRes1(), 7.25);
}

TEST(ReportPage, KeepsTheSectionsItWasMadeWith) {
    clsSection first;
    first.SetCurrName("Substructure");
    clsPage page;
    page.SetSection1Name(first.CurrName());
    page.SetRef1("A");
    page.SetNo(40000);
    page.SetxlRow(80001); // a long bill passes row 32,767
    first.SetCurrName("Frame");
    EXPECT_EQ(page.Section1Name(), "Substructure");
    EXPECT_EQ(page.Ref1(), "A");
    EXPECT_EQ(page.No(), 40000);
    EXPECT_EQ(page.xlRow(), 80001);
}

} // namespace
