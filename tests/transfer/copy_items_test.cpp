// Copying bill items within the bill without the windows: the code steps, re-basing in a multiple copy, the
// rate lines and dimension rows that go with a copy, and the items left out (whole) with a warning.
#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "transfer/clsCopyItem.h"

#include <memory>
#include <sqlite3.h>
#include <string_view>

namespace {

// "Copy Items" answered OK (or Cancel), with boxes set as a person would; the warnings kept.
class FakeCopyUi : public CopyItemsUi {
public:
    bool ok = true;
    std::optional<CopyTargets> targets; // what the person leaves in the boxes (unchanged when not set)
    QString message;
    QStringList warnings;

    bool ConfirmCopy(const QString& m, CopyTargets& t, const QVariant&, const jet::ConnectionPtr&) override {
        message = m;
        if (targets) t = *targets;
        return ok;
    }
    void ShowWarnings(const QStringList& lines) override { warnings += lines; }
};

class CopyItemsTest : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        CopyRogueSetting = 1;
        CopyDimsFlag = 0;
        CopyRatesFlag = 0;
    }
    void TearDown() override {
        clsCopyItem& copier = ItemCopier();
        copier = clsCopyItem();
        if (bill) bill->Close();
        bill.reset();
        CurrentDescLibPath.clear();
        CopyRogueSetting = 0;
        CopyDimsFlag = 0;
        CopyRatesFlag = 0;
        BillTest::TearDown();
    }

    // Adds items as "code|level|description" (units "m" below level 0).
    void Items(const QStringList& items) {
        for (const QString& item : items) {
            const QStringList f = item.split('|');
            Item(f[0], f[1].toInt(), f.value(2, "Item " + f[0]), "", f[1] == "0" ? "" : "m");
        }
    }
    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
        clsCopyItem& copier = ItemCopier();
        copier.rs = bill->cData();
        copier.RsClone = bill->RsClone();
        copier.Ui = &ui;
        ASSERT_EQ(copier.LoadCodes(), 0);
    }
    jet::RecordsetPtr::element_type& Data() { return *bill->cData(); }
    qint64 Mark(const QString& code) {
        Data().MoveFirst();
        EXPECT_TRUE(Data().FindValue("Primary Code", code)) << code.toStdString();
        return Data().GetBookmark();
    }
    // Copies the item `code`, or with two or more codes those rows selected in that order.
    int Copy(const QStringList& codes) {
        clsCopyItem& copier = ItemCopier();
        copier.Selection.clear();
        for (const QString& code : codes)
            if (codes.size() > 1) copier.Selection << Mark(code);
        Mark(codes.first());
        return copier.CopyMain();
    }
    std::string Made() {
        QStringList out;
        for (const CopyMade& c : ItemCopier().Copies())
            out << c.source + " -> " + c.code;
        return Lines(out);
    }
    // The rows of a query, one a line, so that a failure prints them readably.
    std::string Table(const QString& sql) { return Lines(Rows(sql)); }
    static std::string Lines(const QStringList& lines) { return lines.join('\n').toStdString(); }

    std::unique_ptr<HeadlessBillOpen> bill;
    FakeCopyUi ui;
};

// ---- Codes ----

TEST_F(CopyItemsTest, NumericStepsFindTheFirstFreeCode) {
    Items({"C.030|2", "c.035|2", "A.010|2", "A.015|2", "A.012|2", "A.011|2", "A.013|2", "A.014|2", "B.10|2",
           "B.12|2", "B.11|2", "B.13|2", "B.14|2"});
    Open();
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"C.030", "C.032"},  // C.035 taken, whatever its case
        {"A.010", "A.020"},  // 5, 2, 1, 3, 4 taken: the next pass
        {"D.20", "D.22"},    // two digits: 2, 1, 3, 4
        {"B.10", ""},        // all four taken
        {"A.098", "A.103"},  // three digits grow past 100
        {"A.996", "A.1001"}, // and keep every digit
        {"A.98", "A.98"},    // a two-digit group that cannot grow
        {"A.1234", ""},      // four digits: no candidate
        {"E.5", "E.502"},    // one digit: the code followed by 02
        {"D20", "D22"},      // no dot: the first character stands for it
        {"A", "A"},          // one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemCopier().Add2Code(c.code), c.expected) << c.code;
}

