#pragma once
// Replacing a file only by a whole, checked copy: the copy is written beside it, checked, flushed to the
// disk and renamed into its place, so that at every moment the place holds the old file or the new one.

#include <QString>

// Flushes a file's contents (or, for a folder, its entries) to the disk.
void SyncPath(const QString& path, bool folder = false);
// Flushes `fresh`, renames it over `target` in one step and flushes the folder. On failure `target` is as
// it was, `fresh` is left where it is and `errnum` receives the system's error number.
bool RenameOver(const QString& fresh, const QString& target, int* errnum = nullptr);
// Copies a file byte for byte into `target` (which is created or truncated) and flushes it; 0 or the
// system's error number.
int CopyFileSynced(const QString& source, const QString& target);
// Whether the system's error number means that the disk (or the user's share of it) is full.
bool IsDiskFullErrno(int errnum);
// Whether the file is a database that passes the engine's integrity check.
bool IsSoundDatabase(const QString& path);
