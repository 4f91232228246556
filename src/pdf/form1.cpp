/*
 * Builds a small demo window and writes a four-page sample PDF of text, cells, links, shapes,
 * bookmarks and a picture. CreateSamplePdf sets up one korPDF object and hands it to the page
 * functions, which draw on the page then open. Colours, fonts and line settings are held by that
 * object between drawing calls, so the order of the calls matters.
 */
#include "pdf/form1.h"

#include "pdf/korPDF.h"
#include "platform/os/Os.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>

namespace {

// Window geometry in twips, shown at 15 twips a pixel.
constexpr int Px(int twips) {
    // Whole-number division drops a remainder; the sizes used below are multiples of 15, so 7290
    // gives exactly 486.
    return twips / 15;
}

// The page number, ending at the middle of the page's width, at the foot of the page.
void DrawPageNumber(korPDF& pdf) {
    pdf.PDFSetFont(QStringLiteral("0"), 8, 1);
    pdf.PDFSetTextColor(vb::vbBlack);
    const QString text = QStringLiteral("Page ") + QString::number(pdf.PDFPageNumber());
    // With a page 600 wide and a text 30 wide, x is 270 and the text ends at 300.
    const double x = pdf.PDFGetPageWidth() / 2 - pdf.PDFGetStringWidth(text, QString(), 0);
    const double y = pdf.PDFGetPageHeight() - pdf.PDFTextHeight();
    pdf.PDFTextOut(text, x, y);
}

// Sets all five values together so that none is left over from the shape before. Style comes
// before width here, and swapped numbers would still compile.
void ShapeSettings(korPDF& pdf, int drawColor, int lineColor, int lineStyle, double lineWidth, int drawMode) {
    pdf.PDFSetDrawColor(drawColor);
    pdf.PDFSetLineColor(lineColor);
    pdf.PDFSetLineStyle(lineStyle);
    pdf.PDFSetLineWidth(lineWidth);
    pdf.PDFSetDrawMode(drawMode);
}

// Leaves line colour, width and style as they are, so a caller that needs particular ones sets
// them first. Filling is switched on here; DrawPageFooter switches it off for its own cell.
void CellSettings(korPDF& pdf, const QString& font, int style, int drawColor, int textColor, int alignment,
                  int border) {
    pdf.PDFSetFont(font, 12, style);
    pdf.PDFSetDrawColor(drawColor);
    pdf.PDFSetTextColor(textColor);
    pdf.PDFSetAlignement(alignment);
    pdf.PDFSetBorder(border);
    pdf.PDFSetFill(true);
}

void DrawFirstPage(korPDF& pdf) {
    pdf.PDFSetLineStyle(0);
    pdf.PDFSetLineWidth(1);
    pdf.PDFDrawLine(15, 20, 550, 20);

    pdf.PDFSetBookmark(QStringLiteral("Signet 1"), 0, 40);
    pdf.PDFSetBookmark(QStringLiteral("Sous-Signet 2"), 1, 60);
    pdf.PDFSetFont(QStringLiteral("1"), 15, 2);
    pdf.PDFSetTextColor(vb::vbBlack);
    pdf.PDFTextOut(QStringLiteral("Signet"), 15, 40);
    pdf.PDFSetFont(QStringLiteral("1"), 15, 23);
    pdf.PDFSetTextColor(vb::vbRed);
    pdf.PDFTextOut(QStringLiteral("Sous-Signet 1"), 15, 60);

    CellSettings(pdf, QStringLiteral("2"), 2, vb::vbRed, vb::vbWhite, 3, 1);
    pdf.PDFCell(QStringLiteral("Test Alignement Force Justified"), 15, 90, 400, 40,
                QStringLiteral("http://www.example.com/"));
    CellSettings(pdf, QStringLiteral("2"), 2, vb::vbBlue, vb::vbWhite, 0, 0);
    pdf.PDFCell(QStringLiteral("Test Alignement Center"), 15, 140, 400, 40);
    CellSettings(pdf, QStringLiteral("2"), 23, vb::vbYellow, vb::vbBlack, 1, 1);
    pdf.PDFCell(QStringLiteral("Test Alignement Left"), 15, 190, 400, 40);

    pdf.PDFSetLineColor(vb::vbGreen);
    pdf.PDFSetLineWidth(0.5);
    pdf.PDFSetLineStyle(3);
    pdf.PDFDrawLineVer(15, 250, 100);
    pdf.PDFSetLineColor(vb::vbRed);
    pdf.PDFSetLineWidth(1);
    pdf.PDFSetLineStyle(1);
    pdf.PDFDrawLineHor(30, 250, 100);

    pdf.PDFSetTextColor(vb::vbBlue);
    pdf.PDFTextOut(QStringLiteral("Lien hypertext : "), 30, 280);
    // The link starts at a fixed 140, not measured from the caption at 30, so a longer caption
    // needs a new x here.
    pdf.PDFLink(140, 280, QStringLiteral("http://www.example.com/"));
    pdf.PDFSetTextColor(vb::vbBlack);
    pdf.PDFSetRotation(15);
    pdf.PDFTextOut(QStringLiteral("Lien hypertext : "), 30, 330);
    pdf.PDFLink(140, 330, QStringLiteral("http://www.example.org/"));

    ShapeSettings(pdf, vb::vbCyan, vb::vbBlue, 0, 1, 2);
    pdf.PDFDrawRectangle(15, 360, 400, 50, QStringLiteral("Essai URL"));
    ShapeSettings(pdf, vb::vbYellow, vb::vbMagenta, 2, 2, 0);
    pdf.PDFDrawRectangle(15, 430, 400, 50);

    // Three corners as x, y pairs. Modes and fills below are matched by index, so a fifth triangle
    // needs an entry in each array and a higher loop limit.
    const QVector<QVector<double>> triangles = {{15, 520, 150, 520, 75, 570},
                                                {200, 520, 300, 520, 250, 570},
                                                {350, 520, 425, 520, 375, 570},
                                                {475, 520, 525, 520, 575, 570}};
    const int triangleModes[] = {2, 1, 0, 2};
    const int triangleFills[] = {vb::vbGreen, vb::vbYellow, vb::vbWhite, vb::vbMagenta};
    for (int i = 0; i < 4; ++i) {
        ShapeSettings(pdf, triangleFills[i], vb::vbBlack, i % 4, 1, triangleModes[i]);
        pdf.PDFDrawPolygon(triangles[i]);
    }

    struct Ellipse {
        double x, y, rx, ry, width;
        int style, mode, fill;
    };
    // Rows give width before style, the reverse of ShapeSettings, and the loop swaps them: the
    // first ellipse is 0.25 wide in style 0. Only the last row, index 5, gets a link.
    const Ellipse ellipses[] = {
        {25, 645, 75, 25, 0.25, 0, 0, vb::vbRed},     {110, 620, 75, 0, 0.5, 1, 1, vb::vbGreen},
        {210, 620, 75, 0, 0.75, 2, 2, vb::vbBlue},    {310, 620, 75, 0, 1, 3, 0, vb::vbYellow},
        {425, 620, 25, 75, 1.5, 0, 1, vb::vbMagenta}, {475, 645, 75, 25, 1.75, 1, 2, vb::vbCyan}};
    for (int i = 0; i < 6; ++i) {
        const Ellipse& e = ellipses[i];
        ShapeSettings(pdf, e.fill, vb::vbBlack, e.style, e.width, e.mode);
        pdf.PDFDrawEllipse(e.x, e.y, e.rx, e.ry,
                           i == 5 ? QStringLiteral("http://www.example.net/") : QString());
    }
    DrawPageNumber(pdf);
}

// Runs once for each of pages 2 to 4 with the same content, so both bookmarks are added three
// times; the page number is read from the document.
void DrawLaterPage(korPDF& pdf, const QString& picture) {
    // 40 and 60 are also the heights of the two headings written below; move them together.
    pdf.PDFSetBookmark(QStringLiteral("Signet 2"), 0, 40);
    pdf.PDFSetBookmark(QStringLiteral("Sous-Signet 2"), 1, 60);
    pdf.PDFSetFont(QStringLiteral("1"), 15, 2);
    pdf.PDFSetTextColor(vb::vbBlack);
    pdf.PDFTextOut(QStringLiteral("Signet 2"), 15, 40);
    pdf.PDFSetFont(QStringLiteral("1"), 15, 23);
    pdf.PDFSetTextColor(vb::vbRed);
    pdf.PDFTextOut(QStringLiteral("Sous-Signet 2"), 15, 60);

    ShapeSettings(pdf, vb::vbGreen, vb::vbBlack, 0, 1, 1);
    pdf.PDFDrawRectangle(15, 80, 400, 50);
    ShapeSettings(pdf, vb::vbWhite, vb::vbBlue, 1, 1, 0);
    pdf.PDFDrawRectangle(15, 150, 400, 50);

    pdf.PDFImage(picture, 15, 220, 150, 100, QStringLiteral("http://www.example.com/"));

    // The last rectangle left the line colour blue, and CellSettings would not change it.
    pdf.PDFSetLineWidth(1);
    pdf.PDFSetLineColor(vb::vbBlack);
    CellSettings(pdf, QStringLiteral("2"), 2, vb::vbYellow, vb::vbBlack, 1, 1);
    pdf.PDFCell(QStringLiteral("Test Alignement à Gauche"), 15, 350, 150, 20);
    DrawPageNumber(pdf);
}

} // namespace