TEST_F(CopyItemsTest, LetterPairsAndRebasing) {
    Items({"K.010BD|2", "A.010.020BB|3", "A.010.020BD|3"});
    Open();
    clsCopyItem& copier = ItemCopier();
    EXPECT_EQ(copier.Add_double_letter("H.040"), "H.040BB");
    EXPECT_EQ(copier.Add_double_letter("K.010BD"), "K.010BF"); // from BD on, looked up from the first row
    EXPECT_EQ(copier.Add_double_letter("A.010.020"), "A.010.020BF");
    EXPECT_EQ(copier.Add_double_letter("A"), "A");
    EXPECT_EQ(RebaseCode("A.015", "A.010.020"), "A.015.020");
    EXPECT_EQ(RebaseCode("A.015", "A.020"), "A.015");
    EXPECT_EQ(RebaseCode("A.015", "A.1"), "A.1");
}

TEST_F(CopyItemsTest, EveryLetterPairTakenLeavesTheItemOut) {
    QStringList items{"Z.010|2"};
    for (const char a : std::string_view("BDFHJLNPRTVXZ"))
        for (const char b : std::string_view("BDFHJLNPRTVXZ"))
            items << QString("Z.010%1%2|2").arg(a).arg(b);
    Items(items);
    Open();
    EXPECT_EQ(ItemCopier().Add_double_letter("Z.010"), "");
    EXPECT_EQ(Copy({"Z.010BB"}), 0);
    EXPECT_EQ(ui.warnings, QStringList{"Z.010BB was not copied: no free code was found next to its own"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData").value(0), QString::number(items.size()));
}

// ---- Copies ----

TEST_F(CopyItemsTest, MultipleCopyRebasesUnderTheLastCode) {
    Items({"P|0|Heading", "P.020|2|Parent", "P.020.010|3|Child", "P.030|2|Sibling"});
    Open();
    EXPECT_EQ(Copy({"P.020", "P.020.010"}), 0);
    EXPECT_EQ(ui.message, "Do you want to copy the selected items");
    EXPECT_EQ(Made(), Lines(QStringList({"P.020 -> P.025", "P.020.010 -> P.025.015"})));
    EXPECT_EQ(Table("SELECT [Primary Code], [Level], Description FROM tblMainData WHERE ItemID > 4"),
              Lines(QStringList({"P.025|2|Parent", "P.025.015|3|Child"})));
    EXPECT_TRUE(ui.warnings.isEmpty());
    // The bill's current row is where it was.
    EXPECT_EQ(Data().Value("Primary Code").toString(), "P.020");

    // The next multiple copy goes on under the last code; a code shorter than it and a heading keep theirs.
    EXPECT_EQ(Copy({"P.020.010", "P.030", "P"}), 0);
    EXPECT_EQ(Made(), Lines(QStringList({"P.020.010 -> P.025.020", "P.030 -> P.035", "P -> P"})));

    // A copy of one item starts afresh.
    EXPECT_EQ(Copy({"P.020.010"}), 0);
    EXPECT_EQ(ui.message, "Do you want to copy \r\nChild");
    EXPECT_EQ(Made(), Lines(QStringList{"P.020.010 -> P.020.015"}));
    EXPECT_EQ(ItemCopier().pCode(), "P.020.015");
    EXPECT_EQ(ItemCopier().mvarID, 10);
}

TEST_F(CopyItemsTest, SiblingIsRebasedBesideTheLastCopy) {
    Items({"A.010|2", "A.020|2"});
    Open();
    EXPECT_EQ(Copy({"A.010", "A.020"}), 0);
    EXPECT_EQ(Made(), Lines(QStringList({"A.010 -> A.015", "A.020 -> A.017"})));
}

TEST_F(CopyItemsTest, KeepCodesAndTargetValues) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Element, Location, [Group], "
         "Bill, Plot) VALUES ('A.010', 2, 'O''Neill~Main', 'm', 'E1~Own', 'L1~Own', 'G1~Own', 'B1~Own', "
         "'P1~Own')"});
    Open();
    CopyRogueSetting = 0;
    ui.targets = CopyTargets{"E2~Smith's yard", kAsOriginal, "G2~New", kAsOriginal, ""};
    EXPECT_EQ(Copy({"A.010"}), 0);
    EXPECT_EQ(Table("SELECT [Primary Code], Description, Element, Location, [Group], Bill, Plot, [Secondary "
                    "Code] FROM tblMainData WHERE ItemID = 2"),
              Lines(QStringList{"A.010|O'Neill~Main|E2~Smith's yard|L1~Own|G2~New|B1~Own||"}));
}

