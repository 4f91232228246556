#include "db/CompactAndBackup.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Jet.h"
#include "platform/jet/JetFunctions.h"
#include "platform/os/Os.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kErrBadCall = 5;       // a file name without "."
constexpr int kErrTypeMismatch = 13; // the setting does not read as a number
constexpr int kStopped = 1;          // cut short by the test hook

CompactStep g_stop = CompactStep::None;
std::function<void(CompactStep)> g_pause;

// Whether the run stops at `step` (the test hooks).
bool StopsAt(CompactStep step) {
    if (g_pause) g_pause(step);
    return g_stop == step;
}

int Fail(const QString& path, int number) {
    LastErrorText =
        "Unable to compact database " + path +
        " please try running Dunvary as an administrator. Right click the Dunvary icon, choose Run "
        "as Administrator";
    LastDbResult = number;
    return number;
}

// Running as an administrator would not help with these.
int FailDiskFull(const QString& path) {
    LastErrorText = "Unable to compact database " + path + ": " + DiskFullReason();
    return LastDbResult = jet::kErrDiskFull;
}

int FailInUse(const QString& path) {
    LastErrorText = "Unable to compact database " + path + ": " + InUseReason();
    return LastDbResult = jet::kErrUnspecified;
}

int FailReadOnly(const QString& path) {
    LastErrorText = "Unable to compact database " + path +
                    ": the file is read-only. Make it writable to open it in Dunvary.";
    return LastDbResult = jet::kErrFileAccess;
}

// The copy is written beside the document and renamed over it, which a read-only folder refuses.
int FailFolderReadOnly(const QString& path) {
    LastErrorText = "Unable to compact database " + path + ": the folder " + QFileInfo(path).absolutePath() +
                    " is read-only. Make it writable to open the file in Dunvary.";
    return LastDbResult = jet::kErrFileAccess;
}

// A disk mounted read-only (a CD, a protected stick) cannot be made writable from here.
int FailReadOnlyDisk(const QString& path) {
    LastErrorText = "Unable to compact database " + path + ": the folder " + QFileInfo(path).absolutePath() +
                    " is on a read-only disk. Copy the file to a writable folder to open it in Dunvary.";
    return LastDbResult = jet::kErrFileAccess;
}

int FailErrno(const QString& path, int errnum) {
    return IsDiskFullErrno(errnum) ? FailDiskFull(path) : Fail(path, jet::kErrFileAccess);
}

// The document's own file is shorter than its first page says it is: its end is missing, as when a copy or
// a download was cut short. Words that follow "… is damaged: ", or empty when the file is whole in length.
QString CutShortWords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(100);
    const QByteArray magic("SQLite format 3");
    if (head.size() < 100) // within the header: cut short if what there is begins as a database does
        return !head.isEmpty() && magic.startsWith(head.left(magic.size()))
                   ? QStringLiteral("it has been cut short")
                   : QString();
    const auto number = [&](int at) {
        return quint32(uchar(head[at])) << 24 | quint32(uchar(head[at + 1])) << 16 |
               quint32(uchar(head[at + 2])) << 8 | quint32(uchar(head[at + 3]));
    };
    const quint32 pageSize = (quint32(uchar(head[16])) << 8 | uchar(head[17])) == 1
                                 ? 65536
                                 : quint32(uchar(head[16])) << 8 | uchar(head[17]);
    // The page count in the header is trusted only where the engine itself trusts it.
    if (!head.startsWith(magic) || pageSize < 512 || number(28) == 0 || number(24) != number(92)) return {};
    const qint64 whole = qint64(number(28)) * pageSize;
    if (file.size() >= whole) return {};
    return QStringLiteral("it has been cut short: it holds %1 of its %2 bytes").arg(file.size()).arg(whole);
}

