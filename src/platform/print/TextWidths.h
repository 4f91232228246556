#pragma once
// Widths of texts summed from kept widths, for wrapping and counting wrapped lines without shaping every line
// tried. A text is as wide as the sum of its words' and blank runs' widths and of the kerning of each
// neighbouring pair of characters where two of them meet (the widths are whole 1/64 units, so the sums are
// exact); those widths are kept for each font, so that a bill's repeated words are measured once. Texts of
// other scripts, whose shaping may reach across a blank or between letters and digits, are measured whole.
// Internal to the print engine.

#include "platform/print/PrintDocument.h"

#include <QVarLengthArray>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace print::detail {

// The widths of one font's words, blank runs and character pairs, in measuring units.
class FontWidths {
public:
    FontWidths(const PrintFont& font, TextMeasure measure);

    double Exact(QStringView text) const {
        return measure_ ? measure_(text, font_) * unitsPerPoint_
                        : metrics_.horizontalAdvance(text.toString());
    }
    double Piece(QStringView piece) {
        if (piece.size() == 1 && piece[0].unicode() < 256) return Single(piece);
        return Kept(piece, Hash{}(std::u16string_view(piece.utf16(), size_t(piece.size()))));
    }
    // A word is measured whole, except that its digits are measured one by one, with the kerning where
    // they meet the characters beside them: numbers are seldom written twice, and no ligature joins a
    // digit.
    double Word(QStringView word);
    // What the pair a b adds to the widths of a and b (their kerning).
    double Pair(QChar a, QChar b) {
        // Every run of a row after the first meets its neighbour: a pair met before is read in place.
        if (a.unicode() < 256 && b.unicode() < 256)
            if (const Latin1Widths* after = pairsAfter_[a.unicode()].get())
                if (const double kern = (*after)[b.unicode()]; !std::isnan(kern)) return kern;
        return NewPair(a, b);
    }
    // The width of a figure (IsFigure): its characters' advances and the kerning of each neighbouring pair,
    // which is what shaping it whole gives, unless the font was found to shape figures otherwise.
    double Figure(QStringView figure);
    // Which side of `limit` the text of `summed` width falls on (true: not beyond it). A sum near the limit
    // is checked by measuring the text whole until the font's sums have proved exact near limits often
    // enough; a font whose sum ever proved wrong is checked near limits always.
    template <class Text> bool Within(double summed, double limit, Text&& text) {
        if (trusted_ || std::abs(summed - limit) > doubt_) return summed <= limit;
        const double exact = Exact(text());
        if (exact != summed)
            exactNearLimits_ = kNeverTrusted;
        else if (exactNearLimits_ >= 0 && ++exactNearLimits_ >= kTrustAfter)
            trusted_ = true;
        return exact <= limit;
    }

private:
    // Words are looked up for every row a bill writes: hashed cheaply (FNV-1a) and found by view.
    static constexpr size_t kHashStart = 14695981039346656037ULL;
    static size_t HashStep(size_t h, char16_t c) { return (h ^ c) * 1099511628211ULL; }
    struct Hash {
        size_t operator()(std::u16string_view s) const {
            size_t h = kHashStart;
            for (char16_t c : s)
                h = HashStep(h, c);
            return h;
        }
    };
    // A piece's kept width, found by its hash in a table of open slots: a slot with no text is free.
    struct KeptWidth {
        size_t hash = 0;
        std::u16string text;
        double width = 0;
    };
    double Single(QStringView piece) {
        double& width = singles_[piece[0].unicode()];
        if (std::isnan(width)) width = Exact(piece);
        return width;
    }
    double Kept(QStringView piece, size_t hash);
    void Keep(KeptWidth kept);
    double NewPair(QChar a, QChar b);
    static constexpr int kTrustAfter = 32;
    static constexpr int kNeverTrusted = -1;
    // Latin-1 characters and pairs of them are looked up by code: every run of a row meets one.
    using Latin1Widths = std::array<double, 256>;
    static Latin1Widths Unknown();
    PrintFont font_;
    TextMeasure measure_;
    QFontMetricsF metrics_;
    double unitsPerPoint_;
    Latin1Widths singles_ = Unknown();
    std::array<std::unique_ptr<Latin1Widths>, 256> pairsAfter_; // by the first character of the pair
    double doubt_ = 0;
    int exactNearLimits_ = 0;
    bool trusted_ = false;
    std::optional<bool> figuresSummed_; // checked on a few figures when the font sets its first one
    std::vector<KeptWidth> pieces_;     // a power of two slots, at most half of them taken
    size_t piecesKept_ = 0;
    std::unordered_map<quint32, double> pairs_;
};

// The kept widths of a font as `measure` (or, without one, the engine's metrics) measures it, for the life of
// the application.
FontWidths& WidthsOf(const PrintFont& font, TextMeasure measure = nullptr);

// Whether a text is a figure as a report prints it: digits, group and decimal separators, blanks, a sign and
// brackets, none of which a font joins or reorders.
bool IsFigure(QStringView text);

// Whether every character of a paragraph has its width summed (printable Latin, no soft hyphen, no control or
// combining character) and the paragraph is short enough to be summed.
bool AllSummed(QStringView text);

// A paragraph as runs of blanks and of other characters, with the summed width of any run of whole runs.
class Runs {
public:
    Runs(QStringView text, FontWidths& widths);
    // Whether Width(from, to) is a sum, both ends being ends of runs (else it is measured whole).
    bool Summed(int from, int to) const {
        return from >= to || (runAt_[qsizetype(from)] >= 0 && runAt_[qsizetype(to)] >= 0);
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

// The greedy breaking of one paragraph (no hard line breaks in it) into lines no wider than the width: as
// many whole words as fit (leading blanks count, blanks between lines are dropped), else as many characters
// of the first word as fit, at least one. fits(start, end) says whether text[start, end) fits; line(start,
// end) is called for each line, its end before any blanks that follow it.
template <class Fits, class Line> void BreakParagraph(QStringView text, Fits&& fits, Line&& line) {
    const int n = int(text.size());
    auto skip = [&](int i, bool blanks) {
        while (i < n && (text[i] == u' ') == blanks)
            ++i;
        return i;
    };
    int start = 0;
    do {
        int lineEnd = skip(skip(start, true), false);
        int nextStart;
        if (fits(start, lineEnd)) {
            nextStart = skip(lineEnd, true);
            while (nextStart < n) {
                const int wordEnd = skip(nextStart, false);
                if (!fits(start, wordEnd)) break;
                lineEnd = wordEnd;
                nextStart = skip(wordEnd, true);
            }
        } else {
            const int wordEnd = lineEnd;
            lineEnd = start + 1;
            while (lineEnd < wordEnd && fits(start, lineEnd + 1))
                ++lineEnd;
            nextStart = lineEnd < wordEnd ? lineEnd : skip(lineEnd, true);
        }
        line(start, lineEnd);
        start = nextStart;
    } while (start < n);
}

} // namespace print::detail
