// The resource analysis driven through the test driver on bills made here.

#include "AnalysisFixture.h"
#include "DvtoolRunner.h"
#include "OtherWriter.h"

#include <QDate>
#include <QFileInfo>
#include <tuple>

namespace {

using namespace anfx;
using Result = testsupport::DvtoolResult;
using testsupport::Rows;
using testsupport::RunDvtool;

// One resource on items of quantity 2, 3 and 5, each line 1.5 at 8 per 2, wastes 0, 10 and 0.
QString ThreeItemBill(testsupport::TempDir& dir) {
    const QString path = dir.file("job.dvp");
    NewBill(path);
    jet::ConnectionPtr con = Open(path);
    const double wastes[] = {0, 10, 0};
    const char* quantities[] = {"2", "3", "5"};
    for (int i = 0; i < 3; ++i) {
        Line l;
        l.waste = wastes[i];
        ResourceLine(con, Item(con, quantities[i]), l);
    }
    return path;
}

QStringList Cells(const Result& r) {
    return r.out.trimmed().split('\t');
}

TEST(ResAnalysisDvtool, DetailSumsAndEditsOfOneResource) {
    testsupport::TempDir dir;
    const QString path = ThreeItemBill(dir);
    const Result built = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    EXPECT_EQ(Cells(built), QStringList({"C1", "Sand", "15.00", "15.45", "t", "8.00", "2.0000", "0.00",
                                         "0.00", "3.00", "4.0000", "61.80", "Acme", "1", "0"})
                                .replaceInStrings("Acme", ""));

    const struct {
        QStringList steps;
        QString itemRate, netTotal, mask;
    } cases[] = {
        {{"edit", "0", "Buy Rate", "10"}, "5.0000", "77.25", "1"},
        {{"edit", "0", "Buy Rate", "10", "edit", "0", "Supplier", "Acme"}, "5.0000", "77.25", "17"},
        {{"edit", "0", "Buy Rate", "10", "edit", "0", "Supplier", "Acme", "edit", "0", "Discount%", "20"},
         "4.0000",
         "61.80",
         "21"},
        {{"edit", "0", "Buy Rate", "10", "edit", "0", "Adjust (%)", "1,2,3"}, "5.0000", "77.25", "1"},
    };
    for (const auto& c : cases) {
        const Result r =
            RunDvtool(QStringList{"resanalysis", path} + c.steps + QStringList{"detail"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList cells = Cells(r);
        ASSERT_EQ(cells.size(), 15) << r.out.toStdString();
        EXPECT_EQ(cells[10], c.itemRate) << c.steps.join(' ').toStdString();
        EXPECT_EQ(cells[11], c.netTotal) << c.steps.join(' ').toStdString();
        EXPECT_EQ(cells[14], c.mask) << c.steps.join(' ').toStdString();
        EXPECT_EQ(cells[7], "0.00"); // a refused Adjust leaves the old value
        EXPECT_EQ(r.err.contains("Invalid Entry"), c.steps.contains("1,2,3"));
    }
}

// An item whose Quantity has no Actual Quantity (as a file written elsewhere may hold) counts nothing in the
// bill, and so nothing in the analysis: the 3 of the three items' 2, 3 and 5 drops out of every total.
TEST(ResAnalysisDvtool, AnItemWithoutAnActualQuantityCountsNothingAsInTheBill) {
    testsupport::TempDir dir;
    const QString path = ThreeItemBill(dir);
    Exec(Open(path), "UPDATE tblMainData SET [Actual Quantity] = NULL WHERE Quantity = '3'");
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList cells = Cells(r);
    ASSERT_EQ(cells.size(), 15) << r.out.toStdString();
    EXPECT_EQ(cells[2], "10.50") << r.out.toStdString();  // 1.5 on 2 and on 5
    EXPECT_EQ(cells[3], "10.50") << r.out.toStdString();  // the item with the waste left out
    EXPECT_EQ(cells[11], "42.00") << r.out.toStdString(); // 4.00 a unit
}

// A quantity stored "1,234" beside an Actual Quantity of 1234 (as the older spreadsheet import stored them)
// is 1,234 here as in every other output, and a "%" item's "1,500" is priced at its Actual Quantity, 15.
TEST(ResAnalysisDvtool, GroupedQuantitiesAreReadAsTheBillReadsThem) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    NewBill(path);
    {
        jet::ConnectionPtr con = Open(path);
        const qint32 grouped = Item(con, "1,234");
        const qint32 percent = Item(con, "1,500");
        Exec(con, "UPDATE tblMainData SET [Actual Quantity] = 1234 WHERE ItemID = ?", {grouped});
        Exec(con, "UPDATE tblMainData SET [Actual Quantity] = 15, Units = '%' WHERE ItemID = ?", {percent});
        Line l;
        l.req = 1, l.supply = 1;
        ResourceLine(con, grouped, l);
        ResourceLine(con, percent, l);
    }
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList cells = Cells(r);
    ASSERT_EQ(cells.size(), 15) << r.out.toStdString();
    EXPECT_EQ(cells[2], "1249.00") << r.out.toStdString();  // 1,234 + 15, not 1.234 + 1.5
    EXPECT_EQ(cells[11], "9992.00") << r.out.toStdString(); // 8 a unit on 1,234 and on 15 (1,500 %)
}

// Labourer at 1 hr a unit on A.01 (1,000 nr, bought at 18.50) and on A.02 (1,000 nr at 19.00): each price is
// a row of its own; a "%" item of Quantity 12.5 (Actual Quantity 0.125) at 4 hr counts the 0.5 hr the bill
// prices. Every row is its quantity at its rate, and the rows add up to the summary's net total.
TEST(ResAnalysisDvtool, EachPriceIsARowOfItsQuantityAtItsRate) {
    const struct {
        const char* name;
        std::vector<std::tuple<const char*, double, double>> items; // Actual Quantity, hours, rate
        QStringList rows;
        const char* total;
    } cases[] = {
        {"two prices",
         {{"1000", 1, 18.5}, {"1000", 1, 19}},
         {"Labourer 1000.00 1000.00 18.50 18.5000 18500.00",
          "Labourer 1000.00 1000.00 19.00 19.0000 19000.00"},
         "37500.00"},
        {"a \"%\" item", {{"0.125", 4, 18.5}}, {"Labourer 0.50 0.50 18.50 18.5000 9.25"}, "9.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString path = dir.file("job.dvp");
        NewBill(path);
        {
            jet::ConnectionPtr con = Open(path);
            for (const auto& [actual, hours, rate] : c.items) {
                const qint32 item = Item(con, actual);
                if (QString(actual) == "0.125")
                    Exec(con, "UPDATE tblMainData SET Quantity = '12.5', Units = '%' WHERE ItemID = ?",
                         {item});
                Line l;
                l.description = "Labourer", l.req = hours, l.buyRate = rate, l.supply = 1;
                ResourceLine(con, item, l);
            }
        }
        const Result r = RunDvtool({"resanalysis", path, "detail", "summary"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.trimmed().split('\n');
        QStringList rows;
        for (const QString& line : lines.mid(0, c.rows.size())) {
            const QStringList cells = line.split('\t');
            rows << QStringList({cells.value(1), cells.value(2), cells.value(3), cells.value(5),
                                 cells.value(10), cells.value(11)})
                        .join(' ');
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(lines.last().startsWith(QString("Totals\t") + c.total)) << r.out.toStdString();
    }
}

TEST(ResAnalysisDvtool, RowsSortByDescriptionIgnoringCase) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    NewBill(path);
    {
        jet::ConnectionPtr con = Open(path);
        const qint32 item = Item(con, "1");
        const std::pair<int, const char*> lines[] = {{3, "clamp"}, {1, "Bolt"}, {7, "anchor"}, {5, ""}};
        for (const auto& [id, name] : lines) {
            Line l;
            l.resId = id;
            l.description = name;
            ResourceLine(con, item, l);
        }
    }
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList order;
    for (const QString& row : r.out.trimmed().split('\n'))
        order << row.section('\t', 1, 1) + "/" + row.section('\t', 13, 13);
    EXPECT_EQ(order, QStringList({"/5", "anchor/7", "Bolt/1", "clamp/3"}));
}

TEST(ResAnalysisDvtool, WasteRoundingAndLinesThatAddNothing) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    NewBill(path);
    {
        jet::ConnectionPtr con = Open(path);
        // Two lines of 100.00 net before waste, wastes 5 and 10: 7.5 % goes to the even 8.
        for (const double waste : {5.0, 10.0}) {
            Line l;
            l.req = 1, l.buyRate = 100, l.supply = 1, l.waste = waste;
            ResourceLine(con, Item(con, "1"), l);
        }
        // 1.125 a unit on 100 items rounds half away from zero, as the rate build-up rounds, to 1.13 before
        // it is multiplied.
        Line half;
        half.resId = 2, half.description = "Grit", half.req = 1, half.buyRate = 1.125, half.supply = 1;
        ResourceLine(con, Item(con, "100"), half);
        // Lines that add nothing: an item quantity that is no number, and a line whose item is gone.
        ResourceLine(con, Item(con, "abc"), half);
        ResourceLine(con, 9999, half);
        // A supply quantity of 0 divides as 1; no BuyRate shows 1 and adds nothing to the total.
        Line odd;
        odd.resId = 3, odd.description = "Lime", odd.req = 2, odd.buyRate = QVariant(), odd.supply = 0;
        ResourceLine(con, Item(con, "4"), odd);
    }
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList rows = r.out.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 3) << r.out.toStdString();
    auto cells = [&](int row, std::initializer_list<int> cols) {
        QStringList picked;
        for (int c : cols)
            picked << rows[row].split('\t').value(c);
        return picked.join(' ');
    };
    // Each row is its quantity at its rate (the bill rounds the 1.125 to 1.13 first, which is said); a row
    // without a price claims no money; two wastes make 7.5 % together.
    EXPECT_EQ(cells(0, {1, 2, 9, 11}), "Grit 100.00 0.00 112.50");
    EXPECT_EQ(cells(1, {1, 2, 5, 6, 10, 11}), "Lime 8.00 1.00 0.0000 1.0000 ");
    EXPECT_EQ(cells(2, {1, 2, 9, 11}), "Sand 2.00 7.50 215.00");
}

// The quantity to buy is worked from the waste each line stores, and the waste shown is the lines' own (134
// at 1.00 with 2.5 % waste is 137.35 to buy, 137.35 at 1.00).
TEST(ResAnalysisDvtool, WasteAndBuyQtyFollowTheStoredWastes) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    NewBill(path);
    {
        jet::ConnectionPtr con = Open(path);
        Line sand;
        sand.req = 1, sand.buyRate = 1, sand.supply = 1, sand.waste = 2.5;
        ResourceLine(con, Item(con, "134"), sand);
        // Two lines of one resource at different prices stand on two rows, each with its own waste.
        Line grit;
        grit.resId = 2, grit.description = "Grit", grit.req = 1, grit.supply = 1;
        grit.buyRate = 2, grit.waste = 5;
        ResourceLine(con, Item(con, "10"), grit);
        grit.buyRate = 1, grit.waste = 10;
        ResourceLine(con, Item(con, "30"), grit);
    }
    const auto rows = [&](const QStringList& steps) {
        const Result out =
            RunDvtool(QStringList{"resanalysis", path} + steps + QStringList{"detail"}, dir.path());
        EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
        EXPECT_EQ(out.err, "");
        QStringList shown;
        for (const QString& row : out.out.trimmed().split('\n')) {
            const QStringList cells = row.split('\t');
            shown << QStringList({cells.value(1), cells.value(2), cells.value(3), cells.value(5),
                                  cells.value(7), cells.value(9), cells.value(11), cells.value(14)})
                         .join(' ');
        }
        return shown;
    };
    EXPECT_EQ(rows({}), QStringList({"Grit 10.00 10.50 2.00 0.00 5.00 21.00 0",
                                     "Grit 30.00 33.00 1.00 0.00 10.00 33.00 0",
                                     "Sand 134.00 137.35 1.00 0.00 2.50 137.35 0"}));
    // By value(): rows merged by a fault fail the checks rather than end the program.
    EXPECT_EQ(rows({"edit", "2", "Adjust (%)", "1"}).value(2), "Sand 134.00 138.72 1.00 1.00 2.50 138.72 2");
    EXPECT_EQ(rows({"edit", "2", "Adjust (%)", "1", "edit", "2", "Adjust (%)", "0"}).value(2),
              "Sand 134.00 137.35 1.00 0.00 2.50 137.35 2");
    // The resource's one adjustment, or one price, is every row's of it; each row keeps its own waste.
    EXPECT_EQ(
        rows({"edit", "0", "Adjust (%)", "10"}),
        QStringList({"Grit 10.00 11.55 2.00 10.00 5.00 23.10 2", "Grit 30.00 36.30 1.00 10.00 10.00 36.30 2",
                     "Sand 134.00 137.35 1.00 0.00 2.50 137.35 0"}));
    EXPECT_EQ(
        rows({"edit", "1", "Buy Rate", "3"}).mid(0, 2),
        QStringList({"Grit 10.00 10.50 3.00 0.00 5.00 31.50 1", "Grit 30.00 33.00 3.00 0.00 10.00 99.00 1"}));
}

TEST(ResAnalysisDvtool, ABillWithoutResourcedItemsCloses) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    NewBill(path);
    {
        jet::ConnectionPtr con = Open(path);
        // A composite line whose composite has no build-up explodes into nothing.
        Exec(con, "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (4,'c','nr',0)");
        Exec(con, "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (?, 4, 1, True)",
             {Item(con, "2")});
    }
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "closed\n");
    EXPECT_EQ(r.err, "This bill has no resourced items\n");
}

