/*
 * Answers small questions about the program and the system it runs on, from Qt, /proc and the
 * build's version macros, and keeps a second instance out with a lock file. The version functions
 * build on one another, from the three parts to one number. Making a SingleInstance only settles
 * the lock's path; nothing is locked until Acquire succeeds, and the lock ends with the object at
 * the latest.
 */
#include "platform/os/Os.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <clocale>

namespace os {

QString AppTitle() {
    return QStringLiteral("Dunvary");
}

QString AppPath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Before the application object exists: the executable's link in /proc names it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void KeepLibraryNumbersInCForm() {
    std::setlocale(LC_NUMERIC, "C");
}

int VersionMajor() {
    return DV_VERSION_MAJOR;
}
int VersionMinor() {
    return DV_VERSION_MINOR;
}
int VersionRevision() {
    return DV_VERSION_PATCH;
}

QString VersionText() {
    return QStringLiteral("%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionRevision());
}

int ComposeVersionNumber(int major, int minor, int revision) {
    // Minor and revision are padded to two digits so that the numbers sort as the versions do:
    // 1.2.3 gives "10203". A minor or revision of 100 or more would widen the text and break that
    // order.
    const QString text =
        QStringLiteral("%1%2%3").arg(major).arg(minor, 2, 10, QChar('0')).arg(revision, 2, 10, QChar('0'));
    return text.toInt();
}

int VersionNumber() {
    return ComposeVersionNumber(VersionMajor(), VersionMinor(), VersionRevision());
}

SingleInstance::SingleInstance(const QString& name, const QString& lockDir) {
    QString dir = lockDir;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    path_ = QDir(dir).filePath(name + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // Stale only when its process has died: a long-running instance keeps its lock however old it is.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire() {
    // Asking again while this object holds the lock succeeds without a second try; otherwise one
    // try is made, with no waiting.
    if (lock_->isLocked()) return true;
    return lock_->tryLock(0);
}

bool SingleInstance::IsHeld() const {
    return lock_->isLocked();
}

bool OpenWithDesktop(const QString& path) {
    if (path.isEmpty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

VersionRecord ReadVersionRecord() {
    VersionRecord r;
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    // "6.1.0-13-amd64" splits into 6, 1, 0, 13 and amd64, of which the first three are used; a
    // part that is missing or not a number gives 0.
    auto part = [&](int i) { return i < parts.size() ? parts[i].toUInt() : 0u; };
    r.majorVersion = part(0);
    r.minorVersion = part(1);
    r.buildNumber = part(2);
    r.platformId = 0;
    return r;
}

} // namespace os

namespace os {

QString PlatformName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt")) return QStringLiteral("Windows");
    if (kernel == QLatin1String("darwin")) return QStringLiteral("macOS");
    if (kernel == QLatin1String("linux")) return QStringLiteral("Linux");
    // Another kernel gets a capital first letter: "freebsd" becomes "Freebsd".
    return kernel.isEmpty() ? QSysInfo::productType() : kernel.left(1).toUpper() + kernel.mid(1);
}

QString PlatformRelease() {
    return QSysInfo::prettyProductName();
}

} // namespace os
