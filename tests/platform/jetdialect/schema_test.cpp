// Translated statements run on real files: what needs the schema (values written into typed columns,
// INSERT … SELECT * by name), make-table, and statements that name another file. The files are made here
// with the column types the layer declares (TEXT(n) COLLATE NOCASE, DOUBLE, LONG, SMALLINT, BIT, and
// INTEGER PRIMARY KEY AUTOINCREMENT for an autonumber key).

#include "TestSupport.h"
#include "platform/jet/JetDialect.h"
#include "platform/jet/JetFunctions.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using jet::dialect::Translate;

// A database file with the layer's functions, running statements the way the connection does: translate,
// attach the named files by bound path, make-table or run, detach.
class Db {
public:
    // SQLite keeps application functions per connection, so each Db registers them for itself; a
    // translated statement that calls jetnum() or jetcol() would not prepare without them. The
    // open flags create a missing file, which is how the tests make theirs.
    explicit Db(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        jet::RegisterJetFunctions(h_);
    }
    ~Db() { sqlite3_close(h_); }
    sqlite3* handle() const { return h_; }

    // Runs SQL exactly as given, past the translator, so tests can lay down tables and rows
    // independently of the code they check. ASSERT returns from Raw alone: after a failure the
    // calling test goes on, marked as failed.
    void Raw(const QString& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &msg), SQLITE_OK) << msg;
    }

    // Returns 0 or the error number, with details in err when the caller passes one. A statement
    // that the translation refuses returns before anything is attached or run.
    int Run(const QString& jetSql, jet::Error* err = nullptr) {
        jet::Error local;
        jet::Error& e = err ? *err : local;
        const auto t = Translate(jetSql, h_);
        if (!t.ok) {
            e = t.error;
            return e.number;
        }
        for (const auto& a : t.attachments) {
            // The path is bound, not written into the text, so the apostrophe in o'brien needs no
            // quoting. The alias can be spliced in because the translator makes it up (jetin1,
            // jetin2).
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h_, ("ATTACH ? AS [" + a.alias + "]").toUtf8().constData(), -1, &st, nullptr);
            const QByteArray p = a.path.toUtf8();
            sqlite3_bind_text(st, 1, p.constData(), p.size(), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return e.number = jet::kErrUnspecified;
        }
        int rc = 0;
        if (!t.makeTableTarget.isEmpty()) {
            rc = jet::dialect::RunMakeTable(h_, t, {}, &e);
        } else {
            char* msg = nullptr;
            if (sqlite3_exec(h_, t.sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
                // fromUtf8 copies the message, so freeing msg below leaves the error intact. On
                // success msg is still null, which sqlite3_free accepts.
                e = {jet::kErrStatement, QString::fromUtf8(msg)};
                rc = e.number;
            }
            sqlite3_free(msg);
        }
        // Runs after a failed statement as well. The translator numbers its aliases from jetin1 in
        // each statement, so one left attached would make the next ATTACH fail as already in use.
        for (const auto& a : t.attachments)
            sqlite3_exec(h_, ("DETACH [" + a.alias + "]").toUtf8().constData(), nullptr, nullptr, nullptr);
        return rc;
    }

    // The first column of the first row, with its SQLite type: "real:12.5", "text:2,5", "null".
    std::string Value(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(h_);
        std::string out = "no row";
        if (sqlite3_step(st) == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_NULL:
                out = "null";
                break;
            case SQLITE_INTEGER:
                out = "int:" + std::to_string(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                // Up to 15 significant digits without trailing zeros: 7.0 gives "real:7", so the
                // prefix is what tells a stored real from an integer.
                out = "real:" + QString::number(sqlite3_column_double(st, 0), 'g', 15).toStdString();
                break;
            default:
                out = std::string("text:") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* h_ = nullptr;
};

// SQLite derives storage from the declared words: TEXT(30) keeps text, DOUBLE turns whole numbers
// into reals, SMALLINT prefers integers. ON CONFLICT REPLACE turns a NULL written to Marked into
// the default 0 instead of an error.
const char* kMainData =
    "CREATE TABLE tblMainData (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, [Level] SMALLINT, Quantity TEXT(30) "
    "COLLATE NOCASE, [Actual Quantity] TEXT(30) COLLATE NOCASE, Units TEXT(10) COLLATE NOCASE, NetRateVal "
    "DOUBLE, UID SMALLINT, Marked BIT NOT NULL ON CONFLICT REPLACE DEFAULT 0)";
const char* kCalculations =
    "CREATE TABLE tblCalculations (DimID INTEGER PRIMARY KEY AUTOINCREMENT, ItemID LONG, A DOUBLE, B DOUBLE, "
    "C DOUBLE, TimesIn TEXT(255) COLLATE NOCASE, TimesInVal DOUBLE, OrderNo DOUBLE)";

class JetSchema : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // A null QChar leaves the separator to the locale: the German test below changes only the
        // locale and gets a comma.
        jet::SetDecimalSeparator(QChar());
        db = std::make_unique<Db>(dir.file("Site A.dvp"));
        db->Raw(kMainData);
        db->Raw(kCalculations);
        db->Raw("INSERT INTO tblMainData (Level, Quantity) VALUES (1, '1')");
    }
    // Locale and separator are process-wide, so they are put back for whatever test runs next.
    void TearDown() override {
        jet::SetDecimalSeparator(QChar());
        QLocale::setDefault(QLocale::c());
    }

    // Declared before db and so destroyed after it: the connection closes before the folder object
    // goes.
    testsupport::TempDir dir;
    std::unique_ptr<Db> db;
};

// The cases run in order on one row, each overwriting what is there: the empty text must turn the
// 7 stored just before it into null. Quantity = 10.0 shows why SQLite's own conversion is not
// enough, as a TEXT column would then hold "10.0" where "10" is expected.
TEST_F(JetSchema, ValuesTakeTheTypeOfTheirColumn) {
    const struct {
        const char* statement;
        const char* column;
        const char* stored;
    } cases[] = {
        // a quoted number into a number column is the number, with either decimal separator
        {"UPDATE tblMainData SET NetRateVal = '12,5' WHERE ItemID=1", "NetRateVal", "real:12.5"},
        {"UPDATE tblMainData SET NetRateVal = '12.5' WHERE ItemID=1", "NetRateVal", "real:12.5"},
        {"UPDATE tblMainData SET [NetRateVal] = ' 7 ' WHERE ItemID=1", "NetRateVal", "real:7"},
        {"UPDATE tblMainData SET NetRateVal = '' WHERE ItemID=1", "NetRateVal", "null"},
        {"UPDATE tblMainData SET netrateval = 3.25 WHERE ItemID=1", "NetRateVal", "real:3.25"},
        {"UPDATE tblMainData set UID = '0' WHERE ItemID=1", "UID", "int:0"},
        // into a text column a quoted number stays as written; a bare one is written as the engine wrote it
        {"UPDATE tblMainData SET Quantity = '12,5' WHERE ItemID = 1", "Quantity", "text:12,5"},
        {"UPDATE tblMainData SET Quantity = 2.50 WHERE ItemID = 1", "Quantity", "text:2.5"},
        {"UPDATE tblMainData SET Quantity = 10.0 WHERE ItemID = 1", "Quantity", "text:10"},
        {"UPDATE tblMainData SET [Actual Quantity] = -0.75, Units = 'm2' WHERE ItemID = 1",
         "[Actual Quantity]", "text:-0.75"},
        {"UPDATE tblMainData SET Quantity = NULL WHERE ItemID = 1", "Quantity", "null"},
        {"UPDATE tblMainData SET Marked = True WHERE ItemID = 1", "Marked", "int:-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        jet::Error e;
        ASSERT_EQ(db->Run(c.statement, &e), 0) << e.description.toStdString();
        EXPECT_EQ(db->Value(QString("SELECT %1 FROM tblMainData WHERE ItemID = 1").arg(c.column)), c.stored);
    }
}

// The position in the column list decides the type: '2,5' belongs to A and becomes 2.5, '' belongs
// to B and becomes null, while '2*3' goes to the text column TimesIn and is not evaluated.
TEST_F(JetSchema, InsertedValuesTakeTheTypeOfTheirColumn) {
    ASSERT_EQ(db->Run("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo)VALUES "
                      "(1,'2,5','','3','2*3',6,1)"),
              0);
    EXPECT_EQ(db->Value("SELECT A FROM tblCalculations"), "real:2.5");
    EXPECT_EQ(db->Value("SELECT B FROM tblCalculations"), "null");
    EXPECT_EQ(db->Value("SELECT C FROM tblCalculations"), "real:3");
    EXPECT_EQ(db->Value("SELECT TimesIn FROM tblCalculations"), "text:2*3");
}

// The separator works in both directions. A bare 2.5 going into a text column is written "2,5"; in
// '1.234,5' the point groups thousands and the comma starts the decimals, giving 1234.5.
TEST_F(JetSchema, NumbersWrittenAsTextUseTheUsersSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(db->Run("UPDATE tblMainData SET [Actual Quantity] = 2.5 WHERE ItemID = 1"), 0);
    EXPECT_EQ(db->Value("SELECT [Actual Quantity] FROM tblMainData"), "text:2,5");
    ASSERT_EQ(db->Run("UPDATE tblMainData SET NetRateVal = '1.234,5' WHERE ItemID = 1"), 0);
    EXPECT_EQ(db->Value("SELECT NetRateVal FROM tblMainData"), "real:1234.5");
}

TEST_F(JetSchema, ArithmeticReadsTextsHoldingNumbers) {
    db->Raw("DELETE FROM tblMainData");
    db->Raw(
        "INSERT INTO tblMainData ([Level], [Actual Quantity], NetRateVal) VALUES (1, '12,5', 2), (1, '3', 1),"
        " (0, '', 5), (1, NULL, 1), (1, 'Incl', 4), (1, ' 0.5 ', 10)");
    // 12.5*2 + 3*1 + 0.5*10 = 25 + 3 + 5 = 33; the empty text, the NULL and 'Incl' add nothing.
    // SQLite's own conversion would stop at the comma and read '12,5' as 12.
    EXPECT_EQ(db->Value(Translate("Select Sum([Actual Quantity]*[NetRateVal]) as uMax from tblMainData").sql),
              "real:33");
    // The one row with Level 0 holds the empty text. The sum is null, not 0, so an empty text
    // counts as no value in arithmetic.
    EXPECT_EQ(
        db->Value(Translate("SELECT SUM ([Actual Quantity] * [NetRateVal]) as uMax from tblMainData WHERE "
                            "Level = 0")
                      .sql),
        "null");
    db->Raw(
        "INSERT INTO tblCalculations (ItemID, A, B, C, TimesInVal) VALUES (7, 2, 3, 1, 2), (7, 1, 0.5, 2, 1),"
        " (8, 9, 9, 9, 9)");
    // The rows of item 7 give 2*2*3*1 = 12 and 1*1*0.5*2 = 1. The row of item 8 would add 6561 if
    // the condition were lost.
    EXPECT_EQ(
        db->Value(Translate("SELECT SUM([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where "
                            "itemID = 7")
                      .sql),
        "real:13");
}

TEST_F(JetSchema, TrueMatchesEveryTrueValue) {
    db->Raw(
        "CREATE TABLE tblRates (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Composite BIT NOT NULL ON CONFLICT "
        "REPLACE DEFAULT 0)");
    db->Raw("INSERT INTO tblRates (Composite) VALUES (-1), (1), (0), (NULL)");
    // The inserted NULL became 0, so two rows are true (-1 and 1) and two are false. True is
    // written as -1, but comparing with -1 would miss the row holding 1, so the translation tests
    // for non-zero.
    EXPECT_EQ(db->Value(Translate("SELECT COUNT(*) FROM tblRates WHERE Composite = TRUE").sql), "int:2");
    EXPECT_EQ(db->Value(Translate("SELECT COUNT(*) FROM tblRates WHERE Composite = False").sql), "int:2");
    ASSERT_EQ(db->Run("DELETE * FROM tblRates WHERE Composite = True"), 0);
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM tblRates"), "int:2");
}

// A configuration database in a folder whose name holds an apostrophe.
class JetOtherFiles : public JetSchema {
protected:
    void SetUp() override {
        JetSchema::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.file("o'brien/Config")));
        configPath = dir.file("o'brien/Config/config.dvc");
        Db config(configPath);
        config.Raw(
            "CREATE TABLE tblPlots (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Reference TEXT(50) COLLATE "
            "NOCASE, Description TEXT(255) COLLATE NOCASE)");
        config.Raw("INSERT INTO tblPlots (Reference, Description) VALUES ('1', 'Plot 1'), ('2', 'Plot 2')");
    }
    static QString Escaped(QString s) { return s.replace("'", "''"); }

    QString configPath;
};

