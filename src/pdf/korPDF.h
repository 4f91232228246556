#pragma once
// korPDF: writes one PDF 1.3 file. Positions are in the user unit (points, centimetres or millimetres) from
// the top-left corner of the page; text is set in the standard Type 1 fonts, measured from the .afm files of
// a metrics folder. The report run drives it page by page beside the print engine.
//
// Calling order: settings, PDFFileName, PDFBeginDoc, drawing, at every page break PDFEndPage then
// PDFNewPage, and PDFEndDoc once (PDFCloseDoc before it where the caller has other work meanwhile). A file
// that cannot be created is reported once; the object then writes nothing (PDFFileOk tells the caller). The
// file is written beside its path under a work name of the program's own (os::SaveWork) and moved into place
// by PDFEndDoc, so a document that is never ended leaves the earlier file as it was.

#include "pdf/AfmMetrics.h"
#include "pdf/EmbeddedFonts.h"
#include "pdf/JpegReader.h"
#include "platform/os/WriteTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>
#include <memory>
#include <unordered_map>

namespace pdf {
class ContentBuffer;
struct ShapedLine;
} // namespace pdf

class korPDF {
public:
    korPDF();
    ~korPDF();
    korPDF(const korPDF&) = delete;
    korPDF& operator=(const korPDF&) = delete;

    // --- Document settings and page geometry ---
    void PDFPathConfiguration(const QString& sPathConfig);
    void PDFSetViewerPreferences(int pViewerPref);
    void PDFWatermark(const QString& sWatermark);
    void PDFSetZoomMode(int pZoomMode);
    QVariant PDFGetZoomMode() const { return ZoomMode; }
    void PDFUseThumbs(bool boThumbs) { ThumbsOn = boThumbs; }
    void PDFUseOutlines(bool boOutlines) { OutlinesOn = boOutlines; }
    void PDFSetLayoutMode(int pLayoutMode);
    QVariant PDFGetLayoutMode() const { return LayoutMode; }
    // 0 points, 1 centimetres, 2 millimetres.
    void PDFSetUnit(int str_Unite);
    QString PDFGetUnit() const;
    // 0 landscape, 1 portrait.
    void PDFOrientation(int str_Orientation);
    // A format number (int: 0 A4, 1 A3, 2 A5, 3 Letter, 4 Legal) or a list of two doubles (width, height in
    // points); any other type is reported and gives A4.
    void PDFFormatPage(const QVariant& str_FormatPage);
    void PDFFormatPage(double width, double height);
    int PDFPageNumber() const { return PageNumber; }
    int PDFNbPage() const { return NbPage; }
    void PDFProducer(const QString& s) { Producer = s; }
    void PDFSubject(const QString& s) { Subject = s; }
    void PDFKeywords(const QString& s) { Keywords = s; }
    void PDFCreator(const QString& s) { Creator = s; }
    void PDFAuthor(const QString& s) { Author = s; }
    void PDFTitle(const QString& s) { Title = s; }
    // Opens the output file's temporary copy at once (the earlier file stays until PDFEndDoc).
    void PDFFileName(const QString& str_FileName);
    QString PDFGetFileName() const { return FileName; }
    // Whether the output file is open for writing (false after a failure to create or write it).
    bool PDFFileOk() const { return OutputOk; }
    void PDFConfirm(bool boConfirm) { ConfirmOnEnd = boConfirm; }
    void PDFView(bool boView) { ViewOnEnd = boView; }
    void PDFPageHeight(double in_PageHeight);
    double PDFGetPageHeight() const;
    void PDFPageWidth(double in_PageWidth);
    double PDFGetPageWidth() const;
    void PDFSetLeftMargin(double in_left) { LeftMargin = RoundInt(in_left); }
    double PDFGetLeftMargin() const { return LeftMargin; }
    void PDFSetRightMargin(double in_right) { RightMargin = RoundInt(in_right); }
    double PDFGetRightMargin() const { return RightMargin; }
    void PDFSetTopMargin(double in_top) { TopMargin = RoundInt(in_top); }
    double PDFGetTopMargin() const { return TopMargin; }
    void PDFSetBottomMargin(double in_bottom) { BottomMargin = RoundInt(in_bottom); }
    double PDFGetBottomMargin() const { return BottomMargin; }
    void PDFSetCellMargin(double in_cell) { CellMargin = RoundInt(in_cell); }
    double PDFGetCellMargin() const { return CellMargin; }
    // -1 for the right or bottom margin copies the left or top one.
    void PDFSetMargins(int in_left, int in_top, int in_right = -1, int in_bottom = -1);
    int PDFGetX() const { return RoundInt(CurrentX); }
    int PDFGetY() const { return RoundInt(CurrentY); }

