// korPDF: fonts and metrics, text at a point, text in cells, links and bookmarks.

#include "pdf/korPDF.h"

#include "pdf/PdfFormat.h"
#include "pdf/PdfShell.h"
#include "pdf/UnicodeText.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using pdf::AppendPdfNumber;
using pdf::Num;
using pdf::RoundEven;

namespace {

// Ends each fill or border segment inside a cell's box text.
const QByteArray kCr = "\r";
const QByteArray kNoBorder = "0";
// A frame around a cell of several lines is put together from the lines' own borders: the first
// has the top, the middle ones only the sides, and WriteCell adds "B" for the last.
const QByteArray kFrameFirst = "LRT";
const QByteArray kFrameNext = "LR";
// Whether `a` is `b`: compared in place, as settings are for every cell line.
bool Is(const QByteArray& a, QByteArrayView b) {
    // The sizes are compared first, so memcmp never reads past the shorter text.
    return a.size() == b.size() && std::memcmp(a.constData(), b.data(), size_t(b.size())) == 0;
}

// The alignments, shared rather than made anew for every cell.
const QByteArray kAlignCentre = "C";
const QByteArray kAlignLeft = "L";
const QByteArray kAlignRight = "R";
const QByteArray kAlignJustify = "FJ";

} // namespace

// ---------------------------------------------------------------- fonts

void korPDF::PDFLoadAfm(const QString& sPathAFM) {
    const std::optional<QStringList> names = pdf::ListAfmFonts(sPathAFM);
    if (!names || names->isEmpty()) return; // a folder without metrics leaves the list in force
    // The order of this list matters: a font's place in it, counted from 1, is the number the page
    // content uses.
    AfmFontNames = *names;
    AfmFolder = sPathAFM;
    // The number and the widths of the current font may both differ under the new list. WidthCache
    // can stay, as its keys contain the folder.
    FontCacheValid = false;
}

int korPDF::PDFSetFont(const QString& str_Fontname, int in_FontSize, int str_Style) {
    const QString lower = str_Fontname.toLower();
    // Names are compared in lower case and in full. Whatever is neither "courier" nor "times new
    // roman" is set in Helvetica.
    QString family = QStringLiteral("Helvetica");
    if (lower == QLatin1String("courier"))
        family = QStringLiteral("Courier");
    else if (lower == QLatin1String("times new roman"))
        family = QStringLiteral("Times");

    // Bit 1 is italic, 2 bold and 4 underline, so 3 means bold italic.
    const quint16 bits = static_cast<quint16>(str_Style);
    ItalicOn = (bits & 1) != 0;
    BoldOn = (bits & 2) != 0;
    // Italic and bold are replaced by each call, but underlining is only switched on here. The
    // text outputs switch it off when they finish.
    if (bits & 4) UnderlineOn = true;

    QString base = family;
    // The standard PDF fonts are named unevenly: Times has "-Roman" and "-Italic", while Helvetica
    // and Courier have a bare name and "-Oblique". The result must match a name in AfmFontNames to
    // get its own number and widths.
    if (family == QLatin1String("Times")) {
        if (BoldOn && ItalicOn)
            base += QStringLiteral("-BoldItalic");
        else if (BoldOn)
            base += QStringLiteral("-Bold");
        else if (ItalicOn)
            base += QStringLiteral("-Italic");
        else
            base += QStringLiteral("-Roman");
    } else {
        if (BoldOn && ItalicOn)
            base += QStringLiteral("-BoldOblique");
        else if (BoldOn)
            base += QStringLiteral("-Bold");
        else if (ItalicOn)
            base += QStringLiteral("-Oblique");
    }
    // Bold upright text is set 5 percent smaller: 12 becomes 11.4 and is rounded to 11. The size
    // in force is returned, so a caller can learn of the change.
    if (BoldOn && !ItalicOn) in_FontSize = static_cast<int>(RoundEven(in_FontSize * 0.95));
    // A change of size alone keeps the cache, because the widths are stored in thousandths of the
    // size.
    if (CurrentFont != base) FontCacheValid = false;
    CurrentFont = base;
    CurrentFontSize = in_FontSize;
    return in_FontSize;
}

