/*
 * Sends Jet-style DDL through a jet connection to a SQLite file and checks what the file then
 * holds. Changes go in through Run, Execute or MakeKeyedTable and are read back by a second way:
 * the catalog's column list, a scalar query, a recordset or SQLite's own schema table. The
 * fixture's connection is shared by the steps of a test, so later checks depend on the rows and
 * numbers that earlier statements left. Where a test needs a state made outside this layer, it
 * uses the sqlite3 API directly, on the same file or on a separate one. One test needs no file and
 * calls the declared-type helpers alone.
 */
#include "JetFixture.h"
#include "platform/jet/JetSchema.h"
#include "platform/jet/JetSqlite.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Flattens a column list into one string, so a single comparison covers the names, types, sizes,
// key flags and order of the columns. A size of zero is left out: a LONG shows as "LinkID LONG",
// while a sized text shows as "Reference TEXT(50)". The expected strings in the tests depend on
// this exact spacing.
QString Describe(const QVector<jet::ColumnInfo>& cols) {
    QStringList out;
    for (const auto& c : cols)
        out << c.name + ' ' + c.type + (c.size ? QString("(%1)").arg(c.size) : QString()) +
                   (c.primaryKey ? " key" : "") + (c.autoIncrement ? " auto" : "");
    return out.join(", ");
}

} // namespace

// Adds one column per type to the three that MakeBills gives (ItemID, Reference, Description). The
// catalog must report the words used in the statements, such as YESNO and BIT, and not one common
// name for types that behave alike.
TEST_F(JetTest, TableBuiltColumnByColumnKeepsDeclaredTypes) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Notes] MEMO", "ALTER TABLE tblBills ADD COLUMN [Level] INTEGER",
         "ALTER TABLE tblBills ADD COLUMN [LinkID] LONG", "ALTER TABLE tblBills ADD COLUMN [Rate] DOUBLE",
         "ALTER TABLE tblBills ADD COLUMN [Marked] BIT", "ALTER TABLE tblBills ADD COLUMN [Composite] YESNO",
         "ALTER TABLE tblBills ADD COLUMN [Made] DATE",
         "ALTER TABLE tblBills ADD COLUMN [BillID] LONG REFERENCES tblMainData ItemID"});
    jet::Catalog cat(con);
    EXPECT_EQ(cat.Tables(), QStringList{"tblBills"});
    EXPECT_EQ(
        Describe(cat.Columns("tblBills")),
        "ItemID COUNTER key auto, Reference TEXT(50), Description TEXT(150), Notes MEMO, Level INTEGER, "
        "LinkID LONG, Rate DOUBLE, Marked BIT, Composite YESNO, Made DATE, BillID LONG");
    EXPECT_TRUE(cat.Columns("tblNothing").isEmpty());
    EXPECT_TRUE(cat.HasTable("tblBills"));
    // Catalog lookup takes the case of the name into account, although CREATE TABLE refuses a name
    // that differs from an existing one only in case.
    EXPECT_FALSE(cat.HasTable("TBLBILLS"));
    // The link column got an index; declared sizes do not cut longer text.
    EXPECT_EQ(
        Scalar("SELECT Count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%BillID%'").toInt(), 1);
    // Six times the declared 50 characters of Reference, so a cut at the declared size would show
    // in the comparison.
    const QString longText(300, 'x');
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference, Notes) VALUES (?, '0012')", {longText}), 0);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills").toString(), longText);
    EXPECT_EQ(Scalar("SELECT Notes FROM tblBills").toString(), "0012"); // memo is text, not a number
}

// Traces the counter: 'a' gets 1 and 'b' gets 2, row 2 is deleted, and 'c' must get 3. Taking the
// highest remaining number plus one would give 2 again.
TEST_F(JetTest, AutonumbersAreNeverReused) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')", "INSERT INTO tblBills (Reference) VALUES ('b')",
         "DELETE FROM tblBills WHERE ItemID = 2", "INSERT INTO tblBills (Reference) VALUES ('c')"});
    EXPECT_EQ(Scalar("SELECT Max(ItemID) FROM tblBills").toInt(), 3);
    // Nor after a change that rebuilds the table.
    Run({"DELETE FROM tblBills WHERE ItemID = 3", "ALTER TABLE tblBills DROP Column Description",
         "INSERT INTO tblBills (Reference) VALUES ('d')"});
    // With rows 2 and 3 deleted only row 1 is left, so 4 can come only from a remembered counter
    // that was carried over when the table was rebuilt.
    EXPECT_EQ(Scalar("SELECT ItemID FROM tblBills WHERE Reference = 'd'").toInt(), 4);
    // An undo puts a row back under its old number.
    Run({"INSERT INTO tblBills (ItemID, Reference) VALUES (2, 'b')"});
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 2").toString(), "b");
}

