#pragma once
// Where a report run's pages go: every text, rule and font goes to the print engine's document and, as the
// output option asks, to the PDF writer and, for wrapped texts, to the workbook's sheet.

#include "pdf/korPDF.h"
#include "platform/jet/Jet.h"
#include "report/ReportOptions.h"

#include <QString>
#include <memory>

class ReportTextBox;

class OutputSink {
public:
    explicit OutputSink(const ReportRunOptions& options) : options_(options) {}
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Creates the run's PDF writer beside the bill (CurrentBillPath with ".pdf" for its extension).
    void StartPDF(bool portrait);
    void WriteText(int doc, double x, double top, int align, const QString& text);
    void Drawline(int doc, double x1, double y1, double x2, double y2, double width);
    // style: bold 1 + italic 2 + underline 4; size in points.
    void SelectFont(int doc, int style, double size, int fourth, const QString& name);
    // The font of a template level; leaves `levels` on the level's row (its last row when the level is
    // missing).
    void SetFont(const jet::RecordsetPtr& levels, int doc, int level);
    // Writes the box's lines from (x + the level's indent, top), one line every 0.49 cm, an empty line only
    // moving down; with "Preview + Excel" and multi-line cells on, each written line also goes into column 2
    // of rows from `row`. Leaves top and row on the last line written; an empty text moves neither.
    void WriteTextBox(int doc, ReportTextBox& box, double x, double& top, int align,
                      const jet::RecordsetPtr& levels, int level, qint32& row);
    // Writes the PDF file and moves it into place.
    void FinishPdf();
    // The PDF writer is on: the output option asks for it and the run started it.
    bool PdfOn() const;

    // The print engine's document of the run.
    int DocHandle = 0;
    std::unique_ptr<korPDF> PdfDocument;

private:
    const ReportRunOptions& options_;
};
