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

double FontWidths::Kept(QStringView piece, size_t hash) {
    // An empty text marks a free slot: nothing is kept for it.
    if (piece.isEmpty()) return Exact(piece);
    const std::u16string_view text(piece.utf16(), size_t(piece.size()));
    const size_t mask = pieces_.size() - 1;
    if (!pieces_.empty())
        for (size_t i = hash & mask; !pieces_[i].text.empty(); i = (i + 1) & mask)
            if (pieces_[i].hash == hash && pieces_[i].text == text) return pieces_[i].width;
    if (piecesKept_ >= kMostPieces) {
        pieces_.clear();
        piecesKept_ = 0;
    }
    const double width = Exact(piece);
    Keep(KeptWidth{hash, std::u16string(text), width});
    return width;
}

void FontWidths::Keep(KeptWidth kept) {
    constexpr size_t kFirstSlots = 1024;
    if (2 * (piecesKept_ + 1) > pieces_.size()) {
        std::vector<KeptWidth> earlier(pieces_.empty() ? kFirstSlots : 2 * pieces_.size());
        earlier.swap(pieces_);
        piecesKept_ = 0;
        for (KeptWidth& k : earlier)
            if (!k.text.empty()) Keep(std::move(k));
    }
    const size_t mask = pieces_.size() - 1;
    size_t i = kept.hash & mask;
    while (!pieces_[i].text.empty())
        i = (i + 1) & mask;
    pieces_[i] = std::move(kept);
    ++piecesKept_;
}

double FontWidths::Word(QStringView word) {
    // One pass hashes the word and finds whether it has a digit: most words have none.
    const char16_t* s = word.utf16();
    const qsizetype n = word.size();
    size_t hash = kHashStart;
    bool digits = false;
    for (qsizetype i = 0; i < n; ++i) {
        hash = HashStep(hash, s[i]);
        digits |= char16_t(s[i] - u'0') <= 9;
    }
    if (!digits) return n == 1 && s[0] < 256 ? Single(word) : Kept(word, hash);
    const auto digit = [&](qsizetype i) { return s[i] >= u'0' && s[i] <= u'9'; };
    double width = 0;
    qsizetype from = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        if (i < n && !digit(i) && !digit(i - 1)) continue;
        width += Piece(word.mid(from, i - from));
        if (i < n) width += Pair(word[i - 1], word[i]);
        from = i;
    }
    return width;
}

double FontWidths::NewPair(QChar a, QChar b) {
    const QChar both[] = {a, b};
    const auto kern = [&] {
        return Exact(QStringView(both, 2)) - Piece(QStringView(both, 1)) - Piece(QStringView(both + 1, 1));
    };
    if (a.unicode() < 256 && b.unicode() < 256) {
        std::unique_ptr<Latin1Widths>& after = pairsAfter_[a.unicode()];
        if (!after) after = std::make_unique<Latin1Widths>(Unknown());
        return (*after)[b.unicode()] = kern();
    }
    const quint32 key = quint32(a.unicode()) << 16 | b.unicode();
    const auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    return pairs_.emplace(key, kern()).first->second;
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
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    int* runAt = runAt_.data();
    sums_.push_back(0);
    double sum = 0, kerns = 0;
    int run = 0;
    for (qsizetype start = 0; start < n; ++run) {
        const bool blank = s[start] == u' ';
        qsizetype end = start + 1;
        while (end < n && (s[end] == u' ') == blank)
            ++end;
        runAt[start] = run;
        const QStringView piece(s + start, end - start);
        sum += blank ? widths.Piece(piece) : widths.Word(piece);
        if (run > 0) kerns += widths.Pair(QChar(s[start - 1]), QChar(s[start]));
        sums_.push_back(sum);
        kerns_.push_back(kerns);
        start = end;
    }
    runAt[n] = run;
}

} // namespace print::detail
