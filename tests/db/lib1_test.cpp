// The data-access helpers: connections, recordsets, tables and columns made statement by statement.

#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Fixture for the data-access helpers: each test gets its own new database file and an open
// connection to it. The helpers report through return codes, where 0 is success, so a step that
// later lines depend on uses ASSERT and a refusal is checked with EXPECT_NE.
class Lib1Test : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("bill.dvp");
        // The file has to exist before it can be opened, since OpenConnection does not create a
        // missing one.
        ASSERT_EQ(CreateJetDatabase(path), 0);
        ASSERT_EQ(OpenConnection(con, path, ""), 0);
    }
    // tblBills as the lookup tables are made: the key first, then the columns.
    void MakeBills() {
        // The table starts without columns and gets them one at a time, so the order of these
        // calls is the column order that Columns() reports.
        ASSERT_EQ(CreateEmptyTable(con, "tblBills"), 0);
        ASSERT_EQ(AddTableColumn(con, "tblBills", "[ItemID]", "COUNTER PRIMARY KEY", 0), 0);
        ASSERT_EQ(AddTableColumn(con, "tblBills", "[Reference]", "TEXT", 50), 0);
    }
    // Gives one string per column in catalogue order, as name, type and size. A size of 0 is left
    // out: "Reference TEXT 50" but "ItemID COUNTER".
    QStringList Columns(const QString& table) {
        QStringList out;
        for (const auto& c : jet::Catalog(con).Columns(table))
            out << c.name + ' ' + c.type + (c.size ? ' ' + QString::number(c.size) : QString());
        return out;
    }

    // Members are destroyed in reverse order, so con lets go of its connection before dir goes.
    // Keep dir declared first.
    testsupport::TempDir dir;
    QString path;
    jet::ConnectionPtr con;
};

TEST_F(Lib1Test, StatementTextsAreTheOlderProgramsOwn) {
    // A size above 0 is appended in parentheses; 0 adds nothing, which lets a type such as COUNTER
    // PRIMARY KEY pass through as written.
    EXPECT_EQ(AddTableColumnSql("tblBills", "[Reference]", "TEXT", 50),
              "ALTER TABLE tblBills ADD COLUMN [Reference] TEXT (50)");
    EXPECT_EQ(AddTableColumnSql("tblBills", "[ItemID]", "COUNTER PRIMARY KEY", 0),
              "ALTER TABLE tblBills ADD COLUMN [ItemID] COUNTER PRIMARY KEY");
}

TEST_F(Lib1Test, TableMadeColumnByColumnNumbersItsRows) {
    MakeBills();
    EXPECT_EQ(Columns("tblBills"), (QStringList{"ItemID COUNTER", "Reference TEXT 50"}));
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference) VALUES ('a')"), 0);
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference) VALUES ('b')"), 0);
    EXPECT_EQ(con->LastInsertId(), 2);
    // Removes the row with the highest number. The next insert must get 3, not 2 again: a number
    // once given is not reused.
    ASSERT_EQ(con->Execute("DELETE FROM tblBills WHERE ItemID = 2"), 0);
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference) VALUES ('c')"), 0);
    EXPECT_EQ(con->LastInsertId(), 3);

    // Adding a column or a table that is already there must return an error.
    EXPECT_NE(AddTableColumn(con, "tblBills", "[Reference]", "TEXT", 50), 0);
    EXPECT_NE(CreateEmptyTable(con, "tblBills"), 0);
    EXPECT_TRUE(TableExists("tblBills", con));
    // TableExists compares names by exact case, and a connection that was never opened gives
    // false.
    EXPECT_FALSE(TableExists("TBLBILLS", con));
    EXPECT_FALSE(TableExists("tblBills", jet::Connection::Create()));
}

TEST_F(Lib1Test, OpenConnectionOnAMissingFileFails) {
    const QString missing = dir.file("none.dvp");
    // Emptied first, so that text found afterwards must come from this call.
    LastErrorText.clear();
    jet::ConnectionPtr c;
    EXPECT_NE(OpenConnection(c, missing, ""), 0);
    // A failed open still hands back a connection object, only a closed one. The assertion guards
    // the dereference on the next line.
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsOpen());
    EXPECT_FALSE(LastErrorText.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_NE(CreateJetDatabase(path), 0); // the file is there already
}