// Counters are held to the signed 32-bit range although SQLite's own row numbers have 64 bits.
// Both ways of getting a counter table are put through the same steps: one made with its key, and
// a copy that is keyed later.
TEST_F(JetTest, AutonumbersStayWithin32Bits) {
    MakeBills();
    // Also a table copied without its key and keyed later, as the program keys tables of older files.
    Run({"SELECT * INTO tblRates FROM tblBills",
         "ALTER TABLE tblRates ADD CONSTRAINT pkey PRIMARY KEY (ItemID)"});
    // Common tail of the expected message; the part that names the field is put in front at the
    // comparison.
    const QString overflow = "would pass 2147483647, the largest number the field can hold.";
    for (const char* table : {"tblBills", "tblRates"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        // Starts one below the limit: the given number 2147483646 is accepted, then the Null draws
        // 2147483647, the last number that fits. Each table therefore holds exactly two rows when
        // the failing statements begin.
        ASSERT_EQ(con->Execute("INSERT INTO " + t + " (ItemID) VALUES (2147483646)"), 0);
        ASSERT_EQ(con->Execute("INSERT INTO " + t + " (ItemID) VALUES (Null)"), 0);
        EXPECT_EQ(Scalar("SELECT Max(ItemID) FROM " + t).toLongLong(), 2147483647);
        // The next number, given or drawn, fails as the older engine failed, and changes nothing.
        for (const char* sql :
             {"INSERT INTO %1 (ItemID) VALUES (Null)", "INSERT INTO %1 (ItemID) VALUES (2147483648)",
              "UPDATE %1 SET ItemID = 4294967297 WHERE ItemID = 2147483646",
              "INSERT INTO %1 (ItemID) SELECT ItemID + 10 FROM %1"}) {
            // The UPDATE value 4294967297 is 2^32 + 1, which would become a harmless looking 1 if
            // it were cut to 32 bits, so the check has to see the full value. The INSERT from a
            // SELECT adds 10 to both rows and passes the limit with each.
            const QString statement = QString::fromLatin1(sql).arg(t);
            EXPECT_EQ(con->Execute(statement), jet::kErrDataOverflow) << statement.toStdString();
            EXPECT_EQ(con->LastError().description, "The value of field 'ItemID' " + overflow);
        }
        // The same limit has to hold for a row added through a recordset, where the number is
        // drawn at Update and no SQL is written by the caller. CancelUpdate gives up the pending
        // row after the failure, and the count below confirms that the table still has two.
        auto rs = Open("SELECT * FROM " + t);
        ASSERT_EQ(rs->AddNew(), 0);
        EXPECT_EQ(rs->Update(), jet::kErrDataOverflow);
        rs->CancelUpdate();
        EXPECT_EQ(Scalar("SELECT Count(*) FROM " + t).toInt(), 2);
        EXPECT_EQ(Scalar("SELECT Max(ItemID) FROM " + t).toLongLong(), 2147483647);
    }
}

// Makes the file with plain SQLite, so the table text carries no limit on ItemID and SQLite itself
// would go on to 2147483648. The limit must then come from opening the file through the
// connection, for drawn numbers as well as for updates.
TEST_F(JetTest, CountersOfAFileMadeWithoutTheLimitStayWithin32BitsToo) {
    const QString older = dir.file("older.dvp");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(older.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE tblMainData (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Description TEXT);"
                     "INSERT INTO tblMainData VALUES (2147483647, 'Last');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The raw handle is done with before the layer opens the file, so only one connection is at
    // work in the checks that follow.
    sqlite3_close(db);
    auto file = jet::Connection::Create();
    ASSERT_EQ(file->Open(older), 0);
    for (const char* sql : {"INSERT INTO tblMainData (Description) VALUES ('Merged')",
                            "UPDATE tblMainData SET ItemID = 2147483648"}) {
        EXPECT_EQ(file->Execute(sql), jet::kErrDataOverflow) << sql;
        EXPECT_EQ(
            file->LastError().description,
            "The value of field 'ItemID' would pass 2147483647, the largest number the field can hold.");
    }
    // A number below the limit is still accepted when given outright, even with the counter at its
    // end. This is what lets a deleted row be put back.
    ASSERT_EQ(file->Execute("INSERT INTO tblMainData (ItemID, Description) VALUES (5, 'Undone')"), 0);
    auto rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT ItemID FROM tblMainData ORDER BY ItemID", file, true), 0);
    // Row 5 and the original row are all there is: the refused INSERT added nothing, and the
    // refused UPDATE left 2147483647 as it was.
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->Value(0).toLongLong(), 2147483647);
}

// A table is found by its exact name as the file has it now, not this layer's own tables (of any case).
TEST_F(JetTest, CatalogFindsATableByItsNameAsTheFileHasItNow) {
    MakeBills();
    // Goes straight to the SQLite handle to make the two names. "__DV_Kept" has the underscore
    // after the letters and is hidden as one of the layer's own, in spite of its capitals;
    // "__dvNot" lacks that underscore and is listed like an ordinary table.
    ASSERT_EQ(sqlite3_exec(con->Handle(), "CREATE TABLE \"__DV_Kept\" (x); CREATE TABLE \"__dvNot\" (x)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The same catalog object is used before and after tblLater is made and dropped, so a list of
    // names remembered from its first use would fail the later checks.
    jet::Catalog cat(con);
    EXPECT_EQ(cat.Tables(), QStringList({"__dvNot", "tblBills"}));
    for (const char* name : {"__DV_Kept", "__dvNot", "tblBills", "tblLater"})
        EXPECT_EQ(cat.HasTable(name), cat.Tables().contains(name)) << name;
    Run({"CREATE TABLE tblLater (x LONG)"});
    EXPECT_TRUE(cat.HasTable("tblLater"));
    EXPECT_FALSE(cat.HasTable("tbllater"));
    Run({"DROP TABLE tblLater"});
    EXPECT_FALSE(cat.HasTable("tblLater"));
}

// What a field's declared type makes it: yes/no, a date or plain; text (compared without regard to case) or
// not. Its first word decides the kind, in any case and whatever white space is around it.
TEST(JetDeclTypes, KindAndTextOfADeclaredType) {
    using jet::detail::ValueKind;
    // The near misses mark the borders of the rules. "BIT\t " is a bit because outer white space
    // is dropped, but "BIT\tNOT NULL" is plain: inside the text a space ends the first word and a
    // tab does not. "BITS" shows that the whole word must match. "CHARINT" is not text although it
    // contains CHAR, in line with SQLite's affinity rules, where INT is looked for before CHAR.
    const struct {
        const char* decl;
        ValueKind kind;
        bool text;
    } cases[] = {
        {"BIT", ValueKind::Bit, false},
        {" yesno ", ValueKind::Bit, false},
        {"Logical NOT NULL", ValueKind::Bit, false},
        {"\tBOOLEAN\r\n", ValueKind::Bit, false},
        {"BIT\t ", ValueKind::Bit, false},
        {"BIT\tNOT NULL", ValueKind::Plain, false},
        {"BITS", ValueKind::Plain, false},
        {"DateTime", ValueKind::Date, false},
        {"date", ValueKind::Date, false},
        {"TIMESTAMP DEFAULT 0", ValueKind::Date, false},
        {"", ValueKind::Plain, false},
        {"   ", ValueKind::Plain, false},
        {"VARCHAR(255)", ValueKind::Plain, true},
        {"nvarchar", ValueKind::Plain, true},
        {"Text COLLATE NOCASE", ValueKind::Plain, true},
        {"clob", ValueKind::Plain, true},
        {"CHARINT", ValueKind::Plain, false},
        {"INTEGER", ValueKind::Plain, false},
        {"DOUBLE", ValueKind::Plain, false},
        {"TEXTE\u00e9", ValueKind::Plain, true},
        {"\u00e9", ValueKind::Plain, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jet::detail::KindOfDecl(c.decl), c.kind) << c.decl;
        EXPECT_EQ(jet::detail::IsTextDecl(QString::fromUtf8(c.decl)), c.text) << c.decl;
    }
    // SQLite reports a null declared type for a result column that is an expression, so null has
    // to be accepted and read as plain.
    EXPECT_EQ(jet::detail::KindOfDecl(nullptr), ValueKind::Plain);
}

// Only a counter without the limit in its own text is guarded for the connection; the limit's name is found
// in any case, and a name that merely looks like it (another character where the name has "_") is not it.
TEST_F(JetTest, OnlyCountersWithoutTheirLimitAreGuardedOnOpening) {
    // Pairs a table's text with the number of temporary triggers expected once the file is opened.
    // A counter without the limit gets two, one that carries the named constraint gets none, and
    // the last case gets none because an INTEGER PRIMARY KEY without AUTOINCREMENT is not treated
    // as a counter.
    const struct {
        const char* table;
        int triggers;
    } cases[] = {
        {"CREATE TABLE t (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Description TEXT)", 2},
        {"CREATE TABLE t (ItemID INTEGER PRIMARY KEY AUTOINCREMENT CONSTRAINT \"__dv_id32:ItemID\" "
         "CHECK (ItemID BETWEEN -2147483648 AND 2147483647))",
         0},
        {"CREATE TABLE t (ItemID INTEGER PRIMARY KEY AUTOINCREMENT CONSTRAINT \"__DV_ID32:ItemID\" "
         "CHECK (ItemID BETWEEN -2147483648 AND 2147483647))",
         0},
        {"CREATE TABLE t (ItemID INTEGER PRIMARY KEY AUTOINCREMENT CONSTRAINT \"x_dv_id32:ItemID\" "
         "CHECK (ItemID BETWEEN -2147483648 AND 2147483647))",
         2},
        {"CREATE TABLE t (ItemID INTEGER PRIMARY KEY, Description TEXT)", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, since every one of them creates a table named t.
        const QString path = dir.file(QString("guard%1.dvp").arg(++n));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.table, nullptr, nullptr, nullptr), SQLITE_OK) << c.table;
        sqlite3_close(db);
        auto file = jet::Connection::Create();
        ASSERT_EQ(file->Open(path), 0);
        sqlite3_stmt* st = nullptr;
        // Temporary triggers belong to one connection and are not stored in the file, so they can
        // be counted only through the handle of the connection that opened it.
        ASSERT_EQ(sqlite3_prepare_v2(file->Handle(),
                                     "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger'", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), c.triggers) << c.table;
        // A prepared statement keeps its SQLite connection in use, so it is finalized before the
        // file is closed.
        sqlite3_finalize(st);
        file->Close();
    }
}

// Each statement clashes with something already there: the table name, a column name, or the key.
// Names clash without regard to case, as TBLBILLS and [reference] show. [Other] is a new name but
// is refused too, because the table already has a counter and a key.
TEST_F(JetTest, AddingWhatExistsFailsAndChangesNothing) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference) VALUES ('a')"});
    for (const char* sql : {"CREATE TABLE tblBills", "CREATE TABLE TBLBILLS",
                            "ALTER TABLE tblBills ADD COLUMN [Reference] TEXT (50)",
                            "ALTER TABLE tblBills ADD COLUMN [reference] MEMO",
                            "ALTER TABLE tblBills ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
                            "ALTER TABLE tblBills ADD COLUMN [Other] COUNTER PRIMARY KEY",
                            "ALTER TABLE tblBills ADD PRIMARY KEY (ItemID)",
                            "ALTER TABLE tblBills ADD CONSTRAINT pkey PRIMARY KEY Clustered (ItemID)"})
        EXPECT_NE(con->Execute(sql), 0) << sql;
    // Still the three columns of MakeBills, so no refused ADD COLUMN left its column behind.
    EXPECT_EQ(jet::Catalog(con).Columns("tblBills").size(), 3);
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE ItemID = 1").toString(), "a");
}

