// Making projects, description libraries, printer templates and resource library files.

#include "DiskFullVfs.h"
#include "OtherWriter.h"
#include "SmallDisk.h"
#include "create_fixture.h"
#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

using createfx::Columns;
using createfx::Expect;
using createfx::Rows;

namespace {

// Gathers what ClassError reports so that a test can look at it after the call. One signal appends
// to all four lists, so they stay equally long and the same index in each belongs to the same
// error. An empty `numbers` therefore means that no error was raised.
struct ClassErrorLog {
    explicit ClassErrorLog(clsDBManagement& cDBM) {
        // The connection has no context object and the lambda holds `this`, so it lasts as long as
        // the sender does. The log must not be copied or moved, and the manager must raise nothing
        // once the log is gone. The tests declare the log straight after its manager and make
        // their calls while both live.
        QObject::connect(
            &cDBM, &clsDBManagement::ClassError,
            [this](int number, const QString& description, const QString& procedure, const QString& module) {
                numbers << number;
                descriptions << description;
                procedures << procedure;
                modules << module;
            });
    }
    // These are plain members read directly by the tests. Several tests check the size with ASSERT
    // before they index, because an index into an empty list would stop the whole run rather than
    // fail one test.
    QList<int> numbers;
    QStringList descriptions;
    QStringList procedures;
    QStringList modules;
};

// Gives every test its own folder and its own writable configuration in it. GoogleTest builds a
// new fixture object per test, so names such as site.dvp can be used again in the next test, and a
// test may drop or edit configuration tables without touching the seed.
class Create : public ::testing::Test {
protected:
    // ConfigFolder, ConfigDbName and VersionNumber are globals that keep their values from test to
    // test, so they are set afresh here. A seed that cannot be copied fails the test through
    // EXPECT, but the test body still runs.
    void SetUp() override {
        createfx::UseConfigCopy(dir.path());
        // The same number is expected back as the text "Revision|116000" in tblOptions of a new
        // project; change the two together.
        VersionNumber = 116000;
    }

    // A new bill of that name in the folder, made without an error, opened.
    jet::ConnectionPtr MadeBill(const QString& name) {
        // Uses EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
        // After a failed creation the caller still gets a connection, and its own checks will fail
        // as well.
        clsDBManagement cDBM;
        ClassErrorLog log(cDBM);
        cDBM.CreateBill(dir.file(name));
        EXPECT_TRUE(log.numbers.isEmpty());
        return createfx::Open(dir.file(name));
    }

