/*
 * Decides whether a text lies on the paper or meets another text, and reads a template's
 * centimetre values. Both geometry checks first turn the alignment point into a left end, then
 * compare extents in centimetres; an empty result means nothing is wrong, otherwise it holds the
 * refusal's words. The reading of values and the wording of their refusal share one splitter, so
 * they agree on what counts as a number. Nothing is kept between calls apart from the compiled
 * pattern.
 */
#include "report/PaperRoom.h"

#include "platform/print/PrintDocument.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"

#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double kEdgeRounding =
    1e-9; // positions are sums of template values: a rounding error is not counted
// A point is 1/72 inch and an inch 2.54 cm, so 12 points come to about 0.42 cm.
constexpr double kCmPerPoint = 2.54 / 72;

// For the words only: the checks compare the unrounded values.
QString Cm(double value) {
    return vb::CStr(vb::Round(value, 2));
}

} // namespace

double TextHeightCm(double points) {
    return points * kCmPerPoint;
}

std::optional<QString> OffPaper(const PlacedText& t, const PaperSize& paper) {
    // With x 5 and width 2, a right-aligned text starts at 3, a centred one at 4 and a
    // left-aligned one at 5.
    const double left = t.align == print::kAlignRight    ? t.x - t.width
                        : t.align == print::kAlignCentre ? t.x - t.width / 2
                                                         : t.x;
    const double right = left + t.width, foot = t.top + t.height;
    QString where;
    // This test must come first: NaN makes every comparison below false, so such a text would pass
    // as lying on the paper. Of several edges passed, only the first in this order is named.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(t.top) || !std::isfinite(foot))
        where = QStringLiteral("which is no place on the page");
    else if (t.top < -kEdgeRounding)
        where = QStringLiteral("above the top of the page");
    else if (foot > paper.height + kEdgeRounding)
        where = "below the foot of the " + Cm(paper.height) + " cm high page";
    else if (left < -kEdgeRounding)
        where = QStringLiteral("off the left edge of the page");
    else if (right > paper.width + kEdgeRounding)
        where = "past the right edge of the " + Cm(paper.width) + " cm wide page";
    else
        return std::nullopt;
    return t.what + " would print at x " + Cm(t.x) + " cm, y " + Cm(t.top) + " cm, " + where;
}

namespace {

double LeftEnd(const PlacedText& t) {
    return t.align == print::kAlignRight    ? t.x - t.width
           : t.align == print::kAlignCentre ? t.x - t.width / 2
                                            : t.x;
}

} // namespace

std::optional<QString> OverPrinted(const PlacedText& text, const PlacedText& under) {
    if (text.width <= 0 || under.width <= 0) return std::nullopt;
    const double a = LeftEnd(text), b = LeftEnd(under);
    // Texts that only touch are apart.
    const bool meet = a < b + under.width - kEdgeRounding && b < a + text.width - kEdgeRounding &&
                      text.top < under.top + under.height - kEdgeRounding &&
                      under.top < text.top + text.height - kEdgeRounding;
    if (!meet) return std::nullopt;
    return text.what + " would print at x " + Cm(text.x) + " cm, y " + Cm(text.top) + " cm, over " +
           under.what;
}

namespace {

// The number of a centimetre text, and whether its decimal mark is a comma.
struct CentimetreText {
    QString number;
    bool comma = false;
};

std::optional<CentimetreText> SplitCentimetres(const QString& stored) {
    // Group 1 is the number without its unit. One decimal mark at most is taken, so "1,000.5" does
    // not match, while ".5" and "2e1" do.
    static const text::Pattern form(
        QStringLiteral(R"(^([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?)\s*(?:cm)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(stored.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    CentimetreText t{m.captured(1), m.captured(1).contains(u',')};
    t.number.replace(u',', u'.');
    return t;
}

} // namespace

std::optional<double> TemplateCentimetres(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0.0;
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        return v;
    }
    if (value.toString().trimmed().isEmpty()) return 0.0;
    const std::optional<CentimetreText> t = SplitCentimetres(value.toString());
    // A comma is the decimal mark only where the user writes numbers so: elsewhere "1,5" and "1,000" could
    // each be either, and neither is guessed.
    if (!t || (t->comma && vb::DecimalSeparator() != u',')) return std::nullopt;
    bool ok = false;
    const double v = t->number.toDouble(&ok);
    // A text can fit the pattern and still overflow, as "1e999" does.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString NotCentimetresText(const QString& text) {
    // The same comma test as in TemplateCentimetres; the two must change together, or the reason
    // given would not match the refusal.
    const std::optional<CentimetreText> t = SplitCentimetres(text);
    if (t && t->comma && vb::DecimalSeparator() != u',')
        return "is not a number of centimetres: where numbers are written with \".\", its comma could be a "
               "decimal point or a thousands separator";
    return QStringLiteral("is not a number of centimetres");
}