// Adding a key to a table with rows must keep the rows and the index and change only the key. The
// rows go in as 7 then 3, so the given numbers would be lost if the table were numbered afresh.
TEST_F(JetTest, KeyAddedToAnExistingTableKeepsItsRows) {
    Run({"CREATE TABLE [tblPlots]", "ALTER TABLE [tblPlots] ADD COLUMN [ItemID] LONG",
         "ALTER TABLE [tblPlots] ADD COLUMN [Reference] TEXT (50)", "INSERT INTO tblPlots VALUES (7, 'g')",
         "INSERT INTO tblPlots VALUES (3, 'c')", "CREATE INDEX ixRef ON tblPlots (Reference)"});
    // A missing column and a missing table give different error codes, and the message for the
    // column names it. Both fail before the table has a key, so the valid statement below can
    // still succeed.
    EXPECT_EQ(con->Execute("ALTER TABLE tblPlots ADD CONSTRAINT pkey PRIMARY KEY Clustered (Nothing)"),
              jet::kErrStatement);
    EXPECT_TRUE(con->LastError().description.contains("Nothing"));
    EXPECT_EQ(con->Execute("ALTER TABLE tblNothing ADD PRIMARY KEY (ItemID)"), jet::kErrNoTable);

    Run({"ALTER TABLE tblPlots ADD CONSTRAINT pkey PRIMARY KEY Clustered (ItemID)"});
    EXPECT_NE(con->Execute("ALTER TABLE tblPlots ADD CONSTRAINT pkey PRIMARY KEY Clustered (ItemID)"), 0);
    // The column is a key but not "auto": keying a LONG does not turn it into a counter.
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblPlots")), "ItemID LONG key, Reference TEXT(50)");
    EXPECT_EQ(Scalar("SELECT Reference FROM tblPlots WHERE ItemID = 7").toString(), "g");
    EXPECT_EQ(Scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'ixRef'").toInt(), 1);
    // Row 3 was there before the key was added, so this refusal shows that the key covers the old
    // rows as well as new ones.
    EXPECT_EQ(con->Execute("INSERT INTO tblPlots VALUES (3, 'again')"), jet::kErrUnspecified);
    EXPECT_TRUE(con->LastError().description.contains("constraint"));
}

// A table without rows is made again in place: its key, indexes and the counter's next number are as they
// would be after a copy.
TEST_F(JetTest, EmptyTableRebuiltKeepsIndexesAndCounter) {
    // Numbers 1 and 2 are used up and their rows deleted before the DROP Column, so the table is
    // empty when it is rebuilt. The next row must get 3; a counter started afresh would give 1.
    Run({"CREATE TABLE tblWork", "ALTER TABLE tblWork ADD COLUMN [ID] COUNTER PRIMARY KEY",
         "ALTER TABLE tblWork ADD COLUMN [ItemID] LONG", "ALTER TABLE tblWork ADD COLUMN [Code] TEXT (10)",
         "ALTER TABLE tblWork ADD COLUMN [Note] TEXT (10)", "CREATE INDEX ixCode ON tblWork (Code)",
         "INSERT INTO tblWork (ItemID) VALUES (1)", "INSERT INTO tblWork (ItemID) VALUES (2)",
         "DELETE FROM tblWork", "ALTER TABLE tblWork DROP Column [Note]"});
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblWork")),
              "ID COUNTER key auto, ItemID LONG, Code TEXT(10)");
    EXPECT_EQ(Scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'ixCode'").toInt(), 1);
    Run({"INSERT INTO tblWork (ItemID, Code) VALUES (5, 'a')"});
    EXPECT_EQ(Scalar("SELECT ID FROM tblWork").toInt(), 3);

    // The same for a key put on a table that never had rows. The two inserts of 3 below show that
    // the key is enforced and not merely reported by the catalog.
    Run({"CREATE TABLE tblCopy", "ALTER TABLE tblCopy ADD COLUMN [ItemID] LONG",
         "CREATE INDEX ixItem ON tblCopy (ItemID)", "ALTER TABLE tblCopy ADD PRIMARY KEY (ItemID)"});
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblCopy")), "ItemID LONG key");
    EXPECT_EQ(Scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'ixItem'").toInt(), 1);
    EXPECT_EQ(con->Execute("INSERT INTO tblCopy VALUES (3)"), 0);
    EXPECT_NE(con->Execute("INSERT INTO tblCopy VALUES (3)"), 0);
}

// A table made with its key in one step is the table made and then keyed: the same schema text, read from
// this file or another one, for a counter key, a text key and a key named in another case.
TEST_F(JetTest, TableMadeKeyedIsTheTableKeyedAfterMaking) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Notes] MEMO", "ALTER TABLE tblBills ADD COLUMN [Rate] DOUBLE",
         "ALTER TABLE tblBills ADD COLUMN [Marked] BIT", "ALTER TABLE tblBills ADD COLUMN [Level] SMALLINT",
         "ALTER TABLE tblBills ADD COLUMN [Made] DATE", "INSERT INTO tblBills (Reference) VALUES ('a')"});
    const QString other = dir.file("other.dvp");
    ASSERT_EQ(jet::CreateDatabase(other), 0);
    ASSERT_EQ(con->Execute("SELECT * INTO [tblBills] IN '" + other + "' FROM tblBills"), 0);
    // Reads the stored CREATE text of tblWork. The text contains the table's name, so both ways of
    // making the table have to use the same name, with a DROP in between, for the texts to be
    // comparable.
    auto schema = [&] { return Scalar("SELECT sql FROM sqlite_master WHERE name = 'tblWork'").toString(); };
    // Two sources and three keys give six rounds. "itemid" checks that a key named in another case
    // still yields the same text as the two-step way, and the source with IN reads the columns
    // from the second file.
    for (const QString& source : {QString("tblBills"), "tblBills IN '" + other + "'"})
        for (const char* key : {"ItemID", "Reference", "itemid"}) {
            SCOPED_TRACE(source.toStdString() + " " + key);
            // TOP 0 copies the columns without rows, though the source holds one row that meets
            // the condition; the count of zero further down relies on this.
            const QString make = "SELECT TOP 0 * INTO [tblWork] FROM " + source + " WHERE Reference > ''";
            ASSERT_EQ(con->Execute(make), 0);
            ASSERT_EQ(con->Execute("ALTER TABLE tblWork ADD PRIMARY KEY (" + QString(key) + ")"), 0);
            const QString keyedAfter = schema();
            Run({"DROP TABLE tblWork"});
            ASSERT_EQ(con->MakeKeyedTable(make, key), 0) << con->LastError().description.toStdString();
            EXPECT_EQ(schema(), keyedAfter);
            EXPECT_EQ(Scalar("SELECT Count(*) FROM tblWork").toInt(), 0);
            Run({"DROP TABLE tblWork"});
        }
    // A key that is no column fails as the key added afterwards fails, and leaves no table.
    Run({"SELECT TOP 0 * INTO [tblWork] FROM tblBills"});
    // Takes the error of the two-step way as the measure. The message is kept in a variable
    // because later statements on the connection can replace the last error.
    EXPECT_EQ(con->Execute("ALTER TABLE tblWork ADD PRIMARY KEY (Nothing)"), jet::kErrStatement);
    const jet::Error afterwards = con->LastError();
    Run({"DROP TABLE tblWork"});
    EXPECT_EQ(con->MakeKeyedTable("SELECT TOP 0 * INTO [tblWork] FROM tblBills", "Nothing"),
              jet::kErrStatement);
    EXPECT_EQ(con->LastError().description, afterwards.description);
    EXPECT_FALSE(jet::Catalog(con).HasTable("tblWork"));
    // Only a make-table statement makes one.
    EXPECT_EQ(con->MakeKeyedTable("SELECT * FROM tblBills", "ItemID"), jet::kErrStatement);
}