    // Holds the configuration copy beside the files a test makes, so checks on the folder's
    // contents filter by name instead of expecting it to be empty.
    testsupport::TempDir dir;
};

// The lists are compared in order and by exact spelling, so a moved or recased column fails.
// Expect() reads each text from its end: "Net Rate2 TEXT 30" gives size 30, then type TEXT, and
// what is left, "Net Rate2", is the name. "ItemID COUNTER" ends in no number, so it has no size
// and its type goes through TypeOf.
const QStringList kMainData = {
    "ItemID COUNTER",          "UID INTEGER",         "Primary Code TEXT 50", "Secondary Code TEXT 50",
    "UserCode TEXT 50",        "Level INTEGER",       "Description MEMO",     "Quantity TEXT 30",
    "Actual Quantity TEXT 30", "Units TEXT 10",       "Net Rate TEXT 30",     "NetRateVal DOUBLE",
    "Net Rate2 TEXT 30",       "Net Rate3 TEXT 30",   "Net Rate4 TEXT 30",    "Net Rate5 TEXT 30",
    "Net Rate6 TEXT 30",       "Gross Rate TEXT 30",  "Planned Cost TEXT 30", "Element TEXT 150",
    "Location TEXT 150",       "Group TEXT 150",      "Project TEXT 150",     "Bill TEXT 150",
    "Section TEXT 150",        "Page TEXT 150",       "BillItem TEXT 50",     "User TEXT 150",
    "Comments TEXT 250",       "Trade TEXT 50",       "Plot TEXT 50",         "Supplier TEXT 100",
    "Type TEXT 100",           "CostPlanRef TEXT 80", "Marked BIT",           "Measured Quantity TEXT 30"};

// Shared by three checks: a new project, a new description library, and an old file completed by
// CreateRates. A column added to one of these makers alone will fail against this list.
const QStringList kRates = {"ItemID COUNTER",       "BillID INTEGER",     "ResID INTEGER",
                            "Cat1 TEXT 50",         "Cat2 TEXT 50",       "Cat3 TEXT 50",
                            "Description TEXT 255", "SupplyQuant DOUBLE", "ReqQuantity DOUBLE",
                            "Units TEXT 10",        "BuyRate DOUBLE",     "NetRate DOUBLE",
                            "Waste DOUBLE",         "CostCode TEXT 20",   "Comments TEXT 250",
                            "Composite YESNO",      "Profits DOUBLE",     "MCD DOUBLE",
                            "Discount DOUBLE",      "Adjust DOUBLE",      "Supplier TEXT 255"};

// Covers the project's own tables only. The classification lists are left out because their
// columns follow the configuration database, not a fixed layout. Note that tblSimpleRate spells
// its column "BillId" while tblRates has "BillID"; the comparison tells them apart.
const QMap<QString, QStringList> kProjectTables = {
    {"tblMainData", kMainData},
    {"tblRates", kRates},
    {"tblCalculations",
     {"DimID COUNTER", "ItemID LONG", "A DOUBLE", "B DOUBLE", "C DOUBLE", "TimesIn TEXT 255",
      "TimesInVal DOUBLE", "OrderNo DOUBLE", "Notes1 TEXT 255", "Notes2 TEXT 255", "Notes3 TEXT 255",
      "User TEXT 50", "Link LONG", "LinkCode TEXT 50", "LinkType TEXT 10", "LinkA LONG", "LinkB LONG",
      "LinkC LONG", "LinkD LONG"}},
    {"tblWasteCalcs",
     {"ItemID COUNTER", "LinkID LONG", "Calculation TEXT 255", "Result DOUBLE", "Notes TEXT 250"}},
    {"tblWasteNames", {"ItemID COUNTER", "Description TEXT 250", "Value DOUBLE"}},
    {"tblOptions", {"ItemID COUNTER", "Name TEXT 50", "Value TEXT 255"}},
    {"tblInfo", {"ItemID COUNTER", "Name TEXT 50", "Value TEXT 255"}},
    {"tblSimpleRate", {"ItemID COUNTER", "BillId INTEGER", "Description TEXT 255", "Rate DOUBLE"}},
};

TEST_F(Create, NewProjectHoldsExactlyTheProjectTablesAndRows) {
    jet::ConnectionPtr con = MadeBill("Site A.dvp");
    // Eight project tables and eight classification lists make sixteen names. They are compared as
    // a whole, so a surplus table fails just as a missing one does. The joined list needs its own
    // sort because the classification names come in no alphabetical order.
    QStringList expectedTables = kProjectTables.keys() + createfx::ClassificationTables();
    expectedTables.sort();
    EXPECT_LIST_EQ(createfx::SortedTables(con), expectedTables);
    for (auto it = kProjectTables.begin(); it != kProjectTables.end(); ++it)
        EXPECT_LIST_EQ(Columns(con, it.key()), Expect(it.value())) << it.key().toStdString();

    // Rows() joins the fields of a row with a bar, so this is one row with the name Revision and
    // the version number as its value.
    EXPECT_LIST_EQ(Rows(con, "SELECT Name, Value FROM tblOptions"), QStringList{"Revision|116000"});
    const QStringList info = Rows(con, "SELECT Name, Value FROM tblInfo");
    ASSERT_EQ(info.size(), 1);
    // The value after the bar varies from run to run, so the test asks only that there is one: the
    // text must be longer than "Created|" itself.
    EXPECT_TRUE(info[0].startsWith("Created|")) << info[0].toStdString();
    EXPECT_GT(info[0].size(), QString("Created|").size());
    // tblOptions and tblInfo are missing from this list because each already holds the one row
    // checked above.
    for (const char* empty :
         {"tblMainData", "tblRates", "tblCalculations", "tblWasteCalcs", "tblWasteNames", "tblSimpleRate"})
        EXPECT_TRUE(Rows(con, QString("SELECT * FROM ") + empty).isEmpty()) << empty;

    // Nothing holds the file open afterwards: it can be replaced at once.
    con->Close();
    EXPECT_TRUE(QFile::remove(dir.file("Site A.dvp")));
}

TEST_F(Create, ClassificationListsAreCopiedWithTheirRowsIdsAndKeys) {
    // Gaps in the numbering show that the copy keeps the configuration's ItemIDs; an empty list stays empty.
    {
        // Scoped so that this connection is released before CreateBill reads the same database.
        jet::ConnectionPtr cfg = createfx::Open(ConfigFolder + ConfigDbName);
        ASSERT_EQ(cfg->Execute("DELETE FROM tblElements WHERE ItemID = 2"), 0);
        // The doubled quotes store O'Neill's. A copy that pasted values into its SQL without
        // doubling them again would break on this row.
        ASSERT_EQ(cfg->Execute("INSERT INTO tblElements (Reference, Description) VALUES ('Z','O''Neill''s')"),
                  0);
        // Taking all the rows away, not the table, checks that an empty list still arrives in the
        // bill as a table.
        ASSERT_EQ(cfg->Execute("DELETE FROM tblGroups"), 0);
    }
    jet::ConnectionPtr con = MadeBill("site.dvp");
    for (const QString& table : createfx::ClassificationTables()) {
        const QString sql = "SELECT ItemID, Reference, Description FROM " + table + " ORDER BY ItemID";
        // The expected rows are read from the edited configuration rather than written out here,
        // so the test follows the seed's contents. ORDER BY makes the two readings comparable.
        EXPECT_LIST_EQ(Rows(con, sql), Rows(ConfigFolder + ConfigDbName, sql)) << table.toStdString();
        EXPECT_LIST_EQ(Columns(con, table),
                       Expect({"ItemID COUNTER", "Reference TEXT 50", "Description TEXT 150"}))
            << table.toStdString();
        // The texts compared above carry name, type and size but no key, so the key is read from
        // the catalogue separately.
        const QVector<jet::ColumnInfo> cols = jet::Catalog(con).Columns(table);
        ASSERT_FALSE(cols.isEmpty());
        EXPECT_TRUE(cols[0].primaryKey) << table.toStdString();
    }
    // The loop shows only that both databases agree. These two lines pin what they must agree on:
    // no groups at all, and no element 2.
    EXPECT_TRUE(Rows(con, "SELECT * FROM tblGroups").isEmpty());
    EXPECT_TRUE(Rows(con, "SELECT * FROM tblElements WHERE ItemID = 2").isEmpty());
}

// A list the configuration keeps in another shape (no autonumber key, a column of its own) is copied as it
// stands and keyed on ItemID after, as every list once was.
TEST_F(Create, ListKeptWithoutItsAutonumberIsCopiedAsItStandsAndKeyed) {
    {
        // Puts a table of the same name but another shape in place of the list: ItemID is a plain
        // LONG without a key, Description is gone and Note is new.
        jet::ConnectionPtr cfg = createfx::Open(ConfigFolder + ConfigDbName);
        ASSERT_EQ(cfg->Execute("DROP TABLE tblTrades"), 0);
        ASSERT_EQ(cfg->Execute("CREATE TABLE tblTrades ([ItemID] LONG, [Reference] TEXT (50), [Note] MEMO)"),
                  0);
        ASSERT_EQ(cfg->Execute("INSERT INTO tblTrades (ItemID, Reference, [Note]) VALUES (7, 'BW', 'walls')"),
                  0);
    }
    jet::ConnectionPtr con = MadeBill("site.dvp");
    // The number 7 shows that the row kept its ItemID; a key numbered anew in the bill would start
    // elsewhere.
    EXPECT_LIST_EQ(Rows(con, "SELECT ItemID, Reference, [Note] FROM tblTrades"), QStringList{"7|BW|walls"});
    const QVector<jet::ColumnInfo> cols = jet::Catalog(con).Columns("tblTrades");
    ASSERT_EQ(cols.size(), 3);
    EXPECT_TRUE(cols[0].primaryKey);
    // One list in an odd shape must not disturb the copying of the others, so an ordinary list is
    // checked too.
    EXPECT_LIST_EQ(Rows(con, "SELECT ItemID FROM tblElements ORDER BY ItemID"),
                   Rows(ConfigFolder + ConfigDbName, "SELECT ItemID FROM tblElements ORDER BY ItemID"));
}

// Another program instance holding the configuration: a bill without its classification lists would be
// reported made; it is refused in one message and no file is left.
TEST_F(Create, NoBillIsMadeWhileAnotherProgramHoldsTheConfiguration) {
    // A flock belongs to the open file, not to the process, so this separate descriptor stands in
    // for another program even though the test runs in one process. The lock lasts until the
    // descriptor is closed, which must come after CreateBill.
    const int held = ::open(QFile::encodeName(ConfigFolder + ConfigDbName).constData(), O_RDONLY);
    // LOCK_NB makes the test fail at once if the lock cannot be had, where a plain LOCK_EX would
    // wait.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QString path = dir.file("site.dvp");
    ui::ScriptedAnswers s;
    s.Expect("The new bill was not made: its classification lists could not be copied from the configuration "
             "database " +
                 ConfigFolder + ConfigDbName,
             ui::vbOK);
    clsDBManagement().CreateBill(path);
    ::close(held);
    // Nothing remaining means the expected message was shown; a log of one means no second message
    // came with it.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Log().size(), 1);
    // The pattern ends in a star so that a leftover with a longer name, such as site.dvp with a
    // suffix, is found as well.
    EXPECT_EQ(QDir(dir.path()).entryList({"site.dvp*"}, QDir::Files), QStringList());
}

// An apostrophe ends a text in SQL, so a configuration path pasted unescaped into a statement
// would cut it short at "O". The lists must still be copied from such a folder.
TEST_F(Create, ConfigurationInAFolderWithAnApostropheStillGivesTheLists) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("O'Brien's data"));
    // Repeats what SetUp did, now for the inner folder: ConfigFolder moves there, and the copy
    // made by SetUp is no longer the one in use.
    createfx::UseConfigCopy(dir.file("O'Brien's data"));
    const QString path = dir.file("site.dvp");
    clsDBManagement().CreateBill(path);
    // Written out as literals, so the test fails if the lists come out empty.
    EXPECT_LIST_EQ(Rows(path, "SELECT Reference, Description FROM tblTypes ORDER BY ItemID"),
                   (QStringList{"A|House Type A", "B|House Type B", "C|House Type C", "D|House Type D"}));
}

