/*
 * Checks a Recordset over a small bills table and over tables made for single tests: moving,
 * finding, filtering, sorting, cloning, writing back and reading values of many types. Changes are
 * made with SetValue and Update, then checked with Scalar, which asks the database by a statement
 * of its own instead of trusting the rows the recordset holds. Rows laid out by OpenInOrder are
 * held against the same rows opened with an ORDER BY. A recordset keeps its rows as they were
 * read, so changes made by other statements show only after Requery.
 */
#include "JetFixture.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

// Each test starts with five rows whose keys 1 to 5 belong to the References c, A, B, d and e. Key
// order and name order therefore differ, and a recordset in the wrong order shows. The codes hold
// one Null, at key 3, and two that begin with E123, at keys 1 and 4.
class RecordsetTest : public JetTest {
protected:
    // MakeBills has to come before the ALTER TABLE, which needs tblBills to exist.
    void SetUp() override {
        JetTest::SetUp();
        MakeBills();
        Run({"ALTER TABLE tblBills ADD COLUMN [Secondary Code] TEXT (50)",
             "INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES ('c', 'Third', 'E1230')",
             "INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES ('A', 'First', 'E124')",
             "INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES ('B', 'Second', NULL)",
             "INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES ('d', 'Fourth', "
             "'E1231')",
             "INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES ('e', 'O''Brien', "
             "'E9')"});
    }
    // The values of one field over the visible rows, from the first.
    static QString Column(const jet::RecordsetPtr& rs, const QString& field) {
        // Walking the rows leaves the recordset at its end, so a caller that goes on to use a
        // current row must move first. A Null gives an empty place between two commas.
        QStringList out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << rs->Value(field).toString();
        return out.join(',');
    }
};

} // namespace

// With no rows there is no current row: a field gives an invalid value and sets an error, while a
// bookmark is simply -1.
TEST_F(RecordsetTest, EmptyRecordsetIsAtBothEnds) {
    auto rs = Open("SELECT * FROM tblBills WHERE ItemID < 0");
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_FALSE(rs->Value("Reference").isValid());
    EXPECT_EQ(rs->LastError().number, jet::kErrNoCurrentRecord);
    EXPECT_EQ(rs->GetBookmark(), -1);
}

// A sort by a column's place counts the columns the statement lists, whether or not the rows can be written
// back (which reads each row's rowid beside them).
TEST_F(RecordsetTest, ASortByAColumnsPlaceCountsTheListedColumns) {
    const QString byName = Column(Open("SELECT * FROM tblBills ORDER BY Reference", true), "Reference");
    const QString byNameDown =
        Column(Open("SELECT * FROM tblBills ORDER BY Reference DESC", true), "Reference");
    // If the rowid were counted as the first column, place 2 would mean Description, and the rows
    // would come as A,d,e,B,c (First, Fourth, O'Brien, Second, Third) instead of A,B,c,d,e.
    // Sorting by 2 + 0 gives the same value for each row, so there the second term, Reference,
    // decides.
    for (const bool readOnly : {true, false}) {
        EXPECT_EQ(
            Column(Open("SELECT Description, Reference FROM tblBills ORDER BY 2", readOnly), "Reference"),
            byName);
        EXPECT_EQ(Column(Open("SELECT Description, Reference FROM tblBills WHERE ItemID > 0 ORDER BY 2 DESC, "
                              "1 LIMIT 10",
                              readOnly),
                         "Reference"),
                  byNameDown);
        // An expression is no place.
        EXPECT_EQ(
            Column(Open("SELECT Description, Reference FROM tblBills ORDER BY 2 + 0, Reference", readOnly),
                   "Reference"),
            byName);
    }
    // A recordset opens on its first row, which sorted by place 2 is A, so the change must reach
    // that row.
    auto rs = Open("SELECT Description, Reference FROM tblBills ORDER BY 2");
    ASSERT_EQ(rs->SetValue("Description", "Premier"), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(Column(Open("SELECT * FROM tblBills WHERE Reference = 'A'", true), "Description"), "Premier");
}

// Positions count from 1. The ends are places of their own outside the rows, and one step back
// from either lands on the nearest row.
TEST_F(RecordsetTest, MovesThroughTheRows) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY Reference", true);
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->Value("Reference").toString(), "A");
    rs->MoveLast();
    EXPECT_EQ(rs->Value("reference").toString(), "e");
    // One step past the last row is the end but not the start as well; only an empty recordset is
    // at both.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    rs->MovePrevious();
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    // From position 5 three back is position 2, which is B.
    rs->Move(-3);
    EXPECT_EQ(rs->Value("Reference").toString(), "B");
    // From position 2 five back would fall before the first row; the move stops at the start, and
    // the next MoveNext gives row 1 rather than working off the rest.
    rs->Move(-5);
    EXPECT_TRUE(rs->Bof());
    rs->MoveNext();
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->SetAbsolutePosition(4);
    EXPECT_EQ(rs->Value("Reference").toString(), "d");
}

TEST_F(RecordsetTest, FieldsByNameOrIndexWithNull) {
    // The lower-case 'b' finds the row holding 'B', since the column is compared without regard to
    // case.
    auto rs = Open("SELECT ItemID, [Secondary Code] AS Code, Reference FROM tblBills WHERE Reference = 'b'");
    EXPECT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->FieldName(1), "Code");
    EXPECT_EQ(rs->Value("itemid").toInt(), 3);
    EXPECT_EQ(rs->Value(2).toString(), "B");
    // A Null and an unknown field both give an invalid value, so only LastError tells them apart:
    // 0 for the Null, kErrItemNotFound for the unknown name.
    EXPECT_FALSE(rs->Value("CODE").isValid());
    EXPECT_EQ(rs->LastError().number, 0);
    EXPECT_FALSE(rs->Value("Nothing").isValid());
    EXPECT_EQ(rs->LastError().number, jet::kErrItemNotFound);
    // Names asked for again are answered as they are now spelled, however they were made or changed.
    QString name = QStringLiteral("Code");
    // Detaching gives the string its own buffer, so writing its first letter changes the text in
    // place while its address and length stay the same. An answer remembered by address alone
    // would still say 1 for what is now "Mode".
    name.detach();
    EXPECT_EQ(rs->FieldIndex(name), 1);
    name[0] = u'M';
    EXPECT_EQ(rs->FieldIndex(name), -1);
    name = QStringLiteral("Ref") + QStringLiteral("erence");
    EXPECT_EQ(rs->FieldIndex(name), 2);
    // ItemID comes back at each third turn between names that are not fields, so a known name has
    // to be answered rightly after others have taken its remembered place, and an unknown one must
    // give -1 both times.
    for (int i = 0; i < 40; ++i) // more names than are remembered, each asked twice
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(rs->FieldIndex(i % 3 == 0 ? "ItemID" : "Name" + QString::number(i)),
                      i % 3 == 0 ? 0 : -1);
    // Shortening the string leaves the start of its buffer where it was, so the length has to
    // count too: "Referenc" is no field.
    name.chop(1);
    EXPECT_EQ(rs->FieldIndex(name), -1);
    EXPECT_EQ(rs->FieldIndex(QStringLiteral("Reference")), 2);
}

