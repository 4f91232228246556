#pragma once
// The XML of one part of a zip file, made in a block that is handed to the zip writer (and deflated)
// whenever it fills: a part of any size costs the block alone. Texts go in from UTF-16 straight to escaped
// UTF-8, numbers in the file's own form ("." and no grouping, whatever the locale).

#include "platform/excel/ZipWriter.h"

#include <QStringView>
#include <cstring>
#include <string_view>
#include <vector>

namespace excel {

class XmlPart {
public:
    explicit XmlPart(ZipWriter& zip);
    // Starts the part `name` in the zip file; End writes out what is left of it.
    void Begin(std::string_view name);
    void End();

    // Markup as it stands. Inline: most are a few bytes, known where they are written.
    XmlPart& Raw(std::string_view text) {
        if (text.size() > kPartBlock) return RawLong(text);
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    // Element text: & < > as entities; control characters other than tab and line feed as _xHHHH_, as the
    // spreadsheet file format keeps them; a half of a pair of halves alone as "?".
    XmlPart& Text(QStringView text);
    // An attribute's value between double quotes: as Text, and " as an entity.
    XmlPart& Attr(QStringView text);
    // The shortest form that reads back as the same double.
    XmlPart& Number(double value);
    XmlPart& Int(long long value);
    // A cell's name, "B12".
    XmlPart& CellName(int row, int column);

private:
    // The block is handed over once it holds this much: deflate works best on tens of kilobytes at a time.
    static constexpr size_t kPartBlock = 64 << 10;
    // A place for `size` more bytes at the end of the block.
    char* Room(size_t size) {
        if (used_ >= kPartBlock || used_ + size > block_.size()) MakeRoom(size);
        return block_.data() + used_;
    }
    void MakeRoom(size_t size);
    XmlPart& RawLong(std::string_view text);
    void Escape(QStringView text, bool attribute);
    void Flush();

    ZipWriter& zip_;
    std::vector<char> block_;
    size_t used_ = 0;
};

// Whether a text needs xml:space="preserve" to keep its leading or trailing white space.
inline bool EdgeSpace(QStringView text) {
    auto space = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    return !text.isEmpty() && (space(text.front()) || space(text.back()));
}

} // namespace excel
