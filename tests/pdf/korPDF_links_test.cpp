// Links and bookmarks.

#include "PdfTestSupport.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pdftest;

namespace {

// Builds small documents with bookmarks and links and checks the PDF objects that come out. The
// bookmark tests go through WithBookmarks, which writes one page and hands back this pair: the
// bytes for looking up objects, and the path for qpdf. The link tests drive the writer themselves
// and compare annotation rectangles and addresses with values worked out from the page height of
// 841.89 points. Object numbers are fixed by the order of writing, so the expected references hold
// only for the number of fonts and pages used here.
struct Written {
    QByteArray bytes;
    QString path;
};

// Bookmarks at the given levels, one page, points.
Written WithBookmarks(const testsupport::TempDir& tmp, const QList<int>& levels,
                      const QStringList& titles = {}) {
    // The name is the same on each call, so a second call with the same folder replaces the first
    // document; the bytes returned earlier are a copy and stay valid.
    const QString path = tmp.file("b.pdf");
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    pdf->PDFSetUnit(0);
    pdf->PDFUseOutlines(true);
    pdf->PDFBeginDoc();
    // An entry without a title of its own is called B0, B1 and so on. The positions 100, 101, ...
    // are in points from the top, so the first one becomes 841.89 - 100 = 741.89 in the
    // destination.
    for (int i = 0; i < levels.size(); ++i)
        pdf->PDFSetBookmark(titles.value(i, QString("B%1").arg(i)), levels[i], 100 + i);
    pdf->PDFEndDoc();
    // Read only after PDFEndDoc, because the finished file is not at its path before that.
    return {ReadAll(path), path};
}

// Objects of a one-page, one-font document: 1 info, 2-3 stream, 4 font, 5 pages, 6 resources, 7 page;
// bookmarks start at 8.
constexpr int kFirstOutline = 8;

} // namespace

TEST(korPDFLinks, BookmarkTreeOfLevels0110) {
    testsupport::TempDir tmp;
    // The four entries become objects 8 to 11 in the order they were set. The two of level 1 hang
    // under the first, and the last is a sibling of the first.
    const Written w = WithBookmarks(tmp, {0, 1, 1, 0});
    const int n = kFirstOutline;
    // The root is written after its entries, as object 12, and the catalog follows as 13.
    const int root = n + 4;
    const QByteArray e0 = ObjectText(w.bytes, n), e1 = ObjectText(w.bytes, n + 1),
                     e2 = ObjectText(w.bytes, n + 2), e3 = ObjectText(w.bytes, n + 3);
    // The trailing " 0 R" closes the number, so a search for object 1 cannot match object 12.
    auto ref = [](int k) { return QByteArray::number(k) + " 0 R"; };
    EXPECT_TRUE(e0.contains("/Parent " + ref(root)));
    EXPECT_TRUE(e0.contains("/Next " + ref(n + 3)));
    EXPECT_TRUE(e0.contains("/First " + ref(n + 1)));
    EXPECT_TRUE(e0.contains("/Last " + ref(n + 2)));
    // As the first of its level the entry must have no /Prev; a reader follows these links to walk
    // the siblings.
    EXPECT_FALSE(e0.contains("/Prev"));
    EXPECT_TRUE(e1.contains("/Parent " + ref(n)));
    EXPECT_TRUE(e1.contains("/Next " + ref(n + 2)));
    EXPECT_TRUE(e2.contains("/Prev " + ref(n + 1)));
    EXPECT_TRUE(e3.contains("/Parent " + ref(root)));
    EXPECT_TRUE(e3.contains("/Prev " + ref(n)));
    EXPECT_TRUE(e0.contains("/Dest [7 0 R /XYZ 0 741.89 null]\r\n/Count 0>>"));
    EXPECT_TRUE(ObjectText(w.bytes, root)
                    .contains("<</Type /Outlines /First " + ref(n) + "\r\n/Last " + ref(n + 3) + ">>"));
    EXPECT_TRUE(
        ObjectText(w.bytes, root + 1).contains("/Outlines " + ref(root) + "\r\n/PageMode /UseOutlines"));
    EXPECT_EQ(CheckXref(w.bytes), "");
    if (HaveTool("qpdf")) {
        EXPECT_TRUE(RunTool("qpdf", {"--check", w.path}).contains("No syntax"));
    }
}

TEST(korPDFLinks, SingleAndSiblingBookmarks) {
    testsupport::TempDir tmp;
    Written w = WithBookmarks(tmp, {0}, {"Only (one)"});
    // Parentheses delimit PDF strings, so those within a title must carry a backslash. With one
    // entry the root is object 9, and its first and last child are the same object.
    EXPECT_TRUE(ObjectText(w.bytes, 8).contains("<</Title (Only \\(one\\))\r\n/Parent 9 0 R\r\n/Dest"));
    EXPECT_TRUE(ObjectText(w.bytes, 9).contains("/First 8 0 R\r\n/Last 8 0 R>>"));
    w = WithBookmarks(tmp, {0, 0});
    EXPECT_TRUE(ObjectText(w.bytes, 8).contains("/Next 9 0 R"));
    EXPECT_TRUE(ObjectText(w.bytes, 9).contains("/Prev 8 0 R"));
}

