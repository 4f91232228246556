#pragma once
// Runs the test driver dvtool of this build tree and collects what it prints.

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace dvtooltest {

struct Result {
    int exitCode;
    QString out;
};

inline Result Dvtool(const QStringList& args, const QString& dataFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DV_DATA_FOLDER", dataFolder);
    env.insert("XDG_CONFIG_HOME", dataFolder + "/settings"); // no setting of the person running the tests
    p.setProcessEnvironment(env);
    // The build tree: from the environment, else two levels above this test program (tests/db).
    QString build = testsupport::BinaryDir();
    if (build.isEmpty()) build = QCoreApplication::applicationDirPath() + "/../..";
    p.start(QDir(build).filePath("bin/dvtool"), args);
    EXPECT_TRUE(p.waitForFinished(30000))
        << p.errorString().toStdString() << " " << QString::fromUtf8(p.readAllStandardError()).toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace dvtooltest
