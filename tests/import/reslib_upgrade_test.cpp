// The upgrade of older resource libraries: the values of the new columns, the refusal of every other file
// before any change, a failing conversion leaving the file as it was, and the price book left alone.

#include "DbTestSupport.h"
#include "DvtoolRunner.h"
#include "OtherWriter.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/ResLibraryUpgrade.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using reslib::UpgradeResult;
using testsupport::Rows;

// Two equal digests mean that no byte of the file changed, a stricter check than comparing rows,
// which would miss a rewritten but equal table.
QByteArray Digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// ASSERT_EQ needs a function that returns void, and it leaves only this function: after a failed
// statement the calling code still goes on with its next line.
void Exec(const jet::ConnectionPtr& con, const QString& sql) {
    ASSERT_EQ(con->Execute(sql), 0) << sql.toStdString() << ": "
                                    << con->LastError().description.toStdString();
}

// A resource library of the older layout; CalcVal is stored whole where it can be, as older files did.
void WriteOlderLibrary(const QString& path, bool withComposites = true) {
    ASSERT_EQ(jet::CreateDatabase(path), 0);
    jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    // Rate becomes SupplyCost and CalcVal becomes its reciprocal, SupplyQuant. The whole-number
    // column matters: 1/2 worked out in whole numbers would give 0, not the 0.5 expected for
    // Bricks.
    Exec(con, "CREATE TABLE tblMainData (resId LONG, Description TEXT(50), Rate DOUBLE, CalcVal INTEGER)");
    Exec(con, "INSERT INTO tblMainData VALUES (1, 'Bricks', 12, 2)");
    // The Null here and the 0 in the next row have no usable reciprocal; both must come out as a
    // SupplyQuant of 1. Labour's Null rate likewise becomes a SupplyCost of 1.
    Exec(con, "INSERT INTO tblMainData VALUES (2, 'Sand', 30, Null)");
    Exec(con, "INSERT INTO tblMainData VALUES (3, 'Labour', Null, 0)");
    Exec(con, "INSERT INTO tblMainData VALUES (4, 'Cement', 10, 4)");
    if (!withComposites) return;
    Exec(con, "CREATE TABLE tblComposites (resId LONG, Description TEXT(50), Rate DOUBLE, Cat1 TEXT(20))");
    // Cat1 already exists here and holds a value, so the test can tell whether the upgrade
    // overwrites it ('Old' becomes 'Main') or only fills in empty ones.
    Exec(con, "INSERT INTO tblComposites VALUES (1, 'Mortar', 55, 'Old')");
    Exec(con, "INSERT INTO tblComposites VALUES (2, 'Concrete', Null, Null)");
}

