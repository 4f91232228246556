/*
 * Finds the build's files through environment variables or built-in paths, and keeps the
 * application factory that a test program registers before main runs.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + "/dvtest-XXXXXX") {}

QString SourceDir() {
    return qEnvironmentVariable("DV_SOURCE_DIR", DV_SOURCE_DIR_BUILT);
}
QString BinaryDir() {
    return qEnvironmentVariable("DV_BINARY_DIR", DV_BINARY_DIR_BUILT);
}

QString SeedConfig() {
    // A DV_BINARY_DIR that is set but empty gives an empty string, not the built-in path, and
    // leads to the fallback.
    const QString root =
        BinaryDir().isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath("../..") : BinaryDir();
    return QDir::cleanPath(QDir(root).filePath("bin/config.dvc"));
}

QString PrivateConfig(const TempDir& dir, const QString& name) {
    const QString config = dir.file(name);
    if (!QFile::copy(SeedConfig(), config)) return QString();
    // QFile::copy carries the seed's permissions over, so a read-only seed would otherwise give a
    // read-only copy.
    QFile(config).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return config;
}

namespace {

ApplicationMaker& Maker() {
    // A function-local static is ready even when another source's static initializer calls first.
    static ApplicationMaker make = nullptr;
    return make;
}

} // namespace

bool UseApplication(ApplicationMaker make) {
    Maker() = make;
    return true;
}

ApplicationMaker ApplicationToMake() {
    return Maker();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace testsupport
