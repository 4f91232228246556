#include "DvtoolRunner.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/personality.h>
#include <sys/resource.h>

namespace testsupport {

QString DvtoolPath() {
    // The build tree: from the environment, else two levels above the test program (tests/<folder>).
    QString build = BinaryDir();
    if (build.isEmpty()) build = QCoreApplication::applicationDirPath() + "/../..";
    return QDir(build).filePath(QStringLiteral("bin/dvtool"));
}

QString DriverErr(const QString& err) {
    QStringList lines = err.split(u'\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths: ")); });
    return lines.join(u'\n');
}

namespace {

// A font configuration whose first cache folder is `folder`: a driver that runs short of memory while the
// font library scans a folder writes the short scan there, not into the system's cache, where it would leave
// every later program (and every later test) with a handful of fonts.
QString PrivateFontCache(const QString& folder) {
    const QString path = folder + QStringLiteral("/fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>%1/cache</cachedir>\n"
                       "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n")
            .arg(folder)
            .toUtf8());
    return path;
}

} // namespace

DvtoolResult RunDvtool(const QStringList& args, const QString& folder, const QByteArray& input,
                       const QStringList& environment, qint64 addressSpace) {
    return RunChildProgram(DvtoolPath(), args, folder, input, environment, addressSpace);
}

DvtoolResult RunChildProgram(const QString& program, const QStringList& args, const QString& folder,
                             const QByteArray& input, const QStringList& environment, qint64 addressSpace) {
    QProcess p;
    QTemporaryDir fonts;
    QString fontConfig;
    if (addressSpace > 0) {
        p.setChildProcessModifier([addressSpace] {
            const rlimit bounds{rlim_t(addressSpace), rlim_t(addressSpace)};
            setrlimit(RLIMIT_AS, &bounds);
            // Laid out alike each time, a limit meets the shortage at the same step on every run.
            personality(ADDR_NO_RANDOMIZE);
        });
        if (fonts.isValid()) fontConfig = PrivateFontCache(fonts.path());
    }
    if (!folder.isEmpty() || !environment.isEmpty() || !fontConfig.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!fontConfig.isEmpty()) env.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
        if (!folder.isEmpty()) {
            env.insert(QStringLiteral("DV_DATA_FOLDER"), folder);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/settings"));
        }
        for (const QString& entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    EXPECT_TRUE(finished) << QFileInfo(program).fileName().toStdString() << " "
                          << args.join(u' ').toStdString() << ": " << p.errorString().toStdString();
    DvtoolResult result;
    result.exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = DriverErr(QString::fromUtf8(p.readAllStandardError()));
    return result;
}

std::optional<QStringList> LocaleEnvironment(const QString& name, const QString& folder) {
    if (name == "C") return QStringList{"LC_ALL=C"};
    if (locale_t l = newlocale(LC_ALL_MASK, name.toLatin1().constData(), locale_t(nullptr))) {
        freelocale(l);
        return QStringList{"LC_ALL=" + name};
    }
    QDir().mkpath(folder);
    QProcess make;
    make.start("localedef", {"-i", name.section('.', 0, 0), "-f", "UTF-8", QDir(folder).filePath(name)});
    if (!make.waitForFinished(120000) || !QDir(QDir(folder).filePath(name)).exists()) return std::nullopt;
    return QStringList{"LC_ALL=" + name, "LOCPATH=" + folder};
}

} // namespace testsupport