TEST_F(CopyItemsTest, DimsAndRatesGoWithTheCopy) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual Quantity], "
         "[Net Rate], NetRateVal, [Gross Rate]) VALUES ('A.010', 2, 'Measured', '%', '12.5', '0.125', "
         "'10.00', 10, '12.00')",
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES (1, 2, 3, Null, "
         "'1', 1, 7)",
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo, Link, LinkCode, "
         "LinkType, LinkA, LinkB, LinkC, LinkD) VALUES (1, 1, 1, 1, '2', 2, 3, 40, 'B.010', 'AXXT', 41, 0, "
         "0, 43)",
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES (1, 0.5, 1, 1, "
         "Null, Null, 9)",
         "INSERT INTO tblRates (BillID, ResID, Cat1, Description, ReqQuantity, Units, BuyRate, SupplyQuant, "
         "Waste, Adjust, Composite, Profits, Discount, CostCode, Comments) VALUES (1, 5, 'Labour', "
         "'Bricklayer''s mate', 2, 'hr', 5, 1, Null, 0, False, 20, 10, 'L1', Null)"});
    Open();
    CopyDimsFlag = 1;
    CopyRatesFlag = 1;
    EXPECT_EQ(Copy({"A.010"}), 0);
    EXPECT_EQ(Made(), Lines(QStringList{"A.010 -> A.015"}));
    // The copy's quantities are the source's (as the calculation check left them when the bill opened).
    const QString quantities = "SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = ";
    EXPECT_EQ(Table(quantities + "2"), Table(quantities + "1"));
    EXPECT_EQ(Table("SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData WHERE ItemID = 2"),
              "10.00|10|10");
    // The sheet's order, numbered afresh, with the links; a Null becomes 1 (the check on opening the bill
    // gave the last row's TimesInVal a 0).
    EXPECT_EQ(Table("SELECT A, B, C, TimesIn, TimesInVal, OrderNo, Link, LinkCode, LinkType, LinkA, LinkB, "
                    "LinkC, LinkD FROM tblCalculations WHERE ItemID = 2 ORDER BY DimID"),
              Lines(QStringList({"1|1|1|2|2|1|40|B.010|AXXT|41|0|0|43",
                                 "2|3|1|1|1|2|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                                 "0.5|1|1|1|0|3|<null>|<null>|<null>|<null>|<null>|<null>|<null>"})));
    EXPECT_EQ(Table("SELECT ResID, Cat1, Description, ReqQuantity, Units, BuyRate, SupplyQuant, Waste, "
                    "Profits, Discount, CostCode, Comments FROM tblRates WHERE BillID = 2"),
              Lines(QStringList{"5|Labour|Bricklayer's mate|2|hr|5|1|<null>|0|0|L1|"}));
}

TEST_F(CopyItemsTest, WithoutTheBoxesOnlyTheItemIsCopied) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Net Rate]) VALUES "
         "('A.010', 2, 'Measured', 'm', '0', '10.00')",
         "INSERT INTO tblCalculations (ItemID, A, TimesIn, TimesInVal, OrderNo) VALUES (1, 0, '1', 1, 1)",
         "INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, SupplyQuant) VALUES (1, 5, 1, 1, 1)"});
    Open();
    CopyRatesFlag = 0;
    CopyDimsFlag = 1; // a quantity of "0" copies no rows
    EXPECT_EQ(Copy({"A.010"}), 0);
    EXPECT_EQ(Table("SELECT Quantity, [Net Rate] FROM tblMainData WHERE ItemID = 2"),
              Lines(QStringList{"<null>|<null>"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations WHERE ItemID = 2").value(0), "0");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRates WHERE BillID = 2").value(0), "0");
}

