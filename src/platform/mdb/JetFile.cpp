// The program's side of the older-database reader: runs the reader program on the file under limits and
// turns whatever becomes of it (an answer, a refusal, a crash, a time-out, garbage) into tables or a reason.

#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <sys/resource.h>
#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

// The address sanitizer reserves terabytes of address space for its shadow memory, so an address-space limit
// stops a sanitized reader before it starts; there its own resident-size limit bounds the memory instead.
#if defined(__SANITIZE_ADDRESS__)
#define DV_MDB_READER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DV_MDB_READER_ASAN 1
#endif
#endif

namespace mdb {

namespace {

ReaderLimits& InstalledLimits() {
    static ReaderLimits limits;
    return limits;
}

ReaderWait& InstalledWait() {
    static ReaderWait wait;
    return wait;
}

constexpr int kWaitStepMs = 100;

bool RefuseWith(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

QString Megabytes(qint64 bytes) {
    return bytes >= (1 << 20) ? QString::number(bytes >> 20) + " MB" : QString::number(bytes) + " bytes";
}

QString CannotRead(const QString& path, const QString& reason) {
    return "The file " + path + " cannot be read: " + reason;
}

// Runs in the reader's process between fork and exec, so it makes system calls only.
void BoundReaderProcess(const ReaderLimits& limits) {
    const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
    const rlimit cpuLimit{cpu, cpu + 1};
    (void)setrlimit(RLIMIT_CPU, &cpuLimit);
    const rlimit noCore{0, 0}; // a damaged file leaves no core dumps behind
    (void)setrlimit(RLIMIT_CORE, &noCore);
#ifndef DV_MDB_READER_ASAN
    const auto bytes = static_cast<rlim_t>(limits.memoryBytes);
    const rlimit memory{bytes, bytes};
    (void)setrlimit(RLIMIT_AS, &memory);
#endif
#ifdef __linux__
    // A reader never outlives the program that waits for it.
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

void PrepareReaderProcess(QProcess& p, const ReaderLimits& limits) {
    p.setProgram(ReaderPath());
    p.setStandardInputFile(QProcess::nullDevice());
    // libmdb's warnings about a damaged file are no message for the person reading it.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([limits] { BoundReaderProcess(limits); });
#ifdef DV_MDB_READER_ASAN
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty()) options += u':';
    options += QStringLiteral("hard_rss_limit_mb=%1:detect_leaks=0").arg(limits.memoryBytes >> 20);
    env.insert(QStringLiteral("ASAN_OPTIONS"), options);
    p.setProcessEnvironment(env);
#endif
}

void StopReader(QProcess& p) {
    p.kill();
    p.waitForFinished(10000);
}

// Hands what the reader has written so far to `reading`, counting it in `taken`: false once the reader has
// written more than `limit`.
bool TakeAnswer(QProcess& p, AnswerReading& reading, qint64& taken, qint64 limit) {
    for (;;) {
        const qint64 n = std::min(p.bytesAvailable(), limit + 1 - taken);
        if (n <= 0) break;
        const qint64 got = p.read(reading.Room(n), n);
        if (got <= 0) break;
        taken += got;
        // Garbage is read on to its end, so that the bound on the answer still holds for it.
        reading.Taken(got);
    }
    return taken <= limit;
}

// One run of the reader program on `path`, its answer read by `reading` as it comes: false and the reason
// when it gives no whole answer, or refuses.
bool RunReader(const QString& path, const QStringList& args, AnswerReading& reading, QString* why) {
    const ReaderLimits limits = ReaderLimitsFor(QFileInfo(path).size());
    const ReaderWait wait = InstalledWait();
    QProcess p;
    PrepareReaderProcess(p, limits);
    p.setArguments(args);
    QElapsedTimer clock;
    clock.start();
    p.start();
    if (!p.waitForStarted(limits.wallMs))
        return RefuseWith(
            why, CannotRead(path, "the reader " + p.program() + " cannot be started: " + p.errorString()));
    const QString tooMuch = QStringLiteral("it holds more than %1 to read; the file may be damaged.")
                                .arg(Megabytes(limits.answerBytes));
    qint64 taken = 0, waited = 0;
    for (;;) {
        const qint64 left = limits.wallMs - clock.elapsed();
        if (left <= 0) {
            StopReader(p);
            return RefuseWith(why,
                              CannotRead(path, QStringLiteral("reading it took longer than %1 seconds; the "
                                                              "file may be damaged.")
                                                   .arg(limits.wallMs / 1000.0)));
        }
        // In short steps, so that the wait can keep a window drawn.
        const bool more = p.waitForReadyRead(static_cast<int>(std::min<qint64>(left, kWaitStepMs)));
        if (!TakeAnswer(p, reading, taken, limits.answerBytes)) {
            StopReader(p);
            return RefuseWith(why, CannotRead(path, tooMuch));
        }
        if (!more && p.state() == QProcess::NotRunning) break;
        // Called once a step, however often the answer comes in.
        if (wait && clock.elapsed() - waited >= kWaitStepMs) {
            waited = clock.elapsed();
            if (!wait(path, int(waited), limits.wallMs)) {
                StopReader(p);
                return RefuseWith(why, CannotRead(path, QStringLiteral("reading it was stopped.")));
            }
        }
    }
    if (!TakeAnswer(p, reading, taken, limits.answerBytes)) return RefuseWith(why, CannotRead(path, tooMuch));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return RefuseWith(why, CannotRead(path, "the reader stopped on it; the file may be damaged."));
    if (!reading.Complete()) return RefuseWith(why, CannotRead(path, "the reader's answer is incomplete."));
    if (reading.Kind() == ReaderAnswer::Kind::Refusal) return RefuseWith(why, reading.Refusal());
    return true;
}

class JetFile : public Database {
public:
    JetFile(const QString& path, const QStringList& tables) : path_(path), tables_(tables) {}

    QStringList Tables() const override { return tables_; }

    bool ReadTable(const QString& name, Table* out, QString* why) override {
        Table t;
        if (!Read(
                name, [&](const QVector<Column>& columns) { t.columns = columns; },
                [&](Row& row) { t.rows.push_back(std::move(row)); }, why))
            return false;
        t.name = name;
        *out = std::move(t);
        return true;
    }

    bool ReadRows(const QString& name, const std::function<void(const QVector<Column>&)>& columns,
                  const std::function<void(const Row&)>& row, QString* why) override {
        return Read(name, columns, row, why);
    }

private:
    bool Read(const QString& name, const std::function<void(const QVector<Column>&)>& columns,
              const std::function<void(Row&)>& row, QString* why) {
        if (!tables_.contains(name)) return RefuseWith(why, "The table [" + name + "] does not exist.");
        bool other = false;
        AnswerReading reading(
            [&](const QString& table, const QVector<Column>& c) {
                other = table != name;
                if (!other) columns(c);
            },
            [&](Row& r) {
                if (!other) row(r);
            });
        if (!RunReader(path_, {QStringLiteral("table"), path_, name}, reading, why)) return false;
        if (reading.Kind() != ReaderAnswer::Kind::Table || other)
            return RefuseWith(why, CannotRead(path_, "the reader answered with another table."));
        return true;
    }

    QString path_;
    QStringList tables_;
};

} // namespace

ReaderLimits CurrentReaderLimits() {
    return InstalledLimits();
}

void SetReaderLimits(const ReaderLimits& limits) {
    InstalledLimits() = limits;
}

ReaderLimits ReaderLimitsFor(qint64 bytes) {
    // A sound file is read in well under a second a megabyte, and answered in a few times its size; a damaged
    // one that makes libmdb loop is stopped soon after that.
    const qint64 megabytes = std::max<qint64>(bytes, 0) / (1 << 20) + 1;
    const ReaderLimits most = InstalledLimits();
    ReaderLimits l;
    l.wallMs = int(std::min<qint64>(most.wallMs, 2000 + 2000 * megabytes));
    l.cpuSeconds = int(std::min<qint64>(most.cpuSeconds, (l.wallMs + 999) / 1000));
    l.memoryBytes = std::min(most.memoryBytes, (qint64(512) << 20) + 64 * std::max<qint64>(bytes, 0));
    l.answerBytes = std::min(most.answerBytes, (qint64(16) << 20) + 16 * std::max<qint64>(bytes, 0));
    return l;
}

void SetReaderWait(ReaderWait wait) {
    InstalledWait() = std::move(wait);
}

QString ReaderPath() {
    const QString set = qEnvironmentVariable("DV_MDB_READER");
    if (!set.isEmpty()) return set;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kReaderProgram));
}

std::unique_ptr<Database> OpenJetFile(const QString& path, QString* why) {
    const QString refused = CheckJetSignature(path);
    if (!refused.isEmpty()) {
        RefuseWith(why, refused);
        return nullptr;
    }
    AnswerReading reading([](const QString&, const QVector<Column>&) {}, [](Row&) {});
    if (!RunReader(path, {QStringLiteral("tables"), path}, reading, why)) return nullptr;
    if (reading.Kind() != ReaderAnswer::Kind::Tables) {
        RefuseWith(why, CannotRead(path, "the reader answered without the list of tables."));
        return nullptr;
    }
    return std::make_unique<JetFile>(path, reading.Tables());
}

} // namespace mdb