// The driver runs the program's command: a bill another program holds is said in the command's words, and
// nothing of the analysis is set up.
TEST(ResAnalysisDvtool, AHeldBillIsSaidAsTheCommandSaysIt) {
    testsupport::TempDir dir;
    const QString path = ThreeItemBill(dir);
    testsupport::OtherWriter other(path);
    ASSERT_TRUE(other.Held());
    const Result r = RunDvtool({"resanalysis", path, "detail"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The resource analysis was not made: the bill " + QFileInfo(path).absoluteFilePath() +
                         " could not be written: another program is using the file. Close it there and try "
                         "again.\n");
}

TEST(ResAnalysisDvtool, LockedColumnsAndTypedNumbers) {
    testsupport::TempDir dir;
    const QString path = ThreeItemBill(dir);
    const Result locked = RunDvtool({"resanalysis", path, "edit", "0", "Net Total", "5"}, dir.path());
    EXPECT_EQ(locked.exitCode, 2);
    for (const char* bad : {"1,2,3", "5$", "&H10", "0x10", "", "abc"}) {
        const Result r =
            RunDvtool({"resanalysis", path, "edit", "0", "Discount%", bad, "detail"}, dir.path());
        EXPECT_EQ(
            r.err,
            QString("Invalid Entry in the Discount% of Sand: \"%1\" is not a number. The stored value, 0, "
                    "is kept.\n")
                .arg(QString::fromUtf8(bad)))
            << bad;
        EXPECT_TRUE(r.out.endsWith("\t0\n")) << bad;
    }
    // A number as typed in any window: either decimal separator, a currency sign before it.
    for (const auto& [typed, shown] :
         {std::pair{"-.5", "-0.50"}, std::pair{"0,5", "0.50"}, std::pair{"$5", "5.00"}}) {
        const Result good =
            RunDvtool({"resanalysis", path, "edit", "0", "Discount%", typed, "detail"}, dir.path());
        EXPECT_EQ(good.err, "") << typed;
        EXPECT_EQ(Cells(good).value(8), shown) << typed;
    }
}

// Resource 4 on item 1 (8 a unit, waste 10), and item 2 rated by a composite line of composite 4 built of
// resource 4: one number for a resource and a composite.
QString SharedNumberBill(testsupport::TempDir& dir) {
    const QString path = dir.file("job.dvp");
    NewBill(path);
    jet::ConnectionPtr con = Open(path);
    Line l;
    l.resId = 4, l.req = 1, l.buyRate = 8, l.supply = 1, l.waste = 10;
    ResourceLine(con, Item(con, "1"), l);
    Exec(con, "UPDATE tblResources SET SupplyCost = 8 WHERE ResID = 4");
    Exec(con,
         "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (4, 'Wall', 'm2', 0)");
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (4, 4, 2, False)");
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, Composite) "
         "VALUES (?, 4, 'Wall', 1, 1, 0, True)",
         {Item(con, "1")});
    return path;
}

