#pragma once
// Compaction of a document with a backup copy (module Lib1): the document is rewritten without free space
// into a copy beside it (base + "_compact" + extension), the copy is checked and then renamed into the
// document's place, and the result is copied to DataFolder + "Backups/" as base + "_backup" + extension
// (with "-" and a yyyyMMddHHmm stamp when the setting Defaults/autobackup is 1, except for names holding
// "config"). The document is never deleted before its replacement is whole: a call that finds the
// "_compact" copy while the document is missing puts the copy back first.

#include <QString>

class QDateTime;

// 0, or the number of the error that stopped it with "Unable to compact database …" in LastErrorText; the
// number also goes to LastDbResult. A document open in this program or locked by another instance fails
// with -2147467259 and is left as it was. `tempPath`, when given, is the compacted copy's path instead of
// the derived one, and no backup is made.
int CompactAndBackup(const QString& path, const QString& tempPath = QString());

// The backup file name (without folder) that a compaction of `path` leaves, or an empty text when the
// name has no "."; `autobackup` is the setting's value as a number.
QString BackupFileName(const QString& path, int autobackup, const QDateTime& now);

// For tests: the points between the steps where a compaction can be cut short, as if the program had been
// killed there (nothing after the point runs, nothing is cleaned up). The result is then 1.
enum class CompactStep { None, CopyWritten, CopyChecked, Replaced, BackupWritten };
void SetCompactStopForTests(CompactStep step);