// Find starts at the current row and, unless told otherwise, goes forward, testing that row as
// well.
TEST_F(RecordsetTest, FindWithTheCriteriaFormsInUse) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY ItemID", true);
    // The number is the key of the first row that matches. The code E124 does not match E123%, so
    // that case stops at key 1; in the case with OR, 'a' at key 2 comes before key 5. A quoted '2'
    // still matches the number 2.
    const std::pair<const char*, int> cases[] = {
        {"Reference = 'b'", 3},
        {"[ItemID] = 4", 4},
        {"ItemID = 4", 4},
        {"[ItemID] = '2'", 2},
        {"[Secondary Code] Like 'E123%'", 1},
        {"Description = 'o''brien'", 5},
        {"ItemID > 2 AND Reference <> 'c'", 3},
        {"[Secondary Code] Is Null", 3},
        {"Reference = 'a' OR ItemID = 5", 2},
    };
    for (const auto& [criteria, id] : cases) {
        rs->MoveFirst();
        EXPECT_TRUE(rs->Find(criteria)) << criteria;
        EXPECT_EQ(rs->Value("ItemID").toInt(), id) << criteria;
    }
    // Forward from the current row, skipping it when asked; a miss ends at EOF.
    rs->MoveFirst();
    ASSERT_TRUE(rs->Find("[Secondary Code] Like 'E123%'"));
    // The second argument is how many rows to skip. From key 1 skipping one row finds key 4, and
    // from key 4 there is no further match.
    EXPECT_TRUE(rs->Find("[Secondary Code] Like 'E123%'", 1));
    EXPECT_EQ(rs->Value("ItemID").toInt(), 4);
    EXPECT_FALSE(rs->Find("[Secondary Code] Like 'E123%'", 1));
    EXPECT_TRUE(rs->Eof());
    rs->MoveLast();
    // The third argument turns the search backwards: from the last row it comes to key 2.
    EXPECT_TRUE(rs->Find("Reference = 'a'", 0, false));
    EXPECT_EQ(rs->Value("ItemID").toInt(), 2);
    // A text that cannot be read, or names no field, finds nothing and says why.
    rs->MoveFirst();
    EXPECT_FALSE(rs->Find("Reference = "));
    EXPECT_EQ(rs->LastError().number, jet::kErrBadArguments);
    EXPECT_FALSE(rs->Find("Nothing = 1"));
    EXPECT_EQ(rs->LastError().number, jet::kErrItemNotFound);
    // Criteria that fail leave the position alone, unlike a search that merely finds nothing,
    // which ends at EOF.
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

// The value goes in as it is, not as criteria text: a quote needs no doubling, and a percent sign
// is a character to match, not a wildcard. Text is still compared without regard to case.
TEST_F(RecordsetTest, FindValueTakesTheValueAsItIs) {
    auto rs = Open("SELECT * FROM tblBills", true);
    EXPECT_TRUE(rs->FindValue("Description", "O'BRIEN"));
    EXPECT_EQ(rs->Value("ItemID").toInt(), 5);
    rs->MoveFirst();
    EXPECT_TRUE(rs->FindValue("ItemID", 4));
    EXPECT_EQ(rs->Value("Reference").toString(), "d");
    rs->MoveFirst();
    EXPECT_FALSE(rs->FindValue("Reference", "%"));
}

// A bookmark names a row and not a position, so it must outlive filters and sorts.
TEST_F(RecordsetTest, FilterAndSortKeepBookmarks) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY ItemID");
    rs->MoveLast();
    // This marks key 5, Reference 'e'. Sorted downwards by Reference that row comes first, which
    // is why the bookmark leads to position 1 further on.
    const auto last = rs->GetBookmark();
    ASSERT_EQ(rs->SetFilter("Reference = 'a' OR Reference = 'E'"), 0);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(Column(rs, "Reference"), "A,e");
    EXPECT_NE(rs->SetFilter("Reference ="), 0);
    // An empty filter shows all the rows again, and an empty sort, further on, brings back the
    // order of the statement.
    ASSERT_EQ(rs->SetFilter(""), 0);
    ASSERT_EQ(rs->SetSort("[Reference] DESC"), 0);
    EXPECT_EQ(Column(rs, "Reference"), "e,d,c,B,A");
    ASSERT_TRUE(rs->SetBookmark(last));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    ASSERT_EQ(rs->SetSort(""), 0);
    EXPECT_EQ(Column(rs, "ItemID"), "1,2,3,4,5");
    EXPECT_NE(rs->SetSort("Nothing"), 0);
}

