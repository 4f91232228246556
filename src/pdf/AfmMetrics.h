#pragma once
// Character widths of one font from its Adobe font metric (.afm) file, and the font list of a metrics folder.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace pdf {

// Widths of the codes 1 to 255 in thousandths of the font size (index 0 stays 0); a code the file does not
// list, or one outside its first and last listed codes, has width 0.
struct AfmWidths {
    std::array<quint16, 256> width{};
};

// Reads the character metrics section: lines after the first one containing "StartCharMetrics", up to the
// first line containing "EndCharMetrics" or "-1 ;". A line without a usable code (1 to 255) and width is
// passed over.
AfmWidths ParseAfmWidths(const QByteArray& text);
// The widths of a metric file; nothing when it cannot be read.
std::optional<AfmWidths> ReadAfmWidths(const QString& path);

// The font names of a folder: every file whose path contains ".afm" (any case), named by its file name
// without the last four characters, in name order. Names that cannot stand as a PDF name are left out.
// Nothing when the folder cannot be read.
std::optional<QStringList> ListAfmFonts(const QString& folder);

// Whether a name can be written as a PDF name token as it stands (printable ASCII without delimiters or "#").
bool IsPdfNameSafe(const QString& name);

} // namespace pdf