TEST(korPDFLinks, LevelJumpsAreTakenAsTheNextLevel) {
    testsupport::TempDir tmp;
    // The entries are objects 8 to 11. The third asks for level 3 right after a level 0, and is
    // treated as level 1, so its parent is object 9. Starting at 2 and going down to -1 must also
    // give a file with a sound structure.
    const Written w = WithBookmarks(tmp, {2, 0, 3, -1});
    EXPECT_EQ(CheckXref(w.bytes), "");
    EXPECT_TRUE(ObjectText(w.bytes, 10).contains("/Parent 9 0 R")); // the 3 hangs under the entry before it
    if (HaveTool("qpdf")) {
        int code = -1;
        // The exit code is tested here because qpdf returns 0 only when it has neither errors nor
        // warnings. Starting from -1 makes a run that sets no code fail.
        RunTool("qpdf", {"--check", w.path}, &code);
        EXPECT_EQ(code, 0);
    }
}

TEST(korPDFLinks, TextLinkAnnotation) {
    testsupport::TempDir tmp;
    const QString path = tmp.file("l.pdf");
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    pdf->PDFBeginDoc();
    pdf->PDFSetFont("Arial", 10);
    // The link's box takes the text width cut to whole points, so the expected right edge has to
    // be cut in the same way.
    const double width = std::floor(pdf->PDFGetStringWidth("Go (here)", "", 10));
    // The address holds parentheses and a backslash, so both the shown text and the URI have to be
    // escaped.
    pdf->PDFLink(2, 5, "Go (here)", "http://www.example.com/a(b)\\c");
    // Without a separate address the shown text serves as the address.
    pdf->PDFLink(2, 7, "http://www.example.org/");
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    const QByteArray content = PageContent(b, 1);
    EXPECT_TRUE(content.contains("%DEBUT_LINK/%\r\nq 0 g \r\n%DEBUT_TEXT/%"));
    EXPECT_TRUE(content.contains("(Go \\(here\\)) Tj\r\nET\r\n"));
    EXPECT_TRUE(content.contains(" re f\r\nQ\r\n%FIN_TEXT/%\r\n%FIN_LINK/%")); // underlined
    // The box starts at x = 56.69 and y = 841.89 - 141.73 = 700.16, and its second y lies 10
    // points lower, which is the font size.
    const QByteArray page = ObjectText(b, 7);
    // x = 2 cm, y = H - 5 cm from the bottom; the width and height are the text's, in points.
    const QByteArray rect =
        "/Rect [" + pdf::PlainNumber(2 * 72 / 2.54) + " " + pdf::PlainNumber(841.89 - 5 * 72 / 2.54) + " " +
        pdf::PlainNumber(2 * 72 / 2.54 + width) + " " + pdf::PlainNumber(841.89 - 5 * 72 / 2.54 - 10) + "]";
    EXPECT_TRUE(
        page.contains("/Annots [<</Type /Annot /Subtype /Link " + rect +
                      " /Border [0 0 0] /A <</S /URI /URI (http://www.example.com/a\\(b\\)\\\\c)>>>>\r\n"))
        << page.data();
    // The second annotation is followed directly by the closing bracket, which shows that the page
    // has exactly one array holding both links.
    EXPECT_TRUE(page.contains("/URI (http://www.example.org/)>>>>\r\n]\r\n/Contents 2 0 R"));
    if (HaveTool("qpdf")) {
        EXPECT_TRUE(RunTool("qpdf", {"--check", path}).contains("No syntax"));
    }
}

TEST(korPDFLinks, ShapeLinksAndLinksPerPage) {
    testsupport::TempDir tmp;
    const QString path = tmp.file("s.pdf");
    auto pdf = NewWriter(path, MakeFontsDir(tmp.path(), {"Helvetica"}));
    pdf->PDFSetUnit(0);
    pdf->PDFBeginDoc();
    pdf->PDFSetFont("Arial", 10);
    // The link box of this rectangle starts 25 points, half its height, below the top edge: 841.89
    // - 360 - 25 = 456.89. It ends 10 points lower, at 446.89. Across it runs from 20 to 420,
    // starting 5 points inside the left edge.
    pdf->PDFDrawRectangle(15, 360, 400, 50, "Essai URL");
    pdf->PDFDrawEllipse(100, 100, 50, 0, "http://www.example.net/");
    pdf->PDFDrawRectangle(15, 500, 100, 20); // no link
    pdf->PDFEndPage();
    pdf->PDFNewPage();
    pdf->PDFLink(10, 10, "page two");
    pdf->PDFEndPage();
    // The third page stays empty and is not ended by hand; PDFEndDoc completes it.
    pdf->PDFNewPage();
    pdf->PDFEndDoc();
    const QByteArray b = ReadAll(path);
    // The annotations of each page object.
    const QRegularExpression annot("<</Type /Annot");
    QList<int> counts;
    // Page objects are found through their content stream, since their numbers depend on how many
    // other objects there are. Each stream takes two numbers, so page k has its content in object
    // 2 * k: 2, 4 and 6.
    for (int k = 1; k <= 3; ++k) {
        int pageObject = 0;
        // The search stops at the first match; if none is found the number stays 0 and the count
        // comparison below is left to show it.
        for (int n = 1; n < 40 && !pageObject; ++n)
            if (ObjectText(b, n).contains("/Contents " + QByteArray::number(2 * k) + " 0 R")) pageObject = n;
        counts << static_cast<int>(QString::fromLatin1(ObjectText(b, pageObject)).count(annot));
    }
    // Two links on the first page, one on the second and none on the third: the list of links
    // starts afresh with each page.
    EXPECT_EQ(counts, (QList<int>{2, 1, 0}));
    EXPECT_TRUE(b.contains("/Rect [20 456.89 420 446.89] /Border [0 0 0] /A <</S /URI /URI (Essai URL)>>>>"));
    EXPECT_TRUE(PageContent(b, 1).contains("%DEBUT_LINK/%"));
}
