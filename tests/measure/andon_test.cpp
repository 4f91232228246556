// Anding on from another item, constants filled down a column and steel factors, without their windows.
#include "MeasureFixture.h"

#include "db/clsDBManagement.h"
#include "measure/AndOn.h"
#include "measure/Constants.h"
#include "measure/SteelLibrary.h"
#include "platform/ui/ScriptedAnswers.h"

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Cancel on this question ends the run, No keeps the target's rows and adds after them, Yes
// removes them first so that numbering starts again at 1.
const QString kDelete = "Delete existing calculations?";

class AndOnTest : public MeasureTest {
protected:
    // Target T1 (its unit given) with one row numbered 2.5; source S1 ("m3") with rows 1 and 2.
    void Items(const QString& targetUnits = "m3") {
        // The fractional number shows where copies are put: they follow the target's last row in
        // steps of one, 2.5 giving 3.5 and 4.5.
        Item("T1", targetUnits, "", {{2.5, "4", 4, 1, 1, 1}});
        // The first row's stored value, 1, disagrees with its text 2*3 on purpose: a copy must
        // come out with 6, so a stale value carried over would show.
        Item("S1", "m3", "", {{1, "2*3", 1, 2, 3, 4}, {2, "5", 5, 6, 7, 8}});
        // Only S1's first row is numbered 1, T1's being 2.5, so the number alone picks it. The
        // doubled quotes are SQL escapes; the stored text is O'Neill's wall.
        Run("UPDATE tblCalculations SET Notes1 = 'O''Neill''s wall' WHERE OrderNo = 1");
        // An item without units is a heading, refused both as source and as target.
        Item("H1", "");
        Item("Q1", "m3", "12.5"); // a typed quantity, no rows
    }
    // Searches a clone, which has a cursor of its own, so the bill's current record stays on the
    // item Arrive chose.
    AndOnItem ItemOf(const QString& code) {
        const jet::RecordsetPtr rs = bill->cData()->Clone();
        EXPECT_TRUE(rs->FindValue("Primary Code", code) && !rs->Eof());
        return {rs->Value("ItemID").toInt(), code, rs->Value("Units").toString()};
    }
    // Returns the number of rows added, 0 when refused or cancelled. The target should be the item
    // the sheet was last loaded with by Arrive.
    int Copy(const QString& source, const AndOnChoice& choice, const QString& target = "T1") {
        return AndOn(*sheet, bill->conData()).Run(ItemOf(target), ItemOf(source), choice);
    }
    // OrderNo|TimesIn|TimesInVal|A|B|C|Link|LinkType|LinkCode|Notes1 of an item's rows.
    QStringList Linked(const QString& code) {
        return Rows(
            "SELECT c.OrderNo, c.TimesIn, c.TimesInVal, c.A, c.B, c.C, c.Link, c.LinkType, c.LinkCode, "
            "c.Notes1 FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = m.ItemID WHERE "
            "m.[Primary Code] = '" +
            code + "' ORDER BY c.OrderNo");
    }
    // The database gives out DimID, so a test looks up the value expected in a Link instead of
    // writing it down. Empty if the item has no such row.
    QString DimIdOf(const QString& code, double orderNo) {
        return Rows("SELECT c.DimID FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = m.ItemID "
                    "WHERE m.[Primary Code] = '" +
                    code + "' AND c.OrderNo = " + QString::number(orderNo))
            .value(0);
    }
};

// Cancel on the question (Esc answers it so) runs nothing: the target keeps its own rows alone.
TEST_F(AndOnTest, CancelOnTheDeleteQuestionAddsNothing) {
    Items();
    Open();
    Arrive("T1");
    const QStringList before = Linked("T1");
    ui::ScriptedAnswers answers;
    answers.Expect(kDelete, ui::vbCancel);
    EXPECT_EQ(Copy("S1", {}), 0);
    // Nothing remaining proves the question was really asked; a run that stopped earlier would
    // also return 0.
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Linked("T1"), before);
}

TEST_F(AndOnTest, TheDefaultsCopyTheRowsUnlinkedAfterTheTargetsOwn) {
    Items();
    Open();
    Arrive("T1");
    ui::ScriptedAnswers answers;
    answers.Expect(kDelete, ui::vbNo);
    EXPECT_EQ(Copy("S1", {}), 2);
    // Unlinked copies carry Link -1, LinkType XXXX and no LinkCode, while the target's own row
    // keeps all three empty.
    EXPECT_EQ(Linked("T1"), QStringList({"2.5|4|4|1|1|1||||", "3.5|2*3|6|2|3|4|-1|XXXX||O'Neill's wall",
                                         "4.5|5|5|6|7|8|-1|XXXX||"}));
    // Without linking, the source rows must stay unmarked too.
    EXPECT_EQ(Rows("SELECT LinkType FROM tblCalculations WHERE LinkCode = 'Source Value'"), QStringList());
}

