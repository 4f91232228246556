#include "pdf/UnicodeText.h"

#include "pdf/PdfFormat.h"
#include "platform/vb/VbAnsi.h"

#include <QFileInfo>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pdf {

namespace {

// The faces, the shaping buffer, the break iterators and the kept lines are shared by every thread: a report
// writes its PDF on a thread of its own while it measures its texts. Each entry point below holds this lock;
// what it calls inside this file does not take it again.
std::mutex& SharedLock() {
    static std::mutex lock;
    return lock;
}

bool CharFitsWinAnsi(char32_t u) {
    if (u < 0x80) return true;
    const char16_t c = char16_t(u);
    return u <= 0xFFFF && vb::FitsAnsi(QStringView(&c, 1));
}

// The folders the Debian font packages install into.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/dejavu",
                                    "/usr/share/fonts/truetype/droid"};

struct Face {
    QString path;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    double toThousandths = 1; // 1000 / units per em
};

std::vector<Face>& Faces() {
    static std::vector<Face> faces;
    return faces;
}

// The index of the face in the file, loading it once; -1 when there is no such file or it is no font.
int LoadFace(const QString& path) {
    static std::unordered_map<QString, int> byPath;
    const auto it = byPath.find(path);
    if (it != byPath.end()) return it->second;
    int index = -1;
    if (QFileInfo::exists(path)) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
        if (blob) {
            hb_face_t* face = hb_face_create(blob, 0);
            if (hb_face_get_glyph_count(face) > 0) {
                Face f;
                f.path = path;
                f.blob = blob;
                f.face = face;
                f.font = hb_font_create(face);
                f.toThousandths = 1000.0 / hb_face_get_upem(face);
                Faces().push_back(f);
                index = int(Faces().size()) - 1;
            } else {
                hb_face_destroy(face);
                hb_blob_destroy(blob);
            }
        }
    }
    byPath.emplace(path, index);
    return index;
}

int LoadFirst(const QStringList& fileNames) {
    for (const QString& name : fileNames)
        for (const char* folder : kFontFolders) {
            const int face = LoadFace(QString::fromLatin1(folder) + u'/' + name + QStringLiteral(".ttf"));
            if (face >= 0) return face;
        }
    return -1;
}

// The file names of a face in the style, the best first: a script without an italic face is set upright,
// one without a bold face in its regular weight.
// DejaVu names its regular face without a suffix and its slanted ones "Oblique".
QStringList StyledNames(const QString& base, bool bold, bool italic, bool dejaVu = false) {
    const QString slant = dejaVu ? QStringLiteral("Oblique") : QStringLiteral("Italic");
    QStringList names;
    if (bold && italic) names << base + QStringLiteral("-Bold") + slant;
    if (italic) names << base + u'-' + slant;
    if (bold) names << base + QStringLiteral("-Bold");
    names << (dejaVu ? base : base + QStringLiteral("-Regular"));
    return names;
}

// The faces tried in turn for a character in the style: the family's own, the scripts' faces of the family,
// then the sans-serif ones, then faces of wide coverage.
const QVector<int>& Chain(const FaceStyle& style) {
    static std::unordered_map<int, QVector<int>> chains;
    const int key = int(style.family) * 4 + (style.bold ? 2 : 0) + (style.italic ? 1 : 0);
    auto it = chains.find(key);
    if (it != chains.end()) return it->second;
    QVector<int> chain;
    auto add = [&](const QStringList& names) {
        const int face = LoadFirst(names);
        if (face >= 0 && !chain.contains(face)) chain << face;
    };
    const bool b = style.bold, i = style.italic;
    if (style.family == FaceFamily::Serif) add(StyledNames(QStringLiteral("NotoSerif"), b, i));
    if (style.family == FaceFamily::Mono) add(StyledNames(QStringLiteral("NotoSansMono"), b, false));
    add(StyledNames(QStringLiteral("NotoSans"), b, i));
    static const char* const scripts[] = {"Hebrew",   "Thai",    "Devanagari", "Arabic",  "Armenian",
                                          "Georgian", "Bengali", "Tamil",      "Ethiopic"};
    for (const char* script : scripts) {
        if (style.family == FaceFamily::Serif)
            add(StyledNames(QStringLiteral("NotoSerif") + QLatin1String(script), b, false));
        add(StyledNames(QStringLiteral("NotoSans") + QLatin1String(script), b, false));
    }
    add(StyledNames(QStringLiteral("DejaVuSans"), b, i, true));
    add({QStringLiteral("DroidSansFallbackFull")});
    return chains.emplace(key, std::move(chain)).first->second;
}

bool HasGlyph(int face, char32_t u) {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(Faces()[face].font, u, &g) != 0;
}

