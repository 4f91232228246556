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

// Both values are macros, so the tests judge by the order given at compile time. The split does
// not trim: a space after a comma would become part of the folder name and no path would match it.
LayerOrder BuildOrder() {
    return LayerOrder(QString::fromLatin1(DV_LAYER_ORDER).split(u','),
                      QString::fromLatin1(DV_LAYER_SHARED_HEADER));
}

// Both paths are relative to the root of the tree, and `allowed` is the answer expected from
// Allows. The same `from` may appear in several cases, which the scan test turns into several
// include lines of one file.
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
    {"platform/jet/Jet.cpp", "platform/os/Worker.h", true}, // the operating system's layer stands first
    {"platform/os/Os.cpp", "platform/jet/Jet.h", false},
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

// Allows works on the path strings alone, so no file needs to exist here. The pair is printed on
// failure because all the cases share this one assertion.
TEST(Layering, CaseTable) {
    const LayerOrder order = BuildOrder();
    for (const IncludeCase& c : kCases)
        EXPECT_EQ(order.Allows(QString::fromLatin1(c.from), QString::fromLatin1(c.target)), c.allowed)
            << c.from << " -> " << c.target;
}

// The samples cover the ways a prefix match can go wrong: a nested folder with its own place, the
// same name at two depths ("excel" and "platform/excel"), a subfolder without a place that belongs
// to its parent ("report/content"), and a name that merely begins like a folder ("dbx" against
// "db").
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
    // Append mode is what lets one file collect the includes of several cases: db/Lib1.cpp is the
    // `from` of three, and truncating would leave only the last. The fatal assertion returns from
    // this helper, not from the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(text);
}

// The expected report is built from the same table that CaseTable checks, so a difference here
// points to the scan (finding files, reading includes, resolving paths) rather than to the order
// itself.
TEST(Layering, ScanOfATreeReportsExactlyTheUpwardCases) {
    testsupport::TempDir tmp;
    QStringList expected;
    for (const IncludeCase& c : kCases) {
        // The target has to exist on disk, since the scan drops an include that resolves to no
        // file; without it a forbidden pair would go unreported.
        WriteFile(tmp.file(c.target), "#pragma once\n");
        WriteFile(tmp.file(c.from), QByteArray("#include \"") + c.target + "\"\n");
    }
    // Includes that name no file of the tree (generated ones) and includes beside the file are no layering.
    WriteFile(tmp.file(QStringLiteral("db/Lib1.cpp")), "#include \"ui_Generated.h\"\n#include \"Lib1.h\"\n");
    // "Lib1.h" is not found at the root, so it resolves beside its includer to db/Lib1.h, in the
    // same folder and therefore allowed. "ui_Generated.h" resolves nowhere and is dropped, and
    // <QString> is not a quoted include.
    WriteFile(tmp.file(QStringLiteral("db/Lib1.h")), "#pragma once\n#include <QString>\n");
    for (const IncludeCase& c : kCases) {
        const QString from = QString::fromLatin1(c.from);
        // The stray test comes first because those cases are marked as not allowed too. The scan
        // reports such a file once and moves on without reading its includes, so no "includes"
        // line may be expected for it.
        if (from.startsWith(QLatin1String("stray/")))
            expected << from + QStringLiteral(" is in no folder of the order");
        else if (!c.allowed)
            expected << from + QStringLiteral(" includes ") + QString::fromLatin1(c.target);
    }
    // A file outside the order gives one line however many includes it has, so a second stray case
    // for the same file would otherwise expect one line too many.
    expected.removeDuplicates();
    expected.sort();
    QStringList found = layering::UpwardIncludes(tmp.path(), BuildOrder());
    // The scan sorts by file but keeps the includes of a file in line order, so the result needs a
    // full sort before it can be compared.
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST(Layering, SourceTreeHasNoUpwardInclude) {
    const QString src = testsupport::SourceDir() + QStringLiteral("/src");
    // A missing folder would give the scan no files, and the empty result would pass as if the
    // tree had been checked.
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
        // FolderOf looks for a folder followed by a slash, so the bare folder path would not match
        // itself; "/x" stands for some file inside it. Requiring the exact folder back means a
        // listed parent is not enough: a CMakeLists.txt in "report/content" would yield "report"
        // and fail.
        const QString folder = QDir(src).relativeFilePath(QFileInfo(it.next()).path());
        EXPECT_EQ(order.FolderOf(folder + QStringLiteral("/x")), folder) << folder.toStdString();
    }
}