// The width table of a font. A font without a readable metric file is measured with the first font of the
// list, as its text is then set in that font (see FontNumber).
const pdf::AfmWidths* korPDF::WidthsFor(const QString& fontName) {
    auto load = [this](const QString& name) -> const pdf::AfmWidths* {
        const QString path = QDir(AfmFolder).filePath(name + QStringLiteral(".afm"));
        auto it = WidthCache.find(path);
        if (it == WidthCache.end()) {
            // A failed read is stored as a null entry, so a missing metric file is tried once and
            // not for every text.
            std::optional<pdf::AfmWidths> widths = pdf::ReadAfmWidths(path);
            it = WidthCache.emplace(path, widths ? std::make_shared<pdf::AfmWidths>(*widths) : nullptr).first;
        }
        // The pointer is owned by WidthCache. CurrentWidthsCache keeps it between calls, so an
        // entry must not be removed while it is in use there.
        return it->second.get();
    };
    if (!fontName.isEmpty() && AfmFontNames.contains(fontName))
        if (const pdf::AfmWidths* w = load(fontName)) return w;
    // This can still be null, with an empty list or an unreadable first font. TextWidth then
    // answers 0.
    return AfmFontNames.isEmpty() ? nullptr : load(AfmFontNames.first());
}

const pdf::AfmWidths* korPDF::CurrentWidths() {
    // The widths and the number are renewed together on first use after a change. Code that
    // changes CurrentFont or AfmFontNames must therefore reset FontCacheValid.
    if (!FontCacheValid) {
        CurrentWidthsCache = WidthsFor(CurrentFont);
        // The third font of the list gets number 3; a font not found gives -1 and falls back to
        // number 1.
        const int i = CurrentFont.isEmpty() ? 0 : static_cast<int>(AfmFontNames.indexOf(CurrentFont));
        CurrentFontNumber = i >= 0 ? i + 1 : 1;
        FontCacheValid = true;
    }
    return CurrentWidthsCache;
}

double korPDF::TextWidth(QByteArrayView encoded, const pdf::AfmWidths* widths, int size) const {
    if (!widths) return 0;
    // Whole thousandths are added up and scaled once at the end, so no rounding builds up: 500 +
    // 250 at size 12 gives 750 * 12 / 1000 = 9 points.
    qint64 sum = 0;
    // char may be signed, so without the cast a byte above 127 would index before the table.
    for (char c : encoded)
        sum += widths->width[static_cast<quint8>(c)];
    return static_cast<double>(sum) * size / 1000.0;
}

double korPDF::PDFGetStringWidth(const QString& str_Txt, const QString& str_FName, int in_FSize) {
    if (str_Txt.isEmpty()) return 0;
    // The current font comes from the cached pair; another font is looked up without disturbing
    // it.
    const pdf::AfmWidths* widths =
        str_FName.isEmpty() || str_FName == CurrentFont ? CurrentWidths() : WidthsFor(str_FName);
    // Text outside WinAnsi has no single byte per character to look up, so it is shaped and
    // measured piece by piece.
    if (!pdf::FitsWinAnsi(str_Txt))
        return ShapedWidth(Shaped(str_Txt, str_FName.isEmpty() ? CurrentFont : str_FName), widths, in_FSize);
    return TextWidth(pdf::ToWinAnsi(str_Txt), widths, in_FSize);
}

double korPDF::PDFGetWinAnsiWidth(QByteArrayView text, int in_FSize) {
    if (text.isEmpty()) return 0;
    return TextWidth(text, CurrentWidths(), in_FSize);
}

pdf::ShapedLine korPDF::Shaped(const QString& text, const QString& fontName) {
    return pdf::ShapeLine(text, pdf::StyleOfStandardFont(fontName));
}

double korPDF::ShapedWidth(const pdf::ShapedLine& line, const pdf::AfmWidths* widths, int size) const {
    double width = 0;
    // A negative face marks a piece that stays in the standard font and is measured with its
    // metrics. Other pieces bring their advance from the shaping, in thousandths of the size.
    for (const pdf::ShapedPiece& piece : line.pieces)
        width += piece.face < 0 ? TextWidth(piece.ansi, widths, size) : piece.advance * size / 1000.0;
    return width;
}

