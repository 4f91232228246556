#include "platform/print/PrintDocument.h"

#include "platform/print/TextWidths.h"

#include <QFontMetricsF>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace print {

namespace {

// Texts are measured on a device of this resolution, whatever device draws them later.
constexpr int kMeasureDpi = 720;

const QPaintDevice* MeasureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

double CmToMeasureUnits(double cm) {
    return cm / 2.54 * MeasureDevice()->logicalDpiX();
}
double MeasureUnitsToCm(double units) {
    return units / MeasureDevice()->logicalDpiX() * 2.54;
}

QString Num(double v) {
    return QString::number(v, 'g', 6);
}

// Texts' widths in measuring units, as an output's measure gives them or, without one, the engine's metrics.
class Measurer {
public:
    Measurer(const PrintFont& font, TextMeasure measure) : font_(font), measure_(measure) {
        if (!measure_) metrics_.emplace(font.ToQFont(), MeasureDevice());
    }
    double Width(QStringView text) const {
        return measure_ ? measure_(text, font_) * CmToMeasureUnits(2.54 / 72)
                        : metrics_->horizontalAdvance(text.toString());
    }

private:
    PrintFont font_;
    TextMeasure measure_;
    std::optional<QFontMetricsF> metrics_;
};

// The advances of single characters in one font, for a first guess at where a line breaks. Kept per font
// for the life of the program; a guess only says where measuring starts, never where a line ends.
class AdvanceGuess {
public:
    AdvanceGuess() { latin_.fill(-1); }
    double Of(QChar c, const Measurer& measurer) {
        const char16_t u = c.unicode();
        if (u < latin_.size()) {
            double& a = latin_[u];
            if (a < 0) a = measurer.Width(QStringView(&c, 1));
            return a;
        }
        const auto it = others_.find(u);
        if (it != others_.end()) return it->second;
        return others_.emplace(u, measurer.Width(QStringView(&c, 1))).first->second;
    }

private:
    std::array<double, 256> latin_;
    // A standard table: this Qt's hash ends the program when it cannot grow, a standard one throws the
    // shortage for the run to say.
    std::unordered_map<char16_t, double> others_;
};

AdvanceGuess& GuessFor(const PrintFont& font, TextMeasure measure) {
    static auto* guesses = new std::map<std::tuple<QString, double, int, TextMeasure>, AdvanceGuess>;
    return (*guesses)[{font.name, font.size, font.style, measure}];
}

// The largest i from 0 to `guess` or beyond for which fitsAt(i) holds, fitsAt(0) being taken as true and
// fitsAt false for every i past the last; measuring starts at the guess and moves one step at a time. A text
// only grows wider as it grows longer, so the first i that does not fit ends the search either way.
template <class F> int Settle(int guess, F&& fitsAt) {
    int i = guess;
    if (i > 0 && !fitsAt(i)) {
        do
            --i;
        while (i > 0 && !fitsAt(i));
        return i;
    }
    while (fitsAt(i + 1))
        ++i;
    return i;
}

// Breaks one paragraph (no hard line breaks in it) into lines no wider than width: as many whole words as
// fit (leading blanks count, blanks between lines are dropped), else as many characters of the first word
// as fit, at least one. Each text measured is a line's text as it would be written.
QStringList WrapParagraph(const QString& text, const Measurer& fm, AdvanceGuess& guess, double width) {
    const int n = static_cast<int>(text.size());
    auto skip = [&](int i, bool blanks) {
        while (i < n && (text[i] == ' ') == blanks)
            ++i;
        return i;
    };
    QStringList lines;
    std::vector<int> ends; // the word ends of the line being made, from its start
    int start = 0;
    do {
        auto fits = [&](int end) { return fm.Width(QStringView(text).mid(start, end - start)) <= width; };
        // The word ends that the single advances put within the width, and one more.
        ends.assign(1, skip(skip(start, true), false));
        double estimate = 0;
        int wordsGuessed = 0;
        for (int i = start;; ++i) {
            if (i == ends.back()) {
                if (estimate > width) break;
                wordsGuessed = static_cast<int>(ends.size());
                const int next = skip(i, true);
                if (next >= n) break;
                ends.push_back(skip(next, false));
            }
            estimate += guess.Of(text[i], fm);
        }
        const auto wordFits = [&](int k) {
            while (k > static_cast<int>(ends.size())) {
                const int next = skip(ends.back(), true);
                if (next >= n) return false;
                ends.push_back(skip(next, false));
            }
            return fits(ends[size_t(k - 1)]);
        };
        const int words = Settle(wordsGuessed, wordFits);
        int lineEnd;
        int nextStart;
        if (words > 0) {
            lineEnd = ends[size_t(words - 1)];
            nextStart = skip(lineEnd, true);
        } else {
            // A word wider than the line: as many characters as fit, at least one.
            const int wordEnd = ends.front();
            double charEstimate = guess.Of(text[start], fm);
            int charsGuessed = 0;
            while (start + 1 + charsGuessed < wordEnd &&
                   (charEstimate += guess.Of(text[start + 1 + charsGuessed], fm)) <= width)
                ++charsGuessed;
            const int more =
                Settle(charsGuessed, [&](int i) { return start + 1 + i < wordEnd && fits(start + 1 + i); });
            lineEnd = start + 1 + more;
            nextStart = lineEnd < wordEnd ? lineEnd : skip(lineEnd, true);
        }
        QString line = text.mid(start, lineEnd - start);
        while (line.endsWith(' '))
            line.chop(1);
        lines << line;
        start = nextStart;
    } while (start < n);
    return lines;
}

// WrapParagraph's lines found from summed widths, a text measured whole only where its summed width comes too
// near the line's width to be sure which side it falls (FontWidths::Within).
QStringList SummedParagraph(QStringView text, detail::FontWidths& widths, double width) {
    const detail::Runs runs(text, widths);
    const auto fits = [&](int start, int end) {
        const double w = runs.Width(start, end);
        if (!runs.Summed(start, end)) return w <= width;
        return widths.Within(w, width, [&] { return text.mid(start, end - start); });
    };
    QStringList lines;
    detail::BreakParagraph(text, fits, [&](int start, int end) {
        QStringView line = text.mid(start, end - start);
        while (line.endsWith(u' '))
            line.chop(1);
        lines << line.toString();
    });
    return lines;
}

// The metric twin of a font that the PDF writer sets in a standard face, named outright: the system's
// substitute for the name depends on the user's language (under Arabic "Arial" becomes a wider face).
QString StandardTwin(const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("arial")) return QStringLiteral("Nimbus Sans");
    if (lower == QLatin1String("times new roman")) return QStringLiteral("Nimbus Roman");
    if (lower == QLatin1String("courier")) return QStringLiteral("Nimbus Mono PS");
    return QString();
}

} // namespace

