// The resource analysis workbooks, written through the test driver and read back from the saved files.

#include "AnalysisFixture.h"
#include "DvtoolRunner.h"
#include "platform/excel/WorkbookReader.h"

namespace {

using namespace anfx;
using Result = testsupport::DvtoolResult;
using testsupport::RunDvtool;

// A resource line of item `item` under `path` (Cat1/Cat2/Cat3), its resource priced `cost` per `supply`.
void DescribedPathLine(const jet::ConnectionPtr& con, qint32 item, qint32 resId, const QString& path,
                       const QString& description, double req, double cost, double supply = 1) {
    const QStringList cats = path.split('/');
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, "
         "BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES "
         "(?,?,?,?,?,?,'nr',?,?,?,0,0,0,10,'CC',False)",
         {item, resId, cats[0], cats[1], cats[2], description, req, supply, cost});
    Exec(
        con,
        "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant, "
        "CostCode) SELECT ?, ?, ?, ?, ?, 'nr', ?, ?, 'CC' WHERE NOT EXISTS (SELECT 1 FROM tblResources WHERE "
        "ResID = ?)",
        {resId, cats[0], cats[1], cats[2], description, cost, supply, resId});
}

// Labour under Skilled and General, Plant under Hired.
QString ThreeCategoryBill(testsupport::TempDir& dir) {
    const QString path = dir.file("job.dvp");
    NewBill(path);
    jet::ConnectionPtr con = Open(path);
    DescribedPathLine(con, Item(con, "10"), 1, "Labour/Skilled/Site", "Bricklayer", 1, 20);
    DescribedPathLine(con, Item(con, "10"), 2, "Labour/General/Site", "Labourer", 2, 12);
    DescribedPathLine(con, Item(con, "5"), 3, "Plant/Hired/Day", "Mixer", 1, 30, 2);
    return path;
}

// Runs the steps with workbooks going to `dir`/out; the workbook the last report wrote, read back.
std::unique_ptr<excel::Workbook> Report(testsupport::TempDir& dir, const QString& bill,
                                        const QStringList& steps, Result* result = nullptr) {
    const QString folder = dir.file("out");
    QDir().mkpath(folder);
    const Result r = RunDvtool(QStringList{"resanalysis", bill, "xlsdir", folder} + steps, dir.path());
    if (result) *result = r;
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString written = r.out.trimmed().section('\n', -1);
    if (written.isEmpty()) return nullptr;
    QString why;
    auto book = excel::OpenWorkbook(written, &why);
    EXPECT_NE(book, nullptr) << why.toStdString();
    return book;
}

QString Cell(const excel::Worksheet* s, int row, int col) {
    return s->Text(row, col);
}

const excel::CellFormat Format(const excel::Worksheet* s, int row, int col) {
    const excel::Cell* c = s->Find(row, col);
    return c ? c->Format() : excel::CellFormat{};
}

TEST(ResWorkbooksDvtool, Cat2SheetListsEachCat1WithItsCat2s) {
    testsupport::TempDir dir;
    const auto book = Report(dir, ThreeCategoryBill(dir), {"tool", "tCat2"});
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->Count(), 1); // no blank sheet before it
    const excel::Worksheet* s = book->Sheet(1);
    EXPECT_EQ(s->Name(), "Resources");
    const struct {
        const char* name;
        const char* net;
        double size;
    } rows[] = {{"Labour", "440", 13},
                {"General", "240", 12},
                {"Skilled", "200", 12},
                {"Plant", "75", 13},
                {"Hired", "75", 12}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Cell(s, 4 + i, 2), rows[i].name);
        EXPECT_EQ(Cell(s, 4 + i, 3), rows[i].net) << rows[i].name;
        EXPECT_EQ(Cell(s, 4 + i, 4), "10") << rows[i].name; // POC, held as text at level 2, is a number
        EXPECT_EQ(Format(s, 4 + i, 2).fontSize, rows[i].size) << rows[i].name;
        EXPECT_EQ(Cell(s, 4 + i, 6), "") << "no gross";
    }
    EXPECT_EQ(Cell(s, 9, 2), "");
    EXPECT_EQ(Format(s, 4, 3).valign, excel::xlTop);
    EXPECT_TRUE(Format(s, 4, 3).wrap);
    EXPECT_DOUBLE_EQ(s->ColumnWidthAt(6), 35);
}

