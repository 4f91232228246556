// korPDF: colours, lines and shapes, JPEG images.

#include "pdf/korPDF.h"

#include "pdf/PdfFormat.h"
#include "pdf/PdfShell.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

using pdf::AppendPdfNumber;
using pdf::Num;
using pdf::RoundEven;

namespace {

// Red, green and blue of a colour number (red in the lowest byte).
void SplitColor(qint64 value, int& red, int& green, int& blue) {
    // Peels off the highest byte first; whole division drops the lower ones. 16711680 / 65536 is
    // 255, so blue is 255 and green and red are 0, while the number 255 is pure red. The value
    // must lie in 0 to 16777215, which ColorOperator checks before the call.
    blue = static_cast<int>(value / 65536);
    green = static_cast<int>((value - blue * 65536LL) / 256);
    red = static_cast<int>(value - blue * 65536LL - green * 256LL);
}

// The suffix brings its own leading space and the operator, so " rg" makes a fill colour and " RG"
// a stroke colour. PDF wants components from 0 to 1, hence the division: 128 becomes about 0.502.
QByteArray MakeColorOperator(int red, int green, int blue, const QByteArray& suffix) {
    QByteArray op;
    AppendPdfNumber(op, red / 255.0, 3);
    op += ' ';
    AppendPdfNumber(op, green / 255.0, 3);
    op += ' ';
    AppendPdfNumber(op, blue / 255.0, 3);
    return op + suffix;
}

// A signed text such as "+5" has two characters and would pass toInt, so signs are ruled out
// separately.
bool HexByte(const QString& two, int& out) {
    bool ok = false;
    out = two.toInt(&ok, 16);
    return ok && two.size() == 2 && !two.contains(QLatin1Char('+')) && !two.contains(QLatin1Char('-'));
}

} // namespace

// ---------------------------------------------------------------- colours

// The operator text of a colour given as a number, a "#RRGGBB" text or a list of three. False when the
// value cannot be read (a number out of range, bad hexadecimal digits, a short list): the colour then stays
// as it was.
bool korPDF::ColorOperator(const QVariant& gColor, const QByteArray& suffix, QByteArray& op,
                           const QString& topic, const QString& refusedText, const QString& fallbackText) {
    // op is written only on the paths that return true. The setters below rely on this: they take
    // over op only after a true result and otherwise keep their earlier colour.
    int red = 0, green = 0, blue = 0;
    const int type = gColor.typeId();
    if (type == QMetaType::QVariantList) {
        const QVariantList items = gColor.toList();
        // Items past the third are ignored.
        if (items.size() < 3) return false;
        red = static_cast<int>(RoundEven(items[0].toDouble()));
        green = static_cast<int>(RoundEven(items[1].toDouble()));
        blue = static_cast<int>(RoundEven(items[2].toDouble()));
    } else if (type == QMetaType::QString) {
        const QString text = gColor.toString();
        // Unlike bad digits, a text without '#' is answered with a message and black, and counts
        // as success, so the setter does change its colour.
        if (!text.startsWith(QLatin1Char('#'))) {
            pdf::ShowMessage(refusedText + text + QStringLiteral(".\r\n") + fallbackText, topic);
            op = MakeColorOperator(0, 0, 0, suffix);
            return true;
        }
        // The zeros ensure that there are six characters to cut. "#1A2B3C" gives "1A2B3C"; a short
        // "#FF" gives "000#FF", whose '#' then fails in HexByte, so short forms are refused rather
        // than filled up.
        const QString six = (QStringLiteral("000000") + text).right(6);
        if (!HexByte(six.mid(0, 2), red) || !HexByte(six.mid(2, 2), green) || !HexByte(six.mid(4, 2), blue))
            return false;
    } else {
        // An unset value means black, and a fraction is cut down, so 255.7 counts as 255.
        const double v = gColor.isValid() ? std::floor(gColor.toDouble()) : 0;
        // The range test is written as a negation so that a NaN, for which both comparisons are
        // false, is refused as well.
        if (!(v >= 0 && v <= 16777215)) return false;
        SplitColor(static_cast<qint64>(v), red, green, blue);
    }
    op = MakeColorOperator(red, green, blue, suffix);
    return true;
}

