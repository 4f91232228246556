// The output sink of a report run: every text, rule and font goes to the print engine's document and, with
// "Preview + PDF File", to the run's PDF writer as well; wrapped texts are written line by line, and with
// "Preview + Excel" copied into the workbook.

#include "core/mdlGlobal.h"
#include "pdf/UnicodeText.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "report/FieldPositions.h"
#include "report/LevelRows.h"
#include "report/OutputSink.h"
#include "report/PageHeadWatch.h"
#include "report/ReportPrinter.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/RowMemo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace {

using reportshared::kExcel;
using reportshared::kPdf;
constexpr double kLinePitch = 0.49;
// The PDF writer's cells sit this far right of the page position given.
constexpr double kPdfOffset = 2.75;
constexpr double kPdfCellWidth = 550;
constexpr double kPdfCellHeight = kLinePitch * 0.9;

// The same characters: a copy shares them, and is told so without comparing them (a run asks this of the
// same few texts for every text it sets).
bool SameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The writer's style bits (italic 1, bold 2, underline 4) from the engine's (bold 1, italic 2, underline 4).
int WriterStyle(int engineStyle) {
    return ((engineStyle & print::kBold) ? 2 : 0) + ((engineStyle & print::kItalic) ? 1 : 0) +
           ((engineStyle & print::kUnderline) ? 4 : 0);
}

// The PDF beside the bill: its name with ".pdf" in place of its extension.
QString PdfPathFor(const QString& billPath) {
    const QFileInfo info(billPath);
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(name + QStringLiteral(".pdf"));
}

// The sheet that a run writes: the last of the active workbook.
excel::Worksheet* RunSheet() {
    if (!ExcelApp) return nullptr;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book && book->Count() > 0 ? book->Sheet(book->Count()) : nullptr;
}

// The widths at 1000 points that the measuring writer gives single characters of Windows-1252's Latin
// range (the rest unknown, NaN), kept for each face (name and style) as they are asked for.
using WriterCharWidths = std::array<double, 256>;
using KeptWriterWidths = std::map<std::pair<QString, int>, WriterCharWidths>;

// A figure's width as FigureWidthCm worked it out. A report sets a few figures over and over (its rates, the
// pence, like quantities): each is kept in the slot of its text's hash, without a node made per figure.
struct FigureWidth {
    QString text;
    print::PrintFont font;
    double cm = 0;
    bool used = false;
};
constexpr size_t kFigureSlots = 256;

struct Measuring {
    std::unique_ptr<korPDF> writer;
    QString dataFolder; // asked for every description a run wraps: compared, not joined
    KeptWriterWidths charWidths;
    // The face of charWidths measured last: a run sets its figures in one or two faces.
    std::pair<QString, int> lastFace;
    WriterCharWidths* lastWidths = nullptr;
    std::array<FigureWidth, kFigureSlots> figures; // by the engine, while the writer has no metrics
};

Measuring& MeasuringState() {
    thread_local Measuring m;
    if (!m.writer || !SameText(DataFolder, m.dataFolder)) {
        m.dataFolder = DataFolder;
        m.writer = std::make_unique<korPDF>();
        m.writer->PDFLoadAfm(m.dataFolder + QStringLiteral("Fonts"));
        m.charWidths.clear();
        m.lastWidths = nullptr;
        m.figures.fill(FigureWidth{});
    }
    return m;
}

// A PDF writer that only measures, with the metrics of the data folder's fonts as the run's writer loads
// them; null when there are none.
korPDF* MeasuringWriter() {
    Measuring& m = MeasuringState();
    return m.writer->FontNames().isEmpty() ? nullptr : m.writer.get();
}

// A text's width in points as `writer` sets it: in the standard face it takes for the font, its other
// scripts in the Unicode faces; at the font's own size, which the writer may set a little smaller, never
// larger.
double WriterTextWidth(korPDF& writer, QStringView text, const print::PrintFont& font) {
    writer.PDFSetFont(font.name, 1000, WriterStyle(font.style));
    const double points = font.size > 0 ? font.size : 10;
    return writer.PDFGetStringWidth(text.toString(), QString(), 1000) * points / 1000;
}

