// The Excel bill import: the heading row's columns, the wizard's guesses, the rows written to the project,
// quotes, failures that leave the destination as it was, and the wizard driven offscreen.

#include "../calc/upgrade_fixture.h"
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "ExcelImportFixture.h"
#include "ZipBomb.h"
#include "calc/ItemAmount.h"
#include "db/clsDBManagement.h"
#include "import/ExcelColumnGuess.h"
#include "import/ExcelImportUnits.h"
#include "import/WorkbookTextNumber.h"
#include "import/clsImport.h"
#include "import/frmExcelImportMap.h"
#include "import_text.h"
#include "platform/excel/SheetViewer.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidgetItem>

namespace {

using excelfx::MakeBook;
using importfx::Lines;
using testsupport::RunDvtool;

// A column without a heading (a bill's unit column often has none) is listed by its letter, and the columns
// after it as well, up to the last that holds a value.
TEST(ExcelHeaders, ListsEveryColumnFromTheFirstUsedToTheLastUsed) {
    testsupport::TempDir dir;
    MakeBook(dir.file("h.xlsx"), [](excel::Worksheet& s) {
        s.Cells(2, 2).SetValue(QString("Ref"));
        s.Cells(2, 3).SetValue(QString("Item"));
        s.Cells(3, 4).SetValue(5.0); // D2 empty over a filled D3
        s.Cells(2, 6).SetValue(QString("after the gap"));
    });
    auto r = RunDvtool({"xl-headers", dir.file("h.xlsx"), "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "B: Ref|2, C: Item|3, D|4, E|5, F: after the gap|6\n");
    EXPECT_EQ(RunDvtool({"xl-headers", dir.file("h.xlsx"), "9"}).out, "B|2, C|3, D|4, E|5, F|6\n")
        << "a row without headings names the columns by their letters";
}

TEST(ExcelHeaders, GuessesReadTheHeadingsWords) {
    testsupport::TempDir dir;
    MakeBook(dir.file("g.xlsx"), [](excel::Worksheet& s) {
        const char* h[] = {"Bill No", "Description of work", "Quantity", "UOM", "Unit Rate"};
        for (int c = 0; c < 5; ++c)
            s.Cells(1, c + 1).SetValue(QString(h[c]));
    });
    const auto r = RunDvtool({"xl-guess", dir.file("g.xlsx"), "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Lines(r.out), QStringList({"Bill\tA: Bill No", "Section\tN/A", "Page\tN/A", "Item Ref\tN/A",
                                         "Description\tB: Description of work", "Quantity\tC: Quantity",
                                         "Units\tD: UOM", "Rate\tE: Unit Rate"}));
}

// Headings as real bills of quantities have them: each field takes the heading it prefers by whole words,
// an amount or total serves none.
TEST(ExcelHeaders, GuessesFromRealHeadings) {
    const struct {
        QStringList headings;
        std::array<int, 8> chosen; // Bill, Section, Page, Item Ref, Description, Quantity, Units, Rate
    } cases[] = {
        {{"S.No", "Description of Item", "Unit", "Qty", "Rate (Rs)", "Amount (Rs)"},
         {-1, -1, -1, 0, 1, 3, 2, 4}},
        {{"Item No", "Particulars", "Quantity", "UOM", "Unit Rate", "Total"}, {-1, -1, -1, 0, 1, 2, 3, 4}},
        {{"Ref", "Work", "Qty (Phase 1)", "Qty (Phase 2)", "Total Quantity", "Units", "Price", "Amount"},
         {-1, -1, -1, 0, 1, 4, 5, 6}},
        {{"Item", "Description", "Unit Rate", "Unit", "Qty"}, {-1, -1, -1, 0, 1, 4, 3, 2}},
        {{"Code", "Description", "Qty", "Unit", "Rate"}, {-1, -1, -1, 0, 1, 2, 3, 4}},
        {{"Sl. No.", "Item Description", "Quantity", "Total Qty", "U.O.M.", "Rate in Words", "Rate"},
         {-1, -1, -1, 0, 1, 2, 4, 6}},
        {{"Bill No", "Section", "Page No", "Item", "Description", "Quantity", "Unit", "Rate"},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {{"", "Notes", "Total Amount"}, {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuessFieldColumns(c.headings), c.chosen) << c.headings.join(" | ").toStdString();
}

// A field the user chose keeps its column while the column is listed (a column without a heading as well),
// and "N/A" chosen stays so; the other fields take the guess.
TEST(ExcelHeaders, TheUsersChoicesOutlastTheGuesses) {
    const QList<HeaderEntry> entries = {
        {"B: Item", 2, "Item"}, {"C: Description", 3, "Description"}, {"D: Qty", 4, "Qty"}, {"E", 5, ""},
        {"F: Rate", 6, "Rate"},
    };
    clsImport::FieldPicks picks;
    EXPECT_EQ(clsImport::ChooseColumns(entries, picks), (std::array<int, 8>{-1, -1, -1, 0, 1, 2, -1, 4}));
    picks[3] = 0; // Item Ref: N/A
    picks[6] = 5; // Units: the column without a heading
    picks[7] = 4; // Rate: another column than the guess
    picks[0] = 9; // Bill: a column no longer listed
    EXPECT_EQ(clsImport::ChooseColumns(entries, picks), (std::array<int, 8>{-1, -1, -1, -1, 1, 2, 3, 2}));
}

// A text cell reads as the number it shows: the user's separators first, then the other readings; a text
// that no reading takes whole is no number.
TEST(WorkbookTextNumbers, EachGroupingAndTheUsersSeparatorsFirst) {
    const struct {
        QChar decimal, group;
        const char* text;
        TextNumber kind;
        double value;
    } cases[] = {
        {'.', ',', "1,234.50", TextNumber::Number, 1234.5},
        {'.', ',', "1,500", TextNumber::Number, 1500},
        {'.', ',', "12,345,678", TextNumber::Number, 12345678},
        {'.', ',', "1.234,50", TextNumber::Number, 1234.5},
        {'.', ',', "-1 234,5", TextNumber::Number, -1234.5},
        {'.', ',', "1'234.5", TextNumber::Number, 1234.5},
        {'.', ',', " +2.5E-3 ", TextNumber::Number, 0.0025},
        {'.', ',', "1,5", TextNumber::Number, 1.5},
        {',', '.', "1,500", TextNumber::Number, 1.5},
        {',', '.', "1.500", TextNumber::Number, 1500},
        {',', '.', "1,234.50", TextNumber::Number, 1234.5},
        {'.', ',', "Incl", TextNumber::None, 0},
        {'.', ',', "", TextNumber::None, 0},
        {'.', ',', "12 m2", TextNumber::Number, 12},
        {'.', ',', "4.5 MT", TextNumber::Number, 4.5},
        {'.', ',', "402.9093 Cum", TextNumber::Number, 402.9093},
        {'.', ',', "Rs. 1,250", TextNumber::Number, 1250},
        {'.', ',', "Rs.1,23,456.50/-", TextNumber::Number, 123456.5},
        {'.', ',', "-\u20ac 25", TextNumber::Number, -25},
        {'.', ',', "50%", TextNumber::Number, 0.5},
        {'.', ',', "see item 4", TextNumber::None, 0},
        {'.', ',', "12.50 each", TextNumber::Number, 12.5},
        {'.', ',', "25 kg/m3", TextNumber::Number, 25},
        {'.', ',', "12 oz", TextNumber::Number, 12},
        {'.', ',', "@ Rs. 450/-", TextNumber::Number, 450},
        // Read only in part: the number the text starts with.
        {'.', ',', "2 x 3", TextNumber::Partly, 2},
        {'.', ',', "2x3", TextNumber::Partly, 2},
        {'.', ',', "  1 X 5 = 5NOS", TextNumber::Partly, 1},
        {'.', ',', "10/15", TextNumber::Partly, 10},
        {'.', ',', "12.5.3", TextNumber::Partly, 12.5},
        {'.', ',', "10-12 m", TextNumber::Partly, 10},
        {'.', ',', "1,234,5", TextNumber::Partly, 1234},
        {'.', ',', "1O", TextNumber::Partly, 1}, // the letter O
        {'.', ',', "1O0", TextNumber::Partly, 1},
        {'.', ',', "12abc34", TextNumber::Partly, 12},
        {'.', ',', "-\u00a32 x 3", TextNumber::Partly, -2},
        {'.', ',', "1.#INF", TextNumber::NotNumber, 0},
        {'.', ',', "-inf", TextNumber::NotNumber, 0},
        {'.', ',', "1e999", TextNumber::TooLarge, 0},
        {'.', ',', "-1,5e400", TextNumber::TooLarge, 0},
        {'.', ',', "\u00a325.00", TextNumber::Number, 25},
    };
    for (const auto& c : cases) {
        vb::SetNumberSeparators(c.decimal, c.group);
        double value = -1;
        EXPECT_EQ(ReadWorkbookTextNumber(QString::fromUtf8(c.text), &value), c.kind) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    vb::ResetNumberSeparators();
    // A cell as long as a cell may be, with digits all through it: no number (its digits run together are an
    // infinity), found so without trying every ending.
    double value = -1;
    EXPECT_EQ(ReadWorkbookTextNumber(QString("1 ").repeated(16000) + "a1", &value), TextNumber::NotNumber);
}

// A unit cell names a unit by a letter, a unit sign or a currency sign; placeholders, numbers in either
// locale's form, prices, punctuation and texts cut off inside brackets name none.
TEST(ExcelImportUnits, APlaceholderANumberOrPunctuationNamesNoUnit) {
    for (const char* unit : {"m2",     "M3",     "m\u00b2", "\u33a1", "%",        "No.",  "L.S.",
                             "kg/m3",  "(m2)",   "m (run)", "lin.m",  "\u00b0C",  "ml",   "\u043c2",
                             "\u5f0f", "\u00a3", "$",       "\u20ac", " \u00a3 ", "$/hr", "(\u20ac)"})
        EXPECT_TRUE(NamesAUnit(QString::fromUtf8(unit))) << unit;
    for (const char* unit :
         {"",    "  ",      "[unit]", "[Unit\u00e9]", "<unit>",      "{u}",    "11.625", "768.5825",
          "1,5", "1.234,5", "-3",     "1/2",          "=",           "-",      "...",    "'",
          "x(",  "m2)",     "(m2",    "[m2",          "\u00a325.00", "$ 1,250"})
        EXPECT_FALSE(NamesAUnit(QString::fromUtf8(unit))) << unit;
}

TEST(ExcelImport, ProposedProjectPathsReplaceTheWorkbooksExtension) {
    EXPECT_EQ(clsImport::ProposedProjectPath("/d/book.xlsx"), "/d/book.dvp");
    EXPECT_EQ(clsImport::ProposedProjectPath("/d/BOOK.XLS"), "/d/BOOK.dvp");
    EXPECT_EQ(clsImport::ProposedProjectPath("/d/a.xls.xlsx"), "/d/a.xls.dvp");
}

struct ExcelImportTest : ::testing::Test {
    testsupport::TempDir dir;
    // The copy of the configuration is left closed for the test driver (an open database is locked against
    // other programs); the tests that import in this process open it.
    ExcelImportTest() {
        upgradefx::UseConfig(dir.path() + "/Config/");
        upgradefx::ReleaseConfig();
    }
    void OpenConfigHere() { upgradefx::UseConfig(dir.path() + "/Config/"); }
    ~ExcelImportTest() override { upgradefx::ReleaseConfig(); }

    QStringList Rows(const QString& project, const QString& sql) {
        jet::ConnectionPtr con = jet::Connection::Create();
        EXPECT_EQ(con->Open(project), 0);
        return testsupport::Rows(con, sql);
    }
    testsupport::DvtoolResult Import(const QStringList& extra) {
        return RunDvtool(QStringList{"import-excel"} + extra +
                         QStringList{"config=" + dir.path() + "/Config/config.dvc"});
    }
    // In this process: the first sheet's description, quantity and units (columns 2 to 4) into `project`.
    static ImportOutcome ImportInProcess(const QString& book, const QString& project) {
        clsImport engine;
        engine.XLFilePath = book;
        engine.ProjectFilePath = project;
        engine.ExcelSelectColumnsStart(std::nullopt, 1);
        ImportColumns c;
        c.description = 2;
        c.quantity = 3;
        c.units = 4;
        c.section = c.page = c.itemRef = c.rate = 0;
        return engine.ExcelImport(c);
    }
};

TEST_F(ExcelImportTest, RowsCodesLevelsDimensionRowsAndProgress) {
    MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) {
        excelfx::BillSheet(s, 50);
        for (int c = 3; c <= 5; ++c) // a heading of the program's own workbook: no quantity, unit or rate
            s.Cells(40, c).SetValue(QVariant());
        s.Cells(40, 26).SetValue(QString("C.2"));
        s.Cells(45, 26).SetValue(QString("C.2.1"));
    });
    const auto r = Import({dir.file("b.xlsx"), dir.file("b.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = Lines(r.out);
    EXPECT_TRUE(out.contains("progress\t20\tImporting row 10 of 50...")) << r.out.toStdString();
    EXPECT_EQ(out.first(), "progress\t0\tCreating Project...");
    EXPECT_EQ(out.last(), "imported\t40") << "rows 2 to 40, then only row 45 with its own code";
    EXPECT_TRUE(out.contains("summary\tRows 41 to 44, 46 to 50 not imported: column Z holds the bill's own "
                             "codes and they have none."))
        << r.out.toStdString();
    const QString p = dir.file("b.dvp");
    EXPECT_EQ(Rows(p, "SELECT [Primary Code], Level, Units, Quantity, BillItem, Bill FROM tblMainData WHERE "
                      "[Primary Code] IN ('XL.000030', 'C.2', 'C.2.1', 'XL.000041') ORDER BY ItemID"),
              QStringList({"XL.000030|4|m|30|R30|1", "C.2|1|<null>|<null>|R40|1", "C.2.1|4|m2|45|R45|1"}));
    EXPECT_EQ(
        Rows(p, "SELECT c.A, c.B, c.C, c.TimesIn, c.TimesInVal, c.OrderNo FROM tblCalculations c INNER JOIN "
                "tblMainData m ON c.ItemID = m.ItemID WHERE m.[Primary Code] = 'XL.000030'"),
        QStringList{"1|1|1|30|30|1"});
    EXPECT_EQ(
        Rows(p,
             "SELECT Quantity, [Net Rate], NetRateVal FROM tblMainData WHERE [Primary Code] = 'XL.000012'"),
        QStringList{"12|10|10"});
}

// The bill workbook the program writes itself: a long description runs over rows above the row with the
// item's code, quantity, unit and rate; the page's foot texts have no code and no row below them.
TEST_F(ExcelImportTest, DescriptionsOverSeveralRowsOfTheProgramsOwnWorkbookComeBackWhole) {
    MakeBook(dir.file("w.xlsx"), [](excel::Worksheet& s) {
        const char* headings[] = {"Item", "Description", "Qty", "Unit", "Rate"};
        for (int c = 0; c < 5; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        s.Cells(4, 2).SetValue(QString("SUBSTRUCTURE"));
        s.Cells(4, 26).SetValue(QString("'01"));
        s.Cells(6, 2).SetValue(QString("Excavate trench for foundations not exceeding 1m"));
        s.Cells(7, 2).SetValue(QString("deep"));
        s.Cells(7, 3).SetValue(26.0);
        s.Cells(7, 4).SetValue(QString("m3"));
        s.Cells(7, 5).SetValue(22.0);
        s.Cells(7, 26).SetValue(QString("'01.010.020"));
        s.Cells(9, 2).SetValue(QString("Concrete work in"));
        s.Cells(10, 2).SetValue(QString("foundations and"));
        s.Cells(11, 2).SetValue(QString("ground beams"));
        s.Cells(11, 26).SetValue(QString("'01.020"));
        s.Cells(20, 2).SetValue(QString("To Collection"));
        s.Cells(19, 6).SetValue(572.0); // the page's total alone: its items' sum, named nowhere
        s.Cells(21, 2).SetValue(QString("Page 1 of 1"));
        s.Cells(23, 2).SetValue(QString("Plain concrete"));
        s.Cells(23, 3).SetValue(12.0);
        s.Cells(23, 4).SetValue(QString("m3"));
        s.Cells(23, 26).SetValue(QString("'01.020.010"));
    });
    const auto r = Import({dir.file("w.xlsx"), dir.file("w.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("w.dvp"),
                   "SELECT [Primary Code], Level, Description, Quantity, Units, [Net Rate] "
                   "FROM tblMainData ORDER BY ItemID")
                  .join('\n')
                  .toStdString(),
              "01|0|SUBSTRUCTURE|<null>|<null>|<null>\n"
              "01.010.020|4|Excavate trench for foundations not exceeding 1m deep|26|m3|22\n"
              "01.020|1|Concrete work in foundations and ground beams|<null>|<null>|<null>\n"
              "01.020.010|4|Plain concrete|12|m3|<null>");
    EXPECT_FALSE(r.out.contains("Numbers right")) << r.out.toStdString();
}

// A priced quantity is stored as a typed one is: a grouped "1,250" would read back as 1.25.
TEST_F(ExcelImportTest, PricedQuantitiesKeepTheirValueAndTheBillsTotal) {
    const double quantities[] = {1250, 12345.6, 42.5, 0.4};
    MakeBook(dir.file("p.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        for (int i = 0; i < 4; ++i) {
            s.Cells(i + 2, 2).SetValue(QString("Item %1").arg(i));
            s.Cells(i + 2, 3).SetValue(quantities[i]);
            s.Cells(i + 2, 4).SetValue(QString("t")); // two decimal places
            s.Cells(i + 2, 5).SetValue(2.0);
        }
    });
    auto r = Import({dir.file("p.xlsx"), dir.file("p.dvp"), "cols=0,0,0,0,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("p.dvp"), "SELECT Quantity, NetRateVal FROM tblMainData ORDER BY ItemID"),
              QStringList({"1250.00|2", "12345.60|2", "42.50|2", "0.40|2"}));
    r = RunDvtool({"open-bill", dir.file("p.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(Lines(r.out).contains("total £27,277.00")) << r.out.toStdString();
}

// Quantity and rate cells as numbers and as texts in every grouping, exponent forms and a spreadsheet's
// rounding residue: each item stores the number its cell shows, with no exponent in any text, and keeps it
// to the penny through the calculation check.
TEST_F(ExcelImportTest, CellsAreReadAsTheUserSeesThemAndStoredInPlainDecimals) {
    const double residue = 0.1 + 0.2 - 0.3; // 5.55e-17, as a sheet leaves it
    const struct {
        QVariant quantity, rate;
        const char* timesIn; // the dimension row's text
        const char* netRate; // the stored rate text
        const char* quantityText;
        const char* unit = "t"; // two decimal places
    } cases[] = {
        {12.0, QString("'1,234.50"), "12", "1234.5", "12.00"},
        {QString("'1,500"), 2.0, "1500", "2", "1500.00"},
        {QString("'12,345,678"), 1.0, "12345678", "1", "12345678.00"},
        {QString("'1.234,50"), QString("' 2 "), "1234.5", "2", "1234.50"},
        {QString("'1 234,5"), 1.0, "1234.5", "1", "1234.50"},
        {QString::fromUtf8("'1\u00a0234.5"), 1.0, "1234.5", "1", "1234.50"},
        {QString("'1'234.5"), 1.0, "1234.5", "1", "1234.50"},
        {QString("'5E+3"), QString("'2.5e1"), "5000", "25", "5000.00"},
        {QString("'-1e-05"), 1.0, "-0.00001", "1", "0.00"},
        {-5e14, 1.0, "-500000000000000", "1", "-500000000000000.00"},
        {residue, 10.0, "0.0000000000000000555111512312578", "10", "0.00"},
        // A wall of 20 m2 at 10 and a residue row in the same whole-number unit.
        {-1.1102230246251565e-16, 10.0, "-0.000000000000000111022302462516", "10", "0", "m2"},
        {20.0, 10.0, "20", "10", "20", "m2"},
    };
    MakeBook(dir.file("t.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        for (int i = 0; i < int(std::size(cases)); ++i) {
            s.Cells(i + 2, 2).SetValue(QString("Item %1").arg(i));
            s.Cells(i + 2, 3).SetValue(cases[i].quantity);
            s.Cells(i + 2, 4).SetValue(QString(cases[i].unit));
            s.Cells(i + 2, 5).SetValue(cases[i].rate);
        }
    });
    auto r = Import({dir.file("t.xlsx"), dir.file("t.dvp"), "cols=0,0,0,0,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = RunDvtool({"check", dir.file("t.dvp")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    const QStringList rows =
        Rows(dir.file("t.dvp"), "SELECT c.TimesIn, m.[Net Rate], m.Quantity FROM tblMainData m INNER JOIN "
                                "tblCalculations c ON c.ItemID = m.ItemID ORDER BY m.ItemID");
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(rows[i], QString("%1|%2|%3").arg(cases[i].timesIn, cases[i].netRate, cases[i].quantityText))
            << i;
    EXPECT_EQ(Rows(dir.file("t.dvp"), "SELECT COUNT(*) FROM tblCalculations WHERE TimesIn LIKE '%e%' OR "
                                      "TimesIn LIKE '%E%'"),
              QStringList{"0"});
    // The residue row leaves the wall's £200.00 as it is.
    EXPECT_EQ(Rows(dir.file("t.dvp"), "SELECT ROUND(SUM(c.TimesInVal * m.NetRateVal), 2), "
                                      "SUM(m.[Actual Quantity] * m.NetRateVal) FROM tblMainData m INNER JOIN "
                                      "tblCalculations c ON c.ItemID = m.ItemID WHERE m.Description IN "
                                      "('Item 11', 'Item 12')"),
              QStringList{"200|200"});
}

// An infinity in any spelling, or a number too large to be stored exactly, refuses the import naming its
// sheet, row and column; nothing is made.
TEST_F(ExcelImportTest, CellsThatAreNoNumberOrTooLargeAreRefusedWithTheirCell) {
    const struct {
        int column;
        QVariant value;
        QString message;
    } cases[] = {
        {3, QString("1e309"), "column C: the quantity \"1e309\" is a number too large to be stored"},
        {3, QString("nan"), "column C: the quantity \"nan\" is not a number"},
        {5, QString("1e400"), "column E: the rate \"1e400\" is a number too large to be stored"},
        // A cell of 32,000 digits is quoted by its start.
        {5, QString("'") + QString(32000, '9'),
         "column E: the rate \"" + QString(40, '9') + QChar(0x2026) +
             "\" is a number too large to be stored"},
        {5, QString("-inf"), "column E: the rate \"-inf\" is not a number"},
        {5, QString("'1.#INF"), "column E: the rate \"1.#INF\" is not a number"},
        {5, QString("'-1.#IND"), "column E: the rate \"-1.#IND\" is not a number"},
        {5, QString("'Infinity"), "column E: the rate \"Infinity\" is not a number"},
        {3, 5e15, "column C: the quantity 5e+15 is too large to be stored exactly"},
        {5, QString("'-5e15"), "column E: the rate -5e15 is too large to be stored exactly"},
        // More digits than a double holds, its pence changed: named with what it would have become.
        {5, QString("'95350000000000.37"),
         "column E: the rate \"95350000000000.37\" has more digits than the program holds to the penny, "
         "and would be kept as 95350000000000.38"},
        {5, QString("'£-95350000000000.37"),
         "column E: the rate \"£-95350000000000.37\" has more digits than the program holds to the penny, "
         "and would be kept as -95350000000000.38"},
        {3, QString("'95,350,000,000,000.37 m"),
         "column C: the quantity \"95,350,000,000,000.37 m\" has more digits than the program holds to the "
         "penny, and would be kept as 95350000000000.38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        MakeBook(dir.file("n.xlsx"), [&](excel::Worksheet& s) {
            s.Cells(1, 2).SetValue(QString("Description"));
            for (int i = 2; i <= 4; ++i) {
                s.Cells(i, 2).SetValue(QString("Item %1").arg(i));
                s.Cells(i, 3).SetValue(2.0);
                s.Cells(i, 4).SetValue(QString("m"));
                s.Cells(i, 5).SetValue(3.0);
            }
            s.Cells(3, c.column).SetValue(c.value);
        });
        const auto r = Import({dir.file("n.xlsx"), dir.file("n.dvp"), "cols=0,0,0,0,2,3,4,5"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Sheet \"Bill\", row 3, " + c.message + "; nothing was imported."))
            << r.err.left(300).toStdString();
        EXPECT_LT(r.err.size(), 1000);
        EXPECT_FALSE(QFileInfo::exists(dir.file("n.dvp")));
        EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// Text figures of 16 digits and more that a double holds to the penny are taken as written: one of 15
// digits, one whose pence a double keeps, and one whose tail past the penny alone is lost.
TEST_F(ExcelImportTest, LongTextFiguresADoubleHoldsToThePennyAreTaken) {
    MakeBook(dir.file("n.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        const char* const rates[] = {"'953500000000.37", "'95350000000000.25", "'12.3456789012345678"};
        for (int i = 2; i <= 4; ++i) {
            s.Cells(i, 2).SetValue(QString("Item %1").arg(i));
            s.Cells(i, 3).SetValue(2.0);
            s.Cells(i, 4).SetValue(QString("m"));
            s.Cells(i, 5).SetValue(QString(rates[i - 2]));
        }
    });
    const auto r = Import({dir.file("n.xlsx"), dir.file("n.dvp"), "cols=0,0,0,0,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("n.dvp"), "SELECT NetRateVal FROM tblMainData WHERE [Level] = 4 ORDER BY ItemID"),
              QStringList({"953500000000.37", "95350000000000.25", "12.345678901234567"}));
}

// Quantities and rates typed as a person reads them but no reader can ("1O" with the letter O, "10/15", a
// product, a word): each row arrives with the number its text starts with, and the final message names the
// row, the text and what was taken. A number with its unit or currency, or a dash, is read whole, unnamed.
TEST_F(ExcelImportTest, NumbersReadOnlyInPartArriveAsReadAndAreNamed) {
    const struct {
        const char* description;
        QVariant quantity;
        const char* unit;
        QVariant rate;
        const char* stored; // Quantity|Net Rate|NetRateVal
    } rows[] = {
        {"Blockwork", QString("'1O"), "m2", 10.0, "1|10|10"},
        {"Doors", 2.0, "nr", QString("'1O0"), "2|1|1"},
        {"Paint", QString("'12abc34"), "m2", 5.0, "12|5|5"},
        {"Tiles", QString("'10/15"), "m2", 4.0, "10|4|4"},
        {"Skirting", QString("'  1 X 5 = 5NOS"), "m", 3.0, "1|3|3"},
        {"Fittings", 1.0, "nr", QString("Included"), "1|<null>|<null>"},
        {"Sundries", 1.0, "nr", QString("[rate]"), "1|<null>|<null>"},
        {"Plaster", QString("'12 m2"), "m2", QString::fromUtf8("'\u00a325.00"), "12|25|25"},
        {"Cleaning", 2.0, "m", QString("-"), "2|<null>|<null>"},
    };
    MakeBook(dir.file("p.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            s.Cells(i + 2, 2).SetValue(QString(rows[i].description));
            s.Cells(i + 2, 3).SetValue(rows[i].quantity);
            s.Cells(i + 2, 4).SetValue(QString(rows[i].unit));
            s.Cells(i + 2, 5).SetValue(rows[i].rate);
        }
    });
    const auto r = Import({dir.file("p.xlsx"), dir.file("p.dvp"), "cols=0,0,0,0,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected;
    for (const auto& row : rows)
        expected << QString(row.description) + "|" + row.stored;
    EXPECT_EQ(Rows(dir.file("p.dvp"),
                   "SELECT Description, Quantity, [Net Rate], NetRateVal FROM tblMainData ORDER BY ItemID"),
              expected);
    const QStringList summary = Lines(r.out).filter(QRegularExpression("^summary"));
    EXPECT_TRUE(summary.contains("summary\tQuantities read only in part: row 2 \"1O\" taken as 1; row 4 "
                                 "\"12abc34\" taken as 12; row 5 \"10/15\" taken as 10; row 6 \"1 X 5 = "
                                 "5NOS\" taken as 1."))
        << r.out.toStdString();
    EXPECT_TRUE(summary.contains("summary\tRates read only in part: row 3 \"1O0\" priced at 1; row 7 "
                                 "\"Included\" left unpriced; row 8 \"[rate]\" left unpriced."))
        << r.out.toStdString();
}

// Formulas that point at a missing sheet leave error values as their stored results: each is named by its
// cell and read as an empty cell, never a description, a unit or a number; a sheet of nothing else is
// refused, saying so.
TEST_F(ExcelImportTest, ErrorValuesAreNamedByCellAndReadAsEmpty) {
    const QVariant ref = excel::ErrorCellValue("#REF!");
    MakeBook(dir.file("e.xlsx"), [&](excel::Worksheet& s) {
        excelfx::BillSheet(s, 5);
        s.Cells(2, 2).SetValue(ref);                              // a priced row without its description
        s.Cells(3, 4).SetValue(ref);                              // a unit
        s.Cells(4, 3).SetValue(excel::ErrorCellValue("#N/A"));    // a quantity
        s.Cells(4, 5).SetValue(excel::ErrorCellValue("#DIV/0!")); // a rate
        for (int c = 2; c <= 5; ++c)
            s.Cells(5, c).SetValue(ref);
    });
    auto r = Import({dir.file("e.xlsx"), dir.file("e.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("e.dvp"),
                   "SELECT Description, Units, Quantity, NetRateVal FROM tblMainData ORDER BY "
                   "ItemID"),
              QStringList({"R2|m2|2|10", "Row 3|item|3|<null>", "Row 4|m2|0|<null>"}));
    EXPECT_TRUE(
        Lines(r.out).contains("summary\tCells hold error values from formulas, read as empty: B2 #REF!, "
                              "D3 #REF!, C4 #N/A, E4 #DIV/0!, B5 #REF!, C5 #REF!, D5 #REF!, E5 #REF!. "
                              "Correct the formulas in the workbook and import it again to bring their "
                              "values in."))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("Units added")) << r.out.toStdString();
    EXPECT_EQ(Rows(dir.path() + "/Config/config.dvc", "SELECT COUNT(*) FROM tblUnits WHERE Units LIKE '#%'"),
              QStringList{"0"});

    MakeBook(dir.file("all.xlsx"), [&](excel::Worksheet& s) {
        excelfx::BillSheet(s, 1);
        for (int row = 2; row <= 31; ++row)
            for (int c = 2; c <= 5; ++c)
                s.Cells(row, c).SetValue(ref);
    });
    r = Import({dir.file("all.xlsx"), dir.file("all.dvp"), "cols=0,0,0,1,2,3,4,5"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains("Nothing was written. Cells hold error values from formulas, read as empty: B2 "
                       "#REF!, C2 #REF!, D2 #REF!, E2 #REF!, B3 #REF!"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("E6 #REF! and 100 more.")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("all.dvp")));
}

// A sheet whose broken formulas stored their results as texts ("#REF!" in a formula cell of text type), under
// a title and with long descriptions: no item is described by an error, no unit "#REF!" reaches the units
// table, and each such cell is named as an error value.
TEST_F(ExcelImportTest, ErrorsStoredAsAFormulasTextAreErrorValues) {
    const QString wording =
        "Providing and laying in position cement concrete of specified grade excluding the "
        "cost of centering and shuttering, all work up to plinth level, item ";
    MakeBook(dir.file("ref.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 1).SetValue(QString("Schedule of quantities - external works, phase 2 (revised)"));
        const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate"};
        for (int c = 0; c < 5; ++c)
            s.Cells(3, c + 1).SetValue(QString(headings[c]));
        for (int r = 4; r <= 7; ++r) {
            s.Cells(r, 1).SetValue(QString("A%1").arg(r));
            s.Cells(r, 2).SetValue(wording + QString::number(r));
            s.Cells(r, 3).SetValue(2.0);
            s.Cells(r, 4).SetValue(QString("m2"));
            s.Cells(r, 5).SetValue(10.0);
        }
        // Each a reference to a sheet no longer there: the writer stores its result "#REF!" as text.
        s.Cells(5, 2).SetFormula("=Gone!B5");
        s.Cells(6, 4).SetFormula("=Gone!D6");
        s.Cells(7, 5).SetFormula("=Gone!E7");
    });
    const auto r = Import({dir.file("ref.xlsx"), dir.file("ref.dvp"), "row=3", "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("ref.dvp"), "SELECT Description, Units, Quantity, NetRateVal FROM tblMainData "
                                        "WHERE Level = 4 ORDER BY ItemID"),
              QStringList(
                  {wording + "4|m2|2|10", "A5|m2|2|10", wording + "6|item|2|10", wording + "7|m2|2|<null>"}));
    EXPECT_TRUE(
        Lines(r.out).contains("summary\tCells hold error values from formulas, read as empty: B5 #REF!, "
                              "D6 #REF!, E7 #REF!. Correct the formulas in the workbook and import it "
                              "again to bring their values in."))
        << r.out.toStdString();
    EXPECT_EQ(Rows(dir.path() + "/Config/config.dvc", "SELECT COUNT(*) FROM tblUnits WHERE Units LIKE '#%'"),
              QStringList{"0"});
}

// Number texts with one "," or "." before three digits ("1,250", "2.350") group thousands in one locale and
// mark decimals in another: under either locale each is named with the reading taken and the other one.
TEST_F(ExcelImportTest, NumberTextsReadByTheUsersSeparatorsAreNamedWithBothReadings) {
    MakeBook(dir.file("sep.xlsx"), [](excel::Worksheet& s) {
        const char* headings[] = {"Description", "Qty", "Unit", "Rate"};
        for (int c = 0; c < 4; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        const struct {
            const char* description;
            QVariant quantity;
            QVariant rate;
        } rows[] = {{"Formwork", 2.0, QString("'2.350")},
                    {"Concrete", 3.0, QString("'1,250")},
                    {"Steel", QString("'2.500"), 4.0},
                    {"Blinding", 1.0, QString("'12.5")}};
        for (int i = 0; i < 4; ++i) {
            s.Cells(i + 2, 1).SetValue(QString(rows[i].description));
            s.Cells(i + 2, 2).SetValue(rows[i].quantity);
            s.Cells(i + 2, 3).SetValue(QString("t"));
            s.Cells(i + 2, 4).SetValue(rows[i].rate);
        }
    });
    const QStringList args{"import-excel", dir.file("sep.xlsx"), dir.file("c.dvp"), "cols=0,0,0,0,1,2,3,4",
                           "config=" + dir.path() + "/Config/config.dvc"};
    const auto c = RunDvtool(args);
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    const QStringList summary = Lines(c.out).filter(QRegularExpression("^summary\t(Rates|Quantities)"));
    EXPECT_EQ(summary,
              QStringList(
                  {"summary\tQuantities read only in part: row 4 \"2.500\" taken as 2.5, its \".\" read as "
                   "the decimal separator (as the thousands separator it gives 2500).",
                   "summary\tRates read only in part: row 2 \"2.350\" priced at 2.35, its \".\" read as the "
                   "decimal separator (as the thousands separator it gives 2350); row 3 \"1,250\" priced "
                   "at 1250, its \",\" read as the thousands separator (as the decimal separator it gives "
                   "1.25)."}))
        << c.out.toStdString();

    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    QStringList again = args;
    again[2] = dir.file("de.dvp");
    const auto de = RunDvtool(again, QString(), {}, *german);
    ASSERT_EQ(de.exitCode, 0) << de.err.toStdString();
    EXPECT_EQ(
        Lines(de.out).filter(QRegularExpression("^summary\t(Rates|Quantities)")),
        QStringList({"summary\tQuantities read only in part: row 4 \"2.500\" taken as 2500, its \".\" read "
                     "as the thousands separator (as the decimal separator it gives 2,5).",
                     "summary\tRates read only in part: row 2 \"2.350\" priced at 2350, its \".\" read as "
                     "the thousands separator (as the decimal separator it gives 2,35); row 3 \"1,250\" "
                     "priced at 1,25, its \",\" read as the decimal separator (as the thousands separator "
                     "it gives 1250)."}))
        << de.out.toStdString();
}

// A bill shaped as surveyors' own are: a long title in A1 of its one sheet, notes above the headings on row
// 6, progress figures in column Z, units the units table lacks, quantities and rates typed as text. The
// wizard's own guesses take every row with its quantity as written, and the final message says what came in.
TEST_F(ExcelImportTest, ARealBillArrivesWholeWithTheGuessedColumns) {
    const struct {
        const char* description;
        QVariant unit, quantity, rate;
        const char* stored; // the stored quantity
    } rows[] = {
        {"Earthwork in excavation", "Cum", 402.9093, 250.5, "402.9093"},
        {"Reinforcement steel", "MT", 4.5, 85000.0, "4.5"},
        {"PCC 1:2:4", QString::fromUtf8("(m\u00b3)"), 12.25, 5200.0, "12.25"},
        {"Brick masonry", "1 Cum", 3.125, 4800.0, "3.125"},
        {"Plaster 12 mm", "m2", QString("'12 m2"), QString::fromUtf8("'\u00a325.00"), "12"},
        {"Painting", "m2", QString("'1,234.50"), QString("'Rs. 1,250"), "1235"},
        {"Sanitary works", QVariant(), QVariant(), QVariant(), nullptr},
        {"Water tank", "Nos", 2.0, QString("'see item 4"), "2"},
        {"Filling in plinth", "m3", 10.6, 100.0, "11"},
    };
    MakeBook(dir.file("real.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 1).SetValue(
            QString("Construction of Community Health Post, Ward No. 4 - Bill of Quantities"));
        s.Cells(2, 1).SetValue(QString("Name of Work: Health Post"));
        s.Cells(4, 1).SetValue(QString("Part A: Civil Works"));
        const char* headings[] = {"S.No", "Description of Item", "Unit", "Qty", "Rate (Rs)", "Amount (Rs)"};
        for (int c = 0; c < 6; ++c)
            s.Cells(6, c + 1).SetValue(QString(headings[c]));
        s.Cells(6, 26).SetValue(QString("Progress %"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const int r = 7 + i;
            s.Cells(r, 1).SetValue(double(i + 1));
            s.Cells(r, 2).SetValue(QString(rows[i].description));
            s.Cells(r, 3).SetValue(rows[i].unit);
            s.Cells(r, 4).SetValue(rows[i].quantity);
            s.Cells(r, 5).SetValue(rows[i].rate);
        }
        s.Cells(8, 26).SetValue(45.0);
    });
    const auto r = Import({dir.file("real.xlsx"), dir.file("real.dvp"), "row=6"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = Lines(r.out);
    EXPECT_TRUE(out.contains("summary\t8 items and 1 heading imported.")) << r.out.toStdString();
    EXPECT_TRUE(
        out.contains(QString::fromUtf8("summary\tUnits added to the units table: (m\u00b3) (2 decimal "
                                       "places), 1 Cum (3 decimal places), Cum "
                                       "(4 decimal places), MT (1 decimal place), Nos (0 decimal places).")))
        << r.out.toStdString();
    QStringList expected;
    for (const auto& row : rows)
        expected << QString("%1|%2").arg(row.description, row.stored ? row.stored : "<null>");
    EXPECT_EQ(Rows(dir.file("real.dvp"), "SELECT Description, Quantity FROM tblMainData ORDER BY ItemID"),
              expected);
    // The money as a spreadsheet works it out: each quantity as written, or to its listed unit's places.
    const auto bill = RunDvtool({"open-bill", dir.file("real.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a32,107,278.78")))
        << bill.out.toStdString();
}

// Columns that bring no quantity (here none chosen for the quantity and units): the rows without a rate
// arrive as headings, those with one as items without a quantity, and the final message says that no
// quantity came in.
TEST_F(ExcelImportTest, AnImportThatStoresNoQuantitySaysSo) {
    MakeBook(dir.file("n.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 5); });
    const auto r = Import({dir.file("n.xlsx"), dir.file("n.dvp"), "cols=0,0,0,1,2,0,0,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = Lines(r.out);
    EXPECT_TRUE(out.contains("summary\t2 items and 2 headings imported.")) << r.out.toStdString();
    EXPECT_TRUE(out.contains("summary\tNo quantity was imported: check that the Quantity and Units columns "
                             "are the sheet's quantities and units."))
        << r.out.toStdString();
}

// Headings from column C, a unit column without a heading, priced rows without a unit, credits, padded units
// and units in another case, and quantities rounded to their listed unit: every priced row's money arrives,
// and the final message names what was changed and the money the rounding moved.
TEST_F(ExcelImportTest, PricedRowsWithoutUnitsCreditsAndRoundedQuantitiesKeepTheirMoney) {
    const struct {
        const char* description;
        QVariant unit, quantity, rate;
        const char* stored; // Units|Quantity|Net Rate|NetRateVal
    } rows[] = {
        {"SITE WORKS", QVariant(), QVariant(), QVariant(), "<null>|<null>|<null>|<null>"},
        {"Clear site", QVariant(), 1.0, 5000.0, "item|1|5000|5000"},
        {"Excavate", "M3     ", 95.25, 10.0, "m3|95|10|10"},
        {"Credit for old materials", QVariant(), 1.0, -250.5, "item|1|-250.5|-250.5"},
        {"Discount on fittings", "Unit ", 4.0, -0.75, "Unit|4|-0.75|-0.75"},
        {"Fittings", "Unit", 2.0, 3.0, "Unit|2|3|3"},
        {"Steel", "KG", 7320.18, 2.0, "kg|7320|2|2"},
        {"Provisional works", QVariant(), QVariant(), QString("Incl"), "<null>|<null>|<null>|<null>"},
        {"Rate only", QVariant(), QVariant(), 12.0, "item|0|12|12"},
        {"Free issue", "nr", 3.0, 0.0, "nr|3|<null>|<null>"},
        // An unlisted unit takes the most places its quantities show.
        {"Cement", "Bag", 4.5, 2.0, "Bag|4.500|2|2"},
        {"Lime", "bag", 2.125, 2.0, "Bag|2.125|2|2"},
        {"Sand", "Bag", 3.0, 2.0, "Bag|3.000|2|2"},
    };
    MakeBook(dir.file("c.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 3).SetValue(QString("Item"));
        s.Cells(1, 4).SetValue(QString("Description"));
        s.Cells(1, 6).SetValue(QString("Qty"));
        s.Cells(1, 7).SetValue(QString("Rate"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            s.Cells(i + 2, 3).SetValue(QString("1.%1").arg(i));
            s.Cells(i + 2, 4).SetValue(QString(rows[i].description));
            s.Cells(i + 2, 5).SetValue(rows[i].unit);
            s.Cells(i + 2, 6).SetValue(rows[i].quantity);
            s.Cells(i + 2, 7).SetValue(rows[i].rate);
        }
    });
    EXPECT_EQ(RunDvtool({"xl-headers", dir.file("c.xlsx"), "1"}).out,
              "C: Item|3, D: Description|4, E|5, F: Qty|6, G: Rate|7\n");
    const auto r = Import({dir.file("c.xlsx"), dir.file("c.dvp"), "cols=0,0,0,3,4,6,5,7"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected;
    for (const auto& row : rows)
        expected << QString(row.description) + "|" + row.stored;
    EXPECT_EQ(
        Rows(dir.file("c.dvp"),
             "SELECT Description, Units, Quantity, [Net Rate], NetRateVal FROM tblMainData ORDER BY ItemID"),
        expected);
    EXPECT_EQ(
        Lines(r.out).filter(QRegularExpression("^summary")),
        QStringList({"summary\t11 items and 2 headings imported.",
                     "summary\tRows 3, 5 have a quantity but no unit: imported as \"item\"; set their "
                     "units in the bill.",
                     "summary\tRow 10 has a rate but no quantity: imported as an item without a quantity, so "
                     "its rate (12.00) is not in the bill's total.",
                     "summary\tQuantities rounded to their unit's decimal places: row 4, 95.25 m3 stored as "
                     "95; row 8, 7320.18 kg stored as 7320. The rounding moves the bill's total by -2.86. To "
                     "keep the sheet's quantities, set these units' decimal places (DP) on the Units tab of "
                     "Options before importing.",
                     "summary\tRates read only in part: row 9 \"Incl\" left unpriced.",
                     "summary\tUnits added to the units table: Bag (3 decimal places), Unit (0 decimal "
                     "places).",
                     "summary\tThe project was written to " + dir.file("c.dvp") + "."}));
    // The sheet's own total is 20,364.61; the bill's differs from it by the rounding named.
    const auto bill = RunDvtool({"open-bill", dir.file("c.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a320,361.75")))
        << bill.out.toStdString();
}

// A bill as surveyors lay theirs out: titles above the table, sub-items with their letter in the item
// reference column and their text beside an empty description cell, a rate without a quantity, the heading
// row repeated above each section, an unlisted "Cum", a credit, and quantities rounded to their listed unit.
// Every priced row arrives or is named as not in the bill, and the money the message says the rounding moved
// is what the bill's own total moved from the sheet's.
struct SectionedBill {
    int row;
    const char *ref, *description, *beside, *unit;
    QVariant quantity, rate;
};
const SectionedBill kSectionedBill[] = {
    {4, "A", "SUBSTRUCTURE", "", "", {}, {}},
    {5, "1", "Excavation in foundation", "", "Cum", 12.5, 250.0},
    {6, "2", "Brick masonry in", "", "", {}, {}},
    {7, "a", "", "superstructure", "Cum", 3.0, 4800.0},
    {8, "b", "", "parapet", "Cum", 0.5, 4900.0},
    {9, "3", "Insurances", "", "", {}, 1500.0},
    {10, "No", "Particulars", "", "Unit", QString("QTY"), QString("Rate Rs")},
    {11, "B", "STEEL", "", "", {}, {}},
    {12, "4", "Tying wire", "", "kg", 1.4, 0.0125},
    {13, "5", "Binding wire", "", "kg", 1.4, 0.0125},
    {14, "6", "Spacers", "", "kg", 1.4, 0.0125},
    {15, "7", "Credit for old bricks", "", "", 1.0, -300.0},
    {16, "No", "Particulars", "", "Unit", QString("QTY"), QString("Rate Rs")},
    {17, "C", "FINISHES", "", "", {}, {}},
    {18, "8", "Plaster", "", "m2", 20.25, 12.34},
    {19, "9", "Provisional sum", "", "", {}, QString("Incl")},
    // Priced, as the bill prices a "%" item, on a hundredth of its quantity: 1,234.56, stored 1,235.00.
    {20, "10", "Contingencies", "", "%", 12.3456, 10000.0},
    {21, "", "", "", "", {}, 250.0}, // a rate alone on its row
};

void SectionedSheet(excel::Worksheet& s) {
    s.Cells(1, 1).SetValue(QString("Construction of staff quarters, Block B - Bill of Quantities"));
    s.Cells(2, 1).SetValue(QString("Name of work: staff quarters"));
    const char* headings[] = {"No", "Particulars", "", "Unit", "QTY", "Rate Rs"};
    for (int c = 0; c < 6; ++c)
        if (*headings[c]) s.Cells(3, c + 1).SetValue(QString(headings[c]));
    for (const SectionedBill& r : kSectionedBill) {
        s.Cells(r.row, 1).SetValue(QString(r.ref));
        if (*r.description) s.Cells(r.row, 2).SetValue(QString(r.description));
        if (*r.beside) s.Cells(r.row, 3).SetValue(QString(r.beside));
        if (*r.unit) s.Cells(r.row, 4).SetValue(QString(r.unit));
        s.Cells(r.row, 5).SetValue(r.quantity);
        s.Cells(r.row, 6).SetValue(r.rate);
    }
}

TEST_F(ExcelImportTest, EveryPricedRowArrivesOrIsNamedAndTheRoundingSaidIsWhatTheTotalMoved) {
    MakeBook(dir.file("s.xlsx"), SectionedSheet);
    const QStringList args = {"import-excel",         dir.file("s.xlsx"),
                              dir.file("s.dvp"),      "row=3",
                              "cols=0,0,0,1,2,5,4,6", "config=" + dir.path() + "/Config/config.dvc"};
    const auto r = RunDvtool(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString rounding =
        "summary\tQuantities rounded to their unit's decimal places: row 12, 1.4 kg stored as "
        "1; row 13, 1.4 kg stored as 1; row 14, 1.4 kg stored as 1; row 18, 20.25 m2 "
        "stored as 20; row 20, 12.3456 % stored as 12.35. The rounding moves the bill's total by -2.68. To "
        "keep the sheet's "
        "quantities, set these units' decimal places (DP) on the Units tab of Options "
        "before importing.";
    const QStringList summary = Lines(r.out).filter(QRegularExpression("^summary"));
    EXPECT_EQ(summary,
              QStringList(
                  {"summary\t11 items and 5 headings imported.",
                   "summary\tRows 10, 16 repeat the heading row: 2 rows passed over, not imported.",
                   "summary\tRows 7 to 8, 21 have a quantity or a rate but no description: imported as items "
                   "described by their item references, if any; write their descriptions in the bill.",
                   "summary\tRow 15 has a quantity but no unit: imported as \"item\"; set its unit in "
                   "the bill.",
                   "summary\tRows 9, 21 have a rate but no quantity: imported as items without a quantity, "
                   "so their rates (1,750.00 in all) are not in the bill's total.",
                   rounding, "summary\tRates read only in part: row 19 \"Incl\" left unpriced.",
                   "summary\tUnits added to the units table: Cum (1 decimal place).",
                   "summary\tThe project was written to " + dir.file("s.dvp") + "."}))
        << r.out.toStdString();
    EXPECT_EQ(Rows(dir.file("s.dvp"), "SELECT BillItem, Description, Units, Quantity, [Net Rate] FROM "
                                      "tblMainData WHERE Level = 4 ORDER BY ItemID")
                  .mid(0, 4),
              QStringList({"1|Excavation in foundation|Cum|12.5|250", "a|a|Cum|3.0|4800", "b|b|Cum|0.5|4900",
                           "3|Insurances|item|0|1500"}));

    // The sheet's own total, each line's amount as the bill rounds it, with the quantity as written; the
    // rate without a quantity is in neither.
    double sheetTotal = 0;
    for (const SectionedBill& row : kSectionedBill)
        if (row.quantity.typeId() == QMetaType::Double)
            sheetTotal += itemamount::ItemAmount(
                itemamount::PricedQuantity(row.quantity.toDouble(), row.unit), row.rate.toDouble());
    EXPECT_NEAR(sheetTotal, 21159.51, 1e-6);
    const auto bill = RunDvtool({"open-bill", dir.file("s.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a321,156.83")))
        << bill.out.toStdString();
    EXPECT_NEAR(21156.83 - sheetTotal, -2.68, 1e-6) << "the bill's total moved by what the message says";

    // Under a decimal comma the message's figures are written as the bill shows them there.
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    QStringList again = args;
    again[2] = dir.file("de.dvp");
    const auto de = RunDvtool(again, QString(), {}, *german);
    ASSERT_EQ(de.exitCode, 0) << de.err.toStdString();
    const QStringList deSummary = Lines(de.out);
    EXPECT_TRUE(
        deSummary.contains("summary\tRows 9, 21 have a rate but no quantity: imported as items without "
                           "a quantity, so their rates (1.750,00 in all) are not in the bill's total."))
        << de.out.toStdString();
    EXPECT_TRUE(deSummary.contains(QString(rounding)
                                       .replace("1.4 kg", "1,4 kg")
                                       .replace("20.25 m2", "20,25 m2")
                                       .replace("12.3456 %", "12,3456 %")
                                       .replace("12.35.", "12,35.")
                                       .replace("-2.68", "-2,68")))
        << de.out.toStdString();
}

// A French price schedule as its authors lay theirs out: a title and credits above the table, section names
// alone in column A above their rows, a licence discount and a length of cable priced without a unit, "1O"
// for 10, placeholders, numbers and punctuation in the unit column, a "%" and a "㎡" unit, a page-long
// description and a 13-digit sum. Every priced row's money arrives as the sheet has it (a quantity given a
// unit it never had is not rounded), each section name is the Section of the rows below it, and no unit that
// names none joins the user's units: each is named.
struct ScheduleRow {
    int row;
    const char *section, *ref, *description, *unit;
    QVariant quantity, rate;
};
const QString kPageLong = "Fourniture et pose de faux plafond en dalles minerales " + QString(3000, u'x');
const ScheduleRow kSchedule[] = {
    {5, "Plafond", "", "", "", {}, {}},
    {6, "", "1.1", "Faux plafond en dalles 600x600", "m2", 120.0, 32.4},
    {7, "", "1.2", "(page-long)", "[unit]", 14.0, 18.75},
    {8, "Lumi\u00e8re", "", "", "", {}, {}},
    {9, "", "2.1", "C\u00e2ble 3G2,5 sous conduit", "", 2.75, 4.1},
    {10, "", "2.2", "Luminaire LED encastr\u00e9", "U", QString("1O"), 85.0},
    {11, "", "2.3", "Remise licence logiciel", "", 0.5, 10924.0},
    {12, "", "2.4", "Quote-part", "768.5825", 1.0, 12.5},
    {13, "", "2.5", "Divers", "=", 3.0, 2.0},
    {14, "", "2.6", "Frais", "x(", 1.0, 15.0},
    {15, "Divers", "", "", "", {}, {}},
    {16, "", "3.1", "Honoraires", "%", 12.5, 100.0},
    {17, "", "3.2", "Rev\u00eatement", "\u33a1", 40.0, 25.0},
    {18, "", "3.3", "March\u00e9 global", "ens", 1.0, 1234567890123.45},
    {19, "", "", "Voir CCTP", "[unit\u00e9]", {}, {}},
};

void ScheduleSheet(excel::Worksheet& s) {
    s.Cells(1, 1).SetValue(QString::fromUtf8("DPGF - Am\u00e9nagement des bureaux, b\u00e2timent C"));
    s.Cells(2, 1).SetValue(QString("Ma\u00eetre d'ouvrage : Ville - Architecte : atelier Nord"));
    const char* headings[] = {"Lot",        "N\u00b0",       "D\u00e9signation",
                              "Unit\u00e9", "Quantit\u00e9", "Prix unitaire HT"};
    for (int c = 0; c < 6; ++c)
        s.Cells(4, c + 1).SetValue(QString::fromUtf8(headings[c]));
    for (const ScheduleRow& r : kSchedule) {
        if (*r.section) s.Cells(r.row, 1).SetValue(QString::fromUtf8(r.section));
        if (*r.ref) s.Cells(r.row, 2).SetValue(QString(r.ref));
        if (*r.description)
            s.Cells(r.row, 3).SetValue(r.row == 7 ? kPageLong : QString::fromUtf8(r.description));
        if (*r.unit) s.Cells(r.row, 4).SetValue(QString::fromUtf8(r.unit));
        s.Cells(r.row, 5).SetValue(r.quantity);
        s.Cells(r.row, 6).SetValue(r.rate);
    }
}

TEST_F(ExcelImportTest, AMessyScheduleArrivesWithItsMoneySectionsAndNoJunkUnits) {
    MakeBook(dir.file("dpgf.xlsx"), ScheduleSheet);
    const QStringList args = {"import-excel",         dir.file("dpgf.xlsx"),
                              dir.file("dpgf.dvp"),   "row=4",
                              "cols=0,1,0,2,3,5,4,6", "config=" + dir.path() + "/Config/config.dvc"};
    const auto r = RunDvtool(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        Lines(r.out).filter(QRegularExpression("^summary")),
        QStringList(
            {"summary\t11 items and 1 heading imported.",
             "summary\tRows 7, 9, 11 to 14 have a quantity but no unit: imported as \"item\"; set their "
             "units in the bill.",
             "summary\tQuantities read only in part: row 10 \"1O\" taken as 1.",
             QString::fromUtf8("summary\tUnits that name no unit (a placeholder, a number or "
                               "punctuation), left out: row 7 \"[unit]\", row 12 \"768.5825\", row 13 "
                               "\"=\", row 14 \"x(\", row 19 \"[unit\u00e9]\". Their rows are read as rows "
                               "without a unit."),
             QString::fromUtf8("summary\tSection names on rows of their own, each given as the Section "
                               "of the rows below it: row 5 \"Plafond\", row 8 \"Lumi\u00e8re\", row 15 "
                               "\"Divers\"."),
             QString::fromUtf8("summary\tUnits added to the units table: ens (0 decimal places), U (0 "
                               "decimal places), \u33a1 (0 decimal places)."),
             "summary\tThe project was written to " + dir.file("dpgf.dvp") + "."}))
        << r.out.toStdString();
    const QStringList stored = {
        "1.1|Plafond|4|m2|120",      "1.2|Plafond|4|item|14",       "2.1|Lumi\u00e8re|4|item|2.75",
        "2.2|Lumi\u00e8re|4|U|1",    "2.3|Lumi\u00e8re|4|item|0.5", "2.4|Lumi\u00e8re|4|item|1",
        "2.5|Lumi\u00e8re|4|item|3", "2.6|Lumi\u00e8re|4|item|1",   "3.1|Divers|4|%|12.50",
        "3.2|Divers|4|\u33a1|40",    "3.3|Divers|4|ens|1",          "|Divers|2|<null>|<null>"};
    const QString query = "SELECT BillItem, Section, Level, Units, Quantity FROM tblMainData ORDER BY ItemID";
    EXPECT_EQ(Rows(dir.file("dpgf.dvp"), query), stored);
    const QString config = dir.path() + "/Config/config.dvc";
    EXPECT_EQ(Rows(config, "SELECT Units FROM tblUnits ORDER BY Units"),
              QStringList({"%", "day", "ens", "hr", "item", "kg", "m", "m2", "m3", "nr", "sum", "t", "U",
                           "wk", "\u33a1"}));

    // The sheet's own total, each line's amount as the bill rounds it, with the quantity as written ("1O"
    // as the 1 named); the bill's is the same, under a decimal point and a decimal comma.
    double sheetTotal = 0;
    for (const ScheduleRow& row : kSchedule)
        if (row.rate.isValid())
            sheetTotal += itemamount::ItemAmount(
                itemamount::PricedQuantity(
                    row.quantity.typeId() == QMetaType::Double ? row.quantity.toDouble() : 1.0,
                    QString::fromUtf8(row.unit)),
                row.rate.toDouble());
    EXPECT_NEAR(sheetTotal, 1234567900878.23, 1e-3);
    const auto bill = RunDvtool({"open-bill", dir.file("dpgf.dvp"), config});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a31,234,567,900,878.23")))
        << bill.out.toStdString();

    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    QStringList again = args;
    again[2] = dir.file("de.dvp");
    const auto de = RunDvtool(again, QString(), {}, *german);
    ASSERT_EQ(de.exitCode, 0) << de.err.toStdString();
    EXPECT_EQ(Rows(dir.file("de.dvp"), query),
              QStringList(stored).replaceInStrings(QRegularExpression("\\.(\\d+)$"), ",\\1"));
    const auto deBill = RunDvtool({"open-bill", dir.file("de.dvp"), config}, QString(), {}, *german);
    ASSERT_EQ(deBill.exitCode, 0) << deBill.err.toStdString();
    EXPECT_TRUE(Lines(deBill.out).contains(QString::fromUtf8("total \u00a31.234.567.900.878,23")))
        << deBill.out.toStdString();
}

// The same bill with its description heading left blank, above the table and where it is repeated: a
// sub-item's empty description cell is no repeated heading, and every priced row still arrives.
TEST_F(ExcelImportTest, ABlankDescriptionHeadingRepeatsNoSubItem) {
    MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) {
        SectionedSheet(s);
        for (int row : {3, 10, 16})
            s.Cells(row, 2).SetValue(QVariant());
    });
    const auto r = Import({dir.file("b.xlsx"), dir.file("b.dvp"), "row=3", "cols=0,0,0,1,2,5,4,6"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList summary = Lines(r.out);
    EXPECT_TRUE(summary.contains("summary\t11 items and 5 headings imported.")) << r.out.toStdString();
    EXPECT_TRUE(
        summary.contains("summary\tRows 10, 16 repeat the heading row: 2 rows passed over, not imported."))
        << r.out.toStdString();
    EXPECT_EQ(Rows(dir.file("b.dvp"), "SELECT BillItem, Units, Quantity, [Net Rate] FROM tblMainData WHERE "
                                      "IFNULL(Description, '') IN ('a', 'b', '') ORDER BY ItemID"),
              QStringList({"a|Cum|3.0|4800", "b|Cum|0.5|4900", "|item|0|250"}));
}

// A government bill of 630 rows repeats its heading row at the top of every printed page, 78 times; in 30
// copies the item number's heading lost a letter. Each copy, whatever its reference, is passed over and
// counted: no item, no unit and no quantity read in part is made of it. An item described as the heading is
// but priced is an item. The closing message reads the same under a decimal comma.
TEST_F(ExcelImportTest, AHeadingRowRepeatedOnEveryPageIsPassedOverWhateverItsReference) {
    const char* headings[] = {"Item No.", "Description of Item", "Unit", "Quantity", "Rate"};
    const char* units[] = {"m3", "m2", "kg", "nr"};
    MakeBook(dir.file("gov.xlsx"), [&](excel::Worksheet& s) {
        s.Cells(1, 1).SetValue(QString("Public Works Department - Bill of Quantities"));
        for (int row = 2, copy = 0; row <= 632; ++row) {
            if (row == 2 || (row - 2) % 8 == 0) {
                for (int c = 0; c < 5; ++c)
                    s.Cells(row, c + 1).SetValue(QString(headings[c]));
                if (row > 2 && copy++ % 13 < 5)
                    s.Cells(row, 1).SetValue(QString(copy % 2 ? "Item N." : "Iem No."));
                continue;
            }
            s.Cells(row, 1).SetValue(QString::number(row));
            s.Cells(row, 2).SetValue(row == 5 ? QString(headings[1]) : QString("Work of row %1").arg(row));
            s.Cells(row, 3).SetValue(QString(units[row % 4]));
            s.Cells(row, 4).SetValue(double(row % 20 + 1));
            s.Cells(row, 5).SetValue(12.5 + row);
        }
    });
    const QStringList args = {"import-excel",         dir.file("gov.xlsx"),
                              dir.file("gov.dvp"),    "row=2",
                              "cols=0,0,0,1,2,4,3,5", "config=" + dir.path() + "/Config/config.dvc"};
    const auto r = RunDvtool(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList summary = Lines(r.out).filter(QRegularExpression("^summary"));
    EXPECT_EQ(
        summary.mid(0, 2),
        QStringList({"summary\t552 items and 0 headings imported.",
                     "summary\tRows 10, 18, 26, 34, 42, 50, 58, 66, 74, 82, 90, 98 and 66 more repeat the "
                     "heading row: 78 rows passed over, not imported."}))
        << r.out.toStdString();
    EXPECT_EQ(summary.filter(QRegularExpression("read only in part|Units added")), QStringList())
        << r.out.toStdString();
    EXPECT_EQ(Rows(dir.file("gov.dvp"), "SELECT COUNT(*), SUM(Description = 'Description of Item'), "
                                        "SUM(Units = 'Unit') FROM tblMainData WHERE Level = 4"),
              QStringList({"552|1|0"}));
    EXPECT_FALSE(Rows(dir.path() + "/Config/config.dvc", "SELECT Units FROM tblUnits").contains("Unit"));

    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    QStringList again = args;
    again[2] = dir.file("de.dvp");
    const auto de = RunDvtool(again, QString(), {}, *german);
    ASSERT_EQ(de.exitCode, 0) << de.err.toStdString();
    EXPECT_EQ(Lines(de.out).filter(QRegularExpression("^summary")),
              QStringList(summary).replaceInStrings(dir.file("gov.dvp"), dir.file("de.dvp")))
        << de.out.toStdString();
}

// A bridge estimate writes a lump sum only in its Amount column (G), on a row with no quantity or rate, and
// its total below: the bill does not hold them, and each is named by its row, column and figure, in the
// user's separators. A state-form estimate numbers its twelve columns (1 to 12, numbers or texts) under its
// heading: that row is passed over and counted, no item made of it; a row that only nearly numbers them is
// read as it stands.
TEST_F(ExcelImportTest, FiguresRightOfTheColumnsReadAndRowsNumberingTheColumnsAreNamed) {
    MakeBook(dir.file("bridge.xlsx"), [](excel::Worksheet& s) {
        s.Cells(1, 1).SetValue(QString("Estimate for the bridge at km 12/4"));
        const char* headings[] = {"Sl. No.", "Code", "Description of Item", "Qty", "Unit", "Rate", "Amount"};
        for (int c = 0; c < 7; ++c)
            s.Cells(2, c + 1).SetValue(QString(headings[c]));
        for (int r = 3; r <= 27; ++r) {
            s.Cells(r, 1).SetValue(double(r - 2));
            s.Cells(r, 3).SetValue(QString("Work of row %1").arg(r));
            s.Cells(r, 4).SetValue(double(r));
            s.Cells(r, 5).SetValue(QString("cum"));
            s.Cells(r, 6).SetValue(1000.0);
            s.Cells(r, 7).SetValue(1000.0 * r);
        }
        s.Cells(28, 3).SetValue(QString("Add for Return walls, Railings, River Training Works"));
        s.Cells(28, 7).SetValue(2400000.0);
        s.Cells(29, 3).SetValue(QString("Total"));
        s.Cells(29, 7).SetValue(2775000.5);
    });
    const QStringList args = {"import-excel",         dir.file("bridge.xlsx"),
                              dir.file("bridge.dvp"), "row=2",
                              "cols=0,0,0,1,3,4,5,6", "config=" + dir.path() + "/Config/config.dvc"};
    const auto r = RunDvtool(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString note =
        "summary\tNumbers right of the columns read, on rows read as headings or text: row 28: "
        "column G holds 2,400,000.00, not read; row 29: column G holds 2,775,000.50, not read. "
        "The bill does not hold them: check each in the sheet, and enter as an item only a lump sum that no "
        "item of the bill prices already.";
    EXPECT_TRUE(Lines(r.out).contains("summary\t25 items and 2 headings imported.")) << r.out.toStdString();
    EXPECT_TRUE(Lines(r.out).contains(note)) << r.out.toStdString();
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (german) {
        QStringList again = args;
        again[2] = dir.file("de.dvp");
        const auto de = RunDvtool(again, QString(), {}, *german);
        ASSERT_EQ(de.exitCode, 0) << de.err.toStdString();
        EXPECT_TRUE(Lines(de.out).contains(
            QString(note).replace("2,400,000.00", "2.400.000,00").replace("2,775,000.50", "2.775.000,50")))
            << de.out.toStdString();
    }

    for (const bool near : {false, true}) {
        SCOPED_TRACE(near ? "nearly numbered" : "numbered");
        MakeBook(dir.file("smeta.xlsx"), [&](excel::Worksheet& s) {
            for (int c = 1; c <= 12; ++c) {
                s.Cells(1, c).SetValue(QString::fromUtf8("Графа %1").arg(c));
                s.Cells(2, c).SetValue(c % 2 ? QVariant(double(c)) : QVariant(QString::number(c)));
            }
            if (near) s.Cells(2, 12).SetValue(13.0);
            for (int r = 3; r <= 6; ++r) {
                s.Cells(r, 1).SetValue(double(r - 2));
                s.Cells(r, 3).SetValue(QString::fromUtf8("Разработка грунта, участок %1").arg(r));
                s.Cells(r, 4).SetValue(QString("m3"));
                s.Cells(r, 7).SetValue(double(r));
                s.Cells(r, 10).SetValue(250.0);
            }
        });
        const QString project = dir.file(near ? "near.dvp" : "smeta.dvp");
        const auto ru = Import({dir.file("smeta.xlsx"), project, "row=1", "cols=0,0,0,1,3,7,4,10"});
        ASSERT_EQ(ru.exitCode, 0) << ru.err.toStdString();
        EXPECT_EQ(
            Lines(ru.out).contains("summary\tRow 2 numbers the sheet's columns: passed over, not imported."),
            !near)
            << ru.out.toStdString();
        EXPECT_EQ(Rows(project, "SELECT COUNT(*), SUM(Quantity = '7' AND NetRateVal = 10) FROM tblMainData"),
                  QStringList{near ? "5|1" : "4|0"});
    }

    // Two numbers, 1 under the quantity and 2 under the rate, are an item, no numbering of the columns.
    MakeBook(dir.file("two.xlsx"), [](excel::Worksheet& s) {
        const char* headings[] = {"Description", "Qty", "Unit", "Rate"};
        for (int c = 0; c < 4; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        s.Cells(2, 1).SetValue(QString("Clear site"));
        s.Cells(3, 2).SetValue(1.0);
        s.Cells(3, 4).SetValue(2.0);
    });
    const auto two = Import({dir.file("two.xlsx"), dir.file("two.dvp"), "cols=0,0,0,0,1,2,3,4"});
    ASSERT_EQ(two.exitCode, 0) << two.err.toStdString();
    EXPECT_EQ(Rows(dir.file("two.dvp"), "SELECT Quantity, NetRateVal FROM tblMainData WHERE Level = 4"),
              QStringList{"1|2"});
}

// The columns Item | Description | Qty | Unit | Rate | Amount read without the Amount: an item with no rate
// and an amount (a provisional sum, a daywork, a lump sum with "Incl") is priced by it as a lump sum, and
// said; a row with no unit keeps its amount named as a heading's. The sheet adds to 7,900.00, the bill to
// 6,700.00.
TEST_F(ExcelImportTest, ItemsPricedOnlyInTheAmountColumnArriveAsLumpSums) {
    const struct {
        const char *ref, *description;
        QVariant quantity, unit, rate, amount;
    } rows[] = {
        {"A", "Excavate", 10.0, "m3", 5.0, 50.0},
        {"B", "Provisional sum for drainage", {}, "item", {}, 5000.0},
        {"C", "Allow for insurance", {}, {}, {}, 1200.0},
        {"D", "Daywork", 1.0, "sum", {}, 750.0},
        {"E", "Lump sum fencing", {}, "item", QString("Incl"), 900.0},
    };
    MakeBook(dir.file("ls.xlsx"), [&](excel::Worksheet& s) {
        const char* headings[] = {"Item", "Description", "Qty", "Unit", "Rate", "Amount"};
        for (int c = 0; c < 6; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            s.Cells(i + 2, 1).SetValue(QString(rows[i].ref));
            s.Cells(i + 2, 2).SetValue(QString(rows[i].description));
            s.Cells(i + 2, 3).SetValue(rows[i].quantity);
            s.Cells(i + 2, 4).SetValue(rows[i].unit);
            s.Cells(i + 2, 5).SetValue(rows[i].rate);
            s.Cells(i + 2, 6).SetValue(rows[i].amount);
        }
    });
    const auto r = Import({dir.file("ls.xlsx"), dir.file("ls.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        Lines(r.out).filter(QRegularExpression("^summary")).mid(0, 3),
        QStringList(
            {"summary\t4 items and 1 heading imported.",
             "summary\tNumbers right of the columns read, on rows read as headings or text: row 4: column F "
             "holds 1,200.00, not read. The bill does not hold them: check each in the sheet, and enter as "
             "an "
             "item only a lump sum that no item of the bill prices already.",
             "summary\tItems with an amount right of the columns read but no rate, imported as lump sums "
             "(quantity 1 where none was given, the amount as the rate): row 3: column F holds 5,000.00; row "
             "5: "
             "column F holds 750.00; row 6: column F holds 900.00 (rate \"Incl\")."}))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("read only in part")) << r.out.toStdString();
    EXPECT_EQ(
        Rows(dir.file("ls.dvp"),
             "SELECT BillItem, Quantity, Units, [Net Rate] FROM tblMainData WHERE Level = 4 ORDER BY ItemID"),
        QStringList({"A|10|m3|5", "B|1|item|5000", "D|1|sum|750", "E|1|item|900"}));
    const auto bill = RunDvtool({"open-bill", dir.file("ls.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a36,700.00")))
        << bill.out.toStdString();
}

// Items whose amount cannot be their money as a lump sum (a quantity other than 1, a "%" unit) are left
// unpriced and named; an amount that quantity × rate does not make, beyond its rounding, is named; a row with
// a unit whose amount totals the items above it is no lump sum.
TEST_F(ExcelImportTest, AmountsThatNoRateMakesAreNamedAndATotalIsNoLumpSum) {
    const struct {
        const char* description;
        QVariant quantity, unit, rate, amount;
    } rows[] = {
        {"Excavate", 10.0, "m3", 5.0, 55.0},   // 50.00 by its rate
        {"Hardcore", 12.0, "m3", 3.125, 38.0}, // 37.50 shown in whole units
        {"Blinding", 10.0, "m2", {}, 500.0},   // no rate, ten of them
        {"Contingency", {}, "%", {}, 1000.0},  // no rate, a hundredth priced
        {"Sub-total", {}, "item", {}, 1593.0}, // the four above
    };
    MakeBook(dir.file("a.xlsx"), [&](excel::Worksheet& s) {
        const char* headings[] = {"Item", "Description", "Qty", "Unit", "Rate", "Amount"};
        for (int c = 0; c < 6; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            s.Cells(i + 2, 2).SetValue(QString(rows[i].description));
            s.Cells(i + 2, 3).SetValue(rows[i].quantity);
            s.Cells(i + 2, 4).SetValue(rows[i].unit);
            s.Cells(i + 2, 5).SetValue(rows[i].rate);
            s.Cells(i + 2, 6).SetValue(rows[i].amount);
        }
    });
    const auto r = Import({dir.file("a.xlsx"), dir.file("a.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList summary = Lines(r.out);
    for (const QString& note :
         {QString("summary\t1 row holds a total of the items above it: not read."),
          QString(
              "summary\tItems with an amount right of the columns read but no rate, left unpriced as their "
              "quantity is not 1 or their unit is \"%\": row 4: column F holds 500.00, not read; row 5: "
              "column F holds 1,000.00, not read. Enter their rates in the bill."),
          QString::fromUtf8(
              "summary\tItems whose quantity \u00d7 rate is not the amount right of the columns "
              "read, imported at quantity \u00d7 rate: row 2: 10 m3 \u00d7 5 = 50.00, column F "
              "holds 55.00.")})
        EXPECT_TRUE(summary.contains(note)) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("lump sums")) << r.out.toStdString();
    const auto bill = RunDvtool({"open-bill", dir.file("a.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a387.50"))) << bill.out.toStdString();
}

// A bill of sections, each closed by its total (one also carried on its heading, one over two pages), a
// collection, a provisional sum, a retention, VAT to nine places and the grand total: the rows that say they
// are totals and the heading are counted in one line; the collection's lines, whose figures equal totals but
// whose words do not say so, are named with their words; the provisional sum, the negative retention and the
// VAT are named to the penny, and a row of a dozen working figures names ten before it counts the rest.
TEST_F(ExcelImportTest, TotalsOfTheItemsAboveAreCountedAndOnlyTheOtherFiguresNamed) {
    const struct {
        int row;
        const char *ref, *description;
        QVariant quantity, unit, rate, amount;
    } rows[] = {
        {2, "", "SECTION 1 EARTHWORKS", {}, {}, {}, 1000.0},
        {3, "1.1", "Excavate", 10.0, "m3", 40.0, 400.0},
        {4, "1.2", "Fill", 20.0, "m3", 30.0, 600.0},
        {5, "", "Total carried to collection", {}, {}, {}, 1000.0},
        {6, "", "SECTION 2 CONCRETE", {}, {}, {}, {}},
        {7, "2.1", "Concrete", 5.0, "m3", 100.0, 500.0},
        {8, "2.2", "Formwork", 10.0, "m2", 25.255, 252.55},
        {9, "", "Page total", {}, {}, {}, 752.55},
        {10, "2.3", "Rebar", 0.5, "t", 1000.333, 500.1665},
        {11, "", "Section 2 total", {}, {}, {}, 1252.7165},
        {12, "", "COLLECTION", {}, {}, {}, {}},
        {13, "", "Section 1", {}, {}, {}, 1000.0},
        {14, "", "Section 2", {}, {}, {}, 1252.7165},
        {15, "", "PS amount", {}, {}, {}, 50000.0},
        {16, "", "Less retention", {}, {}, {}, -1250.5},
        {17, "", "Sub-total", {}, {}, {}, 51002.2165},
        {18, "", "VAT 13%", {}, {}, {}, 6630.288145},
        {19, "", "Grand total", {}, {}, {}, 57632.504645},
    };
    MakeBook(dir.file("t.xlsx"), [&](excel::Worksheet& s) {
        const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate", "Amount"};
        for (int c = 0; c < 6; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        for (const auto& r : rows) {
            s.Cells(r.row, 1).SetValue(QString(r.ref));
            s.Cells(r.row, 2).SetValue(QString(r.description));
            s.Cells(r.row, 3).SetValue(r.quantity);
            s.Cells(r.row, 4).SetValue(r.unit);
            s.Cells(r.row, 5).SetValue(r.rate);
            s.Cells(r.row, 6).SetValue(r.amount);
        }
        s.Cells(21, 2).SetValue(QString("Working"));
        const double working[] = {1.5, 2.25, 3, 7, 11, 13, 17, 19, 23, 29, 31, 37};
        for (int c = 0; c < 12; ++c)
            s.Cells(21, 6 + c).SetValue(working[c]);
    });
    const auto r = Import({dir.file("t.xlsx"), dir.file("t.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        Lines(r.out).filter(QRegularExpression("^summary")).mid(1, 3),
        QStringList(
            {"summary\t6 rows hold totals of the items above them: not read.",
             "summary\tFigures equal to a total of the items, on rows whose words do not say total, not "
             "read: "
             "row 13 \"Section 1\": column F holds 1,000.00; row 14 \"Section 2\": column F holds 1,252.72. "
             "Check each in the sheet, and enter as an item any that is a lump sum (an allowance, a "
             "contingency, a provisional sum) and not a total.",
             "summary\tNumbers right of the columns read, on rows read as headings or text: row 15: column F "
             "holds 50,000.00, not read; row 16: column F holds -1,250.50, not read; row 18: column F holds "
             "6,630.29, not read; row 21: column F holds 1.50, not read; row 21: column G holds 2.25, not "
             "read; "
             "row 21: column H holds 3.00, not read; row 21: column I holds 7.00, not read; row 21: column J "
             "holds 11.00, not read; row 21: column K holds 13.00, not read; row 21: column L holds 17.00, "
             "not "
             "read and 5 more. The bill does not hold them: check each in the sheet, and enter as an item "
             "only "
             "a lump sum that no item of the bill prices already."}))
        << r.out.toStdString();
    const auto bill = RunDvtool({"open-bill", dir.file("t.dvp"), dir.path() + "/Config/config.dvc"});
    ASSERT_EQ(bill.exitCode, 0) << bill.err.toStdString();
    EXPECT_TRUE(Lines(bill.out).contains(QString::fromUtf8("total \u00a32,252.72")))
        << bill.out.toStdString();
}

// A heading row repeated further down with its description column in other words ("DESCRIPTION ITEM") and
// its unit, quantity and rate headings as they stand is the heading again: passed over and counted, no item
// and no unit made of it.
TEST_F(ExcelImportTest, AHeadingRepeatedInOtherWordsIsTheHeadingAgain) {
    const char* headings[] = {"DESCRIPTION", "SCOPE",      "Unit of measure",
                              "Quantity",    "Unit Price", "Total Price"};
    MakeBook(dir.file("h.xlsx"), [&](excel::Worksheet& s) {
        for (int c = 0; c < 6; ++c)
            s.Cells(1, c + 1).SetValue(QString(headings[c]));
        for (int row = 2; row <= 40; ++row) {
            if (row == 12 || row == 24 || row == 35) {
                s.Cells(row, 1).SetValue(QString("DESCRIPTION ITEM"));
                for (int c = 1; c < 6; ++c)
                    s.Cells(row, c + 1).SetValue(QString(headings[c]));
                continue;
            }
            s.Cells(row, 1).SetValue(QString("Supply and install item %1").arg(row));
            s.Cells(row, 2).SetValue(QString("Mechanical"));
            s.Cells(row, 3).SetValue(QString("m"));
            s.Cells(row, 4).SetValue(double(row));
            s.Cells(row, 5).SetValue(2.0);
            s.Cells(row, 6).SetValue(2.0 * row);
        }
    });
    const auto r = Import({dir.file("h.xlsx"), dir.file("h.dvp"), "cols=0,0,0,0,1,4,3,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        Lines(r.out).filter(QRegularExpression("^summary")),
        QStringList({"summary\t36 items and 0 headings imported.",
                     "summary\tRows 12, 24, 35 repeat the heading row: 3 rows passed over, not imported.",
                     "summary\tThe project was written to " + dir.file("h.dvp") + "."}))
        << r.out.toStdString();
    EXPECT_EQ(Rows(dir.file("h.dvp"),
                   "SELECT COUNT(*) FROM tblMainData WHERE Description LIKE 'DESCRIPTION%' "
                   "OR Units = 'Unit of measure'"),
              QStringList{"0"});
    EXPECT_FALSE(
        Rows(dir.path() + "/Config/config.dvc", "SELECT Units FROM tblUnits").contains("Unit of measure"));
}

// A sheet with no rows to import below its heading row (empty, the heading row alone, or the heading row
// repeated) is refused: no project is made, and one already at the destination is left as it was.
TEST_F(ExcelImportTest, ASheetWithNoRowsToImportWritesNothing) {
    QFile old(dir.file("old.dvp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old project");
    old.close();
    const std::function<void(excel::Worksheet&)> sheets[] = {
        [](excel::Worksheet&) {},
        [](excel::Worksheet& s) { excelfx::BillSheet(s, 1); },
        [](excel::Worksheet& s) {
            excelfx::BillSheet(s, 1);
            for (int c = 1; c <= 5; ++c) // the heading row again, and a note with no money
                s.Cells(3, c).SetValue(s.Cells(1, c).Value());
            s.Cells(4, 3).SetValue(QString("see drawing 2"));
        },
    };
    for (const auto& fill : sheets) {
        MakeBook(dir.file("e.xlsx"), fill);
        for (const QString& project : {dir.file("e.dvp"), dir.file("old.dvp")}) {
            const auto r = Import({dir.file("e.xlsx"), project, "cols=0,0,0,1,2,3,4,5"});
            EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains("The sheet \"Bill\" holds no rows to import: no row below the heading "
                                       "row has a description, a quantity or a rate in the columns chosen. "
                                       "Nothing was written."))
                << r.err.toStdString();
            EXPECT_FALSE(r.out.contains("summary")) << r.out.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.file("e.dvp")));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "the old project");
        old.close();
        EXPECT_EQ(QDir(dir.path()).entryList({"*.dvp*"}, QDir::Files | QDir::Hidden), QStringList{"old.dvp"});
    }
}

// Rates into an existing bill: the rows whose description no item has are named in the final message, as is
// a rate read only in part, and nothing is asked while the bill is being written.
TEST_F(ExcelImportTest, RatesOnlyNamesTheRowsNotFound) {
    MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 6); });
    ASSERT_EQ(Import({dir.file("b.xlsx"), dir.file("b.dvp"), "cols=0,0,0,1,2,3,4,5"}).exitCode, 0);
    MakeBook(dir.file("r.xlsx"), [](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        s.Cells(1, 5).SetValue(QString("Rate"));
        const char* descriptions[] = {"Row 2", "Wall", "Row 4", "Floor"};
        const QVariant rates[] = {20.0, 5.0, QString("'1O0"), 7.0};
        for (int i = 0; i < 4; ++i) {
            s.Cells(i + 2, 2).SetValue(QString(descriptions[i]));
            s.Cells(i + 2, 5).SetValue(rates[i]);
        }
    });
    const auto r = Import({dir.file("r.xlsx"), dir.file("b.dvp"), "ratesonly", "cols=0,0,0,0,2,0,0,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "nothing asked: " << r.err.toStdString();
    EXPECT_EQ(Lines(r.out).filter(QRegularExpression("^summary")),
              QStringList({"summary\t2 rates imported.",
                           "summary\tRows 3, 5 not imported: no item of the bill has their descriptions.",
                           "summary\tRates read only in part: row 4 \"1O0\" priced at 1."}));
    EXPECT_EQ(Rows(dir.file("b.dvp"),
                   "SELECT Description, [Net Rate] FROM tblMainData WHERE [Net Rate] IS NOT "
                   "NULL ORDER BY ItemID"),
              QStringList({"Row 2|20", "Row 4|1", "Row 6|10"}));
}

// Codes in column Z with a value on the last row that is no code: Z is no code column, and no row is lost.
TEST_F(ExcelImportTest, ANonCodeInColumnZOnTheLastRowKeepsEveryRow) {
    MakeBook(dir.file("z.xlsx"), [](excel::Worksheet& s) {
        excelfx::BillSheet(s, 6);
        s.Cells(2, 26).SetValue(QString("C.1"));
        s.Cells(4, 26).SetValue(QString("C.1.1"));
        s.Cells(6, 26).SetValue(QString("see note 4"));
    });
    const auto r = Import({dir.file("z.xlsx"), dir.file("z.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("not imported")) << r.out.toStdString();
    EXPECT_EQ(Rows(dir.file("z.dvp"), "SELECT [Primary Code], Quantity FROM tblMainData ORDER BY ItemID"),
              QStringList({"XL.000002|2", "XL.000003|3", "XL.000004|4", "XL.000005|5", "XL.000006|6"}));
}

// The sheet the user names is the sheet read, whatever A1 holds; only where none is named does a long title
// in A1 of the first sheet send the import to the second.
TEST_F(ExcelImportTest, ALongTitleInA1NeverOverridesTheSheetChosen) {
    excel::Workbook book;
    book.AppendSheet("Cover")->Cells(1, 1).SetValue(QString(60, u't'));
    book.AppendSheet("BOQ")->Cells(1, 1).SetValue(QString("Description"));
    QString why;
    ASSERT_TRUE(book.SaveAs(dir.file("two.xlsx"), &why)) << why.toStdString();
    EXPECT_EQ(RunDvtool({"xl-headers", dir.file("two.xlsx"), "1", "1"}).out,
              "A: " + QString(60, u't') + "|1\n");
    EXPECT_EQ(RunDvtool({"xl-headers", dir.file("two.xlsx"), "1", "0"}).out, "A: Description|1\n");
    MakeBook(dir.file("one.xlsx"), [](excel::Worksheet& s) {
        s.Cells(1, 1).SetValue(QString(60, u't'));
        s.Cells(3, 1).SetValue(QString("Description"));
    });
    for (const char* sheet : {"0", "1"}) {
        const auto r = RunDvtool({"xl-headers", dir.file("one.xlsx"), "3", sheet});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "A: Description|1\n");
    }
}

// Another program instance holding the project: replacing it would lose that instance's work.
TEST_F(ExcelImportTest, AProjectThatAnotherProgramHoldsIsRefusedUntouched) {
    MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 5); });
    OpenConfigHere();
    clsDBManagement cDBM;
    cDBM.CreateBill(dir.file("held.dvp"));
    upgradefx::ReleaseConfig();
    const QByteArray before = importfx::Bytes(dir.file("held.dvp"));
    jet::ConnectionPtr holder = jet::Connection::Create(); // the test driver runs in a process of its own
    ASSERT_EQ(holder->Open(dir.file("held.dvp")), 0);
    for (const QString& mode : {QString("cols=0,0,0,1,2,3,4,5"), QString("ratesonly")}) {
        const auto r = Import({dir.file("b.xlsx"), dir.file("held.dvp"), mode});
        EXPECT_EQ(r.exitCode, 1) << mode.toStdString();
        EXPECT_TRUE(
            r.err.contains(dir.file("held.dvp") + " is open in this program or in another, so nothing"))
            << r.err.toStdString();
    }
    holder->Close();
    EXPECT_EQ(importfx::Bytes(dir.file("held.dvp")), before);
}

TEST_F(ExcelImportTest, QuotesAreStoredWholeAndFailuresLeaveTheDestinationAsItWas) {
    MakeBook(dir.file("q.xlsx"), [](excel::Worksheet& s) {
        s.Cells(1, 2).SetValue(QString("Description"));
        s.Cells(2, 2).SetValue(QString("O'Neill's wall"));
        s.Cells(2, 3).SetValue(2.0);
        s.Cells(2, 4).SetValue(QString("m'"));
    });
    auto r = Import({dir.file("q.xlsx"), dir.file("q.dvp"), "cols=0,0,0,0,2,3,4,0"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(dir.file("q.dvp"), "SELECT Description, Units FROM tblMainData"),
              QStringList{"O'Neill's wall|m'"});

    // A truncated workbook: refused with the reader's reason; the project already there is untouched.
    QFile book(dir.file("q.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QByteArray bytes = book.readAll();
    book.close();
    QFile cut(dir.file("cut.xlsx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    QFile old(dir.file("old.dvp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old project");
    old.close();
    r = Import({dir.file("cut.xlsx"), dir.file("old.dvp"), "cols=0,0,0,0,2,3,4,0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot be read")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("external application")) << "nothing external is involved";
    EXPECT_TRUE(r.err.contains(dir.file("cut.xlsx"))) << "the reader's reason names the file";
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old project");
}

// 16 million empty cells in a file of about 60 KB: refused with the reader's reason, no project made.
TEST_F(ExcelImportTest, AZipBombIsRefusedAndNoProjectIsMade) {
    ASSERT_TRUE(testsupport::WriteBombBook(dir.file("bomb.xlsx"), "<c/>", 16'000'001));
    const auto r = Import({dir.file("bomb.xlsx"), dir.file("bomb.dvp"), "cols=0,0,0,0,2,3,4,0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("it unpacks to more than 8 MB")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("bomb.dvp")));
}

TEST_F(ExcelImportTest, AWriteRefusedHalfWayLeavesNoProjectAndTheOldOneUntouched) {
    MakeBook(dir.file("big.xlsx"), [](excel::Worksheet& s) {
        for (int i = 2; i <= 600; ++i) {
            s.Cells(i, 2).SetValue(QString("Row %1 ").arg(i) + QString(300, 'x'));
            s.Cells(i, 3).SetValue(2.0);
            s.Cells(i, 4).SetValue(QString("m"));
        }
    });
    OpenConfigHere();
    clsDBManagement cDBM;
    cDBM.CreateBill(dir.file("empty.dvp"));
    const qint64 empty = QFileInfo(dir.file("empty.dvp")).size();
    QFile old(dir.file("old.dvp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old project");
    old.close();

    excelfx::QuietPrompter prompter;
    testsupport::DiskFull full(".old.dvp.", empty + 32 * 1024); // the work copy beside the project
    const ImportOutcome outcome = ImportInProcess(dir.file("big.xlsx"), dir.file("old.dvp"));
    EXPECT_NE(outcome.number, 0);
    EXPECT_GT(full.refusedWrites(), 0);
    EXPECT_EQ(prompter.asked, QStringList{"The project " + dir.file("old.dvp") +
                                          " cannot be written: there is not enough space on the disk. Free "
                                          "some space and try again."})
        << "one message, in words, naming the project the user chose";
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old project");
    EXPECT_EQ(QDir(dir.path()).entryList({"*old.dvp*"}, QDir::Files | QDir::Hidden), QStringList{"old.dvp"})
        << "no half-built project and no journal of one is left";
}

// A killed import leaves its work copies and their journals beside the project: the next import removes
// them and its project is whole.
TEST_F(ExcelImportTest, TheLeftoversOfAKilledImportGoAtTheNextOne) {
    MakeBook(dir.file("b.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 5); });
    const QString left = dir.file(".b.dvp." + QString(32, 'e') + ".new");
    // as earlier versions left the empty project made in the import's own work copy
    const QString nested = dir.file("..b.dvp." + QString(32, 'e') + ".new." + QString(32, 'f') + ".new");
    for (const QString& path : {left, left + "-journal", nested, nested + "-journal"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a killed import");
    }
    const auto r = Import({dir.file("b.xlsx"), dir.file("b.dvp"), "cols=0,0,0,1,2,3,4,5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*b.dvp*"}, QDir::Files | QDir::Hidden), QStringList{"b.dvp"});
    EXPECT_EQ(Rows(dir.file("b.dvp"), "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(Rows(dir.file("b.dvp"), "SELECT COUNT(*) FROM tblMainData"), QStringList{"4"});
}

struct WizardTest : ExcelImportTest {
    frmExcelImportMap wizard;
    WizardTest() {
        OpenConfigHere();
        MakeBook(dir.file("w.xlsx"), [](excel::Worksheet& s) { excelfx::BillSheet(s, 20); });
        wizard.txtStep1_ExcelFilePath->setText(dir.file("w.xlsx"));
        wizard.txtStep1_DunvaryFilePath->setText(dir.file("w.dvp"));
    }
};

// The project chosen in the save dialog is named as the program opens it; a cancel changes nothing.
TEST_F(WizardTest, TheProjectChosenWithoutTheExtensionGetsIt) {
    ui::ScriptedAnswers answers;
    answers.ExpectSave(dir.file("Job1"), "Select Dunvary Project File Destination")
        .ExpectSave(dir.file("Job.2"))
        .ExpectSave(std::nullopt);
    wizard.cmdStep1_BrowseDunvary->click();
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Job1.dvp"));
    wizard.cmdStep1_BrowseDunvary->click();
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Job.2.dvp"));
    wizard.cmdStep1_BrowseDunvary->click();
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Job.2.dvp"));
    EXPECT_EQ(answers.Remaining(), 0);
}

// A project path typed in the box is completed as the save dialog completes a name: the project is written
// where File > Open finds it, and the box and the completion page name it so.
TEST_F(WizardTest, AProjectPathTypedIsCompletedAsTheSaveDialogCompletesIt) {
    ui::ScriptedAnswers answers;
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"wizout", "wizout.dvp"},
                 {"wizout.", "wizout..dvp"},
                 {"Job.2", "Job.2.dvp"},
                 {"done.dvp", "done.dvp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmExcelImportMap typed;
        typed.txtStep1_ExcelFilePath->setText(dir.file("w.xlsx"));
        typed.txtStep1_DunvaryFilePath->setText(dir.file(c.typed) + " ");
        typed.cmdNext->click();
        ASSERT_EQ(typed.CurrentStep(), 1);
        EXPECT_EQ(typed.txtStep1_DunvaryFilePath->text(), dir.file(c.written));
        typed.cmdNext->click();
        ASSERT_EQ(typed.CurrentStep(), 3);
        EXPECT_TRUE(
            typed.lblSummary->text().endsWith("The project was written to " + dir.file(c.written) + "."))
            << typed.lblSummary->text().toStdString();
        EXPECT_EQ(Rows(dir.file(c.written), "SELECT COUNT(*) FROM tblMainData"), QStringList{"19"});
    }
    EXPECT_FALSE(QFile::exists(dir.file("wizout")));
    EXPECT_EQ(answers.Unexpected(), 0);
}

// A bare project name goes into the bills folder, where File > Open starts, not into the working folder.
TEST_F(WizardTest, ABareProjectNameIsWrittenInTheBillsFolder) {
    ui::ScriptedAnswers answers;
    // A Bills folder that is not there leaves the name as typed, where File > Open starts then.
    SaveSetting(settings::keys::DefBills, dir.file("Bills") + "/");
    wizard.txtStep1_DunvaryFilePath->setText("rab");
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), "rab.dvp");
    wizard.cmdBack->click();
    ASSERT_EQ(wizard.CurrentStep(), 0);

    ASSERT_TRUE(QDir(dir.path()).mkdir("Bills"));
    wizard.txtStep1_DunvaryFilePath->setText("rab");
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Bills/rab.dvp"));
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 3);
    EXPECT_EQ(Rows(dir.file("Bills/rab.dvp"), "SELECT COUNT(*) FROM tblMainData"), QStringList{"19"});
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("rab.dvp")));
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(WizardTest, PointingInTheSheetChoosesTheHeadingRowAndAFieldsColumn) {
    wizard.cmdSwitchToExcel[8]->click();
    excel::SheetViewer* viewer = wizard.Viewer();
    ASSERT_TRUE(viewer);
    viewer->SelectCell(7, 3);
    EXPECT_EQ(wizard.cboStep1_HeaderRow->currentText(), "7");
    viewer->SelectCell(12, 3);
    EXPECT_EQ(wizard.cboStep1_HeaderRow->currentText(), "12");
    EXPECT_EQ(wizard.cboStep1_HeaderRow->findText("100"), 100) << "any of the sheet's first 100 rows";
    viewer->SelectCell(1, 3);
    ASSERT_EQ(wizard.cboStep1_HeaderRow->currentText(), "1");

    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    QComboBox* quantity = wizard.cboStep2_Fields[5];
    EXPECT_EQ(quantity->currentText(), "C: Qty") << "the guess";
    wizard.cmdSwitchToExcel[5]->click();
    viewer->SelectCell(3, 4);
    EXPECT_EQ(quantity->currentIndex(), 4);
    EXPECT_EQ(quantity->currentText(), "D: Unit");
    viewer->SelectCell(3, 40);
    EXPECT_EQ(quantity->currentIndex(), 4) << "a column beyond the list is passed over";
}

// Headings from column C with a unit column without a heading: every column is offered, and pointing at a
// column in the sheet chooses that column, not the entry at its position.
TEST_F(WizardTest, EveryColumnIsOfferedAndPointingChoosesTheColumnPointedAt) {
    MakeBook(dir.file("c.xlsx"), [](excel::Worksheet& s) {
        const char* headings[] = {"Item", "DESCRIPCION", "", "CANTIDAD", "PRECIO"};
        for (int c = 0; c < 5; ++c)
            if (*headings[c]) s.Cells(1, c + 3).SetValue(QString(headings[c]));
        s.Cells(2, 3).SetValue(QString("1.1"));
        s.Cells(2, 4).SetValue(QString("Muro de ladrillo"));
        s.Cells(2, 5).SetValue(QString("m2"));
        s.Cells(2, 6).SetValue(12.0);
        s.Cells(2, 7).SetValue(45.5);
    });
    wizard.txtStep1_ExcelFilePath->setText(dir.file("c.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("c.dvp"));
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    QComboBox* description = wizard.cboStep2_Fields[4];
    QStringList offered;
    for (int i = 0; i < description->count(); ++i)
        offered << description->itemText(i);
    EXPECT_EQ(offered, QStringList({"N/A", "C: Item", "D: DESCRIPCION", "E", "F: CANTIDAD", "G: PRECIO"}));
    description->setCurrentIndex(0);
    wizard.cmdSwitchToExcel[4]->click();
    wizard.Viewer()->SelectCell(2, 4);
    EXPECT_EQ(description->currentText(), "D: DESCRIPCION");
    wizard.cmdSwitchToExcel[6]->click();
    wizard.Viewer()->SelectCell(2, 5);
    EXPECT_EQ(wizard.cboStep2_Fields[6]->currentText(), "E");
    wizard.cmdSwitchToExcel[5]->click();
    wizard.Viewer()->SelectCell(2, 6);
    wizard.cmdSwitchToExcel[7]->click();
    wizard.Viewer()->SelectCell(2, 7);
    wizard.Viewer()->SelectCell(2, 2);
    EXPECT_EQ(wizard.cboStep2_Fields[7]->currentText(), "G: PRECIO") << "a column not listed changes nothing";
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 3);
    EXPECT_EQ(Rows(dir.file("c.dvp"), "SELECT Description, Quantity, Units, NetRateVal FROM tblMainData"),
              QStringList{"Muro de ladrillo|12|m2|45.5"});
}

// The sheet shown for pointing at the heading row is the one the Worksheet box names, as the import reads it,
// and follows the box when it changes: a long title in A1 of the first sheet chooses nothing here.
TEST_F(WizardTest, TheSheetShownIsTheOneTheWorksheetBoxNames) {
    excel::Workbook book;
    book.AppendSheet("Cover")->Cells(1, 1).SetValue(QString(60, u't'));
    excel::Worksheet* bill = book.AppendSheet("BOQ");
    bill->Cells(3, 1).SetValue(QString("Description"));
    bill->Cells(3, 2).SetValue(QString("Qty"));
    QString why;
    ASSERT_TRUE(book.SaveAs(dir.file("two.xlsx"), &why)) << why.toStdString();
    wizard.txtStep1_ExcelFilePath->setText(dir.file("two.xlsx"));
    auto shown = [this](int row) { // column A of the row in the view
        const QTableWidgetItem* cell = wizard.Viewer() ? wizard.Viewer()->item(row - 1, 0) : nullptr;
        return cell ? cell->text() : QString();
    };
    wizard.cmdSwitchToExcel[8]->click();
    EXPECT_EQ(shown(1), QString(60, u't'));
    wizard.txtWorksheet->setText("2");
    wizard.cmdSwitchToExcel[8]->click();
    EXPECT_EQ(shown(3), "Description");
    wizard.Viewer()->SelectCell(3, 1);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.cboStep2_Fields[4]->currentText(), "A: Description") << "the sheet pointed at is read";
    wizard.cmdSwitchToExcel[4]->click();
    EXPECT_EQ(shown(3), "Description");
}

TEST_F(WizardTest, CompletionFollowsSuccessOnly) {
    ui::ScriptedAnswers answers;
    wizard.show();
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 3);
    EXPECT_EQ(wizard.cmdNext->text(), "&Finish");
    EXPECT_EQ(Rows(dir.file("w.dvp"), "SELECT COUNT(*) FROM tblMainData"), QStringList{"19"});
    EXPECT_EQ(wizard.lblSummary->text(),
              "19 items and 0 headings imported.\nThe project was written to " + dir.file("w.dvp") + ".");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(wizard.focusWidget() ? wizard.focusWidget() : &wizard, &enter);
    EXPECT_EQ(wizard.result(), QDialog::Accepted) << "Enter finishes";

    // A destination whose folder is missing: the failure is shown and the page stays, closable.
    frmExcelImportMap second;
    second.txtStep1_ExcelFilePath->setText(dir.file("w.xlsx"));
    second.txtStep1_DunvaryFilePath->setText(dir.file("missing/w.dvp"));
    second.cmdNext->click();
    answers.Expect("The project " + dir.file("missing/w.dvp") + " cannot be made: the folder " +
                       dir.file("missing") + " does not exist.",
                   ui::vbOK);
    second.cmdNext->click();
    EXPECT_EQ(second.CurrentStep(), 2);
    EXPECT_TRUE(second.cmdCancel->isEnabled());
    EXPECT_TRUE(second.lblProgressStatus->text().startsWith("The import failed"))
        << second.lblProgressStatus->text().toStdString();
    EXPECT_EQ(answers.Remaining(), 0);
}

// Thirty units the units table lacks make a summary longer than the page: all of it can be read.
TEST_F(WizardTest, ALongSummaryIsShownWhole) {
    MakeBook(dir.file("u.xlsx"), [](excel::Worksheet& s) {
        excelfx::BillSheet(s, 31);
        for (int i = 2; i <= 31; ++i)
            s.Cells(i, 4).SetValue(QString("Unit%1").arg(i));
    });
    wizard.txtStep1_ExcelFilePath->setText(dir.file("u.xlsx"));
    wizard.show();
    wizard.cmdNext->click();
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 3);
    QCoreApplication::processEvents();
    const QLabel* summary = wizard.lblSummary;
    EXPECT_TRUE(summary->text().contains("Unit9 (0 decimal places).\nThe project was written to"))
        << summary->text().toStdString();
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width())) << "no line is cut off";
}

// A bill as it is sent out: titles above the table, the headings in row 4, a unit column without a heading,
// units such as "Cum", and a credit.
void TitledBill(excel::Worksheet& s) {
    s.Cells(1, 1).SetValue(QString("BILL No. 2 - SUBSTRUCTURE"));
    s.Cells(2, 1).SetValue(QString("Works to the new pump house"));
    const char* headings[] = {"Item", "Description", "Qty", "", "Rate", "Amount"};
    for (int c = 0; c < 6; ++c)
        if (*headings[c]) s.Cells(4, c + 1).SetValue(QString(headings[c]));
    const struct {
        const char* item;
        const char* description;
        double qty;
        const char* unit;
        double rate;
    } rows[] = {{"", "Excavation", 0, "", 0},
                {"A", "Excavate trench not exceeding 1.50 m deep", 42.5, "Cum", 18.4},
                {"B", "Concrete grade C20 in foundations", 12.25, "Cum", 96},
                {"C", "Credit for surplus hardcore taken over", 1, "Item", -150}};
    int r = 6;
    for (const auto& row : rows) {
        if (*row.item) s.Cells(r, 1).SetValue(QString(row.item));
        s.Cells(r, 2).SetValue(QString(row.description));
        if (row.qty != 0) s.Cells(r, 3).SetValue(row.qty);
        if (*row.unit) s.Cells(r, 4).SetValue(QString(row.unit));
        if (row.rate != 0) s.Cells(r, 5).SetValue(row.rate);
        if (row.rate != 0) s.Cells(r, 6).SetValue(row.qty * row.rate);
        ++r;
    }
}

QList<int> ChosenColumns(const frmExcelImportMap& wizard) {
    QList<int> columns;
    for (const QComboBox* list : wizard.cboStep2_Fields)
        columns << list->currentData().toInt();
    return columns;
}

void PressKey(QWidget* w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Every field's choice, made in the list or by pointing in the sheet, outlasts Back and Next, as does the
// unit column without a heading; the question about the existing project may be answered either way on the
// way. A choice made on another workbook is not carried to this one.
TEST_F(WizardTest, ChoicesOutlastBackAndNext) {
    ui::ScriptedAnswers answers;
    MakeBook(dir.file("t.xlsx"), TitledBill);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("t.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("t.dvp"));
    wizard.cboStep1_HeaderRow->setCurrentIndex(4);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(ChosenColumns(wizard), QList<int>({0, 0, 0, 1, 2, 3, 0, 5})) << "the guesses";

    wizard.cmdSwitchToExcel[6]->click(); // Units: the column without a heading
    wizard.Viewer()->SelectCell(7, 4);
    wizard.cmdSwitchToExcel[5]->click(); // Quantity: pointed at where it was guessed
    wizard.Viewer()->SelectCell(7, 3);
    PressKey(wizard.cboStep2_Fields[3], Qt::Key_Home); // Item Ref: N/A in the list
    PressKey(wizard.cboStep2_Fields[1], Qt::Key_End);  // Section: the last column, in the list
    const QList<int> chosen{0, 6, 0, 0, 2, 3, 4, 5};
    ASSERT_EQ(ChosenColumns(wizard), chosen);

    wizard.cmdBack->click();
    QFile existing(dir.file("t.dvp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    answers.Expect("already exists!", ui::vbNo);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 0);
    answers.Expect("already exists!", ui::vbYes);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(ChosenColumns(wizard), chosen);
    EXPECT_EQ(wizard.cboStep2_Fields[6]->currentText(), "D");

    // A heading row without headings: the choices name columns and stay, the guesses go with the headings.
    wizard.cmdBack->click();
    wizard.cboStep1_HeaderRow->setCurrentIndex(3);
    answers.Expect("already exists!", ui::vbYes);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(ChosenColumns(wizard), QList<int>({0, 6, 0, 0, 0, 3, 4, 0}));
    wizard.cmdBack->click();
    wizard.cboStep1_HeaderRow->setCurrentIndex(4);
    answers.Expect("already exists!", ui::vbYes);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    wizard.cboStep2_Fields[1]->setCurrentIndex(0);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 3);
    EXPECT_EQ(Rows(dir.file("t.dvp"), "SELECT Description, Quantity, Units, NetRateVal FROM tblMainData "
                                      "WHERE Level = 4 ORDER BY ItemID"),
              QStringList({"Excavate trench not exceeding 1.50 m deep|42.50|Cum|18.4",
                           "Concrete grade C20 in foundations|12.25|Cum|96",
                           "Credit for surplus hardcore taken over|1|item|-150"}));
    EXPECT_EQ(answers.Remaining(), 0);

    // A new wizard on another workbook: its columns are guessed afresh.
    frmExcelImportMap other;
    other.txtStep1_ExcelFilePath->setText(dir.file("t.xlsx"));
    other.txtStep1_DunvaryFilePath->setText(dir.file("t2.dvp"));
    other.cboStep1_HeaderRow->setCurrentIndex(4);
    other.cmdNext->click();
    other.cmdSwitchToExcel[6]->click();
    other.Viewer()->SelectCell(7, 4);
    other.cmdBack->click();
    other.txtStep1_ExcelFilePath->setText(dir.file("w.xlsx"));
    other.cboStep1_HeaderRow->setCurrentIndex(1);
    other.cmdNext->click();
    ASSERT_EQ(other.CurrentStep(), 1);
    EXPECT_EQ(ChosenColumns(other), QList<int>({0, 0, 0, 1, 2, 3, 4, 5})) << "w.xlsx's own guesses";
}

// The sheet's view goes with the page whose button showed it and comes back with it, as the user left it.
TEST_F(WizardTest, TheSheetsViewFollowsItsPage) {
    ui::ScriptedAnswers answers;
    wizard.cmdSwitchToExcel[8]->click();
    excel::SheetViewer* viewer = wizard.Viewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_FALSE(viewer->isVisible()) << "page 0's view left with page 0";
    wizard.cmdBack->click();
    EXPECT_TRUE(viewer->isVisible()) << "and came back with it";
    viewer->SelectCell(1, 2);
    EXPECT_EQ(wizard.cboStep1_HeaderRow->currentText(), "1");

    wizard.cmdNext->click();
    const QString units = wizard.cboStep2_Fields[6]->currentText();
    wizard.cmdSwitchToExcel[6]->click();
    EXPECT_TRUE(viewer->isVisible());
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(viewer, &focus);
    EXPECT_EQ(wizard.cboStep2_Fields[6]->currentText(), units)
        << "the view taking the focus points at nothing";
    wizard.cmdBack->click();
    EXPECT_FALSE(viewer->isVisible()) << "page 1's view is not page 0's";
    wizard.cmdNext->click();
    EXPECT_TRUE(viewer->isVisible());
    viewer->close();
    wizard.cmdBack->click();
    wizard.cmdNext->click();
    EXPECT_FALSE(viewer->isVisible()) << "a view the user closed stays closed";
    wizard.cmdSwitchToExcel[6]->click();
    ASSERT_TRUE(viewer->isVisible());
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 3);
    EXPECT_FALSE(wizard.Viewer()) << "the import gave the workbook up";
}

TEST_F(WizardTest, EmptyPathsAndTheWorkbookAsProjectAreRefused) {
    ui::ScriptedAnswers answers;
    wizard.txtStep1_ExcelFilePath->setText("   ");
    answers.Expect("Please enter the path for the Excel file.", ui::vbOK);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("w.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("w.xlsx"));
    answers.Expect("other than the Excel file", ui::vbOK);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    QFile existing(dir.file("w.dvp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("w.dvp"));
    answers.Expect("already exists!", ui::vbNo);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    EXPECT_TRUE(QFile::exists(dir.file("w.dvp"))) << "No keeps the project";
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("none.dvp"));
    wizard.chkRatesOnly->setChecked(true);
    answers.Expect("The bill must exist to import rates", ui::vbOK);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    EXPECT_EQ(answers.Remaining(), 0);
}

// A project the user protected is refused by name, with no question, and the wizard stays on its first page:
// Next on the column page would otherwise run the import on whatever the box holds then.
TEST_F(WizardTest, AReadOnlyProjectIsRefusedOnTheFirstPage) {
    ui::ScriptedAnswers answers;
    const QString project = dir.file("w.dvp");
    {
        QFile existing(project);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("protected");
    }
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(project, readOnly));
    // Chosen again after the refusal (the retry), and after the column page was reached with another name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        answers.Expect("Unable to replace " + project +
                           ": the file is read-only. Make it writable and try again.",
                       ui::vbOK);
        wizard.txtStep1_DunvaryFilePath->setText(project);
        wizard.cmdNext->click();
        EXPECT_EQ(wizard.CurrentStep(), 0);
        EXPECT_EQ(answers.Remaining(), 0);
        wizard.txtStep1_DunvaryFilePath->setText(dir.file("other"));
        wizard.cmdNext->click();
        ASSERT_EQ(wizard.CurrentStep(), 1);
        wizard.cmdBack->click();
    }
    EXPECT_EQ(answers.Unexpected(), 0);
    QFile kept(project);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "protected");
    constexpr QFileDevice::Permissions kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(project) & kModeBits, readOnly);
    EXPECT_FALSE(QFile::exists(dir.file("other.dvp"))) << "the column page was only reached";
}

} // namespace