// 'a' and 'A' count as duplicates because text compares without regard to case. The refusal has to
// leave the table as it was: both rows present and Code not marked as key.
TEST_F(JetTest, KeyOverDuplicateValuesIsRefusedAndTableKept) {
    Run({"CREATE TABLE t", "ALTER TABLE t ADD COLUMN [Code] TEXT (10)", "INSERT INTO t VALUES ('a')",
         "INSERT INTO t VALUES ('A')"});
    EXPECT_EQ(con->Execute("ALTER TABLE t ADD PRIMARY KEY (Code)"), jet::kErrUnspecified);
    EXPECT_TRUE(con->LastError().description.contains("duplicate values"));
    EXPECT_EQ(Scalar("SELECT Count(*) FROM t").toInt(), 2);
    EXPECT_FALSE(jet::Catalog(con).Columns("t")[0].primaryKey);
}

// Existing rows are numbered in the order they were inserted, 1 to 3, and the counter goes on from
// there, so 't' gets 4. The new column comes last in the table, although it is the key. Once it
// exists, an insert has to name Units.
TEST_F(JetTest, CounterAddedToATableWithRowsNumbersThemInOrder) {
    Run({"CREATE TABLE tblUnits", "ALTER TABLE tblUnits ADD COLUMN [Units] TEXT (50)",
         "INSERT INTO tblUnits VALUES ('m')", "INSERT INTO tblUnits VALUES ('m2')",
         "INSERT INTO tblUnits VALUES ('nr')", "ALTER TABLE tblUnits ADD COLUMN [ID] COUNTER PRIMARY KEY",
         "INSERT INTO tblUnits (Units) VALUES ('t')"});
    auto rs = Open("SELECT ID, Units FROM tblUnits ORDER BY ID", true);
    QStringList got;
    for (; !rs->Eof(); rs->MoveNext())
        got << rs->Value("ID").toString() + rs->Value("Units").toString();
    EXPECT_EQ(got, (QStringList{"1m", "2m2", "3nr", "4t"}));
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblUnits")), "Units TEXT(50), ID COUNTER key auto");
}