namespace {

// The text each glyph of a piece stands for: all the characters of its cluster, given to the cluster's first
// glyph (a cluster of several glyphs is one text to search for).
QVector<QString> GlyphTexts(const pdf::ShapedLine& line, const pdf::ShapedPiece& piece) {
    // Sorted and without repeats, because glyphs need not come in text order and one cluster can
    // own several. The next start then marks where a cluster's text ends.
    QVector<int> starts;
    for (const pdf::ShapedGlyph& g : piece.glyphs)
        starts << g.cluster;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    QVector<QString> texts(piece.glyphs.size());
    QVector<bool> given(starts.size(), false);
    for (qsizetype i = 0; i < piece.glyphs.size(); ++i) {
        const qsizetype c =
            std::lower_bound(starts.begin(), starts.end(), piece.glyphs[i].cluster) - starts.begin();
        if (given[c]) continue;
        given[c] = true;
        // For a piece of four characters with clusters 0, 0 and 2, the first glyph gets characters
        // 0 and 1, the second stays empty and the third gets 2 and 3. The last cluster reaches to
        // the end of the piece.
        const int end = c + 1 < starts.size() ? starts[c + 1] : piece.start + piece.length;
        texts[i] = line.text.mid(starts[c], end - starts[c]);
    }
    return texts;
}

// The glyphs of a piece as text-showing operators at `size` points: the viewer advances each glyph by its
// own width (`widthOf(i)`, thousandths of the size), so the shaping's own advances and offsets are given as
// adjustments inside TJ, and its vertical offsets as a text rise.
template <typename WidthOf>
void AppendGlyphs(pdf::ContentBuffer& out, const pdf::ShapedPiece& piece, double size, WidthOf widthOf) {
    double origin = 0, pen = 0, rise = 0; // where the shaping puts the glyph, where the viewer is
    bool inArray = false, inHex = false;
    auto closeHex = [&] {
        if (inHex) out.Add('>');
        inHex = false;
    };
    auto openArray = [&] {
        if (!inArray) out.Add('[');
        inArray = true;
    };
    auto closeArray = [&] {
        closeHex();
        if (inArray) out.Add("] TJ\r\n");
        inArray = false;
    };
    auto shift = [&](double d) {
        // A skipped difference is not added to pen, so tiny ones add up and are written once they
        // matter.
        if (std::fabs(d) < 0.005) return;
        openArray();
        closeHex();
        // Numbers in a TJ array are subtracted from the position, so a move to the right is
        // written negative.
        out.Number(-d);
        pen += d;
    };
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < piece.glyphs.size(); ++i) {
        const pdf::ShapedGlyph& g = piece.glyphs[i];
        // Ts cannot stand inside a TJ array, so the array is closed before the rise changes.
        if (g.yOffset != rise) {
            closeArray();
            rise = g.yOffset;
            out.Number(rise * size / 1000).Add(" Ts\r\n");
        }
        // If the shaping advances a glyph by 600 but the viewer by 500, origin is 600 and pen 500
        // at the next glyph, and -100 is written to close the gap.
        shift(origin + g.xOffset - pen);
        openArray();
        if (!inHex) out.Add('<');
        inHex = true;
        // Four hexadecimal digits for each glyph, highest first: 0x2A is written as 002A.
        for (int b = 12; b >= 0; b -= 4)
            out.Add(digits[(g.glyph >> b) & 0xF]);
        // Called once for each glyph and in order, which matters because the callback from
        // AppendShaped also registers the glyph with its font.
        pen += widthOf(i);
        origin += g.advance;
    }
    // Leaves the viewer where the shaping ends, so the next piece starts at the right place.
    shift(origin - pen);
    closeArray();
    // The rise outlives the TJ operator and would lift the text that follows.
    if (rise != 0) out.Add("0 Ts\r\n");
}

} // namespace

void korPDF::AppendShaped(pdf::ContentBuffer& out, const pdf::ShapedLine& line, int standardFont,
                          const QByteArray& size) {
    const double s = size.toDouble();
    // The standard fonts use the numbers 1 to the size of the list, and the Unicode faces follow:
    // with 14 names the first of those is 15.
    const int firstUnicode = int(AfmFontNames.size()) + 1;
    // The caller must already have selected standardFont with Tf, as no font operator is written
    // while the number stays the same.
    int current = standardFont;
    for (const pdf::ShapedPiece& piece : line.pieces) {
        const int font = piece.face < 0 ? standardFont : firstUnicode + UnicodeFonts.Use(piece.face);
        if (font != current) {
            // The size goes out exactly as the caller gave it, so the switch keeps the size of the
            // caller's own Tf.
            out.Add("/F").Number(font, 0).Add(' ').Add(size).Add(" Tf\r\n");
            current = font;
        }
        if (piece.face < 0) {
            out.Add("(").Escaped(piece.ansi).Add(") Tj\r\n");
            continue;
        }
        const int k = font - firstUnicode;
        // The piece's own text for extraction, whatever order and number the glyphs have (Devanagari sets
        // some vowels before their consonant). Right-to-left glyphs are left to the readers' own reordering
        // of their mapped characters, which is how they read such text.
        if (!piece.rightToLeft)
            out.Add("/Span <</ActualText <FEFF")
                .Add(pdf::Utf16Hex(line.text.mid(piece.start, piece.length)))
                .Add(">>> BDC\r\n");
        const QVector<QString> texts = GlyphTexts(line, piece);
        AppendGlyphs(out, piece, s,
                     [&](qsizetype i) { return UnicodeFonts.AddGlyph(k, piece.glyphs[i].glyph, texts[i]); });
        // Closes the BDC above under the same condition, so the two must be changed together.
        if (!piece.rightToLeft) out.Add("EMC\r\n");
    }
}

// The number by which the content names the current font: its place in the list from 1. A font that is not
// in the list is set in font 1, so that no text names an undeclared font.
int korPDF::FontNumber() {
    // Called for its effect: it renews CurrentFontNumber when the font or the list has changed.
    CurrentWidths();
    return CurrentFontNumber;
}