// PDF paints text with the fill colour, hence rg. Nothing goes to the page here: the operator is
// kept in TextColorOp, apart from FillColorOp, and PDFTextOut and the cell lines write it inside
// their own q and Q.
void korPDF::PDFSetTextColor(const QVariant& gColor) {
    QByteArray op;
    if (ColorOperator(gColor, " rg", op, QStringLiteral("Text Color "),
                      QStringLiteral("Invalid HTMl color set"), QStringLiteral("Set color to  black.")))
        TextColorOp = op;
}

void korPDF::PDFSetLineColor(const QVariant& gColor) {
    QByteArray op;
    if (ColorOperator(gColor, " RG", op, QStringLiteral("Line Color - "),
                      QStringLiteral("Invalid line color set "),
                      QStringLiteral("Setting line color to black.")))
        LineColorOp = op;
}

// Also an rg operator, but for shapes and cell boxes. Drawing a horizontal or vertical line later
// replaces it through LineFillFromStroke.
void korPDF::PDFSetDrawColor(const QVariant& gColor) {
    QByteArray op;
    if (ColorOperator(gColor, " rg", op, QStringLiteral("Draw Color - "),
                      QStringLiteral("Invalid Draw Color set "), QStringLiteral("Using black.")))
        FillColorOp = op;
}

// ---------------------------------------------------------------- line settings

void korPDF::PDFSetLineStyle(int pLineStyle) {
    // Lengths of dashes and gaps in turn, in user units. The empty first entry only keeps the
    // index equal to the style number, as style 0 returns before the table is read.
    static const QVector<QVector<double>> styles = {{}, {16, 8}, {8, 7, 2, 7}, {8, 4, 2, 4, 2, 4}};
    if (pLineStyle < 0 || pLineStyle > 3) {
        Message(QStringLiteral("Line style set incorrectly : ") + QString::number(pLineStyle) +
                    QStringLiteral(".\r\nLine style set to solid."),
                QStringLiteral("Line Style - "));
        pLineStyle = 0;
    }
    if (pLineStyle == 0) {
        LineStyleOp = "[] 0 d";
        return;
    }
    // Each length is scaled and cut to a whole number. With a ScaleFactor of 2, style 1 becomes
    // "[32 16 ] 0 d".
    QByteArray op = "[";
    for (double n : styles[pLineStyle])
        op += Num(static_cast<qint64>(std::floor(n * ScaleFactor))) + " ";
    LineStyleOp = op + "] 0 d";
}

void korPDF::PDFSetDrawMode(int pDrawMode) {
    // The mode is kept as text: empty for outline only, "D" for fill only, "DB" for both.
    // AppendDrawModeColors and the shapes compare with exactly these texts, and whatever else they
    // find is treated as outline.
    switch (pDrawMode) {
    case 0:
        DrawMode.clear();
        return;
    case 1:
        DrawMode = "D";
        return;
    case 2:
        DrawMode = "DB";
        return;
    default:
        Message(QStringLiteral("Draw Mode set incorrectly : ") + QString::number(pDrawMode) +
                    QStringLiteral(".\r\nDraw mode set to normal"),
                QStringLiteral("Object Rectangle - "));
        DrawMode.clear();
    }
}

// Writes just the colours that the shape's painting operator will use, so it must be called before
// the shape's path is begun.
void korPDF::AppendDrawModeColors() {
    if (DrawMode == "D") {
        AppendLine(FillColorOp);
    } else if (DrawMode == "DB") {
        AppendLine(FillColorOp);
        AppendLine(LineColorOp);
    } else {
        AppendLine(LineColorOp);
    }
}

