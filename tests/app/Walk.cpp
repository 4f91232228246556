#include "Walk.h"

#include "app/ProgramApplication.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace walk {
namespace {

const char* g_name = "walk";
bool g_finished = false;

bool UseFreshHome(const QTemporaryDir& home) {
    if (!home.isValid()) return false;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("USERPROFILE");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    if (!QDir(home.path()).mkpath(QStringLiteral("tmp"))) return false;
    qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toUtf8());
    return true;
}

} // namespace

QString& Step() {
    static QString step;
    return step;
}

int Run(int argc, char** argv, const char* name, int limitMs,
        const std::function<bool(QApplication&)>& started) {
    g_name = name;
    QTemporaryDir home;
    if (!UseFreshHome(home)) return 2;
    // The program leaving on its own (it ends with exit()) is a failure of the walk.
    std::atexit([] {
        if (g_finished) return;
        std::fprintf(stderr, "%s: the program ended in step \"%s\"\n", g_name, qPrintable(Step()));
        std::_Exit(4);
    });
    ::testing::InitGoogleTest(&argc, argv);
    ProgramApplication app(argc, argv); // the program's own, as it ships
    QApplication::setApplicationName("Dunvary");
    if (started && !started(app)) {
        g_finished = true;
        return 2;
    }
    // Bounded in time: a dialog nobody answers or a loop that never ends fails the run.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "%s: timed out in step \"%s\"\n", g_name, qPrintable(Step()));
        std::_Exit(3);
    });
    watchdog.start(limitMs);
    QTimer::singleShot(0, [] {
        const int rc = RUN_ALL_TESTS();
        g_finished = true;
        // The program's windows go with the application object; leave at once, as the result is known.
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(rc);
    });
    app.exec();
    g_finished = true;
    return 1;
}

} // namespace walk
