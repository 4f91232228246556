// The markup import on random, truncated and mutated summaries in each encoding: each file is listed or
// refused with a reason, and what is listed is made into side casts whole or not at all; never a crash (run
// under the sanitizers with DV_SANITIZE=ON).

#include "CiteFixture.h"
#include "ExcelImportFixture.h"
#include "measure/MarkupSideCasts.h"
#include "measure/MarkupSummary.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

QByteArray SeedSummary() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MarkupSummary>\r\n"
           "<Markup><Subject>Roof</Subject><Area>48.25 sq m</Area><Label> R1 </Label>"
           "<Comments>slates &amp; battens</Comments></Markup>\r\n"
           "<Markup><Subject>Floor</Subject><Length>2,500.75 m</Length><Label>F1</Label></Markup>\r\n"
           "<Markup><Subject>Wall</Subject><Volume>3 500 m3</Volume><Comments>O'Neill</Comments></Markup>\r\n"
           "<Markup><Subject>Pipe</Subject><Measurement>1e309</Measurement><Label>P</Label></Markup>\r\n"
           "<Group><Markup><Subject>Apron</Subject><Label>A1</Label></Markup></Group>\r\n"
           "</MarkupSummary>\r\n";
}

struct MarkupFuzz : ::testing::Test {
    citefx::Project project;
    excelfx::QuietPrompter prompter;
    int added = 0;

    // The side casts and their lines.
    int Casts() const {
        return project
            .Rows("SELECT (SELECT COUNT(*) FROM tblWasteNames) + (SELECT COUNT(*) FROM tblWasteCalcs)")
            .value(0)
            .toInt();
    }

    // Lists the bytes; when they list and `add` is set, makes their markups side casts: all or none.
    void Check(const QByteArray& bytes, bool add) {
        const QString path = project.dir.file("m.xml");
        citefx::Write(path, bytes);
        const MarkupList list = ReadMarkupSummary(path, MarkupReading::SideCasts);
        if (!list.error.isEmpty()) {
            EXPECT_TRUE(list.rows.isEmpty());
            return;
        }
        ParseMarkupSummary(bytes, MarkupReading::Dimensions);
        if (!add || list.rows.isEmpty()) return;
        const int before = Casts();
        const int rc = AddToSidecasts(project.con(), list.rows, added % 2 == 1);
        if (rc == 0)
            EXPECT_LE(Casts(), before + 2 * list.rows.size());
        else
            EXPECT_EQ(Casts(), before) << "a refused list leaves the project as it was";
        ++added;
    }
};

TEST_F(MarkupFuzz, HostileSummariesAreListedOrRefused) {
    const QByteArray seed = SeedSummary();
    const QString text = QString::fromUtf8(seed);
    const QByteArray encoded[] = {
        seed,
        "\xEF\xBB\xBF" + seed,
        "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE)(text),
        QStringEncoder(QStringConverter::Utf16BE)(text),
    };
    QRandomGenerator rng(87);
    for (const QByteArray& e : encoded) {
        Check(e, true);
        for (int cut = 0; cut < e.size(); cut += 29)
            Check(e.left(cut), cut % 87 == 0);
        for (int round = 0; round < 150; ++round) {
            QByteArray m = e;
            for (int i = 0, flips = 1 + int(rng.bounded(6)); i < flips; ++i) {
                const char pick[] = {'<',  '>',        '&',        '/',
                                     '\0', char(0x93), char(0xFF), char(rng.bounded(256))};
                m[int(rng.bounded(m.size()))] = pick[rng.bounded(int(sizeof pick))];
            }
            Check(m, round % 3 == 0);
        }
    }
    for (int round = 0; round < 40; ++round) {
        QByteArray b(int(rng.bounded(3000)), '\0');
        for (auto& ch : b)
            ch = char(rng.bounded(256));
        Check(round % 2 ? "<MarkupSummary>" + b : b, true);
    }
    // A measurement of 1 MB and a nesting deeper than any summary.
    Check("<S><Markup><Subject>Long</Subject><Length>" + QByteArray(1 << 20, '9') + "</Length></Markup></S>",
          true);
    Check(QByteArray("<a>").repeated(20000) + "<Markup><Subject>Deep</Subject><Length>1</Length></Markup>",
          true);
    EXPECT_GT(added, 10) << "too few lists made side casts to test the import";
}

} // namespace
