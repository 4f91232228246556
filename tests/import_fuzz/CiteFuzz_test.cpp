// The CITE import on random, truncated and mutated files, very long lines, stray form feeds and bytes above
// 127: each file is imported whole or refused with a message; never a crash, never a partial bill (run under
// the sanitizers with DV_SANITIZE=ON).

#include "CiteFixture.h"
#include "import/CiteImport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using citefx::Record;

struct CiteFuzz : ::testing::Test {
    citefx::Project project;
    int imported = 0;

    int ItemCount() const { return project.Rows("SELECT COUNT(*) FROM tblMainData").value(0).toInt(); }

    // Reads the bytes as a file; when they read and `import` is set, imports them and checks that all rows
    // or none went in.
    void Check(const QByteArray& bytes, bool import) {
        const QString path = project.dir.file("f.ebq");
        citefx::Write(path, bytes);
        QString why;
        const auto groups = cite::ReadCiteFile(path, &why);
        if (!groups) {
            EXPECT_FALSE(why.isEmpty());
            return;
        }
        if (!import) return;
        const int before = ItemCount();
        const int rc = cite::ImportCite(*groups, {}, nullptr, &why);
        EXPECT_EQ(ItemCount(), rc == 0 ? before + int(groups->size()) : before) << why.toStdString();
        ++imported;
    }
};

TEST_F(CiteFuzz, HostileFilesAreImportedWholeOrRefused) {
    QStringList body;
    for (int i = 0; i < 12; ++i)
        body << Record(QChar('1' + i % 9), QString("Item %1 O'Neill").arg(i),
                       i % 3 ? QString("%1,5").arg(i) : "", "m2", i % 2 ? "12.50" : "")
             << (i % 4 == 3 ? "\f" : "");
    const QByteArray seed = citefx::File(body);
    QRandomGenerator rng(68);

    for (int cut = 0; cut <= seed.size(); cut += 13)
        Check(seed.left(cut), cut % 91 == 0);
    for (int round = 0; round < 400; ++round) {
        QByteArray m = seed;
        for (int i = 0, flips = 1 + int(rng.bounded(6)); i < flips; ++i) {
            const char pick[] = {'\f', '\r', '\n', ' ', char(0x93), char(0xFF), char(rng.bounded(256))};
            m[int(rng.bounded(m.size()))] = pick[rng.bounded(int(sizeof pick))];
        }
        Check(m, round % 10 == 0);
    }
    for (int round = 0; round < 40; ++round) {
        QByteArray b(int(rng.bounded(3000)), '\0');
        for (auto& ch : b)
            ch = char(rng.bounded(256));
        Check(b, true);
    }
    // A line of 1 MB inside a group and as a record of its own.
    const QByteArray huge(1 << 20, 'x');
    Check(citefx::File({Record('9', "Long", "1", "m"), QString::fromLatin1(huge), ""}), true);
    Check(citefx::File({QString::fromLatin1(huge), "", Record('9', "After", "2", "m"), ""}), true);
    Check(citefx::File({"\f\f\f", "", "\f", Record('1', "A"), ""}), true);
    EXPECT_GT(imported, 10);
}

} // namespace
