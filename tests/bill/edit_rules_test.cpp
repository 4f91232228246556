// The rule of each bill grid column for an edited cell and the values that follow an accepted edit, run
// without the window over a project file.
#include "calc/ResourceUtils.h"
#include "calc/mdlGlobal.h"
#include "edit_fixture.h"

using billfx::EditTest;

namespace {

TEST_F(EditTest, ReadOnlyColumnsRefuseWithoutAMessageAndFreeTextColumnsTakeAnyText) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Open();
    At("A.10");
    ui::ScriptedAnswers none; // any question fails the test
    for (const char* caption : {"Actual Quantity", "Gross Rate", "Net Rate4", "Marked", "ItemID",
                                "NetRateVal", "Net Total2", "Gross Total", "Profits", "Cost/m²"}) {
        EXPECT_FALSE(edit->Type(QString::fromUtf8(caption), "7")) << caption;
        EXPECT_FALSE(edit->DataChanged()) << caption;
    }
    for (const char* caption : {"Net Rate2", "Net Rate3", "CostPlanRef", "Comments"})
        EXPECT_TRUE(edit->Type(caption, "abc")) << caption;
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "10");
    EXPECT_EQ(Stored("A.10", "Net Rate2"), "abc");
    EXPECT_EQ(Stored("A.10", "CostPlanRef"), "abc");
    EXPECT_EQ(Stored("A.10", "Comments"), "abc");

    // A level is a whole number from 0 to 5; anything else is refused without a message.
    for (const char* level : {"abc", "6", "-1", "2.5", ""})
        EXPECT_FALSE(edit->Type("Level", level)) << level;
    EXPECT_TRUE(edit->Type("Level", "3"));
    EXPECT_EQ(Stored("A.10", "Level"), "3");
}

TEST_F(EditTest, NetRateIsFixedPluggedAndItsNumericTwinWrittenAtOnce) {
    Item("A'10", 2, "Wall", "10", "m2", "4"); // a code with an apostrophe
    Run({"UPDATE tblMainData SET [Gross Rate] = '4.8'"});
    Open();
    At("A'10");
    ui::ScriptedAnswers s;
    ASSERT_TRUE(edit->Type("Net Rate", "12.5"));
    EXPECT_EQ(edit->Cell("Net Rate").toString(), "12.50");
    EXPECT_EQ(Stored("A'10", "Net Rate"), "12.50");
    EXPECT_EQ(Stored("A'10", "NetRateVal"), "12.5");
    EXPECT_EQ(Stored("A'10", "Gross Rate"), "12.5"); // the plugged rate, not the earlier rate's gross
    EXPECT_EQ(RateRows("A'10"), QStringList({"Plugged - A'10 |12.5"}));
    EXPECT_EQ(Stored("A'10", "UID"), QString::number(Id("A'10") + kPluggedIdOffset));
    EXPECT_EQ(bill->NetTotalText(), "£125.00");

    s.Expect("Invalid value entered", ui::vbOK);
    EXPECT_FALSE(edit->Type("Net Rate", "12,5x"));
    EXPECT_EQ(s.Log().last().buttons & ui::vbCritical, ui::vbCritical);
    EXPECT_EQ(edit->Cell("Net Rate").toString(), "12.50");
    EXPECT_EQ(Stored("A'10", "NetRateVal"), "12.5");

    s.Expect("Invalid value entered", ui::vbOK); // a cleared rate is no number either
    EXPECT_FALSE(edit->Type("Net Rate", ""));
    EXPECT_EQ(Stored("A'10", "Net Rate"), "12.50");
}

TEST_F(EditTest, RatesTypedWithGroupingAreStoredAsTheirNumberWithoutIt) {
    vb::NumberSeparatorsScope separators(',', '.');
    SetOption("Locale", QString::number(GetNumberLocale()));
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Open();
    At("A.10");
    ui::ScriptedAnswers s;
    const struct {
        const char* caption;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Net Rate", "1.234", "1234,00"}, {"Net Rate2", "1.234", "1234"}, {"Net Rate2", "1.234,5", "1234,5"},
        {"Net Rate3", "12,50", "12,50"},  {"Net Rate3", "abc", "abc"},    {"Net Rate2", "1.500", "1500"},
        {"Net Rate2", "0.5", "0.5"}, // a "." that cannot group is a decimal point
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(edit->Type(c.caption, c.typed)) << c.caption << " " << c.typed;
        EXPECT_EQ(Stored("A.10", c.caption), c.stored) << c.caption << " " << c.typed;
    }
    EXPECT_EQ(bill->NetTotalText(), "£12.340,00");
}

