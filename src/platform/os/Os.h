#pragma once
// What the program reads of the operating system: its own title, folder and version, a lock against a second
// running instance, the desktop's handler for files and folders, and the platform's version record.

#include <QByteArray>
#include <QString>
#include <memory>

class QLockFile;

namespace os {

// The program's title: names the settings store and titles message boxes given no title of their own.
QString AppTitle();

// The folder of the running executable, without a trailing separator.
QString AppPath();

// The three parts of the program's version.
int VersionMajor();
int VersionMinor();
int VersionRevision();
// "11.60.0"
QString VersionText();
// Major, then minor and revision with two digits each, as one number: 11.60.0 gives 116000.
int ComposeVersionNumber(int major, int minor, int revision);
int VersionNumber();

// Holds a lock that a second instance of the program cannot take while this one runs.
class SingleInstance {
public:
    // `lockDir` empty: the user's runtime (or temporary) folder.
    explicit SingleInstance(const QString& name = AppTitle(), const QString& lockDir = {});
    ~SingleInstance();
    // True when this instance holds the lock; false when another running instance does.
    bool Acquire();
    bool IsHeld() const;
    QString LockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// Puts the C library's numbers back in their C form ("." and no grouping) after the application object took
// the locale from the environment: libraries that write or read files with printf and strtod then keep the
// file formats' own numbers. The figures the user sees take their separators from Qt, which this leaves
// alone.
void KeepLibraryNumbersInCForm();

// Opens a file or folder with the desktop's handler; false when none could be started.
bool OpenWithDesktop(const QString& path);

// The system the program runs on, as the About box and the splash name it: "Linux", "Windows", "macOS"…
QString PlatformName();
// Its release as the system names it ("Debian GNU/Linux 12 (bookworm)").
QString PlatformRelease();

// The platform's version record, in the fields the older platform's call fills.
struct VersionRecord {
    int recordSize = 156; // 148 for the short form (no extended fields)
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    quint32 platformId = 0; // 1: the 95 family, 2: the NT family, anything else: neither
    QByteArray csdVersion;  // service-pack text, up to 128 bytes, may hold a NUL
    quint16 servicePackMajor = 0;
    quint16 servicePackMinor = 0;
    quint16 suiteMask = 0;
    quint8 productType = 0;
    quint8 reserved = 0;
};

// This machine's record. Here it belongs to neither family of the older platform (platform id 0); the
// version numbers are the kernel's.
VersionRecord ReadVersionRecord();

} // namespace os
