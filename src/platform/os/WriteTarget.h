#pragma once
// Writing a file that the user chose: only over a regular file, or at a name where nothing is yet.
//
// Two ways of replacing a file whole, each where it fits. QSaveFile (CommitWhole, WriteWholeFile) for a file
// written in one go from what is already in memory (a layout, a settings file, an export): its work name is
// Qt's own, which nothing here could tell from a file of the user's, but a stop between its making and its
// rename is a moment. SaveWork for a file written while a long run goes on (the PDF, page by page): a kill
// or a crash in the middle is likely enough that its leftover must be found and removed by the next run,
// so it has a name of this program's own form, a lock while it is written, and a known first line.

#include <QByteArray>
#include <QFile>
#include <QString>

class QSaveFile;

namespace os {

// Whether a file the user chose may be written (or replaced) at `path`: nothing is there, or a regular file
// is (a link to one counts as it). A named pipe, a device, a folder, or a link to one of them or to nothing
// is refused without opening it: writing there would wait for a reader or reach the device, and replacing it
// would put a file where the user's special file was. On refusal *why is "it is not a regular file", phrased
// to follow "cannot be written: ", as the readers of a chosen file say it.
bool IsWritableTarget(const QString& path, QString* why);

// Puts a save file in place only when every byte reached the file: a save file's commit writes out what is
// still buffered without looking at the result, so on a full disk a small file would replace the old one
// empty and be reported written. False otherwise, the old file kept and `file.errorString()` saying why; the
// save file discards what it wrote when it is destroyed.
bool CommitWhole(QSaveFile& file);

// Writes out what a save file still buffers and waits until its bytes are on the disk, before it is
// committed: the commit's own wait then finds nothing left to write. False when either step fails.
bool SyncToDisk(QSaveFile& file);

// Flushes the entries of the folder that holds `path` to the disk, so that a file just renamed into it is
// found there after a power cut. False when the folder cannot be opened or flushed.
bool SyncFolderOf(const QString& path);

// A file written under a work name beside `path` and renamed over it only when whole, as a save file does;
// its work name is one no user gives a file (".NAME.XXXXXX.dvsave~": a leading dot, six random letters and
// digits and this program's own ending), so that the leftovers of a run stopped on its way (a kill at the
// rename) can be told from every file of the user's. The work file is locked against RemoveSaveLeftovers from
// its making until it is renamed or removed. A link to a regular file is written through: the file it points
// at is replaced, the link kept. Destroyed before Commit, the work file is removed and `path` stays as it
// was.
class SaveWork : public QFile {
public:
    explicit SaveWork(const QString& path);
    ~SaveWork() override;
    SaveWork(const SaveWork&) = delete;
    SaveWork& operator=(const SaveWork&) = delete;

    // Makes the work file, its permissions those of the file at `path` where there is one; first removes the
    // leftovers of earlier runs that begin with `head` (RemoveSaveLeftovers). False with errorString() saying
    // why when it cannot be made.
    bool OpenWork(const QByteArray& head);
    // The work file's path while it is open.
    QString WorkPath() const { return work_; }
    // Writes out what is buffered and waits until the bytes are on the disk. False when either step fails.
    bool Sync();
    // Syncs and renames the work file over `path`; false (errno saying why) with the old file kept.
    bool Commit();

private:
    QString target_, work_;
    QByteArray workName_; // work_ as the system names it, made beforehand: a destructor may find no memory
    bool placed_ = false;
};

// Removes the work files earlier runs of SaveWork left beside `path` when they were stopped on their way:
// files named exactly as SaveWork names its work file for `path`, that begin with `head` (what every file of
// that kind begins with) or are empty (stopped before their first write), and that no running SaveWork
// holds. Nothing else is ever touched, whatever its name or content.
void RemoveSaveLeftovers(const QString& path, const QByteArray& head);

// `bytes` written at `path` beside the old file and renamed over it, whole; on any failure the old file
// stays. A missing folder is a failure.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

} // namespace os
