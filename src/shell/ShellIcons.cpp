/*
 * Draws the toolbar icons from vector code instead of image files. A key selects a small drawing
 * routine from one table, and that routine is run once for each of four pixel sizes, each time on
 * a fresh transparent pixmap. The results are gathered into one icon. Routines paint in a square
 * of 24 units whatever the target size, because the painter is scaled before they run. The helpers
 * leave their pen, brush or font set on the painter, so the order of calls inside a routine
 * matters.
 */
#include "shell/ShellIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

const QColor kInk(0x2c, 0x3e, 0x50);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kBlue(0x2e, 0x86, 0xc1);
const QColor kRed(0xc0, 0x39, 0x2b);
const QColor kGreen(0x27, 0xae, 0x60);
const QColor kAmber(0xd4, 0xa0, 0x17);

using Draw = std::function<void(QPainter&)>;

// The pen is returned by value, so a caller can restyle it, for instance with Qt::DashLine,
// without affecting other strokes. The width is in grid units and scales with the icon: 1.5 comes
// out as 1 pixel at size 16 and 3 pixels at size 48.
QPen Ink(qreal width = 1.5, const QColor& c = kInk) {
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sheet of paper with a folded corner, inside (x, y, w, h).
void Page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    // The outline cuts off the top right corner by 5 units each way, so w and h must both be
    // larger than 5. The two lines drawn after it add the flap. The paper fill lets a second sheet
    // hide part of the first, as "copy" needs, and it stays set as the brush on return.
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 5, y);
    path.lineTo(x + w, y + 5);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(Ink());
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(x + w - 5, y), QPointF(x + w - 5, y + 5));
    p.drawLine(QPointF(x + w - 5, y + 5), QPointF(x + w, y + 5));
}