// ---------------------------------------------------------------- text settings

void korPDF::PDFSetAlignement(int gAlignement) {
    // 0 is centre, 1 left, 2 right and 3 justified. The cell code compares with these shared
    // texts, and an unknown number falls back to left with a message.
    switch (gAlignement) {
    case 0:
        Alignment = kAlignCentre;
        return;
    case 1:
        Alignment = kAlignLeft;
        return;
    case 2:
        Alignment = kAlignRight;
        return;
    case 3:
        Alignment = kAlignJustify;
        return;
    default:
        Message(QStringLiteral("Invalid alignment set. : ") + QString::number(gAlignement) +
                    QStringLiteral(".\r\n") + QStringLiteral("Using left alignment."),
                QStringLiteral("Alignment - "));
        Alignment = kAlignLeft;
    }
}

QString korPDF::PDFGetAlignement() const {
    if (Alignment == "C") return QStringLiteral("Center");
    if (Alignment == "R") return QStringLiteral("Right");
    return QStringLiteral("Left");
}

void korPDF::PDFSetBorder(int gBorder) {
    static const char* const fixed[] = {"0", "1", "T", "B", "L", "R"};
    if (gBorder >= 0 && gBorder <= 5) {
        CellBorder = fixed[gBorder];
        return;
    }
    // Other numbers are read digit by digit, with 2 top, 3 bottom, 4 left and 5 right. 23 gives
    // "TB" and 2345 gives "LRTB"; the order of the digits does not matter. A number without any of
    // them leaves the border empty, which WriteCell treats as none.
    const QByteArray digits = Num(gBorder);
    CellBorder.clear();
    if (digits.contains('4')) CellBorder += 'L';
    if (digits.contains('5')) CellBorder += 'R';
    if (digits.contains('2')) CellBorder += 'T';
    if (digits.contains('3')) CellBorder += 'B';
}

int korPDF::CountOccurrences(const QByteArray& text, char c) {
    return static_cast<int>(text.count(c));
}

// ---------------------------------------------------------------- text at a point

void korPDF::PDFTextOut(const QString& str_Text, double X, double y) {
    std::optional<pdf::ShapedLine> shaped;
    if (!pdf::FitsWinAnsi(str_Text)) shaped = Shaped(str_Text, CurrentFont);
    const QByteArray raw = pdf::ToWinAnsi(str_Text);
    const QByteArray escaped = pdf::EscapePdfText(raw);
    // Zero stands for the current position, for each coordinate on its own.
    if (X == 0) X = CurrentX;
    if (y == 0) y = CurrentY;
    const int font = FontNumber();
    // Must come before the text is measured, or the width would be 0 when no font was chosen.
    if (CurrentFontSize == 0) CurrentFontSize = 10;
    const double k = ScaleFactor;
    const double H = PageHeightNow();

    // The text colour is also the fill colour of shapes, so it is set between q and Q. The closing
    // Q below depends on the same test.
    if (!TextColorOp.isEmpty()) AppendLine("q " + TextColorOp + " ");
    const double width = shaped ? ShapedWidth(*shaped, CurrentWidths(), CurrentFontSize)
                                : TextWidth(raw, CurrentWidths(), CurrentFontSize);
    QByteArray underline;
    // Worked out here but written after ET, because a path cannot be painted inside a text object.
    if (UnderlineOn)
        underline = UnderlineBar(false, shaped ? int(shaped->text.count(u' ')) : CountOccurrences(raw, ' '),
                                 width, X * k, y * k);
    AppendLine("%DEBUT_TEXT/%");
    AppendLine("BT");
    if (TextAngle != 0) {
        WriteTextMatrix(TextAngle, X, y);
        // A rotation applies to one text only.
        TextAngle = 0;
    } else {
        QByteArray pos;
        AppendPdfNumber(pos, (LeftMargin + X) * k);
        pos += ' ';
        AppendPdfNumber(pos, H - y * k);
        AppendLine(pos + " Td");
    }
    QByteArray fontLine = "/F" + Num(font) + " ";
    AppendPdfNumber(fontLine, CurrentFontSize);
    AppendLine(fontLine + " Tf");
    if (shaped) {
        pdf::ContentBuffer out(PageContent);
        AppendShaped(out, *shaped, font, pdf::FormatPdfNumber(CurrentFontSize));
        out.Flush();
    } else {
        AppendLine("(" + escaped + ") Tj");
    }
    AppendLine("ET");
    if (UnderlineOn) AppendLine(underline);
    if (!TextColorOp.isEmpty()) AppendLine("Q");
    AppendLine("%FIN_TEXT/%");
    // Underlining also lasts for a single text.
    UnderlineOn = false;

    CurrentX = X + width;
    CurrentY = y + CurrentFontSize;
}

