/*
 * Collects the glyphs a document uses for each face and writes them out as PDF font objects. Use
 * gives a face its index, AddGlyph takes that index and files glyph, text and width under it, and
 * WriteObjects turns the collected set into five linked objects. Widths, cut font file and
 * ToUnicode map all come from the same glyph map, so WriteObjects belongs after the last AddGlyph
 * for that font.
 */
#include "pdf/EmbeddedFonts.h"

#include "pdf/PdfFormat.h"
#include "pdf/UnicodeText.h"

namespace pdf {

namespace {

const QByteArray kEol = "\r\n";

QByteArray Obj(int n) {
    return Num(n) + " 0 obj" + kEol;
}

QByteArray Ref(int n) {
    return Num(n) + " 0 R";
}

QByteArray Hex4(quint32 v) {
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// The six capitals that mark a cut font's name, different for each font of a document.
QByteArray SubsetTag(int font) {
    // The last four letters count in base 26 from the right: font 0 gives DVAAAA, font 1 DVAAAB
    // and font 27 DVAABB.
    QByteArray tag = "DVAAAA";
    for (int i = 5; i >= 2 && font > 0; --i, font /= 26)
        tag[i] = char('A' + font % 26);
    return tag;
}

// Length counts the data alone, not the line end before "endstream". `dictionary` is joined on
// directly, so it must be empty or start with a blank.
QByteArray StreamObject(int n, const QByteArray& dictionary, const QByteArray& data) {
    return Obj(n) + "<< /Length " + Num(data.size()) + dictionary + " >>" + kEol + "stream" + kEol + data +
           kEol + "endstream" + kEol + "endobj";
}

// A template because the map's value type is a private struct of EmbeddedFonts, which this
// function cannot name.
template <typename Glyphs> QByteArray ToUnicodeMap(const Glyphs& glyphs) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Gathered first because each block opens with its own count: 250 entries make blocks of 100,
    // 100 and 50. Glyphs without text are left out.
    QVector<QByteArray> entries;
    for (auto it = glyphs.constBegin(); it != glyphs.constEnd(); ++it)
        if (!it->text.isEmpty()) entries << "<" + Hex4(it.key()) + "> <" + Utf16Hex(it->text) + ">\n";
    // At most a hundred entries a block.
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const qsizetype n = qMin<qsizetype>(100, entries.size() - i);
        out += Num(n) + " beginbfchar\n";
        for (qsizetype j = i; j < i + n; ++j)
            out += entries[j];
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    return out;
}

} // namespace

// A character beyond U+FFFF is two QChars and so gives eight digits: U+1F600 becomes D83DDE00.
QByteArray Utf16Hex(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 4);
    for (QChar c : text)
        out += Hex4(c.unicode());
    return out;
}

// Fonts are only appended, so an index stays good until Clear: faces 7, 9, 7 give 0, 1, 0.
int EmbeddedFonts::Use(int face) {
    for (int i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].face == face) return i;
    Font f;
    f.face = face;
    fonts_.append(f);
    return int(fonts_.size()) - 1;
}

// `font` must come from Use. The advance is looked up only when the glyph is new; later calls
// return the stored width.
double EmbeddedFonts::AddGlyph(int font, quint32 glyph, const QString& text) {
    Font& f = fonts_[font];
    auto it = f.glyphs.find(glyph);
    if (it == f.glyphs.end())
        it = f.glyphs.insert(glyph, {text, UnicodeFaces::GlyphAdvance(f.face, glyph)});
    else if (it->text.isEmpty())
        it->text = text; // the first text a glyph stood for is the one it maps to
    return it->width;
}

void EmbeddedFonts::WriteObjects(int font, int first, int name,
                                 const std::function<void(int, const QByteArray&)>& write) const {
    const Font& f = fonts_[font];
    const QByteArray baseFont = SubsetTag(font) + "+" + UnicodeFaces::PostScriptName(f.face);
    // The objects refer to each other by these numbers, so the caller must keep all five free:
    // with `first` 10 they are 10 to 14.
    const int cidFont = first + 1, descriptor = first + 2, file = first + 3, toUnicode = first + 4;

    write(first, Obj(first) + "<< /Type /Font" + kEol + "/Subtype /Type0" + kEol + "/Name /F" + Num(name) +
                     kEol + "/BaseFont /" + baseFont + kEol + "/Encoding /Identity-H" + kEol +
                     "/DescendantFonts [" + Ref(cidFont) + "]" + kEol + "/ToUnicode " + Ref(toUnicode) +
                     kEol + ">>" + kEol + "endobj");

    // One entry per glyph, number then width in brackets, as in "36 [667] "; a glyph not listed
    // would get the DW default of 1000.
    QByteArray widths = "/W [";
    for (auto it = f.glyphs.constBegin(); it != f.glyphs.constEnd(); ++it) {
        widths += Num(it.key()) + " [";
        AppendPdfNumber(widths, it->width);
        widths += "] ";
    }
    widths += "]";
    write(cidFont, Obj(cidFont) + "<< /Type /Font" + kEol + "/Subtype /CIDFontType2" + kEol + "/BaseFont /" +
                       baseFont + kEol +
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" + kEol +
                       "/FontDescriptor " + Ref(descriptor) + kEol + "/DW 1000" + kEol + widths + kEol +
                       "/CIDToGIDMap /Identity" + kEol + ">>" + kEol + "endobj");

    const UnicodeFaces::Metrics m = UnicodeFaces::MetricsOf(f.face);
    QByteArray box = "[";
    for (int i = 0; i < 4; ++i) {
        AppendPdfNumber(box, m.bbox[i], 0);
        box += i < 3 ? " " : "]";
    }
    QByteArray d = Obj(descriptor) + "<< /Type /FontDescriptor" + kEol + "/FontName /" + baseFont + kEol +
                   "/Flags " + Num(m.italic ? 4 + 64 : 4) + kEol + "/FontBBox " + box + kEol +
                   "/ItalicAngle " + (m.italic ? "-12" : "0") + kEol + "/Ascent ";
    AppendPdfNumber(d, m.ascent, 0);
    d += kEol + "/Descent ";
    AppendPdfNumber(d, m.descent, 0);
    d += kEol + "/CapHeight ";
    AppendPdfNumber(d, m.capHeight, 0);
    d += kEol + "/StemV 80" + kEol + "/FontFile2 " + Ref(file) + kEol + ">>" + kEol + "endobj";
    write(descriptor, d);

    // The encoding and CIDToGIDMap are both Identity, so codes in the page text are glyph numbers;
    // the cut font has to keep the original numbering.
    const QByteArray cut =
        UnicodeFaces::Subset(f.face, QVector<quint32>(f.glyphs.keyBegin(), f.glyphs.keyEnd()));
    const QByteArray packed = qCompress(cut).mid(4); // a zlib stream without Qt's length in front
    // Length1 is the size before compression, while StreamObject writes the packed size as Length.
    write(file, StreamObject(file, " /Filter /FlateDecode /Length1 " + Num(cut.size()), packed));
    write(toUnicode, StreamObject(toUnicode, QByteArray(), ToUnicodeMap(f.glyphs)));
}

} // namespace pdf