TEST(ResWorkbooksDvtool, Cat1AndCat3SheetsAndTheLevelLeftShowing) {
    testsupport::TempDir dir;
    const QString bill = ThreeCategoryBill(dir);
    const auto cat1 = Report(dir, bill, {"tool", "tCat1"});
    ASSERT_NE(cat1, nullptr);
    const excel::Worksheet* s = cat1->Sheet(cat1->Count());
    EXPECT_EQ(Cell(s, 4, 2) + "|" + Cell(s, 5, 2) + "|" + Cell(s, 6, 2), "Labour|Plant|");
    EXPECT_EQ(Format(s, 5, 5).fontSize, 13);
    // The categories' total, as the window's "Totals" row has it, below them.
    EXPECT_EQ(Cell(s, 7, 2) + "|" + Cell(s, 7, 3), "Totals|515");
    EXPECT_TRUE(Format(s, 7, 3).bold);

    const auto cat3 = Report(dir, bill, {"tool", "tCat3"});
    ASSERT_NE(cat3, nullptr);
    s = cat3->Sheet(cat3->Count());
    QStringList rows;
    for (int row = 4; row <= 7; ++row) {
        QStringList cells;
        for (int c = 2; c <= 7; ++c)
            cells << Cell(s, row, c);
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, QStringList({"Labour|General|Site|240|10|9.09", "|Skilled|Site|200|10|9.09",
                                 "Plant|Hired|Day|75|10|9.09", "|||||"}));
    EXPECT_EQ(Cell(s, 8, 4) + "|" + Cell(s, 8, 5), "Totals|515");
    EXPECT_DOUBLE_EQ(s->ColumnWidthAt(3), 20);
    // The window is left on the last Cat3 list computed.
    const Result r =
        RunDvtool({"resanalysis", bill, "xlsdir", dir.file("out"), "tool", "tCat3", "summary"}, dir.path());
    EXPECT_TRUE(r.out.endsWith(".xlsx\nDay\t75.00\t10.00\t9.09\t82.50\n")) << r.out.toStdString();
}

