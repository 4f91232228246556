#pragma once
// Draws a recorded print document on any paint device: the preview's images, a printer, a PDF file.

#include "platform/print/PrintDocument.h"

#include <QImage>

class QPainter;
class QPrinter;

namespace print {

// Draws page `index` (from 0) on a painter whose origin is the paper's top-left corner; centimetres become
// device units by the device's resolution, so the same page draws alike on every device.
void RenderPage(QPainter& painter, const PrintDocument& doc, int index);

// Page `index` on white paper at `dpi` dots per inch.
QImage RenderPageImage(const PrintDocument& doc, int index, double dpi);

// Paper, orientation of the first page, no margins (positions count from the paper's corner), job name.
void SetUpPrinter(QPrinter& printer, const PrintDocument& doc);

// Prints pages from..to (counted from 1; 0 for either end means the first or last page), each in its own
// orientation. False when the printer cannot start or the range holds no page.
bool PrintPages(QPrinter& printer, const PrintDocument& doc, int fromPage = 0, int toPage = 0);

// Writes the whole document as a PDF file; false when the file cannot be written.
bool WritePdf(const PrintDocument& doc, const QString& path);

} // namespace print