TEST_F(AndOnTest, ChosenColumnsLinkedMarkTheSourceRows) {
    Items();
    Open();
    Arrive("T1");
    AndOnChoice choice;
    // The index is the target's column (0 for A, 1 for B, 2 for C) and the value is the source
    // column it takes. Source row 1 holds 2, 3, 4, so the target gets A = 4 from C, B = 1 since
    // nothing is taken, and C = 2 from A.
    choice.to[0] = AndOnFrom::C;
    choice.to[1] = AndOnFrom::None;
    choice.to[2] = AndOnFrom::A;
    choice.link = true;
    ui::ScriptedAnswers answers;
    answers.Expect(kDelete, ui::vbYes);
    EXPECT_EQ(Copy("S1", choice), 2);
    // The first three letters of CXAD name the source columns for A, B and C, X standing for none.
    // Link holds the DimID of the source row. Numbers start at 1 because Yes removed row 2.5.
    EXPECT_EQ(Linked("T1"), QStringList({"1|2*3|6|4|1|2|" + DimIdOf("S1", 1) + "|CXAD|S1|O'Neill's wall",
                                         "2|5|5|8|1|6|" + DimIdOf("S1", 2) + "|CXAD|S1|"}));
    // The X in second place of SXSS falls on B, which here neither gives nor takes a value.
    EXPECT_EQ(Rows("SELECT LinkType, LinkCode FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = "
                   "m.ItemID WHERE m.[Primary Code] = 'S1'"),
              QStringList({"SXSS|Source Value", "SXSS|Source Value"}));
}

