// The older databases as the program reads them: every sample opened and every table read through the reader
// program (a process of its own for the list and for each table), beside its floor, the same reads through
// libmdb in this process. The difference is the price of keeping a damaged file away from the program: a
// few process starts, paid once per table a conversion reads. Each is the best of five rounds.
// Usage: bench_mdb [rounds of reads within a round, default 3]

#include "platform/mdb/Mdb.h"
#include "platform/mdb/reader/LibmdbFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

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

double BestMs(const QStringList& files, const Opener& open, int repeats, qint64* rows, int* runs) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < repeats; ++i) {
            *runs = 0;
            *rows = ReadSamples(files, open, runs);
            if (*rows < 0) std::exit(1);
        }
        best = std::min(best, double(t.nsecsElapsed()) / 1e6 / repeats);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);
    QStringList files;
    for (const QString& name : QDir(DV_JET_SAMPLES).entryList({"*.mdb"}, QDir::Files, QDir::Name))
        files << QDir(DV_JET_SAMPLES).filePath(name);

    qint64 rows = 0, floorRows = 0;
    int runs = 0, floorRuns = 0;
    const double ms = BestMs(files, mdb::OpenJetFile, repeats, &rows, &runs);
    const double floorMs = BestMs(files, mdb::OpenLibmdbFile, repeats, &floorRows, &floorRuns);
    std::printf("%lld samples, %d reads (opens and tables), %lld rows\n",
                static_cast<long long>(files.size()), runs, static_cast<long long>(rows));
    std::printf("through the reader program %8.1f ms   floor (libmdb in this process) %7.1f ms   %5.2f x\n",
                ms, floorMs, ms / floorMs);
    std::printf("  the reader's price per read: %.1f ms\n", (ms - floorMs) / runs);
    return rows == floorRows ? 0 : 1;
}
