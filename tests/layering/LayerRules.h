#pragma once
// The layering of src/: which folder a file belongs to in the declared order, whether an include may point
// from one file to another, and the upward includes found in a source tree.

#include <QMultiHash>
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

// The libraries of the program as the build configured them (dv_link_graph.txt): each one's kind, the
// libraries and modules it links directly and its files (relative to src/).
struct LinkGraph {
    QStringList libraries;
    QStringList uiLibraries; // the `_ui` twins and the folders that are ui libraries whole
    QMultiHash<QString, QString> links;
    QMultiHash<QString, QString> sources;

    // Lines "library NAME ui|windowless FOLDER", "link NAME DEP", "source NAME FILE".
    static LinkGraph Parse(const QString& text);
    bool IsUi(const QString& library) const { return uiLibraries.contains(library); }
};

// What a windowless library may not reach, by any path of links: a ui library or a window module
// (Qt6::Widgets, Qt6::PrintSupport); reported as "LIBRARY reaches DEP".
QStringList WindowlessLinks(const LinkGraph& graph);
// Each file of a windowless library that includes a file of a ui library, as "FROM includes TARGET";
// `sharedHeader`, which brings no link, excepted.
QStringList WindowlessIncludes(const QString& srcRoot, const LinkGraph& graph, const QString& sharedHeader);

} // namespace layering
