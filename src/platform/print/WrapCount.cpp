// Counting the lines a text wraps to without measuring every line that WrapLines tries: the widths are summed
// from each font's kept widths (TextWidths.h); texts of other scripts are wrapped in full.

#include "platform/print/PrintDocument.h"
#include "platform/print/TextWidths.h"

namespace print {

namespace {

using detail::FontWidths;

int CountParagraph(QStringView text, FontWidths& widths, double width) {
    const detail::Runs runs(text, widths);
    int lines = 0;
    detail::BreakParagraph(
        text, [&](int start, int end) { return runs.Width(start, end) <= width; },
        [&](int, int) { ++lines; });
    return lines;
}

} // namespace

int WrapLineCount(const QString& text, const PrintFont& font, double widthCm, TextMeasure measure) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        if (!detail::AllSummed(text)) return int(WrapLines(text, font, widthCm, measure).size());
        return widthCm <= 0 ? 1 : CountParagraph(text, detail::WidthsOf(font, measure), CmToMeasure(widthCm));
    }
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    const QList<QStringView> paragraphs = QStringView(t).split(u'\n');
    if (widthCm <= 0) return int(paragraphs.size());
    FontWidths& widths = detail::WidthsOf(font, measure);
    const double width = CmToMeasure(widthCm);
    int lines = 0;
    for (QStringView p : paragraphs)
        lines += detail::AllSummed(p) ? CountParagraph(p, widths, width)
                                      : int(WrapLines(p.toString(), font, widthCm, measure).size());
    return lines;
}

} // namespace print