void korPDF::WriteTextMatrix(double angle, double X, double y) {
    // Degrees to radians. With the minus sign on the second entry, positive angles turn clockwise:
    // 90 gives about 0 -1 1 0, which is text running down the page.
    const double t = angle * 3.1416 / 180;
    QByteArray line;
    AppendPdfNumber(line, std::cos(t), 5);
    line += ' ';
    AppendPdfNumber(line, -std::sin(t), 5);
    line += ' ';
    AppendPdfNumber(line, std::sin(t), 5);
    line += ' ';
    AppendPdfNumber(line, std::cos(t), 5);
    line += ' ';
    AppendPdfNumber(line, X * ScaleFactor);
    line += ' ';
    AppendPdfNumber(line, PageHeightNow() - y * ScaleFactor);
    AppendLine(line + " Tm");
}

// The filled bar under underlined text; x and y in points.
QByteArray korPDF::UnderlineBar(bool isCell, int blanks, double width, double x, double y) {
    const pdf::AfmWidths* widths = CurrentWidths();
    const int s = CurrentFontSize;
    const int m = CellMargin;
    const int n = blanks;
    const double B = TextWidth(" ", widths, s);
    const double W = width;
    const double U = n * B + W + n * WordSpacing - (WordSpacing != 0 ? (n + 1) * m : 0);
    // The thickness is two thousandths of the length, so 500 points give 1 point. It is negative
    // to let the bar grow downwards from barY.
    const double T = U * -2 / 1000;
    double barX, barY, barW;
    // A cell passes y as a baseline already measured from the bottom of the page, while PDFTextOut
    // passes the distance from the top, which the other branch turns round.
    if (isCell) {
        barX = x;
        barY = y - 3;
        barW = U - m;
    } else {
        const double H = PageHeightNow();
        const double u = RoundEven(TextWidth("up", widths, s));
        barX = RoundEven(LeftMargin * ScaleFactor + x);
        barY = (H - (y - u * s / 1000)) - 2;
        barW = U;
    }
    QByteArray line;
    AppendPdfNumber(line, barX);
    line += ' ';
    AppendPdfNumber(line, barY);
    line += ' ';
    AppendPdfNumber(line, barW);
    line += ' ';
    AppendPdfNumber(line, T);
    return line + " re f";
}

// ---------------------------------------------------------------- cells

void korPDF::WinAnsiCellLines(QByteArrayView text, double wmax, CellLines& lines) {
    const int s = CurrentFontSize;
    const pdf::AfmWidths* widths = CurrentWidths();
    const qsizetype nb = text.size();
    // i is the character being measured, j the first of the current line and sep the last blank
    // seen, all counted from 1. The stored starts count from 0, hence j - 1.
    qsizetype i = 1;
    qsizetype j = 1;
    qsizetype sep = -1;
    double run = 0;
    while (i <= nb) {
        const char c = text[i - 1];
        if (c == ' ') sep = i;
        // The running width is rounded after each character, not once at the end, so the break
        // positions can differ from what TextWidth would suggest.
        run = RoundEven(run +
                        (widths ? widths->width[static_cast<quint8>(c)] : 0) * static_cast<double>(s) / 1000);
        if (run <= wmax) {
            ++i;
            continue;
        }
        if (sep == -1) {
            if (i == j) ++i; // a line holds at least one character
            // No blank to break at: the line ends before character i, which is measured again as
            // the start of the next line.
            lines.append({j - 1, i - j, false});
        } else {
            // With characters 1 wide and a limit of 4, "AB CD" overflows at D with sep = 3. The
            // line is "AB", and measuring resumes at C.
            lines.append({j - 1, sep - j, true}); // the blank at the break is dropped
            i = sep + 1;
        }
        j = i;
        sep = -1;
        run = 0;
    }
    // A last line is added in every case, so an empty text gives one line of length 0 and
    // WriteCell still draws its box.
    lines.append({j - 1, j <= nb ? nb - j + 1 : 0, true});
}