TEST_F(Create, ProjectColumnsTakeEmptyTextsAndTheirFullSizes) {
    jet::ConnectionPtr con = MadeBill("site.dvp");
    const QString longText(300, 'd');
    // Each text fills its column to the last character: 50, 10, 250 and 150. The description of
    // 300 goes past the 255 a TEXT column can hold, which shows that it really is a MEMO.
    ASSERT_EQ(
        con->Execute("INSERT INTO tblMainData ([Primary Code],[Units],[Comments],[Element],[Description]) "
                     "VALUES (?,?,?,?,?)",
                     {QString(50, 'p'), QString(10, 'u'), QString(250, 'c'), QString(150, 'e'), longText}),
        0);
    // A Jet text column can be set to refuse a zero-length text, which is not the same as Null.
    // Each column here must accept one.
    const QStringList emptyColumns = {"Quantity",  "Units",     "Net Rate",  "Net Rate2",  "Net Rate3",
                                      "Net Rate4", "Net Rate5", "Net Rate6", "Gross Rate", "Planned Cost",
                                      "Element",   "Location",  "Group",     "Bill",       "Trade",
                                      "Plot",      "Supplier",  "Type"};
    for (const QString& c : emptyColumns)
        EXPECT_EQ(con->Execute("UPDATE tblMainData SET [" + c + "] = ''"), 0) << c.toStdString();
    EXPECT_EQ(con->Execute("UPDATE tblOptions SET [Value] = ''"), 0);
    EXPECT_EQ(con->Execute("UPDATE tblInfo SET [Value] = ''"), 0);
    // One row: the long description, then empty Units and empty Quantity, which leaves just the
    // two bars after the text.
    EXPECT_LIST_EQ(Rows(con, "SELECT [Description], [Units], [Quantity] FROM tblMainData"),
                   QStringList{longText + "||"});
}

