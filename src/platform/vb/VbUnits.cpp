// Screen units and colour longs.
#include "platform/vb/Vb.h"

namespace vb {

int TwipsToPixels(int twips) {
    // Divided as a double, so that qRound gives the nearest pixel; whole-number division would cut
    // the fraction off.
    return qRound(twips / static_cast<double>(kTwipsPerPixel));
}
int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Red is in the lowest byte, so 255 is pure red; the top byte is ignored.
QColor ColorFromLong(qint32 rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
qint32 LongFromColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace vb