TEST(ResAnalysisDvtool, CloseWritesTheEditsBack) {
    testsupport::TempDir dir;
    const QString path = SharedNumberBill(dir);
    const Result r = RunDvtool(
        {"resanalysis", path, "edit", "0", "Buy Rate", "12", "edit", "0", "Description", "Sand's", "close"},
        dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Updating resources from array. Please wait\nUpdating composites. Please wait\n"
                     "Updating rates details. Please wait\nUpdating main rates. Please wait\n");
    jet::ConnectionPtr con = Open(path);
    EXPECT_EQ(Rows(con, "SELECT SupplyCost, Description FROM tblResources"), QStringList({"12|Sand's"}));
    EXPECT_EQ(Rows(con, "SELECT DISTINCT BuyRate, Description FROM tblRatesTemp"),
              QStringList({"12|Sand's"}));
    // The composite line keeps its description; its price is re-derived from its two units of
    // resource 4, which carry the line's own waste (none).
    EXPECT_EQ(Rows(con, "SELECT Composite, BuyRate, NetRate, Description FROM tblRates ORDER BY ItemID"),
              QStringList({"0|12|13.2|Sand's", "-1|24|24|Wall"}));
    EXPECT_EQ(Rows(con, "SELECT [Net Rate], [Gross Rate] FROM tblMainData ORDER BY ItemID"),
              QStringList({"13.20|13.2", "24.00|24"}));
}