// Dropping a column must keep the counter, the key, the sizes and the values of the rest. A second
// drop of the same column is an error that names it, not a silent success.
TEST_F(JetTest, DropColumnKeepsTheOtherValues) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference, Description) VALUES ('a', 'first')",
         "ALTER TABLE tblBills DROP Column [Reference]"});
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblBills")),
              "ItemID COUNTER key auto, Description TEXT(150)");
    EXPECT_EQ(Scalar("SELECT Description FROM tblBills WHERE ItemID = 1").toString(), "first");
    EXPECT_EQ(con->Execute("ALTER TABLE tblBills DROP COLUMN Reference"), jet::kErrStatement);
    EXPECT_TRUE(con->LastError().description.contains("Reference"));
}

// A yes/no field has no third state: a value left out and an explicit NULL both read back as 0. A
// bound true reads back as -1, not as SQLite's usual 1.
TEST_F(JetTest, YesNoIsMinusOneOrZeroAndNeverNull) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Composite] YESNO",
         "INSERT INTO tblBills (Reference) VALUES ('unset')",
         "INSERT INTO tblBills (Reference, Composite) VALUES ('null', NULL)"});
    ASSERT_EQ(con->Execute("INSERT INTO tblBills (Reference, Composite) VALUES ('yes', ?)", {true}), 0);
    auto rs = Open("SELECT Reference, Composite FROM tblBills ORDER BY ItemID", true);
    QStringList got;
    for (; !rs->Eof(); rs->MoveNext())
        got << rs->Value(0).toString() + '=' + rs->Value(1).toString();
    EXPECT_EQ(got, (QStringList{"unset=0", "null=0", "yes=-1"}));
}