TEST_F(JetOtherFiles, MakeTableCopiesRowsAndColumnTypesFromAnotherFile) {
    for (const QString& path : {Escaped(configPath), configPath}) { // escaped, and spliced in whole
        SCOPED_TRACE(path.toStdString());
        // Make-table refuses an existing target, so the second pass needs the first one's table
        // gone.
        db->Raw("DROP TABLE IF EXISTS tblPlots");
        jet::Error e;
        ASSERT_EQ(db->Run("SELECT * INTO [tblPlots]  FROM [tblPlots] IN '" + path + "'", &e), 0)
            << e.description.toStdString();
        EXPECT_EQ(db->Value("SELECT group_concat(ItemID || '=' || Description, ';') FROM tblPlots"),
                  "text:1=Plot 1;2=Plot 2");
        // The declared types come across but the key does not: pk is 0 even for ItemID, the
        // primary key of the source.
        EXPECT_EQ(db->Value("SELECT group_concat(name || ' ' || type || ' ' || pk, ', ') FROM "
                            "pragma_table_info('tblPlots')"),
                  "text:ItemID INTEGER 0, Reference TEXT(50) 0, Description TEXT(255) 0");
        // text compares without regard to case, as in the source
        EXPECT_EQ(db->Value("SELECT COUNT(*) FROM tblPlots WHERE Description = 'PLOT 1'"), "int:1");
        // Run ignores the result of DETACH, so this is where an alias left attached would show.
        EXPECT_EQ(db->Value("SELECT COUNT(*) FROM pragma_database_list WHERE name LIKE 'jetin%'"), "int:0");
    }
    jet::Error e;
    // The table from the last pass still exists; the statement must fail and leave its two rows as
    // they were.
    EXPECT_EQ(db->Run("SELECT * INTO [tblPlots]  FROM [tblPlots] IN '" + Escaped(configPath) + "'", &e),
              jet::kErrStatement);
    EXPECT_TRUE(e.description.contains("already exists"));
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM tblPlots"), "int:2");
}

