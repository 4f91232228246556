// The older-database reader over libmdb, proved on public Jet 3 and Jet 4 samples: what it lists, the column
// types it names and every value it reads agree with mdbtools' own command-line tools; on samples grown to
// many pages, every value agrees with what was written.

#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderAnswer.h"
#include "support/JetGrow.h"
#include "support/JetTableDef.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::RunDvtool;

QString Sample(const QString& name) {
    return testsupport::SourceDir() + "/tests/fixtures/jet/" + name;
}

const QStringList kSamples = {"testV1997.mdb", "test2V2000.mdb", "fixedNumericTestV2000.mdb",
                              "overflowTestV2000.mdb", "delColTestV2000.mdb"};

QString Tool(const QString& program, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString()
                                 << " is missing: scripts/install-deps installs mdbtools";
    QProcess p;
    p.start(path, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The column lines of mdb-schema as NAME<TAB>TYPE, without their NOT NULL constraints.
QString SchemaColumns(const QString& file, const QString& table) {
    static const QRegularExpression kColumn(
        QStringLiteral("^\\t\\[([^\\]]*)\\]\\t+(.*?)(?: NOT NULL)?,? ?$"));
    QString lines;
    for (const QString& line : Tool("mdb-schema", {"-T", table, file}).split('\n')) {
        const QRegularExpressionMatch m = kColumn.match(line);
        if (m.hasMatch()) lines += m.captured(1) + "\t" + m.captured(2) + "\n";
    }
    return lines;
}

TEST(MdbReader, AgreesWithMdbtoolsOnEverySample) {
    int tables = 0;
    for (const QString& name : kSamples) {
        SCOPED_TRACE(name.toStdString());
        const QString file = Sample(name);
        const QString listed = Tool("mdb-tables", {"-1", file});
        const auto v4 = RunDvtool({"v4-tables", file});
        ASSERT_EQ(v4.exitCode, 0) << v4.err.toStdString();
        EXPECT_EQ(v4.out, listed);
        for (const QString& table : listed.split('\n', Qt::SkipEmptyParts)) {
            SCOPED_TRACE(table.toStdString());
            ++tables;
            const auto schema = RunDvtool({"v4-schema", file, table});
            EXPECT_EQ(schema.out, SchemaColumns(file, table)) << schema.err.toStdString();
            const auto exported = RunDvtool({"v4-export", file, table});
            EXPECT_EQ(exported.out, Tool("mdb-export", {"-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", file, table}))
                << exported.err.toStdString();
        }
    }
    EXPECT_EQ(tables, 8);
}

TEST(MdbReader, ReadsTypedValuesOfJet3) {
    QString why;
    const auto db = mdb::OpenJetFile(Sample("testV1997.mdb"), &why);
    ASSERT_TRUE(db) << why.toStdString();
    EXPECT_EQ(db->Tables(), (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    mdb::Table t;
    ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
    ASSERT_EQ(t.rows.size(), 2);
    const mdb::Row& r = t.rows[1];
    EXPECT_EQ(t.Value(r, "a"), QVariant("abcdefg")); // column names as the older engine finds them: any case
    EXPECT_EQ(t.Value(r, "C"), QVariant(2));
    EXPECT_EQ(t.Value(r, "E"), QVariant(333333333));
    EXPECT_DOUBLE_EQ(t.Value(r, "F").toDouble(), 444.555);
    EXPECT_EQ(t.Value(r, "G").toDateTime(), QDateTime(QDate(1974, 9, 21), QTime(0, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(t.Value(r, "H").toDouble(), 3.5);
    EXPECT_EQ(t.Value(r, "I"), QVariant(true));
    EXPECT_EQ(t.Value(t.rows[0], "I"), QVariant(false));
    EXPECT_FALSE(db->ReadTable("MSysObjects", &t, &why)) << "system tables are not the reader's";
}

// Tables grown over many data pages, as the benchmark grows them (Jet 4 texts compressed and plain, Jet 3
// texts in the file's code page, Nulls, empty texts, every length up to the column's size; past a thousand
// pages the Jet 3 table's pages are listed in map pages): the reader reads every row and value as written,
// whole or a row at a time.
TEST(MdbReader, ReadsEveryRowOfTablesOverManyPages) {
    testsupport::TempDir dir;
    const std::pair<const char*, int> cases[] = {{"delColTestV2000.mdb", 400}, {"testV1997.mdb", 22000}};
    for (const auto& [name, rows] : cases) {
        SCOPED_TRACE(name);
        const QString copy = dir.file(name);
        ASSERT_TRUE(QFile::copy(Sample(name), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jetgrow::Growth grown;
        QString why;
        ASSERT_TRUE(jetgrow::GrowTable(copy, "Table1", rows, &grown, &why)) << why.toStdString();
        EXPECT_GE(grown.dataPages, 8);
        EXPECT_EQ(grown.referenceMap, rows > 20000);
        const auto db = mdb::OpenJetFile(copy, &why);
        ASSERT_TRUE(db) << why.toStdString();
        mdb::Table t;
        ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
        ASSERT_EQ(t.rows.size(), rows);
        int differ = 0;
        for (qsizetype r = 0; r < grown.added.size(); ++r)
            for (qsizetype c = 0; c < t.columns.size(); ++c) {
                const QVariant& read = t.rows[grown.rowsBefore + r][c];
                if (!jetgrow::SameValue(grown.added[r][c], read) && ++differ <= 5)
                    ADD_FAILURE() << "row " << grown.rowsBefore + r << " " << t.columns[c].name.toStdString()
                                  << ": read [" << read.toString().toStdString() << "], written ["
                                  << grown.added[r][c].toString().toStdString() << "]";
            }
        EXPECT_EQ(differ, 0);
        // Taken a row at a time as they come, the rows are the same.
        qsizetype taken = 0, same = 0;
        ASSERT_TRUE(db->ReadRows(
            "Table1",
            [&](const QVector<mdb::Column>& columns) { EXPECT_EQ(columns.size(), t.columns.size()); },
            [&](const mdb::Row& row) {
                same += taken < t.rows.size() && row == t.rows[taken];
                ++taken;
            },
            &why))
            << why.toStdString();
        EXPECT_EQ(taken, rows);
        EXPECT_EQ(same, rows);
    }
}

// An empty table of the Jet 3 sample made over into one of another name and shape and filled, as the
// conversion benchmarks make their older files: the reader and mdbtools find it under its new name with its
// new columns, memos held inside their rows read whole, every row reads as written, and the sample's other
// tables read as before. What the make-over cannot write is refused and leaves the file as it was.
TEST(MdbReader, ReadsATableMadeOverFromAnEmptyOne) {
    testsupport::TempDir dir;
    const QString copy = dir.file("made.mdb");
    ASSERT_TRUE(QFile::copy(Sample("testV1997.mdb"), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    using jetgrow::kDouble, jetgrow::kLong, jetgrow::kMemo, jetgrow::kText;
    const QVector<jetgrow::NewColumn> columns = {{"Code", kText, 50},
                                                 {"Description", kMemo},
                                                 {"Level", kLong},
                                                 {"Times in", kText, 10},
                                                 {"A", kDouble}};
    QString why;
    struct Refused {
        const char *table, *rename;
    };
    for (const Refused& r :
         {Refused{"Table2", "data-AB"}, Refused{"Table1", "data-A"}, Refused{"Table9", "data-A"}})
        EXPECT_FALSE(jetgrow::RedefineTable(copy, r.table, r.rename, columns, &why))
            << r.table << " " << r.rename;
    const QString jet4 = dir.file("jet4.mdb");
    ASSERT_TRUE(QFile::copy(Sample("delColTestV2000.mdb"), jet4));
    QFile(jet4).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(jetgrow::RedefineTable(jet4, "Table1", "data-A", columns, &why));

    ASSERT_TRUE(jetgrow::RedefineTable(copy, "Table2", "data-A", columns, &why)) << why.toStdString();
    const auto row = [](int i) {
        return QVariantList{QString("B.%1").arg(i),
                            i % 9 ? QString("Façade n° %1, “as drawn”; ").repeated(1 + i % 4).arg(i)
                                  : QVariant(),
                            i % 5 ? QVariant(i) : QVariant(), QString::number(i % 7), i / 8.0};
    };
    jetgrow::Growth grown;
    constexpr int kRows = 3000;
    ASSERT_TRUE(jetgrow::AppendRows(copy, "data-A", kRows, row, &grown, &why)) << why.toStdString();
    EXPECT_EQ(grown.rowsBefore, 0);
    EXPECT_GE(grown.dataPages, 100);

    EXPECT_EQ(Tool("mdb-tables", {"-1", copy}), "Table1\ndata-A\nTable3\nTable4\n");
    EXPECT_EQ(SchemaColumns(copy, "data-A"),
              "Code\tText (50)\nDescription\tMemo/Hyperlink (255)\nLevel\tLong "
              "Integer\nTimes in\tText (10)\nA\tDouble\n");
    EXPECT_EQ(Tool("mdb-export", {"-H", copy, "data-A"}).count('\n'), kRows);
    const auto db = mdb::OpenJetFile(copy, &why);
    ASSERT_TRUE(db) << why.toStdString();
    EXPECT_EQ(db->Tables(), QStringList({"Table1", "data-A", "Table3", "Table4"}));
    mdb::Table t;
    ASSERT_TRUE(db->ReadTable("data-A", &t, &why)) << why.toStdString();
    ASSERT_EQ(t.columns.size(), columns.size());
    EXPECT_EQ(t.columns[1].type, mdb::Type::Memo);
    ASSERT_EQ(t.rows.size(), kRows);
    int differ = 0;
    for (int i = 0; i < kRows; ++i)
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (!jetgrow::SameValue(row(i)[c], t.rows[i][c]) && ++differ <= 5)
                ADD_FAILURE() << "row " << i << " " << columns[c].name.toStdString() << ": read ["
                              << t.rows[i][c].toString().toStdString() << "]";
    EXPECT_EQ(differ, 0);
    ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
    EXPECT_EQ(t.rows.size(), 2);
}

TEST(MdbReader, RefusesWhatIsNotAJetDatabaseBeforeReadingIt) {
    testsupport::TempDir dir;
    QFile original(Sample("test2V2000.mdb"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jet4 = original.readAll();
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* reason;
    };
    // The header of the newer format: its signature, then the version byte at 0x14 (2 for 2007, 3 for 2010).
    const auto newer = [](const char* signature, char version) {
        QByteArray head = QByteArray("\x00\x01\x00\x00", 4) + signature + QByteArray(1, '\0');
        head.append(0x14 - head.size(), '\0');
        return head + QByteArray(1, version) + QByteArray(2 * 4096 - 0x15, '\0');
    };
    const Case cases[] = {
        {"Projects.mdb", "Bill of quantities\r\n", "is too short"},
        {"Libs2007.mdb", newer("Standard ACE DB", 2),
         "is an Access 2007 database (the format of .accdb files), which cannot be read here"},
        {"Libs2010.mdb", newer("Standard ACE DB", 3), "is an Access 2010 database"},
        {"Libs2016.accdb", newer("Standard ACE DB", 5), "is an Access 2013 or later database"},
        {"jet5.mdb", newer("Standard Jet DB", 2), "save it in the Access 2002–2003 format (.mdb)"},
        {"empty.mdb", "", "is too short"},
        {"sqlite.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\0'), "is not a Jet database"},
        {"cut.mdb", jet4.left(2 * 4096 + 100), "does not hold whole pages"},
        {"onepage.mdb", jet4.left(4096), "is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(dir.file(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString why;
        EXPECT_FALSE(mdb::OpenJetFile(f.fileName(), &why));
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
    }
}

// The bounds of a run follow the file's size: a file under a megabyte, sound or damaged, is done with within
// five seconds a run (a listing and a table read within ten), its answer held to a few times its size; a
// large file gets the installed bounds, and never more.
TEST(MdbReaderLimits, ScaleWithTheFileWithinTheInstalledBounds) {
    const mdb::ReaderLimits most = mdb::CurrentReaderLimits();
    const mdb::ReaderLimits small = mdb::ReaderLimitsFor(128 << 10);
    EXPECT_LE(small.wallMs, 5000);
    EXPECT_LE(small.cpuSeconds, 5);
    EXPECT_LE(small.answerBytes, qint64(32) << 20);
    EXPECT_LT(small.memoryBytes, most.memoryBytes);
    const mdb::ReaderLimits large = mdb::ReaderLimitsFor(qint64(2) << 30);
    EXPECT_EQ(large.wallMs, most.wallMs);
    EXPECT_EQ(large.cpuSeconds, most.cpuSeconds);
    EXPECT_EQ(large.memoryBytes, most.memoryBytes);
    EXPECT_EQ(large.answerBytes, most.answerBytes);
}

// Stand-ins for the reader program on a sample of 116 KB: one that never answers ends in a message at the
// bound for its size, while the wait is called all along (a window installs one to stay drawn and say what
// is read) and can stop it; one that floods its answer is stopped once it passes the bound for the file.
TEST(MdbReader, ASlowOrFloodingReaderEndsInAMessageAtTheBoundsOfTheFile) {
    testsupport::TempDir dir;
    const QString sample = Sample("testV1997.mdb");
    const auto reader = [&](const QString& name, const QByteArray& script) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFile::encodeName(f.fileName());
    };
    const QByteArray saved = qgetenv("DV_MDB_READER");
    int waits = 0, lastElapsed = -1, limit = 0;
    bool stop = false;
    mdb::SetReaderWait([&](const QString& path, int elapsedMs, int limitMs) {
        EXPECT_EQ(path, sample);
        EXPECT_GE(elapsedMs, lastElapsed);
        ++waits;
        lastElapsed = elapsedMs;
        limit = limitMs;
        return !stop;
    });
    QString why;
    qputenv("DV_MDB_READER", reader("slow", "exec sleep 600"));
    EXPECT_FALSE(mdb::OpenJetFile(sample, &why));
    EXPECT_EQ(why,
              "The file " + sample +
                  " cannot be read: the reader program gave no answer within 4 seconds and was stopped.");
    EXPECT_EQ(limit, 4000);
    EXPECT_GT(waits, 20);

    stop = true;
    lastElapsed = -1;
    EXPECT_FALSE(mdb::OpenJetFile(sample, &why));
    EXPECT_EQ(why, "The file " + sample + " cannot be read: reading it was stopped.");
    stop = false;
    lastElapsed = -1;

    qputenv("DV_MDB_READER", reader("flood", "exec cat /dev/zero"));
    EXPECT_FALSE(mdb::OpenJetFile(sample, &why));
    EXPECT_EQ(why, "The file " + sample +
                       " cannot be read: it holds more than 17 MB to read; the file may be "
                       "damaged.");
    mdb::SetReaderWait({});
    qputenv("DV_MDB_READER", saved);
}

// Whether the process runs: it exists and has not ended (an ended one not yet waited for is a zombie).
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name > 0 && line.size() > name + 2 && line[name + 2] != 'Z';
}

// The soft limit on the process's processor time, as /proc shows it.
QByteArray SoftCpuLimit(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max cpu time")) return line.simplified().split(' ').value(3);
    return {};
}

// Stand-ins for the reader program that note each process they start in a file, one process id a line: the
// real reader (its arguments passed on) or a script of the test's own. Restores the reader and its bounds.
class NotedReaders {
public:
    explicit NotedReaders(int wallMs)
        : saved_(qgetenv("DV_MDB_READER")), limits_(mdb::CurrentReaderLimits()),
          noted_(dir_.file("started")) {
        mdb::ReaderLimits low = limits_;
        low.wallMs = wallMs;
        mdb::SetReaderLimits(low);
    }
    ~NotedReaders() {
        qputenv("DV_MDB_READER", saved_);
        mdb::SetReaderLimits(limits_);
        mdb::SetReaderWait({});
    }
    NotedReaders(const NotedReaders&) = delete;
    NotedReaders& operator=(const NotedReaders&) = delete;

    void UseReal() { Use("real", "exec '" + saved_ + "' \"$@\""); }
    void Use(const QString& name, const QByteArray& script) {
        QFile f(dir_.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho $$ >> '" + QFile::encodeName(noted_) + "'\n" + script + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("DV_MDB_READER", QFile::encodeName(f.fileName()));
    }
    // A file of the test's own.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QList<qint64> Started() const {
        QFile f(noted_);
        QList<qint64> pids;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty()) pids << line.toLongLong();
        return pids;
    }

private:
    testsupport::TempDir dir_;
    QByteArray saved_;
    mdb::ReaderLimits limits_;
    QString noted_;
};

// One reader process lists the file and answers every read of its tables, whole or a row at a time; it runs
// bounded in processor time while the database is open, and is gone once the database is.
TEST(MdbReaderProcess, OneProcessServesAnOpenDatabaseUntilItCloses) {
    NotedReaders readers(60000);
    readers.UseReal();
    QString why;
    auto db = mdb::OpenJetFile(Sample("testV1997.mdb"), &why);
    ASSERT_TRUE(db) << why.toStdString();
    mdb::Table t;
    for (const QString& table : db->Tables())
        ASSERT_TRUE(db->ReadTable(table, &t, &why)) << why.toStdString();
    int rows = 0;
    ASSERT_TRUE(db->ReadRows(
        "Table1", [](const QVector<mdb::Column>&) {}, [&](const mdb::Row&) { ++rows; }, &why))
        << why.toStdString();
    EXPECT_EQ(rows, 2);
    const QList<qint64> started = readers.Started();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(Running(started[0]));
    EXPECT_NE(SoftCpuLimit(started[0]), "unlimited");
    db.reset();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(started[0])));
}

// Run by hand, the reader answers one command given on its command line, as it answers it serving.
TEST(MdbReaderProcess, AnswersOneCommandFromItsCommandLine) {
    const QString sample = Sample("testV1997.mdb");
    const auto answer = [](const QStringList& args) {
        QProcess p;
        p.start(mdb::ReaderPath(), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        mdb::ReaderAnswer a;
        EXPECT_TRUE(mdb::ReadReaderAnswer(p.readAllStandardOutput(), &a));
        return a;
    };
    const mdb::ReaderAnswer tables = answer({"tables", sample});
    EXPECT_EQ(tables.kind, mdb::ReaderAnswer::Kind::Tables);
    EXPECT_EQ(tables.tables, (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    const mdb::ReaderAnswer table = answer({"table", sample, "Table1"});
    EXPECT_EQ(table.kind, mdb::ReaderAnswer::Kind::Table);
    EXPECT_EQ(table.table.rows.size(), 2);
}

// A reader killed between reads is replaced, and the read succeeds.
TEST(MdbReaderProcess, AReaderThatDiedBetweenReadsIsReplaced) {
    NotedReaders readers(60000);
    readers.UseReal();
    QString why;
    const auto db = mdb::OpenJetFile(Sample("testV1997.mdb"), &why);
    ASSERT_TRUE(db) << why.toStdString();
    mdb::Table t;
    ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
    ASSERT_EQ(readers.Started().size(), 1);
    const qint64 first = readers.Started()[0];
    ASSERT_EQ(kill(static_cast<pid_t>(first), SIGKILL), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Running(first); }));
    ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
    EXPECT_EQ(t.rows.size(), 2);
    ASSERT_TRUE(db->ReadTable("Table3", &t, &why)) << why.toStdString();
    const QList<qint64> started = readers.Started();
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(Running(started[1]));
}

// A reader that lists the tables and then hangs on the read that follows is ended at the bound of one answer,
// or when the wait stops it (the window's Abort), and the read refused; the next read starts a fresh reader,
// which reads the table.
TEST(MdbReaderProcess, AReadThatHangsIsEndedAndTheNextReadStartsAfresh) {
    const QString sample = Sample("testV1997.mdb");
    struct Case {
        const char* what;
        bool stop;
        QString reason;
    };
    const Case cases[] = {
        {"hangs", false, "the reader program gave no answer within 1.5 seconds and was stopped."},
        {"is stopped", true, "reading it was stopped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotedReaders readers(1500);
        const QString listing =
            readers.Write("listing", mdb::TablesAnswer({"Table1", "Table2", "Table3", "Table4"}));
        readers.Use("hangs", "read -r command\ncat '" + QFile::encodeName(listing) + "'\nexec sleep 600");
        bool stop = false;
        mdb::SetReaderWait([&](const QString&, int, int) { return !stop; });
        QString why;
        const auto db = mdb::OpenJetFile(sample, &why);
        ASSERT_TRUE(db) << why.toStdString();
        stop = c.stop;
        mdb::Table t;
        EXPECT_FALSE(db->ReadTable("Table1", &t, &why));
        EXPECT_EQ(why, "The file " + sample + " cannot be read: " + c.reason);
        ASSERT_EQ(readers.Started().size(), 1);
        EXPECT_FALSE(Running(readers.Started()[0]));

        stop = false;
        readers.UseReal();
        ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
        EXPECT_EQ(t.rows.size(), 2);
        EXPECT_EQ(readers.Started().size(), 2);
    }
}

// A table's name goes to the reader as data: one holding a line break, quotes and a space is read as any
// other.
TEST(MdbReaderProcess, ReadsATableWhoseNameHoldsALineBreakAndQuotes) {
    testsupport::TempDir dir;
    const QString copy = dir.file("names.mdb");
    ASSERT_TRUE(QFile::copy(Sample("testV1997.mdb"), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QStringLiteral("a\n'b c");
    QString why;
    ASSERT_TRUE(jetgrow::RedefineTable(copy, "Table2", name, {{"Code", jetgrow::kText, 50}}, &why))
        << why.toStdString();
    jetgrow::Growth grown;
    ASSERT_TRUE(jetgrow::AppendRows(
        copy, name, 3, [](int i) { return QVariantList{QStringLiteral("tables\n\"%1\"").arg(i)}; }, &grown,
        &why))
        << why.toStdString();
    const auto db = mdb::OpenJetFile(copy, &why);
    ASSERT_TRUE(db) << why.toStdString();
    EXPECT_EQ(db->Tables(), QStringList({"Table1", name, "Table3", "Table4"}));
    mdb::Table t;
    ASSERT_TRUE(db->ReadTable(name, &t, &why)) << why.toStdString();
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[2][0], QVariant("tables\n\"2\""));
    ASSERT_TRUE(db->ReadTable("Table1", &t, &why)) << why.toStdString();
    EXPECT_EQ(t.rows.size(), 2);
}

} // namespace