// A small build: the data layer windowless, the dialogs and a subsystem's twins, and the faults a windowless
// library can make directly and through a library it links.
const char kGraph[] = "library dv_platform_prompt windowless platform/prompt\n"
                      "library dv_platform_ui ui platform/ui\n"
                      "library dv_db windowless db\n"
                      "library dv_pdf windowless pdf\n"
                      "library dv_pdf_ui ui pdf\n"
                      "library dv_calc windowless calc\n"
                      "library dv_report windowless report\n"
                      "link dv_platform_ui dv_platform_prompt\n"
                      "link dv_platform_ui Qt6::Widgets\n"
                      "link dv_db dv_platform_prompt\n"
                      "link dv_db Qt6::Core\n"
                      "link dv_pdf_ui dv_pdf\n"
                      "link dv_pdf_ui dv_platform_ui\n"
                      "link dv_calc dv_db\n"
                      "link dv_calc Qt6::PrintSupport\n"
                      "link dv_report dv_calc\n"
                      "link dv_report dv_pdf_ui\n"
                      "library dv_core ui core\n"
                      "source dv_core core/mdlGlobal.h\n"
                      "source dv_db db/Lib1.cpp\n"
                      "source dv_pdf pdf/PdfShell.cpp\n"
                      "source dv_pdf pdf/korPDF.h\n"
                      "source dv_pdf_ui pdf/form1.cpp\n"
                      "source dv_pdf_ui pdf/form1.h\n"
                      "source dv_platform_ui platform/ui/Dialogs.h\n"
                      "source dv_report report/Run.cpp\n";

// dv_report links dv_calc, which brings Qt6::PrintSupport, and dv_pdf_ui, which leads to
// dv_platform_ui and then Qt6::Widgets, so four of the five findings are its own. dv_db reaches
// only dv_platform_prompt and Qt6::Core and gives none. Links of ui libraries are followed, but
// the walk never starts from one.
TEST(Layering, WindowlessLibrariesReachNoWindowByAnyLink) {
    QStringList found = layering::WindowlessLinks(layering::LinkGraph::Parse(QString::fromLatin1(kGraph)));
    // The walk takes links in the order the hash returns them, so the findings are sorted before
    // the comparison.
    found.sort();
    // dv_report's own fault and the one it inherits from dv_calc; the ui libraries may link widgets.
    EXPECT_EQ(found, QStringList({QStringLiteral("dv_calc reaches Qt6::PrintSupport"),
                                  QStringLiteral("dv_report reaches Qt6::PrintSupport"),
                                  QStringLiteral("dv_report reaches Qt6::Widgets"),
                                  QStringLiteral("dv_report reaches dv_pdf_ui"),
                                  QStringLiteral("dv_report reaches dv_platform_ui")}));
}

