#pragma once
// The print document a report run and the dimension report draw on and the template editor's sample page
// shows, behind an interface so that the run links no window: the program installs the print engine's
// (report/EnginePrinter.h, with the windows), and tests that print install it too. The calls are the
// engine's, in centimetres from the paper's top-left corner; a call on a handle that names no open document
// draws nothing and returns -1.

#include <QString>

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // Returns the new document's handle, or 0 or less when it cannot be started.
    virtual int StartDoc(int owner, const QString& title, const QString& output, int mode, int paper,
                         int landscape, int flags, int options) = 0;
    virtual int SetEMailOptions(int doc, const QString& to, const QString& cc, const QString& bcc,
                                const QString& from, const QString& subject, const QString& body, int flag1,
                                int flag2) = 0;
    virtual int SetAttachExt(int doc, const QString& ext) = 0;
    // Returns the picture's id for DrawGraphic, or 0 when the file is not a readable image.
    virtual int AddGraphic(int doc, const QString& path) = 0;
    virtual int DrawGraphic(int doc, int id, double x1, double y1, double x2, double y2) = 0;
    // style: bold 1 + italic 2 + underline 4; size in points.
    virtual int Font(int doc, int style, double size, int fourth, const QString& name) = 0;
    virtual int Text(int doc, double x, double y, int align, const QString& text) = 0;
    virtual int Line(int doc, double x1, double y1, double x2, double y2, double width, int last) = 0;
    // Text wrapped between x1 and x2, its lines from y one pitch apart, leaving out lines that would start at
    // or below bottom. Returns the number of lines written.
    virtual int WrapText(int doc, double x1, double y, double x2, double bottom, double pitch,
                         const QString& text) = 0;
    // The number of lines the document's last WrapText wrote (0 before any).
    virtual int WrapCount(int doc) = 0;
    virtual int NewPage(int doc, int paper, int landscape, int option) = 0;
    // Ends the document; print::kEndDocPreview shows it.
    virtual int EndDoc(int doc, int mode) = 0;
};

// The installed printer, or while none is one that starts no document.
ReportPrinter& Printer();
