// The older databases as the program reads them, at the size of a large older project: two public samples
// (Jet 4 and Jet 3) copied into a temporary folder with their Table1 grown (20,000 rows by default) by our
// own generator (support/JetGrow.h), made once before the rounds. Each file is opened and every table read
// through the reader program (one process a file, which lists it and reads each table asked for), its rows
// taken as they come, beside its floor, the mdbtools command-line export of the same tables (mdb-tables for
// the list, one mdb-export for each table, its output taken as it comes), which knows nothing of our reader.
// The floor starts a process per read and our side one a file, so the difference is our reader's own work
// (libmdb's decoding, the typed values, the answer and its reading back) less the starts it saves. Besides,
// the reads through libmdb in one process show what the processes cost, and the reads into whole tables (as a
// conversion holds them) what holding them costs. The other samples are left out: with a few rows each they
// would add mostly process starts and hide the reader's work in them. Before the rounds, every value our
// reader reads from a grown table is checked against what the generator wrote and against mdb-export's text
// of it.
//
// Each side runs in a process of its own, forked for the round from this small one, so that its peak
// resident memory is its own: the program's side is that process and the reader programs it starts, the
// floor's that process and mdbtools' commands (the largest of each, added, as they run at once). The sides
// take turns for at least seven rounds; the medians decide, and only when every side read the same number of
// rows. Prints the memory ratio (program over floor, medians) and last the time ratio.
// Usage: bench_mdb [repeats of the reads within a round, default 3] [rounds, default 7] [rows, default 20000]

#include "platform/mdb/Mdb.h"
#include "platform/mdb/reader/LibmdbFile.h"
#include "support/BenchSupport.h"
#include "support/JetGrow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using Opener = std::function<std::unique_ptr<mdb::Database>(const QString&, QString*)>;

const char* const kSamples[] = {"delColTestV2000.mdb", "testV1997.mdb"};