    // --- Lines and shapes ---
    void PDFSetLineStyle(int pLineStyle);
    void PDFSetLineWidth(double pLineWidth) { LineWidth = pLineWidth; }
    void PDFSetDrawMode(int pDrawMode);
    void PDFDrawEllipse(double x, double y, double rx, double ry = 0, const QString& URLLink = {});
    // Closed polygon through x0, y0, x1, y1, …
    void PDFDrawPolygon(const QVector<double>& pParam);
    void PDFDrawLineHor(double x, double y, double w);
    void PDFDrawLineVer(double x, double y, double h);
    void PDFDrawLine(double x1, double y1, double x2, double y2);
    void PDFDrawRectangle(double x, double y, double w, double h, const QString& URLLink = {});

    // --- Colours: a colour number (red + 256 × green + 65536 × blue), a "#RRGGBB" text or a list of three
    // ---
    void PDFSetTextColor(const QVariant& gColor);
    QString PDFGetTextColor() const { return QString::fromLatin1(TextColorOp); }
    void PDFSetLineColor(const QVariant& gColor);
    QString PDFGetLineColor() const { return QString::fromLatin1(LineColorOp); }
    void PDFSetDrawColor(const QVariant& gColor);
    QString PDFGetDrawColor() const { return QString::fromLatin1(FillColorOp); }

    // --- Text and cells ---
    // 0 centre, 1 left, 2 right, 3 full justification.
    void PDFSetAlignement(int gAlignement);
    QString PDFGetAlignement() const;
    void PDFLink(double X, double y, const QString& str_Text, const QString& str_Link = {});
    double PDFTextHeight() const { return CurrentFontSize * ScaleFactor; }
    void PDFSetRotation(double pAngle) { TextAngle = -pAngle; }
    // X or y 0: the current position.
    void PDFTextOut(const QString& str_Text, double X = 0, double y = 0);
    // 0 none, 1 frame, 2 top, 3 bottom, 4 left, 5 right; other numbers combine the digits 2 to 5.
    void PDFSetBorder(int gBorder);
    void PDFSetFill(bool bFill) { CellFill = bFill; }
    void PDFCell(const QString& str_Text, double X, double y, double w, double h,
                 const QString& URLLink = {});
    // PDFCell of a text that fits the standard fonts (pdf::FitsWinAnsi), given as its bytes in their
    // encoding (pdf::ToWinAnsi): what PDFCell of the text writes.
    void PDFCellWinAnsi(QByteArrayView text, double X, double y, double w, double h);
    // The lines PDFCell sets a text in, a cell `w` wide in the current font and size, one below the other.
    QStringList PDFCellLines(const QString& text, double w);

    // --- JPEG images ---
    double PDFImageWidth(const QString& pFileName);
    double PDFImageHeight(const QString& pFileName);
    void PDFImage(const QString& pFileName, double x, double y, double w = 0, double h = 0,
                  const QString& URLLink = {});

    // --- Document and pages ---
    void PDFBeginDoc();
    // Writes the document's last objects and waits for its bytes to reach the disk, without putting the file
    // in place: the slow part of ending a long document, for a caller that has other work to do before it
    // knows whether the file is wanted. PDFEndDoc then only puts the file in place.
    void PDFCloseDoc();
    void PDFEndDoc();
    void PDFEndPage();
    void PDFNewPage();

    // --- Fonts ---
    // Width in points of `str_Txt` in the font `str_FName` (empty: the current font) at `in_FSize` points.
    double PDFGetStringWidth(const QString& str_Txt, const QString& str_FName = {}, int in_FSize = 0);
    // PDFGetStringWidth of a text that fits the standard fonts, in the current font, given as its bytes.
    double PDFGetWinAnsiWidth(QByteArrayView text, int in_FSize);
    void PDFLoadAfm(const QString& sPathAFM);
    // Style bits: 1 italic, 2 bold, 4 underline the next text. Returns the size used (bold alone is set at
    // 95 % of the size asked for).
    int PDFSetFont(const QString& str_Fontname, int in_FontSize, int str_Style = 0);
    void PDFInit();
    // Level 0 is the top level; y -1: the current position.
    void PDFSetBookmark(const QString& str_Text, int iLevel = 0, double y = -1);