// A text's width as the PDF writer sets it (WriterTextWidth), or as the print engine does while the writer
// has no metrics.
double PdfTextWidth(QStringView text, const print::PrintFont& font) {
    korPDF* writer = MeasuringWriter();
    if (!writer) return print::TextWidthCm(text.toString(), font) / 2.54 * 72;
    return WriterTextWidth(*writer, text, font);
}

// How a run's texts are measured for wrapping: as the PDF writer sets them, the same faces in every language
// of the system and for every output; with the print engine's own metrics while the writer has none.
print::TextMeasure RunMeasure() {
    return MeasuringWriter() ? &PdfTextWidth : nullptr;
}

} // namespace

bool ReportTextBox::SetWidth(double twips) {
    if (twips < 0) return false;
    width_ = twips;
    return true;
}

namespace {

// What a wrap depends on: the text, the font, and the size and width as their texts give them.
struct WrapKey {
    QString text;
    QString font;
    QString size;
    int style = 0;
    QString width;
    print::TextMeasure measure = nullptr;
    bool operator==(const WrapKey&) const = default;
};

size_t qHash(const WrapKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.size, k.style, k.width, quintptr(k.measure));
}

// A number's text, remembered for the number last asked for (sizes and widths repeat row after row).
class NumberText {
public:
    const QString& Of(double value) {
        if (!text_ || value != value_ || std::signbit(value) != std::signbit(value_))
            text_ = QString::number(value_ = value);
        return *text_;
    }

private:
    double value_ = 0;
    std::optional<QString> text_;
};

} // namespace

const QStringList& ReportTextBox::Wrapped() const {
    // A run measures a description for keep-with-next and wraps it again to print it: the wrap is worked out
    // once for each text, font and width. Most descriptions are met twice in a row and never again, the
    // headings repeated on each page a few times: a fixed table of slots, each key in the slot of its hash,
    // keeps the wraps without a node made per text or the table emptied and grown again when full. It is kept
    // small: a wrap replaced long after it was made frees texts and lines gone cold, which costs more than
    // wrapping a heading again on the next page.
    struct Slot {
        WrapKey key;
        QStringList lines;
        bool used = false;
        double size = 0, width = 0; // the numbers whose texts are the key's
    };
    constexpr size_t kSlots = 16;
    static std::array<Slot, kSlots> table;
    static NumberText sizeText, widthText;
    // The row measured last is the row printed next: its slot is looked at first.
    static const Slot* last = nullptr;
    const print::TextMeasure measure = RunMeasure();
    // The very numbers give the very texts: told without making the key.
    const auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
    if (last && same(Font.size, last->size) && same(width_, last->width) && Font.style == last->key.style &&
        measure == last->key.measure && SameText(Text, last->key.text) && SameText(Font.name, last->key.font))
        return last->lines;
    WrapKey key{Text, Font.name, sizeText.Of(Font.size), Font.style, widthText.Of(width_), measure};
    if (last && key == last->key) return last->lines;
    Slot& slot = table[qHash(key) % kSlots];
    if (!slot.used || !(slot.key == key)) {
        slot.lines = print::WrapLines(Text, Font, width_ / kTwipsPerCm, key.measure);
        slot.key = std::move(key);
        slot.used = true;
    }
    slot.size = Font.size;
    slot.width = width_;
    last = &slot;
    return slot.lines;
}

QVariant LevelIndent(const jet::RecordsetPtr& levels) {
    if (!levels || !levels->IsOpen() || levels->Bof() || levels->Eof()) return {};
    // Read for every description a run measures and prints: once for each Levels row.
    static RowMemo<QVariant> read;
    if (const QVariant* known = read.Find(levels)) return *known;
    static FieldPositions fields({"Indent"});
    if (!fields.Use(levels) || fields.At(0) < 0) return {};
    return read.Keep(levels, levels->Value(fields.At(0)));
}