QFont PrintFont::ToQFont() const {
    QFont f(name);
    // The name itself where the twin is not installed.
    if (const QString twin = StandardTwin(name); !twin.isEmpty()) f.setFamilies({twin, name});
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(style & kBold);
    f.setItalic(style & kItalic);
    f.setUnderline(style & kUnderline);
    // Unhinted outlines scale with the device, so widths measured once hold on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

QStringList WrapLines(const QString& text, const PrintFont& font, double widthCm, TextMeasure measure) {
    // Most texts are one paragraph of summed characters (no line end is one): wrapped without a split.
    if (widthCm > 0 && detail::AllSummed(text))
        return SummedParagraph(text, detail::WidthsOf(font, measure), CmToMeasureUnits(widthCm));
    QStringList paragraphs;
    if (text.contains(u'\n') || text.contains(u'\r')) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(u'\r', u'\n');
        paragraphs = t.split(u'\n');
    } else {
        paragraphs << text;
    }
    if (widthCm <= 0) return paragraphs;
    const double width = CmToMeasureUnits(widthCm);
    QStringList lines;
    std::optional<Measurer> measurer;
    for (const QString& p : paragraphs) {
        if (detail::AllSummed(p)) {
            lines << SummedParagraph(p, detail::WidthsOf(font, measure), width);
            continue;
        }
        if (!measurer) measurer.emplace(font, measure);
        lines << WrapParagraph(p, *measurer, GuessFor(font, measure), width);
    }
    return lines;
}