// Characters that take the face of the text around them when it has them: spaces, punctuation, digits,
// marks and joiners.
bool FollowsNeighbour(char32_t u) {
    const UScriptCode script = UScriptCode(u_getIntPropertyValue(UChar32(u), UCHAR_SCRIPT));
    return script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
}

bool IsMark(char32_t u) {
    const int mask = U_GET_GC_MASK(UChar32(u));
    return (mask & (U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ME_MASK)) != 0 || u == 0x200C || u == 0x200D ||
           (u >= 0xFE00 && u <= 0xFE0F);
}

int FaceFor(char32_t u, const QVector<int>& chain, int previous) {
    if (previous >= 0 && (FollowsNeighbour(u) || IsMark(u)) && HasGlyph(previous, u)) return previous;
    for (int face : chain)
        if (HasGlyph(face, u)) return face;
    if (previous >= 0 && IsMark(u)) return previous;
    return chain.isEmpty() ? -1 : chain.first(); // its missing-glyph box
}

struct Item {
    int face;
    int start, length;
};

void ShapeItem(const QString& text, const Item& item, bool rtl, ShapedPiece& piece) {
    static hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()),
                        unsigned(item.start), item.length);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    const Face& face = Faces()[item.face];
    hb_shape(face.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    piece.glyphs.resize(count);
    const double k = face.toThousandths;
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph& out = piece.glyphs[g];
        out.glyph = info[g].codepoint;
        out.cluster = int(info[g].cluster);
        out.advance = pos[g].x_advance * k;
        out.xOffset = pos[g].x_offset * k;
        out.yOffset = pos[g].y_offset * k;
        piece.advance += out.advance;
    }
}

// The items of one directional run, in logical order.
QVector<Item> RunItems(const QString& text, int start, int length, bool rtl, const QVector<int>& chain) {
    QVector<Item> items;
    int previousFace = -1;
    for (int i = start; i < start + length;) {
        char32_t u = text[i].unicode();
        int n = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < start + length && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        // Without a Unicode face on the system a character stays with the standard font (as "?").
        const int face = rtl || !CharFitsWinAnsi(u) ? FaceFor(u, chain, previousFace) : -1;
        if (!items.isEmpty() && items.last().face == face)
            items.last().length += n;
        else
            items.append({face, i, n});
        previousFace = face;
        i += n;
    }
    return items;
}

ShapedLine Layout(const QString& source, const FaceStyle& style) {
    ShapedLine line;
    line.text = source.normalized(QString::NormalizationForm_C);
    const QString& text = line.text;
    const QVector<int>& chain = Chain(style);
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(text.size()), 0, &err);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), UBIDI_DEFAULT_LTR,
                  nullptr, &err);
    const int32_t runs = U_SUCCESS(err) ? ubidi_countRuns(bidi, &err) : 0;
    if (U_FAILURE(err) || runs <= 0) {
        // Laid out as one left-to-right run when the text cannot be analysed.
        ubidi_close(bidi);
        bidi = nullptr;
    }
    const int32_t runCount = bidi ? runs : 1;
    for (int32_t r = 0; r < runCount; ++r) {
        int32_t start = 0, length = int32_t(text.size());
        bool rtl = false;
        if (bidi) rtl = ubidi_getVisualRun(bidi, r, &start, &length) == UBIDI_RTL;
        QVector<Item> items = RunItems(text, start, length, rtl, chain);
        if (rtl) std::reverse(items.begin(), items.end());
        for (const Item& item : items) {
            ShapedPiece piece;
            piece.face = item.face;
            piece.start = item.start;
            piece.length = item.length;
            piece.rightToLeft = rtl;
            if (item.face < 0) {
                piece.ansi = ToWinAnsi(text.mid(item.start, item.length));
            } else {
                ShapeItem(text, item, rtl, piece);
            }
            line.pieces.append(piece);
        }
    }
    if (bidi) ubidi_close(bidi);
    return line;
}

QVector<int> Breaks(const QString& text, UBreakIteratorType type) {
    // Opening an iterator reads its rules (and for lines the dictionaries): one of each kind is kept.
    static UBreakIterator* iterators[2] = {nullptr, nullptr};
    UBreakIterator*& it = iterators[type == UBRK_LINE ? 0 : 1];
    UErrorCode err = U_ZERO_ERROR;
    if (!it) it = ubrk_open(type, "", nullptr, 0, &err);
    if (it) ubrk_setText(it, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
    QVector<int> out;
    if (!it || U_FAILURE(err)) {
        for (int i = 1; i <= text.size(); ++i)
            out << i;
        return out;
    }
    for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it))
        out << int(p);
    return out;
}

} // namespace

bool FitsWinAnsi(QStringView text) {
    return vb::FitsAnsi(text);
}

