// korPDF: the document, its pages and objects, written strictly forwards with exact byte offsets.

#include "pdf/korPDF.h"

#include "pdf/PdfFormat.h"
#include "pdf/PdfShell.h"
#include "platform/os/WriteTarget.h"

#include <QDateTime>
#include <cerrno>

using pdf::AppendPdfNumber;
using pdf::Num;

namespace {

// Writes the document front to back and never seeks, so ByteTotal must match the bytes sent and
// objects refer to later ones by numbers worked out in advance. PDFBeginDoc writes the header and
// the information as object 1, then opens the first page; page k's content is object 2k and its
// length object 2k + 1. Drawing collects in PageContent until PDFNewPage or PDFCloseDoc writes it
// out. PDFCloseDoc then adds fonts, page tree, resources, images, pages, outlines, catalog and
// cross-reference table, in an order the numbering depends on. PDFEndDoc puts the file in place if
// every write succeeded.
const QByteArray kCrLfBytes = "\r\n";

// Why the output could not be written, from the system's error number taken just after the failure: Qt says
// "Unknown error" of a buffered write that the disk refused.
QString OutputFailure(const QFileDevice& output, int errnum) {
    if (errnum == ENOSPC || errnum == EDQUOT || errnum == EFBIG)
        return QStringLiteral("The disk is full. The file as it was before is kept.");
    // A zero error number means the system gave no reason, and Qt's own text is used instead.
    return errnum ? qt_error_string(errnum) : output.errorString();
}
// Both markers start with a percent sign, which opens a comment in PDF, so readers skip these
// lines.
const QByteArray kDebutObj = "%DEBUT_OBJ/%";
const QByteArray kFinObj = "%FIN_OBJ/%";

void Add(QByteArray& buffer, const QByteArray& line) {
    buffer += line;
    buffer += kCrLfBytes;
}

QByteArray ObjLine(int n) {
    return Num(n) + " 0 obj";
}

// A text of the document information or an outline title, as a string operand.
QByteArray StringOperand(const QString& text) {
    // The conversion comes before the escaping, so that brackets and backslashes are escaped in
    // the bytes that really go into the file.
    return pdf::EscapePdfText(pdf::ToWinAnsi(text));
}

} // namespace

void korPDF::AppendLine(QByteArrayView line) {
    PageContent.append(line);
    PageContent += kCrLfBytes;
}

void korPDF::AppendNumber(double v, int decimals) {
    AppendPdfNumber(PageContent, v, decimals);
}

void korPDF::EndLine() {
    PageContent += kCrLfBytes;
}

void korPDF::WriteRaw(const QByteArray& bytes) {
    if (!OutputOk) return;
    // Cleared first, so an error number left by some earlier call is not taken for the cause of
    // this failure. It is copied right after the write, before other calls can change it.
    errno = 0;
    if (Output->write(bytes) != bytes.size()) {
        const int errnum = errno;
        FailOutput(OutputFailure(*Output, errnum));
    }
}

// One object (or the header) as one line write: its text followed by a line end. The offset recorded for
// object `number` points at its number line, past any marker line in front of it.
void korPDF::WriteObjectText(int number, const QByteArray& text, int markerLength) {
    // Number 0 stands for text that is no object, such as the header and the cross-reference
    // table, and records no offset. With a marker line of 12 characters and its line end, an
    // object starting at byte 5000 is recorded at 5014.
    if (number > 0) {
        if (ObjectOffsets.size() <= number) ObjectOffsets.resize(number + 1);
        ObjectOffsets[number] = ByteTotal + markerLength;
    }
    WriteRaw(text);
    WriteRaw(kCrLfBytes);
    // The 2 is the line end written after the text. The header's 8 characters make 10 bytes, so
    // object 1 starts at offset 10. The count also advances after a failed write, which does no
    // harm as that file is not put in place.
    ByteTotal += text.size() + 2;
}