TEST(ResWorkbooksDvtool, DetailSheetHasHeadingsFormulasAndFormats) {
    testsupport::TempDir dir;
    const auto book = Report(dir, ThreeCategoryBill(dir), {"tool", "tDetail"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    EXPECT_EQ(Cell(s, 4, 2), "Cat 1");
    EXPECT_EQ(Cell(s, 4, 12) + "|" + Cell(s, 4, 13), "Adjust|Discount");
    EXPECT_EQ(Cell(s, 4, 19), "Value");
    // Resource 1 first: 10 items x 1, at 20 per 1.
    EXPECT_EQ(Cell(s, 5, 6), "Bricklayer");
    EXPECT_EQ(Cell(s, 5, 7), "10");
    EXPECT_EQ(Cell(s, 7, 10), "2");
    const std::pair<int, const char*> formulas[] = {{8, "=G5*(1+K5/100)*(1+L5/100)"},
                                                    {14, "=I5/J5*(1-M5/100)"},
                                                    {15, "=H5*N5"},
                                                    {17, "=N5*(1+P5/100)"},
                                                    {18, "=O5*(1+P5/100)"}};
    for (const auto& [col, formula] : formulas)
        EXPECT_EQ(QString(s->Find(5, col)->formula).remove(' '), formula) << col;
    EXPECT_EQ(Cell(s, 5, 15), "200");
    EXPECT_EQ(Format(s, 5, 7).numberFormat, "0.00");
    EXPECT_EQ(Format(s, 5, 10).numberFormat, "0.0000");
    // The totals below the rows, the bill's own: no note.
    EXPECT_EQ(Cell(s, 8, 6) + "|" + Cell(s, 8, 15) + "|" + Cell(s, 8, 18), "Totals|515|566.5");
    EXPECT_EQ(QString(s->Find(8, 15)->formula), "=SUM(O5:O7)");
    EXPECT_EQ(Cell(s, 10, 2), "");
}

// Wall is 1.1 Mortar (its Composite flag stored as the text "-1") and 0.9 kg of cement; Mortar is 7.33 kg of
// cement at 100 per 25 kg with waste 5, adjustment 2 and discount 10, and 0.021 t of sand at 30. Each line's
// Ext Rate is its Qty at its Unit Rate with the percentages shown beside it, and Wall's lines add up to its
// cost, 35.25.
TEST(ResWorkbooksDvtool, CompositeLinesMultiplyOutToTheCompositesCost) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Exec(con,
             "INSERT INTO tblResources (ResID, Description, Units, SupplyCost, SupplyQuant, Waste, Adjust, "
             "Discount, CostCode) VALUES (7, 'Cement', 'kg', 100, 25, 5, 2, 10, 'C7'), (8, 'Sand', 't', 30, "
             "1, '', ' ', NULL, 'C8')");
        Exec(con,
             "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (10, 'Wall', 'm2', "
             "35.2507428), (11, 'Mortar', 'm3', 28.891548)");
        Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (10, 11, 1.1, '-1'), "
                  "(10, 7, 0.9, False), (11, 7, 7.33, False), (11, 8, 0.021, False)");
        Exec(con,
             "INSERT INTO tblRates (BillID, ResID, Description, Units, ReqQuantity, SupplyQuant, BuyRate, "
             "CostCode, Composite) VALUES (?, 10, 'Wall', 'm2', 1, 1, 35.2507428, 'K', True)",
             {Item(con, "1")});
    }
    const auto rowsOf = [](const excel::Worksheet* s) {
        QStringList rows;
        for (int row = 4; row <= 9; ++row) {
            QStringList cells;
            for (int c = 1; c <= 10; ++c)
                cells << Cell(s, row, c);
            rows << cells.join('|') + QString(" i%1").arg(Format(s, row, 2).indent);
        }
        return rows;
    };
    const auto book = Report(dir, bill, {"tool", "tComposite"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    EXPECT_EQ(Cell(s, 2, 7) + "|" + Cell(s, 2, 8) + "|" + Cell(s, 2, 9), "Waste (%)|Adjust (%)|Discount (%)");
    const QStringList rows = rowsOf(s);
    EXPECT_EQ(rows.value(0), "K|Wall||m2||35.2507428|||| i0");
    EXPECT_EQ(rows.value(1), "|Mortar|||||||| i3");
    EXPECT_EQ(rows.value(5), "||||||||| i0");
    double sum = 0;
    for (const int row : {6, 7, 8}) {
        SCOPED_TRACE(row);
        const auto n = [&](int c) { return Cell(s, row, c).toDouble(); };
        EXPECT_NEAR(n(3) * n(5) * (1 + n(7) / 100) * (1 + n(8) / 100) * (1 - n(9) / 100), n(6), 1e-9);
        sum += n(6);
    }
    EXPECT_EQ(Cell(s, 6, 2) + "|" + Cell(s, 6, 3) + "|" + Cell(s, 6, 7), "Cement|8.063|5");
    EXPECT_EQ(Cell(s, 7, 2) + "|" + Cell(s, 7, 7) + "|" + Cell(s, 7, 8), "Sand|0|0"); // blank is none
    EXPECT_EQ(Format(s, 8, 2).indent, 0);
    EXPECT_NEAR(sum, 35.2507428, 1e-9);

    // A stored cost the lines no longer make is said beside the composite, with the difference.
    const auto stale = Report(dir, bill, {"sql", "UPDATE tblRates SET BuyRate = 34", "tool", "tComposite"});
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(
        Cell(stale->Sheet(stale->Count()), 4, 10),
        "Its lines come to 35.25 where the bill's line holds 34.00, a difference of -1.25: the bill keeps "
        "the cost the composite had when its line was priced, and the lines are priced at the "
        "resources' prices now.");

    // A build-up the walk refuses is said in the walk's words, and the composite says its lines are short.
    const struct {
        const char* sql;
        const char* undo;
        const char* said;
    } refusals[] = {
        {"UPDATE tblCompBuild SET Squant = 'x' WHERE SID = 8",
         "UPDATE tblCompBuild SET Squant = 0.021 WHERE SID = 8",
         "The quantity of a build-up line of Mortar is not a number\n"},
        {"INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (11, 10, 1, True)",
         "DELETE FROM tblCompBuild WHERE DID = 11 AND SID = 10", "Wall is built from itself\n"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.sql);
        Result r;
        const auto refused = Report(dir, bill, {"sql", c.sql, "tool", "tComposite"}, &r);
        Exec(Open(bill), c.undo);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(r.err, c.said);
        EXPECT_TRUE(
            Cell(refused->Sheet(refused->Count()), 4, 10).startsWith("Its build-up cannot be costed"));
    }
}

TEST(ResWorkbooksDvtool, ScheduleGroupsByCat2WithPageBreaks) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        DescribedPathLine(con, Item(con, "10"), 1, "Mat/Bulk/x", "Sand", 2, 30, 2);
        DescribedPathLine(con, Item(con, "5"), 1, "Mat/Bulk/x", "Sand", 1, 30, 2);
        Exec(con, "UPDATE tblRates SET Waste = 10 WHERE BillID = 1");
        // A plugged rate: its resource number is in no table, its price is its own.
        const qint32 item = Item(con, "2");
        Exec(
            con,
            "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
            "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, Composite) VALUES (?, ?, 'Subcontract', "
            "'General', 'General', 'Plugged - X', 'ea', 1, 1, 40, 0, 0, 0, 0, False)",
            {item, item + 15000});
    }
    const auto book = Report(dir, bill, {"tool", "tSchedule"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    EXPECT_EQ(s->Name(), "Schedule");
    QStringList rows;
    for (int row = 2; row <= 7; ++row) {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << Cell(s, row, c);
        rows << cells.join('|');
    }
    // Sand: 10 x 2 x 1.1 + 5 x 1 at 30 per 2.
    EXPECT_EQ(rows, QStringList({"Mat-Bulk||||", "Description|Qty|Units|Rate|Total", "Sand|27|nr|15|405",
                                 "Subcontract-General||||", "Description|Qty|Units|Rate|Total",
                                 "Plugged - X|2|ea|40|80"}));
    for (const int row : {2, 5}) {
        EXPECT_EQ(Format(s, row, 1).fontSize, 14);
        EXPECT_TRUE(Format(s, row, 1).bold);
    }
    EXPECT_FALSE(Format(s, 3, 1).bold);
    EXPECT_EQ(s->PageBreaks(), std::vector<int>({4}));
    EXPECT_EQ(Format(s, 4, 2).halign, excel::xlCenter);
    EXPECT_EQ(Format(s, 4, 5).numberFormat, "\"£\"#,##0.00");

    // A price edited in the window is the one scheduled, before it is written back; in the bill's currency.
    Exec(Open(bill), "INSERT INTO tblInfo ([Name], [Value]) VALUES ('currency', 'Euro')");
    const auto edited = Report(dir, bill, {"edit", "1", "Buy Rate", "32", "tool", "tSchedule"});
    ASSERT_NE(edited, nullptr);
    s = edited->Sheet(edited->Count());
    EXPECT_EQ(Cell(s, 4, 4) + "|" + Cell(s, 4, 5), "16|432");
    EXPECT_EQ(Format(s, 4, 5).numberFormat, "\"Euro\"#,##0.00");

    // Without the rate work table there is nothing to schedule.
    Result r;
    EXPECT_EQ(Report(dir, bill, {"sql", "DROP TABLE tblRatesTemp", "tool", "tSchedule"}, &r), nullptr);
    EXPECT_EQ(r.err, "The rates detail table has not been created. Please run resource analysis to build the "
                     "table\n");
}

// Cement at 100 per 25 kg with waste 5, adjustment 2 and discount 10; sand at 30 a tonne. Mortar is 7.33 kg
// of cement and 0.021 t of sand; Wall is 1.1 Mortar and 0.9 kg of cement. Items: 37 of Wall, 123 of Mortar,
// 11 of 2.5 kg of cement.
QString MortarBill(testsupport::TempDir& dir) {
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    jet::ConnectionPtr con = Open(bill);
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant, "
         "Waste, Adjust, Discount, Profits) VALUES (1, 'Mat', 'Bulk', 'x', 'Cement', 'kg', 100, 25, 5, 2, "
         "10, 0), (2, 'Mat', 'Bulk', 'x', 'Sand', 't', 30, 1, 0, 0, 0, 0)");
    Exec(con, "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (10, 'Mortar', "
              "'m3', 0), (11, 'Wall', 'm2', 0)");
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (10, 1, 7.33, False), "
              "(10, 2, 0.021, False), (11, 10, 1.1, True), (11, 1, 0.9, False)");
    const QString line = "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, "
                         "ReqQuantity, SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, Composite) "
                         "VALUES (?, ?, 'Mat', 'Bulk', 'x', ?, 'nr', ?, ?, ?, ?, ?, ?, 0, ?)";
    Exec(con, line, {Item(con, "37"), 11, "Wall", 1, 1, 0, 0, 0, 0, true});
    Exec(con, line, {Item(con, "123"), 10, "Mortar", 1, 1, 0, 0, 0, 0, true});
    Exec(con, line, {Item(con, "11"), 1, "Cement", 2.5, 25, 100, 5, 2, 10, false});
    return bill;
}

