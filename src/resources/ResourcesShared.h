#pragma once
// Names shared by the resource library editor's code.

#include <QString>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

// The module the resource library editor's errors are reported under.
inline const QString kResLibraryModule = QStringLiteral("frmResLibrary");

// The category column of a level (0-based): Cat1, Cat2, Cat3.
inline QString CatColumn(int level) {
    return QStringLiteral("Cat") + QString::number(level + 1);
}

} // namespace