void korPDF::PDFBeginDoc() {
    if (!OutputOk) return;
    if (AfmFontNames.isEmpty()) {
        // Text needs at least one font; without metrics the document could not be completed.
        pdf::ShowMessage(QStringLiteral("No font metrics (.afm files) found in ") + AfmFolder +
                             QStringLiteral(".") + QStringLiteral("\r\nThe PDF file is not written."),
                         QStringLiteral("Fonts - "));
        // Dropping the output here makes PDFFileOk return false, so the caller can tell that no
        // document was begun.
        Output.reset();
        OutputOk = false;
        return;
    }
    PageNumber = 1;
    NbPage = 1;
    Images.clear();
    ObjectCount = 0;
    ByteTotal = 0;
    FontObjects.clear();
    UnicodeFonts.Clear();
    ObjectOffsets.clear();
    PageObjects.clear();
    PageLinks.clear();
    // Slot 0 stays unused and slot 1 belongs to the first page, so links can be added before
    // PDFNewPage grows the list.
    PageLinks.resize(2);
    PageLinkCount = 0;
    ObjectBuffer.clear();
    Writing = true;
    Closed = false;

    WriteHeader();
    // Title, author and the other information texts are written here, so they must be set before
    // PDFBeginDoc; later changes do not reach the file.
    WriteInfo();
    OpenContentStream(false);
}

void korPDF::WriteHeader() {
    ObjectCount = 0;
    WriteObjectText(0, "%PDF-1.3");
}