// The two recordsets see each other's deletions, additions and changes at once, but each keeps its
// own place.
TEST_F(RecordsetTest, ClonesShareRowsAndBookmarksButNotPosition) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY ItemID");
    auto clone = rs->Clone();
    rs->MoveLast();
    EXPECT_EQ(clone->AbsolutePosition(), 1);
    ASSERT_TRUE(clone->SetBookmark(rs->GetBookmark()));
    EXPECT_EQ(clone->Value("ItemID").toInt(), 5);
    clone->MoveFirst();
    EXPECT_EQ(rs->RowsWritten(), 0u);
    // The clone deletes key 1 while the other recordset stands on key 5. The rows move up under
    // it, yet it must stay on the same row and not on the same position.
    ASSERT_EQ(clone->Delete(), 0);
    EXPECT_EQ(rs->RowsWritten(), 1u); // the rows are shared
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 5); // its own row is still current
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("ItemID").toInt(), 2);
    ASSERT_EQ(rs->AddNew(), 0);
    rs->SetValue("Reference", "f");
    ASSERT_EQ(rs->Update(), 0);
    // The row added through the other recordset is the clone's last row too, without a requery.
    clone->MoveLast();
    EXPECT_EQ(clone->Value("Reference").toString(), "f");
    clone->SetValue("Reference", "g");
    ASSERT_EQ(clone->Update(), 0);
    // The count belongs to the shared rows and not to one recordset: one deletion and one new row,
    // then one change made through the clone, give 3.
    EXPECT_EQ(rs->RowsWritten(), 3u);
}

// A new row is not sorted into place: its Reference would come first by the ORDER BY, but it stays
// at position 6, after the five rows there were. The key the database gave it can be read straight
// after Update.
TEST_F(RecordsetTest, NewRowIsAppendedWithItsAutonumber) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY Reference");
    ASSERT_EQ(rs->AddNew(), 0);
    EXPECT_EQ(rs->EditMode(), jet::Recordset::adEditAdd);
    ASSERT_EQ(rs->SetValue("Reference", "0 first in order"), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 6);
    EXPECT_EQ(rs->AbsolutePosition(), 6);
    // Moving away and back shows that the row really stands last, not only that it was current
    // after Update.
    rs->MoveFirst();
    rs->MoveLast();
    EXPECT_EQ(rs->Value("ItemID").toInt(), 6);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 6").toString(), "0 first in order");
    // A new row cancelled leaves the position where it was.
    rs->MoveFirst();
    ASSERT_EQ(rs->AddNew(), 0);
    rs->CancelUpdate();
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->RecordCount(), 6);
}

// A text read as its bytes is the text Value gives; any other value, and a change not yet written or written
// back, reads as no bytes, for Value to give; the bytes read stay as they were through the changes.
TEST_F(RecordsetTest, TextsReadAsTheirBytesWhereTheRowsHoldThem) {
    Run({"ALTER TABLE tblBills ADD COLUMN [Made] DATE",
         "UPDATE tblBills SET Description = 'Pi\u00e8ce \u00a3', Made = '2024-03-05' WHERE Reference = 'c'",
         "UPDATE tblBills SET Description = '' WHERE Reference = 'd'"});
    auto rs = Open("SELECT * FROM tblBills ORDER BY Reference");
    const int description = rs->FieldIndex("Description");
    ASSERT_TRUE(rs->Find("Reference = 'c'"));
    // The view holds no copy of the text, only the place of its bytes. It is kept through the
    // change and the Update below, so the row store may not free or overwrite those bytes when the
    // cell changes.
    const QByteArrayView bytes = rs->Utf8(description);
    EXPECT_EQ(QString::fromUtf8(bytes), rs->Value(description).toString());
    EXPECT_EQ(QString::fromUtf8(bytes), QString::fromUtf8("Pi\u00e8ce \u00a3"));
    // FieldIndex gives -1 for the unknown name, so this also asks Utf8 for a field outside the
    // row.
    for (const char* other : {"ItemID", "Made", "Nothing"}) // a number, a date, no such field
        EXPECT_TRUE(rs->Utf8(rs->FieldIndex(other)).isNull()) << other;
    ASSERT_EQ(rs->SetValue("Description", "changed"), 0);
    EXPECT_TRUE(rs->Utf8(description).isNull());
    EXPECT_FALSE(rs->Utf8(rs->FieldIndex("Reference")).isNull()); // a field the change leaves
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_TRUE(rs->Utf8(description).isNull());
    EXPECT_EQ(QString::fromUtf8(bytes), QString::fromUtf8("Pi\u00e8ce \u00a3"));
    ASSERT_TRUE(rs->Find("Reference = 'd'"));
    // A null view means there is no text to read here, so an empty text has to give a view that is
    // empty but not null. A caller must test isNull and not isEmpty.
    EXPECT_FALSE(rs->Utf8(description).isNull()); // an empty text is a text
    EXPECT_TRUE(rs->Utf8(description).isEmpty());
    // Find goes forward, and 'b' comes before the current 'd' in this order.
    rs->MoveFirst();
    ASSERT_TRUE(rs->Find("Reference = 'b'"));
    EXPECT_TRUE(rs->Utf8(rs->FieldIndex("Secondary Code")).isNull()); // Null
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->Utf8(description).isNull()); // no current row
}

// Values are turned into what their fields hold: the number 12.5 reads back as text from a text
// field, and true reads back as -1 from a yes/no field.
TEST_F(RecordsetTest, ChangesAreWrittenByTheRowsKey) {
    Run({"ALTER TABLE tblBills ADD COLUMN [Made] DATE", "ALTER TABLE tblBills ADD COLUMN [Done] YESNO"});
    auto rs = Open("SELECT * FROM tblBills ORDER BY Reference");
    ASSERT_TRUE(rs->Find("Reference = 'c'"));
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 30));
    ASSERT_EQ(rs->SetValue("Description", 12.5), 0);
    ASSERT_EQ(rs->SetValue("Made", when), 0);
    ASSERT_EQ(rs->SetValue("Done", true), 0);
    // An invalid QVariant writes a Null. Key 3 had no code before, so two rows are without one
    // afterwards.
    ASSERT_EQ(rs->SetValue("Secondary Code", QVariant()), 0);
    EXPECT_EQ(rs->EditMode(), jet::Recordset::adEditInProgress);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(rs->Value("Description").toString(), "12.5");
    EXPECT_EQ(rs->Value("Made").toDateTime(), when);
    EXPECT_EQ(rs->Value("Done").toInt(), -1);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills WHERE [Secondary Code] IS NULL").toInt(), 2);
    // The neighbouring row keeps its text, so the write touched only the row with the current key.
    EXPECT_EQ(Scalar("SELECT Description FROM tblBills WHERE ItemID = 2").toString(), "First");
    // A move writes a pending change, as the older engine did.
    rs->MoveFirst();
    rs->SetValue("Description", "moved");
    rs->MoveNext();
    EXPECT_FALSE(rs->EditPending());
    EXPECT_EQ(Scalar("SELECT Description FROM tblBills WHERE Reference = 'A'").toString(), "moved");
}

