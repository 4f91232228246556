/*
 * Builds a zip part's XML as bytes in one reused block, which Room hands to the zip writer once it
 * is full enough. Each appending method asks Room for the most bytes it could need, writes there,
 * then advances used_ by what it really wrote. The calls between Begin and End make up the part in
 * order. Write errors don't show here: they surface in the result of ZipWriter::Close.
 */
#include "platform/excel/XmlPart.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace excel {
namespace {

// The most bytes one UTF-16 unit becomes: "_x001F_" for a control character.
constexpr size_t kMostPerUnit = 7;
// Texts are escaped this many units at a time, so that a long one needs no larger block.
constexpr qsizetype kEscapeRun = 4096;

char HexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 0xF];
}

} // namespace

// Sized so that a full escape run fits behind a block just short of the hand-over mark: 65,535 +
// 28,680 = 94,215 of 94,272 bytes.
XmlPart::XmlPart(ZipWriter& zip) : zip_(zip), block_(kPartBlock + kEscapeRun * kMostPerUnit + 64) {}

void XmlPart::Begin(std::string_view name) {
    used_ = 0;
    zip_.Begin(name);
}

void XmlPart::End() {
    // Must come before zip_.End(): the zip writer ignores bytes written outside a part.
    Flush();
    zip_.End();
}

void XmlPart::Flush() {
    // Write copies the bytes, so the block can be refilled at once.
    zip_.Write(block_.data(), used_);
    used_ = 0;
}

void XmlPart::MakeRoom(size_t size) {
    // Flushing first empties the block, so a resize has no pending bytes to keep. Pointers from an
    // earlier Room call are stale after this.
    Flush();
    if (size > block_.size()) block_.resize(size);
}

XmlPart& XmlPart::RawLong(std::string_view text) {
    // 70,000 bytes go in as 65,536 and then 4,464.
    while (!text.empty()) {
        const size_t n = std::min(text.size(), kPartBlock);
        std::memcpy(Room(n), text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
    return *this;
}

XmlPart& XmlPart::Text(QStringView text) {
    Escape(text, false);
    return *this;
}

XmlPart& XmlPart::Attr(QStringView text) {
    Escape(text, true);
    return *this;
}

namespace {

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether the text after an underscore reads "xHHHH_", the form a workbook's readers decode.
bool LooksLikeEscape(const char16_t* p, const char16_t* end) {
    // The length test comes first, so that p[0] to p[5] stay inside the text.
    if (end - p < 6 || (p[0] != u'x' && p[0] != u'X') || p[5] != u'_') return false;
    return IsHex(p[1]) && IsHex(p[2]) && IsHex(p[3]) && IsHex(p[4]);
}

} // namespace

void XmlPart::Escape(QStringView text, bool attribute) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        // A run's last unit may be the first half of a pair: its second half fits in the room kept.
        const char16_t* const runEnd = p + std::min<qsizetype>(end - p, kEscapeRun);
        char* out = Room(size_t(runEnd - p) * kMostPerUnit + 8);
        char* const start = out;
        while (p < runEnd) {
            const char16_t c = *p++;
            if (c < 0x80) {
                // Looks ahead to the end of the text, not of the run, so a sequence split between
                // two runs is still found. "_x0041_" becomes "_x005F_x0041_".
                if (c == u'_' && !attribute && LooksLikeEscape(p, end)) {
                    // A literal "_xHHHH_" would read back as the character it names: escape its underscore.
                    out = std::copy_n("_x005F_", 7, out);
                } else if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && (c != u'"' || !attribute)) {
                    *out++ = char(c);
                } else if (c == u'&') {
                    out = std::copy_n("&amp;", 5, out);
                } else if (c == u'<') {
                    out = std::copy_n("&lt;", 4, out);
                } else if (c == u'>') {
                    out = std::copy_n("&gt;", 4, out);
                } else if (c == u'"') {
                    out = std::copy_n("&quot;", 6, out);
                } else if (c == u'\t' || c == u'\n') {
                    *out++ = char(c);
                } else {
                    // A carriage return, 0x0D, comes out as "_x000D_".
                    out = std::copy_n("_x00", 4, out);
                    *out++ = HexDigit(c >> 4);
                    *out++ = HexDigit(c);
                    *out++ = '_';
                }
            } else if (c < 0x800) {
                *out++ = char(0xC0 | c >> 6);
                *out++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                // Taking the second half here may move p one past runEnd; the next run then starts
                // after the pair. D83D DE00 gives U+1F600, the bytes F0 9F 98 80.
                if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                    const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                    *out++ = char(0xF0 | u >> 18);
                    *out++ = char(0x80 | (u >> 12 & 0x3F));
                    *out++ = char(0x80 | (u >> 6 & 0x3F));
                    *out++ = char(0x80 | (u & 0x3F));
                } else {
                    *out++ = '?';
                }
            } else {
                *out++ = char(0xE0 | c >> 12);
                *out++ = char(0x80 | (c >> 6 & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        used_ += size_t(out - start);
    }
}

XmlPart& XmlPart::Number(double value) {
    char* out = Room(32);
    used_ += size_t(std::to_chars(out, out + 32, value).ptr - out);
    return *this;
}

XmlPart& XmlPart::Int(long long value) {
    char* out = Room(24);
    used_ += size_t(std::to_chars(out, out + 24, value).ptr - out);
    return *this;
}

XmlPart& XmlPart::CellName(int row, int column) {
    char* const start = Room(24);
    char* out = start;
    char letters[4];
    int n = 0;
    // Letters come out last first, in a base 26 without a zero, hence the c - 1. Column 28 gives
    // 'B', then 'A', and is written "AB".
    for (int c = column; c > 0 && n < 4; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        *out++ = letters[--n];
    out = std::to_chars(out, out + 16, row).ptr;
    used_ += size_t(out - start);
    return *this;
}

} // namespace excel
