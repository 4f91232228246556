// The JPEG reader on random, truncated and mutated bytes: it refuses or reads, and never reads outside the
// bytes it was given (run under the sanitizers with DV_SANITIZE=ON).

#include "pdf/JpegReader.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray SeedJpeg(bool progressive) {
    QImage img(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", progressive ? 50 : 90);
    return bytes;
}

// Copies `bytes` into a buffer of exactly its size, so that the sanitizer sees any read past the end.
pdf::JpegReadResult ParseExact(const QByteArray& bytes) {
    QByteArray exact(bytes.constData(), bytes.size());
    exact.squeeze();
    return pdf::ParseJpeg(exact);
}

void CheckResult(const pdf::JpegReadResult& r, const QByteArray& input) {
    if (r.refusal == pdf::JpegRefusal::None) {
        EXPECT_GT(r.image.Width, 0);
        EXPECT_GT(r.image.Height, 0);
        EXPECT_FALSE(r.image.ColorSpace.isEmpty());
        EXPECT_EQ(r.image.Data.size(), input.size());
    }
}

} // namespace

TEST(JpegFuzz, RandomBytesWithJpegEnds) {
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        const int size = 250 + static_cast<int>(rng.bounded(600));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(rng.bounded(256));
        bytes[0] = char(0xFF);
        bytes[1] = char(0xD8);
        bytes[size - 2] = char(0xFF);
        bytes[size - 1] = char(0xD9);
        // Marker-rich data reach the frame, fill and APP0 branches often.
        for (int i = 2; i + 1 < size - 2; i += 1 + static_cast<int>(rng.bounded(8)))
            if (rng.bounded(3) == 0) {
                bytes[i] = char(0xFF);
                static const quint8 markers[] = {0xC0, 0xC2, 0xC4, 0xDA, 0xE0, 0xFF, 0xFE, 0xDB};
                bytes[i + 1] = static_cast<char>(markers[rng.bounded(8)]);
            }
        CheckResult(ParseExact(bytes), bytes);
    }
}

TEST(JpegFuzz, TruncatedAndMutatedPictures) {
    QRandomGenerator rng(7);
    for (bool progressive : {false, true}) {
        const QByteArray seed = SeedJpeg(progressive);
        ASSERT_EQ(pdf::ParseJpeg(seed).refusal, pdf::JpegRefusal::None);
        for (int cut = 0; cut <= seed.size(); cut += 7) {
            QByteArray part = seed.left(cut);
            CheckResult(ParseExact(part), part);
            if (part.size() >= 4) { // cut short but given back its end marker
                part[part.size() - 2] = char(0xFF);
                part[part.size() - 1] = char(0xD9);
                CheckResult(ParseExact(part), part);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes = seed;
            const int flips = 1 + static_cast<int>(rng.bounded(6));
            for (int f = 0; f < flips; ++f)
                bytes[static_cast<int>(rng.bounded(qMin<qsizetype>(bytes.size(), 700)))] =
                    static_cast<char>(rng.bounded(256));
            CheckResult(ParseExact(bytes), bytes);
        }
    }
}
