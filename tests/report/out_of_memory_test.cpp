// The commands a user starts, run by the test driver with the whole process's address space limited, stepped
// from where the driver cannot start to above where the command needs: the bill's open and its print to PDF,
// the price book's open, the resource analysis and the Excel import. Each run ends its command or says the
// shortage in the program's words, exits normally, and leaves its files as they were; run again with memory,
// the command works.
#include "../rates/RatesFixture.h"
#include "DvtoolRunner.h"
#include "ExcelImportFixture.h"
#include "ReportFixture.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

namespace {

using reportfx::StandardA4Project;
using testsupport::DvtoolResult;

// Enough items (resources, rate lines, rows) that each command needs more than the driver's own start-up,
// which (its fonts read whole) takes most of what the driver needs for a small file.
constexpr int kItems = 20000;

// The words of a shortage, whatever step it met: what was running when it ran out, or empty when not said.
QString ShortageSaidWhile(const QString& err) {
    static const QRegularExpression words(
        QStringLiteral("Dunvary ran out of memory while ([^\\n]*); the file is as it was\\. Close other "
                       "programs or windows and try again\\."));
    const QRegularExpressionMatch m = words.match(err);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether the toolkit could not set itself up before any command began: no platform to run on, or the font
// library's configuration read short (it then goes on with what it read, or ends the process). Near the
// lowest limit at which the driver starts, a few limits above it can still fail so.
bool NotStarted(const DvtoolResult& r) {
    return r.err.contains("no Qt platform plugin could be initialized") || r.err.contains("Fontconfig");
}

// The driver run with its address space limited to `megabytes`; the exit code, or -1 when it did not end
// normally (a signal, an abort).
DvtoolResult RunLimited(const QStringList& args, const QString& folder, qint64 megabytes) {
    return testsupport::RunDvtool(args, folder, {}, {}, megabytes << 20);
}

// The file as the engine reads it without the program: its own verdict, then each of `tables` with its
// rows' count and a digest of every row, "ok tblMainData 20000 <digest>".
QString Content(const QString& path, const QStringList& tables) {
    sqlite3* db = nullptr;
    QStringList said;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    const auto each = [db](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                row(st);
        sqlite3_finalize(st);
    };
    const auto text = [](sqlite3_stmt* st, int c) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                          sqlite3_column_bytes(st, c));
    };
    each(QStringLiteral("PRAGMA integrity_check"), [&](sqlite3_stmt* st) { said << text(st, 0); });
    for (const QString& table : tables) {
        QCryptographicHash digest(QCryptographicHash::Sha1);
        int rows = 0;
        each("SELECT * FROM [" + table + "] ORDER BY rowid", [&](sqlite3_stmt* st) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                digest.addData(QByteArray::number(sqlite3_column_type(st, c)) + ':' + text(st, c) + '|');
        });
        said << table << QString::number(rows) << digest.result().toHex().left(12);
    }
    sqlite3_close(db);
    return said.join(' ');
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// What a run under a limit gave: `ran` when the command ended as it does with memory.
using StepCheck = std::function<void(qint64 megabytes, bool ran)>;

class OutOfMemoryRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = StandardA4Project(dir, bill, templ);
        ASSERT_FALSE(config.isEmpty());
        Sql(bill, QString("INSERT INTO tblMainData ([Primary Code], [Level], Description, Quantity, Units, "
                          "[Net Rate], NetRateVal) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                          "FROM n WHERE i < %1) SELECT printf('A%05d', i), 4, 'Excavate trench for "
                          "foundation ' || i, i % 97 + 1, 'm3', '12.50', 12.5 FROM n")
                      .arg(kItems));
        ASSERT_EQ(Content(bill, {}), "ok");
    }

    void Sql(const QString& file, const QString& statement) {
        const DvtoolResult made = testsupport::RunDvtool({"sql", file, statement}, dir.path());
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // Whether the driver starts whole under `megabytes`.
    bool Starts(qint64 megabytes) {
        const DvtoolResult r = RunLimited({"version"}, dir.path(), megabytes);
        return r.exitCode == 0 && !NotStarted(r);
    }

    // Runs `args` under each limit from just above the lowest at which the driver starts (below it the
    // toolkit cannot even set itself up) to `span` megabytes above, in steps of 2, `check` after each run;
    // then once more with memory, which must give what the first run with memory gave. Returns what each
    // shortage said was running.
    QStringList Sweep(const QStringList& args, qint64 span, const StepCheck& check) {
        const DvtoolResult free = RunLimited(args, dir.path(), 1 << 20);
        EXPECT_EQ(free.exitCode, 0) << free.err.toStdString();
        check(0, true);
        qint64 low = 16, floor = 1024; // low cannot start, floor starts
        EXPECT_TRUE(Starts(floor));
        while (floor - low > 1) {
            const qint64 mid = (low + floor) / 2;
            (Starts(mid) ? floor : low) = mid;
        }
        QStringList said;
        for (qint64 mb = floor + 2; mb <= floor + span; mb += 2) {
            const DvtoolResult r = RunLimited(args, dir.path(), mb);
            if (NotStarted(r)) {
                check(mb, false);
                continue;
            }
            const QString all = r.out + r.err;
            EXPECT_NE(r.exitCode, -1)
                << mb << " MB: the driver did not exit normally: " << r.err.toStdString();
            EXPECT_FALSE(all.contains("terminate called") || all.contains("Quit?") || all.contains("damaged"))
                << mb << " MB: " << r.err.toStdString();
            const QString doing = ShortageSaidWhile(all);
            // A command that said the shortage never exits as done.
            EXPECT_TRUE(r.exitCode != 0 || doing.isEmpty()) << mb << " MB: " << all.toStdString();
            if (r.exitCode != 0) {
                EXPECT_TRUE(!doing.isEmpty() || r.err.contains("not enough memory"))
                    << mb << " MB: not said in words: " << r.err.toStdString();
                said << (doing.isEmpty() ? QStringLiteral("checking") : doing);
            }
            check(mb, r.exitCode == 0);
        }
        const DvtoolResult again = RunLimited(args, dir.path(), 1 << 20);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(again.out, free.out);
        return said;
    }

    // A sweep whose command leaves `tables` of `file` as they were, whether it ran or ran short.
    QStringList SweepKeeping(const QStringList& args, const QString& file, const QStringList& tables,
                             qint64 span = 20) {
        const QString before = Content(file, tables);
        return Sweep(args, span,
                     [&](qint64 mb, bool) { EXPECT_EQ(Content(file, tables), before) << mb << " MB"; });
    }

    testsupport::TempDir dir;
    QString bill = dir.file("big.dvp");
    QString templ = dir.file("Standard A4.dvt");
    QString config;
};

