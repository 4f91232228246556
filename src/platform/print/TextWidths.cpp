#include "platform/print/TextWidths.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace print::detail {

namespace {

// Longer paragraphs are measured whole.
constexpr int kLongestSummed = 4000;
// Widths kept for one font before the store starts afresh.
constexpr size_t kMostPieces = 100000;
// A summed width this close to a limit, in ems, is checked by measuring the text whole.
constexpr double kDoubtEms = 0.25;

bool Summed(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0x24F && u != 0xAD);
}

using FontStore = std::map<std::tuple<QString, double, int, TextMeasure>, std::unique_ptr<FontWidths>>;

FontStore& Fonts() {
    thread_local FontStore fonts;
    return fonts;
}

// The font WidthsOf gave last, while the store keeps it.
struct LastFont {
    QString name;
    double size = 0;
    int style = 0;
    TextMeasure measure = nullptr;
    FontWidths* widths = nullptr;
};

LastFont& Last() {
    thread_local LastFont last;
    return last;
}

// The metrics go before the application does: fonts outliving it cannot be released.
void ForgetFonts() {
    Last() = LastFont{};
    Fonts().clear();
}

} // namespace

FontWidths::FontWidths(const PrintFont& font, TextMeasure measure)
    : font_(font), measure_(measure), metrics_(MeasureMetrics(font)), unitsPerPoint_(CmToMeasure(2.54 / 72)) {
    doubt_ = kDoubtEms * CmToMeasure((font.size > 0 ? font.size : 10) / 72.0 * 2.54);
}

FontWidths::Latin1Widths FontWidths::Unknown() {
    Latin1Widths widths;
    widths.fill(std::numeric_limits<double>::quiet_NaN());
    return widths;
}

double FontWidths::Piece(QStringView piece) {
    if (piece.size() == 1 && piece[0].unicode() < 256) {
        double& width = singles_[piece[0].unicode()];
        if (std::isnan(width)) width = Exact(piece);
        return width;
    }
    const std::u16string_view key(piece.utf16(), size_t(piece.size()));
    const auto found = pieces_.find(key);
    if (found != pieces_.end()) return found->second;
    if (pieces_.size() >= kMostPieces) pieces_.clear();
    const double width = Exact(piece);
    pieces_.emplace(key, width);
    return width;
}

double FontWidths::Word(QStringView word) {
    const auto digit = [&](qsizetype i) { return word[i] >= u'0' && word[i] <= u'9'; };
    bool digits = false;
    for (qsizetype i = 0; i < word.size() && !digits; ++i)
        digits = digit(i);
    if (!digits) return Piece(word);
    double width = 0;
    qsizetype from = 0;
    for (qsizetype i = 1; i <= word.size(); ++i) {
        if (i < word.size() && !digit(i) && !digit(i - 1)) continue;
        width += Piece(word.mid(from, i - from));
        if (i < word.size()) width += Pair(word[i - 1], word[i]);
        from = i;
    }
    return width;
}

double FontWidths::Pair(QChar a, QChar b) {
    if (a.unicode() < 256 && b.unicode() < 256) {
        std::unique_ptr<Latin1Widths>& after = pairsAfter_[a.unicode()];
        if (!after) after = std::make_unique<Latin1Widths>(Unknown());
        double& kern = (*after)[b.unicode()];
        if (std::isnan(kern)) {
            const QChar both[] = {a, b};
            kern =
                Exact(QStringView(both, 2)) - Piece(QStringView(both, 1)) - Piece(QStringView(both + 1, 1));
        }
        return kern;
    }
    const quint32 key = quint32(a.unicode()) << 16 | b.unicode();
    const auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    const QChar both[] = {a, b};
    const double kern =
        Exact(QStringView(both, 2)) - Piece(QStringView(both, 1)) - Piece(QStringView(both + 1, 1));
    pairs_.emplace(key, kern);
    return kern;
}

double FontWidths::Figure(QStringView figure) {
    const auto summed = [this](QStringView text) {
        double width = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            width += Piece(text.mid(i, 1));
            if (i > 0) width += Pair(text[i - 1], text[i]);
        }
        return width;
    };
    // A font whose contextual features change a digit beside others would make the sum wrong: such a font
    // has its figures measured whole.
    if (!figuresSummed_) {
        static const QString kSamples[] = {QStringLiteral("1,234,567,890.11"), QStringLiteral("-(0.99)"),
                                           QStringLiteral("12 345 678,00"), QStringLiteral("1'111'111.17")};
        figuresSummed_ = true;
        for (const QString& sample : kSamples)
            if (summed(sample) != Exact(sample)) figuresSummed_ = false;
    }
    return *figuresSummed_ ? summed(figure) : Exact(figure);
}

bool IsFigure(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < u'0' || u > u'9') && u != u',' && u != u'.' && u != u' ' && u != 0xA0 && u != u'-' &&
            u != u'+' && u != u'(' && u != u')' && u != u'\'')
            return false;
    }
    return !text.isEmpty();
}

FontWidths& WidthsOf(const PrintFont& font, TextMeasure measure) {
    static const bool forgotten = (qAddPostRoutine(ForgetFonts), true);
    Q_UNUSED(forgotten);
    // A report measures every description and figure of a column in one font: the font asked for last is
    // found without looking through the store.
    LastFont& last = Last();
    if (last.widths && last.measure == measure && last.size == font.size && last.style == font.style &&
        last.name == font.name)
        return *last.widths;
    auto& slot = Fonts()[{font.name, font.size, font.style, measure}];
    if (!slot) slot = std::make_unique<FontWidths>(font, measure);
    last = LastFont{font.name, font.size, font.style, measure, slot.get()};
    return *slot;
}

bool AllSummed(QStringView text) {
    if (text.size() > kLongestSummed) return false;
    for (QChar c : text)
        if (!Summed(c)) return false;
    return true;
}

Runs::Runs(QStringView text, FontWidths& widths) : text_(text), widths_(widths), runAt_(text.size() + 1, -1) {
    sums_.reserve(text.size() + 1);
    kerns_.reserve(text.size() + 1);
    const int n = int(text.size());
    sums_.push_back(0);
    for (int start = 0; start < n;) {
        const bool blank = text[start] == u' ';
        int end = start;
        while (end < n && (text[end] == u' ') == blank)
            ++end;
        const int run = int(sums_.size()) - 1;
        runAt_[qsizetype(start)] = run;
        const QStringView piece = text.mid(start, end - start);
        sums_.push_back(sums_.back() + (blank ? widths.Piece(piece) : widths.Word(piece)));
        kerns_.push_back(run == 0 ? 0 : kerns_.back() + widths.Pair(text[start - 1], text[start]));
        start = end;
    }
    runAt_[qsizetype(n)] = int(sums_.size()) - 1;
}

} // namespace print::detail