TEST_F(JetOtherFiles, MakeTableIntoAnotherFile) {
    const QString target = dir.file("o'brien/copy.dvp");
    // The temporary creates the file and closes it at the end of this statement. Creating a table
    // makes SQLite write a real database to it.
    Db(target).Raw("CREATE TABLE x (a)");
    ASSERT_EQ(db->Run("SELECT *  INTO [tblMainData] IN '" + Escaped(target) + "' FROM tblMainData"), 0);
    Db copy(target);
    EXPECT_EQ(copy.Value("SELECT Quantity FROM tblMainData"), "text:1");
    // one file to another, neither the handle's own
    ASSERT_EQ(db->Run("SELECT * INTO [tblPlots]  IN \"" + target + "\" FROM [tblPlots] IN '" +
                      Escaped(configPath) + "'"),
              0);
    // copy was opened before this table was made; SQLite notices the changed schema and reads it
    // again.
    EXPECT_EQ(copy.Value("SELECT COUNT(*) FROM tblPlots"), "int:2");
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblPlots'"), "int:0");
}

TEST_F(JetOtherFiles, MakeTableIsAllOrNothing) {
    db->Raw("INSERT INTO tblMainData (Level, UID) VALUES (1, 5), (1, 40000)"); // the second fails
    jet::Error e;
    // SQLite does not hold SMALLINT to 16 bits, so 40000 was stored and it is CInt, ending at
    // 32767, that rejects it. ORDER BY puts UID 5 first: a good row has already been read when the
    // failure comes, and still no table may remain.
    EXPECT_NE(
        db->Run("SELECT CInt(UID) AS u INTO tblCopy FROM tblMainData WHERE UID IS NOT NULL ORDER BY ItemID",
                &e),
        0);
    EXPECT_TRUE(e.description.contains("Overflow")) << e.description.toStdString();
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblCopy'"), "int:0");
}

