// The include lines of src/ follow the declared order of its folders.
#include "LayerRules.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using layering::LayerOrder;

namespace {

LayerOrder BuildOrder() {
    return LayerOrder(QString::fromLatin1(DV_LAYER_ORDER).split(u','),
                      QString::fromLatin1(DV_LAYER_SHARED_HEADER));
}

struct IncludeCase {
    const char* from;
    const char* target;
    bool allowed;
};

// Each case is also written as a file of a small tree, which the scan of a tree must judge the same way.
const IncludeCase kCases[] = {
    {"bill/frmBill2.cpp", "calc/BillContext.h", true},
    {"bill/frmBill2.cpp", "bill/frmBill2.h", true},
    {"db/Lib1.cpp", "bill/frmBill2.h", false}, // the planted upward include
    {"calc/Lib1.cpp", "shell/frmMain.h", false},
    {"db/Lib1.cpp", "core/mdlGlobal.h", true},           // the globals shared by every subsystem
    {"db/Lib1.cpp", "core/Startup.h", false},            // but nothing else of the core
    {"platform/jet/Jet.cpp", "core/mdlGlobal.h", false}, // and not for the platform layers
    {"platform/grid/Grid.cpp", "platform/jet/Jet.h", true},
    {"platform/jet/Jet.cpp", "platform/grid/Grid.h", false},
    {"platform/ui/Ui.cpp", "db/Lib1.h", false},
    {"resources/analysis/Totals.cpp", "resources/Library.h", true},
    {"resources/Library.cpp", "resources/analysis/Totals.h", false},
    {"excel/Workbook.cpp", "platform/excel/Book.h", true},
    {"platform/excel/Book.cpp", "excel/Workbook.h", false},
    {"shell/frmMain.cpp", "bill/frmBill2.h", true},
    {"bill/frmBill2.cpp", "measure/frmDimensions.h", false},
    {"app/main.cpp", "shell/frmMain.h", true},
    {"shell/frmMain.cpp", "app/main.h", false},
    {"report/content/PrintColMain.cpp", "report/clsItem.h", true}, // one library from two folders
    {"report/clsItem.cpp", "report/content/PrintColMain.h", true},
    {"rates/clsGeneral.cpp", "report/content/PrintColMain.h", false},
    {"stray/Thing.cpp", "db/Lib1.h", false}, // a folder with no place in the order
};

TEST(Layering, CaseTable) {
    const LayerOrder order = BuildOrder();
    for (const IncludeCase& c : kCases)
        EXPECT_EQ(order.Allows(QString::fromLatin1(c.from), QString::fromLatin1(c.target)), c.allowed)
            << c.from << " -> " << c.target;
}

TEST(Layering, FolderOfTakesTheLongestPrefix) {
    const LayerOrder order = BuildOrder();
    EXPECT_EQ(order.FolderOf(QStringLiteral("resources/analysis/X.cpp")),
              QStringLiteral("resources/analysis"));
    EXPECT_EQ(order.FolderOf(QStringLiteral("resources/X.cpp")), QStringLiteral("resources"));
    EXPECT_EQ(order.FolderOf(QStringLiteral("excel/X.cpp")), QStringLiteral("excel"));
    EXPECT_EQ(order.FolderOf(QStringLiteral("platform/excel/X.cpp")), QStringLiteral("platform/excel"));
    EXPECT_EQ(order.FolderOf(QStringLiteral("report/content/X.cpp")), QStringLiteral("report"));
    EXPECT_EQ(order.FolderOf(QStringLiteral("dbx/X.cpp")), QString());
}

void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(text);
}

TEST(Layering, ScanOfATreeReportsExactlyTheUpwardCases) {
    testsupport::TempDir tmp;
    QStringList expected;
    for (const IncludeCase& c : kCases) {
        WriteFile(tmp.file(c.target), "#pragma once\n");
        WriteFile(tmp.file(c.from), QByteArray("#include \"") + c.target + "\"\n");
    }
    // Includes that name no file of the tree (generated ones) and includes beside the file are no layering.
    WriteFile(tmp.file(QStringLiteral("db/Lib1.cpp")), "#include \"ui_Generated.h\"\n#include \"Lib1.h\"\n");
    WriteFile(tmp.file(QStringLiteral("db/Lib1.h")), "#pragma once\n#include <QString>\n");
    for (const IncludeCase& c : kCases) {
        const QString from = QString::fromLatin1(c.from);
        if (from.startsWith(QLatin1String("stray/")))
            expected << from + QStringLiteral(" is in no folder of the order");
        else if (!c.allowed)
            expected << from + QStringLiteral(" includes ") + QString::fromLatin1(c.target);
    }
    expected.removeDuplicates();
    expected.sort();
    QStringList found = layering::UpwardIncludes(tmp.path(), BuildOrder());
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST(Layering, SourceTreeHasNoUpwardInclude) {
    const QString src = testsupport::SourceDir() + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo(src).isDir());
    const QStringList found = layering::UpwardIncludes(src, BuildOrder());
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Every folder that builds a library has its place in the order.
TEST(Layering, EveryLibraryFolderIsInTheOrder) {
    const QString src = testsupport::SourceDir() + QStringLiteral("/src");
    const LayerOrder order = BuildOrder();
    QDirIterator it(src, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = QDir(src).relativeFilePath(QFileInfo(it.next()).path());
        EXPECT_EQ(order.FolderOf(folder + QStringLiteral("/x")), folder) << folder.toStdString();
    }
}

} // namespace