// What the engine's words about a fault mean, said so that they follow "… is damaged: ".
QString DamageWords(const QString& path, const QString& fault) {
    if (const QString cut = CutShortWords(path); !cut.isEmpty()) return cut;
    static const QRegularExpression disagrees(
        QStringLiteral("^(?:row \\d+ missing from|wrong # of entries in) index (.+)$"));
    static const QRegularExpression twice(QStringLiteral("^non-unique entry in index (.+)$"));
    static const QRegularExpression noValue(QStringLiteral("^NULL value in ([^.]+)\\.(.+)$"));
    static const QRegularExpression rule(QStringLiteral("^CHECK constraint failed in (.+)$"));
    if (const auto m = disagrees.match(fault); m.hasMatch())
        return "its index " + m.captured(1) +
               " does not match the rows of its table, so that rows looked up through it would be missed";
    if (const auto m = twice.match(fault); m.hasMatch())
        return "its index " + m.captured(1) + " holds a value twice that it may hold only once";
    if (const auto m = noValue.match(fault); m.hasMatch())
        return "a row of its table " + m.captured(1) + " has no value in " + m.captured(2) +
               ", which every row must have";
    if (const auto m = rule.match(fault); m.hasMatch())
        return "a row of its table " + m.captured(1) + " breaks a rule of that table";
    if (jet::IsNotDatabase({jet::kErrUnspecified, fault}))
        return QStringLiteral(
            "it is not a file Dunvary can read: its first page is damaged, or it is another "
            "kind of file");
    return QStringLiteral("some of its pages are damaged");
}

// The newest backup a compaction of `path` left, dated or not; empty when there is none.
QString LatestBackup(const QString& path) {
    const QFileInfo fi(path);
    const QString suffix = fi.fileName().mid(fi.fileName().lastIndexOf('.'));
    const QString base = fi.fileName().left(fi.fileName().size() - suffix.size()) + "_backup";
    const QRegularExpression dated("^" + QRegularExpression::escape(base) + "(-\\d{12})?" +
                                   QRegularExpression::escape(suffix) + "$");
    QFileInfo newest;
    const QDir backups(DataFolder + "Backups/");
    for (const QFileInfo& b : backups.entryInfoList(QDir::Files))
        if (dated.match(b.fileName()).hasMatch() &&
            (!newest.exists() || b.lastModified() > newest.lastModified()))
            newest = b;
    return newest.exists() ? newest.absoluteFilePath() : QString();
}

// A document the check refuses: nothing of it was written.
int FailDamaged(const QString& path, const QString& fault) {
    LastErrorText = DamagedFileText(path, fault);
    return LastDbResult = jet::kErrDamaged;
}

// A failure of the engine on the document: said for what it is.
int FailEngine(const QString& path, const jet::Error& err, int number) {
    if (jet::IsDamaged(err)) return FailDamaged(path, err.description);
    if (jet::IsInUse(err)) return FailInUse(path);
    if (number == jet::kErrDiskFull) return FailDiskFull(path);
    // Only a document in use answers with the general failure (the callers tell the user to close it).
    return Fail(path, number == jet::kErrUnspecified ? jet::kErrFileAccess : number);
}

// Gives the copy the document's permissions and owner; false when the owner cannot be kept.
bool KeepModeAndOwner(const QString& copy, const struct stat& st) {
    const QByteArray name = QFile::encodeName(copy);
    if (::chmod(name.constData(), st.st_mode & 07777) != 0) return false;
    struct stat now {};
    if (::stat(name.constData(), &now) != 0) return false;
    if (now.st_uid == st.st_uid && now.st_gid == st.st_gid) return true;
    return ::chown(name.constData(), st.st_uid, st.st_gid) == 0 &&
           ::chmod(name.constData(), st.st_mode & 07777) == 0; // chown may clear set-id bits
}

// The setting "Defaults"/"autobackup" as a number; false when it does not read as one.
bool AutoBackupSetting(int* value) {
    double d = 0;
    if (!jet::ParseNumber(settings::Read(os::AppTitle(), settings::keys::AutoBackup), &d)) return false;
    *value = d == 1 ? 1 : (d == 0 ? 0 : 2);
    return true;
}