    // Read-only views for callers and tests.
    QStringList FontNames() const { return AfmFontNames; }
    QString FontFolder() const { return AfmFolder; }
    QString CurrentFontName() const { return CurrentFont; }
    int CurrentFontPoints() const { return CurrentFontSize; }
    double PDFScaleFactor() const { return ScaleFactor; }
    double PDFGetCurrentX() const { return CurrentX; }
    double PDFGetCurrentY() const { return CurrentY; }
    QString PDFGetLineStyle() const { return QString::fromLatin1(LineStyleOp); }
    QString PDFGetBorder() const { return QString::fromLatin1(CellBorder); }
    QString PageOrientationLetter() const;

private:
    struct LinkRecord {
        double x = 0, y = 0, width = 0, height = 0;
        QByteArray target;
    };
    struct OutlineEntry {
        QByteArray Title;
        int Level = 0;
        double Y = 0;
        int Page = 0;
        bool HasPrev = false, HasNext = false, HasFirst = false, HasLast = false;
        int First = 0, Next = 0, Prev = 0, Last = 0, Parent = 0;
    };

    static int RoundInt(double v);
    static void Message(const QString& text, const QString& topic);
    double PageHeightNow() const; // H: the height of the current size slot, points
    void ExtendSlots(int count);

    // Output.
    void AppendLine(QByteArrayView line);
    void AppendNumber(double v, int decimals = 2); // a number and nothing else, into the page content
    void EndLine();
    void WriteRaw(const QByteArray& bytes);
    void WriteObjectText(int number, const QByteArray& text, int markerLength = 0);
    void FailOutput(const QString& why);
    int NextObject() { return ++ObjectCount; }
    void WriteHeader();
    void WriteInfo();
    void OpenContentStream(bool withMarker);
    void CloseContentStream(bool withMarkers);
    void WriteFontObjects();
    void WriteFontObject(const QByteArray& subtype, const QByteArray& baseFont, const QByteArray& encoding);
    void WritePagesTree();
    void WriteResources();
    void WriteImageObject(int i);
    void WritePage(int k);
    void WriteOutlines();
    void WriteCatalog();
    void WriteXref();
    void DrawWatermark();
    void FinishedSteps();

    // Fonts.
    const pdf::AfmWidths* WidthsFor(const QString& fontName);
    const pdf::AfmWidths* CurrentWidths(); // the current font's table, kept until the font or list changes
    double TextWidth(QByteArrayView encoded, const pdf::AfmWidths* widths, int size) const;
    int FontNumber();

    // Text.
    // `shaped`: the line in Unicode faces, which `t` then only stands in for.
    void WriteCellLine(pdf::ContentBuffer& out, QByteArrayView t, double X, double y, double w, double h,
                       const pdf::ShapedLine* shaped = nullptr);
    void WriteTextMatrix(double angle, double X, double y);
    // `blanks` spaces in a text `width` points wide.
    QByteArray UnderlineBar(bool isCell, int blanks, double width, double x, double y);

    // Text the standard fonts cannot set, in the system's Unicode faces.
    pdf::ShapedLine Shaped(const QString& text, const QString& fontName);
    double ShapedWidth(const pdf::ShapedLine& line, const pdf::AfmWidths* widths, int size) const;
    // The text operators of a line: the standard font `standardFont` is current when they start.
    void AppendShaped(pdf::ContentBuffer& out, const pdf::ShapedLine& line, int standardFont,
                      const QByteArray& size);
    // A cell's lines: where each starts in its text and how long it is, and whether it stands the cell's
    // margin left of the cell's X (a line broken at a blank, and the last) or at X (a word broken inside).
    struct CellLine {
        qsizetype start = 0, length = 0;
        bool broken = true;
    };
    // Most cells are one line: held without a block of memory of their own.
    using CellLines = QVarLengthArray<CellLine, 4>;
    // A text in the standard fonts wrapped at `wmax`: at its last blank within it, the blank dropped.
    void WinAnsiCellLines(QByteArrayView text, double wmax, CellLines& lines);
    // A text in the Unicode faces: at the last place a line may break (ICU's, which finds the words of Thai)
    // within the limit, the spaces there dropped; a word longer than the line between two characters.
    void UnicodeCellLines(const QString& text, double wmax, CellLines& lines);
    // The cell's lines one below the other: of `ansi` (the text in the standard fonts), or of `unicode`.
    void WriteCell(const CellLines& lines, QByteArrayView ansi, const QString* unicode, double X, double y,
                   double w, double h);
    void EndCell(pdf::ContentBuffer& out); // the end of a cell's lines
    static int CountOccurrences(const QByteArray& text, char c);