TEST(ResAnalysisDvtool, AFailedCloseSavesNothing) {
    testsupport::TempDir dir;
    const QString path = SharedNumberBill(dir);
    {
        jet::ConnectionPtr con = Open(path);
        Exec(con,
             "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (5, 'Bare', 'nr', 0)");
        Exec(con, "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (1, 5, 1, True)");
    }
    const char* items =
        "SELECT ItemID, [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData ORDER BY ItemID";
    const QStringList rates = Rows(Open(path), items);
    const QStringList resources = Rows(Open(path), "SELECT SupplyCost FROM tblResources");
    const Result r = RunDvtool({"resanalysis", path, "edit", "0", "Buy Rate", "12", "close"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("The resource analysis was not saved: a rate line of item 1"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(" Nothing was saved: the bill is as it was, and the analysis keeps your "
                               "changes.\n"))
        << r.err.toStdString();
    // Neither the typed price nor the items' rates are in the bill.
    EXPECT_EQ(Rows(Open(path), "SELECT SupplyCost FROM tblResources"), resources);
    EXPECT_EQ(Rows(Open(path), items), rates);
}

// A library of resource 3 (10 a unit), 9 (6 per 3), 11 (not in the bill) and composite 1 of 2 x resource 3
// and 1.5 x resource 9; with `loop`, composite 2 holds itself.
QString Library(testsupport::TempDir& dir, bool loop = false) {
    const QString path = dir.file(loop ? "loop.dvr" : "lib.dvr");
    EXPECT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = Open(path);
    EXPECT_EQ(CreateResourceTables(con), 0);
    for (const auto& [id, cost, quant] : {std::tuple{3, 10, 1}, {9, 6, 3}, {11, 7, 1}})
        Exec(con,
             "INSERT INTO tblResources (ResID, Description, SupplyCost, SupplyQuant, Waste, CostCode) VALUES "
             "(?, 'lib', ?, ?, 0, 'L')",
             {id, cost, quant});
    Exec(con, "INSERT INTO tblComposites (ResID, Description, SupplyCost, Waste) VALUES (1, 'Mix', 0, 4)");
    Exec(
        con,
        "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (1, 3, 2, False), (1, 9, 1.5, False)");
    if (loop) {
        Exec(con, "INSERT INTO tblComposites (ResID, Description, SupplyCost) VALUES (2, 'Loop', 0)");
        Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (2, 2, 1, True)");
    }
    return path;
}

// A resource bought at two prices has no one price to give the library, which keeps its own and says so; a
// price typed for it is its one price, every row's, and the library takes it.
TEST(ResAnalysisDvtool, LibUpdateTakesOnlyOnePriceOfAResourceBoughtTwoWays) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Line sand;
        sand.resId = 3, sand.req = 1, sand.supply = 1;
        for (const double price : {12.0, 14.0}) {
            sand.buyRate = price;
            ResourceLine(con, Item(con, "10"), sand);
        }
    }
    const QString lib = Library(dir);
    const QString price = "SELECT SupplyCost FROM tblResources WHERE ResID = 3";
    const Result kept = RunDvtool({"resanalysis", bill, "libupdate", lib}, dir.path());
    ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_TRUE(kept.err.endsWith("Sand: price (its lines differ)\n")) << kept.err.toStdString();
    EXPECT_EQ(Rows(Open(lib), price), QStringList({"10"}));
    const Result typed = RunDvtool(
        {"resanalysis", bill, "edit", "1", "Buy Rate", "13", "detail", "libupdate", lib}, dir.path());
    ASSERT_EQ(typed.exitCode, 0) << typed.err.toStdString();
    EXPECT_EQ(typed.err, "Resource library updated\n");
    EXPECT_EQ(typed.out.count("\t13.00\t"), 2) << typed.out.toStdString();
    EXPECT_EQ(Rows(Open(lib), price), QStringList({"13"}));

    // Closing after a discount typed for the resource gives every line of it the discount and leaves each
    // its own price.
    const Result closed =
        RunDvtool({"resanalysis", bill, "edit", "0", "Discount%", "10", "close"}, dir.path());
    ASSERT_EQ(closed.exitCode, 0) << closed.err.toStdString();
    EXPECT_EQ(Rows(Open(bill), "SELECT BuyRate, Discount FROM tblRates ORDER BY ItemID"),
              QStringList({"12|10", "14|10"}));
}

