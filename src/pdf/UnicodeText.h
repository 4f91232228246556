#pragma once
// Text that the standard fonts cannot set: laid out in visual order and shaped with the system's Unicode
// fonts. ICU gives the right-to-left runs, HarfBuzz the glyphs; the pieces of a line that WinAnsiEncoding
// can carry, in a left-to-right run, stay with the standard font so that they look and measure as any other
// text of the document.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVector>

namespace pdf {

// Whether the standard fonts' encoding (Windows-1252) carries every character of `text`.
bool FitsWinAnsi(QStringView text);

// The faces of the standard fonts' families and styles.
enum class FaceFamily { Sans, Serif, Mono };
struct FaceStyle {
    FaceFamily family = FaceFamily::Sans;
    bool bold = false;
    bool italic = false;
    bool operator==(const FaceStyle&) const = default;
};
// The style of a standard font by its base name ("Times-BoldItalic": serif, bold, italic).
FaceStyle StyleOfStandardFont(const QString& baseFont);

// One glyph of a shaped piece; lengths in thousandths of the font size.
struct ShapedGlyph {
    quint32 glyph = 0;
    double advance = 0;
    double xOffset = 0, yOffset = 0;
    int cluster = 0; // index in the line's text of the first character the glyph stands for
};

// A run of a line in one font, in visual order.
struct ShapedPiece {
    int face = -1;               // a Unicode face (UnicodeFaces); -1: the standard font, text in `ansi`
    QByteArray ansi;             // the piece in Windows-1252 (standard font)
    QVector<ShapedGlyph> glyphs; // the glyphs, left to right (Unicode face)
    int start = 0, length = 0;   // the characters of the line it sets
    double advance = 0;          // sum of the glyphs' advances (Unicode face)
    bool rightToLeft = false;    // a piece of a right-to-left run: its glyphs run from its last character
};

struct ShapedLine {
    QString text; // the line as set (composed form)
    QVector<ShapedPiece> pieces;
};

// Lays out one line of text in the faces of `style`. Lines already laid out are kept for the next asking.
// Safe to call from any thread, as every function here.
ShapedLine ShapeLine(const QString& text, const FaceStyle& style);

// The characters of `text` that none of the system's Unicode faces can draw (emoji, most often), each once,
// in the order met: a line sets them as the missing-glyph box.
QList<char32_t> CharactersWithoutFace(QStringView text);

// The system's Unicode faces, loaded once for the process.
namespace UnicodeFaces {
struct Metrics {
    double ascent = 0, descent = 0, capHeight = 0; // thousandths of the em
    double bbox[4] = {0, 0, 0, 0};
    bool italic = false;
};
// The face's PostScript name ("NotoSansHebrew-Regular").
QByteArray PostScriptName(int face);
Metrics MetricsOf(int face);
// The glyph's own advance in thousandths of the em (what a viewer advances by).
double GlyphAdvance(int face, quint32 glyph);
// The face cut to the given glyphs, their numbers kept; empty when it cannot be made.
QByteArray Subset(int face, const QVector<quint32>& glyphs);
} // namespace UnicodeFaces

// Places in `text` where a line may break (after the index), as ICU finds them (Thai included).
QVector<int> LineBreaks(const QString& text);
// Places in `text` where a character as the reader sees it ends (grapheme clusters).
QVector<int> CharacterBreaks(const QString& text);

} // namespace pdf
