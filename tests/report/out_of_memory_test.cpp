// A sound bill opened and printed to PDF by the test driver with the whole process's address space limited,
// stepped from where the driver cannot start to where it opens: each run opens, prints or says the shortage
// in the program's words, exits normally, and leaves the bill whole.
#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "TestSupport.h"

#include <sqlite3.h>

namespace {

using reportfx::StandardA4Project;
using testsupport::DvtoolResult;

// Enough items that the open and the print need more than the driver's own start-up, which (its fonts read
// whole) takes most of what the driver needs for a small bill.
constexpr int kItems = 20000;
// The words of a shortage, whatever step it met.
bool SaysShortage(const QString& err) {
    const qsizetype at = err.indexOf(QLatin1String("Dunvary ran out of memory while "));
    return at >= 0 &&
           err.indexOf(QLatin1String("; the file is as it was. Close other programs or windows and "
                                     "try again."),
                       at) > at;
}

// The driver run with its address space limited to `megabytes`; the exit code, or -1 when it did not end
// normally (a signal, an abort).
DvtoolResult RunLimited(const QStringList& args, const QString& folder, qint64 megabytes) {
    return testsupport::RunDvtool(args, folder, {}, {}, megabytes << 20);
}

// The file's own verdict and its items, read by the engine without the program: "ok 20000".
QString Whole(const QString& path) {
    sqlite3* db = nullptr;
    QString said = QStringLiteral("cannot open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList answers;
        for (const char* sql : {"PRAGMA integrity_check", "SELECT count(*) FROM tblMainData"}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                answers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        said = answers.join(' ');
    }
    sqlite3_close(db);
    return said;
}

class OutOfMemoryRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = StandardA4Project(dir, bill, templ);
        ASSERT_FALSE(config.isEmpty());
        const DvtoolResult made = testsupport::RunDvtool(
            {"sql", bill,
             QString("INSERT INTO tblMainData ([Primary Code], [Level], Description, Quantity, Units, "
                     "[Net Rate], NetRateVal) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < %1) SELECT printf('A%05d', i), 4, 'Excavate trench for foundation ' || i, "
                     "i % 97 + 1, 'm3', '12.50', 12.5 FROM n")
                 .arg(kItems)},
            dir.path());
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        ASSERT_EQ(Whole(bill), QString("ok %1").arg(kItems));
    }

    // Whether the driver runs at all under `megabytes`.
    bool Starts(qint64 megabytes) { return RunLimited({"version"}, dir.path(), megabytes).exitCode == 0; }

    // Runs `args` under each limit from just above the lowest at which the driver starts (below it the
    // toolkit cannot even set itself up) to `span` megabytes above, in steps of 2; returns the limits at
    // which it said the shortage.
    QList<qint64> Sweep(const QStringList& args, qint64 span) {
        const DvtoolResult free = RunLimited(args, dir.path(), 1 << 20);
        EXPECT_EQ(free.exitCode, 0) << free.err.toStdString();
        qint64 low = 16, floor = 1024; // low cannot start, floor starts
        EXPECT_TRUE(Starts(floor));
        while (floor - low > 1) {
            const qint64 mid = (low + floor) / 2;
            (Starts(mid) ? floor : low) = mid;
        }
        QList<qint64> said;
        // The toolkit's own set-up may still run short just above the floor, before the command begins.
        for (qint64 mb = floor + 2; mb <= floor + span; mb += 2) {
            const DvtoolResult r = RunLimited(args, dir.path(), mb);
            const QString all = r.out + r.err;
            EXPECT_NE(r.exitCode, -1)
                << mb << " MB: the driver did not exit normally: " << r.err.toStdString();
            EXPECT_FALSE(all.contains("terminate called") || all.contains("Quit?") || all.contains("damaged"))
                << mb << " MB: " << r.err.toStdString();
            if (r.exitCode != 0) {
                EXPECT_TRUE(SaysShortage(r.err) || r.err.contains("not enough memory"))
                    << mb << " MB: not said in words: " << r.err.toStdString();
                said << mb;
            }
            EXPECT_EQ(Whole(bill), QString("ok %1").arg(kItems)) << mb << " MB";
        }
        return said;
    }

    testsupport::TempDir dir;
    QString bill = dir.file("big.dvp");
    QString templ = dir.file("Standard A4.dvt");
    QString config;
};

TEST_F(OutOfMemoryRun, TheOpenSaysTheShortageInWordsAndLeavesTheBillWhole) {
    const QList<qint64> said = Sweep({"open-bill", bill, config}, 20);
    EXPECT_FALSE(said.isEmpty()) << "no limit ran short: the sweep tested nothing";
}

TEST_F(OutOfMemoryRun, ThePrintToPdfSaysTheShortageInWordsAndLeavesTheBillWhole) {
    const QString pdf = dir.file("big.pdf");
    const QList<qint64> said = Sweep({"report", bill, templ, config, "txtSectionText=1",
                                      "cboOutputOption=Preview + PDF File", "file=" + pdf},
                                     20);
    EXPECT_FALSE(said.isEmpty()) << "no limit ran short: the sweep tested nothing";
}

} // namespace
