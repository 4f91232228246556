// A bill whose descriptions are written in several scripts, printed to PDF on the standard template: every
// description stays within its column's rule as the PDF sets it, and the run lays the pages out the same
// under a language whose fonts differ; a character no font of the PDF can draw is named once.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

const struct {
    const char* script;
    const char* description;
} kDescriptions[] = {
    {"Latin", "Excavate over site to reduce levels, maximum depth not exceeding 0.25 m, and remove surplus"},
    {"Cyrillic", "Разработка грунта экскаватором с погрузкой в автомобили-самосвалы и вывозом за пределы "
                 "строительной площадки"},
    {"Greek", "Εκσκαφή θεμελίων σε έδαφος γαιώδες με χρήση μηχανικών μέσων και φόρτωση σε αυτοκίνητα"},
    {"Japanese",
     "基礎工事における掘削及び埋戻し工事一式、残土処分を含む。鉄筋コンクリート造の基礎を施工する。"},
    {"Arabic", "حفر الأساسات في التربة العادية باستخدام المعدات الميكانيكية ونقل المخلفات إلى خارج الموقع"},
    {"Hebrew", "חפירת יסודות בקרקע רגילה באמצעות ציוד מכני והובלת העודפים אל מחוץ לאתר הבנייה"},
    {"Thai", "งานขุดดินฐานรากด้วยเครื่องจักรและขนย้ายดินออกนอกพื้นที่ก่อสร้างทั้งหมดตามแบบ"},
    {"emoji", "Safety signage \U0001F6A7 at the entrance, barriers \U0001F6A7 at the excavation"},
};

// A word of a PDF page as pdftotext places it, in points from the page's left edge.
struct PlacedWord {
    int page = 0;
    double xMin = 0, xMax = 0;
    QString text;
};

QList<PlacedWord> PdfWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)<)re");
    QList<PlacedWord> words;
    int page = 0;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.contains("<page ")) ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return words;
}

class ScriptsInColumns : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_TRUE(reportfx::CopyStandardTemplate(templ));
        // The descriptions wrap up to the column's rule (11.6 cm), so that any line set wider than it was
        // measured crosses the rule.
        jet::ConnectionPtr t = testsupport::Open(templ);
        Exec(t, "UPDATE tblGeneral SET [Value] = '9.41' WHERE Name = 'col2width'");
        t->Close();
        reportfx::CopyPdfMetrics(dir.path());
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                "VALUES ('A', 1, 'Works', 'A~Works', 0)");
        const auto item = [&](const QString& code, const QString& description) {
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm2', '12.5', "
                 "'12.5', '7.25', 7.25, 'A~Works', 0)",
                 {code, description});
            described += description + u' ';
        };
        for (size_t i = 0; i < std::size(kDescriptions); ++i)
            item(QString("A.%1").arg(i + 1), QString::fromUtf8(kDescriptions[i].description));
        // Pages of Latin text, whose wrapping decides how many pages the bill takes.
        const QStringList words =
            QString("excavate reduce levels maximum depth exceeding remove surplus spoil "
                    "concrete reinforced formwork vertical surfaces blockwork mortar "
                    "render plaster ceiling joists softwood galvanised brackets bolted")
                .split(u' ');
        for (int i = 0; i < 80; ++i) {
            QStringList d;
            for (int w = 0; w < 10 + i % 17; ++w)
                d << words[(i * 7 + w * 3) % words.size()];
            item(QString("B.%1").arg(i + 1), d.join(u' '));
        }
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    // The run's printed document (its dump) and the PDF beside the bill, moved to `pdf`.
    DvtoolResult Report(const QStringList& environment, const QString& pdf) {
        const DvtoolResult r = RunDvtool({"report", bill, templ, config, "cboOutputOption=Preview + PDF File",
                                          "txtSectionText=1", "chkIncludePrices=1", "chkPageTotals=1"},
                                         dir.path(), {}, environment);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile::remove(pdf);
        EXPECT_TRUE(QFile::rename(dir.file("job.pdf"), pdf));
        return r;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("Standard A4.dvt");
    QString described; // every description, one after another
};