// Compares and sorts a mix of cases: 'item' finds 'Item', and the order is a, b, C. By character
// code the capital would come first and give "Cab".
TEST_F(JetTest, TextComparesAndSortsWithoutRegardToCase) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Units] TEXT (10)",
         "INSERT INTO tblBills (Reference, Units) VALUES ('b', 'Item')",
         "INSERT INTO tblBills (Reference, Units) VALUES ('C', NULL)",
         "INSERT INTO tblBills (Reference, Units) VALUES ('a', '')"});
    EXPECT_EQ(Scalar("SELECT Reference FROM tblBills WHERE Units = 'item'").toString(), "b");
    EXPECT_EQ(Scalar("SELECT Count(*) FROM tblBills WHERE [Units] = ''").toInt(), 1); // Null is not empty
    auto rs = Open("SELECT Reference FROM tblBills ORDER BY Reference", true);
    QString order;
    for (; !rs->Eof(); rs->MoveNext())
        order += rs->Value(0).toString();
    EXPECT_EQ(order, "abC");
}

// Index 2 is the third column, so the new name must appear in the old one's place. Renaming a
// column that is not there, or to a name that another column has, must fail.
TEST_F(JetTest, CatalogRenamesAColumn) {
    MakeBills();
    jet::Catalog cat(con);
    ASSERT_EQ(cat.RenameColumn("tblBills", "Description", "Text"), 0);
    EXPECT_EQ(cat.Columns("tblBills")[2].name, "Text");
    EXPECT_NE(cat.RenameColumn("tblBills", "Nothing", "X"), 0);
    EXPECT_NE(cat.RenameColumn("tblBills", "Text", "Reference"), 0);
}

