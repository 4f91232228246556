#pragma once
// Writing a file that the user chose: only over a regular file, or at a name where nothing is yet.

#include <QByteArray>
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

// Holds a save file's work file against RemoveSaveLeftovers while it is written, until the save file closes.
void HoldSaveWork(QSaveFile& file);

// Removes the work files earlier runs left beside `path` when they stopped while a save file was being put in
// place: files named as a save file names its work file (`path` followed by a dot and six letters and
// digits), that begin with `head` (what every file of that kind begins with) and that no running save file
// holds (HoldSaveWork). A name whose six characters are all of one kind (lower-case letters, capitals, or
// digits: "report.pdf.backup", "report.pdf.202612") is taken for the user's own and kept. Nothing else is
// touched.
void RemoveSaveLeftovers(const QString& path, const QByteArray& head);

// `bytes` written at `path` beside the old file and renamed over it, whole; on any failure the old file
// stays. A missing folder is a failure.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

} // namespace os