TEST_F(AndOnTest, ChangeSignAndUnitsOfFewerDimensions) {
    Items("m");
    Open();
    Arrive("T1");
    AndOnChoice choice;
    choice.timesIn = false;
    choice.changeSign = true;
    choice.link = true;
    ui::ScriptedAnswers answers;
    answers.Expect(kDelete, ui::vbYes);
    EXPECT_EQ(Copy("S1", choice), 2);
    const QStringList rows = Linked("T1");
    ASSERT_EQ(rows.size(), 2);
    // A Times In that is not copied counts as 1, and the change of sign wraps it as -1 * (1),
    // worth -1. The unit m uses A alone, so A is 2 and B and C are set to 1.
    EXPECT_TRUE(rows[0].startsWith("1|-1 * (1)|-1|2|1|1|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains("|AXXQ|S1|")) << rows[0].toStdString();
    // The marks follow the options alone, also those of the frames the unit does not use.
    EXPECT_EQ(Rows("SELECT DISTINCT LinkType FROM tblCalculations WHERE LinkCode = 'Source Value'"),
              QStringList{"SSSS"});
}

TEST_F(AndOnTest, RefusalsAndTheLinkQuestionChangeNothing) {
    Items();
    Open();
    Arrive("T1");
    // T1 has one row here and S1 two, so entry 0 is T1's and the rest, taken by mid(1) below, are
    // S1's.
    const QStringList before = Linked("T1") + Linked("S1");
    const struct {
        const char* source;
        const char* message;
    } refusals[] = {
        {"", "Select a bill item to andon from"},
        {"T1", "Cannot And-On an item to itself!"},
        {"H1", "Must and-on from an item with units"},
        {"Q1", "The item Q1 has no dimension rows (its quantity was typed): there is nothing to add."}};
    for (const auto& r : refusals) {
        ui::ScriptedAnswers answers;
        answers.Expect(r.message, ui::vbOK);
        // The empty code stands for no selection and gives a default item, since ItemOf would fail
        // to find it.
        const AndOnItem source = *r.source ? ItemOf(r.source) : AndOnItem{};
        EXPECT_EQ(AndOn(*sheet, bill->conData()).Run(ItemOf("T1"), source, {}), 0) << r.message;
    }
    {
        // A heading (no units) never takes rows.
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid item selected - edit cancelled", ui::vbOK);
        EXPECT_EQ(AndOn(*sheet, bill->conData()).Run(ItemOf("H1"), ItemOf("S1"), {}), 0);
        EXPECT_EQ(Linked("H1"), QStringList());
    }
    // Run writes through its own connection while the project is open; only T1 has a row 2.5.
    Run("UPDATE tblCalculations SET LinkType = 'ABCD', Link = 9 WHERE OrderNo = 2.5");
    // The sheet's recordset was filled before that update, so it is read again to take in the
    // link.
    sheet->cCalcs->Requery();
    AndOnChoice linked;
    linked.link = true;
    {
        ui::ScriptedAnswers answers;
        answers.Expect("This calculation is already linked. Do you want to break this link?", ui::vbNo);
        EXPECT_EQ(Copy("S1", linked), 0);
    }
    // Declining must come before the source is marked: its rows still have no link fields.
    EXPECT_EQ(Linked("S1"), before.mid(1));
    ui::ScriptedAnswers answers;
    // The order matters: the link question comes first, and only after Yes to it the one about
    // deleting.
    answers.Expect("already linked", ui::vbYes).Expect(kDelete, ui::vbNo);
    EXPECT_EQ(Copy("S1", linked), 2);
}

TEST_F(AndOnTest, QuotesInTextsAreStoredAsTyped) {
    Item("T1", "m3");
    Item("S'1", "m3", "", {{1, "2", 2, 1, 1, 1}});
    Open();
    Arrive("T1");
    // Written after the opening, whose check of the rows would report the Times In.
    ASSERT_EQ(bill->conData()->Execute("UPDATE tblCalculations SET TimesIn = '2''', Notes1 = 'it''s'"), 0);
    AndOnChoice linked;
    linked.link = true;
    ui::ScriptedAnswers answers;
    answers.Expect(kDelete, ui::vbYes).Expect("", ui::vbOK); // the evaluator's message about 2'
    EXPECT_EQ(Copy("S'1", linked), 1);
    // Linking marked the source row with 'Source Value', so this filter leaves just the copy. Its
    // Times In is kept as text even though it could not be evaluated.
    EXPECT_EQ(Rows("SELECT TimesIn, LinkCode, Notes1 FROM tblCalculations WHERE LinkCode <> 'Source Value'"),
              QStringList{"2'|S'1|it's"});
}

class ConstantTest : public MeasureTest {};

TEST_F(ConstantTest, FillsTheColumnFromTheCurrentRowDown) {
    QList<Row> rows;
    for (int i = 1; i <= 4; ++i)
        rows << Row{double(i), "1", 1, 1, 1, 1};
    Item("A1", "m3", "", rows);
    Open();
    Arrive("A1");
    Current(3);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid value entered", ui::vbOK);
        // Text that is no number is refused before the confirming question is put.
        EXPECT_EQ(AddConstant(*sheet, "TimesIn", "x"), ConstantResult::Refused);
        answers.Expect("2 will be added to TimesIn below the current row. OK?", ui::vbNo);
        EXPECT_EQ(AddConstant(*sheet, "TimesIn", "2"), ConstantResult::Declined);
    }
    EXPECT_EQ(DimRows("A1").join(','), "1|1|1|1|1|1,2|1|1|1|1|1,3|1|1|1|1|1,4|1|1|1|1|1");
    // Cleared so that the check at the end sees a change made by the constants, not by loading the
    // sheet.
    DimsChanged = false;
    ui::ScriptedAnswers answers;
    answers.Expect("2 will be added", ui::vbYes).Expect("0.15 will be added to C", ui::vbYes);
    // The constant replaces what is there, it is not summed: Times In goes from 1 to 2 in row 3,
    // the current one, and in row 4.
    EXPECT_EQ(AddConstant(*sheet, "TimesIn", "2"), ConstantResult::Written);
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 3) << "the current row stays";
    Current(4);
    EXPECT_EQ(AddConstant(*sheet, "C", "0.15"), ConstantResult::Written);
    EXPECT_EQ(DimRows("A1").join(','), "1|1|1|1|1|1,2|1|1|1|1|1,3|2|2|1|1|1,4|2|2|1|1|0.15");
    // Rows 1 and 2 give 1 each, row 3 gives 2, and row 4 gives 2 * 0.15 = 0.3, together 4.3.
    EXPECT_EQ(sheet->StatusText1, "Item Total = 4.300");
    EXPECT_TRUE(DimsChanged);
}

