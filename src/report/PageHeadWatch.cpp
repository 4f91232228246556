#include "report/PageHeadWatch.h"

#include "platform/vb/Vb.h"
#include "report/OutputSink.h"

PageHeadWatch::Letters PageHeadWatch::Placed(double x, double top, int align, const QString& text,
                                             print::PrintFont font) {
    // A size left out prints at 10 points, as the PDF writer sets it.
    if (!(font.size > 0)) font.size = 10;
    const double width = OutputSink::FigureWidthCm(text, font);
    const double left = align == print::kAlignRight    ? x - width
                        : align == print::kAlignCentre ? x - width / 2
                                                       : x;
    const OutputSink::PdfLetters letters = OutputSink::PdfLettersOf(font);
    return {text, top, left, left + width, top + letters.top, top + letters.foot};
}

void PageHeadWatch::Text(double x, double top, int align, const QString& text, const print::PrintFont& font) {
    if (!armed_ || !met_.isEmpty() || vb::Trim(text).isEmpty()) return;
    if (furniture_) {
        if (top <= half_) head_.push_back(Placed(x, top, align, text, font));
        return;
    }
    if (head_.empty()) return;
    const Letters line = Placed(x, top, align, text, font);
    // Letters that only touch are apart.
    constexpr double kTouch = 1e-9;
    for (const Letters& h : head_)
        if (line.left < h.right - kTouch && h.left < line.right - kTouch && line.top < h.foot - kTouch &&
            h.top < line.foot - kTouch) {
            met_ = margin_ + " puts the bill's line \"" + vb::Trim(text).left(40) + "\" on page " +
                   QString::number(page_) + " over the page's head text \"" + vb::Trim(h.text).left(40) +
                   "\" at y " + vb::CStr(vb::Round(h.y, 2)) + " cm, in the page's head; " + advice_;
            return;
        }
}