// Deleting leaves the recordset standing on the gap: there are no values to read, but the next row
// has not been skipped.
TEST_F(RecordsetTest, DeleteRemovesTheRowAndMovesOnToTheNext) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY ItemID");
    rs->Move(1);
    ASSERT_EQ(rs->Delete(), 0);
    EXPECT_FALSE(rs->Value("ItemID").isValid());
    EXPECT_EQ(rs->LastError().number, jet::kErrNoCurrentRecord);
    // Key 2 was deleted, and one step on gives key 3. Had Delete moved on by itself, this step
    // would come to key 4.
    rs->MoveNext();
    EXPECT_EQ(rs->Value("ItemID").toInt(), 3);
    rs->MoveLast();
    ASSERT_EQ(rs->Delete(), 0);
    // Deleting the last row does not reach the end by itself; that takes the MoveNext.
    EXPECT_FALSE(rs->Eof());
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills").toInt(), 3);
}

TEST_F(RecordsetTest, StatementChangesAreSeenAfterRequery) {
    auto rs = Open("SELECT * FROM tblBills ORDER BY ItemID");
    Run({"DELETE FROM tblBills WHERE ItemID = 1",
         "UPDATE tblBills SET Description = 'new' WHERE ItemID = 2"});
    // The rows are the recordset's own copy: key 1 is gone from the table but can still be read
    // here.
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 1);
    // Writing to a row a statement deleted says so.
    rs->SetValue("Description", "x");
    // The write finds no row with that key and gives kErrRowChanged rather than passing as done.
    // The change is then dropped with CancelUpdate before the rows are read again.
    EXPECT_EQ(rs->Update(), jet::kErrRowChanged);
    rs->CancelUpdate();
    ASSERT_EQ(rs->Requery(), 0);
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->Value("Description").toString(), "new");
}

TEST_F(RecordsetTest, RowsLaidOutInTheOrderOfAnotherStatement) {
    // The order statement gives only rowids; the rows come from the other statement. Here the
    // Descriptions run Third, Second, O'Brien, First, so the References come as c, B, e, A,
    // without d.
    const QString order = "SELECT rowid FROM tblBills WHERE Reference <> 'd' ORDER BY Description DESC";
    auto rs = jet::Recordset::Create();
    ASSERT_EQ(rs->OpenInOrder("SELECT * FROM tblBills", order, con), 0)
        << rs->LastError().description.toStdString();
    // As the sorted statement gives them, without the row the order leaves out.
    EXPECT_EQ(Column(rs, "Reference"),
              Column(Open("SELECT * FROM tblBills WHERE Reference <> 'd' ORDER BY Description DESC", true),
                     "Reference"));
    EXPECT_EQ(rs->RecordCount(), 4);
    // A clone must take over the laid-out order and not that of the first statement.
    EXPECT_EQ(Column(rs->Clone(), "Reference"), Column(rs, "Reference"));

    // Bookmarks, changes and deletions reach the rows they were made on.
    rs->MoveFirst();
    // The second row is B. It is marked, left, found again by its bookmark and changed, so a
    // mix-up between a row's place in the order and its place in the table would change another
    // row.
    rs->MoveNext();
    const QString second = rs->Value("Reference").toString();
    const jet::Recordset::Bookmark mark = rs->GetBookmark();
    rs->MoveLast();
    ASSERT_TRUE(rs->SetBookmark(mark));
    ASSERT_EQ(rs->SetValue("Description", "Zed"), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(Scalar("SELECT Description FROM tblBills WHERE Reference = '" + second + "'").toString(),
              "Zed");
    // The last row is A; once it is deleted, c, B and e are left, and the Zed given to B puts it
    // first after the requery.
    rs->MoveLast();
    const QString last = rs->Value("Reference").toString();
    ASSERT_EQ(rs->Delete(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills WHERE Reference = '" + last + "'").toInt(), 0);

    // A requery reads and lays the rows out again: the changed description now sorts first.
    ASSERT_EQ(rs->Requery(), 0);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("Reference").toString(), second);
    EXPECT_EQ(rs->RecordCount(), 3);
}

// Every row of a table laid out by its own columns: the order SQLite gives, with Nulls, whole and real
// numbers, texts in any case and blobs mixed in one column, in either direction; texts and blobs alike in
// their first eight bytes, or holding a zero byte. Rows that tie on every term come as the order statement
// gives them.
TEST_F(RecordsetTest, RowsLaidOutByTheirColumnsComeInTheOrderSQLiteGives) {
    char* msg = nullptr;
    // The statements go straight to SQLite. Any is declared without a type, so each value keeps
    // the type it is written with, and 1 and '1' stay a number and a text. Keys 10 and 11 hold
    // 9223372036854775807 whole and real: the real one rounds up by one, so comparing both as
    // doubles would call them equal when SQLite does not.
    ASSERT_EQ(
        sqlite3_exec(
            con->Handle(),
            "CREATE TABLE tblMix (ID INTEGER PRIMARY KEY, Code TEXT COLLATE NOCASE, Plain TEXT, Any);"
            "INSERT INTO tblMix (Code, Plain, Any) VALUES ('b', 'b', 1), ('B', 'B', 1.5), "
            "('a10', 'a10', '1'), ('a9', 'a9', x'00'), ('Ã', 'Ã', NULL), "
            "('Ã©', 'Ã©', 2), ('', '', -3.25), (NULL, NULL, 'B'), ('ab', 'ab', 'b'), "
            "('A', 'A', 9223372036854775807), ('Ab', 'Ab', 9223372036854775807.0), "
            "('a', 'a', -0.0), ('zz', 'zz', x''), ('abcdefghij', 'abcdefghij', CAST(x'6100' AS TEXT)), "
            "('ABCDEFGHi', 'ABCDEFGHi', 'a'), ('abcdefgh', CAST(x'61626364656667680069' AS TEXT), x'0000'), "
            "('abcdefgh0', 'abcdefgh', x'000001')",
            nullptr, nullptr, &msg),
        SQLITE_OK)
        << msg;
    auto ids = [](const jet::RecordsetPtr& rs) { return Column(rs, "ID"); };
    // Code ignores case, so 'b' and 'B' tie and the lists led by it need the ID to settle the
    // order. No two rows are equal in Plain or in Any, so lists that end on those need no ID.
    for (const char* order : {"Code, ID", "[Code] DESC, [ID] DESC", "Plain, Code DESC, ID", "Any, ID",
                              "Any DESC, Plain", "ID DESC", "Plain DESC"}) {
        SCOPED_TRACE(order);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->OpenInOrder("SELECT * FROM tblMix",
                                  "SELECT rowid FROM tblMix ORDER BY " + QString(order), con),
                  0)
            << rs->LastError().description.toStdString();
        EXPECT_EQ(ids(rs), ids(Open("SELECT * FROM tblMix ORDER BY " + QString(order), true)));
    }
    // With Code alone 'b' and 'B' tie, and their order is whatever the statement happens to give.
    // The expected keys are therefore read from the same order statement and not from another with
    // the same ORDER BY.
    for (const char* order :
         {"SELECT rowid FROM tblMix ORDER BY Code", "SELECT rowid FROM tblMix ORDER BY Any"}) {
        SCOPED_TRACE(order);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->OpenInOrder("SELECT * FROM tblMix", order, con), 0);
        QStringList given;
        // As ID is the table's integer primary key, the rowid read here is the same number as the
        // ID in the laid-out rows.
        for (auto sorted = Open(order, true); !sorted->Eof(); sorted->MoveNext())
            given << sorted->Value(0).toString();
        EXPECT_EQ(Column(rs, "ID"), given.join(','));
    }
}

