#pragma once
// The print and preview engine's calls. A report starts a document, draws on its pages in centimetres from
// the paper's top-left corner (A4), and ends it, which shows the preview window. A document is named by a
// handle above 0; a call on a handle that names no open document (0 among them) draws nothing and returns -1.
// Style bits: bold 1, italic 2, underline 4. Alignment: 0 left, 1 centred on x, 2 right edge at x.

#include "platform/print/EngineCalls.h"
#include "platform/print/PrintDocument.h"

#include <QString>
#include <functional>
#include <memory>

// Starts a document whose first page is A4 (paper 9), landscape when landscape is not 0. Returns its handle,
// or on failure 0 (no GUI application to measure fonts with), -1 (a paper other than A4) or -2 (every handle
// in use). owner, output, mode, flags and options are kept with the document and change nothing.
int dpStartDoc(int owner, const QString& title, const QString& output, int mode, int paper, int landscape,
               int flags, int options);
// The addresses, subject and body that the preview's E-mail puts into the message.
int dpSetEMailOptions(int doc, const QString& to, const QString& cc, const QString& bcc, const QString& from,
                      const QString& subject, const QString& body, int flag1, int flag2);
// Loads a picture file; returns its id for dpDrawGraphic, or 0 when the file is not a readable image.
int dpAddGraphic(int doc, const QString& path);
// Draws a loaded picture stretched over the rectangle (x1, y1)-(x2, y2).
int dpDrawGraphic(int doc, int id, double x1, double y1, double x2, double y2);
// The font of the texts that follow, on this page and the next ones; size in points.
int dpFont(int doc, int style, double size, int fourth, const QString& name);
// One text; y is the top of its line.
int dpText(int doc, double x, double y, int align, const QString& text);
// A rule; width in points (0 or less: the thinnest rule).
int dpLine(int doc, double x1, double y1, double x2, double y2, double width, int last);
// Writes text wrapped between x1 and x2 (print::WrapLines), its lines from y one pitch apart, leaving out
// lines that would start at or below bottom. Returns the number of lines written.
int dpWrapText(int doc, double x1, double y, double x2, double bottom, double pitch, const QString& text);
// The number of lines the last dpWrapText of the document wrote (0 before any).
int dpWrapCount(int doc);
// Starts the next page, landscape when landscape is not 0; a paper other than A4 is drawn as A4.
int dpNewPage(int doc, int paper, int landscape, int option);
// Kept with the document; the preview's E-mail always attaches a PDF file.
int dpSetAttachExt(int doc, const QString& ext);
// Ends the document and frees its handle. Mode 4 shows it in the preview window (page through, zoom, Print,
// E-mail, Close); any other mode ends it without showing it.
int dpEndDoc(int doc, int mode);

namespace print {

// The document behind an open handle; nullptr when none.
PrintDocument* OpenDocument(int handle);

// Receives the documents that dpEndDoc ends, in place of the preview window (tests, the test driver).
// Returns the handler installed before; an empty handler restores the preview.
using EndDocHandler = std::function<void(std::shared_ptr<PrintDocument> doc, int mode)>;
EndDocHandler SetEndDocHandler(EndDocHandler handler);

} // namespace print
