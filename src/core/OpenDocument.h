#pragma once
// Opening a document by its extension: ".dvp" in a new bill window, ".dvl" in the description library
// window (or the steel-factor window for a path holding "steel"), ".dvt" in a new template editor, ".dvr" in
// the resource library editor. The extension is compared exactly (".DVP" opens nothing). The path goes to
// the recent-files list and its folder to the configuration database's tblInfo. The windows are reached
// through the installed DocumentWindows; without them the window is reported as not available and nothing
// is opened.

#include <QString>

void OpenDocument(const QString& path);