TEST_F(EditTest, ARateBuiltFromResourcesIsOverwrittenOnlyWhenTheUserSaysSo) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Item("A.20", 2, "Floor", "2", "m2", "3");
    Run({"INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, 'Concrete', 4 FROM tblMainData "
         "WHERE [Primary Code] = 'A.10'"});
    Open();
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("This rate has already been resourced - do you want to overwrite", ui::vbNo);
    EXPECT_FALSE(edit->Type("Net Rate", "9"));
    EXPECT_EQ(Stored("A.10", "Net Rate"), "4");
    EXPECT_EQ(RateRows("A.10"), QStringList({"Concrete|4"}));

    s.Expect("This rate has already been resourced", ui::vbYes);
    EXPECT_TRUE(edit->Type("Net Rate", "9"));
    EXPECT_EQ(RateRows("A.10"), QStringList({"Plugged - A.10 |9"}));

    At("A.20"); // its only line is a plugged one: no question
    EXPECT_TRUE(edit->Type("Net Rate", "1"));
    EXPECT_TRUE(edit->Type("Net Rate", "2"));
    EXPECT_EQ(RateRows("A.20"), QStringList({"Plugged - A.20 |2"}));
    EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(EditTest, ARateTypedOnAHeadingClearsItsRateFieldsAndIsStillPlugged) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Net Rate], NetRateVal, [Gross "
         "Rate]) "
         "VALUES ('A', 0, 'Heading', '3', 3, '3')"});
    Open();
    At("A");
    ui::ScriptedAnswers none;
    EXPECT_TRUE(edit->Type("Net Rate", "6"));
    EXPECT_EQ(Stored("A", "Net Rate"), "6.00");
    EXPECT_EQ(Stored("A", "NetRateVal"), "6");
    EXPECT_EQ(Stored("A", "Gross Rate"), "<null>");
    EXPECT_EQ(RateRows("A"), QStringList({"Plugged - A |6"}));
}

TEST_F(EditTest, ATypedNetTotalGivesTheRateAndKeepsItsAmount) {
    const struct {
        const char* units;
        const char* total;
        const char* rate;
        const char* actual; // the item's quantity, a hundredth in "%": the amount is the total typed
    } cases[] = {{"m2", "500", "50", "10"}, {"%", "500", "5000", "0.1"}, {"m", "5", "0.5", "10"}};
    for (const auto& c : cases) {
        Item(QString("A.") + c.units, 2, "Item", "10", c.units, "4");
        Run({"UPDATE tblMainData SET [Gross Rate] = '4.8'"});
    }
    Open();
    ui::ScriptedAnswers none;
    for (const auto& c : cases) {
        const QString code = QString("A.") + c.units;
        At(code);
        ASSERT_TRUE(edit->Type("Net Total", c.total)) << c.units;
        EXPECT_EQ(Stored(code, "Net Rate"), c.rate) << c.units;
        EXPECT_NEAR(Stored(code, "NetRateVal").toDouble(), QString(c.rate).toDouble(), 1e-9) << c.units;
        EXPECT_EQ(Stored(code, "Gross Rate"), c.rate) << c.units; // the new rate, not the one shown before
        EXPECT_EQ(Stored(code, "Actual Quantity"), c.actual) << c.units;
        EXPECT_EQ(Stored(code, "Quantity"), "10") << c.units;
        ASSERT_EQ(RateRows(code).size(), 1);
        EXPECT_TRUE(RateRows(code).first().startsWith("Plugged - " + code + " |"));
        EXPECT_EQ(bill->cData()->Value("ItemID").toInt(), Id(code)); // the re-sort stays on the item
    }
}

