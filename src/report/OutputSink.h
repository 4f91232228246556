#pragma once
// Where a report run's pages go: every text, rule and font goes to the print engine's document and, as the
// output option asks, to the PDF writer and, for wrapped texts, to the workbook's sheet.

#include "pdf/korPDF.h"
#include "platform/jet/Jet.h"
#include "platform/print/PrintDocument.h"
#include "report/PdfPipe.h"
#include "report/ReportOptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PageHeadWatch;
class ReportTextBox;

class OutputSink {
public:
    explicit OutputSink(const ReportRunOptions& options) : options_(options) {}
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Creates the run's PDF writer beside the bill (CurrentBillPath with ".pdf" for its extension).
    void StartPDF(bool portrait);
    void WriteText(int doc, double x, double top, int align, const QString& text);
    // A figure right-aligned at x that stays right of `left`: in the current font where it fits, else in the
    // largest whole point size below it that fits (none below a few points); the font is set back after.
    void WriteFigure(int doc, double x, double left, double top, const QString& text);
    // A text's width in centimetres in the fonts the PDF writer sets it in (the data folder's metrics), or
    // as the print engine sets it while there are none.
    static double FigureWidthCm(const QString& text, const print::PrintFont& font);
    // Where the PDF writer sets the letters of a line in `font`, in centimetres down from the line's top:
    // the top and foot of their box as a PDF viewer bounds it (the writer's face's ascender and descender
    // at the whole size the writer sets, bold a little smaller); and that size.
    struct PdfLetters {
        double top = 0;
        double foot = 0;
        int points = 0;
    };
    static PdfLetters PdfLettersOf(const print::PrintFont& font);
    // The lines the PDF writer's cell sets a text in, in `font`: one, or for a text too wide for the cell at
    // that size, several, each PdfCellStepCm below the one before.
    static QStringList PdfCellLines(const QString& text, const print::PrintFont& font);
    static double PdfCellStepCm();
    // style: the print engine's line style (0 solid).
    void Drawline(int doc, double x1, double y1, double x2, double y2, double width, int style = 0);
    // style: bold 1 + italic 2 + underline 4; size in points.
    void SelectFont(int doc, int style, double size, int fourth, const QString& name);
    // The font SelectFont or SetFont set last.
    const print::PrintFont& CurrentFont() const { return font_; }
    // The font of a template level; leaves `levels` on the level's row (its last row when the level is
    // missing).
    void SetFont(const jet::RecordsetPtr& levels, int doc, int level);
    // Writes the box's lines from (x + the level's indent, top), one line every 0.49 cm, an empty line only
    // moving down; with "Preview + Excel" and multi-line cells on, each written line also goes into column 2
    // of rows from `row`. Leaves top and row on the last line written; an empty text moves neither.
    // `beforeLine`, when given, is called before each line with top and row, which it may move (to the next
    // page); when it gives false the rest of the text is not written.
    using LineHook = std::function<bool(double& top, qint32& row)>;
    void WriteTextBox(int doc, ReportTextBox& box, double x, double& top, int align,
                      const jet::RecordsetPtr& levels, int level, qint32& row,
                      const LineHook& beforeLine = {});
    // StartPDF, and the writer's document begun in its starting font, left-aligned and without borders.
    void BeginPdf(bool portrait);
    // The run has laid out its last page: the PDF's end is written, beside the run's last steps.
    void ClosePdf();
    // Writes the PDF file and moves it into place.
    void FinishPdf();
    // A run that does not complete leaves no PDF file; what the writer said meanwhile is said.
    void DropPdf();
    // Ends the page and starts the next on every output.
    void NewPage(bool portrait);
    // A JPEG picture on the PDF's page (the print document draws the template's picture by its id).
    void PdfImage(const QString& path, double x, double top, double width, double height);
    // The PDF writer is on: the output option asks for it and the run started it. Asked for every text and
    // font a run sets: the option is compared again only when it is another text.
    bool PdfOn() const {
        if (!pdf_) return false;
        const QString& option = options_.OutputOption;
        if (option.constData() == optionRead_.constData() && option.size() == optionRead_.size())
            return optionIsPdf_;
        return ReadPdfOption();
    }

    // The print engine's document of the run.
    int DocHandle = 0;
    // Told of every text set, in the font it is set in, while it is armed; none when null.
    PageHeadWatch* Watch = nullptr;
    // The PDF writer while one is started, once it has set everything handed to it; null otherwise.
    korPDF* Pdf();
    // What the run says of the characters its PDF set that no font it embeds can draw (each shows as an
    // empty box); empty when there were none.
    QString UndrawnCharactersNote() const;

private:
    // The PDF writer's font: setting the font it already has is passed over.
    void SetPdfFont(const QString& name, int size, int style);
    // The characters of a text the PDF's standard fonts do not carry, noted for UndrawnCharactersNote.
    void NoteUndrawn(const QString& text);

    std::unique_ptr<PdfPipe> pdf_;
    print::PrintFont font_; // as SelectFont or SetFont set it last
    int fontLevel_ = -1;    // the level SetFont set font_ for; -1 after SelectFont
    // The font last given to pdf_ (name, size, writer style); none until one is given.
    struct PdfFont {
        QString name;
        int size = 0;
        int style = 0;
    };
    std::optional<PdfFont> pdfFont_;
    QList<char32_t> undrawn_; // in the order met
    const ReportRunOptions& options_;
    // PdfOn's reading of an output option it has not read before.
    bool ReadPdfOption() const;
    // The output option as PdfOn last read it, and whether it asks for the PDF.
    mutable QString optionRead_;
    mutable bool optionIsPdf_ = false;
};