TEST_F(RecordsetTest, AnOrderThatNamesARowTwiceOrNoneOfTheTablesIsRefused) {
    // In turn: rowid 1 given twice, a rowid no row has, texts where rowids belong, an order naming
    // keys 1 and 2 which the rows leave out, grouped rows that stand for no single row of the
    // table, and a table that does not exist. Each must leave the recordset closed with its error
    // set, never half laid out.
    for (const auto& [rows, order] : std::initializer_list<std::pair<const char*, const char*>>{
             {"SELECT * FROM tblBills", "SELECT rowid FROM tblBills UNION ALL SELECT 1"},
             {"SELECT * FROM tblBills", "SELECT 99"},
             {"SELECT * FROM tblBills", "SELECT Reference FROM tblBills"},
             {"SELECT * FROM tblBills WHERE ItemID > 2", "SELECT rowid FROM tblBills"},
             {"SELECT Reference, Count(*) FROM tblBills GROUP BY Reference", "SELECT 1"},
             {"SELECT * FROM tblBills", "SELECT rowid FROM tblNowhere"}}) {
        SCOPED_TRACE(order);
        auto rs = jet::Recordset::Create();
        EXPECT_NE(rs->OpenInOrder(rows, order, con), 0);
        EXPECT_FALSE(rs->IsOpen());
        EXPECT_NE(rs->LastError().number, 0);
    }
}