print::PrintFont LevelFont(const jet::RecordsetPtr& levels) {
    if (!levels || !levels->IsOpen() || levels->Bof() || levels->Eof()) return {};
    // Read for every description a run prints: once for each Levels row.
    static RowMemo<print::PrintFont> read;
    if (const print::PrintFont* known = read.Find(levels)) return *known;
    print::PrintFont font;
    enum { kName, kSize, kBold, kItalics, kUnderline };
    static FieldPositions fields({"FontName", "FontSize", "Bold", "Italics", "Underline"});
    fields.Use(levels);
    const auto field = [&](int which) {
        return fields.At(which) < 0 ? QVariant() : levels->Value(fields.At(which));
    };
    const QVariant name = field(kName);
    if (name.isValid()) font.name = name.toString();
    font.size = field(kSize).toDouble();
    font.style = (vb::IsTrue(field(kBold)) ? print::kBold : 0) +
                 (vb::IsTrue(field(kItalics)) ? print::kItalic : 0) +
                 (vb::IsTrue(field(kUnderline)) ? print::kUnderline : 0);
    return read.Keep(levels, font);
}

bool OutputSink::ReadPdfOption() const {
    optionRead_ = options_.OutputOption;
    optionIsPdf_ = optionRead_ == kPdf;
    return optionIsPdf_;
}

void OutputSink::StartPDF(bool portrait) {
    auto writer = std::make_unique<korPDF>();
    pdfFont_.reset();
    undrawn_.clear();
    writer->PDFTitle(QStringLiteral("BQ PDF Document"));
    writer->PDFFileName(PdfPathFor(CurrentBillPath));
    // The writer lists the data folder's fonts as it is made: listed again only when it found none there, or
    // named that folder otherwise.
    if (const QString fonts = DataFolder + QStringLiteral("Fonts"); writer->FontFolder() != fonts)
        writer->PDFLoadAfm(fonts);
    writer->PDFSetLayoutMode(3);
    writer->PDFFormatPage(0);
    writer->PDFOrientation(portrait ? 1 : 0);
    writer->PDFSetUnit(1);
    writer->PDFSetLineWidth(0.01);
    writer->PDFUseOutlines(true);
    writer->PDFView(true);
    pdf_ = std::make_unique<PdfPipe>(std::move(writer));
}

korPDF* OutputSink::Pdf() {
    return pdf_ ? &pdf_->Writer() : nullptr;
}

void OutputSink::WriteText(int doc, double x, double top, int align, const QString& text) {
    if (Watch && Watch->Armed()) Watch->Text(x, top, align, text, font_, PdfOn(), fontLevel_);
    Printer().Text(doc, x, top, align, text);
    if (!PdfOn()) return;
    const bool winAnsi = align == print::kAlignCentre
                             ? pdf_->CentredCell(text, x, kPdfOffset, top, kPdfCellWidth, kPdfCellHeight)
                             : pdf_->Cell(text, x + kPdfOffset, top, kPdfCellWidth, kPdfCellHeight,
                                          align == print::kAlignRight ? 2 : 1);
    if (!winAnsi) NoteUndrawn(text);
}

void OutputSink::NoteUndrawn(const QString& text) {
    // Read as const: an empty list walked as a changeable one would be given storage for every text.
    const QList<char32_t> missing = pdf::CharactersWithoutFace(text);
    for (char32_t c : missing)
        if (!undrawn_.contains(c)) undrawn_ << c;
}

QString OutputSink::UndrawnCharactersNote() const {
    if (undrawn_.isEmpty()) return QString();
    QStringList named;
    for (char32_t c : undrawn_)
        named << QString::fromUcs4(&c, 1) +
                     QStringLiteral(" (U+%1)").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral(
               "No font of the PDF file can draw these characters; they show in it as empty boxes: ") +
           named.join(QStringLiteral(", ")) + u'.';
}

void OutputSink::Drawline(int doc, double x1, double y1, double x2, double y2, double width, int style) {
    Printer().Line(doc, x1, y1, x2, y2, width, style);
    if (PdfOn()) pdf_->Line(x1, y1, x2, y2);
}

void OutputSink::NewPage(bool portrait) {
    if (PdfOn()) pdf_->NextPage();
    Printer().NewPage(DocHandle, 9, portrait ? 0 : 1, -2);
}

void OutputSink::PdfImage(const QString& path, double x, double top, double width, double height) {
    if (PdfOn()) pdf_->Image(path, x, top, width, height);
}

