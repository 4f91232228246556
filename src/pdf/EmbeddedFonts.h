#pragma once
// The Unicode faces a document sets text in: which glyphs it used and what text each stands for, and the font
// objects that carry them: a Type 0 font over a TrueType CID font cut to the used glyphs, with a ToUnicode
// map so that the text can be searched and copied.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

namespace pdf {

class EmbeddedFonts {
public:
    void Clear() { fonts_.clear(); }
    int Count() const { return int(fonts_.size()); }
    // The place (from 0) of the face among the document's fonts, given at its first use.
    int Use(int face);
    // Records that font `font` set `glyph` for `text` (empty: a glyph of a character already mapped), and
    // gives the width a viewer advances by for the glyph, in thousandths of the font size.
    double AddGlyph(int font, quint32 glyph, const QString& text);

    // Objects `first` to `first` + 4 of font `font`: the Type 0 font (named /F`name`), its CID font, the
    // descriptor, the font file and the ToUnicode map; `write` receives each object's number and text.
    static constexpr int kObjectsPerFont = 5;
    void WriteObjects(int font, int first, int name,
                      const std::function<void(int, const QByteArray&)>& write) const;

private:
    struct Glyph {
        QString text; // what the glyph stands for
        double width = 0;
    };
    struct Font {
        int face = -1;
        QMap<quint32, Glyph> glyphs; // the glyphs used
    };
    QVector<Font> fonts_;
};

// The characters of `text` as UTF-16BE hexadecimal digits.
QByteArray Utf16Hex(const QString& text);

} // namespace pdf