TEST(ResAnalysisDvtool, LibUpdateWritesPricesAndRecostsComposites) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Line l;
        // A waste of 2.5 shows as 2 (8.20 on 8.00, to the even neighbour); the library gets the 2.5 stored.
        l.resId = 3, l.req = 1, l.buyRate = 8, l.supply = 1, l.waste = 2.5, l.description = "Grit's";
        ResourceLine(con, Item(con, "1"), l);
    }
    const QString lib = Library(dir), loop = Library(dir, true);
    const QString resources =
        "SELECT ResID, SupplyCost, Waste, CostCode, Description, [Date] FROM tblResources "
        "ORDER BY ResID";
    const QString composites = "SELECT ResID, SupplyCost, Profits, Waste FROM tblComposites ORDER BY ResID";
    const QStringList libBefore = Rows(Open(lib), resources) + Rows(Open(lib), composites);
    const QStringList loopBefore = Rows(Open(loop), resources) + Rows(Open(loop), composites);

    const Result cancelled = RunDvtool({"resanalysis", bill, "libupdate", "cancel"}, dir.path());
    EXPECT_EQ(cancelled.exitCode, 0);
    EXPECT_EQ(cancelled.err, "");
    EXPECT_EQ(Rows(Open(lib), resources) + Rows(Open(lib), composites), libBefore);

    const Result refused = RunDvtool({"resanalysis", bill, "libupdate", bill}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              QFileInfo(bill).absoluteFilePath() + " is not a resource library. Nothing was updated.\n");

    const Result failed =
        RunDvtool({"resanalysis", bill, "edit", "0", "Buy Rate", "12", "libupdate", loop}, dir.path());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains("is built from itself")) << failed.err.toStdString();
    EXPECT_EQ(Rows(Open(loop), resources) + Rows(Open(loop), composites), loopBefore);

    const Result r =
        RunDvtool({"resanalysis", bill, "edit", "0", "Buy Rate", "12", "libupdate", lib}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "Resource library updated\n");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList rows = Rows(Open(lib), resources);
    ASSERT_EQ(rows.size(), 3);
    // The analysed resource is written whole (with the waste its lines agree on); resources the analysis
    // does not hold keep the library's values.
    EXPECT_EQ(rows[0].section('|', 0, 4), "3|12|2.5|C1|Grit's");
    EXPECT_TRUE(rows[0].section('|', 5).startsWith(today)) << rows[0].toStdString();
    EXPECT_EQ(rows.mid(1), QStringList({"9|6|0|L|lib|<null>", "11|7|0|L|lib|<null>"}));
    // Mix: 2 x 12 x 1.025 + 1.5 x 6 / 3, the resource's waste counted.
    const QString mix = Rows(Open(lib), composites).value(0);
    EXPECT_NEAR(mix.section('|', 1, 1).toDouble(), 27.6, 1e-9) << mix.toStdString();
    EXPECT_EQ(mix.section('|', 2), "0|0");
}