form1::form1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(Px(7290), Px(5760));
    Command1 = new QPushButton(QStringLiteral("Create PDF"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Px(1680), Px(360), Px(1215), Px(495));
    Command2 = new QPushButton(QStringLiteral("Advanced PDF"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(Px(1680), Px(1320), Px(1215), Px(495));
    TDBGrid1 = new QTableView(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // The grid spans 16 to 470 of the window's 486 pixels and ends at 368 of 384, leaving 16 at
    // the left, right and bottom.
    TDBGrid1->setGeometry(Px(240), Px(2160), Px(6810), Px(3360));
}

void form1::CreateSamplePdf(const QString& folder) {
    // The one folder serves for the output, the Fonts folder and the picture; an empty argument
    // means the application's own.
    const QDir dir(folder.isEmpty() ? os::AppPath() : folder);
    korPDF pdf;
    pdf.PDFTitle(QStringLiteral("Test"));
    pdf.PDFFileName(dir.filePath(QStringLiteral("Defaut.pdf")));
    pdf.PDFLoadAfm(dir.filePath(QStringLiteral("Fonts")));
    pdf.PDFConfirm(false);
    pdf.PDFView(true);
    pdf.PDFWatermark(QStringLiteral("korPDF sample"));
    pdf.PDFSetViewerPreferences(21);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(0);
    pdf.PDFSetZoomMode(1);
    pdf.PDFSetLayoutMode(3);
    pdf.PDFUseOutlines(true);
    pdf.PDFUseThumbs(false);
    pdf.PDFBeginDoc();

    // The first page is drawn straight after PDFBeginDoc, with no PDFNewPage; later pages are
    // opened before they are drawn.
    DrawFirstPage(pdf);
    pdf.PDFEndPage();
    pdf.PDFNewPage();
    const QString picture = dir.filePath(QStringLiteral("Sample.jpg"));
    for (int page = 2; page <= 4; ++page) {
        DrawLaterPage(pdf, picture);
        // Page 4 opens no successor, which would add an empty fifth page; PDFEndDoc follows it
        // directly.
        if (page < 4) {
            pdf.PDFEndPage();
            pdf.PDFNewPage();
        }
    }
    pdf.PDFEndDoc();
}

// Takes the number from the caller, unlike DrawPageNumber, and leaves its font, colour, alignment
// and fill set. The cell keeps 40 free at both sides and below: on a 600 by 800 page it runs from
// x 40 to 560 and y 750 to 760.
void form1::DrawPageFooter(korPDF& pdf, short pageNumber) {
    pdf.PDFSetTextColor(vb::vbBlack);
    pdf.PDFSetAlignement(2);
    pdf.PDFSetFont(QStringLiteral("0"), 10, 0);
    pdf.PDFSetFill(false);
    pdf.PDFCell(QStringLiteral("Page ") + QString::number(pageNumber), 40, pdf.PDFGetPageHeight() - 40 - 10,
                pdf.PDFGetPageWidth() - 80, 10);
}