// PDF measures y upwards from the bottom of the page, callers measure it downwards from the top.
// With a page height of 842 and a ScaleFactor of 2, y = 100 becomes 842 - 200 = 642.
QByteArray korPDF::Point(double x, double y) const {
    QByteArray p;
    AppendPdfNumber(p, x * ScaleFactor);
    p += ' ';
    AppendPdfNumber(p, PageHeightNow() - y * ScaleFactor);
    return p;
}

void korPDF::WriteMoveTo(double x, double y) {
    AppendNumber(x * ScaleFactor);
    PageContent += ' ';
    AppendNumber(PageHeightNow() - y * ScaleFactor);
    PageContent += " m\r\n";
}

void korPDF::WriteLineTo(double x, double y) {
    AppendNumber(x * ScaleFactor);
    PageContent += ' ';
    AppendNumber(PageHeightNow() - y * ScaleFactor);
    PageContent += " l\r\n";
}

// ---------------------------------------------------------------- lines

void korPDF::StraightLine(const char* kind, double x1, double y1, double x2, double y2) {
    const double k = ScaleFactor;
    const double H = PageHeightNow();
    // The whole line goes through this buffer, and nothing is appended to PageContent directly
    // until Flush.
    pdf::ContentBuffer out(PageContent);
    out.Add("%DEBUT_").Add(kind).Line("/%");
    out.Line(LineStyleOp);
    out.Number(x1 * k).Add(' ').Number(H - y1 * k).Line(" m");
    out.Number(x2 * k).Add(' ').Number(H - y2 * k).Line(" l");
    out.Line(LineColorOp);
    out.Number(LineWidth * k).Add(" w S\r\n%FIN_").Add(kind).Line("/%");
    out.Flush();
}

void korPDF::PDFDrawLine(double x1, double y1, double x2, double y2) {
    StraightLine("LN", x1, y1, x2, y2);
    // The position left behind is the rightmost x and the lowest y, not the end point: a line from
    // (50, 80) to (10, 20) leaves (50, 80).
    CurrentX = qMax(x1, x2);
    CurrentY = qMax(y1, y2);
}

// A later filled shape takes the colour of the last horizontal or vertical line.
void korPDF::LineFillFromStroke() {
    // Only the operator's letters change: "0 0 1 RG" becomes "0 0 1 rg", and a grey "0.5 G"
    // becomes "0.5 g". Without a line colour the fill colour stays as it was.
    if (LineColorOp.endsWith("RG"))
        FillColorOp = LineColorOp.chopped(2) + "rg";
    else if (!LineColorOp.isEmpty())
        FillColorOp = LineColorOp.chopped(1) + "g";
}

void korPDF::PDFDrawLineHor(double x, double y, double w) {
    LineFillFromStroke();
    StraightLine("LNH", x, y, x + w, y);
    CurrentX = x + w;
    CurrentY = y;
}

void korPDF::PDFDrawLineVer(double x, double y, double h) {
    LineFillFromStroke();
    StraightLine("LNV", x, y, x, y + h);
    CurrentX = x;
    CurrentY = y + h;
}

// ---------------------------------------------------------------- shapes