TEST_F(EditTest, ANetTotalWithoutAUsableQuantityOrUnitWritesNoRate) {
    Item("A.10", 2, "No quantity yet", "0", "m2", "4");
    Run({"UPDATE tblMainData SET [Gross Rate] = '4'"});
    Item("A.20", 2, "Text quantity", "abc", "m2", "4");
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], [Description]) VALUES ('B', 0, 'Heading')",
         "INSERT INTO tblMainData ([Primary Code], [Level], [Description], Units) VALUES ('C', 0, 'Blank', "
         "'')"});
    Open();
    ui::ScriptedAnswers none;
    At("A.10");
    EXPECT_TRUE(edit->Type("Net Total", "500")); // quantity 0: no rate, and none of an earlier edit
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "4");
    EXPECT_EQ(Stored("A.10", "Gross Rate"), "4");
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "0");
    EXPECT_TRUE(RateRows("A.10").isEmpty());
    At("A.20");
    EXPECT_TRUE(edit->Type("Net Total", "500"));
    EXPECT_EQ(Stored("A.20", "NetRateVal"), "4");
    At("A.10");
    EXPECT_TRUE(edit->Type("Net Total", "lots")); // no number: accepted, nothing written
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "4");
    At("B");
    EXPECT_FALSE(edit->Type("Net Total", "100")); // Units Null
    At("C");
    EXPECT_FALSE(edit->Type("Net Total", "100")); // blank unit, cost plan off
}

TEST_F(EditTest, InCostPlanModeABlankUnitHeadingTakesATotalWithQuantityOne) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], [Description], Units) VALUES ('C', 0, 'Blank', "
         "'')"});
    Open();
    CostPlanOn = true;
    At("C");
    ui::ScriptedAnswers none;
    ASSERT_TRUE(edit->Type("Net Total", "2500"));
    EXPECT_EQ(Stored("C", "Quantity"), "1");
    EXPECT_EQ(Stored("C", "Net Rate"), "2500");
    EXPECT_EQ(Stored("C", "NetRateVal"), "2500");
}

TEST_F(EditTest, QuantityRules) {
    Item("A.1", 2, "Sum", "3", "ITEM", "");
    Item("A.2", 2, "Sum", "3", "itm", "");
    Item("A.3", 2, "Sum", "3", "Item", "");
    Item("A.4", 2, "Percent", "3", "%", "");
    Item("A.5", 2, "Area", "3", "m2", "");
    Dims("A.5", {3});
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], [Description]) VALUES ('B', 0, 'Heading')"});
    Open();
    const struct {
        const char* code;
        const char* typed;
        bool itemMessage;
        const char* quantity;
        const char* actual;
    } cases[] = {{"A.1", "3", true, "1", "1"},
                 {"A.2", "3", true, "1", "1"},
                 {"A.3", "1", false, "1", "1"},
                 {"A.4", "12", false, "12.00", "0.12"},
                 {"A.5", "12.4", false, "12", "12"}};
    for (const auto& c : cases) {
        At(c.code);
        ui::ScriptedAnswers s;
        if (c.itemMessage) s.Expect("Item values must have a quantity of 1", ui::vbOK);
        // Only an item with dimension rows has calculations to lose: the others are not asked.
        if (QString(c.code) == "A.5")
            s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
        ASSERT_TRUE(edit->Type("Quantity", c.typed)) << c.code;
        EXPECT_EQ(s.Remaining(), 0) << c.code;
        EXPECT_EQ(Stored(c.code, "Quantity"), c.quantity) << c.code;
        EXPECT_EQ(Stored(c.code, "Actual Quantity"), c.actual) << c.code;
        EXPECT_EQ(Stored(c.code, "Gross Rate"), "0") << c.code; // no gross rate before: stored as 0
        EXPECT_EQ(DimRows(c.code).size(), 1) << c.code;
    }

    // A text that is no number, a unit typed with the figure among them, is refused in words that name the
    // item and the quantity it keeps.
    At("A.5");
    ui::ScriptedAnswers s;
    for (const char* typed : {"abc", "12 m", "12m2"}) {
        s.Expect(
            "Invalid value entered - Items must have a quantity: \"" + QString(typed) +
                "\" is not a number. Item A.5 keeps its quantity 12. Type the number alone: the unit (m2) "
                "is the item's own.",
            ui::vbOK);
        EXPECT_FALSE(edit->Type("Quantity", typed)) << typed;
        EXPECT_EQ(s.Log().last().buttons & ui::vbExclamation, ui::vbExclamation);
        EXPECT_EQ(edit->Cell("Quantity").toString(), "12");
    }
    EXPECT_EQ(Stored("A.5", "Quantity"), "12");
    At("B");
    EXPECT_FALSE(edit->Type("Quantity", "5")); // a heading: refused without a message
    EXPECT_EQ(Stored("B", "Quantity"), "<null>");
}

