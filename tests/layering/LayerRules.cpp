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
    for (const QString& folder : order_)
        if (path.startsWith(folder + u'/') && folder.size() > best.size()) best = folder;
    return best;
}

int LayerOrder::IndexOf(const QString& folder) const {
    return folder.isEmpty() ? -1 : static_cast<int>(order_.indexOf(folder));
}

bool LayerOrder::Allows(const QString& from, const QString& target) const {
    const QString fromFolder = FolderOf(from);
    const int fromIndex = IndexOf(fromFolder);
    if (fromIndex < 0) return false;
    if (target == sharedHeader_ && !fromFolder.startsWith(QLatin1String("platform/"))) return true;
    const int targetIndex = IndexOf(FolderOf(target));
    return targetIndex >= 0 && targetIndex <= fromIndex;
}

namespace {

// The quoted includes of one file.
QStringList QuotedIncludes(const QString& file) {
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

} // namespace layering