namespace {

// The smallest size a figure is set in to keep it inside its column.
constexpr double kSmallestFigurePoints = 4;
// The room kept between a figure and its column's left edge.
constexpr double kFigureGap = 0.1;

// A text's width in points as the measuring writer sets it (WriterTextWidth), summed from its characters'
// kept widths where the writer sets each of them by its own width alone (the Latin range of Windows-1252,
// which it neither kerns nor shapes): a report measures every figure it sets.
double KeptWriterWidth(korPDF& writer, Measuring& m, const QString& text, const print::PrintFont& font) {
    if (m.lastWidths && m.lastFace.second == font.style && SameText(m.lastFace.first, font.name)) {
        // The name kept as it comes now, to be told by its characters' place next time.
        if (m.lastFace.first.constData() != font.name.constData()) m.lastFace.first = font.name;
    } else {
        KeptWriterWidths& kept = m.charWidths;
        const auto face = kept.find({font.name, font.style});
        WriterCharWidths& widths =
            face != kept.end()
                ? face->second
                : kept.emplace(std::pair(font.name, font.style), WriterCharWidths{}).first->second;
        if (face == kept.end()) widths.fill(std::numeric_limits<double>::quiet_NaN());
        m.lastFace = {font.name, font.style};
        m.lastWidths = &widths;
    }
    WriterCharWidths& widths = *m.lastWidths;
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) return WriterTextWidth(writer, text, font);
        double& width = widths[u];
        if (std::isnan(width)) {
            writer.PDFSetFont(font.name, 1000, WriterStyle(font.style));
            width = writer.PDFGetStringWidth(QString(c), QString(), 1000);
        }
        sum += width;
    }
    // As WriterTextWidth scales the whole text's width (whole thousandths, so the sum is exact).
    const double points = font.size > 0 ? font.size : 10;
    return sum * points / 1000;
}

} // namespace

double OutputSink::FigureWidthCm(const QString& text, const print::PrintFont& font) {
    Measuring& m = MeasuringState();
    // The writer's metrics are at hand once the data folder's are read; the engine's would first have the
    // system's font list built, a good part of a short run's work. A figure's characters' kept widths are
    // summed quicker than the figure could be looked up: most figures of a run are met once.
    if (!m.writer->FontNames().isEmpty()) return KeptWriterWidth(*m.writer, m, text, font) / 72 * 2.54;
    FigureWidth& kept = m.figures[qHash(text) % kFigureSlots];
    if (kept.used && kept.text == text && kept.font == font) return kept.cm;
    const double cm = print::TextWidthCm(text, font);
    kept = FigureWidth{text, font, cm, true};
    return cm;
}

OutputSink::PdfLetters OutputSink::PdfLettersOf(const print::PrintFont& font) {
    constexpr double kPointsPerCm = 72 / 2.54;
    korPDF& writer = *MeasuringState().writer;
    const int points = writer.PDFSetFont(font.name, int(std::trunc(font.size > 0 ? font.size : 10)),
                                         WriterStyle(font.style));
    // The standard faces' ascender and descender, in thousandths of the size.
    const QString face = writer.CurrentFontName();
    const double ascender = face.startsWith(u'T') ? 683 : face.startsWith(u'C') ? 629 : 718;
    const double descender = face.startsWith(u'T') ? 217 : face.startsWith(u'C') ? 157 : 207;
    // A cell sets its baseline half its height and 0.3 of the size below the line's top.
    const double baseline = kPdfCellHeight / 2 * kPointsPerCm + 0.3 * points;
    return {(baseline - ascender * points / 1000) / kPointsPerCm,
            (baseline + descender * points / 1000) / kPointsPerCm, points};
}

QStringList OutputSink::PdfCellLines(const QString& text, const print::PrintFont& font) {
    korPDF* writer = MeasuringWriter();
    if (!writer) return {text};
    writer->PDFSetFont(font.name, int(std::trunc(font.size > 0 ? font.size : 10)), WriterStyle(font.style));
    return writer->PDFCellLines(text, kPdfCellWidth);
}

double OutputSink::PdfCellStepCm() {
    return kPdfCellHeight;
}

