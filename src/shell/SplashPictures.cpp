/*
 * Paints the program's banner, logo and icon with QPainter at whatever size the caller asks for.
 * Each picture starts from a transparent pixmap. The banner works out its measures as fractions of
 * the size, while the logo and the icon draw on a fixed grid that is scaled to fit. The banner and
 * the icon share the tape strip.
 */
#include "shell/SplashPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kDeepBlue(0, 0, 192);
const QColor kNavy(10, 25, 90);
const QColor kSplashAmber(240, 170, 30);

// The transparent fill matters where a drawing leaves pixels untouched, such as outside the icon's
// rounded corners.
QPixmap Blank(const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// A tape measure's strip along the rectangle: amber with a tick every `step`, longer every fifth.
void DrawTape(QPainter& p, const QRectF& r, double step) {
    p.fillRect(r, kSplashAmber);
    p.setPen(QPen(kNavy, 1));
    int n = 0;
    // The first tick is one step in from the left edge and has n = 0, so n % 5 == 4 picks the
    // fifth, tenth and so on. On a strip 5 high, long ticks are 3.5 and short ones 1.75. The step
    // must be above 0 or the loop does not end.
    for (double x = r.left() + step; x < r.right(); x += step, ++n) {
        const double len = (n % 5 == 4) ? r.height() * 0.7 : r.height() * 0.35;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.top() + len));
    }
}

} // namespace

QPixmap DrawBanner(const QSize& size) {
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, size.width(), size.height());
    // The tape takes the bottom 22 percent, and the gradient and the name share the rest. At 400 x
    // 100 the tape is 22 high with a tick every 8 pixels, and the name is 50 pixels high, starting
    // 24 from the left.
    const double tapeHeight = size.height() * 0.22;
    QLinearGradient sky(all.topLeft(), all.topRight());
    sky.setColorAt(0, kNavy);
    sky.setColorAt(1, kDeepBlue.lighter(160));
    p.fillRect(all.adjusted(0, 0, 0, -tapeHeight), sky);
    DrawTape(p, QRectF(0, size.height() - tapeHeight, size.width(), tapeHeight), size.width() / 50.0);

    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // The floor of 8 keeps the size valid and the name visible in very low banners: a height of 10
    // would otherwise give 5.
    f.setPixelSize(qMax(8, int(size.height() * 0.5)));
    f.setLetterSpacing(QFont::PercentageSpacing, 125);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(all.adjusted(size.width() * 0.06, 0, 0, -tapeHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DUNVARY"));
    return pm;
}

// Width and height are scaled separately, so a size that is not in the ratio 5 to 4 stretches the
// picture.
QPixmap DrawLogo(const QSize& size) {
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 150 x 120 grid and scaled to the size asked for.
    p.scale(size.width() / 150.0, size.height() / 120.0);

    // Squared paper behind the drawing.
    p.fillRect(QRectF(4, 4, 142, 112), QColor(235, 242, 255));
    p.setPen(QPen(QColor(190, 205, 240), 0.6));
    for (int x = 14; x < 146; x += 10)
        p.drawLine(x, 4, x, 116);
    for (int y = 14; y < 116; y += 10)
        p.drawLine(4, y, 146, y);

    // The building outline being measured.
    QPainterPath house;
    house.moveTo(30, 82);
    house.lineTo(30, 46);
    house.lineTo(75, 18);
    house.lineTo(120, 46);
    house.lineTo(120, 82);
    house.closeSubpath();
    p.setPen(QPen(kDeepBlue, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(house);
    p.setBrush(kSplashAmber);
    p.setPen(QPen(kDeepBlue, 2));
    // The door is centred on x = 75, under the roof's peak, and ends at 82, on the base of the
    // walls.
    p.drawRect(QRectF(66, 58, 18, 24));

    // Its dimension line, with arrow heads and end ticks.
    p.setPen(QPen(kNavy, 2));
    // The end ticks stand at x = 30 and 120, the same as the walls, so the dimension line spans
    // exactly the building's width. Moving the walls means moving these too.
    p.drawLine(QPointF(30, 88), QPointF(30, 104));
    p.drawLine(QPointF(120, 88), QPointF(120, 104));
    p.drawLine(QPointF(32, 98), QPointF(118, 98));
    p.setBrush(kNavy);
    p.drawPolygon(QPolygonF({QPointF(32, 98), QPointF(40, 94), QPointF(40, 102)}));
    p.drawPolygon(QPolygonF({QPointF(118, 98), QPointF(110, 94), QPointF(110, 102)}));

    p.setPen(QPen(kDeepBlue.darker(130), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 4, 142, 112));
    return pm;
}

// Drawn on a 32 x 32 grid, so a side of 48 scales by 1.5. The letter's box ends at 23, where the
// tape begins.
QPixmap ProgramIconPixmap(int side) {
    QPixmap pm = Blank(QSize(side, side));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kDeepBlue);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    DrawTape(p, QRectF(3, 23, 26, 5), 2.6);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(19);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 0, 30, 23), Qt::AlignCenter, QStringLiteral("D"));
    return pm;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 32, 48})
        icon.addPixmap(ProgramIconPixmap(side));
    return icon;
}