TEST_F(JetOtherFiles, InsertSelectStarMatchesColumnsByName) {
    const QString pb = dir.file("o'brien/resource.dvr");
    // Stays open beside db's attachments of the same file, because the ALTER TABLE below changes
    // the source through it.
    Db priceBook(pb);
    priceBook.Raw(
        "CREATE TABLE tblResources (ResID INTEGER PRIMARY KEY AUTOINCREMENT, Description TEXT(255), "
        "Cat1 TEXT(50), SupplyCost DOUBLE)");
    priceBook.Raw(
        "INSERT INTO tblResources VALUES (1, 'Sand', 'Materials', 20.5), (2, 'Cement', 'Materials', 9)");
    // The same names in another order, plus Waste, which the source lacks. Copied by position,
    // four values would meet five columns and SQLite would refuse the statement.
    db->Raw("CREATE TABLE tblResources (ResID INTEGER PRIMARY KEY AUTOINCREMENT, Cat1 TEXT(50), SupplyCost "
            "DOUBLE, Description TEXT(255), Waste DOUBLE)");
    ASSERT_EQ(db->Run("INSERT INTO tblResources SELECT * FROM tblResources IN '" + Escaped(pb) +
                      "' WHERE ResID = 2"),
              0);
    EXPECT_EQ(
        db->Value("SELECT ResID || ' ' || Cat1 || ' ' || SupplyCost || ' ' || Description FROM tblResources"),
        "text:2 Materials 9.0 Cement");
    // within one file too (the undo tables)
    db->Raw("CREATE TABLE tblResourcesDeleted (Description TEXT(255), ResID LONG, Cat1 TEXT(50), SupplyCost "
            "DOUBLE)");
    db->Raw("INSERT INTO tblResourcesDeleted VALUES ('Lime', 5, 'Materials', 3)");
    ASSERT_EQ(db->Run("INSERT INTO tblResources SELECT * FROM tblResourcesDeleted where ResID = 5"), 0);
    EXPECT_EQ(db->Value("SELECT Description FROM tblResources WHERE ResID = 5"), "text:Lime");
    // Columns in the same places are copied as they are, so that SQLite copies whole rows.
    db->Raw(
        "CREATE TABLE tblResourcesCopy (ResID INTEGER PRIMARY KEY AUTOINCREMENT, CAT1 TEXT(50), SupplyCost "
        "DOUBLE, Description TEXT(255), Waste DOUBLE)");
    // With the handle the translator can see both tables. CAT1 and Cat1 count as the same column,
    // so the order matches and the star stays as written.
    EXPECT_EQ(
        jet::dialect::Translate("INSERT INTO tblResourcesCopy SELECT * FROM tblResources", db->handle()).sql,
        "INSERT INTO tblResourcesCopy SELECT * FROM tblResources");
    ASSERT_EQ(db->Run("INSERT INTO tblResourcesCopy SELECT * FROM tblResources"), 0);
    EXPECT_EQ(db->Value("SELECT group_concat(Cat1 || Description, ' ') FROM tblResourcesCopy"),
              "text:MaterialsCement MaterialsLime");
    // a column the target lacks is refused, as the engine refused it
    priceBook.Raw("ALTER TABLE tblResources ADD COLUMN Supplier TEXT(255)");
    jet::Error e;
    // The rule runs one way: a target column that the source lacks, such as Waste, is left null,
    // but a source column with no place in the target fails the statement, and no row goes in.
    EXPECT_EQ(db->Run("INSERT INTO tblResources SELECT * FROM tblResources IN '" + Escaped(pb) + "'", &e),
              jet::kErrStatement);
    EXPECT_TRUE(e.description.contains("'Supplier'"));
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM tblResources"), "int:2");
}

