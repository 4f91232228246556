#pragma once
// The import windows are laid out in twips, as they were designed; the documents they make go where the open
// dialog looks for them.

#include "platform/vb/Vb.h"

#include <QDir>
#include <QFileInfo>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

inline int Px(int twips) {
    return vb::TwipsToPixels(twips);
}

// A document name typed without a folder ("rab") put in `folder`, where File > Open starts for its kind, not
// in the program's working folder; a path with its folder is kept as typed. A folder that is not there (a new
// installation makes none for bills) leaves the name in the working folder, where File > Open then starts.
inline QString InDocumentFolder(const QString& typed, const QString& folder) {
    if (typed.isEmpty() || folder.isEmpty() || !QFileInfo(typed).isRelative() || !QDir(folder).exists())
        return typed;
    return QDir(folder).filePath(typed);
}

} // namespace
