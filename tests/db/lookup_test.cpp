// The classification tables made when missing, and the primary keys of older project tables.

#include "create_fixture.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"

#include <functional>

using createfx::Columns;
using createfx::Expect;
using createfx::Rows;

namespace {

// One lookup table: its name, the function that makes it, and the rows expected from it, written
// as Rows() gives them with fields joined by "|".
struct EnsureCase {
    const char* table;
    int (*ensure)(const jet::ConnectionPtr&);
    QStringList rows;
};

// Runs each test below once per EnsureCase, each time on a database of its own that starts without
// the table.
class Ensure : public ::testing::TestWithParam<EnsureCase> {
protected:
    jet::ConnectionPtr NewDatabase() {
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_EQ(jet::CreateDatabase(dir.file("c.dvc")), 0);
        return createfx::Open(dir.file("c.dvc"));
    }
    testsupport::TempDir dir;
};

TEST_P(Ensure, MakesTheMissingTableWithItsFourRowsOnce) {
    const EnsureCase& c = GetParam();
    jet::ConnectionPtr con = NewDatabase();
    EXPECT_EQ(c.ensure(con), 0);
    EXPECT_LIST_EQ(Columns(con, c.table),
                   Expect({"ItemID COUNTER", "Reference TEXT 50", "Description TEXT 150"}));
    const QString sql = QString("SELECT ItemID, Reference, Description FROM %1 ORDER BY ItemID").arg(c.table);
    EXPECT_LIST_EQ(Rows(con, sql), c.rows);
    // The second call must succeed too and add nothing; filling the table again would show eight
    // rows instead of four.
    EXPECT_EQ(c.ensure(con), 0);
    EXPECT_LIST_EQ(Rows(con, sql), c.rows);
}

TEST_P(Ensure, LeavesAnExistingTableAsItIs) {
    const EnsureCase& c = GetParam();
    jet::ConnectionPtr con = NewDatabase();
    const QString table = c.table;
    ASSERT_EQ(con->Execute("CREATE TABLE " + table), 0);
    // Deliberately unlike the table the function would make: one column instead of three, and size
    // 10 instead of 50. Any repair or rebuild would show in the column list.
    ASSERT_EQ(con->Execute("ALTER TABLE " + table + " ADD COLUMN [Reference] TEXT (10)"), 0);
    c.ensure(con);
    EXPECT_LIST_EQ(Columns(con, table), Expect({"Reference TEXT 10"}));
    // An existing table stays empty as well; the four rows go only into a table that was just
    // made.
    EXPECT_TRUE(Rows(con, "SELECT * FROM " + table).isEmpty());
}

// The lambda names each run after its table, as in
// "Tables/Ensure.LeavesAnExistingTableAsItIs/tblBills". GoogleTest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, Ensure,
    ::testing::Values(
        EnsureCase{"tblBills", EnsureBillsTable, {"1|A|Bill1", "2|B|Bill2", "3|C|Bill3", "4|D|Bill4"}},
        EnsureCase{"tblTrades", EnsureTradesTable, {"1|A|Trade1", "2|B|Trade2", "3|C|Trade3", "4|D|Trade4"}},
        EnsureCase{"tblPlots", EnsurePlotsTable, {"1|A|Plot1", "2|B|Plot2", "3|C|Plot3", "4|D|Plot4"}},
        EnsureCase{"tblTypes",
                   EnsureTypesTable,
                   {"1|A|House Type A", "2|B|House Type B", "3|C|House Type C", "4|D|House Type D"}},
        EnsureCase{"tblSuppliers",
                   EnsureSuppliersTable,
                   {"1|A|Supplier A", "2|B|Supplier B", "3|C|Supplier C", "4|D|Supplier D"}}),
    [](const auto& info) { return std::string(info.param.table); });