void korPDF::UnicodeCellLines(const QString& text, double wmax, CellLines& lines) {
    const int s = CurrentFontSize;
    const pdf::AfmWidths* widths = CurrentWidths();
    // Each candidate is shaped by itself, because the form and width of a glyph can depend on its
    // neighbours.
    auto width = [&](const QString& part) { return ShapedWidth(Shaped(part, CurrentFont), widths, s); };
    // Blanks at the end of a line neither count against the limit nor belong to the stored line.
    auto trimmedSize = [](const QString& part) {
        qsizetype n = part.size();
        while (n > 0 && part[n - 1].isSpace())
            --n;
        return n;
    };
    QVector<int> breaks; // found when the text is wider than the cell
    qsizetype j = 0;
    while (j < text.size() && width(text.mid(j)) > wmax) {
        // The break positions refer to the whole text, so one search serves all its lines; those
        // up to j are skipped.
        if (breaks.isEmpty()) breaks = pdf::LineBreaks(text);
        int end = -1;
        for (int b : breaks) {
            if (b <= j) continue;
            const QString part = text.mid(j, b - j);
            // The loop keeps the last break that fits and stops at the first that does not.
            if (width(part.left(trimmedSize(part))) > wmax) break;
            end = b;
        }
        if (end > 0) {
            const QString part = text.mid(j, end - j);
            lines.append({j, trimmedSize(part), true});
        } else {
            // No break within the limit: as many characters as fit, at least one.
            const QString rest = text.mid(j);
            // These positions count from the start of rest. The first is accepted even if it is
            // too wide, so that j moves on and the loop ends.
            const QVector<int> chars = pdf::CharacterBreaks(rest);
            end = int(j) + (chars.isEmpty() ? int(rest.size()) : chars.first());
            for (int c : chars) {
                if (width(rest.left(c)) > wmax) break;
                end = int(j) + c;
            }
            lines.append({j, end - j, false});
        }
        // Continues after the whole part, including the blanks that were left out of the stored
        // line.
        j = end;
    }
    lines.append({j, text.size() - j, true});
}

QStringList korPDF::PDFCellLines(const QString& text, double w) {
    if (CurrentFontSize == 0) CurrentFontSize = 10;
    // PDFCell and PDFCellWinAnsi use the same limit. The three must stay alike, or the lines
    // returned here would not be the lines written. The size is made non-zero first because it is
    // the divisor.
    const double wmax = (w - 2 * CellMargin) * 10.0 / CurrentFontSize;
    QStringList out;
    CellLines lines;
    if (pdf::FitsWinAnsi(text)) {
        const QByteArray bytes = pdf::ToWinAnsi(text);
        WinAnsiCellLines(bytes, wmax, lines);
        for (const CellLine& l : lines)
            out << QString::fromLatin1(bytes.mid(l.start, l.length));
    } else {
        UnicodeCellLines(text, wmax, lines);
        for (const CellLine& l : lines)
            out << text.mid(l.start, l.length);
    }
    return out;
}

void korPDF::PDFCell(const QString& str_Text, double X, double y, double w, double h,
                     const QString& URLLink) {
    Q_UNUSED(URLLink); // a cell carries no link (its lines are written without one)
    if (pdf::FitsWinAnsi(str_Text)) return PDFCellWinAnsi(pdf::ToWinAnsi(str_Text), X, y, w, h);
    // No font chosen yet: the default size, as every text output uses, instead of dividing by zero.
    if (CurrentFontSize == 0) CurrentFontSize = 10;
    CellLines lines;
    UnicodeCellLines(str_Text, (w - 2 * CellMargin) * 10.0 / CurrentFontSize, lines);
    // The lines hold only positions, so they must go together with the text they were made from.
    // Either the Unicode text or the bytes are given, and a null pointer selects the bytes.
    WriteCell(lines, {}, &str_Text, X, y, w, h);
}

void korPDF::PDFCellWinAnsi(QByteArrayView text, double X, double y, double w, double h) {
    if (CurrentFontSize == 0) CurrentFontSize = 10;
    CellLines lines;
    WinAnsiCellLines(text, (w - 2 * CellMargin) * 10.0 / CurrentFontSize, lines);
    WriteCell(lines, text, nullptr, X, y, w, h);
}

void korPDF::WriteCell(const CellLines& lines, QByteArrayView ansi, const QString* unicode, double X,
                       double y, double w, double h) {
    const int m = CellMargin;
    if (CellBorder.isEmpty()) CellBorder = kNoBorder;
    // WriteCellLine does not draw "1" itself; the frame is split into sides here.
    const bool frame = CellBorder == "1";
    QByteArray first = frame ? kFrameFirst : QByteArray();
    const QByteArray next = frame ? kFrameNext : QByteArray();

    // The cell's text goes to the page in one piece.
    pdf::ContentBuffer out(PageContent);
    out.Line("%DEBUT_CELL/%");
    double ycur = y;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const CellLine& l = lines[k];
        const bool last = k == lines.size() - 1;
        // WriteCellLine resets CellBorder after use, so it is set again for each line. A frame
        // over three lines gives "LRT", "LR" and "LRB", and over a single line "LRTB".
        if (!last) {
            CellBorder = first;
        } else if (frame) {
            first += "B";
            CellBorder = first;
        }
        // A line broken at a blank, and the last, stand the cell's margin left of X.
        const double x = l.broken ? X - m : X;
        if (!unicode) {
            WriteCellLine(out, ansi.sliced(l.start, l.length), x, ycur, w, h);
        } else {
            const pdf::ShapedLine shaped = Shaped(unicode->mid(l.start, l.length), CurrentFont);
            WriteCellLine(out, {}, x, ycur, w, h, &shaped);
        }
        if (last) break;
        // WriteCellLine leaves CurrentY at the bottom of its box. h is thus the height of one
        // line: three lines of 6 from y = 10 start at 10, 16 and 22.
        ycur = CurrentY;
        if (k == 0) first = next;
    }
    EndCell(out);
    out.Flush();
}

