// A resource's edit in the library editor, without its window: the resource and the composites built from it
// land together or not at all, whatever refuses them.

#include "DiskFullVfs.h"
#include "OtherWriter.h"
#include "ResLibraryFixture.h"
#include "core/mdlGlobal.h"
#include "resources/ResLibrary.h"

#include <QFile>

namespace {

// The count of commits the file's header keeps (bytes 24 to 27, big-endian).
quint32 Commits(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24)) return 0;
    const QByteArray b = f.read(4);
    return b.size() == 4 ? (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) |
                               (quint32(quint8(b[2])) << 8) | quint32(quint8(b[3]))
                         : 0;
}

// Labourer's supply cost as the editor's list of resources shows it.
double ListedCost(ResLibrary& lib) {
    const jet::RecordsetPtr& rs = lib.rsResources;
    rs->MoveFirst();
    return rs->FindValue("ResID", 1) ? rs->Value("SupplyCost").toDouble() : -1;
}

struct FenceEditor {
    testsupport::TempDir dir;
    QString path = dir.file("fence.dvr");
    ResLibrary lib;
    FenceEditor() { reslibfx::MakeFenceLibrary(path); }
    ~FenceEditor() { lib.Close(); }
    // Opens the library and chooses Labourer, the first resource of the first path.
    void Open() {
        DataFolder = dir.path() + "/";
        lib.strLibName = path;
        lib.SetupResLibrary();
        ASSERT_TRUE(lib.rsResDetails && !lib.rsResDetails->Eof());
        ASSERT_EQ(lib.rsResDetails->Value("Description").toString(), "Labourer");
    }
};

