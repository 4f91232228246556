/*
 * Points HOME, the XDG folders and TMPDIR into the given folder for this process and its children,
 * so it has to run before the program looks any of them up.
 */
#include "FreshHome.h"

#include <QDir>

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
