#pragma once
// What the benchmarks share: failing loudly, timing, a headless platform, and the plain SQLite read their
// floors are made of.

#include "platform/jet/Jet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace bench {

[[noreturn]] inline void Die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Runs one statement through the program's layer, or stops the benchmark with the statement and the error.
// Prepared statements of the plain SQLite floors: a failure ends the benchmark.
inline void Prepare(sqlite3* db, const char* sql, sqlite3_stmt** st) {
    if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
}

inline void Step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// Column `c` of the statement's row as text; empty for Null.
inline std::string ColumnText(sqlite3_stmt* st, int c) {
    const unsigned char* v = sqlite3_column_text(st, c);
    return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
}

// Every row of `sql` on the database at `path`, opened read-only, each made by `make(statement)`.
template <class Row, class Make>
std::vector<Row> ReadRows(const std::string& path, const char* sql, Make&& make) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die(QString::fromStdString("cannot open " + path));
    sqlite3_stmt* st = nullptr;
    Prepare(db, sql, &st);
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(make(st));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// What a plain SQLite floor replays to make a file of the same shape as one the program made: its definitions
// (tables before the indexes and triggers on them; SQLite's own and automatic ones are made by SQLite) and
// its tables, in the order made.
struct Shape {
    std::vector<std::string> definitions, tables;
};

inline Shape ShapeOf(const std::string& made) {
    const auto text = [](sqlite3_stmt* st) { return ColumnText(st, 0); };
    Shape s;
    s.definitions = ReadRows<std::string>(
        made,
        "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite|_%' ESCAPE '|' "
        "ORDER BY type <> 'table', rowid",
        text);
    s.tables = ReadRows<std::string>(
        made,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite|_%' ESCAPE '|' ORDER "
        "BY rowid",
        text);
    return s;
}

inline void RawExec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
        Die(QString::fromStdString(sql) + ": " + QString::fromUtf8(msg));
}

// Flushes the file or folder at `path` to the disk.
inline void FlushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) Die(QString::fromStdString("cannot flush " + path));
    ::close(fd);
}

// Writes on `db`, a file just made, as the program fills such a file: its commits do not wait for the disk.
inline void BeginNewFileWrites(sqlite3* db) {
    RawExec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY");
}

// Ends them as the program does: the usual settings back, the file at `path` and its folder flushed once.
inline void EndNewFileWrites(sqlite3* db, const std::string& path) {
    RawExec(db, "PRAGMA synchronous = FULL; PRAGMA journal_mode = DELETE");
    FlushToDisk(path);
    const size_t slash = path.rfind('/');
    FlushToDisk(slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1)));
}

// Makes the shape's definitions in one transaction on `db`, a new file.
inline void MakeShape(sqlite3* db, const Shape& shape) {
    RawExec(db, "BEGIN");
    for (const std::string& sql : shape.definitions)
        RawExec(db, sql);
    RawExec(db, "COMMIT");
}

// A name as a statement quotes it.
inline std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + '"';
}

// Makes at `path`, with plain SQLite, the file the program made at `made` (its shape taken before): the
// definitions in one transaction, then the rows copied in a second, written as the program writes a file it
// has just made. The plain way of making a new document, for the floors that start from one.
inline void MakeLike(const Shape& shape, const QString& made, const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("cannot make " + path);
    BeginNewFileWrites(db);
    MakeShape(db, shape);
    RawExec(db, "ATTACH '" + QString(made).replace('\'', QLatin1String("''")).toStdString() + "' AS src");
    RawExec(db, "BEGIN");
    for (const std::string& table : shape.tables)
        RawExec(db, "INSERT INTO main." + Quoted(table) + " SELECT * FROM src." + Quoted(table));
    RawExec(db, "COMMIT");
    RawExec(db, "DETACH src");
    EndNewFileWrites(db, QFile::encodeName(path).toStdString());
    sqlite3_close(db);
}

inline void BindText(sqlite3_stmt* st, int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Null as NULL, a text as text, anything else as a number.
inline void BindValue(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull())
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::QString)
        BindText(st, i, v.toString());
    else
        sqlite3_bind_double(st, i, v.toDouble());
}

