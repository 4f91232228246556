// Counting the lines a text wraps to without measuring every line that WrapLines tries. A text is as wide as
// the sum of its words' and blank runs' widths and of the kerning of each neighbouring pair of characters
// where two of them meet (the widths are whole 1/64 units, so the sums are exact); those widths are kept for
// each font, so that a bill's repeated words are measured once. Texts of other scripts, whose shaping may
// reach across a blank or between letters and digits, are wrapped in full.

#include "platform/print/PrintDocument.h"

#include <QCoreApplication>
#include <QVarLengthArray>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace print {

namespace {

// Longer paragraphs are split by the measuring into parts measured apart.
constexpr int kLongestSummed = 4000;
// Widths kept for one font before the store starts afresh.
constexpr qsizetype kMostPieces = 100000;

// A character whose width is summed: printable Latin, no soft hyphen, no control or combining character.
bool Summed(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0x24F && u != 0xAD);
}

// The widths of one font's words, blank runs and character pairs, in measuring units.
class FontWidths {
public:
    explicit FontWidths(const PrintFont& font) : metrics_(MeasureMetrics(font)) {}

    double Exact(QStringView text) const { return metrics_.horizontalAdvance(text.toString()); }

    double Piece(QStringView piece) {
        const std::u16string_view key(piece.utf16(), size_t(piece.size()));
        const auto found = pieces_.find(key);
        if (found != pieces_.end()) return found->second;
        if (pieces_.size() >= kMostPieces) pieces_.clear();
        const double width = Exact(piece);
        pieces_.emplace(key, width);
        return width;
    }

    // A word is measured whole, except that its digits are measured one by one, with the kerning where
    // they meet the characters beside them: numbers are seldom written twice, and no ligature joins a
    // digit.
    double Word(QStringView word) {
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

    // What the pair a b adds to the widths of a and b (their kerning).
    double Pair(QChar a, QChar b) {
        const quint32 key = quint32(a.unicode()) << 16 | b.unicode();
        const auto found = pairs_.find(key);
        if (found != pairs_.end()) return found->second;
        const QChar both[] = {a, b};
        const double kern =
            Exact(QStringView(both, 2)) - Piece(QStringView(both, 1)) - Piece(QStringView(both + 1, 1));
        pairs_.emplace(key, kern);
        return kern;
    }

private:
    // Words are looked up for every row a bill writes: hashed cheaply (FNV-1a) and found by view.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const {
            size_t h = 14695981039346656037ULL;
            for (char16_t c : s)
                h = (h ^ c) * 1099511628211ULL;
            return h;
        }
    };
    QFontMetricsF metrics_;
    std::unordered_map<std::u16string, double, Hash, std::equal_to<>> pieces_;
    std::unordered_map<quint32, double> pairs_;
};

using FontStore = std::map<std::tuple<QString, double, int>, std::unique_ptr<FontWidths>>;

FontStore& Fonts() {
    thread_local FontStore fonts;
    return fonts;
}

// The metrics go before the application does: fonts outliving it cannot be released.
void ForgetFonts() {
    Fonts().clear();
}

FontWidths& WidthsOf(const PrintFont& font) {
    static const bool forgotten = (qAddPostRoutine(ForgetFonts), true);
    Q_UNUSED(forgotten);
    auto& slot = Fonts()[{font.name, font.size, font.style}];
    if (!slot) slot = std::make_unique<FontWidths>(font);
    return *slot;
}

// A paragraph as runs of blanks and of other characters, with the summed width of any run of whole runs.
class Runs {
public:
    Runs(QStringView text, FontWidths& widths) : text_(text), widths_(widths), runAt_(text.size() + 1, -1) {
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

    // The width of text[from, to), as measuring it whole gives.
    double Width(int from, int to) const {
        if (from >= to) return 0;
        const int a = runAt_[qsizetype(from)], b = runAt_[qsizetype(to)];
        if (a < 0 || b < 0) return widths_.Exact(text_.mid(from, to - from));
        return sums_[qsizetype(b)] - sums_[qsizetype(a)] + kerns_[qsizetype(b) - 1] - kerns_[qsizetype(a)];
    }

private:
    QStringView text_;
    FontWidths& widths_;
    // Kept on the stack for the texts of a row.
    QVarLengthArray<int, 256> runAt_;   // the run starting at a position (the end of the text: the run count)
    QVarLengthArray<double, 64> sums_;  // [k]: the widths of the runs before run k
    QVarLengthArray<double, 64> kerns_; // [k]: the kerning where runs meet, up to the start of run k
};

// WrapParagraph's breaking, counting its lines.
int CountParagraph(QStringView text, FontWidths& widths, double width) {
    const int n = int(text.size());
    const Runs runs(text, widths);
    auto skip = [&](int i, bool blanks) {
        while (i < n && (text[i] == u' ') == blanks)
            ++i;
        return i;
    };
    int lines = 0;
    int start = 0;
    do {
        auto fits = [&](int end) { return runs.Width(start, end) <= width; };
        int lineEnd = skip(skip(start, true), false);
        int nextStart;
        if (fits(lineEnd)) {
            nextStart = skip(lineEnd, true);
            while (nextStart < n) {
                const int wordEnd = skip(nextStart, false);
                if (!fits(wordEnd)) break;
                nextStart = skip(wordEnd, true);
            }
        } else {
            const int wordEnd = lineEnd;
            lineEnd = start + 1;
            while (lineEnd < wordEnd && fits(lineEnd + 1))
                ++lineEnd;
            nextStart = lineEnd < wordEnd ? lineEnd : skip(lineEnd, true);
        }
        ++lines;
        start = nextStart;
    } while (start < n);
    return lines;
}

bool AllSummed(QStringView text) {
    if (text.size() > kLongestSummed) return false;
    for (QChar c : text)
        if (!Summed(c)) return false;
    return true;
}

} // namespace

int WrapLineCount(const QString& text, const PrintFont& font, double widthCm) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        if (!AllSummed(text)) return int(WrapLines(text, font, widthCm).size());
        return widthCm <= 0 ? 1 : CountParagraph(text, WidthsOf(font), CmToMeasure(widthCm));
    }
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    const QList<QStringView> paragraphs = QStringView(t).split(u'\n');
    if (widthCm <= 0) return int(paragraphs.size());
    FontWidths& widths = WidthsOf(font);
    const double width = CmToMeasure(widthCm);
    int lines = 0;
    for (QStringView p : paragraphs)
        lines += AllSummed(p) ? CountParagraph(p, widths, width)
                              : int(WrapLines(p.toString(), font, widthCm).size());
    return lines;
}

} // namespace print