// Copies the document into the backup folder; an earlier backup of the same name is replaced only by a
// whole copy. 0 or the system's error number.
int WriteBackup(const QString& path, const QString& backup) {
    const QString part = backup + ".part";
    QFile::remove(part);
    if (const int rc = CopyFileUnsynced(path, part)) {
        QFile::remove(part);
        return rc;
    }
    if (StopsAt(CompactStep::BackupWritten)) return -1;
    int errnum = 0;
    if (!RenameOver(part, backup, &errnum)) {
        QFile::remove(part);
        return errnum;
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

QString DamagedFileText(const QString& path, const QString& fault) {
    const QString backup = LatestBackup(path);
    return path + " is damaged: " + DamageWords(path, fault) +
           ". Dunvary has left the file as it was and does not open it. " +
           (backup.isEmpty() ? "Dunvary holds no backup of it in " + DataFolder +
                                   "Backups; restore a copy of it from your own backups."
                             : "Restore the backup Dunvary made of it when it last opened it, " + backup +
                                   ": copy it in place of the damaged file.");
}

QString CompactWorkFileName(const QString& path) {
    const QFileInfo fi(path);
    return fi.dir().filePath("." + fi.fileName() + ".dvcompact~");
}

void SetCompactStopForTests(CompactStep step) {
    g_stop = step;
}

void SetCompactPauseForTests(std::function<void(CompactStep)> pause) {
    g_pause = std::move(pause);
}

int CompactAndBackup(const QString& path, const QString& tempPath) {
    // Names, before any file is touched.
    const QString folder = path.left(path.lastIndexOf('/') + 1);
    const QString file = path.mid(folder.size());
    const int dot = file.lastIndexOf('.');
    if (dot < 0) return Fail(path, kErrBadCall);
    const QString temp = tempPath.isEmpty() ? CompactWorkFileName(path) : tempPath;
    int autobackup = 0;
    if (tempPath.isEmpty() && !AutoBackupSetting(&autobackup)) return Fail(path, kErrTypeMismatch);

    // An older version's compaction cut short after it removed the document left the data only in its copy:
    // put it back. This program never removes the document, so it leaves no such copy.
    const QString olderCopy = folder + file.left(dot) + "_compact" + file.mid(dot);
    if (!QFileInfo::exists(path) && QFileInfo(olderCopy).isFile() && !RenameOver(olderCopy, path))
        return Fail(path, jet::kErrFileAccess);
    struct stat st {};
    if (!QFileInfo(path).isFile() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Fail(path, jet::kErrFileAccess);
    if (OnReadOnlyDisk(path)) return FailReadOnlyDisk(path);
    if (FileIsReadOnly(path)) return FailReadOnly(path);
    if (!FolderWriteProblem(path).isEmpty()) return FailFolderReadOnly(path);

    // Held against other writers until the compacted copy is in its place: a commit made to the document in
    // between would be lost with it.
    const jet::WriteHold held(path);
    if (held.InUse()) return FailInUse(path);
    // Leftovers of interrupted runs (the document is whole); a copy another run is making now is left to it.
    if (tempPath.isEmpty())
        RemoveLeftoverWork(path);
    else
        RemoveDatabaseFile(temp);
    WorkFile work(temp);
    // The document stays locked against other instances from the copy to the rename, and the result until
    // its backup is made, so that nothing written elsewhere in between is lost.
    auto con = jet::Connection::Create();
    if (const int rc = con->Open(path)) return FailEngine(path, con->LastError(), rc);
    jet::Error err;
    // Flushed once, as it is renamed into place.
    if (const int rc = jet::CompactInto(con, temp, &err, jet::NewFileFlush::Later))
        return FailEngine(path, err, rc);
    if (StopsAt(CompactStep::CopyWritten)) {
        work.Keep(); // the copy stays, as a kill would leave it
        return kStopped;
    }
    // The copy holds what the document holds, its index entries as they stood: a fault in it is the
    // document's. The document's own pages are checked too, for rows the copy left behind.
    if (const QString fault = CompactedCopyFault(con, temp); !fault.isEmpty())
        return FailDamaged(path, fault);
    if (StopsAt(CompactStep::CopyChecked)) {
        work.Keep();
        return kStopped;
    }
    const jet::FileHold result(temp);
    if (!result.Held() || !KeepModeAndOwner(temp, st)) return Fail(path, jet::kErrFileAccess);
    int errnum = 0;
    if (!RenameOver(temp, path, &errnum)) return FailErrno(path, errnum);
    work.Keep();
    con->Close();
    if (StopsAt(CompactStep::Replaced)) return kStopped;
    if (!tempPath.isEmpty()) return LastDbResult = 0;

    const QString backups = DataFolder + "Backups/";
    if (!QFileInfo(backups).isDir() && !QDir().mkdir(backups)) return Fail(path, jet::kErrFileAccess);
    const int rc =
        WriteBackup(path, backups + BackupFileName(path, autobackup, QDateTime::currentDateTime()));
    if (rc < 0) return kStopped;
    if (rc) return FailErrno(path, rc);
    return LastDbResult = 0;
}
