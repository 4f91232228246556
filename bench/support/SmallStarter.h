#pragma once
// The peak resident memory of a program run on its own. A process started from a large one counts that one's
// size in its peak (it starts as its copy), so the programs are started from a small copy of the benchmark,
// made before the benchmark grows: make the starter first thing in main.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

class SmallStarter {
public:
    SmallStarter() {
        int ask[2], answer[2];
        if (pipe(ask) != 0 || pipe(answer) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            Serve(ask[0], answer[1]);
            _exit(0);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~SmallStarter() {
        ::close(ask_);
        ::close(answer_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    SmallStarter(const SmallStarter&) = delete;
    SmallStarter& operator=(const SmallStarter&) = delete;

    // Runs `program` with `args` to its end, its output discarded: its peak resident memory (MiB), or -1 when
    // it could not run or failed.
    double PeakMiB(const QString& program, const QStringList& args) {
        std::string packed;
        for (const QString& a : QStringList(program) + args)
            packed += a.toLocal8Bit().toStdString() + '\0';
        const auto size = static_cast<std::uint32_t>(packed.size());
        double mib = -1;
        if (pid_ <= 0 || !WriteAll(ask_, &size, sizeof size) || !WriteAll(ask_, packed.data(), size) ||
            !ReadAll(answer_, &mib, sizeof mib))
            return -1;
        return mib;
    }

    // The same, with the program's standard input read from the file `input`.
    double PeakMiB(const QString& program, const QStringList& args, const QString& input) {
        return PeakMiB(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"),
                                   QStringLiteral("input=$1; shift; exec \"$@\" < \"$input\""),
                                   QStringLiteral("sh"), input, program} +
                           args);
    }

private:
    static bool ReadAll(int fd, void* to, size_t n) {
        for (auto* at = static_cast<char*>(to); n > 0;) {
            const ssize_t got = ::read(fd, at, n);
            if (got <= 0) return false;
            at += got, n -= size_t(got);
        }
        return true;
    }
    static bool WriteAll(int fd, const void* from, size_t n) {
        for (auto* at = static_cast<const char*>(from); n > 0;) {
            const ssize_t put = ::write(fd, at, n);
            if (put <= 0) return false;
            at += put, n -= size_t(put);
        }
        return true;
    }

    static void Serve(int ask, int answer) {
        for (std::uint32_t size = 0; ReadAll(ask, &size, sizeof size);) {
            std::string packed(size, '\0');
            if (!ReadAll(ask, packed.data(), size)) return;
            std::vector<char*> argv;
            for (size_t at = 0; at < packed.size(); at = packed.find('\0', at) + 1)
                argv.push_back(packed.data() + at);
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            double mib = -1;
            if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0)
                mib = double(usage.ru_maxrss) / 1024;
            if (!WriteAll(answer, &mib, sizeof mib)) return;
        }
    }

    pid_t pid_ = -1;
    int ask_ = -1, answer_ = -1;
};

} // namespace bench