TEST_F(Lib1Test, RecordsetAddsFindsAndRefuses) {
    MakeBills();
    // The rows get ItemID 1 to 3 in this order, and the mixed case serves the search further down.
    for (const char* r : {"B", "a", "c"})
        ASSERT_EQ(con->Execute(QString("INSERT INTO tblBills (Reference) VALUES ('%1')").arg(r)), 0);
    jet::RecordsetPtr rs;
    ASSERT_EQ(OpenRecordset(rs, con, "SELECT * FROM tblBills ORDER BY Reference", false), 0);
    ASSERT_EQ(rs->AddNew(), 0);
    rs->SetValue("Reference", "0");
    ASSERT_EQ(rs->Update(), 0);
    // The new row is the fourth, so its ItemID is 4. It stands last although "0" sorts before the
    // letters: an open recordset appends and does not sort again.
    rs->MoveLast();
    EXPECT_EQ(rs->Value("ItemID").toInt(), 4);
    rs->MoveFirst();
    // The search ignores case: 'b' finds the row stored as "B".
    ASSERT_TRUE(rs->Find("Reference = 'b'"));
    EXPECT_EQ(rs->Value("Reference").toString(), "B");

    jet::RecordsetPtr ro;
    // The last argument opens the recordset read-only, so both setting a value and updating must
    // be refused.
    ASSERT_EQ(OpenRecordset(ro, con, "SELECT * FROM tblBills", true), 0);
    EXPECT_NE(ro->SetValue("Reference", "x"), 0);
    EXPECT_EQ(ro->Update(), jet::kErrReadOnly);

    LastErrorText.clear();
    jet::RecordsetPtr bad;
    EXPECT_EQ(OpenRecordset(bad, con, "SELECT * FROM tblNothing", true), jet::kErrNoTable);
    EXPECT_FALSE(LastErrorText.isEmpty());
}

TEST_F(Lib1Test, ChangeFieldSizeKeepsValuesAndPutsTheColumnLast) {
    MakeBills();
    ASSERT_EQ(AddTableColumn(con, "tblBills", "[Description]", "TEXT", 150), 0);
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference, Description) VALUES ('a', 'one')"), 0);
    // The NULL is there to show that it survives the change of size and does not turn into an
    // empty text.
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference, Description) VALUES (NULL, 'two')"), 0);
    ChangeFieldSize(con, "tblBills", "[Reference]", 255);
    // The outcome is read from the global LastDbResult, not from the call itself.
    EXPECT_EQ(LastDbResult, 0);
    // The resized column moves behind Description, so code that addresses columns by position
    // would see a different order.
    EXPECT_EQ(Columns("tblBills"),
              (QStringList{"ItemID COUNTER", "Description TEXT 150", "Reference TEXT 255"}));
    jet::RecordsetPtr rs;
    ASSERT_EQ(OpenRecordset(rs, con, "SELECT * FROM tblBills ORDER BY ItemID", true), 0);
    EXPECT_EQ(rs->Value("Reference").toString(), "a");
    rs->MoveNext();
    // An invalid QVariant stands for NULL; an empty string would be valid and fail here.
    EXPECT_FALSE(rs->Value("Reference").isValid());
    EXPECT_EQ(rs->Value("Description").toString(), "two");
}

TEST_F(Lib1Test, ChangeFieldSizeFailureIsShownAndChangesNothing) {
    MakeBills();
    ui::ScriptedAnswers answers;
    // The answer must be queued before the call that uses it. None remaining afterwards shows that
    // the failure was put to the user.
    answers.Expect("Change Field Size Routine", ui::vbOK);
    ChangeFieldSize(con, "tblBills", "[Nothing]", 255);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Columns("tblBills"), (QStringList{"ItemID COUNTER", "Reference TEXT 50"}));
}

TEST_F(Lib1Test, TryDeleteFileGivesOneWhenItCannot) {
    EXPECT_EQ(TryDeleteFile(dir.file("none.dvp")), 1);
    // A missing file and an open one both give 1, so the code alone does not tell them apart; the
    // file check on the next line does.
    EXPECT_EQ(TryDeleteFile(path), 1); // open here
    EXPECT_TRUE(QFile::exists(path));
    // Once the connection is closed the same call succeeds and the file is gone.
    con->Close();
    EXPECT_EQ(TryDeleteFile(path), 0);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