void OutputSink::WriteFigure(int doc, double x, double left, double top, const QString& text) {
    const double room = x - left - kFigureGap;
    if (room <= 0 || FigureWidthCm(text, font_) <= room)
        return WriteText(doc, x, top, print::kAlignRight, text);
    const print::PrintFont font = font_;
    print::PrintFont smaller = font;
    // Whole sizes, which the PDF writer sets as they are.
    smaller.size = std::ceil(font.size) - 1;
    while (smaller.size > kSmallestFigurePoints && FigureWidthCm(text, smaller) > room)
        smaller.size -= 1;
    // The figure is still its level's: a smaller font for the level sets it smaller still.
    const int level = fontLevel_;
    SelectFont(doc, smaller.style, smaller.size, smaller.fourth, smaller.name);
    fontLevel_ = level;
    WriteText(doc, x, top, print::kAlignRight, text);
    SelectFont(doc, font.style, font.size, font.fourth, font.name);
    fontLevel_ = level;
}

void OutputSink::SelectFont(int doc, int style, double size, int fourth, const QString& name) {
    font_ = {name, size, style, fourth};
    fontLevel_ = -1;
    Printer().Font(doc, style, size, fourth, name);
    if (PdfOn()) SetPdfFont(name, int(std::trunc(size)), WriterStyle(style));
}

void OutputSink::SetPdfFont(const QString& name, int size, int style) {
    // The writer's font is only its state, which no cell changes but for an underline (each cell ends it)
    // and a size of 0 (which a cell makes 10): a column's font is set again for every item it prints.
    constexpr int kUnderlineBit = 4;
    if (pdfFont_ && size > 0 && !(style & kUnderlineBit) && pdfFont_->size == size &&
        pdfFont_->style == style && SameText(pdfFont_->name, name))
        return;
    pdf_->Font(name, size, style);
    pdfFont_ = PdfFont{name, size, style};
}

void OutputSink::SetFont(const jet::RecordsetPtr& levels, int doc, int level) {
    // The font of each level's row is read once.
    static LevelRows<std::optional<print::PrintFont>> rows;
    std::optional<print::PrintFont>* kept = rows.MoveTo(levels, level);
    if (kept && !*kept) *kept = LevelFont(levels);
    // Taken straight into the sink's font: set for every item's level, mostly the font it already holds.
    font_ = kept ? **kept : LevelFont(levels);
    font_.fourth = 0;
    fontLevel_ = level;
    Printer().Font(doc, font_.style, float(font_.size), 0, font_.name);
    if (PdfOn()) SetPdfFont(font_.name, int(std::trunc(font_.size)), WriterStyle(font_.style));
}

void OutputSink::WriteTextBox(int doc, ReportTextBox& box, double x, double& top, int align,
                              const jet::RecordsetPtr& levels, int level, qint32& row,
                              const LineHook& beforeLine) {
    if (box.Text.isEmpty()) return;
    // Most texts come trimmed: only one with a blank at an end is made again.
    const QString& text = box.Text;
    if (text.front() == u' ' || text.back() == u' ') box.Text = vb::Trim(text);
    double indent = 0; // a right-aligned text ends at x
    if (align != print::kAlignRight && levels && levels->IsOpen() && !levels->Bof() && !levels->Eof())
        indent = LevelIndent(levels).toDouble();
    const bool toSheet = options_.OutputOption == kExcel && row > 0 && options_.ExcelMultiLine;
    excel::Worksheet* sheet = toSheet ? RunSheet() : nullptr;
    bool written = false;
    const QStringList lines = box.Lines();
    bool moved = false;
    for (const QString& line : lines) {
        if (beforeLine && !beforeLine(top, row)) break;
        moved = true;
        if (!line.isEmpty()) {
            SetFont(levels, doc, level);
            WriteText(doc, x + indent, top, align, line);
            if (toSheet) {
                if (sheet) sheet->Cells(row, 2).SetValue(line);
                ++row;
            }
            written = true;
        }
        top += kLinePitch;
    }
    // top and row end on the last line written.
    if (moved) top -= kLinePitch;
    if (toSheet && written) --row;
}

QString ReportRunState::TextBoxLine(const ReportTextBox& box, int n) {
    const QStringList lines = box.Lines();
    return n >= 0 && n < lines.size() ? lines[n] : QString();
}