// Line i lies at y + i * step. With y = 8, count = 4 and the default step, as in "tOpenBill", the
// lines fall at 8, 11.5, 15 and 18.5, inside a page that ends at 22. With a count of 1 the step
// has no effect, and callers pass 0 just to reach the colour argument.
void Lines(QPainter& p, qreal x, qreal y, qreal w, int count, qreal step = 3.5, const QColor& c = kBlue) {
    p.setPen(Ink(1.2, c));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(Ink(2, c));
    p.drawLine(from, to);
    // The shaft is taken backwards, from the tip, because setLength and setAngle keep a line's
    // first point and move its second. Both barbs therefore start at the tip. For an arrow
    // pointing straight up the shaft's angle is 270 degrees, and the barbs lie at 305 and 235.
    const QLineF shaft(to, from);
    QLineF a = shaft;
    a.setLength(4.5);
    a.setAngle(shaft.angle() + 35);
    QLineF b = shaft;
    b.setLength(4.5);
    b.setAngle(shaft.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// r is half the width of the cross: centre (12, 12) with r = 7 spans 5 to 19 on both axes, and the
// round caps add a little more.
void Cross(QPainter& p, QPointF c, qreal r, const QColor& colour) {
    p.setPen(Ink(2.5, colour));
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

// pixelSize is also in grid units, since the painter's scale applies to text: 10 is drawn 20
// pixels high in the 48-pixel icon. The font and the pen stay set on the painter afterwards.
void Glyph(QPainter& p, const QRectF& r, const QString& text, const QColor& c, int pixelSize,
           bool bold = true) {
    QFont f = p.font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// The table is built on the first call and kept for the rest of the run, so callers get a
// reference and nothing is copied. Keys are matched exactly, including case: "tInfo" is found and
// "tinfo" is not.
const QHash<QString, Draw>& Drawings() {
    static const QHash<QString, Draw> drawings = {
        {"tOpenBill",
         [](QPainter& p) {
             Page(p, 4, 2, 16, 20);
             Lines(p, 7, 8, 10, 4);
         }},
        {"tOpenDescLibrary",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kBlue);
             p.drawRect(QRectF(3, 4, 5, 17));
             p.setBrush(kGreen);
             p.drawRect(QRectF(9, 4, 5, 17));
             p.setBrush(kAmber);
             // Moving the origin to the third book's top left corner makes the rotation lean the
             // book about that corner instead of about the corner of the icon.
             p.save();
             p.translate(15, 5);
             p.rotate(-12);
             p.drawRect(QRectF(0, 0, 5, 17));
             p.restore();
         }},
        {"tOpenTemplate",
         [](QPainter& p) {
             Page(p, 4, 2, 16, 20);
             QPen dash = Ink(1, kBlue);
             dash.setStyle(Qt::DashLine);
             p.setPen(dash);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(7, 8, 10, 11));
             p.drawLine(QPointF(12, 8), QPointF(12, 19));
         }},
        {"tOpenResLibrary",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kAmber);
             p.drawRect(QRectF(3, 13, 8, 8));
             p.drawRect(QRectF(13, 13, 8, 8));
             p.setBrush(kBlue);
             p.drawRect(QRectF(8, 4, 8, 8));
         }},
        {"close",
         [](QPainter& p) {
             Page(p, 3, 2, 14, 18);
             Cross(p, QPointF(17, 17), 4, kRed);
         }},
        {"print",
         [](QPainter& p) {
             Page(p, 7, 2, 10, 8);
             p.setPen(Ink());
             p.setBrush(QColor(0xd5, 0xdb, 0xe1));
             p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(6, 15, 12, 7));
             Lines(p, 8, 18, 8, 2, 2.5);
             p.setBrush(kGreen);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(18.5, 12), 1.2, 1.2);
         }},
        {"spellcheck",
         [](QPainter& p) {
             Glyph(p, QRectF(0, 1, 24, 12), "abc", kInk, 10);
             p.setPen(Ink(2.5, kGreen));
             p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(10, 21), QPointF(19, 12)}));
         }},
        {"copy",
         [](QPainter& p) {
             Page(p, 3, 2, 12, 15);
             Page(p, 9, 7, 12, 15);
             Lines(p, 11, 13, 7, 3);
         }},
        {"asabove",
         [](QPainter& p) {
             Lines(p, 4, 4, 16, 1, 0, kInk);
             Arrow(p, QPointF(12, 21), QPointF(12, 8), kBlue);
         }},
        {"find",
         [](QPainter& p) {
             p.setPen(Ink(2));
             p.setBrush(QColor(0xd6, 0xea, 0xf8));
             p.drawEllipse(QPointF(10, 10), 6, 6);
             p.setPen(Ink(3.5));
             p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
         }},
        {"resort",
         [](QPainter& p) {
             Arrow(p, QPointF(8, 20), QPointF(8, 4), kBlue);
             Arrow(p, QPointF(16, 4), QPointF(16, 20), kGreen);
         }},
        {"dimensions",
         [](QPainter& p) {
             p.save();
             // With the origin at the centre of the icon, the ruler can be drawn symmetrically,
             // from -10 to 10, and turned about its own middle.
             p.translate(12, 12);
             p.rotate(-35);
             p.setPen(Ink());
             p.setBrush(kAmber);
             p.drawRect(QRectF(-10, -4, 20, 8));
             // Ticks stand at every second unit. Those divisible by 4 (-8, -4, 0, 4, 8) reach the
             // middle of the ruler and the others (-6, -2, 2, 6) go half as far. The remainder
             // test also holds for negative i, as it compares with 0 only.
             for (int i = -8; i <= 8; i += 2)
                 p.drawLine(QPointF(i, -4), QPointF(i, i % 4 == 0 ? 0 : -2));
             p.restore();
         }},
        {"tsidecast",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(QColor(0xd6, 0xea, 0xf8));
             p.drawPolygon(QPolygonF({QPointF(3, 20), QPointF(21, 20), QPointF(21, 5)}));
             p.setPen(Ink(1.5, kRed));
             p.drawLine(QPointF(15, 20), QPointF(15, 10));
         }},
        {"layout",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kPaper);
             p.drawRect(QRectF(3, 4, 18, 16));
             p.setBrush(kBlue);
             p.drawRect(QRectF(3, 4, 18, 4));
             p.drawLine(QPointF(9, 8), QPointF(9, 20));
             p.drawLine(QPointF(15, 8), QPointF(15, 20));
         }},
        {"update",
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(Ink(2.2, kBlue));
             p.save();
             p.translate(12, 12);
             p.rotate(-45);
             // Two links of a chain, overlapping between -1 and 1. The corner radius of 3.5 is
             // half the height of 7, which makes the ends full half circles.
             p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
             p.setPen(Ink(2.2, kGreen));
             p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
             p.restore();
         }},
        {"codeinsert",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
             Glyph(p, QRectF(2, 6, 20, 12), "1.2", kBlue, 9);
         }},
        {"valuation",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kAmber);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             Glyph(p, QRectF(3, 3, 18, 18), QString(QChar(0x00A3)), kInk, 13);
         }},
        {"undo",
         [](QPainter& p) {
             p.setPen(Ink(2.2, kBlue));
             p.setBrush(Qt::NoBrush);
             QPainterPath path;
             path.moveTo(6, 9);
             path.lineTo(15, 9);
             path.cubicTo(22, 9, 22, 20, 15, 20);
             path.lineTo(9, 20);
             p.drawPath(path);
             Arrow(p, QPointF(10, 9), QPointF(4, 9), kBlue);
         }},
        {"delete", [](QPainter& p) { Cross(p, QPointF(12, 12), 7, kRed); }},
        {"fullscreen",
         [](QPainter& p) {
             p.setPen(Ink(2.2));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(3, 3), QPointF(9, 3)}));
             p.drawPolyline(QPolygonF({QPointF(15, 3), QPointF(21, 3), QPointF(21, 9)}));
             p.drawPolyline(QPolygonF({QPointF(21, 15), QPointF(21, 21), QPointF(15, 21)}));
             p.drawPolyline(QPolygonF({QPointF(9, 21), QPointF(3, 21), QPointF(3, 15)}));
             p.setPen(Ink(1, kBlue));
             p.setBrush(QColor(0xd6, 0xea, 0xf8));
             p.drawRect(QRectF(7, 7, 10, 10));
         }},
        {"filter",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(14, 12), QPointF(14, 20),
                                      QPointF(10, 18), QPointF(10, 12)}));
         }},
        {"buildrate",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kGreen);
             p.drawRect(QRectF(3, 14, 5, 7));
             p.setBrush(kAmber);
             p.drawRect(QRectF(10, 9, 5, 12));
             p.setBrush(kBlue);
             p.drawRect(QRectF(17, 3, 5, 18));
         }},
        {"resanalysis",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.setBrush(kAmber);
             // Qt measures pie angles in sixteenths of a degree, from three o'clock, with negative
             // spans running clockwise. This slice goes from 90 down to -30 and the next from -30
             // down to -110. The remaining 160 degrees show the blue disc underneath, so the disc
             // must be drawn first.
             p.drawPie(QRectF(3, 3, 18, 18), 90 * 16, -120 * 16);
             p.setBrush(kGreen);
             p.drawPie(QRectF(3, 3, 18, 18), -30 * 16, -80 * 16);
         }},
        {"tInfo",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             Glyph(p, QRectF(3, 3, 18, 18), "i", kPaper, 14);
         }},
        {"tAsEntered",
         [](QPainter& p) {
             for (int i = 0; i < 3; ++i) {
                 // Row i has its digit in a box 7 high starting at 2 + 7i, whose middle is 5.5 +
                 // 7i, the height at which the line beside it is drawn.
                 Glyph(p, QRectF(1, 2 + i * 7, 7, 7), QString::number(i + 1), kBlue, 7);
                 Lines(p, 9, 5.5 + i * 7, 12, 1, 0, kInk);
             }
         }},
        {"tidy",
         [](QPainter& p) {
             p.setPen(Ink(2, kBlue));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(3, 5), QPointF(11, 12));
             p.drawLine(QPointF(3, 19), QPointF(11, 12));
             Arrow(p, QPointF(11, 12), QPointF(21, 12), kGreen);
         }},
        {"InsertPageBreak",
         [](QPainter& p) {
             Page(p, 4, 2, 16, 20);
             QPen dash = Ink(1.5, kRed);
             dash.setStyle(Qt::DashLine);
             p.setPen(dash);
             p.drawLine(QPointF(2, 12), QPointF(22, 12));
         }},
        {"calculatecostplan",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(QColor(0xd5, 0xdb, 0xe1));
             p.drawRoundedRect(QRectF(5, 2, 14, 20), 2, 2);
             p.setBrush(kGreen);
             p.drawRect(QRectF(7, 4, 10, 5));
             p.setBrush(kPaper);
             // The keys are 2.5 wide with gaps of 1. Columns start at 7, 10.5 and 14, and the last
             // ends at 16.5, within the body that ends at 19.
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     p.drawRect(QRectF(7 + c * 3.5, 11 + r * 3.5, 2.5, 2.5));
         }},
        {"marked",
         [](QPainter& p) {
             p.setPen(Ink(2));
             p.drawLine(QPointF(5, 3), QPointF(5, 22));
             p.setPen(Ink());
             p.setBrush(kRed);
             p.drawPolygon(QPolygonF({QPointF(5, 4), QPointF(19, 7), QPointF(5, 12)}));
         }},
        {"mmhw",
         [](QPainter& p) {
             p.setPen(Ink());
             p.setBrush(QColor(0x7f, 0x8c, 0x8d));
             p.drawPolygon(QPolygonF({QPointF(9, 2), QPointF(15, 2), QPointF(22, 22), QPointF(2, 22)}));
             QPen dash = Ink(1.5, kAmber);
             dash.setStyle(Qt::DashLine);
             p.setPen(dash);
             p.drawLine(QPointF(12, 4), QPointF(12, 21));
         }},
    };
    return drawings;
}

// Each call makes its own painter, so no pen, brush or transform carries over from one drawing to
// the next. The fill is needed because a new QPixmap starts with undefined contents.
QPixmap Render(const Draw& draw, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Must come before draw(p), which works in units of a 24 x 24 square: the factor is 2 at size
    // 48 and about 0.67 at size 16.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pixmap;
}

} // namespace

QIcon ShellIcon(const QString& key) {
    const auto& drawings = Drawings();
    const auto it = drawings.find(key);
    if (it == drawings.end()) return {};
    QIcon icon;
    // Drawing each size separately keeps strokes and text sharp, where a single pixmap would have
    // to be rescaled by QIcon.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Render(it.value(), size));
    return icon;
}
