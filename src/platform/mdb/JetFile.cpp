// The program's side of the older-database reader: runs the reader program on the file under limits, one
// process for each open database that answers its listing and its tables' reads in turn, and turns whatever
// becomes of it (an answer, a refusal, a crash, a time-out, garbage) into tables or a reason.

#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderAnswer.h"
#include "platform/mdb/ReaderCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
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
// How long a reader done with is given to end at the end of its input before it is killed.
constexpr int kEndMs = 2000;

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
void BoundReaderProcess(const ReaderLimits& limits, pid_t program) {
#ifdef __linux__
    // A reader never outlives the program that waits for it, nor starts when the program ended before it
    // could be told. (It ends with the thread that started it too: a later read then starts another.)
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) _exit(127);
#else
    (void)program;
#endif
    // The processor time is a bound on each answer: the soft limit is moved on before each command
    // (AllowProcessorTime), which it could not be past a hard one. SIGXCPU ends the reader, whatever the
    // program had made of it.
    rlimit cpuLimit{};
    (void)getrlimit(RLIMIT_CPU, &cpuLimit);
    cpuLimit.rlim_cur = std::min(static_cast<rlim_t>(limits.cpuSeconds), cpuLimit.rlim_max);
    (void)setrlimit(RLIMIT_CPU, &cpuLimit);
    struct sigaction ends {};
    ends.sa_handler = SIG_DFL;
    (void)sigaction(SIGXCPU, &ends, nullptr);
    sigset_t xcpu;
    sigemptyset(&xcpu);
    sigaddset(&xcpu, SIGXCPU);
    (void)sigprocmask(SIG_UNBLOCK, &xcpu, nullptr);
    const rlimit noCore{0, 0}; // a damaged file leaves no core dumps behind
    (void)setrlimit(RLIMIT_CORE, &noCore);
#ifndef DV_MDB_READER_ASAN
    const auto bytes = static_cast<rlim_t>(limits.memoryBytes);
    const rlimit memory{bytes, bytes};
    (void)setrlimit(RLIMIT_AS, &memory);
#endif
}

// Gives the running reader `seconds` of processor time more than it has used: false when it cannot be
// given.
bool AllowProcessorTime(qint64 pid, int seconds) {
#ifdef __linux__
    clockid_t clock{};
    timespec used{};
    rlimit limit{};
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0 || clock_gettime(clock, &used) != 0 ||
        prlimit(static_cast<pid_t>(pid), RLIMIT_CPU, nullptr, &limit) != 0)
        return false;
    limit.rlim_cur = std::min(static_cast<rlim_t>(used.tv_sec + 1 + seconds), limit.rlim_max);
    return prlimit(static_cast<pid_t>(pid), RLIMIT_CPU, &limit, nullptr) == 0;
#else
    (void)pid;
    (void)seconds;
    return false;
#endif
}

void PrepareReaderProcess(QProcess& p, const ReaderLimits& limits) {
    p.setProgram(ReaderPath());
    // libmdb's warnings about a damaged file are no message for the person reading it.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([limits, program = getpid()] { BoundReaderProcess(limits, program); });
#ifdef DV_MDB_READER_ASAN
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty()) options += u':';
    options += QStringLiteral("hard_rss_limit_mb=%1:detect_leaks=0").arg(limits.memoryBytes >> 20);
    env.insert(QStringLiteral("ASAN_OPTIONS"), options);
    p.setProcessEnvironment(env);
#endif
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

// The reader program serving one file: started for the first command and kept for the next, so that a file's
// listing and its tables cost one start. Whatever goes wrong with it (a crash, a time-out, garbage, an answer
// too large, a refusal, a stop through the wait) ends it, and the next command starts a fresh one.
class ReaderSession {
public:
    explicit ReaderSession(const QString& path) : path_(path) {}
    ~ReaderSession() { End(); }
    ReaderSession(const ReaderSession&) = delete;
    ReaderSession& operator=(const ReaderSession&) = delete;

    // Sends the command and reads its answer with `reading`: false and the reason when no whole answer
    // comes, or the reader refuses.
    bool Ask(const QByteArray& command, AnswerReading& reading, QString* why) {
        const ReaderLimits limits = ReaderLimitsFor(QFileInfo(path_).size());
        QElapsedTimer clock;
        clock.start();
        if (process_ && !Ready(limits)) Stop();
        if (!process_ && !Start(limits, why)) return false;
        process_->write(command);
        if (Await(limits, clock, reading, why)) return true;
        Stop();
        return false;
    }

