// The older databases as the program reads them: every sample opened and every table read through the reader
// program (a process of its own for the list and for each table), beside its floor, the mdbtools command-line
// export of the same tables (mdb-tables for the list, one mdb-export for each table), which knows nothing of
// our reader. Both sides start a process per read, so the difference is our reader's own work. Besides, the
// reads through libmdb in this process show what the processes cost. The sides take turns for at least
// seven rounds; the medians decide, and only when every side read the same number of rows.
// Usage: bench_mdb [repeats of the reads within a round, default 3] [rounds, default 7]

#include "platform/mdb/Mdb.h"
#include "platform/mdb/reader/LibmdbFile.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Opener = std::function<std::unique_ptr<mdb::Database>(const QString&, QString*)>;

// Opens every sample and reads each of its tables; the number of rows read, or -1 when one failed.
qint64 ReadSamples(const QStringList& files, const Opener& open, int* runs) {
    qint64 rows = 0;
    for (const QString& file : files) {
        QString why;
        const std::unique_ptr<mdb::Database> db = open(file, &why);
        ++*runs;
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return -1;
        }
        for (const QString& name : db->Tables()) {
            mdb::Table t;
            ++*runs;
            if (!db->ReadTable(name, &t, &why)) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                return -1;
            }
            rows += t.rows.size();
        }
    }
    return rows;
}

// The standard output of one mdbtools command, or the end of the benchmark.
QByteArray Run(const char* program, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(program), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        bench::Die(QStringLiteral("%1 %2 failed").arg(program, args.join(u' ')));
    return p.readAllStandardOutput();
}

// The floor: each sample's user tables listed by mdb-tables and exported by mdb-export, rows ended by a
// record separator so that line breaks inside texts do not count, and binary fields written in hex so that
// none of their bytes is taken for one; the number of rows read.
qint64 ExportSamples(const QStringList& files, int* runs) {
    qint64 rows = 0;
    for (const QString& file : files) {
        ++*runs;
        const QByteArray list = Run("mdb-tables", {"-1", file});
        for (const QByteArray& name : list.split('\n')) {
            if (name.isEmpty()) continue;
            ++*runs;
            rows += Run("mdb-export", {"-H", "-b", "hex", "-R", "\x1e", file, QString::fromUtf8(name)})
                        .count('\x1e');
        }
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);
    QStringList files;
    for (const QString& name : QDir(DV_JET_SAMPLES).entryList({"*.mdb"}, QDir::Files, QDir::Name))
        files << QDir(DV_JET_SAMPLES).filePath(name);

    qint64 rows = 0, floorRows = 0, inProcessRows = 0;
    int runs = 0, floorRuns = 0, inProcessRuns = 0;
    QElapsedTimer t;
    t.start();
    auto timed = [&](auto&& reads) {
        t.restart();
        for (int i = 0; i < repeats; ++i)
            if (reads() < 0) std::exit(1);
        return bench::Since(t) / repeats;
    };
    std::vector<double> inProcess;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            const double ms =
                timed([&] { return runs = 0, rows = ReadSamples(files, mdb::OpenJetFile, &runs); });
            inProcess.push_back(timed([&] {
                inProcessRuns = 0;
                return inProcessRows = ReadSamples(files, mdb::OpenLibmdbFile, &inProcessRuns);
            }));
            return ms;
        },
        [&] { return timed([&] { return floorRuns = 0, floorRows = ExportSamples(files, &floorRuns); }); });
    std::printf("%lld samples, %d reads (opens and tables), %lld rows; mdb-export %d reads, %lld rows\n",
                static_cast<long long>(files.size()), runs, static_cast<long long>(rows), floorRuns,
                static_cast<long long>(floorRows));
    std::printf("libmdb in this process, no reader program: median %.1f ms, fastest %.1f ms\n",
                bench::Median(inProcess), bench::Fastest(inProcess));
    // The sides compare only when each read every row.
    if (rows != inProcessRows || rows != floorRows) bench::Die("the sides read different numbers of rows");
    bench::PrintRatio(times, "through the reader program", "mdbtools command-line export (floor)", 1.5);
    return 0;
}