    // Colours and shapes.
    bool ColorOperator(const QVariant& gColor, const QByteArray& suffix, QByteArray& op, const QString& topic,
                       const QString& refusedText, const QString& fallbackText);
    void AppendDrawModeColors();
    QByteArray Point(double x, double y) const;
    void WriteMoveTo(double x, double y);
    void WriteLineTo(double x, double y);
    void StraightLine(const char* kind, double x1, double y1, double x2, double y2);
    void LineFillFromStroke();

    // Links.
    void AddObjectLink(const QString& linkText, const QString& kind, double X, double y);
    void AddPageLink(double X, double y, double widthPt, double heightPt, const QString& target);

    // Images.
    bool ReadImage(const QString& pFileName, pdf::JpegImage& out);

    // Settings (document settings and page geometry).
    QString AfmFolder;
    double ScaleFactor = 72.0 / 2.54;
    QVector<double> PageWidths, PageHeights;
    QVector<QChar> PageOrientations;
    int SizeSlot = 1;
    int LeftMargin = 1, TopMargin = 1, RightMargin = 1, BottomMargin = 1;
    int CellMargin = 3;
    double CurrentX = 1, CurrentY = 1;
    double LineWidth = 0.567;
    QByteArray TextColorOp = "0 g", LineColorOp = "0 G", FillColorOp = "0 g";
    QVariant ZoomMode, LayoutMode;
    int ViewerPrefs = 0;
    bool ViewerPrefsOn = false;
    bool ThumbsOn = false, OutlinesOn = false;
    bool ConfirmOnEnd = false, ViewOnEnd = false;
    bool WatermarkOn = false;
    QString WatermarkText;
    QString Title, Author, Subject, Keywords, Creator, Producer;
    QString FileName, OutputPath;

    // Document writer.
    std::unique_ptr<os::SaveWork> Output;
    bool OutputOk = false; // the file is open and every write so far succeeded
    bool Writing = false;  // between a successful PDFBeginDoc and PDFEndDoc (or PDFCloseDoc)
    bool Closed = false;   // PDFCloseDoc wrote the last objects; the file is not yet in place
    int PageNumber = 0;
    int NbPage = -1;
    int ObjectCount = 0;
    qint64 ByteTotal = 0;
    QVector<qint64> ObjectOffsets; // by object number
    QVector<int> PageObjects;      // by page, from 1
    int PagesObject = 0, ResourcesObject = 0, CatalogObject = 0;
    QByteArray ObjectBuffer;
    QByteArray PageContent;

    // Fonts.
    QStringList AfmFontNames;
    QString CurrentFont;
    int CurrentFontSize = 0;
    bool ItalicOn = false, BoldOn = false, UnderlineOn = false;
    QVector<int> FontObjects;
    // By file path; empty entry: unreadable. The writer's tables are standard ones: this Qt's hash ends the
    // program when it cannot grow, a standard one throws the shortage for the run to say.
    std::unordered_map<QString, std::shared_ptr<pdf::AfmWidths>> WidthCache;
    const pdf::AfmWidths* CurrentWidthsCache = nullptr;
    int CurrentFontNumber = 1;
    bool FontCacheValid = false;
    pdf::EmbeddedFonts UnicodeFonts; // numbered after the standard fonts

    // Text and cells.
    QByteArray Alignment;
    QByteArray CellBorder = "0";
    bool CellFill = false;
    double WordSpacing = 0;
    double TextAngle = 0;

    // Lines and shapes.
    QByteArray LineStyleOp;
    QByteArray DrawMode;

    // Links and bookmarks.
    int PageLinkCount = 0;
    QVector<QVector<LinkRecord>> PageLinks; // by page, from 1 (slot 0 unused)
    QString LinkKind, LinkLabel;
    double LinkRectWidth = 0;
    bool ImageLink = false;
    double LinkImageWidth = 0, LinkImageHeight = 0;
    QList<OutlineEntry> Outlines;
    int OutlinesObject = 0;

    // Images.
    QList<pdf::JpegImage> Images; // placed images, in order
    std::unordered_map<QString, QByteArray>
        ImageDataCache; // one copy in memory of a file placed on many pages
};