TEST_F(ConstantTest, WithoutACurrentRowItIsRefusedBeforeTheQuestion) {
    Item("A1", "m3", "", {{1, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    sheet->cCalcs->MoveLast();
    // One step past the last row leaves the recordset at its end, with no current row.
    sheet->cCalcs->MoveNext();
    ui::ScriptedAnswers answers;
    answers.Expect("There is no current dimension row, so nothing was added", ui::vbOK);
    EXPECT_EQ(AddConstant(*sheet, "A", "3"), ConstantResult::Refused);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|1|1|1"});
}

// The sixteenths are exact in binary, so they are true ties: 0.8125 goes down to the even 0.812,
// but 0.1875 goes up to 0.188. The other two factors round to the nearest as usual.
TEST(SteelTimesInTest, ThreePlacesHalvesToEven) {
    const struct {
        double factor;
        const char* text;
    } cases[] = {
        {0.8125, "0.812"}, {0.3125, "0.312"}, {3.14159, "3.142"}, {0.1875, "0.188"}, {2.4667, "2.467"}};
    for (const auto& c : cases)
        EXPECT_EQ(SteelTimesIn(c.factor), c.text) << c.factor;
}

class SteelTest : public MeasureTest {
protected:
    void Ship() {
        ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/bin/steel01.dvl", ConfigFolder + "steel01.dvl"));
        // QFile::copy carries the permissions over, so a read-only original would leave a library
        // that cannot be written.
        QFile(ConfigFolder + "steel01.dvl").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
};

TEST_F(SteelTest, TheShippedTableIsListedByCodeAndBackedUp) {
    Ship();
    SteelLibrary library;
    ASSERT_TRUE(library.Open(ConfigFolder));
    QStringList codes;
    // This walks the library's own recordset to its end; the field name read further down needs no
    // current row.
    for (const jet::RecordsetPtr& rs = library.rsSteel; !rs->Eof(); rs->MoveNext())
        codes << rs->Value("PrimaryCode").toString();
    EXPECT_EQ(codes.size(), 9);
    EXPECT_EQ(codes.first(), "R06");
    EXPECT_EQ(codes.last(), "R40");
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(library.rsSteel->FieldName(0), "ItemID") << "the key column the list hides";
    // Opening the library is what leaves this copy in the data folder.
    EXPECT_TRUE(QFile::exists(DataFolder + "Backups/steel01_backup.dvl"));
}

TEST_F(SteelTest, AMissingTableSaysSo) {
    SteelLibrary library;
    ui::ScriptedAnswers answers;
    answers.Expect("Connection to steel library failed", ui::vbOK);
    EXPECT_FALSE(library.Open(ConfigFolder));
}

// An empty file or a description library in the steel table's place is refused for what it is and left as
// it was: no engine's words, no question whether to quit, nothing written into it.
TEST_F(SteelTest, AFileThatIsNoSteelTableIsRefusedForWhatItIs) {
    const QString path = ConfigFolder + "steel01.dvl";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"empty", [&] { QFile(path).open(QIODevice::WriteOnly); }, " is empty: it holds 0 of"},
        {"a description library",
         [&] { ASSERT_EQ(clsDBManagement().CreateDescLibrary(path, clsDBManagement::Existing::Replace), 0); },
         " is a description library, not the steel table."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        // An ASSERT inside the lambda returns from the lambda only; this wrapper ends the test if
        // the file could not be made.
        ASSERT_NO_FATAL_FAILURE(c.make());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        SteelLibrary library;
        ui::ScriptedAnswers answers;
        answers.Expect(path + c.said, ui::vbOK);
        EXPECT_FALSE(library.Open(ConfigFolder));
        // One logged message means that no second question, such as whether to quit, followed the
        // refusal.
        EXPECT_EQ(answers.Log().size(), 1);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

TEST_F(SteelTest, AndOnWritesTheCurrentRowOnly) {
    Item("A1", "t", "", {{1, "1", 1, 5, 1, 1}, {2, "1", 1, 2, 1, 1}});
    Open();
    Arrive("A1");
    Current(2);
    EXPECT_TRUE(SteelAndOn(*sheet, 0.8125, "Bar"));
    // The value stored is the rounded 0.812, matching the text, not the factor 0.8125. Row 1 keeps
    // its Times In and empty note.
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, Notes1 FROM tblCalculations ORDER BY OrderNo"),
              QStringList({"1|1|", "0.812|0.812|Bar"}));
    EXPECT_TRUE(DimsChanged);
    // Row 2 is the last, so this moves past the end.
    sheet->cCalcs->MoveNext();
    EXPECT_FALSE(SteelAndOn(*sheet, 1, "x")) << "no current row";
}

} // namespace
