#pragma once
// The layering of src/: which folder a file belongs to in the declared order, whether an include may point
// from one file to another, and the upward includes found in a source tree.

#include <QString>
#include <QStringList>

namespace layering {

class LayerOrder {
public:
    // `order`: the folders below src/, lowest first; `sharedHeader`: the one header every subsystem may
    // include whatever its place (the platform layers excepted).
    LayerOrder(QStringList order, QString sharedHeader);

    // The folder of the order that holds `path` (relative to src/): the longest that is a prefix of it, or
    // "" when none is.
    QString FolderOf(const QString& path) const;
    // Its place in the order, -1 for no folder.
    int IndexOf(const QString& folder) const;
    // Whether the file `from` may include `target` (both relative to src/).
    bool Allows(const QString& from, const QString& target) const;

private:
    QStringList order_;
    QString sharedHeader_;
};

// Every quoted #include of every .h and .cpp file below `srcRoot` that names a file of the tree and points
// upward, as "FROM includes TARGET"; a file in a folder that has no place in the order is reported as
// "FROM is in no folder of the order".
QStringList UpwardIncludes(const QString& srcRoot, const LayerOrder& order);

} // namespace layering
