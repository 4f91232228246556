// The resource library's three tables, made where a file lacks them.

#include "ResourcesFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

using namespace resfx;

// Starts from a file that holds only tblResources, so one call has to skip a table that exists and
// make the two that don't.
TEST(ResourceTables, MakesTheTablesAFileLacksAndLeavesTheOthers) {
    testsupport::TempDir dir;
    const QString path = dir.file("lib.dvr");
    ASSERT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = Open(path);
    // Two columns and a plain LONG key, unlike the table CreateResourceTables makes, so replacing
    // it would lose the row read back below.
    Exec(con, "CREATE TABLE tblResources (ResID LONG, Description TEXT(255))");
    Exec(con, "INSERT INTO tblResources (ResID, Description) VALUES (7, 'Sand')");
    QStringList made;
    ASSERT_EQ(CreateResourceTables(con, &made), 0) << LastErrorText.toStdString();
    // List equality is ordered, so this fixes the order of making as well as the names.
    EXPECT_EQ(made, QStringList({"tblComposites", "tblCompBuild"}));
    EXPECT_EQ(Rows(con, "SELECT ResID, Description FROM tblResources"), QStringList({"7|Sand"}));
    // The same list goes in again still holding two names; it comes back empty only because the
    // call clears it when nothing is made.
    ASSERT_EQ(CreateResourceTables(con, &made), 0);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(testsupport::Columns(con, "tblComposites"),
              QStringList({"ResID COUNTER", "Cat1 TEXT 50", "Cat2 TEXT 50", "Cat3 TEXT 50",
                           "Description TEXT 255", "Units TEXT 10", "SupplyCost DOUBLE", "CostCode TEXT 20",
                           "Waste DOUBLE", "Adjust DOUBLE", "Discount DOUBLE", "Profits DOUBLE",
                           "Supplier TEXT 255", "Comments TEXT 250", "MCD DOUBLE"}));
    EXPECT_EQ(testsupport::Columns(con, "tblCompBuild"),
              QStringList({"ID COUNTER", "SID LONG", "DID LONG", "Squant DOUBLE", "Composite BIT"}));
}

TEST(ResourceTables, ResourceNumbersOnlyGrowAndReachPast16Bits) {
    testsupport::TempDir dir;
    const QString path = dir.file("lib.dvr");
    ASSERT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = Open(path);
    ASSERT_EQ(CreateResourceTables(con), 0);
    EXPECT_EQ(testsupport::Columns(con, "tblResources"),
              QStringList({"ResID COUNTER", "Cat1 TEXT 50", "Cat2 TEXT 50", "Cat3 TEXT 50",
                           "Description TEXT 255", "Units TEXT 10", "SupplyQuant DOUBLE", "SupplyCost DOUBLE",
                           "Waste DOUBLE", "Adjust DOUBLE", "Discount DOUBLE", "Profits DOUBLE",
                           "Supplier TEXT 255", "CostCode TEXT 20", "Date DATE", "MCD DOUBLE"}));
    // A number given outright is accepted by the counter column and moves the counter on: 40000 is
    // past 32767, the top of a signed 16-bit integer, and the next row gets 40001.
    Exec(con, "INSERT INTO tblResources (ResID, Description) VALUES (40000, 'Big')");
    Exec(con, "INSERT INTO tblResources (Description) VALUES ('Next')");
    EXPECT_EQ(con->LastInsertId(), 40001);
    // Removes the highest number, leaving 40000 as the largest; a counter that took the largest
    // plus one would give 40001 again.
    Exec(con, "DELETE FROM tblResources WHERE ResID = 40001");
    Exec(con, "INSERT INTO tblResources (Description) VALUES ('Again')");
    EXPECT_EQ(con->LastInsertId(), 40002); // a deleted number is never given again
}

} // namespace

namespace {

TEST(ResourceTables, TheShippedLibraryHoldsTheTablesAndNoRows) {
    // With no build folder given, it is taken as two levels above the test program's own folder.
    const QString build = testsupport::BinaryDir().isEmpty()
                              ? QCoreApplication::applicationDirPath() + "/../.."
                              : testsupport::BinaryDir();
    const QString shipped = QDir::cleanPath(build + "/bin/resource.dvr");
    testsupport::TempDir dir;
    const QString copy = dir.file("resource.dvr");
    // The test opens a copy in the temporary folder, so the library in the build folder is not
    // opened itself.
    ASSERT_TRUE(QFile::copy(shipped, copy)) << shipped.toStdString();
    jet::ConnectionPtr con = resfx::Open(copy);
    QStringList tables = jet::Catalog(con).Tables();
    // Sorting makes the comparison independent of catalog order; it is case-sensitive, so
    // "tblCompBuild" comes before "tblComposites" ('B' before 'o').
    tables.sort();
    EXPECT_EQ(tables, QStringList({"tblCompBuild", "tblComposites", "tblResources"}));
    for (const QString& t : tables)
        EXPECT_EQ(resfx::Rows(con, "SELECT COUNT(*) FROM " + t), QStringList({"0"}));
}

} // namespace