inline void Exec(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params = {}) {
    if (con->Execute(sql, params) != 0) Die(sql + ": " + con->LastError().description);
}

// Milliseconds since `t` started.
inline double Since(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The processor time of every thread of this process so far, in milliseconds.
inline double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One side's stretch of work in milliseconds: on the clock, and in processor time of all the process's
// threads. A side that hands work to a second thread can take less time on the clock than its floor while
// doing more work: the processor time says so beside it.
struct Lap {
    double wall = 0, cpu = 0;
    Lap& operator+=(const Lap& other) {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

// Times a stretch of work both ways, from when it was made or restarted.
class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart() {
        cpu_ = ProcessCpuMs();
        wall_.start();
    }
    Lap Elapsed() const { return {Since(wall_), ProcessCpuMs() - cpu_}; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// The fewest rounds a comparison takes: with fewer, one round slowed by other work on the machine moves the
// median.
constexpr int kMinRounds = 7;

// The rounds asked for on the command line (argument `index`), never fewer than kMinRounds.
inline int RoundsArg(int argc, char* argv[], int index) {
    return std::max(kMinRounds, argc > index ? std::atoi(argv[index]) : kMinRounds);
}

// The times of the program's side and of its floor, one per round, in milliseconds; with their processor
// times where the sides measured them (Lap).
struct Timings {
    std::vector<double> program, floor;
    std::vector<double> programCpu, floorCpu;
    // Set where a side timed only part of its turn (it returned milliseconds, not a Lap): the processor
    // times are then of each side's whole turn, its setup included, and are shown but not judged.
    bool cpuOfWholeTurns = false;
    // The median of the rounds' ratios: each round compares the two sides under the same load.
    double Ratio() const { return RatioOf(program, floor); }
    bool HasCpu() const { return !programCpu.empty() && !floorCpu.empty(); }
    bool JudgesCpu() const { return HasCpu() && !cpuOfWholeTurns; }
    // The same for the processor time of all threads: a second thread that waits or works beside the first
    // shortens the time on the clock, not the work done.
    double CpuRatio() const { return RatioOf(programCpu, floorCpu); }
    // The verdict against `target` on the clock and, where measured, `cpuTarget` in processor time.
    bool Within(double target, double cpuTarget) const {
        return Ratio() <= target && (!JudgesCpu() || CpuRatio() <= cpuTarget);
    }
    bool Within(double target) const { return Within(target, target); }

private:
    static double RatioOf(const std::vector<double>& p, const std::vector<double>& f) {
        std::vector<double> ratios;
        for (size_t i = 0; i < p.size() && i < f.size(); ++i)
            ratios.push_back(p[i] / f[i]);
        return Median(ratios);
    }
};

// `rounds` rounds of both sides, which take turns at going first, so that neither always finds the caches
// and the heap the other has just warmed; each side returns its milliseconds, or its Lap. A side that returns
// milliseconds gets the processor time of its whole turn beside them, so that every benchmark shows whether a
// slow round was the machine's load or the program's work.
template <class Program, class Floor> Timings Alternate(int rounds, Program&& program, Floor&& floor) {
    Timings t;
    const auto keep = [&t](auto&& side, std::vector<double>& wall, std::vector<double>& cpu) {
        const double cpuBefore = ProcessCpuMs();
        const auto took = side();
        if constexpr (std::is_same_v<std::decay_t<decltype(took)>, Lap>) {
            wall.push_back(took.wall);
            cpu.push_back(took.cpu);
        } else {
            wall.push_back(took);
            cpu.push_back(ProcessCpuMs() - cpuBefore);
            t.cpuOfWholeTurns = true;
        }
    };
    for (int round = 0; round < std::max(rounds, kMinRounds); ++round) {
        if (round % 2 == 1) keep(floor, t.floor, t.floorCpu);
        keep(program, t.program, t.programCpu);
        if (round % 2 == 0) keep(floor, t.floor, t.floorCpu);
    }
    return t;
}

// Whether a verdict of this run said ABOVE: the run then exits with a failure (TargetExit).
inline bool& AnyAbove() {
    static bool above = false;
    return above;
}

// The word for one target's verdict; an ABOVE is kept for the run's exit status.
inline const char* Verdict(bool within) {
    if (!within) AnyAbove() = true;
    return within ? "within" : "ABOVE";
}

// Both sides' medians with their fastest rounds beside them, on the clock and in processor time of all
// threads; the verdict against `target` on the clock and `cpuTarget` in processor time; then `extra` lines,
// and last `ratio R`: the program over its floor, the median of the rounds' ratios, with the processor
// time's beside it.
inline void PrintRatio(const Timings& t, const char* program, const char* floor, double target,
                       double cpuTarget, const char* extra = "") {
    std::printf("%zu alternating rounds\n", t.program.size());
    std::printf("%-50s median %9.2f ms, fastest %9.2f ms\n", floor, Median(t.floor), Fastest(t.floor));
    std::printf("%-50s median %9.2f ms, fastest %9.2f ms\n", program, Median(t.program), Fastest(t.program));
    if (t.HasCpu()) {
        std::printf("processor time of all threads%s:\n",
                    t.cpuOfWholeTurns ? " (each side's whole turn, its setup included; not judged)" : "");
        std::printf("%-50s median %9.2f ms, fastest %9.2f ms\n", floor, Median(t.floorCpu),
                    Fastest(t.floorCpu));
        std::printf("%-50s median %9.2f ms, fastest %9.2f ms\n", program, Median(t.programCpu),
                    Fastest(t.programCpu));
    }
    std::printf("ratio of the medians %.3g, of the fastest rounds %.3g", Median(t.program) / Median(t.floor),
                Fastest(t.program) / Fastest(t.floor));
    if (t.HasCpu())
        std::printf("; in processor time %.3g and %.3g", Median(t.programCpu) / Median(t.floorCpu),
                    Fastest(t.programCpu) / Fastest(t.floorCpu));
    std::printf("\n");
    const bool within = t.Within(target, cpuTarget);
    if (t.JudgesCpu()) {
        char targets[80];
        if (cpuTarget == target)
            std::snprintf(targets, sizeof targets, "%.2g on the clock and in processor time", target);
        else
            std::snprintf(targets, sizeof targets, "%.2g on the clock, %.2g in processor time", target,
                          cpuTarget);
        std::printf("target %s: wall %.3g %s, processor time %.3g %s: %s\n", targets, t.Ratio(),
                    Verdict(t.Ratio() <= target), t.CpuRatio(), Verdict(t.CpuRatio() <= cpuTarget),
                    Verdict(within));
    } else {
        std::printf("target %.2g on the clock: wall %.3g: %s\n", target, t.Ratio(), Verdict(within));
    }
    std::printf("%s", extra);
    if (t.HasCpu())
        std::printf("ratio %.3g (processor time %.3g)\n", t.Ratio(), t.CpuRatio());
    else
        std::printf("ratio %.3g\n", t.Ratio());
}

// As above, with one target both ways.
inline void PrintRatio(const Timings& t, const char* program, const char* floor, double target,
                       const char* extra = "") {
    PrintRatio(t, program, floor, target, target, extra);
}

// One line of the processor time of all threads beside a case's own line of times on the clock, for the
// benchmarks that print their cases their own way.
inline void PrintCpu(const char* what, const Timings& t) {
    if (!t.HasCpu()) return;
    std::printf("%s, processor time%s: median %.1f ms, floor median %.1f ms, ratio %.3g\n", what,
                t.cpuOfWholeTurns ? " of each side's whole turn" : "", Median(t.programCpu),
                Median(t.floorCpu), t.CpuRatio());
}

// The exit status of a benchmark: a failure when it missed a target (`within` false, or a verdict printed
// ABOVE). A small run (DV_BENCH_SMALL, as the test command makes one to prove the benchmark still runs to its
// end) judges no timings: a debug build at a small size on a busy machine says nothing about them.
inline int TargetExit(bool within = true) {
    return (within && !AnyAbove()) || qEnvironmentVariableIsSet("DV_BENCH_SMALL") ? 0 : 1;
}

// Windows made offscreen unless a platform is chosen; call before the application is made.
inline void UseOffscreenUnlessSet() {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

// This run's own copy of the configuration database, made in `folder`: two runs sharing the build's copy
// would find it in use.
inline QFileInfo OwnConfigCopy(const QString& seed, const QString& folder) {
    if (!QFileInfo::exists(seed)) Die("no configuration database at " + seed);
    const QString copy = folder + QStringLiteral("/config.dvc");
    if (!QFile::copy(seed, copy)) Die("cannot copy the configuration database to " + copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return QFileInfo(copy);
}

// Opens the file at `path` for a floor as the program opens its own connections: used from one thread, so
// without SQLite's lock around every call, which the program's connections do not take either; its sorts and
// statement journals kept in memory, as the program keeps them.
inline sqlite3* OpenAsProgram(const QString& path, int flags = SQLITE_OPEN_READWRITE) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        Die("cannot open " + path);
    RawExec(db, "PRAGMA temp_store = MEMORY");
    return db;
}

// The rows a floor has read, kept as the program keeps the rows it shows: every cell as SQLite stores it (a
// number as it is, a text or blob as its bytes), copied into one buffer whose room serves the next read too,
// as the program's row blocks are taken again from one read to the next.
struct KeptRows {
    std::string cells; // each cell: its storage class, then its number, or its size and bytes
    int rows = 0;

    void Clear() {
        cells.clear();
        rows = 0;
    }

    template <class T> void Put(const T& v) { cells.append(reinterpret_cast<const char*>(&v), sizeof v); }

    void PutBytes(const void* p, int size) {
        Put(size);
        if (size > 0) cells.append(static_cast<const char*>(p), size_t(size));
    }

    // The statement's current row, each column fetched once by its storage class.
    void Append(sqlite3_stmt* st) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            const int type = sqlite3_column_type(st, c);
            cells += char(type);
            if (type == SQLITE_INTEGER)
                Put(sqlite3_column_int64(st, c));
            else if (type == SQLITE_FLOAT)
                Put(sqlite3_column_double(st, c));
            else if (type == SQLITE_TEXT) {
                const unsigned char* text = sqlite3_column_text(st, c); // before the size, as SQLite asks
                PutBytes(text, sqlite3_column_bytes(st, c));
            } else if (type == SQLITE_BLOB) {
                const void* blob = sqlite3_column_blob(st, c);
                PutBytes(blob, sqlite3_column_bytes(st, c));
            }
        }
        ++rows;
    }
};

// Every row of `sql`, prepared afresh as the program prepares each read, appended to `into`; the number of
// rows read.
inline int ReadInto(sqlite3* db, const char* sql, KeptRows& into) {
    sqlite3_stmt* st = nullptr;
    Prepare(db, sql, &st);
    const int before = into.rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        into.Append(st);
    if (rc != SQLITE_DONE) Die(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return into.rows - before;
}

// One read of every column of the items in sort order (by default the primary code's) into `into`; the
// number of items read.
inline int
ReadItemsInSortOrder(sqlite3* db, KeptRows& into,
                     const char* sql = "SELECT * FROM tblMainData ORDER BY [Primary Code], ItemID") {
    return ReadInto(db, sql, into);
}

// The peak resident memory of this process since ResetPeakMemory (MiB), as Linux keeps it. The reset first
// hands the heap's free memory back, so that what an earlier step left free is not counted.
inline void ResetPeakMemory() {
    malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

inline double PeakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Runs `round` (one round of a benchmark, returning its milliseconds) with the peak memory counted from its
// start, and keeps the highest peak of the rounds in `peakMiB`.
template <class Round> double WithPeak(double& peakMiB, Round round) {
    ResetPeakMemory();
    const double ms = round();
    peakMiB = std::max(peakMiB, PeakMemoryMiB());
    return ms;
}

} // namespace bench