FaceStyle StyleOfStandardFont(const QString& baseFont) {
    FaceStyle style;
    if (baseFont.startsWith(QLatin1String("Times")))
        style.family = FaceFamily::Serif;
    else if (baseFont.startsWith(QLatin1String("Courier")))
        style.family = FaceFamily::Mono;
    style.bold = baseFont.contains(QLatin1String("Bold"));
    style.italic = baseFont.contains(QLatin1String("Italic")) || baseFont.contains(QLatin1String("Oblique"));
    return style;
}

ShapedLine ShapeLine(const QString& text, const FaceStyle& style) {
    // A report lays out each line once or twice (measured, then set): the lines of a few pages are kept.
    // Standard tables: this Qt's hash ends the program when it cannot grow, a standard one throws the
    // shortage for the run to say.
    static std::array<std::unordered_map<QString, ShapedLine>, 12> kept;
    const std::lock_guard hold(SharedLock());
    std::unordered_map<QString, ShapedLine>& table =
        kept[size_t(int(style.family) * 4 + (style.bold ? 2 : 0) + (style.italic ? 1 : 0))];
    auto it = table.find(text);
    if (it != table.end()) return it->second;
    if (table.size() > 1024) table.clear();
    return table.emplace(text, Layout(text, style)).first->second;
}

QList<char32_t> CharactersWithoutFace(QStringView text) {
    QList<char32_t> missing;
    if (FitsWinAnsi(text)) return missing;
    const std::lock_guard hold(SharedLock());
    const QVector<int>& chain = Chain(FaceStyle{});
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Joiners and variation selectors draw nothing of their own.
        if (CharFitsWinAnsi(u) || IsMark(u) ||
            u_hasBinaryProperty(UChar32(u), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            continue;
        if (missing.contains(u)) continue;
        if (std::none_of(chain.cbegin(), chain.cend(), [u](int face) { return HasGlyph(face, u); }))
            missing << u;
    }
    return missing;
}

QVector<int> LineBreaks(const QString& text) {
    const std::lock_guard hold(SharedLock());
    return Breaks(text, UBRK_LINE);
}

QVector<int> CharacterBreaks(const QString& text) {
    const std::lock_guard hold(SharedLock());
    return Breaks(text, UBRK_CHARACTER);
}

namespace UnicodeFaces {

QByteArray PostScriptName(int face) {
    const std::lock_guard hold(SharedLock());
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(Faces()[face].face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    QByteArray out;
    for (const char* c = name; *c; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-')
            out += *c;
    return out.isEmpty() ? QFileInfo(Faces()[face].path).completeBaseName().toLatin1() : out;
}

Metrics MetricsOf(int face) {
    const std::lock_guard hold(SharedLock());
    const Face& f = Faces()[face];
    Metrics m;
    hb_position_t v = 0;
    if (hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v))
        m.ascent = v * f.toThousandths;
    if (hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v))
        m.descent = v * f.toThousandths;
    m.capHeight = m.ascent;
    if (hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0)
        m.capHeight = v * f.toThousandths;
    hb_blob_t* head = hb_face_reference_table(f.face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const auto* data = reinterpret_cast<const quint8*>(hb_blob_get_data(head, &length));
    if (length >= 44)
        for (int i = 0; i < 4; ++i)
            m.bbox[i] = qint16(quint16(data[36 + 2 * i] << 8 | data[37 + 2 * i])) * f.toThousandths;
    hb_blob_destroy(head);
    m.italic = f.path.contains(QLatin1String("Italic")) || f.path.contains(QLatin1String("Oblique"));
    return m;
}

double GlyphAdvance(int face, quint32 glyph) {
    const std::lock_guard hold(SharedLock());
    const Face& f = Faces()[face];
    return hb_font_get_glyph_h_advance(f.font, glyph) * f.toThousandths;
}

QByteArray Subset(int face, const QVector<quint32>& glyphs) {
    const std::lock_guard hold(SharedLock());
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return {};
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    hb_set_add(keep, 0);
    for (quint32 g : glyphs)
        hb_set_add(keep, g);
    // The content names glyphs by their numbers in the whole face; the layout tables served the shaping only.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F')})
        hb_set_add(drop, tag);
    QByteArray out;
    if (hb_face_t* cut = hb_subset_or_fail(Faces()[face].face, input)) {
        hb_blob_t* blob = hb_face_reference_blob(cut);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        out = QByteArray(data, qsizetype(length));
        hb_blob_destroy(blob);
        hb_face_destroy(cut);
    }
    hb_subset_input_destroy(input);
    if (out.isEmpty()) {
        // The whole face rather than none.
        unsigned length = 0;
        const char* data = hb_blob_get_data(Faces()[face].blob, &length);
        out = QByteArray(data, qsizetype(length));
    }
    return out;
}

} // namespace UnicodeFaces

} // namespace pdf