TEST_F(OutOfMemoryRun, TheOpenSaysTheShortageInWordsAndLeavesTheBillWhole) {
    const QStringList said = SweepKeeping({"open-bill", bill, config}, bill, {"tblMainData"});
    EXPECT_FALSE(said.isEmpty()) << "no limit ran short: the sweep tested nothing";
}

TEST_F(OutOfMemoryRun, ThePrintToPdfSaysTheShortageInWordsAndLeavesTheBillWhole) {
    const QString pdf = dir.file("big.pdf");
    const QStringList said = SweepKeeping({"report", bill, templ, config, "txtSectionText=1",
                                           "cboOutputOption=Preview + PDF File", "file=" + pdf},
                                          bill, {"tblMainData"});
    EXPECT_FALSE(said.isEmpty()) << "no limit ran short: the sweep tested nothing";
}

TEST_F(OutOfMemoryRun, ThePriceBookOpenSaysTheShortageInWordsAndLeavesTheBookAsItWas) {
    const QString book = ratesfx::NewPriceBook(dir.file("book.dvr"));
    // The open reads the book's composites whole: 40,000 of them need more than the driver's start-up.
    Sql(book,
        QString("INSERT INTO tblComposites (Cat1, Cat2, Cat3, Description, Units, SupplyCost, CostCode) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT "
                "'Cat ' || (i % 7), 'Sub ' || (i % 13), 'Kind ' || (i % 5), 'Composite ' || i || ' ' || "
                "hex(zeroblob(100)), 'nr', i % 50 + 0.25, printf('C%05d', i) FROM n")
            .arg(2 * kItems));
    const QStringList said = SweepKeeping({"browse", book, "resources"}, book,
                                          {"tblResources", "tblComposites", "tblCompBuild"}, 30);
    EXPECT_TRUE(said.contains("opening the price book")) << said.join(", ").toStdString();
}

TEST_F(OutOfMemoryRun, TheAnalysisSaysTheShortageInWordsAndLeavesTheBillAsItWas) {
    Sql(bill,
        "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, ReqQuantity, Units, BuyRate, "
        "SupplyQuant, Waste, Adjust, Discount, Profits, MCD, CostCode, Composite) SELECT ItemID, "
        "ItemID % 300, 'Labour', 'Gang ' || (ItemID % 9), 'General', 'Labourer ' || (ItemID % 300), 1.5, "
        "'hr', 14.5, 1, 0, 0, 0, 0, 0, 'L1', 0 FROM tblMainData");
    const QStringList said =
        SweepKeeping({"resanalysis", bill, "summary"}, bill, {"tblMainData", "tblRates"});
    EXPECT_TRUE(said.contains("analysing the bill's resources")) << said.join(", ").toStdString();
}

// The import of a workbook of 20,000 rows: a project whole or none at all, nothing left beside it, and the
// workbook never written.
TEST_F(OutOfMemoryRun, TheExcelImportMakesTheWholeProjectOrNoneAndLeavesTheWorkbook) {
    const QString book = dir.file("bill.xlsx"), project = dir.file("imported.dvp");
    excelfx::MakeBook(book, [](excel::Worksheet& s) { excelfx::BillSheet(s, kItems + 1); });
    const QByteArray bookBytes = Bytes(book);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QString whole; // the project the import made with memory
    const QStringList said =
        Sweep({"import-excel", book, project, "config=" + config}, 56, [&](qint64 mb, bool ran) {
            EXPECT_EQ(Bytes(book), bookBytes) << mb << " MB";
            if (ran) {
                const QString made = Content(project, {"tblMainData"});
                if (whole.isEmpty()) whole = made;
                EXPECT_EQ(made, whole) << mb << " MB";
                EXPECT_TRUE(QFile::remove(project));
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files)
                << mb << " MB: a project left half-made";
        });
    EXPECT_TRUE(said.contains("importing the workbook " + book)) << said.join(", ").toStdString();
}

} // namespace