    void Stop() {
        if (!process_) return;
        process_->kill();
        process_->waitForFinished(10000);
        process_.reset();
    }

private:
    bool Start(const ReaderLimits& limits, QString* why) {
        auto p = std::make_unique<QProcess>();
        PrepareReaderProcess(*p, limits);
        p->setArguments({QStringLiteral("serve"), path_});
        p->start();
        if (!p->waitForStarted(limits.wallMs))
            return RefuseWith(why, CannotRead(path_, "the reader " + p->program() +
                                                         " cannot be started: " + p->errorString()));
        process_ = std::move(p);
        return true;
    }

    // Whether the running reader can take the next command: still running, with nothing left unread, and
    // given its processor time for one more answer.
    bool Ready(const ReaderLimits& limits) {
        QProcess& p = *process_;
        return p.state() == QProcess::Running && !p.waitForFinished(0) && p.bytesAvailable() == 0 &&
               AllowProcessorTime(p.processId(), limits.cpuSeconds);
    }

    // Reads the answer as it comes, until it ends or the reader does, within the bounds.
    bool Await(const ReaderLimits& limits, const QElapsedTimer& clock, AnswerReading& reading, QString* why) {
        QProcess& p = *process_;
        const ReaderWait wait = InstalledWait();
        const QString tooMuch = QStringLiteral("it holds more than %1 to read; the file may be damaged.")
                                    .arg(Megabytes(limits.answerBytes));
        qint64 taken = 0, waited = 0;
        for (;;) {
            const qint64 left = limits.wallMs - clock.elapsed();
            if (left <= 0)
                return RefuseWith(why, CannotRead(path_, QStringLiteral("the reader program gave no answer "
                                                                        "within %1 seconds and was stopped.")
                                                             .arg(limits.wallMs / 1000.0)));
            // In short steps, so that the wait can keep a window drawn.
            const bool more = p.waitForReadyRead(static_cast<int>(std::min<qint64>(left, kWaitStepMs)));
            if (!TakeAnswer(p, reading, taken, limits.answerBytes))
                return RefuseWith(why, CannotRead(path_, tooMuch));
            // A whole answer ends the command; garbage is read on, as a reader that ends after it writes it.
            if (reading.Complete()) break;
            if (!more && p.state() == QProcess::NotRunning) {
                if (p.exitStatus() != QProcess::NormalExit)
                    return RefuseWith(why, CannotRead(path_, "the reader program ended unexpectedly while "
                                                             "reading it."));
                if (p.exitCode() != 0)
                    return RefuseWith(why, CannotRead(path_, QStringLiteral("the reader program ended with "
                                                                            "exit code %1 while reading it.")
                                                                 .arg(p.exitCode())));
                break;
            }
            // Called once a step, however often the answer comes in.
            if (wait && clock.elapsed() - waited >= kWaitStepMs) {
                waited = clock.elapsed();
                if (!wait(path_, int(waited), limits.wallMs))
                    return RefuseWith(why, CannotRead(path_, QStringLiteral("reading it was stopped.")));
            }
        }
        if (!reading.Complete())
            return RefuseWith(why, CannotRead(path_, "the reader's answer is incomplete."));
        if (reading.Kind() == ReaderAnswer::Kind::Refusal) return RefuseWith(why, reading.Refusal());
        return true;
    }

    // Ends the reader at the end of its input, as it ends when it is done with.
    void End() {
        if (!process_) return;
        process_->closeWriteChannel();
        if (!process_->waitForFinished(kEndMs)) Stop();
    }

    QString path_;
    std::unique_ptr<QProcess> process_;
};

class JetFile : public Database {
public:
    JetFile(const QString& path, const QStringList& tables, std::unique_ptr<ReaderSession> reader)
        : path_(path), tables_(tables), reader_(std::move(reader)) {}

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
        if (!reader_->Ask(TableCommand(name), reading, why)) return false;
        if (reading.Kind() != ReaderAnswer::Kind::Table || other) {
            reader_->Stop();
            return RefuseWith(why, CannotRead(path_, "the reader answered with another table."));
        }
        return true;
    }

    QString path_;
    QStringList tables_;
    std::unique_ptr<ReaderSession> reader_;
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

const ReaderWait& CurrentReaderWait() {
    return InstalledWait();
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
    auto reader = std::make_unique<ReaderSession>(path);
    AnswerReading reading([](const QString&, const QVector<Column>&) {}, [](Row&) {});
    if (!reader->Ask(TablesCommand(), reading, why)) return nullptr;
    if (reading.Kind() != ReaderAnswer::Kind::Tables) {
        reader->Stop();
        RefuseWith(why, CannotRead(path, "the reader answered without the list of tables."));
        return nullptr;
    }
    return std::make_unique<JetFile>(path, reading.Tables(), std::move(reader));
}

} // namespace mdb
