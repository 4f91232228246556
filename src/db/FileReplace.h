#pragma once
// Replacing a file only by a whole, checked copy: the copy is written beside it, checked, flushed to the
// disk and renamed into its place, so that at every moment the place holds the old file or the new one.

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace jet {
struct Error;
class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;
} // namespace jet

// Flushes a file's contents (or, for a folder, its entries) to the disk; 0 or the system's error number.
int SyncPath(const QString& path, bool folder = false);
// Flushes `fresh`, renames it over `target` in one step and flushes the folder. On failure `target` is as
// it was, `fresh` is left where it is and `errnum` receives the system's error number.
bool RenameOver(const QString& fresh, const QString& target, int* errnum = nullptr);
// The same for a `fresh` file already flushed (SyncPath said 0 for it).
bool RenameFlushedOver(const QString& fresh, const QString& target, int* errnum = nullptr);
// Copies a file byte for byte into `target` (which is created or truncated), unflushed: RenameOver flushes
// it before it takes its place; 0 or the system's error number.
int CopyFileUnsynced(const QString& source, const QString& target);
// Whether the system's error number means that the disk (or the user's share of it) is full.
bool IsDiskFullErrno(int errnum);
// Why a replacing write did not go ahead, phrased to follow "Unable to … FILE: ".
QString DiskFullReason(); // "there is not enough space on the disk. Free some space and try again."
QString InUseReason();    // "another program is using the file. Close it there and try again."
QString ReadOnlyReason(); // "the file is read-only. Make it writable and try again."
// "the file is on a read-only disk. Copy it to a writable folder and try again."
QString ReadOnlyDiskReason();
// Whether `path` lies on a disk mounted read-only (a CD, a protected stick, a read-only share).
bool OnReadOnlyDisk(const QString& path);
// Why the file at `path` cannot be written, by the cause: its disk is mounted read-only
// (ReadOnlyDiskReason), else the file itself is read-only (ReadOnlyReason).
QString ReadOnlyReason(const QString& path);
// A document that is not written because this program or another holds it open, the file named.
QString FileOpenText(const QString& path);
// Why a write to a document failed, in the same words: a full disk, a read-only disk, a read-only file, a
// file another program holds; any other failure by the engine's own description.
QString WriteFailureReason(const jet::Error& error);
// "The change to item A.10 was not saved: the bill … could not be written: <why>", and, where the typed
// change is kept in its row, how to write it again or undo it. `change` names what was changed ("the change
// to item A.10"), `document` the file's kind and path ("the bill /p/job.dvp").
QString ChangeNotSavedText(const QString& change, const QString& document, const jet::Error& error,
                           bool kept);
// Whether a failure is a write the system refused: a full disk (61), a file another program holds (70, or
// the engine's lock), a file or folder that cannot be written (75, or the engine's read-only file). Such a
// failure is said in words of the user's own file (WriteFailureReason), not asked about.
bool IsRefusedWrite(const jet::Error& error);
// Why no file can be made beside `target` (its folder is read-only or on a read-only disk, or is not there),
// phrased to follow
// "Unable to … TARGET: "; empty when files can be made there. A document is built in a hidden work copy in
// that folder: a failure is said of the folder, not of a name the user never chose.
QString FolderWriteProblem(const QString& target);
// Whether the file at `path` is one the user protected: no one may write it (the administrator, who still
// could, keeps off it too), or this user may not. False when there is no file there.
bool FileIsReadOnly(const QString& path);
// Asked before offering to replace a file: one the user protected (FileIsReadOnly) is not offered. Says so,
// naming it ("Unable to replace PATH: the file is read-only. …"), and gives true; false, saying nothing,
// for any other file or none.
bool SaidReadOnly(const QString& path);
// Why `target` cannot be made or replaced: its folder cannot be written (FolderWriteProblem), or the file
// there is read-only (ReadOnlyReason(path)); empty when it can be. Phrased as FolderWriteProblem.
QString ReplaceProblem(const QString& target);
// Whether a document can be written in its place: the file, and its folder (where the engine keeps its
// journal while it writes), are writable by this user.
bool IsWritableDocument(const QString& path);
// Whether the file is a sound database: its pages and records whole and its indexes in agreement with its
// rows (jet::IsSound). `fault`, when given, receives the engine's words about the first fault found.
bool IsSoundDatabase(const QString& path, QString* fault = nullptr);

// Work copies: a document is built or rewritten in a hidden file beside it (".NAME.<32 hex digits>.new", or
// compaction's ".NAME.dvcompact~") and only then moved into its place. A run that is killed, or that fails
// where it cannot clean up, leaves such a copy (and the engine's journals of it) behind; the next run that
// writes the same document removes them.

// An unused hidden name beside `path`, where a replacement for it is built before it is moved into place.
// Beside a work copy (a document built in two steps) it is a further work copy of the same document.
QString WorkPathBeside(const QString& path);
// Removes a database file and the journals the engine may keep beside it ("-journal", "-wal", "-shm").
void RemoveDatabaseFile(const QString& path);
// Removes the work copies of `target` that earlier runs left beside it, with their journals: only files whose
// names are a work copy's name for `target` (and the ".<work copy's name>.<hex>.new" that earlier versions
// made of a work copy), and only those that no process holds open (another instance
// may be writing the same document just now). Nothing is removed while a run of any instance has a work
// copy under way in the folder (see WorkFile): such a copy may not be open yet. Nothing else in the folder is
// touched.
void RemoveLeftoverWork(const QString& target);

// A work copy that is removed, with its journals, when the guard goes out of scope (a failure, an exception)
// unless Keep() was called once it was moved into place. While it lives, it holds a shared lock of its
// folder, which keeps every instance's sweep of leftovers (RemoveLeftoverWork) out of the folder: the copy is
// not locked by itself between its making and its opening, nor in the steps where no connection holds it.
class WorkFile {
public:
    explicit WorkFile(QString path);
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const QString& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    QString path_;
    std::vector<QByteArray> names_; // encoded once: the removal runs in a destructor
    int folderFd_ = -1;
};
