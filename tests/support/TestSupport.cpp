#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    const QString root =
        BinaryDir().isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath("../..") : BinaryDir();
    return QDir::cleanPath(QDir(root).filePath("bin/config.dvc"));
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