TEST_F(JetTest, DropTableAndIndexes) {
    MakeBills();
    Run({"CREATE UNIQUE INDEX uxRef ON tblBills (Reference)",
         "INSERT INTO tblBills (Reference) VALUES ('a')"});
    EXPECT_NE(con->Execute("INSERT INTO tblBills (Reference) VALUES ('A')"),
              0); // unique without regard to case
    // The insert of 'A' that the unique index refused is accepted once the index is gone, which
    // shows that the index alone was refusing it.
    Run({"DROP INDEX uxRef ON tblBills", "INSERT INTO tblBills (Reference) VALUES ('A')",
         "DROP TABLE tblBills"});
    EXPECT_EQ(con->Execute("DROP TABLE tblBills"), jet::kErrNoTable);
    EXPECT_TRUE(jet::Catalog(con).Tables().isEmpty());
}

// Covers a key given as a separate constraint and a key given on the column itself; the catalog
// must report both alike. The constraint names ID without the brackets used in the column list.
TEST_F(JetTest, CreateTableWithItsColumnsAtOnce) {
    Run({"CREATE TABLE [tblA] ([ID] COUNTER, [Name] TEXT (20) NOT NULL, [Done] BIT, CONSTRAINT pk PRIMARY "
         "KEY (ID))",
         "CREATE TABLE tblB (Code TEXT(10) PRIMARY KEY, Qty DOUBLE)"});
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblA")), "ID COUNTER key auto, Name TEXT(20), Done BIT");
    EXPECT_EQ(Describe(jet::Catalog(con).Columns("tblB")), "Code TEXT(10) key, Qty DOUBLE");
    EXPECT_NE(con->Execute("INSERT INTO tblA (Done) VALUES (0)"), 0); // Name is required
    // Three refused definitions: two counters in one table, an unknown type, and a text size of
    // 300. They share the name tblC, so the one lookup afterwards shows that none of them left a
    // table.
    EXPECT_NE(con->Execute("CREATE TABLE tblC (A COUNTER, B COUNTER)"), 0);
    EXPECT_NE(con->Execute("CREATE TABLE tblC (A LONG, B WIDGET)"), 0);
    EXPECT_NE(con->Execute("CREATE TABLE tblC (A TEXT(300))"), 0);
    EXPECT_FALSE(jet::Catalog(con).HasTable("tblC"));
}

