/*
 * Decides whether a JPEG file can go into a PDF and reads its size and colour model. ReadJpegFile
 * checks the name, opens the file and passes its bytes to ParseJpeg, which steps from segment to
 * segment until the scan starts. Each failure ends as a JpegRefusal in the result, which
 * JpegRefusalTopic and JpegRefusalText turn into a message.
 */
#include "pdf/JpegReader.h"

#include "platform/os/LimitedRead.h"

#include <QFile>

namespace pdf {

namespace {

constexpr qint64 kMinimumSize = 250;
const QString kCrLf = QStringLiteral("\r\n");

// 0xC4 is left out of the run because it marks Huffman tables, not a frame.
bool IsFrameHeader(quint8 m) {
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || m == 0xC5 || m == 0xC6 || m == 0xC7;
}

} // namespace

// The "." is looked for first, so "photo" is NoExtension and "photo.png" NotSupported.
JpegRefusal CheckJpegName(const QString& fileName) {
    if (!fileName.contains(QLatin1Char('.'))) return JpegRefusal::NoExtension;
    if (fileName.endsWith(QLatin1String("jpg")) || fileName.endsWith(QLatin1String("jpeg")))
        return JpegRefusal::None;
    return JpegRefusal::NotSupported;
}

JpegReadResult ParseJpeg(const QByteArray& bytes) {
    JpegReadResult r;
    const qint64 S = bytes.size();
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    // This also makes the fixed positions read just below valid, at both ends of the data.
    if (S < kMinimumSize) {
        r.refusal = JpegRefusal::NonJpeg;
        return r;
    }
    if (!(b[0] == 0xFF && b[1] == 0xD8 && b[S - 2] == 0xFF && b[S - 1] == 0xD9)) {
        r.refusal = JpegRefusal::BadMarker;
        return r;
    }
    JpegImage& img = r.image;
    img.FileSize = S;
    bool haveFrame = false;
    bool haveBits = false;
    auto damaged = [&r]() {
        r.refusal = JpegRefusal::Damaged;
        return r;
    };
    // Big-endian, as JPEG stores its numbers: 0x01 0x2C gives 300. The caller must first check
    // that `at` + 1 is inside the data.
    auto word = [b](qint64 at) { return static_cast<qint64>(b[at]) * 256 + b[at + 1]; };

    // Starts behind the two-byte start marker and stops before the two-byte end marker; `p` stands
    // on a segment's first byte.
    qint64 p = 2;
    while (p < S - 2) {
        if (p + 3 >= S) return damaged();
        const quint8 hi = b[p];
        const quint8 lo = b[p + 1];
        qint64 L = word(p + 2);
        if (hi == 0xFF && lo == 0xFF) {
            // Fill bytes: the segment behind them is passed over by its length.
            while (p + 1 < S && b[p + 1] == 0xFF)
                ++p;
            if (p + 3 >= S) return damaged();
            L = word(p + 2);
        } else if (hi == 0xFF && lo == 0xE0) {
            if (p + 11 >= S) return damaged();
            // Behind marker (2 bytes), length (2), identifier (5) and version (2) comes the
            // density unit, at offset 11.
            switch (b[p + 11]) {
            case 0:
                img.DensityUnits = QStringLiteral("Dots");
                break;
            case 1:
                img.DensityUnits = QStringLiteral("Dots/inch (DPI)");
                break;
            case 2:
                img.DensityUnits = QStringLiteral("Dots/cm");
                break;
            default:
                r.refusal = JpegRefusal::BadResolution;
                r.badDensity = b[p + 11];
                return r;
            }
        } else if (hi == 0xFF && IsFrameHeader(lo)) {
            if (p + 9 >= S) return damaged();
            // Offset 4 holds the sample precision; height, width and the number of components
            // follow it.
            img.Height = word(p + 5);
            img.Width = word(p + 7);
            const int n = b[p + 9];
            if (n == 1)
                img.ColorSpace = QStringLiteral("DeviceGray");
            else if (n == 3)
                img.ColorSpace = QStringLiteral("DeviceRGB");
            else if (n == 4)
                img.ColorSpace = QStringLiteral("DeviceCMYK");
            else {
                // Leaves ColorSpace unset, so a file whose only frame header has, say, 2
                // components is refused by the test after the loop.
                img.BitsPerComponent = 8 * n;
                haveBits = true;
            }
            haveFrame = true;
        } else if (hi == 0xFF && lo == 0xDA) {
            // Start of scan: the compressed data follow, which hold no more segments to read.
            break;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. At least 2 is added, so the loop ends.
        p = p + L + 2;
    }
    if (!haveBits) img.BitsPerComponent = 8;
    if (!haveFrame || img.Width <= 0 || img.Height <= 0 || img.ColorSpace.isEmpty()) return damaged();
    // Set only on success, so a refused result carries no file data.
    img.Data = bytes;
    return r;
}

JpegReadResult ReadJpegFile(const QString& fileName) {
    JpegReadResult r;
    r.refusal = CheckJpegName(fileName);
    if (r.refusal != JpegRefusal::None) return r;
    QFile f;
    QString why;
    // The size is tested before reading, so a file that is too short is never loaded; one that
    // cannot be opened gets the same refusal.
    if (!os::OpenForReading(f, fileName, &why) || f.size() < kMinimumSize) {
        r.refusal = JpegRefusal::NonJpeg;
        return r;
    }
    return ParseJpeg(f.readAll());
}

QString JpegRefusalTopic(JpegRefusal refusal) {
    return refusal == JpegRefusal::NoExtension || refusal == JpegRefusal::NotSupported
               ? QStringLiteral("Image File - ")
               : QStringLiteral("File Image - ");
}

QString JpegRefusalText(const JpegReadResult& r, const QString& fileName) {
    switch (r.refusal) {
    case JpegRefusal::None:
        return {};
    case JpegRefusal::NoExtension:
        return QStringLiteral("File ") + fileName + QStringLiteral(" does not have an extension") + kCrLf +
               QStringLiteral("Invalid filename specified.");
    case JpegRefusal::NotSupported:
        return QStringLiteral("Image format not supported.") + kCrLf +
               QStringLiteral("Only JPEG images are supported.") + kCrLf +
               QStringLiteral("Impossible to include image in PDF file.");
    case JpegRefusal::NonJpeg:
        return QStringLiteral("File Image is non JPEG") + kCrLf +
               QStringLiteral("Cannot add image to PDF file.");
    case JpegRefusal::BadResolution:
        // badDensity is filled in by ParseJpeg for this refusal alone.
        return QStringLiteral("Invalid image resolution") + QString::number(r.badDensity) +
               QStringLiteral("Valid resolution is: 0, 1, 2.") + kCrLf +
               QStringLiteral("Cannot add image to PDF file.");
    // Both share the text after the switch.
    case JpegRefusal::BadMarker:
    case JpegRefusal::Damaged:
        break;
    }
    return QStringLiteral("Invalid JPEG marker") + kCrLf + QStringLiteral("Cannot add iamge to PDF file.");
}

} // namespace pdf
