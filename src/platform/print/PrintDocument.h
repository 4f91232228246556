#pragma once
// A print document as the dp… calls build it: pages of recorded drawing operations in centimetres from the
// paper's top-left corner. One recording serves the preview, the printer and a PDF file (PageRenderer.h).

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace print {

constexpr int kPaperA4 = 9; // the only paper code the engine knows
constexpr double kA4WidthCm = 21.0;
constexpr double kA4HeightCm = 29.7;

// Style bits of a font, and alignment codes of a text.
enum StyleBits : int { kBold = 1, kItalic = 2, kUnderline = 4 };
enum Align : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// A font as dpFont selects it.
struct PrintFont {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    int style = 0;    // bold 1 + italic 2 + underline 4
    int fourth = 0;   // dpFont's fourth argument, kept as passed
    QFont ToQFont() const;
    bool operator==(const PrintFont&) const = default;
};

// The operations of a page are kept small, as a report records hundreds of thousands of them: a font is one
// of the document's few distinct fonts, a text is kept by the document in blocks of texts, and the rarer
// large operations are kept apart from the page's list.
struct FontOp {
    const PrintFont* font = nullptr; // owned by the document
    bool operator==(const FontOp& other) const { return *font == *other.font; }
};
struct TextOp {
    double x = 0, y = 0; // y is the top of the text line
    int align = kAlignLeft;
    quint32 text = 0;                               // where the document keeps its text (PrintDocument::Text)
    bool operator==(const TextOp&) const = default; // of one document
};
// A text wrapped between x1 and x2, one line every pitch from y, none starting at or below bottom.
struct WrapTextOp {
    double x1 = 0, y = 0, x2 = 0, bottom = 0, pitch = 0;
    QString text;
    QStringList lines; // the lines written, as the page shows them
    bool operator==(const WrapTextOp&) const = default;
};
struct LineOp {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0; // points; 0 or less draws the thinnest rule
    int last = 0;     // dpLine's last argument, kept as passed
    bool operator==(const LineOp&) const = default;
};
struct PictureOp {
    int id = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PictureOp&) const = default;
};
// An operation kept apart from the page's list, so that the list's entries stay the size of the small ones:
// a report records hundreds of thousands of texts and few wrapped texts. Compares by what it holds.
template <class Op> class Boxed {
public:
    explicit Boxed(Op op) : op_(std::make_shared<const Op>(std::move(op))) {}
    const Op& operator*() const { return *op_; }
    const Op* operator->() const { return op_.get(); }
    bool operator==(const Boxed& other) const { return *op_ == *other.op_; }

private:
    std::shared_ptr<const Op> op_;
};
using WrapTextRef = Boxed<WrapTextOp>;
// An operation kept by the document, apart from the page's list.
template <class Op> class Kept {
public:
    explicit Kept(const Op* op) : op_(op) {}
    const Op& operator*() const { return *op_; }
    const Op* operator->() const { return op_; }
    bool operator==(const Kept& other) const { return *op_ == *other.op_; }

private:
    const Op* op_;
};
using LineRef = Kept<LineOp>;
using PictureRef = Kept<PictureOp>;

using PrintOp = std::variant<FontOp, TextOp, WrapTextRef, LineRef, PictureRef>;

struct PrintPage {
    int paper = kPaperA4;
    bool landscape = false;
    int option = 0;      // dpNewPage's last argument, kept as passed
    PrintFont startFont; // the font in effect when the page began, so that a page renders on its own
    std::vector<PrintOp> ops;

    double WidthCm() const { return landscape ? kA4HeightCm : kA4WidthCm; }
    double HeightCm() const { return landscape ? kA4WidthCm : kA4HeightCm; }
};

// What dpStartDoc was given; only the title, paper and orientation change what is drawn.
struct StartOptions {
    int owner = 0;
    QString title;
    QString output;
    int mode = 1;
    int paper = kPaperA4;
    bool landscape = false;
    int flags = 0;
    int options = 0;
};

// What dpSetEMailOptions was given; E-mail in the preview uses the addresses, subject and body.
struct MailOptions {
    QString to, cc, bcc, from, subject, body;
    int flag1 = 0, flag2 = 0;
};

