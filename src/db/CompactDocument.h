#pragma once
// Compaction of a document with a backup copy (module Lib1): the document is rewritten without free space
// into a hidden work copy beside it (CompactWorkFileName), the copy is checked, given the document's
// permissions and owner and renamed into the document's place, and the result is copied to DataFolder +
// "Backups/" as base + "_backup" + extension (with "-" and a yyyyMMddHHmm stamp when the setting
// Defaults/autobackup is 1, except for names holding "config"). The document is locked against other
// program instances from the copy until the backup is made, and is never deleted before its replacement is
// whole. An older version's copy (base + "_compact" + extension) is put back only when the document is
// missing, and otherwise left alone.

#include "db/OpenCheck.h"

#include <QString>
#include <functional>

class QDateTime;

// {} when compacted, else the failure with its words: "Unable to compact database …" and why. A document open
// in this program or locked by another instance fails with jet::kErrUnspecified and is left as it was; so
// does a read-only document or folder (jet::kErrFileAccess) and a full disk (jet::kErrDiskFull). A file that
// is not a sound one of the kind `expected` (FileKindRefusal; empty, cut short or of another kind by its
// first bytes; its pages, rules or an index that does not match its rows, as the open's check finds them in
// the file as it is, before anything is copied) is refused (IsRefusedFile), nothing written, the words naming
// what it is and the newest backup a compaction left of it. A check that could not finish (out of memory, a
// read error) gives kErrUnchecked: no verdict, the file as it was. `tempPath`, when given, is the compacted
// copy's path instead of the derived one, and no backup is made.
jet::Error CompactDocument(const QString& path, FileKind expected = FileKind::Any,
                           const QString& tempPath = QString());

// The backup file name (without folder) that a compaction of `path` leaves, or an empty text when the
// name has no "."; `autobackup` is the setting's value as a number.
QString BackupFileName(const QString& path, int autobackup, const QDateTime& now);
// The hidden work copy a compaction of `path` writes beside it.
QString CompactWorkFileName(const QString& path);

// For tests: the points between the steps where a compaction can be cut short, as if the program had been
// killed there (nothing after the point runs, nothing is cleaned up). The result is then 1.
enum class CompactStep { None, CopyWritten, CopyChecked, Replaced, BackupWritten };
void SetCompactStopForTests(CompactStep step);
// For tests: called at each of those points, before the run goes on (or stops there).
void SetCompactPauseForTests(std::function<void(CompactStep)> pause);
