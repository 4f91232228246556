#pragma once
// Shared test helpers: temporary folders and paths of the source and build trees.

#include <QString>
#include <QTemporaryDir>
#include <functional>

class QApplication;

namespace testsupport {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QString SourceDir(); // the repository's top folder
QString BinaryDir(); // the build tree's top folder

// The seed configuration database the build makes in bin/; found from the test program's own folder (two
// below the build tree's top) when the build folder is not given in DV_BINARY_DIR.
QString SeedConfig();

// Copies the seed configuration database to `name` in `dir`, writable by its owner, so that tests side by
// side do not lock each other out; returns the copy's path, or an empty string when the copy failed.
QString PrivateConfig(const TempDir& dir, const QString& name = QStringLiteral("config.dvc"));

// Runs the event loop until `done` holds or `ms` milliseconds passed; returns `done`'s last answer.
bool WaitFor(const std::function<bool()>& done, int ms = 3000);

// The application object the shared test main makes: a QApplication, or what `make` gives when a test program
// names it (from a static initializer, before main runs), for the tests of the program's own application.
using ApplicationMaker = QApplication* (*)(int& argc, char** argv);
bool UseApplication(ApplicationMaker make);
ApplicationMaker ApplicationToMake();

} // namespace testsupport