void korPDF::PDFDrawRectangle(double x, double y, double w, double h, const QString& URLLink) {
    const double k = ScaleFactor;
    AppendLine("%DEBUT_RECT/%");
    AppendDrawModeColors();
    AppendLine(LineStyleOp);
    // Point gives the top left corner, so the height is written negative to make the rectangle
    // reach down the page.
    QByteArray line = Point(x, y) + ' ';
    AppendPdfNumber(line, w * k);
    line += ' ';
    AppendPdfNumber(line, -h * k);
    line += " re ";
    // f fills, B fills and strokes, s closes the path and strokes it.
    line += DrawMode == "D" ? "f" : DrawMode == "DB" ? "B" : "s";
    AppendLine(line);
    QByteArray width;
    AppendPdfNumber(width, LineWidth * k);
    AppendLine(width + " w S");
    PDFSetTextColor(16777215);
    // PDFLink takes no size, so the label, kind and width travel in members and must be set before
    // AddObjectLink. The width stays in user units; PDFLink scales it.
    LinkLabel = QStringLiteral("LINK");
    LinkKind = QStringLiteral("RECTANGLE");
    LinkRectWidth = RoundEven(w);
    AddObjectLink(URLLink, QStringLiteral("RECTANGLE"), std::floor(x + 5), std::floor(y + h / 2));
    AppendLine("%FIN_RECT/%");
    // PDFLink clears the kind itself, but it is not called when URLLink is empty. Without this
    // line a later link would be measured as a rectangle.
    LinkKind.clear();
    CurrentX = x;
    CurrentY = y + h;
}

void korPDF::PDFDrawEllipse(double x, double y, double rx, double ry, const QString& URLLink) {
    // A zero ry asks for a circle.
    if (ry == 0) ry = rx;
    // rx and ry are full extents, not radii: x = 10 and rx = 40 give a centre at 30 and a half
    // axis of 20.
    const double a = rx / 2;
    const double b = ry / 2;
    const double cx = x + a;
    const double cy = y + b;
    // Share of the half axis at which the control points stand. A cubic curve with about 0.55
    // comes very close to a quarter of an ellipse.
    const double c = 11.0 / 20.0;
    AppendDrawModeColors();
    AppendLine(LineStyleOp);
    WriteMoveTo(x, cy);
    auto curve = [this](double x1, double y1, double x2, double y2, double x3, double y3) {
        AppendLine(Point(x1, y1) + ' ' + Point(x2, y2) + ' ' + Point(x3, y3) + " c");
    };
    // Four quarters run from the left point over the top, the right and the bottom back to the
    // left, each starting where the one before ended.
    curve(x, cy - c * b, cx - c * a, y, cx, y);
    curve(cx + c * a, y, x + rx, cy - c * b, x + rx, cy);
    curve(x + rx, cy + c * b, cx + c * a, y + ry, cx, y + ry);
    curve(cx - c * a, y + ry, x, cy + c * b, x, cy);
    QByteArray line;
    AppendPdfNumber(line, LineWidth * ScaleFactor);
    line += " w ";
    line += DrawMode == "D" ? "h f" : DrawMode == "DB" ? "B" : "s";
    AppendLine(line);
    PDFSetTextColor(16777215);
    LinkLabel = QStringLiteral("LINK");
    LinkKind = QStringLiteral("ELLIPSE");
    AddObjectLink(URLLink, QStringLiteral("ELLIPSE"), std::floor(x - rx / 2), std::floor(cy - c * b));
    LinkKind.clear();
    CurrentX = x;
    CurrentY = cy;
}

void korPDF::PDFDrawPolygon(const QVector<double>& pParam) {
    // Whole pairs only: a polygon needs at least one point, and a dangling last value is left out.
    const qsizetype n = pParam.size() / 2;
    // Returning before any output keeps an empty polygon from leaving a lone marker or colour on
    // the page.
    if (n < 1) return;
    AppendDrawModeColors();
    AppendLine("%DEBUT_POLY/%");
    AppendLine(LineStyleOp);
    WriteMoveTo(pParam[0], pParam[1]);
    // x stands at 2 * i and y at 2 * i + 1. With seven values n is 3, so index 6 is not read.
    for (qsizetype i = 1; i < n; ++i)
        WriteLineTo(pParam[2 * i], pParam[2 * i + 1]);
    // The way back to the first point is drawn explicitly because B, unlike s, does not close the
    // path; the last side would lack its stroke.
    WriteLineTo(pParam[0], pParam[1]);
    QByteArray line;
    AppendPdfNumber(line, LineWidth * ScaleFactor);
    line += " w ";
    line += DrawMode == "D" ? "h f" : DrawMode == "DB" ? "B" : "s";
    AppendLine(line);
    AppendLine("%FIN_POLY/%");
}

