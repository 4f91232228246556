// The older databases as the program reads them, at the size of a large older project: two public samples
// (Jet 4 and Jet 3) copied into a temporary folder with their Table1 grown to 20,000 rows each by our own
// generator (support/JetGrow.h), made once before the rounds. Each file is opened and every table read
// through the reader program (a process of its own for the list and for each table), beside its floor, the
// mdbtools command-line export of the same tables (mdb-tables for the list, one mdb-export for each table),
// which knows nothing of our reader. Both sides start a process per read, so the difference is our reader's
// own work (libmdb's decoding, the typed values, the answer and its reading back). Besides, the reads through
// libmdb in this process show what the processes cost. The other samples are left out: with a few rows each
// they would add only process starts, the same on both sides, and hide the reader's work in them. Before the
// rounds, every value our reader reads from a grown table is checked against what the generator wrote and
// against mdb-export's text of it. The sides take turns for at least seven rounds; the medians decide, and
// only when every side read the same number of rows. Usage: bench_mdb [repeats of the reads within a round,
// default 3] [rounds, default 7] [rows, default 20000]

#include "platform/mdb/Mdb.h"
#include "platform/mdb/reader/LibmdbFile.h"
#include "support/BenchSupport.h"
#include "support/JetGrow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Opener = std::function<std::unique_ptr<mdb::Database>(const QString&, QString*)>;

// Opens every file and reads each of its tables; the number of rows read, or -1 when one failed.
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

[[noreturn]] void DieOnValue(const QString& file, qsizetype row, const mdb::Column& c, const QVariant& read,
                             const char* other, const QVariant& its) {
    bench::Die(QStringLiteral("%1, row %2, column %3: the reader read [%4], %5 [%6]")
                   .arg(file)
                   .arg(row + 1)
                   .arg(c.name, read.toString(), QLatin1String(other), its.toString()));
}

// mdb-export's text of one value, as the value it stands for (an empty field as Null).
QVariant ExportedValue(const mdb::Column& c, const QByteArray& field) {
    if (field.isEmpty()) return QVariant();
    switch (c.type) {
    case mdb::Type::Text:
    case mdb::Type::Memo:
        return QString::fromUtf8(field);
    case mdb::Type::Boolean:
        return field == "1";
    case mdb::Type::DateTime: {
        QDateTime when =
            QDateTime::fromString(QString::fromLatin1(field), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        when.setTimeSpec(Qt::UTC);
        return when;
    }
    default:
        return field.toDouble();
    }
}

// Every value the reader program reads from the grown table agrees with what the generator wrote and with
// mdb-export's text of it; the benchmark stops at the first that does not.
void CheckValues(const QString& file, const QString& table, const jetgrow::Growth& grown) {
    QString why;
    const std::unique_ptr<mdb::Database> db = mdb::OpenJetFile(file, &why);
    mdb::Table t;
    if (!db || !db->ReadTable(table, &t, &why)) bench::Die(why);
    if (t.rows.size() != grown.rowsBefore + grown.added.size())
        bench::Die(QStringLiteral("%1: the reader read %2 rows of %3")
                       .arg(file)
                       .arg(t.rows.size())
                       .arg(grown.rowsBefore + grown.added.size()));
    for (qsizetype r = 0; r < grown.added.size(); ++r)
        for (qsizetype c = 0; c < t.columns.size(); ++c)
            if (!jetgrow::SameValue(grown.added[r][c], t.rows[grown.rowsBefore + r][c]))
                DieOnValue(file, grown.rowsBefore + r, t.columns[c], t.rows[grown.rowsBefore + r][c],
                           "the generator wrote", grown.added[r][c]);
    const QList<QByteArray> lines =
        Run("mdb-export", {"-H", "-Q", "-d", "\x1f", "-R", "\x1e", "-T", "%Y-%m-%d %H:%M:%S", file, table})
            .split('\x1e');
    if (lines.size() != t.rows.size() + 1) bench::Die("mdb-export read another number of rows of " + file);
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const QList<QByteArray> fields = lines[r].split('\x1f');
        if (fields.size() != t.columns.size()) bench::Die("mdb-export wrote another number of columns");
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            const QVariant exported = ExportedValue(t.columns[c], fields[c]);
            if (!jetgrow::SameValue(t.rows[r][c], exported))
                DieOnValue(file, r, t.columns[c], t.rows[r][c], "mdb-export wrote", exported);
        }
    }
}

// The floor: each file's user tables listed by mdb-tables and exported by mdb-export, rows ended by a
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

// The samples grown, in `folder`: their paths, and each grown table checked value by value.
QStringList GrowSamples(const QString& folder, int rows) {
    QStringList files;
    for (const char* name : {"delColTestV2000.mdb", "testV1997.mdb"}) {
        const QString copy = QDir(folder).filePath(QLatin1String(name));
        if (!QFile::copy(QDir(DV_JET_SAMPLES).filePath(QLatin1String(name)), copy) ||
            !QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            bench::Die("cannot copy " + QLatin1String(name) + " to " + folder);
        jetgrow::Growth grown;
        QString why;
        if (!jetgrow::GrowTable(copy, QStringLiteral("Table1"), rows, &grown, &why))
            bench::Die("cannot grow " + copy + ": " + why);
        std::printf("%s Table1: %d rows, %d data pages appended%s, %.1f MB\n", name,
                    grown.rowsBefore + int(grown.added.size()), grown.dataPages,
                    grown.referenceMap ? " (owned pages in map pages)" : "",
                    double(grown.fileBytes) / (1 << 20));
        CheckValues(copy, QStringLiteral("Table1"), grown);
        files << copy;
    }
    return files;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);
    const int grownRows = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;
    QTemporaryDir folder;
    if (!folder.isValid()) bench::Die("no temporary folder");
    const QStringList files = GrowSamples(folder.path(), grownRows);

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
    std::printf("%lld files, %d reads (opens and tables), %lld rows; mdb-export %d reads, %lld rows\n",
                static_cast<long long>(files.size()), runs, static_cast<long long>(rows), floorRuns,
                static_cast<long long>(floorRows));
    std::printf("libmdb in this process, no reader program: median %.1f ms, fastest %.1f ms\n",
                bench::Median(inProcess), bench::Fastest(inProcess));
    // The sides compare only when each read every row.
    if (rows != inProcessRows || rows != floorRows) bench::Die("the sides read different numbers of rows");
    bench::PrintRatio(times, "through the reader program", "mdbtools command-line export (floor)", 1.5);
    return 0;
}