QFontMetricsF MeasureMetrics(const PrintFont& font) {
    return QFontMetricsF(font.ToQFont(), MeasureDevice());
}

double CmToMeasure(double cm) {
    return CmToMeasureUnits(cm);
}

double TextWidthCm(const QString& text, const PrintFont& font) {
    // A report measures every figure it sets, and the few texts beside them (units) over and over: figures
    // are summed from their characters' kept widths, other texts kept whole.
    detail::FontWidths& widths = detail::WidthsOf(font);
    return MeasureUnitsToCm(detail::IsFigure(text) ? widths.Figure(text) : widths.Piece(text));
}

PrintDocument::PrintDocument(const StartOptions& start) : start_(start) {
    PrintPage first;
    first.paper = start.paper;
    first.landscape = start.landscape;
    first.startFont = font_;
    pages_.push_back(std::move(first));
}

void PrintDocument::SetFont(const PrintFont& font) {
    font_ = font;
    Record(FontOp{Interned(font)});
}

// The document's copy of the font: a report uses a few fonts many times each.
const PrintFont* PrintDocument::Interned(const PrintFont& font) {
    for (auto it = fonts_.crbegin(); it != fonts_.crend(); ++it)
        if (*it == font) return &*it;
    return &fonts_.emplace_back(font);
}

void PrintDocument::AddText(double x, double y, int align, const QString& text) {
    Record(TextOp{x, y, align, texts_.Add(text)});
}

namespace detail {

namespace {

// The first byte of a text kept in a block: below kLongAscii the length of an ASCII text that follows.
enum TextTag : unsigned char { kLongAscii = 0x80, kUtf16 = 0x81, kOwn = 0x82 };

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

quint32 TextStore::Add(QStringView text) {
    const auto n = quint32(text.size());
    const bool ascii = IsAscii(text);
    const quint32 bytes = ascii ? n : 2 * n;
    quint32 where = 0;
    if (bytes > kBlock / 4) {
        unsigned char* at = Room(5, &where);
        const auto index = quint32(long_.size());
        long_.push_back(text.toString());
        at[0] = kOwn;
        std::memcpy(at + 1, &index, 4);
        return where;
    }
    const quint32 head = ascii && n < kLongAscii ? 1 : 5;
    unsigned char* at = Room(head + bytes, &where);
    if (head == 1) {
        at[0] = static_cast<unsigned char>(n);
    } else {
        at[0] = ascii ? kLongAscii : kUtf16;
        std::memcpy(at + 1, &n, 4);
    }
    if (ascii)
        std::transform(text.begin(), text.end(), at + head, [](QChar c) { return char(c.unicode()); });
    else
        std::memcpy(at + head, text.utf16(), bytes);
    return where;
}

unsigned char* TextStore::Room(quint32 size, quint32* where) {
    if (kBlock - used_ < size) {
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kBlock));
        used_ = 0;
    }
    *where = (quint32(blocks_.size() - 1) << kBlockBits) | used_;
    unsigned char* at = blocks_.back().get() + used_;
    used_ += size;
    return at;
}

QString TextStore::At(quint32 where) const {
    const unsigned char* at = blocks_[where >> kBlockBits].get() + (where & (kBlock - 1));
    if (at[0] < kLongAscii) return QString::fromLatin1(reinterpret_cast<const char*>(at + 1), at[0]);
    quint32 n = 0;
    std::memcpy(&n, at + 1, 4);
    switch (at[0]) {
    case kLongAscii:
        return QString::fromLatin1(reinterpret_cast<const char*>(at + 5), qsizetype(n));
    case kUtf16: {
        QString text(qsizetype(n), Qt::Uninitialized);
        std::memcpy(text.data(), at + 5, 2 * size_t(n));
        return text;
    }
    default:
        return long_[n];
    }
}

} // namespace detail