// A bill that prices Grit (8.00) but not Sand: the analysis shows Sand at a Buy Rate of 1 only for want of a
// price, and that 1 is no price to carry. Grit's price is written and Sand keeps the library's 6.00 a 3
// (named), unless a price is typed for it; Mix (2 Grit + 1.5 Sand) is costed at what the library then holds.
TEST(ResAnalysisDvtool, LibUpdateCarriesOnlyPricesTheBillHasOrTheUserTyped) {
    const struct {
        const char* name;
        QStringList edits;
        const char* sand;
        double mix;
        const char* said;
    } cases[] = {
        {"none typed",
         {},
         "9|6",
         2 * 8 + 1.5 * 6 / 3,
         "Resource library updated\n\nThe library keeps its own figures where the analysis has no one figure "
         "to give:\nSand: price (the bill has none)\n"},
        {"a price typed for Sand",
         {"edit", "1", "Buy Rate", "4.5"},
         "9|4.5",
         2 * 8 + 1.5 * 4.5 / 3,
         "Resource library updated\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString bill = dir.file("job.dvp");
        NewBill(bill);
        {
            jet::ConnectionPtr con = Open(bill);
            Line grit;
            grit.resId = 3, grit.req = 1, grit.buyRate = 8, grit.supply = 1, grit.description = "Grit";
            ResourceLine(con, Item(con, "1"), grit);
            Line sand;
            sand.resId = 9, sand.req = 2, sand.buyRate = QVariant(), sand.supply = 3,
            sand.description = "Sand";
            ResourceLine(con, Item(con, "2"), sand);
        }
        const QString lib = Library(dir);
        const Result detail = RunDvtool({"resanalysis", bill, "detail"}, dir.path());
        ASSERT_EQ(detail.exitCode, 0) << detail.err.toStdString();
        ASSERT_TRUE(detail.out.contains("Sand\t")) << detail.out.toStdString();
        const Result r = RunDvtool(
            QStringList({"resanalysis", bill}) + c.edits + QStringList({"libupdate", lib}), dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(Rows(Open(lib),
                       "SELECT ResID, SupplyCost FROM tblResources WHERE ResID IN (3, 9) ORDER BY ResID"),
                  QStringList({"3|8", c.sand}));
        EXPECT_NEAR(
            Rows(Open(lib), "SELECT SupplyCost FROM tblComposites WHERE ResID = 1").value(0).toDouble(),
            c.mix, 1e-9);
    }
}

// A library held by another program, or by another copy of this one, is sound: it is said to be in use and
// is left as it was.
TEST(ResAnalysisDvtool, LibUpdateOnAHeldLibrarySaysItIsInUse) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Line l;
        l.resId = 3, l.buyRate = 12;
        ResourceLine(con, Item(con, "1"), l);
    }
    const QString lib = Library(dir);
    const QString resources = "SELECT ResID, SupplyCost, Waste FROM tblResources ORDER BY ResID";
    const QStringList before = Rows(Open(lib), resources);
    const QString said =
        "The resource library " + QFileInfo(lib).absoluteFilePath() +
        " was not updated: another program is using the file. Close it there and try again.\n";
    {
        testsupport::OtherWriter other(lib);
        ASSERT_TRUE(other.Held());
        const Result r = RunDvtool({"resanalysis", bill, "libupdate", lib}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, said);
    }
    {
        jet::ConnectionPtr holder = jet::Connection::Create(); // the test driver runs in a process of its own
        ASSERT_EQ(holder->Open(lib), 0);
        const Result r = RunDvtool({"resanalysis", bill, "libupdate", lib}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, said);
    }
    EXPECT_EQ(Rows(Open(lib), resources), before);
}

