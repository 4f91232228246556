// korPDF: settings, units, page geometry, the output file and the steps after the document is finished.

#include "pdf/korPDF.h"

#include "core/mdlGlobal.h"
#include "pdf/PdfFormat.h"
#include "pdf/PdfShell.h"
#include "platform/os/WriteTarget.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

// Keeps the settings the document writer reads: the unit as points per user unit, page sizes in
// points and margins as whole numbers. Page geometry sits in parallel lists with one slot per
// page, and SizeSlot picks the slot that the format, orientation and size setters change.
// PDFFileName opens the work file and sets OutputOk; the first failure clears it through
// FailOutput, after which nothing more is written. A wrong setting is reported through Message and
// replaced by a default, so a run goes on. The constructor puts everything to its start values
// through PDFInit.
const QString kCrLf = QStringLiteral("\r\n");

// Page formats by number: width and height in points.
struct PageFormat {
    double width, height;
};
// The position in the table is the format number that PDFFormatPage takes, so a new format goes at
// the end and the range check there grows with it. Entry 0 is also the fallback for a refused
// format.
constexpr PageFormat kFormats[] = {
    {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};

// Readable form of a refused value for the messages: a list of 612 and 792 gives "612, 792".
QString VariantText(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& item : v.toList())
            parts << item.toString();
        return parts.join(QLatin1String(", "));
    }
    return v.toString();
}

} // namespace

korPDF::korPDF() {
    PDFInit();
}

// An output never ended is dropped with its temporary copy.
korPDF::~korPDF() = default;

int korPDF::RoundInt(double v) {
    return static_cast<int>(pdf::RoundEven(v));
}

void korPDF::Message(const QString& text, const QString& topic) {
    pdf::ShowMessage(text, topic);
}

void korPDF::PDFInit() {
    // Fonts of the data folder; a missing folder leaves the list as it is.
    if (AfmFolder.isEmpty()) AfmFolder = DataFolder;
    // The metrics are looked for in the "Fonts" folder below AfmFolder, not in AfmFolder itself.
    if (!AfmFolder.isEmpty()) PDFLoadAfm(QDir(AfmFolder).filePath(QStringLiteral("Fonts")));

    ObjectOffsets.clear();
    PageObjects.clear();
    PageLinks.clear();
    FontObjects.clear();
    // Points per user unit: one inch is 72 points or 2.54 cm, so the unit starts as centimetres.
    ScaleFactor = 72.0 / 2.54;
    SizeSlot = 1;
    PageLinkCount = 0;
    UnderlineOn = ItalicOn = BoldOn = false;
    FontCacheValid = false;

    // 28.346 / 28.35 rounds to a margin of 1. The cell margin then comes from 0.1 × 28.346 = 2.83,
    // which rounds to 3.
    const int defaultMargin = RoundInt(ScaleFactor / 28.35);
    PDFSetMargins(defaultMargin, defaultMargin, -1, -1);
    CellMargin = RoundInt(defaultMargin / 10.0 * ScaleFactor);

    LineWidth = 0.567;
    CurrentX = LeftMargin;
    CurrentY = TopMargin;
    Images.clear();
    ObjectBuffer.clear();
    PageContent.clear();
    LineColorOp = "0 G";
    FillColorOp = "0 g";
    TextColorOp = "0 g";

    // One A4 portrait slot, in step with SizeSlot = 1 above; the three lists must keep the same
    // length.
    PageWidths = {595.28};
    PageHeights = {841.89};
    PageOrientations = {QLatin1Char('p')};
    Producer.clear();
    Author.clear();
    Creator.clear();
    Keywords.clear();
    Subject.clear();
}

// Stores the folder and makes the current font's width table be looked up again. The list of font
// names is left alone: PDFInit or PDFLoadAfm fills it.
void korPDF::PDFPathConfiguration(const QString& sPathConfig) {
    AfmFolder = sPathConfig;
    FontCacheValid = false;
}

void korPDF::PDFSetViewerPreferences(int pViewerPref) {
    ViewerPrefs = pViewerPref;
    ViewerPrefsOn = true;
}

void korPDF::PDFWatermark(const QString& sWatermark) {
    WatermarkText = sWatermark;
    WatermarkOn = true;
}

void korPDF::PDFSetZoomMode(int pZoomMode) {
    ZoomMode = pZoomMode;
}

void korPDF::PDFSetLayoutMode(int pLayoutMode) {
    if (pLayoutMode >= 0 && pLayoutMode <= 3) {
        LayoutMode = pLayoutMode;
        return;
    }
    Message(QStringLiteral("Layout incorrect : ") + QString::number(pLayoutMode) + QStringLiteral(".") +
                kCrLf + QStringLiteral("Layout will be set to simple single page."),
            QStringLiteral("Layout Mode - "));
    LayoutMode = 0;
}

