// A named pipe chosen as a file to read: opening it for reading would wait for a writer without end. Every
// reader of a chosen file refuses it at once, saying it is not a regular file.

#include "TestSupport.h"
#include "import/CiteFile.h"
#include "measure/MarkupSummary.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/mdb/Mdb.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PipeChosenAsAFile, EveryReaderRefusesItAtOnce) {
    testsupport::TempDir dir;
    const QString pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::pair<const char*, std::function<QString()>> readers[] = {
        {"CITE",
         [&] {
             QString why;
             EXPECT_FALSE(cite::ReadCiteFile(pipe, &why));
             return why;
         }},
        {"markup", [&] { return ReadMarkupSummary(pipe, MarkupReading::Dimensions).error; }},
        {"workbook",
         [&] {
             QString why;
             EXPECT_FALSE(excel::OpenWorkbook(pipe, &why));
             return why;
         }},
        {"older database",
         [&] {
             QString why;
             EXPECT_FALSE(mdb::OpenJetFile(pipe, &why));
             return why;
         }},
    };
    for (const auto& [what, read] : readers) {
        SCOPED_TRACE(what);
        const QString why = read();
        EXPECT_TRUE(why.contains("it is not a regular file")) << why.toStdString();
    }
}

} // namespace
