// Where a workbook is saved: never through a name that is not a regular file, never half on a full disk, and
// the hidden work files of killed saves cleared by the next one.

#include "SmallDisk.h"
#include "TestSupport.h"
#include "platform/excel/ExcelApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace excel;

namespace {

// Shows workbooks into a folder, never opening them; the names shown are kept.
class ShownInto {
public:
    explicit ShownInto(const QString& folder) {
        SetWorkbooksFolder(folder);
        before_ = SetOpenHandler([this](const QString& path) {
            shown << path;
            return true;
        });
    }
    ~ShownInto() {
        SetOpenHandler(before_);
        SetWorkbooksFolder({});
    }
    ShownInto(const ShownInto&) = delete;
    ShownInto& operator=(const ShownInto&) = delete;
    QStringList shown;

private:
    OpenHandler before_;
};

Workbook OneCell() {
    Workbook book;
    book.AppendSheet("S")->Cells(1, 1).SetValue(1.0);
    return book;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// A pipe, or a link to a device, at the workbook's name is passed over, not written through or replaced; a
// workbook saved at a chosen name that is no regular file is refused.
TEST(WorkbookSaveSafety, ANameThatIsNotARegularFileIsNeverWrittenThrough) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("Job.xlsx")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", dir.file("Job (2).xlsx")));
    {
        ShownInto into(dir.path());
        QString why;
        EXPECT_EQ(ShowWorkbook(OneCell(), "Job", &why), dir.file("Job (3).xlsx")) << why.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir.file("Job.xlsx")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFile::symLinkTarget(dir.file("Job (2).xlsx")), "/dev/null");

    QString why;
    EXPECT_FALSE(OneCell().SaveAs(dir.file("Job.xlsx"), &why));
    EXPECT_EQ(why, "it is not a regular file");
    ASSERT_EQ(::lstat(QFile::encodeName(dir.file("Job.xlsx")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A save killed part-way leaves its hidden work file; the next save in that folder removes it, but not the
// one a save still going holds, nor anything else.
TEST(WorkbookSaveSafety, TheNextSaveRemovesTheWorkFilesOfKilledSaves) {
    testsupport::TempDir dir;
    const auto make = [&](const char* name) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK part of a workbook");
    };
    make(".workbook-AbC123.xlsx"); // its run was killed
    make(".workbook-Held99.xlsx"); // its run is still saving
    make(".workbook-notours.xlsx");
    make("user.xlsx");
    QProcess saving;
    saving.start("flock", {"--close", dir.file(".workbook-Held99.xlsx"), "sleep", "30"});
    ASSERT_TRUE(saving.waitForStarted());
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return QProcess::execute("flock", {"-n", dir.file(".workbook-Held99.xlsx"), "true"}) != 0;
    }));
    {
        ShownInto into(dir.path());
        QString why;
        EXPECT_FALSE(ShowWorkbook(OneCell(), "Job", &why).isEmpty()) << why.toStdString();
    }
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{".workbook-Held99.xlsx", ".workbook-notours.xlsx", "Job.xlsx", "user.xlsx"}));
    saving.kill(); // the run holding it is killed in turn: its work file goes with the next save
    saving.waitForFinished();
    {
        ShownInto into(dir.path());
        QString why;
        EXPECT_FALSE(ShowWorkbook(OneCell(), "Job", &why).isEmpty()) << why.toStdString();
    }
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{".workbook-notours.xlsx", "Job (2).xlsx", "Job.xlsx", "user.xlsx"}));
}

// On a disk with no room the save says so, and leaves neither the workbook nor its work file.
TEST(WorkbookSaveSafety, AFullDiskIsSaidAndLeavesNothing) {
    testsupport::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << "no memory file system can be mounted here";
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    for (int r = 1; r <= 4000; ++r) // text that does not pack small
        s->Cells(r, 1).SetValue(QString::number(r * 7919.0 * 104729.0, 'f', 3) + QString::number(r * r));
    disk.Fill();
    QString why;
    EXPECT_FALSE(book.SaveAs(disk.file("full.xlsx"), &why));
    EXPECT_EQ(why, "there is not enough space on the disk. Free some space and try again.");
    EXPECT_FALSE(QFile::exists(disk.file("full.xlsx")));
    {
        ShownInto into(disk.path());
        EXPECT_TRUE(ShowWorkbook(book, "Job", &why).isEmpty());
        EXPECT_TRUE(into.shown.isEmpty());
    }
    EXPECT_TRUE(why.contains("there is not enough space on the disk")) << why.toStdString();
    EXPECT_EQ(Entries(disk.path()), QStringList{".filler"});
}