TEST_F(JetOtherFiles, FilesMustExistAndTheOwnFileIsNotAttachedAgain) {
    jet::Error e;
    // The file has to be looked for before ATTACH, which would create it, as db was opened with
    // the create flag. The description comes from the translation: Run's own ATTACH branch sets
    // only a number.
    EXPECT_EQ(
        db->Run("INSERT INTO tblMainData SELECT * FROM tblMainData IN '" + dir.file("missing.dvp") + "'", &e),
        jet::kErrUnspecified);
    EXPECT_TRUE(e.description.contains("missing.dvp"));
    EXPECT_FALSE(QFile::exists(dir.file("missing.dvp")));

    // This is the path of db itself, so the table is addressed through main. A second attachment
    // of the same file would take locks of its own and get in the way of writing the new table.
    const auto t = Translate("SELECT * INTO [tblCopy] FROM [tblMainData] IN '" + dir.file("Site A.dvp") + "'",
                             db->handle());
    EXPECT_TRUE(t.attachments.isEmpty());
    EXPECT_EQ(t.sql, "SELECT * FROM [main].[tblMainData]");
    ASSERT_EQ(db->Run("SELECT * INTO [tblCopy] FROM [tblMainData] IN '" + dir.file("Site A.dvp") + "'"), 0);
    EXPECT_EQ(db->Value("SELECT Quantity FROM tblCopy"), "text:1");
}

TEST_F(JetSchema, MakeTableRunsExactlyOneStatement) {
    // Should a second statement ever slip through a translation, the make-table still runs only its own.
    jet::dialect::Translated t;
    // Built by hand, since Translate refuses a second statement. The first part alone would be a
    // valid make-table, yet the run must fail as a whole: tblCalculations survives and no tblCopy
    // is left.
    t.sql = "SELECT 1 AS x; DROP TABLE tblCalculations";
    t.makeTableTarget = "tblCopy";
    jet::Error e;
    EXPECT_NE(jet::dialect::RunMakeTable(db->handle(), t, {}, &e), 0);
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblCalculations'"), "int:1");
    EXPECT_EQ(db->Value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblCopy'"), "int:0");
}

} // namespace