TEST_F(RecordsetTest, ReadOnlyAndJoinedRecordsetsRefuseChanges) {
    // A recordset opened read-only refuses at the first SetValue, before there is a change to
    // write.
    auto ro = Open("SELECT * FROM tblBills", true);
    EXPECT_EQ(ro->SetValue("Reference", "x"), jet::kErrReadOnly);
    EXPECT_EQ(ro->AddNew(), jet::kErrReadOnly);
    EXPECT_EQ(ro->Delete(), jet::kErrReadOnly);

    auto joined =
        Open("SELECT a.ItemID, a.Reference, b.Reference AS Other FROM tblBills a INNER JOIN tblBills b ON "
             "a.ItemID = b.ItemID");
    EXPECT_EQ(joined->RecordCount(), 5);
    // A join accepts the change in memory and refuses only when Update has to name the one table
    // to write to. The change stays pending after that, so CancelUpdate has to drop it.
    joined->SetValue("Reference", "x");
    EXPECT_EQ(joined->Update(), jet::kErrReadOnly);
    EXPECT_TRUE(joined->LastError().description.contains("one table"));
    joined->CancelUpdate();

    auto total = Open("SELECT Count(*) AS n FROM tblBills");
    EXPECT_EQ(total->Value("n").toInt(), 5);
    EXPECT_EQ(total->Delete(), jet::kErrReadOnly);

    // One computed column does not make the whole recordset read-only: only that field refuses a
    // value, and the row's other fields are still written.
    auto computed = Open("SELECT *, ItemID * 2 AS Twice FROM tblBills");
    EXPECT_EQ(computed->SetValue("Twice", 1), jet::kErrReadOnly);
    EXPECT_EQ(computed->SetValue("Reference", "z"), 0);
    EXPECT_EQ(computed->Update(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills WHERE Reference = 'x'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills WHERE Reference = 'z'").toInt(), 1);
}

TEST_F(RecordsetTest, OpenBindsValuesAndReportsFailures) {
    auto rs = jet::Recordset::Create();
    // Changes work on a recordset opened with bound values too, and its placeholder's value does
    // not get into the statement that writes the row.
    ASSERT_EQ(rs->Open("SELECT * FROM tblBills WHERE Description = ?", {"O'Brien"}, con), 0);
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->SetValue("Reference", "E2");
    EXPECT_EQ(rs->Update(), 0);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 5").toString(), "E2");

    auto bad = jet::Recordset::Create();
    EXPECT_EQ(bad->Open("SELECT * FROM tblNothing", con), jet::kErrNoTable);
    EXPECT_FALSE(bad->IsOpen());
    auto closed = jet::Connection::Create();
    EXPECT_NE(bad->Open("SELECT * FROM tblBills", closed), 0);
}

TEST_F(RecordsetTest, SortedOnSeveralKeysStaysWritable) {
    // The bill's own query sorts on a code and the key; a sort list is no join.
    auto rs = Open("SELECT * from tblBills ORDER BY [Secondary Code],[ItemID]");
    // A comma in the ORDER BY must not be taken for a second table, which would make the rows
    // read-only.
    ASSERT_FALSE(rs->ReadOnly());
    rs->MoveFirst();
    ASSERT_EQ(rs->SetValue("Description", "Changed"), 0);
    EXPECT_EQ(rs->Update(), 0);
    // Here the comma stands in the FROM and does join two tables, so Update must still refuse
    // although the statement has no JOIN in it.
    auto joined = Open("SELECT a.Reference FROM tblBills a, tblBills b WHERE a.ItemID = b.ItemID ORDER BY 1");
    joined->MoveFirst();
    joined->SetValue("Reference", "x");
    EXPECT_NE(joined->Update(), 0);
}

// The sixty added rows share seven References and few codes: turn 3 gives E1, turn 4 gives e1 and
// turn 5 a Null. Descriptions count down as keys count up, so sorting by Description runs against
// the key.
TEST_F(RecordsetTest, RowsOrderedDownToTheKeyComeAsTheStatementOrdersThem) {
    // Enough rows of few codes, in mixed case and with Nulls, that an order of the key alone is wrong.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(
            con->Execute("INSERT INTO tblBills (Reference, Description, [Secondary Code]) VALUES (?, ?, ?)",
                         {QString("r%1").arg(i % 7), QString("Item %1").arg(59 - i),
                          i % 5 == 0 ? QVariant() : QVariant(i % 3 ? "e1" : "E1")}),
            0);
    // Each row is compared with all its cells, so a row in the right place that holds another
    // row's values fails too.
    auto rows = [](const jet::RecordsetPtr& rs) {
        QStringList out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int c = 0; c < rs->FieldCount(); ++c)
                cells << rs->Value(c).toString();
            out << cells.join('|');
        }
        return out;
    };
    // Written back or not, a recordset holds the rows the statement gives, in its order.
    for (const char* sql :
         {"SELECT * FROM tblBills ORDER BY [Secondary Code], [ItemID]",
          "SELECT * FROM tblBills WHERE Reference <> 'r3' ORDER BY Reference DESC, ItemID DESC",
          "SELECT * FROM tblBills b ORDER BY b.[Secondary Code], b.Description, b.ItemID",
          "SELECT * FROM tblBills ORDER BY [Secondary Code], Description, rowid",
          "SELECT * FROM tblBills ORDER BY [Secondary Code]",
          "SELECT TOP 5 * FROM tblBills ORDER BY Reference, ItemID",
          "SELECT Description, ItemID FROM tblBills ORDER BY Reference, ItemID"}) {
        // The list has sorts that end on the key or on rowid, one that leaves ties, one through a
        // table alias, one cut short by TOP, and one on a column that is not listed. A writable
        // recordset must give the same rows in the same order as the read-only one for each of
        // them.
        SCOPED_TRACE(sql);
        auto written = Open(sql);
        ASSERT_FALSE(written->ReadOnly());
        EXPECT_EQ(rows(written), rows(Open(sql, true)));
    }
    // And is written back by the row's key.
    auto rs = Open("SELECT * FROM tblBills ORDER BY [Secondary Code] DESC, [ItemID]");
    rs->MoveFirst();
    // The key is read before the change so that the row can be looked up apart from the recordset.
    const QVariant id = rs->Value("ItemID");
    ASSERT_EQ(rs->SetValue("Description", "Changed"), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(Scalar("SELECT Description FROM tblBills WHERE ItemID = " + id.toString()).toString(),
              "Changed");
    // The deletion goes to the row after the changed one, so the key it uses must have moved on
    // with the position.
    rs->MoveNext();
    const QVariant next = rs->Value("ItemID");
    ASSERT_EQ(rs->Delete(), 0);
    EXPECT_FALSE(Scalar("SELECT ItemID FROM tblBills WHERE ItemID = " + next.toString()).isValid());
}