// A resource library of the older layout (resource 500 in tblMainData, composite 1 of 3 x resource 500),
// upgraded by the program itself: its tblMainData stays beside the new tables.
QString UpgradedLibrary(testsupport::TempDir& dir) {
    const QString path = dir.file("older.dvr");
    EXPECT_EQ(CreateJetDatabase(path), 0);
    {
        jet::ConnectionPtr con = Open(path);
        Exec(con, "CREATE TABLE tblMainData (resId LONG, Description TEXT(50), Units TEXT(20), Rate DOUBLE, "
                  "CalcVal DOUBLE, Waste DOUBLE, CostCode TEXT(50), [Date] DATETIME)");
        Exec(con, "INSERT INTO tblMainData VALUES (500, 'Brick', 'nr', 4, 1, 0, 'B', Null)");
        Exec(con,
             "CREATE TABLE tblComposites (resId LONG, Description TEXT(50), Units TEXT(20), Rate DOUBLE)");
        Exec(con, "INSERT INTO tblComposites VALUES (1, 'Wall', 'm2', 12)");
        Exec(con, "CREATE TABLE tblCompBuild (DID LONG, SID LONG, Squant DOUBLE, Composite BIT)");
        Exec(con, "INSERT INTO tblCompBuild VALUES (1, 500, 3, False)");
    }
    const Result upgraded = RunDvtool({"upgrade-reslib", path}, dir.path());
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    EXPECT_EQ(upgraded.out, "Library Updated\n");
    return path;
}