// Changes the factor alone. Margins and the current position already stored keep their numbers and
// are not converted, so the unit is best chosen before them.
void korPDF::PDFSetUnit(int str_Unite) {
    switch (str_Unite) {
    case 0:
        ScaleFactor = 1;
        return;
    case 1:
        ScaleFactor = 72.0 / 2.54;
        return;
    case 2:
        ScaleFactor = 72.0 / 25.4;
        return;
    default:
        Message(QStringLiteral("Incorrect Unit of Measure : ") + QString::number(str_Unite) +
                    QStringLiteral(".") + kCrLf + QStringLiteral("Using centimeter "),
                QStringLiteral("Error in measurement unit - "));
        ScaleFactor = 72.0 / 2.54;
    }
}

// Comparing doubles with == works here because PDFSetUnit and PDFInit assign the very same
// constant expressions. Writing a factor differently in one place could make this return an empty
// text.
QString korPDF::PDFGetUnit() const {
    if (ScaleFactor == 1) return QStringLiteral("pt");
    if (ScaleFactor == 72.0 / 25.4) return QStringLiteral("mm");
    if (ScaleFactor == 72.0 / 2.54) return QStringLiteral("cm");
    return {};
}

// New slots copy the last one, so a page inherits the size and orientation of the page before it
// until a setter changes them. The lists are not shortened here.
void korPDF::ExtendSlots(int count) {
    while (PageWidths.size() < count) {
        PageWidths.append(PageWidths.isEmpty() ? 595.28 : PageWidths.last());
        PageHeights.append(PageHeights.isEmpty() ? 841.89 : PageHeights.last());
        PageOrientations.append(PageOrientations.isEmpty() ? QLatin1Char('p') : PageOrientations.last());
    }
}

// Goes by the exact type held in the variant, without conversion: the text "3" is refused although
// it could be read as a number. Refused values fall through to the A4 lines at the end.
void korPDF::PDFFormatPage(const QVariant& str_FormatPage) {
    ExtendSlots(SizeSlot);
    const int slot = SizeSlot - 1;
    const int type = str_FormatPage.typeId();
    if (type == QMetaType::Int) {
        const int n = str_FormatPage.toInt();
        if (n >= 0 && n <= 4) {
            PageWidths[slot] = kFormats[n].width;
            PageHeights[slot] = kFormats[n].height;
            return;
        }
        Message(QStringLiteral("Format page set incorrectly : ") + QString::number(n) + QStringLiteral(".") +
                    kCrLf + QStringLiteral("Format page set to A4."),
                QStringLiteral("Format Page - "));
    } else if (type == QMetaType::QVariantList) {
        // A width/height pair of doubles, in points.
        const QVariantList items = str_FormatPage.toList();
        // Both items must hold doubles: 612.0 and 792.0 are taken, while the integers 612 and 792
        // are reported and give A4.
        if (items.size() >= 2 && items[0].typeId() == QMetaType::Double &&
            items[1].typeId() == QMetaType::Double) {
            PDFFormatPage(items[0].toDouble(), items[1].toDouble());
            return;
        }
        Message(QStringLiteral("Format page set incorrectly : ") + VariantText(str_FormatPage) +
                    QStringLiteral(".") + kCrLf + QStringLiteral("Format page set to A4"),
                QStringLiteral("Format Page - "));
    } else {
        Message(QStringLiteral("Format page set incorrectly : ") + VariantText(str_FormatPage) +
                    QStringLiteral(".") + kCrLf + QStringLiteral("Format page set to A4"),
                QStringLiteral("Format Page - "));
    }
    PageWidths[slot] = kFormats[0].width;
    PageHeights[slot] = kFormats[0].height;
}

void korPDF::PDFFormatPage(double width, double height) {
    ExtendSlots(SizeSlot);
    PageWidths[SizeSlot - 1] = width;
    PageHeights[SizeSlot - 1] = height;
}

// Rounds the slot's size to whole points and, for landscape, swaps the sides: A4 at 595.28 ×
// 841.89 becomes 842 × 595. The swap works on the size held at that moment, so the format has to
// be set first.
void korPDF::PDFOrientation(int str_Orientation) {
    ExtendSlots(SizeSlot);
    const int slot = SizeSlot - 1;
    const double w = pdf::RoundEven(PageWidths[slot]);
    const double h = pdf::RoundEven(PageHeights[slot]);
    if (str_Orientation == 0) {
        PageWidths[slot] = h;
        PageHeights[slot] = w;
        PageOrientations[slot] = QLatin1Char('l');
        return;
    }
    if (str_Orientation != 1)
        Message(QStringLiteral("Orientation set incorrectly: ") + QString::number(str_Orientation) +
                    QStringLiteral(".") + kCrLf + QStringLiteral("Orientation set to portrait."),
                QStringLiteral("Error in orientation - "));
    PageWidths[slot] = w;
    PageHeights[slot] = h;
    PageOrientations[slot] = QLatin1Char('p');
}