void korPDF::EndCell(pdf::ContentBuffer& out) {
    // Done once for the whole cell, so that all its lines are underlined.
    UnderlineOn = false;
    if (Is(Alignment, "FJ")) {
        // Word spacing stays in force after ET and would spread the blanks of later texts.
        out.Line("0 Tw");
        WordSpacing = 0;
    }
    out.Line("%FIN_CELL/%");
}

void korPDF::WriteCellLine(pdf::ContentBuffer& out, QByteArrayView t, double X, double y, double w, double h,
                           const pdf::ShapedLine* shaped) {
    const int font = FontNumber();
    if (CurrentFontSize == 0) CurrentFontSize = 10;
    const int s = CurrentFontSize;
    const int m = CellMargin;
    const double k = ScaleFactor;
    const double H = PageHeightNow();

    if (!LineColorOp.isEmpty()) out.Line(QByteArrayView(LineColorOp).trimmed());
    if (!FillColorOp.isEmpty()) out.Line(FillColorOp);

    // The box text: fill and border segments, each ended by a lone CR, written after the alignment.
    QByteArray b;
    if (CellFill) {
        AppendPdfNumber(b, X * k);
        b += ' ';
        AppendPdfNumber(b, H - y * k);
        b += ' ';
        AppendPdfNumber(b, w * k);
        b += ' ';
        AppendPdfNumber(b, -h * k);
        b += " re f" + kCr;
    }
    // Only single sides are drawn from here on. The line width goes out at once, ahead of the
    // segments gathered in b.
    if (!Is(CellBorder, "0") && !Is(CellBorder, "1")) {
        out.Number(LineWidth * k).Line(" w");
        const QByteArray upper = CellBorder.toUpper();
        auto segment = [&](double x1, double y1, double x2, double y2, const char* op) {
            AppendPdfNumber(b, x1 * k);
            b += ' ';
            AppendPdfNumber(b, H - y1 * k);
            b += " m ";
            AppendPdfNumber(b, x2 * k);
            b += ' ';
            AppendPdfNumber(b, H - y2 * k);
            b += op;
            b += kCr;
        };
        if (upper.contains('L')) segment(X, y, X, y + h, " l S");
        if (upper.contains('T')) segment(X, y, X + w, y, " l S ");
        if (upper.contains('R')) segment(X + w, y, X + w, y + h, " l S ");
        if (upper.contains('B')) segment(X, y + h, X + w, y + h, " l S ");
    }
    // A border serves one line, so a later cell has none unless it is set again.
    CellBorder = kNoBorder;
    if (Alignment.isEmpty()) Alignment = kAlignLeft;

    const double W = shaped ? ShapedWidth(*shaped, CurrentWidths(), s) : TextWidth(t, CurrentWidths(), s);
    const int blanks = shaped ? int(shaped->text.count(u' ')) : int(std::count(t.begin(), t.end(), ' '));
    // Distance of the text from X in points; left and justified text keep this value.
    double a = 2 * m;
    if (Is(Alignment, "R")) {
        a = (10 - m) - RoundEven(W);
    } else if (Is(Alignment, "C")) {
        // Half of the free space: a box of 200 points with a text of 80 starts it at 60.
        a = RoundEven((w * k - RoundEven(W)) / 2);
    } else if (Is(Alignment, "FJ")) {
        const int n = blanks;
        // The room left is shared among the blanks: 200 points, a margin of 1, a text of 155 and 4
        // blanks give (200 - 5 - 155) / 4 = 10. A line without blanks divides by 1 instead of 0.
        WordSpacing = (w * k - (n + 1) * m - W) / (n == 0 ? 1 : n);
        out.Number(k * WordSpacing, 3).Line(" Tw");
    }
    if (!b.isEmpty()) out.Line(b);

    // The middle of the box, lowered by 0.3 of the font size so that the letters look centred.
    // With H = 800, a top at 100, a height of 20 and size 10 it is 800 - 113 = 687.
    const double baseline = H - (y * k + 0.5 * h * k + 0.3 * s);
    if (!TextColorOp.isEmpty()) {
        out.Add("q ").Add(TextColorOp).Line(" ");
        // Written before BT, since a path cannot be painted inside a text object, and after q, so
        // that the bar takes the text colour.
        if (UnderlineOn) out.Line(UnderlineBar(true, blanks, W, a + X * k, baseline));
    }
    out.Add("BT\r\n/F").Number(font, 0).Add(' ').Number(s, 0).Add(" Tf\r\n");
    out.Number(a + X * k).Add(' ').Number(baseline).Add(" Td\r\n");
    if (shaped)
        AppendShaped(out, *shaped, font, Num(s));
    else
        out.Add('(').Escaped(t).Add(") Tj\r\n");
    out.Add("ET\r\n");
    if (!TextColorOp.isEmpty()) out.Add("Q\r\n");

    // The link step of a cell line: a cell passes no link, so it only clears the link state.
    LinkLabel.clear();
    ImageLink = false;
    LinkKind.clear();
    // The right edge and the bottom of the box; WriteCell reads CurrentY as the top of its next
    // line.
    CurrentX = X + w;
    CurrentY = y + h;
}

