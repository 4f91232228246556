// Damaged older databases, made here from the public samples by cutting them short and flipping bits: libmdb
// crashes or loops on some of them, but it runs in the reader program's process under limits, so every one
// ends in the reason the file cannot be read, never in a crash or hang of this process. The reader's answer
// is read as hostile input too. Runs under the sanitizers (label "sanitize"), the reader program included.

#include "TestSupport.h"
#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderAnswer.h"
#include "platform/mdb/ReaderCommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray SampleBytes(const QString& name) {
    QFile f(testsupport::SourceDir() + "/tests/fixtures/jet/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

const QStringList kSampleNames = {"testV1997.mdb", "test2V2000.mdb", "fixedNumericTestV2000.mdb",
                                  "overflowTestV2000.mdb", "delColTestV2000.mdb"};

// Bounds low enough that a looping reader ends within seconds, still far above what a sample needs.
class LowReaderLimits {
public:
    explicit LowReaderLimits(int wallMs = 20000) : saved_(mdb::CurrentReaderLimits()) {
        mdb::ReaderLimits low;
        low.memoryBytes = qint64(512) << 20;
        low.cpuSeconds = 1;
        low.wallMs = wallMs;
        mdb::SetReaderLimits(low);
    }
    ~LowReaderLimits() { mdb::SetReaderLimits(saved_); }
    LowReaderLimits(const LowReaderLimits&) = delete;
    LowReaderLimits& operator=(const LowReaderLimits&) = delete;

private:
    mdb::ReaderLimits saved_;
};

QString WriteFile(const testsupport::TempDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// Opens the file and reads every table it lists, as the import windows do; the reasons of what failed.
QStringList ReadEverything(const QString& path) {
    QString why;
    const std::unique_ptr<mdb::Database> db = mdb::OpenJetFile(path, &why);
    if (!db) return {why};
    QStringList reasons;
    for (const QString& name : db->Tables()) {
        mdb::Table t;
        why.clear();
        if (!db->ReadTable(name, &t, &why)) reasons << why;
    }
    return reasons;
}

qsizetype PageSize(const QByteArray& file) {
    return file.size() > 0x14 && file[0x14] == 0 ? 2048 : 4096;
}

// `bits` bits flipped at random past the signature, which would only get the file refused unread.
QByteArray Flipped(QByteArray bytes, std::mt19937& random, int bits) {
    std::uniform_int_distribution<qsizetype> at(0x15, bytes.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    for (int i = 0; i < bits; ++i)
        bytes[at(random)] ^= static_cast<char>(1 << bit(random));
    return bytes;
}

TEST(DamagedJetFile, CutAndFlippedSamplesEndInAMessage) {
    const LowReaderLimits low;
    testsupport::TempDir dir;
    std::mt19937 random(87);
    int damaged = 0, contained = 0;
    for (const QString& name : kSampleNames) {
        const QByteArray whole = SampleBytes(name);
        const qsizetype page = PageSize(whole);
        QVector<QPair<QString, QByteArray>> copies = {
            {"half", whole.left(whole.size() / 2 / page * page)},
            {"three pages", whole.left(3 * page)},
        };
        for (int bits : {16, 64, 256})
            copies.append({QStringLiteral("%1 bits flipped").arg(bits), Flipped(whole, random, bits)});
        for (const auto& [what, bytes] : copies) {
            SCOPED_TRACE((name + ", " + what).toStdString());
            const QString path = WriteFile(dir, "damaged.mdb", bytes);
            for (const QString& why : ReadEverything(path)) {
                ++damaged;
                // Each names the file, a table's damage too.
                EXPECT_TRUE(why.startsWith("The file " + path + " ")) << why.toStdString();
                if (why.contains("the reader program")) ++contained;
            }
        }
    }
    // The cut and flipped copies include ones that crash libmdb or make it loop, not only ones it refuses.
    EXPECT_GT(damaged, 0);
    EXPECT_GT(contained, 0);
}

// The sample cut in half: libmdb loops on its catalogue while its memory grows.
TEST(DamagedJetFile, SampleCutInHalfEndsInTheReader) {
    const LowReaderLimits low;
    testsupport::TempDir dir;
    const QByteArray whole = SampleBytes("test2V2000.mdb");
    const QString path = WriteFile(dir, "half.mdb", whole.left(whole.size() / 2));
    const QStringList reasons = ReadEverything(path);
    ASSERT_EQ(reasons.size(), 1);
    // Its second of processor time ends it; on a machine busy with other work that second can take longer
    // than the answer's time on the clock, which ends it as surely.
    const QString head = "The file " + path + " cannot be read: the reader program ";
    EXPECT_TRUE(
        reasons[0] == head + "ended unexpectedly while reading it." ||
        (reasons[0].startsWith(head + "gave no answer within ") && reasons[0].endsWith(" and was stopped.")))
        << reasons[0].toStdString();
}

// Whatever becomes of the reader program is a reason, and a good file reads once it is back.
TEST(DamagedJetFile, ReaderFaultsEndInAMessage) {
    const LowReaderLimits low(1500);
    testsupport::TempDir dir;
    const QString sample = testsupport::SourceDir() + "/tests/fixtures/jet/testV1997.mdb";
    struct Case {
        const char* what;
        QByteArray script; // a stand-in for the reader program; empty: no such program
        const char* reason;
    };
    const Case cases[] = {
        // A reader that died or hung is said as such.
        {"crashes", "kill -SEGV $$", "the reader program ended unexpectedly while reading it."},
        {"fails", "exit 3", "the reader program ended with exit code 3 while reading it."},
        {"hangs", "exec sleep 600", "the reader program gave no answer within 1.5 seconds and was stopped."},
        {"writes garbage", "printf 'DVMR garbage'", "the reader's answer is incomplete."},
        {"writes nothing", "true", "the reader's answer is incomplete."},
        {"is missing", "", "cannot be started"},
    };
    const QByteArray saved = qgetenv("DV_MDB_READER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reader = dir.file(QString::fromLatin1(c.what).replace(' ', '-'));
        if (!c.script.isEmpty()) {
            WriteFile(dir, QFileInfo(reader).fileName(), "#!/bin/sh\n" + c.script + "\n");
            QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("DV_MDB_READER", QFile::encodeName(reader));
        QString why;
        EXPECT_FALSE(mdb::OpenJetFile(sample, &why));
        EXPECT_TRUE(why.startsWith("The file " + sample + " cannot be read: ")) << why.toStdString();
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
    }
    qputenv("DV_MDB_READER", saved);
    QString why;
    const auto db = mdb::OpenJetFile(sample, &why);
    ASSERT_TRUE(db) << why.toStdString();
    EXPECT_EQ(db->Tables().size(), 4);
}

mdb::Table EveryKindOfValue() {
    mdb::Table t;
    t.name = QStringLiteral("Bill items ü");
    t.columns = {{"Text", mdb::Type::Text, "Text (50)", 0},
                 {"Yes", mdb::Type::Boolean, "Boolean", 0},
                 {"Long", mdb::Type::LongInteger, "Long Integer", 0},
                 {"Rate", mdb::Type::Numeric, "Numeric (18, 2)", 2},
                 {"When", mdb::Type::DateTime, "DateTime", 0},
                 {"Blob", mdb::Type::Ole, "OLE", 0}};
    t.rows = {{QVariant("m²"), QVariant(true), QVariant(-7), QVariant(1250.25),
               QVariant(QDateTime(QDate(1974, 9, 21), QTime(13, 5), Qt::UTC)),
               QVariant(QByteArray("\0\1", 2))},
              {QVariant(), QVariant(false), QVariant(0), QVariant(), QVariant(), QVariant(QByteArray())}};
    return t;
}

TEST(ReaderAnswer, CarriesEveryKindOfValueWhole) {
    const mdb::Table t = EveryKindOfValue();
    mdb::ReaderAnswer a;
    ASSERT_TRUE(mdb::ReadReaderAnswer(mdb::TableAnswer(t), &a));
    ASSERT_EQ(a.kind, mdb::ReaderAnswer::Kind::Table);
    EXPECT_EQ(a.table.name, t.name);
    ASSERT_EQ(a.table.columns.size(), t.columns.size());
    for (qsizetype i = 0; i < t.columns.size(); ++i) {
        EXPECT_EQ(a.table.columns[i].name, t.columns[i].name);
        EXPECT_EQ(a.table.columns[i].type, t.columns[i].type);
        EXPECT_EQ(a.table.columns[i].typeName, t.columns[i].typeName);
        EXPECT_EQ(a.table.columns[i].scale, t.columns[i].scale);
    }
    ASSERT_EQ(a.table.rows, t.rows);
    EXPECT_EQ(a.table.rows[1][0].isValid(), false) << "a Null stays Null";
    ASSERT_TRUE(mdb::ReadReaderAnswer(mdb::TablesAnswer({"A", "B b"}), &a));
    EXPECT_EQ(a.tables, (QStringList{"A", "B b"}));
    ASSERT_TRUE(mdb::ReadReaderAnswer(mdb::RefusalAnswer("no"), &a));
    EXPECT_EQ(a.kind, mdb::ReaderAnswer::Kind::Refusal);
    EXPECT_EQ(a.refusal, "no");
}

// A table of many rows comes in several blocks; read as its bytes come, in pieces of any size, it is the same
// table, each row handed on once. A reading that stopped midway ends in its reason.
TEST(ReaderAnswer, ReadsATableInPiecesOfAnySize) {
    mdb::Table t = EveryKindOfValue();
    for (int i = 0; i < 3000; ++i)
        t.rows.push_back({QVariant(QStringLiteral("item %1 of a long bill").arg(i)), QVariant(i % 2 == 0),
                          QVariant(i), QVariant(i * 0.25), QVariant(), QVariant(QByteArray(i % 50, 'x'))});
    const QByteArray whole = mdb::TableAnswer(t);
    ASSERT_GT(whole.size(), 3 * 64 * 1024);
    for (const qsizetype piece :
         {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(65537), whole.size()}) {
        SCOPED_TRACE(piece);
        QVector<mdb::Column> columns;
        QVector<mdb::Row> rows;
        mdb::AnswerReading reading([&](const QString&, const QVector<mdb::Column>& c) { columns = c; },
                                   [&](mdb::Row& row) { rows.push_back(row); });
        for (qsizetype at = 0; at < whole.size(); at += piece) {
            ASSERT_TRUE(reading.Take(whole.constData() + at, std::min(piece, whole.size() - at)));
            EXPECT_EQ(reading.Complete(), at + piece >= whole.size());
        }
        EXPECT_EQ(reading.Kind(), mdb::ReaderAnswer::Kind::Table);
        EXPECT_EQ(columns.size(), t.columns.size());
        EXPECT_EQ(rows, t.rows);
    }

    QByteArray stopped;
    mdb::TableAnswerWriter out(t.name, t.columns, [&](const char* bytes, size_t size) {
        stopped.append(bytes, qsizetype(size));
        return true;
    });
    for (const mdb::Row& row : t.rows)
        out.AddRow(row);
    out.Refuse("out of memory");
    mdb::ReaderAnswer a;
    ASSERT_TRUE(mdb::ReadReaderAnswer(stopped, &a));
    EXPECT_EQ(a.kind, mdb::ReaderAnswer::Kind::Refusal);
    EXPECT_EQ(a.refusal, "out of memory");
    EXPECT_TRUE(a.table.rows.isEmpty());
}

TEST(ReaderAnswer, CutFlippedOrBoastfulAnswersAreRefused) {
    const QByteArray whole = mdb::TableAnswer(EveryKindOfValue());
    mdb::ReaderAnswer a;
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(mdb::ReadReaderAnswer(whole.left(n), &a)) << "cut at " << n;
    EXPECT_FALSE(mdb::ReadReaderAnswer(whole + '\0', &a));
    // Flipped bits may still make an answer; reading one must stay within its bytes (the sanitizers watch).
    std::mt19937 random(5);
    std::uniform_int_distribution<qsizetype> at(0, whole.size() - 1);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = whole;
        for (int k = 0; k < 1 + i % 4; ++k)
            bytes[at(random)] ^= static_cast<char>(1 << (random() % 8));
        if (mdb::ReadReaderAnswer(bytes, &a) && a.kind == mdb::ReaderAnswer::Kind::Table) {
            for (const mdb::Row& row : a.table.rows)
                ASSERT_EQ(row.size(), a.table.columns.size());
        }
    }
    // Counts far beyond the bytes that follow are refused before anything is allocated for them.
    QByteArray boast = mdb::TablesAnswer({});
    boast.chop(4);
    EXPECT_FALSE(mdb::ReadReaderAnswer(boast + QByteArray("\xff\xff\xff\xff", 4), &a));
    mdb::Table wide;
    wide.name = "t";
    wide.columns = {{"c", mdb::Type::Text, "Text (1)", 0}};
    QByteArray rows = mdb::TableAnswer(wide);
    rows.chop(4);
    EXPECT_FALSE(mdb::ReadReaderAnswer(rows + QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(64, '\0'), &a));
}

// The commands a serving reader reads: a table's name is data of the length its line gives, so that no name
// makes a second command; a command not yet whole waits for its rest, and bytes that cannot start one are
// refused, however they go on.
TEST(ReaderCommand, NamesAreDataAndWhatIsNoCommandIsRefused) {
    for (const QString& name : {QStringLiteral("Table1"), QStringLiteral("x\ntables"),
                                QStringLiteral("it's \"a\" name\n"), QStringLiteral("Räume ²"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = mdb::TableCommand(name) + mdb::TablesCommand();
        mdb::ReaderCommand c;
        const qsizetype used = mdb::ReadReaderCommand(bytes.constData(), bytes.size(), &c);
        ASSERT_EQ(used, mdb::TableCommand(name).size());
        EXPECT_EQ(c.kind, mdb::ReaderCommand::Kind::Table);
        EXPECT_EQ(c.table, name);
        for (qsizetype cut = 0; cut < used; ++cut)
            EXPECT_EQ(mdb::ReadReaderCommand(bytes.constData(), cut, &c), 0) << "cut at " << cut;
        ASSERT_EQ(mdb::ReadReaderCommand(bytes.constData() + used, bytes.size() - used, &c),
                  mdb::TablesCommand().size());
        EXPECT_EQ(c.kind, mdb::ReaderCommand::Kind::Tables);
    }
    const QByteArray refused[] = {
        "table\n",       "Tables\n",          "table 3 \nabc",    "table -1\n",
        "table 03\nabc", "table x\n",         "table 65537\n",    "table 9999999999999999999\n",
        "tables please", "drop everything\n", QByteArray(64, 'x')};
    for (const QByteArray& bytes : refused) {
        mdb::ReaderCommand c;
        EXPECT_EQ(mdb::ReadReaderCommand(bytes.constData(), bytes.size(), &c), -1) << bytes.toStdString();
    }
    const QByteArray longest = "table 65536\n" + QByteArray(65536, 'n');
    mdb::ReaderCommand c;
    EXPECT_EQ(mdb::ReadReaderCommand(longest.constData(), longest.size(), &c), longest.size());
}

} // namespace
