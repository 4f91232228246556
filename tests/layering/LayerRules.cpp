/*
 * Folder layering and the windowless rule are both checked on plain text: paths, quoted include
 * lines and a parsed link list, without compiling anything. UpwardIncludes walks the tree on disk
 * and asks LayerOrder about each include that resolves to a file there. LinkGraph::Parse turns the
 * build's listing into tables; WindowlessLinks follows its links, and WindowlessIncludes reads the
 * files it lists as sources. The checks return their findings as lines of text, so an empty list
 * means nothing was found. Paths are compared as strings relative to the source root, with forward
 * slashes.
 */
#include "LayerRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace layering {

LayerOrder::LayerOrder(QStringList order, QString sharedHeader)
    : order_(std::move(order)), sharedHeader_(std::move(sharedHeader)) {}

QString LayerOrder::FolderOf(const QString& path) const {
    QString best;
    // The slash added to the folder stops "db" from claiming "dbx/X.cpp". Taking the longest match
    // makes the result independent of the list's order: "resources/analysis/X.cpp" goes to
    // "resources/analysis" even when "resources" is listed first.
    for (const QString& folder : order_)
        if (path.startsWith(folder + u'/') && folder.size() > best.size()) best = folder;
    return best;
}

int LayerOrder::IndexOf(const QString& folder) const {
    // The guard matters when the order is built from an empty string: the split then yields one
    // empty entry, which an empty folder name would match at index 0.
    return folder.isEmpty() ? -1 : static_cast<int>(order_.indexOf(folder));
}

bool LayerOrder::Allows(const QString& from, const QString& target) const {
    const QString fromFolder = FolderOf(from);
    const int fromIndex = IndexOf(fromFolder);
    if (fromIndex < 0) return false;
    // This test comes before the index comparison because the shared header may stand higher than
    // the including folder. A platform file falls through and is judged by place like any other.
    if (target == sharedHeader_ && !fromFolder.startsWith(QLatin1String("platform/"))) return true;
    const int targetIndex = IndexOf(FolderOf(target));
    // A lower index is a lower layer, and equality lets a folder include itself. With the order
    // db, calc, bill, a bill file (2) may include calc (1), but a db file (0) may not include bill
    // (2).
    return targetIndex >= 0 && targetIndex <= fromIndex;
}

namespace {

// The quoted includes of one file.
QStringList QuotedIncludes(const QString& file) {
    // Spaces around the # are accepted. Angle-bracket includes and lines that begin with // do not
    // match.
    static const QRegularExpression kInclude(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    QStringList includes;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return includes;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QRegularExpressionMatch m = kInclude.match(in.readLine());
        if (m.hasMatch()) includes << m.captured(1);
    }
    return includes;
}

} // namespace

QStringList UpwardIncludes(const QString& srcRoot, const LayerOrder& order) {
    const QDir root(srcRoot);
    QStringList found;
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    // Directory iteration has no fixed order, so sorting keeps the report stable between runs.
    files.sort();
    for (const QString& from : files) {
        if (order.IndexOf(order.FolderOf(from)) < 0) {
            found << from + QStringLiteral(" is in no folder of the order");
            continue;
        }
        const QString dir = QFileInfo(from).path();
        for (const QString& include : QuotedIncludes(root.filePath(from))) {
            // Written from src/, or beside the including file; anything else (generated files) is no
            // file of the tree.
            QString target;
            // The root is tried before the including file's folder. Cleaning the path lets
            // FolderOf match it: "../calc/X.h" in a bill file becomes "bill/../calc/X.h", then
            // "calc/X.h".
            if (QFileInfo::exists(root.filePath(include)))
                target = QDir::cleanPath(include);
            else if (QFileInfo::exists(root.filePath(dir + u'/' + include)))
                target = QDir::cleanPath(dir + u'/' + include);
            else
                continue;
            if (!order.Allows(from, target)) found << from + QStringLiteral(" includes ") + target;
        }
    }
    return found;
}

LinkGraph LinkGraph::Parse(const QString& text) {
    LinkGraph g;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Lines with fewer than three fields are skipped, so the indexing below stays in range.
        // The fourth field of a library line is not read.
        if (f.size() < 3) continue;
        if (f[0] == QLatin1String("library")) {
            g.libraries << f[1];
            if (f[2] == QLatin1String("ui")) g.uiLibraries << f[1];
        } else if (f[0] == QLatin1String("link")) {
            g.links.insert(f[1], f[2]);
        } else if (f[0] == QLatin1String("source")) {
            g.sources.insert(f[1], f[2]);
        }
    }
    return g;
}

QStringList WindowlessLinks(const LinkGraph& graph) {
    static const QStringList kWindowModules = {QStringLiteral("Qt6::Widgets"),
                                               QStringLiteral("Qt6::PrintSupport")};
    QStringList found;
    for (const QString& library : graph.libraries) {
        if (graph.IsUi(library)) continue;
        QStringList queue = graph.links.values(library);
        QStringList seen;
        while (!queue.isEmpty()) {
            const QString dep = queue.takeFirst();
            // Skipping what was already seen ends the walk on circular links and reports a
            // dependency once per library, however many paths lead to it.
            if (seen.contains(dep)) continue;
            seen << dep;
            if (graph.IsUi(dep) || kWindowModules.contains(dep))
                found << library + QStringLiteral(" reaches ") + dep;
            // The walk goes on through a dependency just reported, so what lies behind a ui
            // library is listed as well.
            queue << graph.links.values(dep);
        }
    }
    return found;
}

QStringList WindowlessIncludes(const QString& srcRoot, const LinkGraph& graph, const QString& sharedHeader) {
    QHash<QString, QString> uiFiles; // file -> its ui library
    for (const QString& library : graph.uiLibraries)
        for (const QString& file : graph.sources.values(library))
            uiFiles.insert(file, library);
    const QDir root(srcRoot);
    QStringList found;
    for (const QString& library : graph.libraries) {
        if (graph.IsUi(library)) continue;
        for (const QString& from : graph.sources.values(library)) {
            const QString dir = QFileInfo(from).path();
            for (const QString& include : QuotedIncludes(root.filePath(from))) {
                const QString besides = QDir::cleanPath(dir + u'/' + include);
                // Ownership is decided by the graph's source table, not by what exists on disk,
                // and here the file beside the includer wins over the root. "form1.h" in
                // pdf/PdfShell.cpp is looked up as "pdf/form1.h".
                const QString target = uiFiles.contains(besides) ? besides : QDir::cleanPath(include);
                if (target != sharedHeader && uiFiles.contains(target))
                    found << from + QStringLiteral(" includes ") + target;
            }
        }
    }
    // The files come out of a hash in no dependable order; callers can compare the sorted list
    // directly.
    found.sort();
    return found;
}

} // namespace layering
