/*
 * Passes every call of the report's printer interface straight to the matching dp function of the
 * print engine, arguments in the same order, and hands back the engine's int unchanged. Nothing is
 * stored or checked here, so acting on a returned code is left to the caller.
 */
#include "report/EnginePrinter.h"

#include "platform/print/PrintEngine.h"

int EnginePrinter::StartDoc(int owner, const QString& title, const QString& output, int mode, int paper,
                            int landscape, int flags, int options) {
    return dpStartDoc(owner, title, output, mode, paper, landscape, flags, options);
}

int EnginePrinter::SetEMailOptions(int doc, const QString& to, const QString& cc, const QString& bcc,
                                   const QString& from, const QString& subject, const QString& body,
                                   int flag1, int flag2) {
    return dpSetEMailOptions(doc, to, cc, bcc, from, subject, body, flag1, flag2);
}

int EnginePrinter::SetAttachExt(int doc, const QString& ext) {
    return dpSetAttachExt(doc, ext);
}

int EnginePrinter::AddGraphic(int doc, const QString& path) {
    return dpAddGraphic(doc, path);
}

int EnginePrinter::DrawGraphic(int doc, int id, double x1, double y1, double x2, double y2) {
    return dpDrawGraphic(doc, id, x1, y1, x2, y2);
}

// Text takes no font of its own, so the font is set here before the texts that use it. OutputSink
// sends style as bits: bold 1, italic 2, underline 4.
int EnginePrinter::Font(int doc, int style, double size, int fourth, const QString& name) {
    return dpFont(doc, style, size, fourth, name);
}

int EnginePrinter::Text(int doc, double x, double y, int align, const QString& text) {
    return dpText(doc, x, y, align, text);
}

int EnginePrinter::Line(int doc, double x1, double y1, double x2, double y2, double width, int last) {
    return dpLine(doc, x1, y1, x2, y2, width, last);
}

int EnginePrinter::WrapText(int doc, double x1, double y, double x2, double bottom, double pitch,
                            const QString& text) {
    return dpWrapText(doc, x1, y, x2, bottom, pitch, text);
}

// Only the document is passed, so the count comes from what the engine holds for it.
int EnginePrinter::WrapCount(int doc) {
    return dpWrapCount(doc);
}

// OutputSink::NewPage sends landscape 0 for portrait and 1 otherwise.
int EnginePrinter::NewPage(int doc, int paper, int landscape, int option) {
    return dpNewPage(doc, paper, landscape, option);
}

int EnginePrinter::EndDoc(int doc, int mode) {
    return dpEndDoc(doc, mode);
}