// ---------------------------------------------------------------- links and bookmarks

void korPDF::AddObjectLink(const QString& linkText, const QString& kind, double X, double y) {
    // Tells PDFLink to use the image's size. The state is cleared below even without a link, so
    // nothing carries over to the next object.
    ImageLink = kind == QLatin1String("IMAGE");
    if (!linkText.isEmpty()) PDFLink(X, y, linkText, QString());
    LinkLabel.clear();
    ImageLink = false;
}

void korPDF::PDFLink(double X, double y, const QString& str_Text, const QString& str_Link) {
    AppendLine("%DEBUT_LINK/%");
    // Makes PDFTextOut draw a bar under the link's text.
    UnderlineOn = true;
    // Widths and heights in points: texts are measured in points, images and rectangles are in user units.
    const pdf::AfmWidths* widths = CurrentWidths();
    auto measured = [&](const QString& text) {
        return std::floor(TextWidth(pdf::ToWinAnsi(text), widths, CurrentFontSize));
    };
    double width = 0;
    double height = CurrentFontSize;
    // Stays empty for images, rectangles and ellipses: the object itself is the visible part, and
    // only the clickable area is added.
    QString shown;
    if (ImageLink) {
        width = std::floor(LinkImageWidth) * ScaleFactor;
        height = std::floor(LinkImageHeight) * ScaleFactor;
        // 16711680 is 255 * 65536, so SplitColor gives pure blue, "0 0 1 rg".
        PDFSetTextColor(16711680);
    } else if (LinkKind == QLatin1String("ELLIPSE") || LinkKind == QLatin1String("CELL")) {
        width = measured(LinkLabel);
    } else if (LinkKind == QLatin1String("RECTANGLE")) {
        width = LinkRectWidth * ScaleFactor;
    } else {
        width = measured(str_Text);
        shown = str_Text;
    }
    // Resolved here and not left to PDFTextOut, which moves the current position; AddPageLink
    // below needs the starting point.
    if (X == 0) X = CurrentX;
    if (y == 0) y = CurrentY;
    PDFTextOut(shown, X, y);
    ImageLink = false;
    UnderlineOn = false;
    LinkKind.clear();
    // Without a separate target the text itself is the target, which is how AddObjectLink passes
    // its link.
    AddPageLink(X, y, width, height, str_Link.isEmpty() ? str_Text : str_Link);
    AppendLine("%FIN_LINK/%");
}

void korPDF::AddPageLink(double X, double y, double widthPt, double heightPt, const QString& target) {
    ++PageLinkCount;
    // Links are stored by page number, which starts at 1, so page 3 needs four entries and entry 0
    // stays unused. A link made before the first page is counted to page 1.
    const int p = qMax(PageNumber, 1);
    if (PageLinks.size() <= p) PageLinks.resize(p + 1);
    LinkRecord r;
    // The position is turned into points from the bottom left here, while width and height must
    // already arrive in points.
    r.x = X * ScaleFactor;
    r.y = PageHeightNow() - y * ScaleFactor;
    r.width = widthPt;
    r.height = heightPt;
    r.target = pdf::ToWinAnsi(target);
    PageLinks[p].append(r);
}

void korPDF::PDFSetBookmark(const QString& str_Text, int iLevel, double y) {
    // -1 and not 0 stands for the current position, so a bookmark can point to the very top of a
    // page.
    if (y == -1) y = CurrentY;
    OutlineEntry e;
    e.Title = pdf::EscapePdfText(pdf::ToWinAnsi(str_Text));
    e.Level = iLevel;
    // Kept in user units from the top, unlike the link records, so whoever reads it has to convert
    // it.
    e.Y = y;
    // The page in force at the call is recorded, so the bookmark must be set while its page is
    // being written.
    e.Page = PageNumber;
    Outlines.append(e);
}