TEST_F(CopyItemsTest, CesmmCopiesKeepSecondaryCodesUnique) {
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, [Secondary Code]) VALUES "
         "('E4.020.030', 3, 'Measured', 'm', 'E423')",
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, [Secondary Code]) VALUES "
         "('E4.020', 2, 'No units', 'E42')"});
    CurrentDescLibPath = dir.file("CESMM.dvl");
    Open();
    EXPECT_EQ(Copy({"E4.020.030", "E4.020"}), 0);
    EXPECT_EQ(Table("SELECT [Primary Code], [Secondary Code] FROM tblMainData ORDER BY ItemID"),
              Lines(QStringList({"E4.020.030|E423.01", "E4.020|E42", "E4.020.035|E423.02", "E4.025|"})));
}

// ---- Items left out, and nothing to do ----

TEST_F(CopyItemsTest, ItemsWithoutAFreeCodeAreLeftOutWithAWarning) {
    Items({"D.1234|2", "B.10|2", "B.12|2", "B.11|2", "B.13|2", "B.14|2", "C.010|2"});
    Open();
    EXPECT_EQ(Copy({"D.1234", "B.10", "C.010"}), 0);
    EXPECT_EQ(Made(), Lines(QStringList{"C.010 -> C.015"}));
    EXPECT_EQ(ui.warnings, QStringList({"D.1234 was not copied: no free code was found next to its own",
                                        "B.10 was not copied: no free code was found next to its own"}));
    EXPECT_EQ(
        Rows("SELECT COUNT(*) FROM tblMainData WHERE [Primary Code] = '' OR [Primary Code] IS NULL").value(0),
        "0");
}

TEST_F(CopyItemsTest, AFailingItemIsRolledBackAloneAndNamed) {
    Items({"A.010|2", "B.010|2", "C.010|2"});
    for (int id = 1; id <= 3; ++id)
        Run({QString("INSERT INTO tblCalculations (ItemID, A, TimesIn, TimesInVal, OrderNo) VALUES (%1, %2, "
                     "'1', 1, 1)")
                 .arg(id)
                 .arg(id == 2 ? 99 : 1),
             QString("UPDATE tblMainData SET Quantity = '1' WHERE ItemID = %1").arg(id)});
    Open();
    // The engine refuses the second item's dimension row: its item row was written already.
    ASSERT_EQ(sqlite3_exec(bill->conData()->Handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblCalculations WHEN NEW.A = 99 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CopyDimsFlag = 1;
    ui::ScriptedAnswers answers;
    answers.Expect("in procedure CopySingle in module clsCopyItem", ui::vbNo);
    EXPECT_EQ(Copy({"A.010", "B.010", "C.010"}), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Made(), Lines(QStringList({"A.010 -> A.015", "C.010 -> C.015"})));
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_TRUE(ui.warnings[0].startsWith("B.010 was not copied: ")) << ui.warnings[0].toStdString();
    EXPECT_EQ(Table("SELECT [Primary Code] FROM tblMainData WHERE ItemID > 3 ORDER BY ItemID"),
              Lines(QStringList({"A.015", "C.015"})));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations").value(0), "5");
}

TEST_F(CopyItemsTest, NothingToCopyAndCancelWriteNothing) {
    Open();
    ui::ScriptedAnswers answers;
    answers.Expect("Select an item to copy first!", ui::vbOK);
    EXPECT_EQ(ItemCopier().CopyMain(), 1);
    EXPECT_EQ(answers.Log().value(0).buttons, ui::vbExclamation);
    bill->Close();
    bill.reset();

    Items({"A.010|2"});
    Open();
    ui.ok = false;
    EXPECT_EQ(Copy({"A.010"}), 1);
    EXPECT_FALSE(ItemCopier().bOK);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData").value(0), "1");
}

} // namespace
