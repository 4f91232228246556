/*
 * Lets report code draw through the ReportPrinter interface while the print engine does the work;
 * the object has no fields, and the doc argument alone tells the engine which document a call is
 * for.
 */
#pragma once
// The print engine's documents as a report's printer: the preview window shows what a run ends.

#include "report/ReportPrinter.h"

// Many neighbouring parameters share a type, so two ints or doubles swapped here or in the
// forwarding call still compile; override catches only a signature that no longer matches the
// base.
class EnginePrinter final : public ReportPrinter {
public:
    int StartDoc(int owner, const QString& title, const QString& output, int mode, int paper, int landscape,
                 int flags, int options) override;
    int SetEMailOptions(int doc, const QString& to, const QString& cc, const QString& bcc,
                        const QString& from, const QString& subject, const QString& body, int flag1,
                        int flag2) override;
    int SetAttachExt(int doc, const QString& ext) override;
    int AddGraphic(int doc, const QString& path) override;
    int DrawGraphic(int doc, int id, double x1, double y1, double x2, double y2) override;
    int Font(int doc, int style, double size, int fourth, const QString& name) override;
    int Text(int doc, double x, double y, int align, const QString& text) override;
    int Line(int doc, double x1, double y1, double x2, double y2, double width, int last) override;
    int WrapText(int doc, double x1, double y, double x2, double bottom, double pitch,
                 const QString& text) override;
    int WrapCount(int doc) override;
    int NewPage(int doc, int paper, int landscape, int option) override;
    int EndDoc(int doc, int mode) override;
};