// An index restored after a rebuild is written anew from its name, table, columns and sort
// direction. Replaying the stored text would also run whatever follows the index statement in it,
// here the drop of tblKeep.
TEST_F(JetTest, ARebuiltTableGetsItsIndexesBackFromTheirNamesNotFromStoredText) {
    MakeBills();
    Run({"CREATE INDEX ixRef ON tblBills (Reference DESC)", "CREATE TABLE tblKeep"});
    // A file whose stored index text carries a second statement after the index.
    for (const char* sql :
         {"PRAGMA writable_schema = ON",
          "UPDATE sqlite_master SET sql = sql || '; DROP TABLE tblKeep' WHERE name = 'ixRef'",
          "PRAGMA writable_schema = OFF"})
        ASSERT_EQ(sqlite3_exec(con->Handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // The open connection still holds the schema it read earlier, so the file is closed and opened
    // again to work from the changed text.
    con->Close();
    ASSERT_EQ(con->Open(path), 0);
    Run({"ALTER TABLE tblBills DROP COLUMN Description"}); // the table is rebuilt
    // The quoted names show that the statement was composed again, since the original had none,
    // and DESC shows that the sort direction was carried over.
    EXPECT_EQ(Scalar("SELECT sql FROM sqlite_master WHERE name = 'ixRef'").toString(),
              "CREATE INDEX \"ixRef\" ON \"tblBills\" (\"Reference\" DESC)");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblKeep'").toInt(), 1);
}

// A table another program made or dropped after this connection read the file's schema is found, or not, as
// the file now has it.
TEST_F(JetTest, TablesAnotherProgramChangedAreSeenAsTheFileHasThem) {
    MakeBills();
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM tblBills").toInt(), 0); // the schema is read
    sqlite3* other = nullptr;
    // A second, plain SQLite connection on the same file plays the other program and stays open
    // throughout, so both sides must cope with each other's changes.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE other_writer (a INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // This connection has not seen other_writer in any schema it read, yet the drop must find it
    // instead of reporting that there is no such table.
    EXPECT_EQ(con->Execute("DROP TABLE other_writer"), 0) << con->LastError().description.toStdString();
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE tblBills", nullptr, nullptr, nullptr), SQLITE_OK);
    // The reverse case: tblBills was known here but is gone from the file, so the change must fail
    // and not work from the remembered table.
    EXPECT_NE(con->Execute("ALTER TABLE tblBills ADD COLUMN [Units] TEXT (10)"), 0);
    sqlite3_close(other);
}