// Only files listed as sources of windowless libraries are read, so pdf/form1.cpp may include
// Dialogs.h because dv_pdf_ui owns it. core/mdlGlobal.h belongs to dv_core, a ui library in this
// small graph, and escapes only as the shared header. pdf/korPDF.h passes because dv_pdf owns it.
TEST(Layering, WindowlessFilesIncludeNoWindow) {
    testsupport::TempDir tmp;
    const struct {
        const char* file;
        const char* text;
    } kFiles[] = {
        {"db/Lib1.cpp", "#include \"core/mdlGlobal.h\"\n#include \"platform/ui/Dialogs.h\"\n"}, // a ui layer
        {"pdf/PdfShell.cpp", "#include \"korPDF.h\"\n#include \"form1.h\"\n"}, // its own twin's window
        {"pdf/korPDF.h", "#pragma once\n"},
        {"pdf/form1.cpp", "#include \"pdf/korPDF.h\"\n#include \"platform/ui/Dialogs.h\"\n"}, // allowed
        {"pdf/form1.h", "#pragma once\n"},
        {"platform/ui/Dialogs.h", "#pragma once\n"},
        {"core/mdlGlobal.h", "#pragma once\n"}, // the shared globals bring no link
        {"report/Run.cpp", "#include \"ui_Generated.h\"\n#include \"pdf/korPDF.h\"\n"}, // allowed
    };
    for (const auto& f : kFiles)
        WriteFile(tmp.file(QString::fromLatin1(f.file)), f.text);
    // No sort is needed here, as WindowlessIncludes returns its findings sorted.
    EXPECT_EQ(layering::WindowlessIncludes(tmp.path(),
                                           layering::LinkGraph::Parse(QString::fromLatin1(kGraph)),
                                           QString::fromLatin1(DV_LAYER_SHARED_HEADER)),
              QStringList({QStringLiteral("db/Lib1.cpp includes platform/ui/Dialogs.h"),
                           QStringLiteral("pdf/PdfShell.cpp includes pdf/form1.h")}));
}

// A graph file that cannot be opened gives an empty graph, in which neither window check finds
// anything. The test below notices this because it looks for libraries by name.
layering::LinkGraph BuildGraph() {
    QFile f(QString::fromUtf8(DV_LINK_GRAPH));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return layering::LinkGraph::Parse(QString::fromUtf8(f.readAll()));
}

// The build's own libraries, as configured: the windowless ones are there, and none reaches a window by its
// links or its includes.
TEST(Layering, BuildKeepsItsWindowlessLibrariesWindowless) {
    const layering::LinkGraph graph = BuildGraph();
    // Every windowless library of the build, in the order of their folders.
    const QStringList windowlessLibraries = {"dv_platform_jet",
                                             "dv_platform_vb",
                                             "dv_platform_os",
                                             "dv_platform_settings",
                                             "dv_platform_prompt",
                                             "dv_platform_grid",
                                             "dv_platform_print",
                                             "dv_platform_excel",
                                             "dv_platform_mdb",
                                             "dv_db",
                                             "dv_core",
                                             "dv_pdf",
                                             "dv_calc",
                                             "dv_bill",
                                             "dv_measure",
                                             "dv_rates",
                                             "dv_report",
                                             "dv_transfer",
                                             "dv_library",
                                             "dv_resources",
                                             "dv_resources_analysis",
                                             "dv_excel",
                                             "dv_tools",
                                             "dv_import",
                                             "dv_shell"};
    // These expectations do not stop the test, so one run names all the libraries that are missing
    // or of the wrong kind.
    for (const QString& windowless : windowlessLibraries) {
        EXPECT_TRUE(graph.libraries.contains(windowless)) << windowless.toStdString();
        EXPECT_FALSE(graph.IsUi(windowless)) << windowless.toStdString();
    }
    // The ui marks must have been read too: with none, includes of ui files would go unnoticed and
    // links would be caught only at the Qt window modules.
    EXPECT_TRUE(graph.IsUi(QStringLiteral("dv_pdf_ui")));
    EXPECT_TRUE(graph.IsUi(QStringLiteral("dv_platform_ui")));
    const QStringList links = layering::WindowlessLinks(graph);
    EXPECT_TRUE(links.isEmpty()) << links.join(u'\n').toStdString();
    // The graph's source paths are relative to src/, so the root passed here must be that same
    // folder for the files to be found and read.
    const QStringList includes =
        layering::WindowlessIncludes(testsupport::SourceDir() + QStringLiteral("/src"), graph,
                                     QString::fromLatin1(DV_LAYER_SHARED_HEADER));
    EXPECT_TRUE(includes.isEmpty()) << includes.join(u'\n').toStdString();
}

} // namespace
