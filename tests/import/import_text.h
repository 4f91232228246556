#pragma once
// Reading the import tests' results back: the test driver's output lines, query rows and file bytes.

#include "DvtoolRunner.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace importfx {

inline QStringList Lines(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

// The rows `sql` selects from `file`, through the test driver, without the heading line.
inline QStringList Sql(const QString& file, const QString& sql) {
    const auto r = testsupport::RunDvtool({"sql", file, sql});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Lines(r.out).mid(1);
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace importfx
