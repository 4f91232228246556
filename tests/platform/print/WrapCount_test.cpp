#include "PrintTestSupport.h"
#include "platform/print/PrintDocument.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The widths at which a text's lines change: the width of every run of its words, exactly and a hair less.
std::vector<double> EdgeWidths(const QString& text, const print::PrintFont& font) {
    std::vector<int> starts, ends;
    for (int i = 0; i < text.size(); ++i) {
        const bool blank = text[i] == u' ' || text[i] == u'\n';
        if (!blank && (i == 0 || text[i - 1] == u' ' || text[i - 1] == u'\n')) starts.push_back(i);
        if (!blank && (i + 1 == text.size() || text[i + 1] == u' ' || text[i + 1] == u'\n'))
            ends.push_back(i + 1);
    }
    std::vector<double> widths{0.3, 1, 2.5};
    for (int s : starts)
        for (int e : ends)
            if (e > s) {
                const double w = print::TextWidthCm(text.mid(s, e - s), font);
                widths.push_back(w);
                widths.push_back(w - 1e-9);
            }
    return widths;
}

} // namespace

// The lines are found from summed widths, measured whole only near the edges until a font has proved its sums
// there; at every edge they are still the greedy wrap's lines, and the count is theirs.
TEST(WrapLineCount, CountsTheLinesWrapLinesGivesAtEveryEdge) {
    const print::PrintFont fonts[] = {
        {"Arial", 10, 0, 0}, {"Times New Roman", 11, print::kItalic, 0}, {"DejaVu Sans", 9, print::kBold, 0}};
    const QString texts[] = {
        // kerning pairs, also across a blank, and ligatures
        "AV Tyre WAVE. To Yield Y Y. VA LT office affluent fifty flow \"Yes\" 'T'",
        "  leading blanks and  double   gaps between words ",
        "Item 12345: blockwork in cement mortar, fair faced one side",
        "m2 3.50m 1/2 A1B2 11 77 1,234.56 T1 Y7 V4 (12) 2nd",
        "Façade à côté Ærø; naïve rôle – no",
        "A wordlongerthananylinecanholdatall then more",
        "first paragraph\r\nsecond one here\rthird\n\nafter an empty one",
        "Стена из кирпича на цементном растворе", // shaped whole
        "tab\there and a soft\u00adhyphen",
    };
    for (const print::PrintFont& font : fonts)
        for (const QString& text : texts)
            for (double width : EdgeWidths(text, font)) {
                const QStringList lines = print::WrapLines(text, font, width);
                ASSERT_EQ(print::WrapLineCount(text, font, width), lines.size())
                    << text.toStdString() << " at " << width << " in " << font.name.toStdString();
                if (!text.contains(u'\n') && !text.contains(u'\r')) {
                    ASSERT_EQ(lines, printtest::GreedyLines(text, font, width))
                        << text.toStdString() << " at " << width << " in " << font.name.toStdString();
                }
            }
    EXPECT_EQ(print::WrapLineCount("", fonts[0], 5), 1);
    EXPECT_EQ(print::WrapLineCount("a\nb c d e f g h", fonts[0], 0), 2);
}

// A font's kept widths grow past their first table: every word keeps its own width, read back after the
// table has grown, and a paragraph of them wraps as measuring whole does.
TEST(WrapLineCount, KeepsEachWordsWidthAsTheTableGrows) {
    const print::PrintFont font{"Arial", 10.5, 0, 0}; // a size no other test measures: its table starts empty
    QStringList words;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c : {'e', 'q', 'x'})
                words << QString::fromLatin1(std::string{a, b, c});
    std::vector<double> first;
    for (const QString& word : words)
        first.push_back(print::TextWidthCm(word, font));
    for (qsizetype i = 0; i < words.size(); ++i)
        ASSERT_EQ(print::TextWidthCm(words[i], font), first[size_t(i)]) << words[i].toStdString();
    const QString text = words.mid(0, 150).join(u' ');
    for (double width : {1.0, 2.7, 6.3})
        ASSERT_EQ(print::WrapLines(text, font, width), printtest::GreedyLines(text, font, width)) << width;
}