TEST_F(ScriptsInColumns, EveryScriptStaysWithinTheDescriptionColumnInEveryLanguage) {
    const DvtoolResult c = Report({"LC_ALL=C"}, dir.file("c.pdf"));
    // The description column: from where its texts start to the first rule right of them.
    static const QRegularExpression descriptionText("^text (\\S+) \\S+ 0 Excavate over site");
    double left = -1;
    for (const QString& line : c.out.split(u'\n'))
        if (const QRegularExpressionMatch m = descriptionText.match(line); m.hasMatch())
            left = m.captured(1).toDouble();
    ASSERT_GT(left, 0) << c.out.toStdString();
    double rule = 1e9;
    for (const QString& line : c.out.split(u'\n')) {
        const QStringList f = line.split(u' ');
        if (f.size() >= 5 && f[0] == "line" && f[1] == f[3] && f[1].toDouble() > left)
            rule = std::min(rule, f[1].toDouble());
    }
    ASSERT_LT(rule, 21);
    const double rulePoints = rule / 2.54 * 72;

    // Each word of the descriptions ends before the rule, in the PDF as set. pdftotext gives a right-to-left
    // word in the order its glyphs are set.
    const auto reversed = [](QString text) {
        std::reverse(text.begin(), text.end());
        return text;
    };
    const QList<PlacedWord> words = PdfWords(dir.file("c.pdf"));
    QStringList seen;
    for (const PlacedWord& w : words) {
        if (w.xMin >= rulePoints || !(described.contains(w.text) || described.contains(reversed(w.text))))
            continue;
        EXPECT_LE(w.xMax, rulePoints) << w.text.toStdString() << " on page " << w.page;
        seen << w.text;
    }
    for (const auto& d : kDescriptions) {
        const QString first = QString::fromUtf8(d.description).section(u' ', 0, 0).left(4);
        EXPECT_TRUE(
            std::any_of(seen.cbegin(), seen.cend(),
                        [&](const QString& s) { return s.contains(first) || s.contains(reversed(first)); }))
            << d.script << " is not printed";
    }

    // The character no font has is named once; the ones that have a face are not.
    EXPECT_EQ(c.err.count("U+1F6A7"), 1) << c.err.toStdString();
    EXPECT_FALSE(c.err.contains("U+05")) << c.err.toStdString();

    // Under a language whose fonts are others, the same lines on the same pages.
    const std::optional<QStringList> arabic =
        testsupport::LocaleEnvironment("ar_EG.UTF-8", dir.file("locales"));
    if (!arabic) GTEST_SKIP() << "the locale ar_EG.UTF-8 is not installed and localedef cannot make it";
    const DvtoolResult ar = Report(*arabic, dir.file("ar.pdf"));
    // Where each text stands, and the descriptions' lines whole (the figures show the language's digits).
    const QString descriptionLine = QString("text %1 ").arg(left);
    const auto layout = [&](const QString& dump) {
        QStringList lines;
        for (const QString& line : dump.split(u'\n'))
            if (line.startsWith("page ") || line.startsWith("text "))
                lines << (line.startsWith(descriptionLine) ? line : line.section(u' ', 0, 3));
        return lines;
    };
    const QStringList cLayout = layout(c.out), arLayout = layout(ar.out);
    const auto pages = [](const QStringList& lines) {
        return std::count_if(lines.cbegin(), lines.cend(),
                             [](const QString& l) { return l.startsWith("page "); });
    };
    EXPECT_GT(pages(cLayout), 2);
    EXPECT_EQ(pages(arLayout), pages(cLayout));
    const auto differ = std::mismatch(cLayout.cbegin(), cLayout.cend(), arLayout.cbegin(), arLayout.cend());
    EXPECT_TRUE(differ.first == cLayout.cend() && differ.second == arLayout.cend())
        << (differ.first == cLayout.cend() ? "" : differ.first->toStdString()) << " | "
        << (differ.second == arLayout.cend() ? "" : differ.second->toStdString());
}

} // namespace

namespace {

// The print engine's own wrapping (the dimension report's descriptions) takes the standard faces' twins by
// name, so that it too breaks the lines where it breaks them in the C locale.
TEST_F(ScriptsInColumns, ThePrintEnginesOwnWrappingIsTheSameInEveryLanguage) {
    const std::optional<QStringList> arabic =
        testsupport::LocaleEnvironment("ar_EG.UTF-8", dir.file("locales"));
    if (!arabic) GTEST_SKIP() << "the locale ar_EG.UTF-8 is not installed and localedef cannot make it";
    const auto wraps = [&](const QStringList& environment) {
        const DvtoolResult r =
            RunDvtool({"dim-report", bill, "config=" + config}, dir.path(), {}, environment);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList lines;
        for (const QString& line : r.out.split(u'\n'))
            if (line.startsWith("wrap ")) lines << line;
        return lines;
    };
    const QStringList c = wraps({"LC_ALL=C"});
    EXPECT_GT(c.size(), 80);
    EXPECT_EQ(wraps(*arabic), c);
}

} // namespace