// Lines made without an adjustment or a discount (an older build-up's) count them as 0 %, as the rate
// build-up shows them: in the quantity to buy, the net total and the waste the library is given.
TEST(ResAnalysisDvtool, EmptyAdjustAndDiscountCountAsNone) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Line cement;
        cement.resId = 3, cement.description = "Cement", cement.req = 1, cement.buyRate = 10,
        cement.supply = 1;
        cement.waste = 2.5, cement.adjust = QVariant(), cement.discount = QVariant();
        ResourceLine(con, Item(con, "10"), cement);
        cement.waste = 5, cement.adjust = 0, cement.discount = 0;
        ResourceLine(con, Item(con, "30"), cement);
    }
    const Result detail = RunDvtool({"resanalysis", bill, "detail"}, dir.path());
    ASSERT_EQ(detail.exitCode, 0) << detail.err.toStdString();
    const QStringList cells = Cells(detail);
    ASSERT_EQ(cells.size(), 15) << detail.out.toStdString();
    // Buy Qty 10 x 1.025 + 30 x 1.05; waste 1.75 over 40; net 41.75 at 10.
    EXPECT_EQ(QStringList({cells[1], cells[2], cells[3], cells[7], cells[8], cells[9], cells[11]}),
              QStringList({"Cement", "40.00", "41.75", "0.00", "0.00", "4.38", "417.50"}));
    const Result summary = RunDvtool({"resanalysis", bill, "summary"}, dir.path());
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();
    EXPECT_TRUE(summary.out.contains("Totals\t417.50\t")) << summary.out.toStdString();

    const QString lib = Library(dir);
    // The lines' different wastes blend into no waste of the resource's, so the library keeps its own and
    // says so; the adjustment and discount the lines agree on (none) are written.
    const Result r = RunDvtool({"resanalysis", bill, "libupdate", lib}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err,
              "Resource library updated\n\nThe library keeps its own figures where the analysis has no "
              "one figure to give:\nCement: waste (its lines differ)\n");
    EXPECT_EQ(Rows(Open(lib), "SELECT SupplyCost, Waste, Adjust, Discount FROM tblResources WHERE ResID = 3"),
              QStringList({"10|0|0|0"}));
}

TEST(ResAnalysisDvtool, LibUpdateTakesALibraryTheUpgradeConvertedAndRefusesDocuments) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp");
    NewBill(bill);
    {
        jet::ConnectionPtr con = Open(bill);
        Line l;
        l.resId = 500, l.req = 1, l.buyRate = 7.5, l.supply = 1, l.description = "Brick";
        ResourceLine(con, Item(con, "1"), l);
    }
    const QString lib = UpgradedLibrary(dir);
    const Result r =
        RunDvtool({"resanalysis", bill, "edit", "0", "Buy Rate", "7.5", "libupdate", lib}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "Resource library updated\n");
    const QStringList rows = Rows(Open(lib), "SELECT ResID, SupplyCost, [Date] FROM tblResources");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].section('|', 0, 1), "500|7.5");
    EXPECT_TRUE(rows[0].section('|', 2).startsWith(QDate::currentDate().toString(Qt::ISODate)))
        << rows[0].toStdString();
    EXPECT_EQ(Rows(Open(lib), "SELECT ResID, SupplyCost FROM tblComposites"), QStringList({"1|22.5"}));

    // A project and a description library hold resource tables too, and are still no library to write.
    const QString descLib = dir.file("items.dvl");
    clsDBManagement().CreateDescLibrary(descLib);
    ASSERT_EQ(CreateResourceTables(Open(descLib)), 0);
    ASSERT_EQ(Rows(Open(bill), "SELECT COUNT(*) FROM tblComposites"), QStringList({"0"}));
    for (const QString& document : {bill, descLib}) {
        const QStringList before = Rows(Open(document), "SELECT * FROM tblResources");
        const Result refused = RunDvtool({"resanalysis", bill, "libupdate", document}, dir.path());
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, QFileInfo(document).absoluteFilePath() +
                                   " is not a resource library. Nothing was updated.\n");
        EXPECT_EQ(Rows(Open(document), "SELECT * FROM tblResources"), before);
    }
}

} // namespace