// Key columns of each project table, as the catalogue reports them.
QStringList Keys(const jet::ConnectionPtr& con) {
    QStringList keys;
    const jet::Catalog cat(con);
    QStringList tables = cat.Tables();
    // Sorted so that the result does not depend on the order in which the catalogue lists the
    // tables. Each entry reads like "tblBills.ItemID", and a table without a key adds none.
    tables.sort();
    for (const QString& t : tables)
        for (const jet::ColumnInfo& c : cat.Columns(t))
            if (c.primaryKey) keys << t + "." + c.name;
    return keys;
}

TEST(AddPrimaryKeys, KeysTheTablesOfAnOlderProjectAndKeepsTheirRows) {
    testsupport::TempDir dir;
    const QString path = dir.file("old.dvp");
    ASSERT_EQ(jet::CreateDatabase(path), 0);
    jet::ConnectionPtr con = createfx::Open(path);
    // An older project: key columns without keys, a table the list does not name, and tables it lacks.
    const char* tables[][2] = {{"tblMainData", "ItemID"},
                               {"tblCalculations", "DimID"},
                               {"tblBills", "ItemID"},
                               {"tblNotes", "ItemID"}};
    for (const auto& [table, key] : tables) {
        // A QString is needed for the concatenations below, because two plain char pointers cannot
        // be added.
        const QString t = table;
        ASSERT_EQ(con->Execute("CREATE TABLE " + t), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE " + t + " ADD COLUMN [" + key + "] LONG"), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE " + t + " ADD COLUMN [Description] TEXT (50)"), 0);
        // The numbers 5 and 9 leave gaps, so a key that renumbered the rows from 1 would be
        // noticed.
        ASSERT_EQ(con->Execute("INSERT INTO " + t + " ([" + key + "], [Description]) VALUES (5, 'five')"), 0);
        ASSERT_EQ(con->Execute("INSERT INTO " + t + " ([" + key + "], [Description]) VALUES (9, 'nine')"), 0);
    }
    AddPrimaryKeys(con);
    // In table name order, as Keys() returns them. tblNotes is absent: it has an ItemID column
    // too, but gets no key.
    const QStringList keyed = {"tblBills.ItemID", "tblCalculations.DimID", "tblMainData.ItemID"};
    EXPECT_LIST_EQ(Keys(con), keyed);
    // ORDER BY 1 sorts by the first selected column, the key, whatever its name is in that table.
    // Rows of tblNotes are checked as well.
    for (const auto& [table, key] : tables)
        EXPECT_LIST_EQ(Rows(con, QString("SELECT [%1], Description FROM %2 ORDER BY 1").arg(key, table)),
                       (QStringList{"5|five", "9|nine"}))
            << table;

    AddPrimaryKeys(con); // a second run finds every key in place
    EXPECT_LIST_EQ(Keys(con), keyed);
}

TEST(AddPrimaryKeys, ChangesNothingInANewProject) {
    testsupport::TempDir dir;
    // Set up before CreateBill runs, so that the project is made with the configuration copy in
    // place.
    createfx::UseConfigCopy(dir.path());
    const QString path = dir.file("new.dvp");
    clsDBManagement().CreateBill(path);
    jet::ConnectionPtr con = createfx::Open(path);
    // Keys and columns are both recorded before the first run, since a column could be altered
    // while the keys stay the same.
    const QStringList before = Keys(con);
    QStringList columnsBefore;
    // The columns of all tables go into one flat list; walking the tables in sorted order makes
    // the two lists comparable.
    for (const QString& t : createfx::SortedTables(con))
        columnsBefore << Columns(con, t);
    // Run twice, so that neither the first pass nor a repeat may alter a project that has its keys
    // from the start.
    AddPrimaryKeys(con);
    AddPrimaryKeys(con);
    EXPECT_LIST_EQ(Keys(con), before);
    QStringList columnsAfter;
    for (const QString& t : createfx::SortedTables(con))
        columnsAfter << Columns(con, t);
    EXPECT_LIST_EQ(columnsAfter, columnsBefore);
}

} // namespace