// EXPECT_EQ is used because the function returns a value, so a connection that failed to open is
// still returned and the failure is only recorded.
jet::ConnectionPtr Open(const QString& path) {
    jet::ConnectionPtr con = jet::Connection::Create();
    EXPECT_EQ(con->Open(path), 0);
    return con;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// empty reason.
struct ResLibUpgradeTest : ::testing::Test {
    testsupport::TempDir dir;
    QString why;
};

TEST_F(ResLibUpgradeTest, ResourcesAndCompositesGetTheCurrentPriceColumns) {
    const QString path = dir.file("old.dvr");
    WriteOlderLibrary(path);
    ASSERT_EQ(reslib::UpgradeResLibrary(path, &why), UpgradeResult::Updated) << why.toStdString();
    const jet::ConnectionPtr con = Open(path);
    // Worked through: Bricks 1/2 = 0.5 at 12, Sand with no CalcVal 1 at 30, Labour with 0 and no
    // rate 1 at 1, Cement 1/4 = 0.25 at 10.
    EXPECT_EQ(Rows(con, "SELECT resId, Description, SupplyQuant, SupplyCost, Adjust, Profits, Discount "
                        "FROM tblResources ORDER BY resId"),
              QStringList({"1|Bricks|0.5|12|0|0|0", "2|Sand|1|30|0|0|0", "3|Labour|1|1|0|0|0",
                           "4|Cement|0.25|10|0|0|0"}));
    // Both composites get the same categories whatever they held before; the missing rate of
    // Concrete becomes 1, while Supplier stays Null.
    EXPECT_EQ(Rows(con, "SELECT resId, Cat1, Cat2, Cat3, SupplyCost, Waste, Adjust, Discount, Profits, "
                        "Supplier FROM tblComposites ORDER BY resId"),
              QStringList({"1|Main|Gen|Gen|55|0|0|0|0|<null>", "2|Main|Gen|Gen|1|0|0|0|0|<null>"}));
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblMainData"), QStringList({"4"})); // the old rows stay
}

TEST_F(ResLibUpgradeTest, EveryOtherFileIsRefusedUnchanged) {
    clsDBManagement db;
    const QString project = dir.file("job.dvp");
    const QString library = dir.file("lib.dvl");
    const QString current = dir.file("current.dvr");
    const QString upgraded = dir.file("upgraded.dvr");
    db.CreateDescLibrary(library);
    db.CreateResLibrary(current);
    WriteOlderLibrary(upgraded);
    // A converted library keeps its old tblMainData rows, so the presence of that table cannot by
    // itself mark a file as older; a second upgrade must still be refused.
    ASSERT_EQ(reslib::UpgradeResLibrary(upgraded, &why), UpgradeResult::Updated);
    // A project's items, and its copy of the price book's tblResources, which must be kept.
    ASSERT_EQ(jet::CreateDatabase(project), 0);
    const jet::ConnectionPtr con = Open(project);
    // This tblMainData has a Rate but no CalcVal, which sits in tblResources instead: a table name
    // or a column name found anywhere in the file is not enough to recognise the older layout.
    Exec(con, "CREATE TABLE tblMainData (ItemID COUNTER, [Primary Code] TEXT(50), Rate DOUBLE)");
    Exec(con, "CREATE TABLE tblResources (resId LONG, CalcVal DOUBLE, SupplyCost DOUBLE)");
    // Closed first, so that the project is judged by its layout and not as a file held open.
    con->Close();
    for (const QString& path : {project, library, current, upgraded}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = Digest(path);
        EXPECT_EQ(reslib::UpgradeResLibrary(path, &why), UpgradeResult::NotOlder);
        EXPECT_EQ(why, "This is not a resource library of the older layout; nothing was changed.");
        EXPECT_EQ(Digest(path), before);
    }
}

TEST_F(ResLibUpgradeTest, AFailingStepLeavesTheFileAsItWas) {
    const QString path = dir.file("nocomposites.dvr");
    WriteOlderLibrary(path, false); // the composites' columns cannot be added
    const QByteArray before = Digest(path);
    // Failed, not NotOlder: the file passes as an older library without its composites, and the
    // error comes from the conversion itself. The equal digest below shows that no part of that
    // conversion stays behind.
    EXPECT_EQ(reslib::UpgradeResLibrary(path, &why), UpgradeResult::Failed);
    EXPECT_TRUE(why.contains("tblComposites")) << why.toStdString();
    EXPECT_EQ(Digest(path), before);
    // A file that does not exist is also a failure with a reason, not a file of another layout.
    EXPECT_EQ(reslib::UpgradeResLibrary(dir.file("missing.dvr"), &why), UpgradeResult::Failed);
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(ResLibUpgradeTest, ThePriceBookConnectionStaysOnThePriceBook) {
    const QString book = dir.file("book.dvr");
    const QString path = dir.file("old.dvr");
    clsDBManagement().CreateResLibrary(book);
    WriteOlderLibrary(path);
    // PriceBookConnection is a global, so an upgrade that borrowed it for the library would leave
    // the program's price book pointing at the wrong file.
    ASSERT_EQ(OpenConnection(PriceBookConnection, book, QString()), 0);
    EXPECT_EQ(reslib::UpgradeResLibrary(path, &why), UpgradeResult::Updated);
    ASSERT_TRUE(PriceBookConnection && PriceBookConnection->IsOpen());
    EXPECT_EQ(PriceBookConnection->Path(), book);
    // The global outlives this test and its temporary folder, so it is closed and cleared here
    // rather than handed on to the next test.
    PriceBookConnection->Close();
    PriceBookConnection.reset();
}

TEST_F(ResLibUpgradeTest, TestDriverUpgradesOnceThenRefuses) {
    const QString path = dir.file("old.dvr");
    WriteOlderLibrary(path);
    auto r = testsupport::RunDvtool({"upgrade-reslib", path}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Library Updated\n");
    r = testsupport::RunDvtool({"upgrade-reslib", path}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // Only the end is compared, which leaves room for words before the reason.
    EXPECT_TRUE(r.err.endsWith("This is not a resource library of the older layout; nothing was changed.\n"))
        << r.err.toStdString();
}

// A library that another program, or another copy of this one, holds is said to be in use, not of another
// layout, and is left as it was.
TEST_F(ResLibUpgradeTest, AHeldLibraryIsSaidToBeInUse) {
    const QString path = dir.file("old.dvr");
    WriteOlderLibrary(path);
    const QByteArray before = Digest(path);
    const QString said =
        "The resource library " + path +
        " was not updated: another program is using the file. Close it there and try again.\n";
    {
        // The block ends this writer's life before the second case, so each kind of holder is
        // tested alone. It never commits, so its row must not show in the digest at the end.
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        const auto r = testsupport::RunDvtool({"upgrade-reslib", path}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, said);
    }
    {
        jet::ConnectionPtr holder = jet::Connection::Create(); // the test driver runs in a process of its own
        // An open connection with no write under way is enough for the library to count as in use.
        ASSERT_EQ(holder->Open(path), 0);
        const auto r = testsupport::RunDvtool({"upgrade-reslib", path}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, said);
    }
    EXPECT_EQ(Digest(path), before);
}

} // namespace