// Opens every file and reads each of its tables, each row taken as it comes (`whole`: each table held whole
// instead); the number of rows read, or -1 when one failed.
qint64 ReadSamples(const QStringList& files, const Opener& open, bool whole, int* runs) {
    qint64 rows = 0;
    const auto failed = [](const QString& why) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return -1;
    };
    for (const QString& file : files) {
        QString why;
        const std::unique_ptr<mdb::Database> db = open(file, &why);
        ++*runs;
        if (!db) return failed(why);
        for (const QString& name : db->Tables()) {
            ++*runs;
            mdb::Table t;
            if (whole ? !db->ReadTable(name, &t, &why)
                      : !db->ReadRows(
                            name, [](const QVector<mdb::Column>&) {}, [&](const mdb::Row&) { ++rows; }, &why))
                return failed(why);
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

// How many times one mdbtools command writes `mark`, its output taken as it comes; or the end of the
// benchmark.
qint64 CountInOutput(const char* program, const QStringList& args, char mark) {
    QProcess p;
    p.start(QString::fromLatin1(program), args);
    qint64 marks = 0;
    char chunk[64 * 1024];
    while (p.waitForReadyRead(60000) || p.bytesAvailable() > 0)
        for (qint64 n; (n = p.read(chunk, sizeof chunk)) > 0;)
            marks += std::count(chunk, chunk + n, mark);
    if ((p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        bench::Die(QStringLiteral("%1 %2 failed").arg(program, args.join(u' ')));
    return marks;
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
            rows += CountInOutput("mdb-export",
                                  {"-H", "-b", "hex", "-R", "\x1e", file, QString::fromUtf8(name)}, '\x1e');
        }
    }
    return rows;
}

QStringList SamplePaths(const QString& folder) {
    QStringList files;
    for (const char* name : kSamples)
        files << QDir(folder).filePath(QLatin1String(name));
    return files;
}

// The samples grown in `folder`, each grown table checked value by value.
void GrowSamples(const QString& folder, int rows) {
    for (const char* name : kSamples) {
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
    }
}

// What a side's process did: its milliseconds a read of the samples, the rows and processes of a read, and
// the peak resident memory of the process and of the largest process it started (MiB).
struct SideResult {
    double ms = -1;
    qint64 rows = 0;
    int runs = 0;
    double ownMiB = 0, startedMiB = 0;
    double PeakMiB() const { return ownMiB + startedMiB; }
};

// Runs `side` (which returns the rows of a read and counts its processes) `repeats` times in a process of its
// own, forked from this one.
SideResult InChild(int repeats, const std::function<qint64(int* runs)>& side) {
    int fds[2];
    if (pipe(fds) != 0) bench::Die("no pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) bench::Die("cannot fork");
    if (pid == 0) {
        ::close(fds[0]);
        int argc = 1;
        char name[] = "bench_mdb";
        char* argv[] = {name, nullptr};
        const QCoreApplication app(argc, argv);
        SideResult r;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < repeats; ++i) {
            r.runs = 0;
            if ((r.rows = side(&r.runs)) < 0) _exit(1);
        }
        r.ms = bench::Since(t) / repeats;
        rusage own{}, started{};
        getrusage(RUSAGE_SELF, &own);
        getrusage(RUSAGE_CHILDREN, &started);
        r.ownMiB = double(own.ru_maxrss) / 1024;
        r.startedMiB = double(started.ru_maxrss) / 1024;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(2);
        std::fflush(nullptr);
        _exit(0);
    }
    ::close(fds[1]);
    SideResult r;
    if (read(fds[0], &r, sizeof r) != sizeof r) r.ms = -1;
    ::close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.ms < 0)
        bench::Die("a side failed");
    return r;
}

struct Side {
    std::vector<double> ms, peakMiB, ownMiB, startedMiB;
    SideResult last;
    double Add(const SideResult& r) {
        ms.push_back(r.ms);
        peakMiB.push_back(r.PeakMiB());
        ownMiB.push_back(r.ownMiB);
        startedMiB.push_back(r.startedMiB);
        last = r;
        return r.ms;
    }
    void PrintMemory(const char* what, const char* started) const {
        std::printf("%-50s peak %6.1f MiB (this process %.1f, %s %.1f)\n", what, bench::Median(peakMiB),
                    bench::Median(ownMiB), started, bench::Median(startedMiB));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    const int grownRows = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);
    char folderName[] = "/tmp/bench_mdb-XXXXXX";
    if (!mkdtemp(folderName)) bench::Die("no temporary folder");
    const QString folder = QString::fromLocal8Bit(folderName);
    const QStringList files = SamplePaths(folder);
    // Made and checked in a process of their own, so that this one stays small: the sides' processes start
    // from it.
    InChild(1, [&](int*) {
        GrowSamples(folder, grownRows);
        return qint64(0);
    });

    Side program, floor, inProcess, whole;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            const double ms = program.Add(InChild(
                repeats, [&](int* runs) { return ReadSamples(files, mdb::OpenJetFile, false, runs); }));
            inProcess.Add(InChild(
                repeats, [&](int* runs) { return ReadSamples(files, mdb::OpenLibmdbFile, false, runs); }));
            whole.Add(InChild(repeats,
                              [&](int* runs) { return ReadSamples(files, mdb::OpenJetFile, true, runs); }));
            return ms;
        },
        [&] { return floor.Add(InChild(repeats, [&](int* runs) { return ExportSamples(files, runs); })); });
    QDir(folder).removeRecursively();

    std::printf("%d rows a grown table; %lld files, %d reads (opens and tables), %lld rows; mdb-export %d "
                "reads, %lld rows\n",
                grownRows, static_cast<long long>(files.size()), program.last.runs,
                static_cast<long long>(program.last.rows), floor.last.runs,
                static_cast<long long>(floor.last.rows));
    std::printf("libmdb in one process, no reader program:          median %9.2f ms, fastest %9.2f ms\n",
                bench::Median(inProcess.ms), bench::Fastest(inProcess.ms));
    std::printf("through the reader program into whole tables:     median %9.2f ms, fastest %9.2f ms\n",
                bench::Median(whole.ms), bench::Fastest(whole.ms));
    program.PrintMemory("through the reader program", "reader");
    // (A process started counts the size of the one that started it, while it is its copy: the readers of
    // this side count the tables held.)
    std::printf("%-50s peak %6.1f MiB in this process\n", "through the reader program into whole tables",
                bench::Median(whole.ownMiB));
    std::printf("%-50s peak %6.1f MiB\n", "libmdb in one process", bench::Median(inProcess.ownMiB));
    floor.PrintMemory("mdbtools command-line export", "mdbtools");
    // The sides compare only when each read every row.
    const qint64 rows = program.last.rows;
    if (rows != inProcess.last.rows || rows != whole.last.rows || rows != floor.last.rows)
        bench::Die("the sides read different numbers of rows");
    char extra[64];
    std::snprintf(extra, sizeof extra, "memory ratio %.2f\n",
                  bench::Median(program.peakMiB) / bench::Median(floor.peakMiB));
    bench::PrintRatio(times, "through the reader program", "mdbtools command-line export (floor)", 1.5,
                      extra);
    return bench::TargetExit();
}