// A small typed quantity becomes a dimension row in plain decimals, which the evaluator reads back as the
// same number (an exponent it would split at its sign).
TEST_F(EditTest, ATypedSmallQuantityTimesInAsAPlainDecimal) {
    AddUnit("um", 9); // five decimal places
    Item("A.5", 2, "Film", "3", "um", "4");
    Open();
    At("A.5");
    ui::ScriptedAnswers none; // no dimension rows: nothing to ask about
    ASSERT_TRUE(edit->Type("Quantity", "1e-5"));
    EXPECT_EQ(Query("SELECT TimesIn FROM tblCalculations WHERE ItemID = ?", {Id("A.5")}),
              QStringList{"0.00001"});
}

TEST_F(EditTest, NotANumberAndInfinityAreRefusedLikeAnyOtherText) {
    Item("A.5", 2, "Area", "3", "m2", "4");
    Open();
    At("A.5");
    for (const char* typed : {"nan", "NaN", "inf", "-inf", "Infinity", "1e999"}) {
        ui::ScriptedAnswers s;
        s.Expect("Invalid value entered - Items must have a quantity", ui::vbOK);
        EXPECT_FALSE(edit->Type("Quantity", typed)) << typed;
        s.Expect("Invalid value entered", ui::vbOK);
        EXPECT_FALSE(edit->Type("Net Rate", typed)) << typed;
        EXPECT_EQ(s.Remaining(), 0) << typed;
    }
    EXPECT_EQ(Stored("A.5", "Quantity"), "3");
    EXPECT_EQ(Stored("A.5", "Net Rate"), "4");
}

// A figure whose money no bill can total is refused where it is typed, the item named with what it keeps;
// the largest quantity that money holds at the rate is taken.
TEST_F(EditTest, AFigurePastTheMoneyLimitIsRefusedWhereItIsTyped) {
    Item("A.5", 2, "Area", "3", "m2", "4");
    Open();
    At("A.5");
    const struct {
        const char* caption;
        const char* typed;
    } refused[] = {{"Quantity", "1e308"},
                   {"Quantity", "99999999999999999999"},
                   {"Quantity", "3e18"}, // 12e18 at the rate of 4
                   {"Net Rate", "1e308"},
                   {"Net Rate", "1e20"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.caption) + "=" + c.typed);
        ui::ScriptedAnswers s;
        s.Expect(
            QStringLiteral("The %1 typed for item A.5 was not kept: the item would come to more money than "
                           "a bill can hold (more than 92,233,720,368,547,758.07). It keeps ")
                .arg(c.caption),
            ui::vbOK);
        EXPECT_FALSE(edit->Type(c.caption, c.typed));
        EXPECT_EQ(s.Remaining(), 0);
    }
    EXPECT_EQ(Stored("A.5", "Quantity"), "3");
    EXPECT_EQ(Stored("A.5", "Net Rate"), "4");
    ui::ScriptedAnswers none;
    ASSERT_TRUE(edit->Type("Quantity", "1e15"));
    EXPECT_EQ(Stored("A.5", "Actual Quantity"), "1000000000000000");
}

// A figure with more digits than a double holds to the penny would be stored as another: refused where it
// is typed, naming the figure it would be kept as; one held as typed is stored as typed.
TEST_F(EditTest, AFigureTheProgramCannotHoldAsTypedIsRefusedWhereItIsTyped) {
    Item("A.5", 2, "Area", "3", "m2", "4");
    Open();
    At("A.5");
    const struct {
        const char* caption;
        const char* typed;
        const char* keptAs;
    } refused[] = {{"Net Rate", "95350000000000.37", "95350000000000.38"},
                   {"Net Rate", "95350000000000.371", "95350000000000.38"},
                   {"Quantity", "95350000000000.37", "95350000000000.38"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.caption) + "=" + c.typed);
        ui::ScriptedAnswers s;
        s.Expect(QStringLiteral("The %1 typed for item A.5, %2, was not kept: it has more digits than the "
                                "program holds to the penny, and would be kept as %3. It keeps ")
                     .arg(c.caption, c.typed, c.keptAs),
                 ui::vbOK);
        EXPECT_FALSE(edit->Type(c.caption, c.typed));
        EXPECT_EQ(s.Remaining(), 0);
    }
    EXPECT_EQ(Stored("A.5", "Quantity"), "3");
    EXPECT_EQ(Stored("A.5", "Net Rate"), "4");
    // Held as typed to the penny: stored, and the amount worked from the figures as typed. A tail past
    // the penny that a double cannot keep loses no pence, and 15 significant digits are always kept.
    ui::ScriptedAnswers none;
    for (const char* kept : {"12.3456789012345678", "0.1000000000000000001", "953500000000.375"}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(edit->Type("Net Rate", kept));
    }
    ASSERT_TRUE(edit->Type("Net Rate", "95350000000000.25"));
    EXPECT_EQ(Stored("A.5", "Net Rate"), "95350000000000.25");
    ASSERT_TRUE(edit->Type("Quantity", "42"));
    EXPECT_EQ(Stored("A.5", "Actual Quantity"), "42");
    EXPECT_EQ(bill->NetTotalText(), QString::fromUtf8("£4,004,700,000,000,010.50"));
}

