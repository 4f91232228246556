// The program's side of the older-database reader: runs the reader program on the file under limits and
// turns whatever becomes of it (an answer, a refusal, a crash, a time-out, garbage) into tables or a reason.

#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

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

bool RefuseWith(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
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

// One run of the reader program on `path`: its answer, else false and the reason.
bool RunReader(const QString& path, const QStringList& args, ReaderAnswer* answer, QString* why) {
    const ReaderLimits limits = InstalledLimits();
    QProcess p;
    PrepareReaderProcess(p, limits);
    p.setArguments(args);
    QElapsedTimer clock;
    clock.start();
    p.start();
    if (!p.waitForStarted(limits.wallMs))
        return RefuseWith(
            why, CannotRead(path, "the reader " + p.program() + " cannot be started: " + p.errorString()));
    QByteArray out;
    for (;;) {
        const qint64 left = limits.wallMs - clock.elapsed();
        if (left <= 0) {
            StopReader(p);
            return RefuseWith(why,
                              CannotRead(path, QStringLiteral("reading it took longer than %1 seconds; the "
                                                              "file may be damaged.")
                                                   .arg(limits.wallMs / 1000.0)));
        }
        const bool more = p.waitForReadyRead(static_cast<int>(left));
        out += p.readAllStandardOutput();
        if (out.size() > limits.answerBytes) {
            StopReader(p);
            return RefuseWith(why,
                              CannotRead(path, QStringLiteral("it holds more than %1 MB to read; the file "
                                                              "may be damaged.")
                                                   .arg(limits.answerBytes >> 20)));
        }
        if (!more && p.state() == QProcess::NotRunning) break;
    }
    out += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return RefuseWith(why, CannotRead(path, "the reader stopped on it; the file may be damaged."));
    if (!ReadReaderAnswer(out, answer))
        return RefuseWith(why, CannotRead(path, "the reader's answer is incomplete."));
    if (answer->kind == ReaderAnswer::Kind::Refusal) return RefuseWith(why, answer->refusal);
    return true;
}

class JetFile : public Database {
public:
    JetFile(const QString& path, const QStringList& tables) : path_(path), tables_(tables) {}

    QStringList Tables() const override { return tables_; }

    bool ReadTable(const QString& name, Table* out, QString* why) override {
        if (!tables_.contains(name)) return RefuseWith(why, "The table [" + name + "] does not exist.");
        ReaderAnswer answer;
        if (!RunReader(path_, {QStringLiteral("table"), path_, name}, &answer, why)) return false;
        if (answer.kind != ReaderAnswer::Kind::Table || answer.table.name != name)
            return RefuseWith(why, CannotRead(path_, "the reader answered with another table."));
        *out = std::move(answer.table);
        return true;
    }

private:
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
    ReaderAnswer answer;
    if (!RunReader(path, {QStringLiteral("tables"), path}, &answer, why)) return nullptr;
    if (answer.kind != ReaderAnswer::Kind::Tables) {
        RefuseWith(why, CannotRead(path, "the reader answered without the list of tables."));
        return nullptr;
    }
    return std::make_unique<JetFile>(path, answer.tables);
}

} // namespace mdb
