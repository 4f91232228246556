#pragma once
// The recent-files list: 21 paths, slot 0 newest, kept in the per-user settings section "MRUFiles" under the
// slot numbers; the File menus show its first six entries (core/RecentFilesMenus.h). Also the path helpers
// many subsystems use.

#include <QString>
#include <array>

using MRUArray = std::array<QString, 21>;

// Reads slots 0 to 20, stopping at the first empty value; a value that does not end in ".dvp", ".dvl",
// ".dvt" or ".dvr" (letter case counts) leaves its slot as it was.
void LoadMRU(const QString& section, MRUArray& list);
// Writes all 21 slots, empty ones included.
void SaveMRU(const QString& section, const MRUArray& list);
// The first of slots 1 to 20 equal to the path without regard to case, or -1 (slot 0 is not searched).
qint16 FindInMRU(const QString& path, const MRUArray& list);
// Puts the path in slot 0, shifting the others down (the oldest drops out) and removing the first older
// entry of the same path.
void AddToMRU(const QString& path, MRUArray& list);
// Slots `slot` to 19 take the text of the slot after them; slot 20 becomes empty.
void RemoveMRUEntry(int slot, MRUArray& list);
// Slots 20 down to 1 take the text of the slot before them; slot 0 keeps its text.
void ShiftMRUDown(MRUArray& list);
// Whether the path ends in ".dvp", ".dvl", ".dvt" or ".dvr" (letter case counts): a document the list keeps.
bool HasDocumentExtension(const QString& path);

// True when the path is not empty and names an existing file; never fails.
bool FileExists(const QString& path);
// The text after the last "/"; the whole path when it has none.
QString GetFileNamePart(const QString& path);
// The text before the last "/", then "/" (a bare file name gives "/" alone).
QString GetFolderPart(const QString& path);