// With ID in front there are 71 fields, and F63 stands at index 64, just past the first
// sixty-four. The fields set here lie on both sides of that point.
TEST_F(RecordsetTest, CellsOfWideRowsKeepTheirFieldsThroughChanges) {
    // More fields than one word of the row's Null marks holds, mostly Null.
    QStringList cols;
    for (int c = 0; c < 70; ++c)
        cols << QString("[F%1] LONG").arg(c);
    Run({"CREATE TABLE Wide ([ID] COUNTER PRIMARY KEY)"});
    ASSERT_EQ(con->Execute("ALTER TABLE Wide ADD COLUMN " + cols.join(", ")), 0)
        << con->LastError().description.toStdString();
    Run({"INSERT INTO Wide (F0, F63, F64, F69) VALUES (1, 63, 64, 69)",
         "INSERT INTO Wide (F65) VALUES (65)"});
    auto rs = Open("SELECT * FROM Wide ORDER BY ID");
    // Only fields that hold a value are listed, each with its name, so a value that slips into a
    // neighbouring field or a Null that is lost changes the text.
    auto values = [&rs] {
        QStringList out;
        for (int c = 0; c < rs->FieldCount(); ++c)
            if (rs->Value(c).isValid()) out << rs->FieldName(c) + "=" + rs->Value(c).toString();
        return out.join(' ');
    };
    rs->MoveFirst();
    EXPECT_EQ(values(), "ID=1 F0=1 F63=63 F64=64 F69=69");
    // One field becomes Null and another stops being Null in the same write, so the values between
    // and after them must not shift.
    ASSERT_EQ(rs->SetValue("F63", QVariant()), 0);
    ASSERT_EQ(rs->SetValue("F66", 66), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(values(), "ID=1 F0=1 F64=64 F66=66 F69=69");
    EXPECT_TRUE(rs->Find("F65 = 65"));
    EXPECT_EQ(values(), "ID=2 F65=65");
    // A new row starts with all its other fields Null, taking nothing from the row that was
    // current before it.
    ASSERT_EQ(rs->AddNew(), 0);
    ASSERT_EQ(rs->SetValue("F68", 68), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(values(), "ID=3 F68=68");
    // The filter keeps key 1, which now has F66, and key 3, which has F68; key 2 has neither.
    ASSERT_EQ(rs->SetFilter("F66 Is Not Null OR F68 = 68"), 0);
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST_F(JetTest, RowsStayWholeWhenClosedRecordsetsGiveTheirMemoryBack) {
    // Rows over many blocks of the row store, as a bill's items take.
    Run({"CREATE TABLE Many ([ID] COUNTER PRIMARY KEY, [Note] TEXT (255))"});
    // Each Note is its row number padded with zeros to 200 characters, so the right text can be
    // worked out from the ID and memory holding another row's text shows.
    ASSERT_EQ(sqlite3_exec(con->Handle(),
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO Many (Note) SELECT printf('%0200d', i) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Gives the number of rows, or -1 at the first one whose Note does not fit its ID.
    const auto whole = [](const jet::RecordsetPtr& rs) {
        int rows = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++rows)
            if (rs->Value("Note").toString() !=
                QString("%1").arg(rs->Value("ID").toInt(), 200, 10, QChar('0')))
                return -1;
        return rows;
    };
    // This one stays open while others are closed around it, so blocks still in use must not be
    // handed out or given back with the spare ones.
    const auto kept = Open("SELECT * FROM Many ORDER BY ID");
    Open("SELECT * FROM Many")->Close(); // its blocks are left for the next recordset
    const auto refilled = Open("SELECT * FROM Many ORDER BY ID DESC");
    Open("SELECT * FROM Many")->Close();
    // Gives back the blocks the second closed recordset left, while two recordsets are still open.
    // The one opened next must then work without them.
    jet::ReleaseSpareRows();
    const auto fresh = Open("SELECT * FROM Many ORDER BY ID DESC");
    // All three are read only now, after the closing and releasing, since damage to the earlier
    // ones would not show sooner. Two were opened in falling order, so rows put over another's
    // memory would not happen to match.
    for (const auto& rs : {kept, refilled, fresh})
        EXPECT_EQ(whole(rs), 3000);
}

TEST_F(JetTest, EveryStoredValueReadsAsItsFieldGivesIt) {
    Run({"CREATE TABLE Vals ([ID] COUNTER PRIMARY KEY, [Tag] LONG, [N] LONG, [R] DOUBLE, [S] TEXT (50), "
         "[B] YESNO, [D] DATE, [C] CURRENCY)"});
    struct Case {
        QString column, stored; // the value as an SQLite literal, stored as it is
        QVariant read;
    };
    // The type counts as well as the value. A whole number past 2147483647 comes as a long one,
    // and 3 in a DOUBLE field as 3.0. In a yes/no field 1 and 2.5 both read as -1, while a text
    // stays a text, as does a date that cannot be read. The bytes with a leading zero are given
    // with their length, since a zero would otherwise end them.
    std::vector<Case> cases = {
        {"N", "7", 7},
        {"N", "-2147483648", int(-2147483647 - 1)},
        {"N", "5000000000", qlonglong(5000000000)},
        {"N", "2.5", 2.5},
        {"N", "NULL", QVariant()},
        {"R", "3", 3.0},
        {"R", "-1e300", -1e300},
        {"S", "'O''Brien'", "O'Brien"},
        {"S", "''", QString("")},
        {"S", "12", "12"},
        {"S", QString::fromUtf8("'é€'"), QString::fromUtf8("é€")},
        {"S", "X'00FF'", QByteArray("\0\xff", 2)},
        {"S", "X''", QByteArray()},
        {"S", "CAST(X'61FF' AS TEXT)", QString::fromUtf8("a\xff")}, // not UTF-8
        {"B", "1", -1},
        {"B", "0", 0},
        {"B", "2.5", -1},
        {"B", "'x'", "x"},
        {"D", "'2024-03-05 10:30:00'", QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
        {"D", "'2024-03-05'", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"D", "'not a date'", "not a date"},
        {"D", "NULL", QVariant()},
        {"C", "12.25", 12.25},
        {"C", "12", 12},
    };
    // Texts over more than one block of bytes, and one larger than a block.
    for (int i = 0; i < 40; ++i)
        cases.push_back({"S", QString("'%1'").arg(QString("row %1 ").arg(i).repeated(300)),
                         QString("row %1 ").arg(i).repeated(300)});
    // This text is 5 * 20000 = 100000 bytes long; the forty before it are 1800 or 2100 each.
    cases.push_back(
        {"S", QString("'%1'").arg(QString("long ").repeated(20000)), QString("long ").repeated(20000)});
    for (size_t i = 0; i < cases.size(); ++i) {
        // Tag holds the case's index, and the rows get their IDs in the order of the cases, so
        // sorting by ID lines row i up with case i. The field under test is the only other one
        // filled.
        const QByteArray sql = QString("INSERT INTO Vals (Tag, [%1]) VALUES (%2, %3)")
                                   .arg(cases[i].column)
                                   .arg(i)
                                   .arg(cases[i].stored)
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(con->Handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << i;
    }
    // Read row by row; as a whole table, taken in one pass, for an order; and so with more fields than a
    // function of SQLite takes, read row by row.
    struct Read {
        const char* how;
        bool inOrder;
        int functionArguments; // 0: SQLite's own limit
    };
    // The narrowed limit stays on the connection once it is set, so the pass that sets it has to
    // come last. With one argument allowed, the eight fields of Vals are too many.
    for (const Read& read : {Read{"fetched", false, 0}, Read{"taken", true, 0}, Read{"too wide", true, 1}}) {
        SCOPED_TRACE(read.how);
        if (read.functionArguments)
            sqlite3_limit(con->Handle(), SQLITE_LIMIT_FUNCTION_ARG, read.functionArguments);
        jet::RecordsetPtr rs = jet::Recordset::Create();
        if (read.inOrder)
            ASSERT_EQ(rs->OpenInOrder("SELECT * FROM Vals", "SELECT rowid FROM Vals ORDER BY ID", con), 0)
                << rs->LastError().description.toStdString();
        else
            rs = Open("SELECT * FROM Vals ORDER BY ID");
        // A failed ASSERT leaves only this lambda, so a wrong row count ends one check and the
        // test goes on to the next.
        auto check = [&rs, &cases](const char* when) {
            ASSERT_EQ(rs->RecordCount(), int(cases.size())) << when;
            rs->MoveFirst();
            for (size_t i = 0; i < cases.size(); ++i, rs->MoveNext()) {
                const QVariant v = rs->Value(cases[i].column), want = cases[i].read;
                EXPECT_EQ(v.typeId(), want.typeId()) << when << " " << i;
                EXPECT_EQ(v, want) << when << " " << i;
                // Equality does not tell an empty text or byte array from a null one, so whether
                // each is null is compared apart.
                EXPECT_EQ(v.toString().isNull(), want.toString().isNull()) << when << " " << i;
                EXPECT_EQ(v.toByteArray().isNull(), want.toByteArray().isNull()) << when << " " << i;
            }
        };
        check("as fetched");
        // Tag is written with the value it already has: nothing in the table changes, but each row
        // goes through Update. The rows are then checked through the first recordset, which shares
        // them.
        auto clone = rs->Clone();
        for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) { // each row read back after a write
            ASSERT_EQ(clone->SetValue("Tag", clone->Value("Tag")), 0);
            ASSERT_EQ(clone->Update(), 0) << clone->LastError().description.toStdString();
        }
        check("read back");
        ASSERT_EQ(rs->Requery(), 0);
        check("requeried");
    }
}

// Strings already made for a cell may be given again, so a place taken over by another cell must
// never answer for the first.
TEST_F(JetTest, TextsReadAgainGiveTheirOwnCellsValue) {
    // More texts than the row store keeps strings for, so that the first ones made give their places up.
    constexpr int kRows = 70000;
    // Four text fields over 70000 rows make 280000 different texts. The row count is written again
    // inside the SQL below and has to match kRows.
    Run({"CREATE TABLE Texts ([ID] COUNTER PRIMARY KEY, [A] TEXT (20), [B] TEXT (20), [C] TEXT (20), "
         "[D] TEXT (20))"});
    ASSERT_EQ(
        sqlite3_exec(con->Handle(),
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
                     "INSERT INTO Texts (A, B, C, D) SELECT 'a' || i, 'b' || i, 'c' || i, 'd' || i FROM n",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto rs = Open("SELECT * FROM Texts ORDER BY ID");
    // Counts the cells that are not their column's letter in lower case followed by the row's ID:
    // field B of row 12 must be "b12".
    const auto wrong = [&rs](int pass) {
        int bad = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const QString id = QString::number(rs->Value(0).toInt());
            for (const char* f : {"A", "B", "C", "D"})
                bad += rs->Value(f).toString() != QLatin1String(f).toString().toLower() + id;
            // A QString shares its buffer until it is written to, so the added "x" must go to the
            // caller's copy. Were it to reach the kept string, the next passes would read "a1x" in
            // row 1.
            if (pass == 0 && rs->Value(0).toInt() % 1000 == 1) { // a caller's change stays its own
                QString a = rs->Value("A").toString();
                a += "x";
            }
        }
        return bad;
    };
    // The later passes read cells whose strings may have been kept or given up by then, and each
    // way must give the same text.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(wrong(pass), 0) << pass;
    // A row written back, and rows changed by a statement and read again.
    rs->MoveFirst();
    ASSERT_TRUE(rs->FindValue("ID", 2));
    // Reading the cell first lets its string be made, so the read after Update shows whether the
    // old one is still given.
    ASSERT_EQ(rs->Value("B").toString(), "b2");
    ASSERT_EQ(rs->SetValue("B", "changed"), 0);
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(rs->Value("B").toString(), "changed");
    ASSERT_EQ(con->Execute("UPDATE Texts SET C = 'new' WHERE ID = 3"), 0);
    // The requery must replace row 3's text as well as any string made for it in the passes
    // before.
    ASSERT_EQ(rs->Requery(), 0);
    ASSERT_TRUE(rs->FindValue("ID", 3));
    EXPECT_EQ(rs->Value("C").toString(), "new");
    EXPECT_EQ(rs->RecordCount(), kRows);
}

// In a file that keeps its texts in UTF-16, SQLite orders them under BINARY by their UTF-16 bytes (under
// NOCASE by their UTF-8 bytes): the rows come in the order SQLite gives, not in that of their UTF-8 bytes.
TEST_F(RecordsetTest, RowsOfAUtf16FileComeInTheOrderSQLiteGives) {
    const QString wide = dir.file("wide.dvp");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(wide.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA encoding = 'UTF-16le'; CREATE TABLE tblWide (ID INTEGER PRIMARY KEY, Code "
                           "TEXT COLLATE NOCASE, Plain TEXT); INSERT INTO tblWide (Code, Plain) VALUES "
                           "('B', 'B'), ('\xC4\x81', '\xC4\x81'), ('a', 'a'), ('\xC5\x81', '\xC5\x81'), "
                           "('A\xC4\x80', 'A\xC4\x80')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The file is closed here and opened again through the library. Putting the new connection in
    // con makes the Open helper below read this file and not the bills.
    sqlite3_close(raw);
    con = jet::Connection::Create();
    ASSERT_EQ(con->Open(wide), 0) << con->LastError().description.toStdString();
    // Plain is sorted under BINARY and Code under NOCASE, so both ways of comparing are met in the
    // one file.
    for (const char* order : {"Plain, ID", "Code, ID"}) {
        SCOPED_TRACE(order);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->OpenInOrder("SELECT * FROM tblWide",
                                  "SELECT rowid FROM tblWide ORDER BY " + QString(order), con),
                  0)
            << rs->LastError().description.toStdString();
        EXPECT_EQ(Column(rs, "ID"),
                  Column(Open("SELECT * FROM tblWide ORDER BY " + QString(order), true), "ID"));
    }
}