void korPDF::WriteInfo() {
    // This must stay the first object numbered: the trailer names the information as object 1, and
    // the pages count on their content starting at object 2.
    const int n = NextObject();
    QByteArray b;
    Add(b, ObjLine(n));
    Add(b, "<<");
    Add(b, "/Producer (" + StringOperand(Producer) + ")");
    Add(b, "/Author (" + StringOperand(Author) + ")");
    Add(b, "/CreationDate (D:" +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
    Add(b, "/Creator (" + StringOperand(Creator) + ")");
    Add(b, "/Keywords (" + StringOperand(Keywords) + ")");
    Add(b, "/Subject (" + StringOperand(Subject) + ")");
    Add(b, "/Title (" + StringOperand(Title) + ")");
    Add(b, "/ModDate ()");
    Add(b, ">>");
    Add(b, "endobj");
    WriteObjectText(n, b);
}

// The length is unknown until the page is complete, so the dictionary refers to the next object
// number, which CloseContentStream fills. Page 1 uses objects 2 and 3, page 2 objects 4 and 5. No
// other object may be numbered while a page is open.
void korPDF::OpenContentStream(bool withMarker) {
    const int n = NextObject();
    ObjectBuffer.clear();
    PageContent.truncate(0); // keeps its capacity for the next page
    // The marker goes into PageContent, so it lies inside the stream and counts in its length. The
    // object still begins at its number line, which is why its offset needs no marker correction.
    if (withMarker) AppendLine(kDebutObj);
    Add(ObjectBuffer, ObjLine(n));
    Add(ObjectBuffer, "<< /Length " + Num(n + 1) + " 0 R");
    Add(ObjectBuffer, " >>");
    Add(ObjectBuffer, "stream");
}

// Writes the open page's stream and its length object; the marker lines belong to pages ended by
// PDFNewPage.
void korPDF::CloseContentStream(bool withMarkers) {
    // The last number given out is still that of the open stream, as nothing is numbered between
    // opening and closing it.
    const int streamNumber = ObjectCount;
    QByteArray tail;
    Add(tail, "endstream");
    Add(tail, "endobj");
    if (withMarkers) Add(tail, kFinObj);

    if (ObjectOffsets.size() <= streamNumber) ObjectOffsets.resize(streamNumber + 1);
    ObjectOffsets[streamNumber] = ByteTotal;
    WriteRaw(ObjectBuffer);
    WriteRaw(PageContent);
    WriteRaw(tail);
    WriteRaw(kCrLfBytes);
    ByteTotal += ObjectBuffer.size() + PageContent.size() + tail.size() + 2;
    // Only the bytes between the stream keyword's line end and "endstream" count. The size is
    // taken before the buffer is emptied for the next page.
    const qint64 length = PageContent.size();
    ObjectBuffer.clear();
    PageContent.truncate(0);

    const int n = NextObject();
    QByteArray b;
    if (withMarkers) Add(b, kDebutObj);
    Add(b, ObjLine(n));
    Add(b, Num(length));
    Add(b, "endobj");
    if (withMarkers) Add(b, kFinObj);
    // The marker stands before the number line, so its length and line end are passed on to keep
    // the recorded offset on the object itself.
    WriteObjectText(n, b, withMarkers ? kDebutObj.size() + 2 : 0);
}

void korPDF::PDFEndPage() {
    ++SizeSlot;
    // The new slot starts as a copy of the old one, so the watermark still sees the size of the
    // page being ended. A size set between PDFEndPage and PDFNewPage then applies to the next
    // page.
    ExtendSlots(SizeSlot);
    DrawWatermark();
}

void korPDF::PDFNewPage() {
    CurrentX = LeftMargin;
    CurrentY = TopMargin;
    PageLinkCount = 0;
    ++PageNumber;
    if (PageLinks.size() <= PageNumber) PageLinks.resize(PageNumber + 1);
    // Without a begun document the drawn content is thrown away, so a caller can go on page by
    // page after a failed start.
    if (Writing) {
        CloseContentStream(true);
        OpenContentStream(true);
    } else {
        PageContent.clear();
    }
    DrawWatermark();
}

void korPDF::PDFCloseDoc() {
    if (!Writing) return;
    DrawWatermark();
    CloseContentStream(false);
    // Fonts wait until the end because the Unicode faces in use are known only when all text is
    // drawn. From here to the pages the order is fixed: the page tree and the resources compute
    // the numbers of objects that follow them.
    WriteFontObjects();
    WritePagesTree();
    WriteResources();
    for (int i = 1; i <= Images.size(); ++i)
        WriteImageObject(i);
    for (int k = 1; k <= PageNumber; ++k)
        WritePage(k);
    WriteOutlines();
    WriteCatalog();
    WriteXref();
    WriteRaw("%%EOF\r\n");
    // Makes a second call return at once, while Closed tells PDFEndDoc that a complete file is
    // waiting to be put in place.
    Writing = false;
    Closed = true;
    NbPage = PageNumber;
    // A failure here shows again when the file is put in place, and is said then.
    if (OutputOk) Output->Sync();
}

void korPDF::PDFEndDoc() {
    // Returns at once if the caller has already closed the document. If none was begun, Closed is
    // false and nothing is put in place or reported.
    PDFCloseDoc();
    if (!Closed) return;
    Closed = false;
    // Moved into place only when every byte was written.
    errno = 0;
    if (OutputOk && !Output->Commit()) {
        const int errnum = errno;
        FailOutput(OutputFailure(*Output, errnum));
    }
    // Releases the work file in both cases; one that was not committed is dropped, and the earlier
    // file stays as it was.
    Output.reset();
    if (!OutputOk) return;
    // The rename is on the disk too, as the file's bytes are: a power cut leaves the new PDF or the old one.
    os::SyncFolderOf(OutputPath);
    FinishedSteps();
}

void korPDF::WriteFontObjects() {
    for (const QString& name : AfmFontNames)
        WriteFontObject("Type1", name.toLatin1(), "WinAnsiEncoding");
    // The Unicode faces the text used, numbered on after the standard fonts in the order of first use.
    for (int i = 0; i < UnicodeFonts.Count(); ++i) {
        // Each face takes a fixed block of consecutive numbers, reserved before its objects are
        // written. The first number of the block is the one the resources list under the font's
        // name.
        const int first = ObjectCount + 1;
        ObjectCount += pdf::EmbeddedFonts::kObjectsPerFont;
        FontObjects.append(first);
        UnicodeFonts.WriteObjects(
            i, first, int(FontObjects.size()),
            [this](int number, const QByteArray& text) { WriteObjectText(number, text); });
    }
}

void korPDF::WriteFontObject(const QByteArray& subtype, const QByteArray& baseFont,
                             const QByteArray& encoding) {
    const int n = NextObject();
    FontObjects.append(n);
    QByteArray b;
    Add(b, ObjLine(n));
    Add(b, "<< /Type /Font");
    Add(b, "/Subtype /" + subtype);
    // The font has just been appended, so the size of the list is its number counted from 1: the
    // same name WriteResources gives it and the page content uses.
    Add(b, "/Name /F" + Num(FontObjects.size()));
    Add(b, "/BaseFont /" + baseFont);
    Add(b, "/Encoding /" + encoding);
    Add(b, ">>");
    Add(b, "endobj");
    WriteObjectText(n, b);
}

void korPDF::WritePagesTree() {
    PagesObject = NextObject();
    QByteArray b;
    Add(b, kDebutObj);
    Add(b, ObjLine(PagesObject));
    Add(b, "<< /Type /Pages");
    Add(b, "/Kids [");
    for (int k = 1; k <= PageNumber; ++k)
        Add(b, Num(k + PagesObject + 1 + Images.size()) + " 0 R");
    Add(b, "]");
    Add(b, "/Count " + Num(PageNumber));
    Add(b, ">>");
    Add(b, "endobj");
    WriteObjectText(PagesObject, b, kDebutObj.size() + 2);
}

void korPDF::WriteResources() {
    ResourcesObject = NextObject();
    QByteArray b;
    Add(b, ObjLine(ResourcesObject));
    Add(b, "<< /ProcSet [ /PDF /Text /ImageC]");
    Add(b, "/XObject << ");
    for (int i = 1; i <= Images.size(); ++i)
        Add(b, "/ImgJPEG" + Num(i) + " " + Num(ResourcesObject + i) + " 0 R");
    Add(b, ">>");
    Add(b, "/Font << ");
    for (int j = 1; j <= FontObjects.size(); ++j)
        Add(b, "/F" + Num(j) + " " + Num(FontObjects[j - 1]) + " 0 R ");
    Add(b, ">>");
    Add(b, ">>");
    Add(b, "endobj");
    WriteObjectText(ResourcesObject, b);
}

void korPDF::WriteImageObject(int i) {
    const pdf::JpegImage& img = Images[i - 1];
    const int n = NextObject();
    QByteArray b;
    Add(b, ObjLine(n));
    Add(b, "<</Type /XObject");
    Add(b, "/Subtype /Image");
    // The JPEG bytes go into the file as they are, since DCTDecode is the filter for JPEG data.
    // The length is known beforehand and given directly, unlike that of page content.
    Add(b, "/Filter [/DCTDecode ]");
    Add(b, "/Width " + Num(img.Width));
    Add(b, "/Height " + Num(img.Height));
    Add(b, "/ColorSpace /" + img.ColorSpace.toLatin1());
    Add(b, "/BitsPerComponent " + Num(img.BitsPerComponent));
    Add(b, "/Length " + Num(img.Data.size()));
    Add(b, "/Name /ImgJPEG" + Num(i) + ">>");
    Add(b, "stream");
    QByteArray tail;
    Add(tail, "endstream");
    Add(tail, "endobj");

    if (ObjectOffsets.size() <= n) ObjectOffsets.resize(n + 1);
    ObjectOffsets[n] = ByteTotal;
    WriteRaw(b);
    WriteRaw(img.Data);
    WriteRaw(kCrLfBytes);
    WriteRaw(tail);
    WriteRaw(kCrLfBytes);
    // Adds up the five writes above, the two line ends counting 2 bytes each. A write added or
    // removed there must change this sum, or the offsets of all later objects are wrong.
    ByteTotal += b.size() + img.Data.size() + 2 + tail.size() + 2;
}

void korPDF::WritePage(int k) {
    const int n = NextObject();
    if (PageObjects.size() <= k) PageObjects.resize(k + 1);
    PageObjects[k] = n;
    // Page k takes its box from size slot k; a page begun without PDFEndPage shares the last slot.
    const int slot = qMin(k, static_cast<int>(PageWidths.size())) - 1;
    QByteArray b;
    Add(b, ObjLine(n));
    Add(b, "<< /Type /Page");
    Add(b, "/Parent " + Num(PagesObject) + " 0 R");
    // The shared resources dictionary is named by every page, so viewers find its fonts and images.
    Add(b, "/Resources " + Num(ResourcesObject) + " 0 R");
    Add(b, "/MediaBox [ 0 0 " + pdf::PlainNumber(PageWidths[slot]) + " " +
               pdf::PlainNumber(PageHeights[slot]) + "]");
    if (k < PageLinks.size() && !PageLinks[k].isEmpty()) {
        QByteArray annots = "/Annots [";
        for (const LinkRecord& link : PageLinks[k]) {
            // The rectangle runs from (x, y) to the corner `height` below, in the page's points
            // counted from the bottom edge; PDF accepts any two opposite corners.
            annots += "<</Type /Annot /Subtype /Link /Rect [" + pdf::PlainNumber(link.x) + " " +
                      pdf::PlainNumber(link.y) + " " + pdf::PlainNumber(link.x + link.width) + " " +
                      pdf::PlainNumber(link.y - link.height) + "] /Border [0 0 0] ";
            if (!link.target.isEmpty())
                annots += "/A <</S /URI /URI (" + pdf::EscapePdfText(link.target) + ")>>>>" + kCrLfBytes;
            else
                annots += ">>" + kCrLfBytes; // a link without a target still ends its dictionary
        }
        annots += "]";
        Add(b, annots);
    }
    // Object 1 is the information and each page used two numbers, stream and length, so page 3
    // finds its content in object 6.
    Add(b, "/Contents " + Num(2 * k) + " 0 R");
    Add(b, ">>");
    Add(b, "endobj");
    Add(b, kFinObj);
    WriteObjectText(n, b);
}

void korPDF::WriteOutlines() {
    const int N = Outlines.size();
    if (N == 0) {
        OutlinesObject = 0;
        return;
    }
    // Turns the flat list into a tree in one pass. `last` holds the latest entry of each level on
    // the current branch. For levels 0, 1, 1, 0 entry 0 gets First 1 and Last 2, entries 1 and 2
    // are linked as neighbours, and entry 3 follows entry 0.
    QVector<int> last;
    int prevLevel = 0;
    for (int i = 0; i < N; ++i) {
        OutlineEntry& e = Outlines[i];
        // A level may rise by one at most from one entry to the next; a jump is taken as the next level.
        e.Level = qBound(0, e.Level, i == 0 ? 0 : prevLevel + 1);
        const int L = e.Level;
        if (L > 0) {
            const int parent = last[L - 1];
            e.Parent = parent;
            Outlines[parent].Last = i;
            Outlines[parent].HasLast = true;
            if (L > prevLevel) {
                Outlines[parent].First = i;
                Outlines[parent].HasFirst = true;
            }
        } else {
            // The root is numbered right after the N entries, so index N leads to it when n is
            // added below.
            e.Parent = N;
        }
        // An entry no deeper than the one before has an earlier neighbour, and last[L] is sure to
        // exist because `last` reaches down to prevLevel.
        if (L <= prevLevel && i >= 1) {
            const int prev = last[L];
            Outlines[prev].Next = i;
            Outlines[prev].HasNext = true;
            e.Prev = prev;
            e.HasPrev = true;
        }
        // Forgets the deeper levels, so a later child cannot be linked to an entry of a branch
        // already left.
        last.resize(L + 1);
        last[L] = i;
        prevLevel = L;
    }
    const int n = ObjectCount + 1;
    for (int i = 0; i < N; ++i) {
        const OutlineEntry& e = Outlines[i];
        const int number = NextObject();
        // Needs the page objects, hence the call after WritePage. A bookmark with a page outside
        // the document is led to the nearest existing one.
        const int page = qBound(1, e.Page, static_cast<int>(PageObjects.size()) - 1);
        const int slot = qMin(page, static_cast<int>(PageHeights.size())) - 1;
        QByteArray b;
        Add(b, ObjLine(number));
        Add(b, "<</Title (" + e.Title + ")");
        Add(b, "/Parent " + Num(n + e.Parent) + " 0 R");
        if (e.HasPrev) Add(b, "/Prev " + Num(n + e.Prev) + " 0 R");
        if (e.HasNext) Add(b, "/Next " + Num(n + e.Next) + " 0 R");
        if (e.HasFirst) Add(b, "/First " + Num(n + e.First) + " 0 R");
        if (e.HasLast) Add(b, "/Last " + Num(n + e.Last) + " 0 R");
        QByteArray dest = "/Dest [" + Num(PageObjects[page]) + " 0 R /XYZ 0 ";
        // Y is in user units from the top, while PDF counts points from the bottom: 2 cm down an
        // A4 page is 841.89 - 56.69, about 785.2. The null after it keeps the viewer's zoom.
        AppendPdfNumber(dest, PageHeights[slot] - e.Y * ScaleFactor);
        Add(b, dest + " null]");
        Add(b, "/Count 0>>");
        Add(b, "endobj");
        WriteObjectText(number, b);
    }
    OutlinesObject = NextObject();
    QByteArray b;
    Add(b, ObjLine(OutlinesObject));
    Add(b, "<</Type /Outlines /First " + Num(n) + " 0 R");
    Add(b, "/Last " + Num(n + last[0]) + " 0 R>>");
    Add(b, "endobj");
    WriteObjectText(OutlinesObject, b);
}

void korPDF::WriteCatalog() {
    CatalogObject = NextObject();
    const int firstPage = PageObjects.size() > 1 ? PageObjects[1] : 0;
    QByteArray b;
    Add(b, ObjLine(CatalogObject));
    Add(b, "<<");
    Add(b, "/Type /Catalog");
    Add(b, "/Pages " + Num(PagesObject) + " 0 R");
    // A mode never set counts as 0, the whole page. Numbers other than 0, 1 and 2 are percentages,
    // so 150 is written as a factor of 1.5.
    const int zoom = ZoomMode.isValid() ? ZoomMode.toInt() : 0;
    QByteArray open = "/OpenAction [" + Num(firstPage) + " 0 R ";
    if (zoom == 0)
        open += "/Fit]";
    else if (zoom == 1)
        open += "/FitH null]";
    else if (zoom == 2)
        open += "/XYZ null null 1]";
    else {
        open += "/XYZ null null ";
        AppendPdfNumber(open, zoom / 100.0);
        open += "]";
    }
    Add(b, open);
    switch (LayoutMode.isValid() ? LayoutMode.toInt() : 0) {
    case 0:
        Add(b, "/PageLayout /SinglePage");
        break;
    case 1:
        Add(b, "/PageLayout /OneColumn");
        break;
    case 2:
        Add(b, "/PageLayout /TwoColumnLeft");
        break;
    default:
        break;
    }
    if (ThumbsOn) Add(b, "/PageMode /UseThumbs");
    if (OutlinesOn) {
        // Without bookmarks there is no outline root to name (object 0 is the free entry).
        if (OutlinesObject != 0) Add(b, "/Outlines " + Num(OutlinesObject) + " 0 R");
        Add(b, "/PageMode /UseOutlines");
    }
    if (ViewerPrefsOn) {
        // Each decimal digit of the number switches on one entry, in any order: 15 hides the
        // toolbar and centres the window.
        const QString digits = QString::number(ViewerPrefs);
        Add(b, "/ViewerPreferences<<");
        const struct {
            char digit;
            const char* entry;
        } prefs[] = {{'2', "/HideMenubar true"},     {'1', "/HideToolbar true"},  {'3', "/HideWindowUI true"},
                     {'6', "/DisplayDocTitle true"}, {'5', "/CenterWindow true"}, {'4', "/FitWindow true"}};
        for (const auto& p : prefs)
            if (digits.contains(QLatin1Char(p.digit))) Add(b, p.entry);
        Add(b, ">>");
    }
    Add(b, ">>");
    Add(b, "endobj");
    WriteObjectText(CatalogObject, b);
}

void korPDF::WriteXref() {
    // One more than the objects, for the free entry 0 that opens the table.
    const int S = ObjectCount + 1;
    QByteArray b;
    b.reserve(64 + S * 20);
    Add(b, "xref");
    Add(b, "0 " + Num(S));
    Add(b, "0000000000 65535 f");
    char entry[32];
    for (int i = 1; i <= ObjectCount; ++i) {
        const qint64 offset = i < ObjectOffsets.size() ? ObjectOffsets[i] : 0;
        // The format requires entries of exactly 20 bytes: 10 digits, a blank, 5 digits, a blank,
        // the letter and a two-byte line end. Readers find an entry by multiplying, so the width
        // must not change.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(offset));
        b += entry;
    }
    Add(b, "trailer");
    Add(b, "<< /Size " + Num(S));
    Add(b, "/Root " + Num(CatalogObject) + " 0 R");
    Add(b, "/Info 1 0 R");
    Add(b, ">>");
    Add(b, "startxref");
    // The table is not yet written, so ByteTotal is still the offset of its "xref" line, which is
    // what startxref must name.
    Add(b, Num(ByteTotal));
    WriteObjectText(0, b);
}