// A full disk at any point of the edit: while the disk refuses the journal past each size in turn, the edit
// is refused whole (the failing write named where it is a composite's) or written whole in one commit, never
// in part.
TEST(ResLibraryEdits, AFullDiskAtAnyWriteLeavesTheResourceAndItsCompositesAsTheyWere) {
    bool compositeRefused = false, written = false;
    for (long long limit = 0; !written && limit < 256 * 1024; limit += 512) {
        SCOPED_TRACE(limit);
        FenceEditor e;
        QString refusal;
        quint32 before = 0, after = 0;
        {
            const testsupport::DiskFull full("fence.dvr-journal", limit);
            e.Open();
            before = Commits(e.path);
            written = e.lib.SaveResourceEdit({{"SupplyCost", 25.0}}, &refusal);
            after = Commits(e.path);
            // The list shows what the file holds, whichever way the edit went.
            EXPECT_EQ(ListedCost(e.lib), written ? 25 : 18.5);
            e.lib.Close();
        }
        if (written) {
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(reslibfx::FencePrices(e.path), "25|17.78|17.78");
            break;
        }
        EXPECT_EQ(reslibfx::FencePrices(e.path), "18.5|14.53|14.53");
        EXPECT_TRUE(refusal.contains("there is not enough space on the disk. Free some space and try again. "
                                     "Labourer and the composites built from it keep what they had."))
            << refusal.toStdString();
        compositeRefused = compositeRefused || refusal.startsWith("the new cost of Fence (17.78), built from "
                                                                  "Labourer, was refused: ");
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(compositeRefused);
}

// A price that would bring a composite above it past what money holds is not kept, nor anything with it; a
// composite that could not be costed before (built from itself) keeps its cost and is told, the rest landing.
TEST(ResLibraryEdits, ACompositePastTheMoneyLimitRefusesTheEditAndOneBuiltFromItselfIsTold) {
    {
        FenceEditor e;
        resfx::Exec(resfx::Open(e.path), "UPDATE tblCompBuild SET Squant = 1e6 WHERE DID = 6");
        e.Open();
        QString refusal;
        EXPECT_FALSE(e.lib.SaveResourceEdit({{"SupplyCost", 1e15}}, &refusal));
        EXPECT_TRUE(
            refusal.startsWith("the cost of Gate comes to more money than a bill can hold (more than "))
            << refusal.toStdString();
        EXPECT_EQ(ListedCost(e.lib), 18.5);
        e.lib.Close();
        EXPECT_EQ(resfx::Rows(resfx::Open(e.path), "SELECT SupplyCost FROM tblResources WHERE ResID = 1"),
                  QStringList({"18.5"}));
    }
    FenceEditor e;
    resfx::Exec(resfx::Open(e.path),
                "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (6, 6, 1, "
                "True)");
    e.Open();
    QString refusal;
    QStringList told;
    EXPECT_TRUE(e.lib.SaveResourceEdit({{"SupplyCost", 25.0}}, &refusal, &told)) << refusal.toStdString();
    EXPECT_EQ(told, QStringList({"Gate is built from itself: its cost cannot be worked out."}));
    e.lib.Close();
    EXPECT_EQ(reslibfx::FencePrices(e.path), "25|17.78|14.53");
}

// Gate (2 Fence + 1 Labourer) with the build tab on Fence, whose first line is Labourer's.
struct GateEditor {
    testsupport::TempDir dir;
    QString path = dir.file("gate.dvr");
    ResLibrary lib;
    GateEditor() { reslibfx::MakeGateLibrary(path); }
    ~GateEditor() { lib.Close(); }
    void Open() {
        DataFolder = dir.path() + "/";
        lib.strLibName = path;
        lib.SetupResLibrary();
        lib.lngCompositeID = 5;
        lib.lblComposite = "Fence";
        lib.UpdateCompBuild();
        ASSERT_EQ(lib.xBuild->Value(1, ResLibrary::kBuildDescription).toString(), "Labourer");
    }
};

// A build-up quantity and the new costs of its composite and of those built from it land in one commit, or,
// with the disk full at any point, none of them.
TEST(ResLibraryEdits, AFullDiskAtAnyWriteLeavesTheBuildUpAndItsCompositesAsTheyWere) {
    bool compositeRefused = false, written = false;
    for (long long limit = 0; !written && limit < 256 * 1024; limit += 512) {
        SCOPED_TRACE(limit);
        GateEditor e;
        QString refusal;
        quint32 before = 0, after = 0;
        {
            const testsupport::DiskFull full("gate.dvr-journal", limit);
            e.Open();
            before = Commits(e.path);
            written = e.lib.EditBuildQuantity(1, "1.0", &refusal);
            after = Commits(e.path);
            e.lib.Close();
        }
        if (written) {
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(reslibfx::FencePrices(e.path), "18.5|23.78|66.06");
            break;
        }
        EXPECT_EQ(reslibfx::FencePrices(e.path), "18.5|14.53|47.56");
        EXPECT_EQ(resfx::Rows(resfx::Open(e.path), "SELECT Squant FROM tblCompBuild WHERE ID = 1"),
                  QStringList({"0.5"}));
        EXPECT_TRUE(refusal.contains("there is not enough space on the disk. Free some space and try again. "
                                     "Fence and the composites built from it keep what they had."))
            << refusal.toStdString();
        compositeRefused =
            compositeRefused || refusal.startsWith("the new cost of Fence (23.78) was refused: ");
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(compositeRefused);
}

// Held by another program, the library takes nothing of the edit and the words say so; once it is free,
// the same edit lands whole.
TEST(ResLibraryEdits, ABuildUpQuantityOnALibraryHeldByAnotherProgramChangesNothing) {
    GateEditor e;
    e.Open();
    QString refusal;
    {
        testsupport::OtherWriter other(e.path);
        ASSERT_TRUE(other.Held());
        EXPECT_FALSE(e.lib.EditBuildQuantity(1, "1.0", &refusal));
    }
    EXPECT_EQ(refusal.toStdString(), "another program is using the file. Close it there and try again. Fence "
                                     "and the composites built from it keep what they had.");
    EXPECT_EQ(reslibfx::FencePrices(e.path), "18.5|14.53|47.56");
    EXPECT_TRUE(e.lib.EditBuildQuantity(1, "1.0", &refusal));
    EXPECT_EQ(e.lib.txtRate, "23.78");
    EXPECT_EQ(reslibfx::FencePrices(e.path), "18.5|23.78|66.06");
}

} // namespace
