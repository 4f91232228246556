#pragma once
// Runs the test driver dvtool of this build tree and collects what it prints.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

struct DvtoolResult {
    int exitCode = -1;
    QString out;
    QString err; // the driver's own lines (DriverErr)
};

// The driver of this build tree: bin/dvtool.
QString DvtoolPath();

// The driver's own lines of `err`: Qt's notes about the environment (a missing or shared runtime folder) left
// out, so that a comparison does not depend on where the tests run.
QString DriverErr(const QString& err);

// Runs the driver with `args` and waits for it to end. With a `folder`, the driver's data folder
// (DV_DATA_FOLDER) and per-user settings (XDG_CONFIG_HOME, folder/settings) are kept there, away from those
// of the person running the tests. `input` is its standard input, which ends after it. A driver that does not
// end within a minute fails the test.

// `environment`: NAME=VALUE entries set in the driver's environment besides (LC_ALL=de_DE.UTF-8 runs it in
// that locale). `addressSpace`: when above 0, the bytes the driver's whole address space may take, set in
// the child before the driver starts, as `ulimit -v` sets it, with the address space laid out alike each
// run and a font cache of the driver's own.
DvtoolResult RunDvtool(const QStringList& args, const QString& folder = QString(),
                       const QByteArray& input = {}, const QStringList& environment = {},
                       qint64 addressSpace = 0);

// Runs `program` (a path) as RunDvtool runs the driver.
DvtoolResult RunChildProgram(const QString& program, const QStringList& args,
                             const QString& folder = QString(), const QByteArray& input = {},
                             const QStringList& environment = {}, qint64 addressSpace = 0);

// The environment entries that run a driver in the locale `name` ("de_DE.UTF-8"): the system's locale when it
// has it, else one made here by localedef in `folder` (named by LOCPATH); none when neither can be.
std::optional<QStringList> LocaleEnvironment(const QString& name, const QString& folder);

} // namespace testsupport