QString korPDF::PageOrientationLetter() const {
    // A const getter cannot add slots, so a SizeSlot past the end reads the last one; empty lists
    // give an empty text. The width and height getters do the same and give 0.
    const int slot = qMin(SizeSlot, static_cast<int>(PageOrientations.size())) - 1;
    return slot >= 0 ? QString(PageOrientations[slot]) : QString();
}

// The height is taken in points, whatever the user unit is, because the slots are written to the
// page box unscaled.
void korPDF::PDFPageHeight(double in_PageHeight) {
    ExtendSlots(SizeSlot);
    PageHeights[SizeSlot - 1] = in_PageHeight;
}

double korPDF::PDFGetPageHeight() const {
    return PageHeightNow();
}

void korPDF::PDFPageWidth(double in_PageWidth) {
    ExtendSlots(SizeSlot);
    PageWidths[SizeSlot - 1] = in_PageWidth;
}

double korPDF::PDFGetPageWidth() const {
    const int slot = qMin(SizeSlot, static_cast<int>(PageWidths.size())) - 1;
    return slot >= 0 ? PageWidths[slot] : 0;
}

double korPDF::PageHeightNow() const {
    const int slot = qMin(SizeSlot, static_cast<int>(PageHeights.size())) - 1;
    return slot >= 0 ? PageHeights[slot] : 0;
}

void korPDF::PDFSetMargins(int in_left, int in_top, int in_right, int in_bottom) {
    LeftMargin = in_left;
    TopMargin = in_top;
    RightMargin = in_right == -1 ? in_left : in_right;
    BottomMargin = in_bottom == -1 ? in_top : in_bottom;
}

void korPDF::PDFFileName(const QString& str_FileName) {
    FileName = str_FileName;
    // Dropping the earlier work file first means a second call abandons an output not yet ended.
    // An empty name stops here, with no file open.
    Output.reset();
    OutputOk = false;
    if (str_FileName.isEmpty()) return;
    // Made absolute now, so a later change of the working directory cannot move the place the file
    // is put in.
    OutputPath = QFileInfo(str_FileName).absoluteFilePath();
    if (QString why; !os::IsWritableTarget(OutputPath, &why)) {
        Message(QStringLiteral("Cannot create the PDF file ") + str_FileName + QStringLiteral(": ") + why +
                    QStringLiteral("."),
                QStringLiteral("PDF File - "));
        return;
    }
    // A run stopped as it put its PDF in place left the whole file beside it under its work name: removed
    // as the work file is made.
    Output = std::make_unique<os::SaveWork>(OutputPath);
    if (!Output->OpenWork(QByteArrayLiteral("%PDF-"))) {
        // Reported here, once; the object then writes nothing, so the report run cannot crash on it.
        Message(QStringLiteral("Cannot create the PDF file ") + str_FileName + QStringLiteral(".") + kCrLf +
                    Output->errorString(),
                QStringLiteral("PDF File - "));
        Output.reset();
        return;
    }
    OutputOk = true;
}

void korPDF::FailOutput(const QString& why) {
    // Clearing the flag stops WriteRaw and keeps PDFEndDoc from putting the file in place. Later
    // calls return here, so a full disk is reported once and not again for the writes that follow.
    if (!OutputOk) return;
    OutputOk = false;
    Message(QStringLiteral("Cannot write the PDF file ") + FileName + QStringLiteral(".") + kCrLf + why,
            QStringLiteral("PDF File - "));
}

void korPDF::DrawWatermark() {
    if (!WatermarkOn) return;
    PDFSetFont(QStringLiteral("0"), 50, 2);
    PDFSetTextColor(QVariantList{255, 192, 203});
    const double w = PDFGetStringWidth(WatermarkText, CurrentFont, 50);
    const double y = (std::sin(45.0) * w + PDFGetPageHeight()) / 2.15;
    const double x = (PDFGetPageWidth() - std::cos(45.0) * w) / 2.75;
    PDFSetRotation(45);
    PDFTextOut(WatermarkText, x, y);
    // PDFSetRotation stores the angle for the text that follows, so it is set back or the page's
    // own text would be slanted too.
    PDFSetRotation(0);
}

// PDFEndDoc calls this after the file is in place, so neither the message nor the folder appears
// for a failed document.
void korPDF::FinishedSteps() {
    if (ConfirmOnEnd)
        pdf::ShowMessage(QStringLiteral("PDF file generated."), QStringLiteral("Generated PDF file - "),
                         false);
    // The folder of the written file is opened in the desktop's file browser.
    if (ViewOnEnd) pdf::OpenFolder(QFileInfo(OutputPath).absolutePath());
}