// Every detail row multiplies out with its waste, adjustment and discount; its totals are the rows', and the
// bill's difference is said: the bill rounds each item's rate (37 x 35.25 + 123 x 28.89 + 11 x 9.64).
TEST(ResWorkbooksDvtool, DetailRowsMultiplyOutAndTheDifferenceFromTheBillIsSaid) {
    testsupport::TempDir dir;
    const QString bill = MortarBill(dir);
    Exec(Open(bill), "UPDATE tblRates SET Profits = 10 WHERE Composite = False");
    const auto book = Report(dir, bill, {"tool", "tDetail"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    // Cement at the item's own line's profit, cement inside the composites, sand.
    double net = 0;
    int row = 5;
    for (; !Cell(s, row, 6).isEmpty() && Cell(s, row, 6) != "Totals"; ++row) {
        SCOPED_TRACE(row);
        const auto n = [&](int c) { return Cell(s, row, c).toDouble(); };
        EXPECT_NEAR(n(8), n(7) * (1 + n(11) / 100) * (1 + n(12) / 100), 1e-9);
        EXPECT_NEAR(n(14), n(9) / n(10) * (1 - n(13) / 100), 1e-12);
        EXPECT_NEAR(n(15), n(8) * n(14), 1e-9);
        net += n(15);
    }
    EXPECT_EQ(row, 8); // two prices of cement, one of sand
    EXPECT_EQ(Cell(s, row, 6), "Totals");
    EXPECT_NEAR(Cell(s, row, 15).toDouble(), net, 1e-9);
    EXPECT_NEAR(net, 4963.9668876, 1e-7);
    EXPECT_EQ(Cell(s, row + 2, 2),
              "These rows come to 4,963.97 where the bill's resourced items come to "
              "4,963.76: the bill rounds each item's rate to the penny before its quantity "
              "multiplies it, which takes 0.21 off the bill's figure.");
}

TEST(ResWorkbooksDvtool, ScheduleLinesMultiplyOutAndTheDifferenceFromTheBillIsSaid) {
    testsupport::TempDir dir;
    const QString bill = MortarBill(dir);
    const auto book = Report(dir, bill, {"tool", "tSchedule"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    // Cement: (37 x (1.1 x 7.33 + 0.9) + 123 x 7.33 + 11 x 2.5) x 1.05 x 1.02 kg at 4 less 10 %; sand:
    // 37 x 1.1 x 0.021 + 123 x 0.021 t at 30.
    const struct {
        const char* description;
        double qty, rate;
        const char* total;
    } lines[] = {{"Cement", 1350.232191, 3.6, "4860.84"}, {"Sand", 3.4377, 30, "103.13"}};
    for (int i = 0; i < 2; ++i) {
        const int row = 4 + i;
        SCOPED_TRACE(lines[i].description);
        EXPECT_EQ(Cell(s, row, 1), lines[i].description);
        const double qty = Cell(s, row, 2).toDouble(), rate = Cell(s, row, 4).toDouble();
        EXPECT_NEAR(qty, lines[i].qty, 1e-9);
        EXPECT_NEAR(rate, lines[i].rate, 1e-12);
        EXPECT_EQ(Cell(s, row, 5), lines[i].total);
        EXPECT_NEAR(qty * rate, Cell(s, row, 5).toDouble(), 0.005);
    }
    // The bill rounds each item's rate: 37 x 35.25 + 123 x 28.89 + 11 x 9.64.
    EXPECT_EQ(Cell(s, 6, 1), "");
    EXPECT_EQ(
        Cell(s, 7, 1),
        "These lines come to 4,963.97 where the bill's resourced items come to 4,963.76. Unrounded, the "
        "lines come to 4,963.97: the bill rounds each item's rate to the penny before its quantity "
        "multiplies it, which takes 0.21 off the bill's figure.");

    // Lines of one description at two rates (a discount on one item's line) are two lines, each its own.
    Exec(Open(bill), "UPDATE tblRates SET Discount = 20 WHERE Composite = False");
    const auto two = Report(dir, bill, {"tool", "tSchedule"});
    ASSERT_NE(two, nullptr);
    s = two->Sheet(two->Count());
    QStringList cells;
    for (int row = 4; row <= 6; ++row)
        cells << Cell(s, row, 1) + "|" + QString::number(Cell(s, row, 4).toDouble());
    EXPECT_EQ(cells, QStringList({"Cement|3.2", "Cement|3.6", "Sand|30"}));
    EXPECT_EQ(Cell(s, 8, 1).left(20), "These lines come to ");
}

// One resource bought at two rates a penny apart, each in whole pence: two lines, and no difference to say.
// In doubles 20,000,000.01 lies 0.0100000016 above 20,000,000.00 and 10,000,000.01 0.0099999998 above
// 10,000,000.00: a penny apart either way.
TEST(ResWorkbooksDvtool, ScheduleKeepsRatesAPennyApartAsTwoLines) {
    const struct {
        double low, high;
        QStringList rows;
    } cases[] = {
        {20000000.00, 20000000.01, {"Crane|1000|20000000|20000000000", "Crane|1000|20000000.01|20000000010"}},
        {10000000.00, 10000000.01, {"Crane|1000|10000000|10000000000", "Crane|1000|10000000.01|10000000010"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        testsupport::TempDir dir;
        const QString bill = dir.file("job.dvp");
        NewBill(bill);
        {
            jet::ConnectionPtr con = Open(bill);
            DescribedPathLine(con, Item(con, "1000"), 1, "Plant/Hired/Day", "Crane", 1, c.low);
            DescribedPathLine(con, Item(con, "1000"), 1, "Plant/Hired/Day", "Crane", 1, c.high);
        }
        const auto book = Report(dir, bill, {"tool", "tSchedule"});
        ASSERT_NE(book, nullptr);
        const excel::Worksheet* s = book->Sheet(book->Count());
        QStringList rows;
        for (int row = 4; row <= 7; ++row)
            rows << Cell(s, row, 1) + "|" + Cell(s, row, 2) + "|" + Cell(s, row, 4) + "|" + Cell(s, row, 5);
        EXPECT_EQ(rows, c.rows + QStringList({"|||", "|||"}));
    }
}

// Past 10^15 the notes say the bill to the penny (1,000,003 at 1,234,567,890.125, which the bill prices at
// .13: a double of pounds would show …670.50 for …670.39) and that a spreadsheet cannot add such sums to the
// penny; past what pence count (10^6 at 10^12) the detail and the schedule are refused in words, not written.
TEST(ResWorkbooksDvtool, NotesPastTenToTheFifteenAreTheBillsAndMoneyPastPenceIsRefused) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        DescribedPathLine(con, Item(con, "1000003"), 1, "Plant/Hired/Day", "Crane", 1, 1234567890.125);
    }
    const QString spreadsheet =
        "Note: The bill's amounts are too large for a spreadsheet, which adds in numbers of about 15 digits, "
        "to "
        "add to the penny: the workbook's sums may be off by pence, where the bill's own totals are exact.";
    const QString rounding =
        "the bill rounds each item's rate to the penny before its quantity multiplies it, "
        "which adds 5,000.01 to the bill's figure.";
    const struct {
        const char* tool;
        int row, column;
        QString note;
    } cases[] = {
        {"tDetail", 8, 2,
         "These rows come to 1,234,571,593,828,670.38 where the bill's resourced items come to "
         "1,234,571,593,833,670.39: " +
             rounding},
        {"tSchedule", 6, 1,
         "These lines come to 1,234,571,593,828,670.38 where the bill's resourced items come to "
         "1,234,571,593,833,670.39. Unrounded, the lines come to 1,234,571,593,828,670.38: " +
             rounding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const auto book = Report(dir, bill, {"tool", c.tool});
        ASSERT_NE(book, nullptr);
        const excel::Worksheet* s = book->Sheet(book->Count());
        EXPECT_EQ(Cell(s, c.row, c.column), c.note);
        EXPECT_EQ(Cell(s, c.row + 1, c.column), spreadsheet);
    }

    Exec(Open(bill), "UPDATE tblRates SET BuyRate = 1e12");
    Exec(Open(bill), "UPDATE tblMainData SET Quantity = '1000000', [Actual Quantity] = '1000000'");
    for (const auto& [tool, workbook] :
         {std::pair{"tDetail", "resource detail workbook"}, std::pair{"tSchedule", "resource schedule"}}) {
        SCOPED_TRACE(tool);
        const Result r =
            RunDvtool({"resanalysis", bill, "xlsdir", dir.file("out"), "tool", tool}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(
            r.err.endsWith(QString("The %1 was not made: the total of the bill's resourced items is too "
                                   "large to add to the penny (more than 92,233,720,368,547,758.07).\n")
                               .arg(workbook)))
            << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(".xlsx")) << r.out.toStdString();
    }
}

// At 7.1 x 10^15 a double of the row's quantity with its waste (4,921,644,000,000.389 for
// 4,687,280,000,000.37 x 1.05) puts its money 0.75 out: the notes work each row from its figures exactly,
// 4,687,280,000,000.37 x 1.05 x 3,029.53 / 2 = 7,455,134,073,660,588.4862025, and the bill's 1,590.50 a
// unit from its rate of 1,590.50325.
TEST(ResWorkbooksDvtool, NotesAtSevenTimesTenToTheFifteenAreExactToThePenny) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        DescribedPathLine(con, Item(con, "4687280000000.37"), 1, "Plant/Hired/Day", "Crane", 1, 3029.53, 2);
        Exec(con, "UPDATE tblRates SET Waste = 5");
    }
    const QString said = "come to 7,455,134,073,660,588.49 where the bill's resourced items come to "
                         "7,455,118,840,000,588.49";
    const QString rounding = ": the bill rounds each item's rate to the penny before its quantity multiplies "
                             "it, which takes 15,233,660,000.00 off the bill's figure.";
    const struct {
        const char* tool;
        int row, column;
        QString note;
    } cases[] = {
        {"tDetail", 8, 2, "These rows " + said + rounding},
        {"tSchedule", 6, 1,
         "These lines " + said + ". Unrounded, the lines come to 7,455,134,073,660,588.49" + rounding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const auto book = Report(dir, bill, {"tool", c.tool});
        ASSERT_NE(book, nullptr);
        const excel::Worksheet* s = book->Sheet(book->Count());
        EXPECT_EQ(Cell(s, c.row, c.column), c.note);
    }
}

// A net total of 5.67 x 10^16 is 19 digits of pence, which whole pence still count: the tax and the contract
// price are exact to the penny, and the detail workbook is written, its money noted as past a spreadsheet's
// reach.
TEST(ResWorkbooksDvtool, ATaxOfNineteenDigitsOfPenceIsExactAndTheDetailWritten) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        DescribedPathLine(con, Item(con, "1"), 1, "Plant/Hired/Day", "Crane", 1, 5.67039636000039e16);
        Exec(con, "UPDATE tblRates SET Profits = 0");
    }
    const Result r = RunDvtool({"resanalysis", bill, "contract"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Net Total\t56703963600003900.00\n"
                     "Overheads and Profits\t0.00\n"
                     "Gross Total\t56703963600003900.00\n"
                     "Tax at 20%\t11340792720000780.00\n"
                     "Total Contract Price\t68044756320004680.00\n");
    const auto book = Report(dir, bill, {"tool", "tDetail"});
    ASSERT_NE(book, nullptr);
    const excel::Worksheet* s = book->Sheet(book->Count());
    const excel::Worksheet::Used used = s->UsedRange();
    bool noted = false;
    for (int row = used.firstRow; row < used.firstRow + used.rowCount; ++row)
        noted = noted || Cell(s, row, 2).contains("too large for a spreadsheet");
    EXPECT_TRUE(noted);
}

TEST(ResWorkbooksDvtool, ABillWithoutCompositesSaysSo) {
    testsupport::TempDir dir;
    Result r;
    const auto book =
        Report(dir, ThreeCategoryBill(dir), {"sql", "DROP TABLE tblComposites", "tool", "tComposite"}, &r);
    EXPECT_EQ(book, nullptr);
    EXPECT_EQ(r.err, "This bill has no composites\n");
}

} // namespace