// Without Existing::Replace, CreateBill must not touch a file already at the path. The file here
// is not even a database, so any attempt to write to it would show in its bytes.
TEST_F(Create, CreateBillOnAnExistingFileRaisesClassErrorAndLeavesTheFile) {
    const QString path = dir.file("taken.dvp");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not ours");
    }
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    cDBM.CreateBill(path);
    // ASSERT guards the index on the next line. Only a number other than 0 is asked for, as the
    // exact code is not part of this test.
    ASSERT_EQ(log.numbers.size(), 1);
    EXPECT_NE(log.numbers[0], 0);
    EXPECT_LIST_EQ(log.procedures, QStringList{"Create Bill"});
    EXPECT_LIST_EQ(log.modules, QStringList{"clsDBManagement"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not ours"));
}

TEST_F(Create, AStopLeavesNothingAtTheNamesAndAnOldFileAsItWas) {
    // Made before the stop is requested, since a maker that has been stopped could not supply the
    // old file.
    const QString old = dir.file("old.dvl");
    clsDBManagement().CreateDescLibrary(old);
    // Yields empty bytes when the file cannot be opened, so a vanished file differs from `before`.
    // That works only because `before` is asserted not to be empty.
    const auto bytes = [&old] {
        QFile f(old);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    const os::RunStop stop;
    // The stop is already requested when the manager receives it, so every maker below starts in
    // the stopped state.
    stop.Request();
    clsDBManagement cDBM;
    cDBM.SetStop(stop);
    ClassErrorLog log(cDBM);
    EXPECT_EQ(cDBM.CreateBill(dir.file("a.dvp")), clsDBManagement::kStopped);
    EXPECT_EQ(cDBM.CreateDescLibrary(dir.file("a.dvl")), clsDBManagement::kStopped);
    // Replace allows the old file to be overwritten, so here it is the stop alone that must keep
    // it as it was.
    EXPECT_EQ(cDBM.CreateDescLibrary(old, clsDBManagement::Existing::Replace), clsDBManagement::kStopped);
    EXPECT_EQ(bytes(), before);
    QString why;
    // CreateTemplate tells of a stop in its own way: it returns -1 and puts the reason in `why`.
    EXPECT_EQ(cDBM.CreateTemplate(dir.file("a.dvt"), &why), -1);
    EXPECT_EQ(why, "The template was stopped on request before all its tables were made.");
    cDBM.CreateResLibrary(dir.file("a.dvr"));
    // A stop is not a failure, so none of the five calls may raise ClassError.
    EXPECT_TRUE(log.numbers.isEmpty());
    // The leading star and QDir::Hidden also find leftovers with a prefix or a dot before the
    // name. Neither old.dvl nor config.dvc matches the pattern, so the expected list is empty.
    EXPECT_EQ(QDir(dir.path()).entryList({"*a.dv*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Starts from a table with two of the 21 columns and one row. CreateRates has to add the other 19
// without making the table again, which would lose the row.
TEST_F(Create, CreateRatesOnAFileThatHasTheTableAddsOnlyTheMissingColumns) {
    const QString path = dir.file("old.dvl");
    {
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        jet::ConnectionPtr con = createfx::Open(path);
        ASSERT_EQ(con->Execute("CREATE TABLE tblRates"), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE tblRates ADD COLUMN [ItemID] COUNTER PRIMARY KEY"), 0);
        ASSERT_EQ(con->Execute("ALTER TABLE tblRates ADD COLUMN [BillID] INTEGER"), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblRates ([BillID]) VALUES (7)"), 0);
    }
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    cDBM.CreateRates(path);
    // One error is raised for the whole call, under the name "Create Bill" although CreateRates
    // was called, and the columns are still added after it.
    EXPECT_LIST_EQ(log.procedures, QStringList{"Create Bill"});
    // ItemID and BillID come first in kRates, so columns appended in order give the full list in
    // its usual order.
    EXPECT_LIST_EQ(Columns(createfx::Open(path), "tblRates"), Expect(kRates));
    EXPECT_LIST_EQ(Rows(path, "SELECT BillID FROM tblRates"), QStringList{"7"});
}

// The library's tblMainData has a layout of its own, shorter than a project's, while tblRates is
// the same in both. Unlike a project's, its tblOptions starts without a row.
TEST_F(Create, NewDescriptionLibraryHoldsItsThreeTables) {
    const QString path = dir.file("lib.dvl");
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    EXPECT_EQ(cDBM.CreateDescLibrary(path), 0);
    EXPECT_TRUE(log.numbers.isEmpty());
    jet::ConnectionPtr con = createfx::Open(path);
    EXPECT_LIST_EQ(createfx::SortedTables(con), (QStringList{"tblMainData", "tblOptions", "tblRates"}));
    EXPECT_LIST_EQ(Columns(con, "tblMainData"),
                   Expect({"ItemID COUNTER", "Primary Code TEXT 50", "Secondary Code TEXT 50",
                           "Level INTEGER", "Description MEMO", "Units TEXT 10", "Rate TEXT 20",
                           "Use TEXT 50", "Cost Code TEXT 50", "Comments TEXT 50"}));
    EXPECT_LIST_EQ(Columns(con, "tblOptions"), Expect({"ItemID COUNTER", "Name TEXT 50", "Value TEXT 255"}));
    EXPECT_LIST_EQ(Columns(con, "tblRates"), Expect(kRates));
    for (const char* t : {"tblMainData", "tblOptions", "tblRates"})
        EXPECT_TRUE(Rows(con, QString("SELECT * FROM ") + t).isEmpty()) << t;
    // Units and Rate must accept zero-length texts here as well.
    EXPECT_EQ(con->Execute("INSERT INTO tblMainData ([Units],[Rate]) VALUES ('','')"), 0);
}

// Called without Existing::Replace, CreateDescLibrary raises an error where CreateTemplate and
// CreateResLibrary would ask. The row marked 'kept' shows whether the file was made anew.
TEST_F(Create, DescriptionLibraryOnAnExistingFileRaisesClassErrorWithoutAsking) {
    const QString path = dir.file("lib.dvl");
    clsDBManagement().CreateDescLibrary(path);
    {
        ASSERT_EQ(createfx::Open(path)->Execute("INSERT INTO tblMainData ([Description]) VALUES ('kept')"),
                  0);
    }
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    const int rc = cDBM.CreateDescLibrary(path);
    // Comparing the whole list proves there was exactly one error, which makes the index 0 below
    // valid.
    ASSERT_EQ(log.procedures, QStringList{"Create Description Library"});
    EXPECT_NE(log.numbers[0], 0);
    EXPECT_EQ(rc, log.numbers[0]) << "the failure is the result too";
    EXPECT_LIST_EQ(log.modules, QStringList{"clsDBManagement"});
    EXPECT_LIST_EQ(Rows(path, "SELECT Description FROM tblMainData"), QStringList{"kept"});
}

// Only the general table has the tbl prefix; the other ten names are plain words. The map gives
// its keys in order, and each list is compared with the columns in the order written.
const QMap<QString, QStringList> kTemplateTables = {
    {"ColContents", {"ItemID COUNTER", "Name TEXT 50", "Value TEXT 50", "Justify TEXT 50"}},
    {"CollectionLines",
     {"ItemID COUNTER", "X1 DOUBLE", "X2 DOUBLE", "Y1 DOUBLE", "Y2 DOUBLE", "Size DOUBLE"}},
    {"CollectionText",
     {"ItemID COUNTER", "FontName TEXT 50", "FontSize DOUBLE", "X DOUBLE", "Y DOUBLE", "Bold YESNO",
      "Underline YESNO", "Italics YESNO", "YCoord DOUBLE"}},
    {"Columns", {"ItemID COUNTER", "Name TEXT 50", "Value TEXT 50"}},
    {"Fields", {"ItemID COUNTER", "Column INTEGER", "Field TEXT 50", "Start DOUBLE", "Width DOUBLE"}},
    {"FixedText",
     {"ItemID COUNTER", "Text TEXT 50", "FontName TEXT 50", "FontSize DOUBLE", "X DOUBLE", "Y DOUBLE",
      "Bold YESNO", "Underline YESNO", "Italics YESNO"}},
    {"tblGeneral", {"ItemID COUNTER", "Name TEXT 50", "Value TEXT 50"}},
    {"Levels",
     {"ItemID COUNTER", "Level INTEGER", "FontName TEXT 50", "FontSize DOUBLE", "Indent DOUBLE", "Bold YESNO",
      "Underline YESNO", "Italics YESNO", "Caps YESNO", "LinesBefore DOUBLE", "LinesAfter DOUBLE"}},
    {"Lines", {"ItemID COUNTER", "X1 DOUBLE", "X2 DOUBLE", "Y1 DOUBLE", "Y2 DOUBLE", "Size DOUBLE"}},
    {"ProjectText",
     {"ItemID COUNTER", "FontName TEXT 50", "FontSize DOUBLE", "X DOUBLE", "Y DOUBLE", "Bold YESNO",
      "Underline YESNO", "Italics YESNO"}},
    {"SectionText",
     {"ItemID COUNTER", "FontName TEXT 50", "FontSize DOUBLE", "X DOUBLE", "Y DOUBLE", "Bold YESNO",
      "Underline YESNO", "Italics YESNO", "Justify TEXT 50"}},
};

// Serves both for a template made new and for one made over an old file. In the second case the
// check for empty tables is what proves that the old rows are gone.
void ExpectEmptyTemplate(const QString& path) {
    jet::ConnectionPtr con = createfx::Open(path);
    QStringList names = kTemplateTables.keys();
    names.sort();
    EXPECT_LIST_EQ(createfx::SortedTables(con), names);
    for (auto it = kTemplateTables.begin(); it != kTemplateTables.end(); ++it) {
        EXPECT_LIST_EQ(Columns(con, it.key()), Expect(it.value())) << it.key().toStdString();
        // Brackets make the engine take the name as a name, even where it is a word such as
        // Columns or Fields.
        EXPECT_TRUE(Rows(con, "SELECT * FROM [" + it.key() + "]").isEmpty()) << it.key().toStdString();
    }
}

TEST_F(Create, NewTemplateHoldsItsElevenEmptyTables) {
    const QString path = dir.file("t.dvt");
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    // Filled beforehand so that the empty text afterwards shows CreateTemplate clearing it on
    // success, not merely leaving it alone.
    QString why = "not asked";
    EXPECT_EQ(cDBM.CreateTemplate(path, &why), 0);
    EXPECT_EQ(why, "");
    EXPECT_TRUE(log.numbers.isEmpty());
    ExpectEmptyTemplate(path);
}

// The row 'a' tells the old file from a new one. After No it must still be there; after Yes every
// table must be empty.
TEST_F(Create, TemplateOverAnExistingFileAsksFirst) {
    const QString path = dir.file("t.dvt");
    clsDBManagement cDBM;
    ASSERT_EQ(cDBM.CreateTemplate(path), 0);
    ASSERT_EQ(createfx::Open(path)->Execute("INSERT INTO tblGeneral ([Name],[Value]) VALUES ('a','b')"), 0);
    {
        ui::ScriptedAnswers s;
        s.Expect("The file " + path + " already exists. Do you want to overwrite?", ui::vbNo);
        QString why;
        // A refusal by the user counts as a result other than 0, with the reason in `why`, so a
        // caller can tell it from a template that was made.
        EXPECT_NE(cDBM.CreateTemplate(path, &why), 0);
        EXPECT_EQ(why, "The file " + path + " already exists.");
        EXPECT_LIST_EQ(Rows(path, "SELECT Name FROM tblGeneral"), QStringList{"a"});
    }
    {
        ui::ScriptedAnswers s;
        s.Expect("already exists. Do you want to overwrite?", ui::vbYes);
        EXPECT_EQ(cDBM.CreateTemplate(path), 0);
    }
    ExpectEmptyTemplate(path);
    // Nothing of the replacement is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new").size(), 0);
}

// The missing folder is reported twice over, in `why` for the caller and through ClassError for
// listeners. There is no file to overwrite, so no question belongs here.
TEST_F(Create, TemplateInAMissingFolderReturnsTheCreationErrorWithoutAsking) {
    const QString path = dir.file("missing/t.dvt");
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    QString why;
    EXPECT_NE(cDBM.CreateTemplate(path, &why), 0);
    EXPECT_EQ(why, "Unable to create " + path + ": the folder " + dir.file("missing") + " does not exist.");
    EXPECT_LIST_EQ(log.procedures, QStringList{"Create Template"});
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Each maker on a full disk says so, under its own name, leaves nothing at its path or beside it, and keeps
// the file it was to replace.
TEST_F(Create, OnAFullDiskEachMakerSaysSoLeavesNothingAndKeepsTheOldFile) {
    // The file name steers the round: a name starting with "old" gets a file to replace, and its
    // ending decides whether a question is expected.
    const struct {
        const char* file;
        const char* procedure;
        std::function<void(clsDBManagement&, const QString&)> make;
    } makers[] = {
        {"full.dvp", "Create Bill", [](clsDBManagement& m, const QString& p) { m.CreateBill(p); }},
        {"full.dvt", "Create Template", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"full.dvr", "Create Resource Library",
         [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
        {"old.dvt", "Create Template", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"old.dvr", "Create Resource Library",
         [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
        // The main window's new library replaces an old one without asking: it asked already.
        {"old.dvl", "Create Description Library",
         [](clsDBManagement& m, const QString& p) {
             // The other makers are judged by what they raise. This one also has its return value
             // checked, inside the lambda, because the loop discards it.
             EXPECT_EQ(m.CreateDescLibrary(p, clsDBManagement::Existing::Replace), jet::kErrDiskFull);
         }},
    };
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Room for the empty file but not its first table, then for its first table but not the rest.
    for (const auto& [m, room] : {std::pair{makers[0], 4096},
                                  {makers[0], 8192},
                                  {makers[1], 4096},
                                  {makers[1], 8192},
                                  {makers[2], 8192},
                                  {makers[3], 8192},
                                  {makers[4], 4096},
                                  {makers[5], 4096},
                                  {makers[5], 8192}}) {
        SCOPED_TRACE(std::string(m.file) + " " + std::to_string(room));
        const QString path = dir.file(m.file);
        const bool old = QString(m.file).startsWith("old");
        if (old) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the old file");
        }
        ui::ScriptedAnswers s;
        // The .dvl maker is called with Existing::Replace and so asks nothing; a question scripted
        // for it would never be used.
        if (old && !QString(m.file).endsWith(".dvl"))
            s.Expect("already exists. Do you want to overwrite?", ui::vbYes);
        // Lives for one round, so each pair starts with its full room.
        testsupport::DiskFull full(m.file, room);
        clsDBManagement cDBM;
        ClassErrorLog log(cDBM);
        m.make(cDBM, path);
        // Proves that the maker really met the full disk. Without this, a maker failing for
        // another reason could pass the checks on leftovers.
        EXPECT_GT(full.refusedWrites(), 0);
        ASSERT_FALSE(log.descriptions.isEmpty());
        // More than one error may be raised in a round, so only the first is held to the exact
        // procedure, text and number.
        EXPECT_EQ(log.procedures.first(), m.procedure);
        EXPECT_EQ(log.descriptions.first(), "Unable to create " + path + ": " + DiskFullReason());
        EXPECT_EQ(log.numbers.first(), jet::kErrDiskFull);
        if (old)
            EXPECT_EQ(bytes(path), "the old file");
        else
            EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new"), QStringList());
    }
}

// Each maker in a folder on a read-only disk says so of the folder and its disk, by the name the user chose,
// and raises
// the number of a refused write.
TEST_F(Create, InAReadOnlyFolderEachMakerSaysSoOfTheFolder) {
    const testsupport::SmallDisk readOnly(64, testsupport::SmallDisk::ReadOnly);
    // Skips rather than fails, because mounting depends on the rights of whoever runs the tests.
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    const struct {
        const char* file;
        const char* procedure;
        std::function<void(clsDBManagement&, const QString&)> make;
    } makers[] = {
        {"new.dvp", "Create Bill", [](clsDBManagement& m, const QString& p) { m.CreateBill(p); }},
        {"new.dvl", "Create Description Library",
         [](clsDBManagement& m, const QString& p) { m.CreateDescLibrary(p); }},
        {"new.dvt", "Create Template", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"new.dvr", "Create Resource Library",
         [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
    };
    for (const auto& m : makers) {
        SCOPED_TRACE(m.file);
        const QString path = readOnly.file(m.file);
        clsDBManagement cDBM;
        ClassErrorLog log(cDBM);
        m.make(cDBM, path);
        // Comparing the whole list allows one error and no more. The path in it is the chosen one,
        // so a temporary name used while making the file must not show through.
        EXPECT_LIST_EQ(log.descriptions,
                       QStringList{"Unable to create " + path + ": the folder " + readOnly.path() +
                                   " is on a read-only disk. Choose a folder on a writable disk."});
        EXPECT_LIST_EQ(log.procedures, QStringList{m.procedure});
        ASSERT_EQ(log.numbers.size(), 1);
        // The number is not pinned; it is enough that IsRefusedWrite recognises it together with
        // its description.
        EXPECT_TRUE(IsRefusedWrite({log.numbers[0], log.descriptions[0]})) << log.numbers[0];
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// A file the user protected (no one may write it) is not replaced by any maker, nor asked about: the refusal
// names it, and the file keeps its bytes and its mode.
TEST_F(Create, AReadOnlyFileIsNotReplacedByAnyMaker) {
    // The bill and the library are called with Existing::Replace, so their refusal comes from the
    // file's protection and not from its mere existence. The other two would normally ask, and
    // here must not.
    const struct {
        const char* file;
        std::function<void(clsDBManagement&, const QString&)> make;
    } makers[] = {
        {"old.dvp",
         [](clsDBManagement& m, const QString& p) { m.CreateBill(p, clsDBManagement::Existing::Replace); }},
        {"old.dvl", [](clsDBManagement& m,
                       const QString& p) { m.CreateDescLibrary(p, clsDBManagement::Existing::Replace); }},
        {"old.dvt", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"old.dvr", [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const auto& m : makers) {
        SCOPED_TRACE(m.file);
        const QString path = dir.file(m.file);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        // Set after the inner scope has closed the file; the test could not write its contents
        // later.
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        // Holds no answers, so its log has to stay empty: asking to overwrite a file that cannot
        // be replaced would be pointless.
        ui::ScriptedAnswers none; // no question
        clsDBManagement cDBM;
        ClassErrorLog log(cDBM);
        m.make(cDBM, path);
        EXPECT_EQ(none.Log().size(), 0);
        EXPECT_LIST_EQ(log.descriptions,
                       QStringList{"Unable to replace " + path +
                                   ": the file is read-only. Make it writable and try again."});
        ASSERT_EQ(log.numbers.size(), 1);
        EXPECT_TRUE(IsRefusedWrite({log.numbers[0], log.descriptions[0]})) << log.numbers[0];
        // Masked to the write bits, as permissions() reports other flags besides them. The result
        // is 0 only if nobody has gained the right to write.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                  0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the user's own file");
    }
}

// A new template or resource library over a file that another program is writing: refused, and that
// program's commit is in the file afterwards.
TEST_F(Create, ReplacingAFileAnotherProgramWritesIsRefusedAndItsRowKept) {
    // Bills and description libraries are not covered here; these are the two makers that ask
    // before they replace a file.
    const struct {
        const char* file;
        std::function<void(clsDBManagement&, const QString&)> make;
    } makers[] = {
        {"held.dvt", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"held.dvr", [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
    };
    for (const auto& m : makers) {
        SCOPED_TRACE(m.file);
        const QString path = dir.file(m.file);
        clsDBManagement maker;
        // The first call makes a real file for the other writer to hold. The second call below, on
        // the same path, is the one to be refused.
        m.make(maker, path);
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        {
            ui::ScriptedAnswers s;
            // The question is still asked and answered with Yes, so the refusal comes after the
            // user's consent.
            s.Expect("already exists. Do you want to overwrite?", ui::vbYes);
            clsDBManagement cDBM;
            ClassErrorLog log(cDBM);
            m.make(cDBM, path);
            ASSERT_EQ(log.descriptions.size(), 1);
            EXPECT_EQ(log.descriptions[0], "Unable to replace " + path +
                                               ": another program is using the file. Close it there and try "
                                               "again.");
        }
        // Committed only after the refusal. Had the file been replaced meanwhile, the commit would
        // have gone to the old file and the new one at this path would lack the row.
        ASSERT_TRUE(other.Commit());
        // Rows() opens a fresh connection by path, so it reads the file that is there now.
        EXPECT_LIST_EQ(Rows(path, "SELECT x FROM other_writer"), QStringList{"kept"});
    }
}

// The third layout under the name tblMainData, different from those of projects and description
// libraries.
TEST_F(Create, ResourceLibraryFileHoldsItsItemTable) {
    const QString path = dir.file("r.dvr");
    clsDBManagement cDBM;
    ClassErrorLog log(cDBM);
    cDBM.CreateResLibrary(path);
    EXPECT_TRUE(log.numbers.isEmpty());
    jet::ConnectionPtr con = createfx::Open(path);
    EXPECT_LIST_EQ(createfx::SortedTables(con), QStringList{"tblMainData"});
    EXPECT_LIST_EQ(
        Columns(con, "tblMainData"),
        Expect({"ItemID COUNTER", "Cat1 TEXT 50", "Cat2 TEXT 50", "Cat3 TEXT 50", "Description TEXT 255",
                "Units TEXT 20", "Date DATE", "Comments TEXT 250", "Index INTEGER", "CostCode TEXT 50",
                "SupplyQuant DOUBLE", "SupplyCost DOUBLE", "Waste DOUBLE", "Adjust DOUBLE", "Discount DOUBLE",
                "Profits DOUBLE", "MCD DOUBLE", "Supplier TEXT 255", "Composite YESNO"}));
    // Released before the same file is written to and offered for replacement below.
    con->Close();

    // Over an existing file the same question: No keeps it.
    ui::ScriptedAnswers s;
    s.Expect("already exists. Do you want to overwrite?", ui::vbNo);
    // The insert comes before the call, so the row is there to be lost if No were not respected.
    ASSERT_EQ(createfx::Open(path)->Execute("INSERT INTO tblMainData ([Cat1]) VALUES ('kept')"), 0);
    cDBM.CreateResLibrary(path);
    EXPECT_LIST_EQ(Rows(path, "SELECT Cat1 FROM tblMainData"), QStringList{"kept"});
}

// The returned text names the provider, engine type and path; an empty text means failure. The
// second call fails because the first has left a file at the path.
TEST_F(Create, CreateDatabaseGivesTheConnectionTextOfEngineTypeFive) {
    const QString path = dir.file("x.dvp");
    clsDBManagement cDBM;
    EXPECT_EQ(cDBM.CreateDatabase(path).toStdString(),
              ("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Engine Type=5;Data Source=" + path).toStdString());
    EXPECT_TRUE(QFileInfo::exists(path));
    ui::ScriptedAnswers s;
    s.Expect(path, ui::vbOK); // the error box of the second, failing creation
    EXPECT_TRUE(cDBM.CreateDatabase(path).isEmpty());
}

TEST_F(Create, CreateTablexMakesTheTableFromCatalogueTypes) {
    const QString path = dir.file("x.dvp");
    ASSERT_EQ(jet::CreateDatabase(path), 0);
    jet::ConnectionPtr con = createfx::Open(path);
    clsDBManagement cDBM;
    // Each entry is a name, a type number and a size. As the next line shows, 3 gives LONG, 202
    // TEXT, 5 DOUBLE and 11 BIT. The size matters for the text column, 40 here, and is 0 for the
    // others.
    cDBM.CreateTablex(con, "tblX", {{"ID", 3, 0}, {"Name", 202, 40}, {"Amount", 5, 0}, {"Done", 11, 0}});
    EXPECT_LIST_EQ(Columns(con, "tblX"), Expect({"ID LONG", "Name TEXT 40", "Amount DOUBLE", "Done BIT"}));

    ui::ScriptedAnswers s;
    s.Expect("Unknown data type 999", ui::vbOK);
    // The first column is valid and the second is not, so this catches a maker that leaves a table
    // with only ID behind after the error.
    cDBM.CreateTablex(con, "tblY", {{"ID", 3, 0}, {"Odd", 999, 0}});
    EXPECT_FALSE(jet::Catalog(con).HasTable("tblY"));
}

} // namespace