int PrintDocument::AddWrappedText(double x1, double y, double x2, double bottom, double pitch,
                                  const QString& text) {
    QStringList lines = WrapLines(text, font_, x2 - x1);
    // Lines that would start at or below the bottom are not written.
    int fit = 0;
    while (fit < lines.size() && y + fit * pitch < bottom)
        ++fit;
    lines = lines.mid(0, fit);
    lastWrapCount_ = static_cast<int>(lines.size());
    Record(WrapTextRef(WrapTextOp{x1, y, x2, bottom, pitch, text, lines}));
    return lastWrapCount_;
}

void PrintDocument::AddLine(double x1, double y1, double x2, double y2, double width, int last) {
    Record(LineRef(&lines_.emplace_back(LineOp{x1, y1, x2, y2, width, last})));
}

int PrintDocument::AddPicture(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return 0;
    pictures_.push_back(std::move(image));
    return static_cast<int>(pictures_.size());
}

const QImage* PrintDocument::Picture(int id) const {
    if (id < 1 || id > static_cast<int>(pictures_.size())) return nullptr;
    return &pictures_[id - 1];
}

bool PrintDocument::DrawPicture(int id, double x1, double y1, double x2, double y2) {
    if (!Picture(id)) return false;
    Record(PictureRef(&pictureOps_.emplace_back(PictureOp{id, x1, y1, x2, y2})));
    return true;
}

void PrintDocument::NewPage(int paper, bool landscape, int option) {
    PrintPage page;
    page.paper = paper;
    page.landscape = landscape;
    page.option = option;
    page.startFont = font_;
    // Pages of a document are much alike: room for as many operations as the page before had, made at once.
    // The page that ends keeps no more room than it used.
    if (!pages_.empty()) {
        pages_.back().ops.shrink_to_fit();
        page.ops.reserve(pages_.back().ops.size());
    }
    pages_.push_back(std::move(page));
}

QStringList PrintDocument::Dump() const {
    QStringList out;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const PrintPage& page = pages_[i];
        out << QString("page %1 A4 %2").arg(i + 1).arg(page.landscape ? "landscape" : "portrait");
        for (const PrintOp& op : page.ops) {
            if (auto* f = std::get_if<FontOp>(&op)) {
                out << QString("font %1 %2 %3 %4")
                           .arg(f->font->style)
                           .arg(Num(f->font->size))
                           .arg(f->font->fourth)
                           .arg(f->font->name);
            } else if (auto* t = std::get_if<TextOp>(&op)) {
                out << QString("text %1 %2 %3 %4").arg(Num(t->x), Num(t->y)).arg(t->align).arg(Text(*t));
            } else if (auto* ref = std::get_if<WrapTextRef>(&op)) {
                const WrapTextOp* w = &**ref;
                out << QString("wrap %1 %2 %3 %4 %5 %6")
                           .arg(Num(w->x1), Num(w->y), Num(w->x2), Num(w->bottom), Num(w->pitch))
                           .arg(w->lines.join('|'));
            } else if (auto* ref = std::get_if<LineRef>(&op)) {
                const LineOp* l = &**ref;
                out << QString("line %1 %2 %3 %4 %5 %6")
                           .arg(Num(l->x1), Num(l->y1), Num(l->x2), Num(l->y2), Num(l->width))
                           .arg(l->last);
            } else if (auto* pref = std::get_if<PictureRef>(&op)) {
                const PictureOp* p = &**pref;
                out << QString("picture %1 %2 %3 %4 %5")
                           .arg(p->id)
                           .arg(Num(p->x1), Num(p->y1), Num(p->x2), Num(p->y2));
            }
        }
    }
    return out;
}

} // namespace print
