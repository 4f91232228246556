#include "db/CompactAndBackup.h"

#include "core/mdlGlobal.h"
#include "platform/jet/Jet.h"
#include "platform/jet/JetFunctions.h"
#include "platform/os/Os.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kErrBadCall = 5;       // a file name without "."
constexpr int kErrTypeMismatch = 13; // the setting does not read as a number
constexpr int kErrFileAccess = 75;   // a copy, rename or folder that could not be made
constexpr int kStopped = 1;          // cut short by the test hook

CompactStep g_stop = CompactStep::None;

int Fail(const QString& path, int number) {
    LastErrorText =
        "Unable to compact database " + path +
        " please try running Dunvary as an administrator. Right click the Dunvary icon, choose Run "
        "as Administrator";
    LastDbResult = number;
    return number;
}

// Flushes a file (or a folder's entries) to the disk, so that a rename never publishes a file whose
// contents are still only in memory.
void SyncPath(const QString& path, bool folder) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Replaces `target` by `source` in one step: at every moment `target` is the old file or the new one.
bool RenameOver(const QString& source, const QString& target) {
    SyncPath(source, false);
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    const QString folder = QFileInfo(target).absolutePath();
    SyncPath(folder, true);
    return true;
}

// Whether the copy is a sound database file.
bool CopyIsWhole(const QString& copy) {
    auto con = jet::Connection::Create();
    if (con->Open(copy)) return false;
    auto rs = jet::Recordset::Create();
    const bool ok =
        rs->Open("PRAGMA integrity_check", con, true) == 0 && !rs->Eof() && rs->Value(0).toString() == "ok";
    rs->Close();
    con->Close();
    return ok;
}

// The setting "Defaults"/"autobackup" as a number; false when it does not read as one.
bool AutoBackupSetting(int* value) {
    double d = 0;
    if (!jet::ParseNumber(settings::GetSetting(os::AppTitle(), "Defaults", "autobackup", "0"), &d))
        return false;
    *value = d == 1 ? 1 : (d == 0 ? 0 : 2);
    return true;
}

// Copies the document into the backup folder; an earlier backup of the same name is replaced only by a
// whole copy.
int WriteBackup(const QString& path, const QString& backup) {
    const QString part = backup + ".part";
    QFile::remove(part);
    if (!QFile::copy(path, part)) {
        QFile::remove(part);
        return kErrFileAccess;
    }
    if (g_stop == CompactStep::BackupWritten) return kStopped;
    if (!RenameOver(part, backup)) {
        QFile::remove(part);
        return kErrFileAccess;
    }
    return 0;
}

} // namespace

QString BackupFileName(const QString& path, int autobackup, const QDateTime& now) {
    const QString file = path.mid(path.lastIndexOf('/') + 1);
    const int dot = file.lastIndexOf('.');
    if (dot < 0) return {};
    QString name = file.left(dot) + "_backup";
    if (autobackup == 1 && !name.contains("config")) name += "-" + now.toString("yyyyMMddHHmm");
    return name + file.mid(dot);
}

void SetCompactStopForTests(CompactStep step) {
    g_stop = step;
}

int CompactAndBackup(const QString& path, const QString& tempPath) {
    // Names, before any file is touched.
    const QString folder = path.left(path.lastIndexOf('/') + 1);
    const QString file = path.mid(folder.size());
    const int dot = file.lastIndexOf('.');
    if (dot < 0) return Fail(path, kErrBadCall);
    const QString temp = tempPath.isEmpty() ? folder + file.left(dot) + "_compact" + file.mid(dot) : tempPath;
    int autobackup = 0;
    if (tempPath.isEmpty() && !AutoBackupSetting(&autobackup)) return Fail(path, kErrTypeMismatch);

    // A compaction cut short after the document was removed left the data only in the copy: put it back.
    if (!QFileInfo::exists(path) && QFileInfo(temp).isFile() && !RenameOver(temp, path))
        return Fail(path, kErrFileAccess);
    if (!QFileInfo(path).isFile()) return Fail(path, jet::kErrUnspecified);

    QFile::remove(temp); // a leftover of an interrupted run; the document is whole
    if (jet::IsFileInUse(path)) return Fail(path, jet::kErrUnspecified);
    {
        auto con = jet::Connection::Create();
        if (int rc = con->Open(path)) return Fail(path, rc);
        jet::Error err;
        const int rc = jet::CompactInto(con, temp, &err);
        con->Close();
        if (rc) {
            if (QFileInfo(temp).isFile()) QFile::remove(temp);
            return Fail(path, rc);
        }
    }
    if (g_stop == CompactStep::CopyWritten) return kStopped;
    if (!CopyIsWhole(temp)) {
        QFile::remove(temp);
        return Fail(path, jet::kErrUnspecified);
    }
    if (g_stop == CompactStep::CopyChecked) return kStopped;
    if (!RenameOver(temp, path)) {
        QFile::remove(temp);
        return Fail(path, kErrFileAccess);
    }
    if (g_stop == CompactStep::Replaced) return kStopped;
    if (!tempPath.isEmpty()) return LastDbResult = 0;

    const QString backups = DataFolder + "Backups/";
    if (!QFileInfo(backups).isDir() && !QDir().mkdir(backups)) return Fail(path, kErrFileAccess);
    const int rc =
        WriteBackup(path, backups + BackupFileName(path, autobackup, QDateTime::currentDateTime()));
    if (rc == kStopped) return rc;
    if (rc) return Fail(path, rc);
    return LastDbResult = 0;
}
