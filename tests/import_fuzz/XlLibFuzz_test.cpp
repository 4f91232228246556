// The Excel library import on hostile workbooks: truncated and mutated zips, levels out of order, codes that
// are not numbers, huge cells. Each is imported whole or refused with a reason; never a crash, never a
// library left half made (run under the sanitizers with DV_SANITIZE=ON).

#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "import/ExcelLibraryImport.h"
#include "platform/excel/Workbook.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct XlLibFuzz : ::testing::Test {
    testsupport::TempDir dir;
    ~XlLibFuzz() override { CurrentDescLibPath.clear(); }

    void Check(const QByteArray& bytes) {
        const QString book = dir.file("f.xlsx"), library = dir.file("f.dvl");
        QFile::remove(library);
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
        if (o.ok)
            EXPECT_TRUE(QFile::exists(library));
        else
            EXPECT_FALSE(o.description.isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList({"f.dvl.*"}).isEmpty()) << "no work copy is left";
    }
};

QByteArray SeedBook(const QString& path) {
    excel::Workbook book;
    excel::Worksheet* s = book.AppendSheet("Library");
    s->Cells(1, 4).SetValue(QString("Description"));
    for (int r = 2; r < 40; ++r) {
        const int column = 4 + (r * 7) % 9; // levels up and down, and past the last
        s->Cells(r, column).SetValue(QString("Entry %1 O'Neill").arg(r));
        s->Cells(r, 14 + (column - 4) % 6)
            .SetValue(r % 5 ? QVariant(double(r)) : QVariant(QString("x%1").arg(r)));
        if (r % 3) s->Cells(r, 3).SetValue(QString("m%1").arg(r % 4));
    }
    s->Cells(7, 6).SetValue(QString(32000, 'd'));
    s->Cells(9, 15).SetValue(1e300);
    if (!book.SaveAs(path, nullptr)) return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(XlLibFuzz, HostileWorkbooksAreImportedWholeOrRefused) {
    const QByteArray seed = SeedBook(dir.file("seed.xlsx"));
    ASSERT_FALSE(seed.isEmpty());
    Check(seed);
    QRandomGenerator rng(8787);
    for (int cut = 0; cut < seed.size(); cut += std::max<int>(1, int(seed.size()) / 12))
        Check(seed.left(cut));
    for (int round = 0; round < 25; ++round) {
        QByteArray m = seed;
        for (int i = 0, flips = 1 + int(rng.bounded(4)); i < flips; ++i)
            m[int(rng.bounded(m.size()))] = char(rng.bounded(256));
        Check(m);
    }
}

} // namespace