TEST_F(EditTest, UnitsRules) {
    Item("A.1", 2, "Lump", "5", "m2", "2");
    Item("A.2", 2, "Area", "50", "m2", "2");
    Item("A.3", 2, "Cleared", "4", "m2", "2");
    Run({"UPDATE tblMainData SET [Gross Rate] = '2.4'"});
    Dims("A.3", {1, 3});
    Dims("A.1", {5});
    Run({"INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, 'Brick', 2 FROM tblMainData "
         "WHERE [Primary Code] = 'A.3'"});
    Open();
    ui::ScriptedAnswers s;

    At("A.1"); // "item" forces the quantity 1, after the question of the dimension rows and without the
               // message
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
    ASSERT_TRUE(edit->Type("Units", "ITEM"));
    EXPECT_EQ(Stored("A.1", "Units"), "ITEM");
    EXPECT_EQ(Stored("A.1", "Quantity"), "1");
    EXPECT_EQ(Stored("A.1", "Actual Quantity"), "1");
    EXPECT_EQ(DimRows("A.1"), QStringList({"1|1|1|1|1|1"}));

    At("A.2");
    ASSERT_TRUE(edit->Type("Units", "%"));
    EXPECT_EQ(Stored("A.2", "Actual Quantity"), "0.5");
    ASSERT_TRUE(edit->Type("Units", "m2"));
    EXPECT_EQ(Stored("A.2", "Actual Quantity"), "50");

    At("A.3");
    edit->MeasuredItemCopied() = true;
    s.Expect("Are you sure you want to delete calcs and rates for this item?", ui::vbNo);
    EXPECT_FALSE(edit->Type("Units", " "));
    EXPECT_EQ(edit->Cell("Units").toString(), "m2");
    EXPECT_EQ(DimRows("A.3").size(), 2);
    EXPECT_TRUE(edit->MeasuredItemCopied());

    s.Expect("Are you sure you want to delete calcs and rates for this item?", ui::vbYes);
    EXPECT_TRUE(edit->Type("Units", ""));
    EXPECT_TRUE(DimRows("A.3").isEmpty());
    EXPECT_TRUE(RateRows("A.3").isEmpty());
    EXPECT_EQ(Query("SELECT Units, Quantity, [Actual Quantity], [Net Rate], NetRateVal, [Gross Rate] FROM "
                    "tblMainData WHERE ItemID = ?",
                    {Id("A.3")}),
              QStringList({"<null>|<null>|<null>|<null>|0|<null>"}));
    EXPECT_FALSE(edit->MeasuredItemCopied());
    EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(EditTest, PrimaryCodeIsUpperCasedWithItsLevelAndKeptForTheLevel) {
    Item("A.10", 2, "Wall", "1", "m2", "1");
    Open();
    At("A.10");
    ui::ScriptedAnswers none;
    AutoLevelFromCodeSetting = true;
    ASSERT_TRUE(edit->Type("Primary Code", "c.1"));
    EXPECT_EQ(Stored("C.1", "Level"), "1");
    ASSERT_TRUE(edit->Type("Primary Code", "c.1.2"));
    EXPECT_EQ(Stored("C.1.2", "Level"), "2");
    EXPECT_EQ(edit->BillCodes()[2], "C.1.2");
    EXPECT_EQ(edit->BillCodes()[1], "C.1");

    AutoLevelFromCodeSetting = false;
    ASSERT_TRUE(edit->Type("Primary Code", "d'4.5"));
    EXPECT_EQ(Stored("D'4.5", "Level"), "2"); // the option is off: the level stays
    EXPECT_EQ(edit->BillCodes()[2], "D'4.5");
}

TEST_F(EditTest, DescriptionTakesTheAutoCorrectPairs) {
    Item("A.10", 2, "Wall", "1", "m2", "1");
    Open();
    AutoCorrectList[0] = {"teh", "the"};
    AutoCorrectList[1] = {"bwk", "brickwork"};
    At("A.10");
    ui::ScriptedAnswers none;
    ASSERT_TRUE(edit->Type("Description", "teh bwk in teh wall"));
    EXPECT_EQ(Stored("A.10", "Description"), "the brickwork in teh wall"); // the first of each only
}

TEST_F(EditTest, PercentValueAndMeasuredQuantity) {
    Item("A.1", 2, "Area", "200", "m2", "4");
    Item("A.2", 2, "Percent", "200", "%", "4");
    Item("A.3", 2, "No rate", "10", "m2", "");
    Run({"UPDATE tblMainData SET [Measured Quantity] = '7'"});
    Open();
    ui::ScriptedAnswers none;
    At("A.1");
    ASSERT_TRUE(edit->Type("Percent", "10"));
    EXPECT_EQ(Stored("A.1", "Measured Quantity"), "20");
    ASSERT_TRUE(edit->Type("Value", "100")); // 100 / 4
    EXPECT_EQ(Stored("A.1", "Measured Quantity"), "25.00");
    ASSERT_TRUE(edit->Type("Measured Quantity", "50"));
    EXPECT_EQ(Stored("A.1", "Measured Quantity"), "50");

    At("A.2");
    EXPECT_FALSE(edit->Type("Percent", "10"));
    EXPECT_FALSE(edit->Type("Measured Quantity", "10"));
    EXPECT_TRUE(edit->Type("Value", "100")); // "%" is allowed here
    At("A.3");
    EXPECT_TRUE(edit->Type("Value", "100")); // NetRateVal empty: the measured quantity stays
    EXPECT_EQ(Stored("A.3", "Measured Quantity"), "7");
}

TEST_F(EditTest, RowsWrittenWhileTheBillIsBusyLeaveTheTotalAlone) {
    Item("A.10", 2, "Wall", "10", "m2", "1");
    Open();
    At("A.10");
    ui::ScriptedAnswers none;
    EXPECT_EQ(bill->NetTotalText(), "£10.00");
    bill->Data().blnBusy = true;
    ASSERT_TRUE(edit->Type("Net Rate", "2"));
    EXPECT_EQ(bill->NetTotalText(), "£10.00");
    bill->Data().blnBusy = false;
    ASSERT_TRUE(edit->Type("Net Rate", "3"));
    EXPECT_EQ(bill->NetTotalText(), "£30.00");
}

TEST_F(EditTest, WithADecimalCommaNumbersAreReadInTheUsersFormatAndStoredAsNumbers) {
    vb::SetNumberSeparators(',', '.');
    Item("A.10", 2, "Wall", "10", "m2", "");
    Item("A.20", 2, "Share", "10", "%", "");
    Item("A.30", 2, "Steel", "2.5", "t", "");
    Open();
    ui::ScriptedAnswers s;
    At("A.10");
    ASSERT_TRUE(edit->Type("Net Rate", "12,5"));
    EXPECT_EQ(Stored("A.10", "Net Rate"), "12,50");
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "12.5");
    EXPECT_EQ(RateRows("A.10"), QStringList({"Plugged - A.10 |12.5"}));
    ASSERT_TRUE(edit->Type("Net Total", "25"));
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "2.5");
    EXPECT_EQ(Stored("A.10", "Net Rate"), "2,5");

    At("A.20"); // no dimension rows: no question
    ASSERT_TRUE(edit->Type("Quantity", "12,5"));
    EXPECT_EQ(Stored("A.20", "Quantity"), "12,50");
    EXPECT_EQ(Stored("A.20", "Actual Quantity"), "0,125");
    EXPECT_EQ(DimRows("A.20"), QStringList({"1|1|1|12,5|12.5|1"}));

    At("A.30"); // a quantity stored by a machine that writes ".", only passed through: kept as it is
    ASSERT_TRUE(edit->MoveTo(Id("A.10")));
    EXPECT_EQ(Stored("A.30", "Quantity"), "2.5");
    EXPECT_TRUE(DimRows("A.30").isEmpty());
}

} // namespace
