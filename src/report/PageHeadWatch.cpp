#include "report/PageHeadWatch.h"

#include "platform/vb/Vb.h"
#include "report/OutputSink.h"

#include <cmath>

namespace {

// Letters that only touch are apart.
constexpr double kTouch = 1e-9;

QString FontText(const print::PrintFont& font) {
    return font.name + " " + vb::CStr(font.size) + " pt";
}

// Whether letters of a line in `upper` reach those of a line in `lower` set `step` centimetres below it.
bool MeetAt(const print::PrintFont& upper, const print::PrintFont& lower, double step) {
    return OutputSink::PdfLettersOf(upper).foot > step + OutputSink::PdfLettersOf(lower).top + kTouch;
}

// The largest whole size of the lower line's font (and of the upper's, when it is the same font) that sets
// the two lines `step` apart clear of each other; 0 for none.
double ClearingPoints(const print::PrintFont& upper, print::PrintFont lower, double step) {
    const bool same = upper == lower;
    for (double points = std::floor(lower.size > 0 ? lower.size : 10); points >= 1; --points) {
        lower.size = points;
        if (!MeetAt(same ? lower : upper, lower, step)) return points;
    }
    return 0;
}

} // namespace

PageHeadWatch::Letters PageHeadWatch::Placed(double x, double top, int align, const QString& text,
                                             print::PrintFont font) {
    // A size left out prints at 10 points, as the PDF writer sets it.
    if (!(font.size > 0)) font.size = 10;
    const double width = OutputSink::FigureWidthCm(text, font);
    const double left = align == print::kAlignRight    ? x - width
                        : align == print::kAlignCentre ? x - width / 2
                                                       : x;
    const OutputSink::PdfLetters letters = OutputSink::PdfLettersOf(font);
    return {text, top, left, left + width, top + letters.top, top + letters.foot, font};
}

double PageHeadWatch::MarginNamed(double least) {
    return std::ceil(least * 100 - 1e-6) / 100;
}

QString PageHeadWatch::MarginAdvice(double margin) {
    return "a top margin of " + vb::CStr(margin) + " cm at least prints the bill below it";
}

QString PageHeadWatch::SizeAdvice(const print::PrintFont& font, double points) {
    return points > 0 ? font.name + " " + vb::CStr(points) + " pt at most prints it clear"
                      : QStringLiteral("no size of its font prints it clear");
}

void PageHeadWatch::Text(double x, double top, int align, const QString& text, const print::PrintFont& font,
                         bool pdf, int level) {
    if (!Armed() || !met_.isEmpty() || vb::Trim(text).isEmpty()) return;
    if (furniture_) {
        if (armed_ && top <= half_) head_.push_back(Placed(x, top, align, text, font));
        return;
    }
    // A text too wide for the PDF's cell is set there in several lines, each a cell's height below the last.
    const QStringList lines = pdf ? OutputSink::PdfCellLines(text, font) : QStringList{text};
    for (qsizetype k = 0; k < lines.size() && met_.isEmpty(); ++k) {
        Letters line = Placed(x, top + double(k) * OutputSink::PdfCellStepCm(), align, lines[k], font);
        line.level = level;
        if (armed_) HeadMet(line);
        if (linesArmed_ && met_.isEmpty()) LinesMet(line);
    }
}

void PageHeadWatch::HeadMet(const Letters& line) {
    for (const Letters& h : head_)
        if (line.left < h.right - kTouch && h.left < line.right - kTouch && line.top < h.foot - kTouch &&
            h.top < line.foot - kTouch) {
            meeting_ = {margin_ + " puts the bill's line \"" + vb::Trim(line.text).left(40) + "\" on page " +
                            QString::number(page_) + " over the page's head text \"" +
                            vb::Trim(h.text).left(40) + "\" at y " + vb::CStr(vb::Round(h.y, 2)) +
                            " cm, in the page's head",
                        least_,
                        -1,
                        {}};
            met_ = meeting_.words + "; " + MarginAdvice(MarginNamed(least_));
            return;
        }
}

void PageHeadWatch::LinesMet(const Letters& line) {
    for (const Letters& set : lines_) {
        // Texts of the same row stand side by side in their columns; of two rows, the lower may be set first
        // (a row's figures after its description's lines).
        if (std::abs(set.y - line.y) <= kTouch) continue;
        const Letters& upper = set.y < line.y ? set : line;
        const Letters& lower = set.y < line.y ? line : set;
        if (lower.left < upper.right - kTouch && upper.left < lower.right - kTouch &&
            lower.top < upper.foot - kTouch) {
            const Letters& taller =
                upper.level >= 0 && (lower.level < 0 || upper.font.size > lower.font.size) ? upper : lower;
            meeting_ = {MeetingWords(upper, lower), 0, taller.level, taller.font};
            met_ = meeting_.words + "; " +
                   SizeAdvice(lower.font, ClearingPoints(upper.font, lower.font, lower.y - upper.y));
            return;
        }
    }
    lines_.push_back(line);
}

QString PageHeadWatch::MeetingWords(const Letters& upper, const Letters& lower) const {
    const double step = lower.y - upper.y;
    return "the bill's line \"" + vb::Trim(lower.text).left(40) + "\" on page " + QString::number(page_) +
           ", in " + FontText(lower.font) + ", would print over the line \"" + vb::Trim(upper.text).left(40) +
           "\"" + (upper.font == lower.font ? QString() : ", in " + FontText(upper.font) + ",") + " " +
           vb::CStr(vb::Round(step, 2)) + " cm above it, their letters meeting by " +
           vb::CStr(vb::Round((upper.foot - lower.top) * 72 / 2.54, 2)) + " pt in the PDF";
}
