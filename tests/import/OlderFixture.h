#pragma once
// The older shared databases of the import tests: SQLite fixtures built from the scripts in tests/fixtures,
// read through the reader's SQLite backing.

#include "OlderDbFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace olderfx {

inline QString Script(const QString& name) {
    QFile f(testsupport::SourceDir() + "/tests/fixtures/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Builds the fixture `script` (plus `more` statements) at `path`.
inline QString Make(const QString& path, const QString& script, const QString& more = {}) {
    QString why;
    EXPECT_TRUE(testsupport::MakeOlderDb(path, Script(script) + more, &why)) << why.toStdString();
    testsupport::InstallOlderDbOpener();
    return path;
}

} // namespace olderfx