namespace detail {

// Texts kept one after another in blocks of bytes, each found by a number: a text of ASCII characters
// takes a byte a character, others two; a length byte goes before a short ASCII text, five bytes before any
// other; a text too long for a block is kept on its own.
class TextStore {
public:
    quint32 Add(QStringView text);
    QString At(quint32 where) const;

private:
    static constexpr quint32 kBlockBits = 16;
    static constexpr quint32 kBlock = 1u << kBlockBits;
    unsigned char* Room(quint32 size, quint32* where);

    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    quint32 used_ = kBlock; // in the last block
    std::vector<QString> long_;
};

} // namespace detail

// Holds the fonts, characters and operations its pages point to: it is not copied.
class PrintDocument {
public:
    explicit PrintDocument(const StartOptions& start);
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    const StartOptions& Start() const { return start_; }
    QString Title() const { return start_.title; }
    const std::vector<PrintPage>& Pages() const { return pages_; }
    QString Text(const TextOp& op) const { return texts_.At(op.text); }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const PrintFont& CurrentFont() const { return font_; }

    void SetFont(const PrintFont& font);
    void AddText(double x, double y, int align, const QString& text);
    // Returns the number of lines written.
    int AddWrappedText(double x1, double y, double x2, double bottom, double pitch, const QString& text);
    int LastWrapCount() const { return lastWrapCount_; }
    void AddLine(double x1, double y1, double x2, double y2, double width, int last);
    // Loads a picture file once; returns its id (1, 2, …), or 0 when the file is not a readable image.
    int AddPicture(const QString& path);
    // False when the id names no picture.
    bool DrawPicture(int id, double x1, double y1, double x2, double y2);
    const QImage* Picture(int id) const;
    void NewPage(int paper, bool landscape, int option);

    void SetMailOptions(const MailOptions& options) { mail_ = options; }
    const MailOptions& Mail() const { return mail_; }
    void SetAttachExt(const QString& ext) { attachExt_ = ext; }
    QString AttachExt() const { return attachExt_; }

    // One line per page ("page 2 A4 landscape") and per operation ("text 3 4 2 Hello"), for tests and dumps.
    QStringList Dump() const;

private:
    void Record(PrintOp op) { pages_.back().ops.push_back(std::move(op)); }
    const PrintFont* Interned(const PrintFont& font);

    StartOptions start_;
    std::vector<PrintPage> pages_;
    PrintFont font_;
    std::vector<QImage> pictures_;
    int lastWrapCount_ = 0;
    MailOptions mail_;
    QString attachExt_;
    // Never moved once made, as the pages' operations point to them.
    std::deque<PrintFont> fonts_;
    std::deque<LineOp> lines_;
    std::deque<PictureOp> pictureOps_;
    detail::TextStore texts_;
};

// The width in points of a text at its font's size, as an output that sets text in faces of its own measures
// it (the report's PDF writer). Texts wrapped for such an output are measured with it, so that each of their
// runs is measured in the face it is set in, whatever the system's fonts and language.
using TextMeasure = double (*)(QStringView text, const PrintFont& font);

// The lines a text wraps to at a width in centimetres, in a font, measured at a fixed resolution so that the
// result does not depend on the screen or printer: hard line breaks (CR LF, CR, LF) end lines; a line breaks
// after the last blank that lets it fit; a word wider than the line is broken between characters; blanks at
// the end of a wrapped line are dropped. An empty text is one empty line; a width of 0 or less does not wrap.
// Measured with `measure` when one is given, else with the engine's metrics of the font.
QStringList WrapLines(const QString& text, const PrintFont& font, double widthCm,
                      TextMeasure measure = nullptr);

// The width of a text in a font, in centimetres, measured as WrapLines measures.
double TextWidthCm(const QString& text, const PrintFont& font);

// The number of lines WrapLines gives, found without building them (WrapCount.cpp).
int WrapLineCount(const QString& text, const PrintFont& font, double widthCm, TextMeasure measure = nullptr);

// The metrics WrapLines measures a font with, and a length in centimetres in their units.
QFontMetricsF MeasureMetrics(const PrintFont& font);
double CmToMeasure(double cm);

} // namespace print
