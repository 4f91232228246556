#pragma once
// What the PDF writer reads of a JPEG file: its pixel size and colour model from the file's own segments.
// The data are placed in the PDF unchanged (DCT), so nothing is decoded.

#include <QByteArray>
#include <QString>

namespace pdf {

struct JpegImage {
    qint64 Width = 0;
    qint64 Height = 0;
    QString ColorSpace; // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
    qint64 BitsPerComponent = 8;
    QString Filter = QStringLiteral("DCTDecode");
    QByteArray Data;      // the whole file
    QString DensityUnits; // "Dots", "Dots/inch (DPI)" or "Dots/cm"
    qint64 FileSize = 0;
};

enum class JpegRefusal {
    None,
    NoExtension,   // the name has no "."
    NotSupported,  // the name does not end in "jpg" or "jpeg"
    NonJpeg,       // missing, unreadable or shorter than 250 bytes
    BadMarker,     // no start-of-image or end-of-image marker
    BadResolution, // density unit of the APP0 segment other than 0, 1, 2
    Damaged,       // a segment runs past the end, or no usable frame header
};

struct JpegReadResult {
    JpegRefusal refusal = JpegRefusal::None;
    int badDensity = 0; // the density byte of a BadResolution refusal
    JpegImage image;
};

// The name test: a "." somewhere and the ending "jpg" or "jpeg" (lower case).
JpegRefusal CheckJpegName(const QString& fileName);

// Reads the segments of a whole file's bytes. Every position is checked against the size: a file whose
// segments run past its end is refused as damaged, never read beyond.
JpegReadResult ParseJpeg(const QByteArray& bytes);

// The name test, then the file read and parsed.
JpegReadResult ReadJpegFile(const QString& fileName);

// The refusal's message text and its title topic ("Image File - " or "File Image - ").
QString JpegRefusalText(const JpegReadResult& r, const QString& fileName);
QString JpegRefusalTopic(JpegRefusal refusal);

} // namespace pdf
