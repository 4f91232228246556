#pragma once
// The recent-files entries of the File menus: the main window's (band "mainFile") and the bill window's (band
// "pfrmFile") show the first six paths of MRUList (core/RecentFiles.h).

#include "core/RecentFiles.h"

#include <QString>

// Deletes the settings section, takes the entries out of the main window's File menu and empties the list.
void ClearMRU(const QString& section, MRUArray& list);

// The entries of the main window's File menu (band "mainFile"): up to six, then the separator "tSep2" and
// "tExit"; the menu laid out again.
void RebuildMainMRUMenu();
// Takes the entries and "tSep2" out of band "mainFile"; "tExit" stays.
void RemoveMainMRUMenu();
// The same entries in the bill window's File menu (band "pfrmFile"), after its separator "tSep1".
void RebuildBillMRUMenu();