// ---------------------------------------------------------------- images

// Reads and checks a JPEG file, showing the refusal's message. A file placed on many pages is held in
// memory once.
bool korPDF::ReadImage(const QString& pFileName, pdf::JpegImage& out) {
    pdf::JpegReadResult r;
    // The name is checked first, and a refused name never reaches the file system or the cache.
    r.refusal = pdf::CheckJpegName(pFileName);
    if (r.refusal == pdf::JpegRefusal::None) {
        const QFileInfo fi(pFileName);
        // Size and modification time belong to the key, so a file changed on disk is read again
        // instead of being served from memory.
        const QString key = fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.size()) +
                            QLatin1Char('|') + QString::number(fi.lastModified().toMSecsSinceEpoch());
        auto it = ImageDataCache.find(key);
        if (it != ImageDataCache.end()) {
            // The cache holds only the file's bytes, so width, height and the rest are parsed anew
            // on each hit.
            r = pdf::ParseJpeg(it->second);
        } else {
            r = pdf::ReadJpegFile(pFileName);
            // Refused files are not kept; the next call reads them again and can succeed once the
            // file is in order.
            if (r.refusal == pdf::JpegRefusal::None) ImageDataCache.emplace(key, r.image.Data);
        }
    }
    if (r.refusal != pdf::JpegRefusal::None) {
        Message(pdf::JpegRefusalText(r, pFileName), pdf::JpegRefusalTopic(r.refusal));
        return false;
    }
    out = r.image;
    return true;
}

double korPDF::PDFImageWidth(const QString& pFileName) {
    pdf::JpegImage img;
    // In pixels. Zero means refused, and ReadImage has then already shown the reason.
    return ReadImage(pFileName, img) ? static_cast<double>(img.Width) : 0;
}

double korPDF::PDFImageHeight(const QString& pFileName) {
    pdf::JpegImage img;
    return ReadImage(pFileName, img) ? static_cast<double>(img.Height) : 0;
}

void korPDF::PDFImage(const QString& pFileName, double x, double y, double w, double h,
                      const QString& URLLink) {
    pdf::JpegImage img;
    if (!ReadImage(pFileName, img)) return;
    const double k = ScaleFactor;
    // With no size given, one pixel takes one point: 200 pixels at a ScaleFactor of 2 make 100
    // user units. With one side given, the other follows the proportions, so a 400 by 200 image
    // with w = 50 gets h = 25.
    if (w == 0 && h == 0) {
        w = img.Width / k;
        h = img.Height / k;
    } else if (w == 0) {
        w = h * img.Width / img.Height;
    } else if (h == 0) {
        h = w * img.Height / img.Width;
    }
    // Appended before counting, so the number in the ImgJPEG name is the image's place in the list
    // from 1. Placing the same file twice adds two entries.
    Images.append(img);
    const int n = Images.size();
    // An image fills the unit square, and cm stretches and moves it. q and Q confine that matrix
    // to this image; otherwise everything after it would be scaled too.
    AppendLine("q");
    QByteArray line;
    AppendPdfNumber(line, w * k);
    line += " 0 0 ";
    AppendPdfNumber(line, h * k);
    line += ' ';
    AppendPdfNumber(line, x * k);
    line += ' ';
    // The matrix needs the lower left corner, hence y + h and not y.
    AppendPdfNumber(line, PageHeightNow() - (y + h) * k);
    AppendLine(line + " cm /ImgJPEG" + Num(n) + " Do Q");
    // PDFLink reads these as the clickable size, so they are set after missing sides were worked
    // out and before AddObjectLink.
    LinkImageWidth = w;
    LinkImageHeight = h;
    AddObjectLink(URLLink, QStringLiteral("IMAGE"), x, y);
    CurrentX = x + w;
    CurrentY = y + h;
}
