/*
 * Replays the operations recorded for a page on a QPainter, turning centimetres into device units
 * by the resolution the device reports. RenderPage does the drawing; RenderPageImage gives it an
 * image, PrintPages a printer, and WritePdf goes through PrintPages with a printer that writes a
 * file. SetUpPrinter has to come before PrintPages, which itself sets only the orientation. Pages
 * count from 0 in the rendering calls and from 1 in PrintPages.
 */
#include "platform/print/PageRenderer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace print {

namespace {

constexpr double kHairlinePoints = 0.25; // what a rule of width 0 or less is drawn with

struct DeviceScale {
    double x, y; // device units per centimetre
    double dpi;
};

DeviceScale ScaleOf(const QPainter& painter) {
    const QPaintDevice* d = painter.device();
    return {d->logicalDpiX() / 2.54, d->logicalDpiY() / 2.54, static_cast<double>(d->logicalDpiX())};
}

// y is the top of the line; x is the left end, the centre or the right end as align says. The width is
// measured on the device that draws, so a right-aligned text ends exactly at x there.
void DrawText(QPainter& painter, double x, double y, int align, const QString& text) {
    const QFontMetricsF fm(painter.font(), painter.device());
    const double w = fm.horizontalAdvance(text);
    if (align == kAlignRight)
        x -= w;
    else if (align == kAlignCentre)
        x -= w / 2;
    // drawText takes the baseline, so the ascent is added to bring the top of the line to y.
    painter.drawText(QPointF(x, y + fm.ascent()), text);
}

QPageLayout::Orientation OrientationOf(const PrintPage& page) {
    return page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// An index out of range draws nothing. Operations run in recorded order because a font holds until
// the next one; startFont lets a page be drawn without those before it.
void RenderPage(QPainter& painter, const PrintDocument& doc, int index) {
    if (index < 0 || index >= doc.PageCount()) return;
    const PrintPage& page = doc.Pages()[index];
    const DeviceScale s = ScaleOf(painter);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::black);
    painter.setFont(page.startFont.ToQFont());
    for (const PrintOp& op : page.ops) {
        if (auto* f = std::get_if<FontOp>(&op)) {
            painter.setFont(f->font->ToQFont());
        } else if (auto* t = std::get_if<TextOp>(&op)) {
            DrawText(painter, t->x * s.x, t->y * s.y, t->align, doc.Text(*t));
        } else if (auto* ref = std::get_if<WrapTextRef>(&op)) {
            // The lines were broken when the text was recorded: with y 2 and pitch 0.5 the third
            // stands at 3 cm.
            const WrapTextOp& w = **ref;
            for (int i = 0; i < w.lines.size(); ++i)
                DrawText(painter, w.x1 * s.x, (w.y + i * w.pitch) * s.y, kAlignLeft, w.lines[i]);
        } else if (auto* line = std::get_if<LineRef>(&op)) {
            const LineOp* l = &**line;
            const double points = l->width > 0 ? l->width : kHairlinePoints;
            // Widths are in points, 72 to the inch: a hairline at 600 dpi is 0.25 / 72 * 600,
            // about 2.1 units.
            QPen pen(Qt::black, points / 72.0 * s.dpi);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(l->x1 * s.x, l->y1 * s.y), QPointF(l->x2 * s.x, l->y2 * s.y));
            // Texts are drawn with the pen too, so the rule's pen must not stay.
            painter.setPen(Qt::black);
        } else if (auto* picture = std::get_if<PictureRef>(&op)) {
            const PictureOp* p = &**picture;
            if (const QImage* image = doc.Picture(p->id)) {
                // Corners may come in either order; normalized() swaps them so that width and
                // height are not negative.
                const QRectF target =
                    QRectF(QPointF(p->x1 * s.x, p->y1 * s.y), QPointF(p->x2 * s.x, p->y2 * s.y)).normalized();
                painter.drawImage(target, *image);
            }
        }
    }
    painter.restore();
}

QImage RenderPageImage(const PrintDocument& doc, int index, double dpi) {
    if (index < 0 || index >= doc.PageCount()) return {};
    const PrintPage& page = doc.Pages()[index];
    const QSize size(qRound(page.WidthCm() / 2.54 * dpi), qRound(page.HeightCm() / 2.54 * dpi));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // ScaleOf and the font sizes read the resolution back from the image, so it is set before the
    // painter starts. 96 dpi gives 3780 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, doc, index);
    return image;
}

void SetUpPrinter(QPrinter& printer, const PrintDocument& doc) {
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(OrientationOf(doc.Pages().front()));
    printer.setDocName(doc.Title());
}

bool PrintPages(QPrinter& printer, const PrintDocument& doc, int fromPage, int toPage) {
    // Of 5 pages, 0 and 0 print 1 to 5, 4 and 9 print 4 to 5, and 7 and 0 print nothing and return
    // false.
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? qMin(toPage, doc.PageCount()) : doc.PageCount();
    if (first > last) return false;
    printer.setPageOrientation(OrientationOf(doc.Pages()[first - 1]));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int n = first; n <= last; ++n) {
        if (n > first) {
            // A new orientation takes effect with the next page, so it is set before newPage, and
            // for the first page before begin.
            printer.setPageOrientation(OrientationOf(doc.Pages()[n - 1]));
            printer.newPage();
        }
        RenderPage(painter, doc, n - 1);
    }
    return painter.end();
}

bool WritePdf(const PrintDocument& doc, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(path);
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetUpPrinter(printer, doc);
    return PrintPages(printer, doc);
}

} // namespace print
