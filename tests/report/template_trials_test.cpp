// What a refusal names when its trials of the template settle: a stand-in for the run reads the copy it is
// given, so that the trials' steps are known. The head is met below a margin of 2 cm and 0.05 cm a point of
// level 1; level 1 meets its own lines above 16 pt, level 4 above `itemsMeet`.

#include "ReportFixture.h"
#include "platform/vb/Vb.h"
#include "report/TemplateTrials.h"

#include <vector>

namespace {

struct Template {
    double margin = 0;
    double level1 = 0, level4 = 0;
};

// Reads the three values the trials may change straight from the file at path, so one function
// serves both the trial copies and the final look at the template. The expectation on Open does
// not end the function: after a failed open it still goes on to Value(0).
Template Read(const QString& path) {
    jet::ConnectionPtr t = testsupport::Open(path);
    const auto value = [&](const QString& sql) {
        jet::RecordsetPtr r = jet::Recordset::Create();
        EXPECT_EQ(r->Open(sql, t, true), 0) << sql.toStdString();
        return r->Value(0);
    };
    // The margin is stored as text and goes through a conversion, while the font sizes are read as
    // numbers.
    const Template read{
        vb::CDblFormatted(value("SELECT [Value] FROM tblGeneral WHERE Name = 'TopMargin'").toString()),
        value("SELECT FontSize FROM Levels WHERE [Level] = 1").toDouble(),
        value("SELECT FontSize FROM Levels WHERE [Level] = 4").toDouble()};
    t->Close();
    return read;
}

// A level's meeting carries its level and font with a needed margin of 0; the head's carries the
// margin it needs with a level of -1.
PageHeadWatch::Meeting LevelMet(int level, double size) {
    print::PrintFont font;
    font.size = size;
    return {QString("level %1 at %2 pt met").arg(level).arg(size), 0, level, font};
}

TEST(TemplateTrials, NameTheMarginAndEachFontThatPrintOrLeaveTheFirstMeetingWhereTheyCannotTell) {
    testsupport::TempDir dir;
    const QString templ = dir.file("Standard A4.dvt");
    ASSERT_TRUE(reportfx::CopyStandardTemplate(templ));
    std::map<int, print::PrintFont> fonts;
    fonts[1].size = 10;
    fonts[4].size = 10;
    const struct {
        const char* what;
        Template start;
        double itemsMeet; // 0: level 4 meets at every size
        bool stopsOtherwise = false;
        QStringList said; // empty: the trials cannot tell
    } cases[] = {
        {"the margin met first, then level 1 in the margin's trial",
         {1, 24, 10},
         12,
         false,
         {"the head met; a top margin of 2.8 cm at least prints the bill below it",
          "level 1 at 24 pt met; Arial 16 pt at most prints it clear"}},
        {"two levels, each named with its own size",
         {3, 20, 15},
         12,
         false,
         {"level 1 at 20 pt met; Arial 16 pt at most prints it clear",
          "level 4 at 15 pt met; Arial 12 pt at most prints it clear"}},
        {"a level at its edge: one point over",
         {3, 17, 10},
         12,
         false,
         {"level 1 at 17 pt met; Arial 16 pt at most prints it clear"}},
        {"a level no size of which prints",
         {3, 10, 14},
         0,
         false,
         {"level 4 at 14 pt met; no size of its font prints it clear"}},
        {"a trial stopped for something else", {3, 20, 10}, 12, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the checks decides which meeting is reported: level 4 comes up only once
        // the margin suffices and level 1 is at 16 pt or less.
        const auto meeting = [&](const Template& t) -> std::optional<PageHeadWatch::Meeting> {
            // The least margin falls with level 1's size: 24 pt needs 3.2 cm, but 16 pt needs 2 +
            // 0.05 * 16 = 2.8 cm, the figure the first case expects.
            const double least = 2 + 0.05 * t.level1;
            // The tolerance keeps rounding from counting as a meeting where the margin equals the
            // least, as with 3 cm and 20 pt.
            if (t.margin + 1e-9 < least) return PageHeadWatch::Meeting{"the head met", least, -1, {}};
            if (t.level1 > 16) return LevelMet(1, t.level1);
            if (c.itemsMeet == 0 || t.level4 > c.itemsMeet) return LevelMet(4, t.level4);
            return std::nullopt;
        };
        // Each case starts from a fresh copy; the one made before the loop gives the first removal
        // a file to remove.
        ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        jet::ConnectionPtr t = testsupport::Open(templ);
        testsupport::Exec(t, "UPDATE tblGeneral SET [Value] = ? WHERE Name = 'TopMargin'",
                          {vb::CStr(c.start.margin)});
        testsupport::Exec(t, "UPDATE Levels SET FontSize = ? WHERE [Level] = 1", {c.start.level1});
        testsupport::Exec(t, "UPDATE Levels SET FontSize = ? WHERE [Level] = 4", {c.start.level4});
        t->Close();
        int runs = 0;
        fonts[1].size = c.start.level1;
        fonts[4].size = c.start.level4;
        TemplateTrials trials(templ, fonts, [&](const QString& copy) {
            ++runs;
            if (c.stopsOtherwise) return TemplateTrials::Outcome{};
            // The outcome rests on what the copy holds, not on the case's start values, so a
            // changed size or margin counts only if it was written there.
            const std::optional<PageHeadWatch::Meeting> met = meeting(Read(copy));
            return TemplateTrials::Outcome{!met, met.value_or(PageHeadWatch::Meeting{})};
        });
        // Every case must start with a meeting, since the optional is dereferenced unchecked.
        EXPECT_EQ(trials.Refusals(*meeting(c.start)), c.said);
        EXPECT_GT(runs, 0);
        // The template itself is as it was.
        const Template after = Read(templ);
        EXPECT_EQ(after.margin, c.start.margin);
        EXPECT_EQ(after.level1, c.start.level1);
    }
}

} // namespace
