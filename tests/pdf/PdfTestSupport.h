#pragma once
// Helpers of the PDF writer's tests: the build's font metrics, documents written into a temporary folder,
// their objects and page contents, and the poppler and qpdf tools.

#include "TestSupport.h"
#include "pdf/PdfFormat.h"
#include "pdf/korPDF.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace pdftest {

// The Fonts folder the build made (bin/Fonts of the build tree).
QString BuildFontsDir();
// A folder "Fonts" inside `parent` holding copies of the named faces (e.g. {"Helvetica", "Courier"}).
QString MakeFontsDir(const QString& parent, const QStringList& faces);

// A writer in points or centimetres whose metrics come from `fontsDir`, writing `path`.
std::unique_ptr<korPDF> NewWriter(const QString& path, const QString& fontsDir);

QByteArray ReadAll(const QString& path);
// The bytes between "stream" and "endstream" of object `number`.
QByteArray StreamOf(const QByteArray& pdf, int number);
// The content of page k (object 2k).
QByteArray PageContent(const QByteArray& pdf, int page);
// The text of object `number` from its number line to "endobj".
QByteArray ObjectText(const QByteArray& pdf, int number);
// The content lines of a page, split at CR LF.
QList<QByteArray> Lines(const QByteArray& content);

// Checks every cross-reference entry against the "N 0 obj" line it points at; an empty text when all agree.
QString CheckXref(const QByteArray& pdf);

// Runs a program; its standard output, or nothing when it cannot run. `exitCode` receives its exit code.
QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr);
bool HaveTool(const QString& program);

// A JPEG picture of the given size made by Qt ("JPG"), `gray` for one component.
QByteArray MakeJpeg(int width, int height, bool gray = false, int quality = 75);
bool WriteFile(const QString& path, const QByteArray& bytes);

// A one-page document begun in a temporary folder with the given faces; Finish() ends it and gives the
// page's content.
class PageTest : public ::testing::Test {
protected:
    PageTest(QStringList faces, QString fileName)
        : faces_(std::move(faces)), fileName_(std::move(fileName)) {}
    void SetUp() override {
        fonts = MakeFontsDir(tmp.path(), faces_);
        path = tmp.file(fileName_);
        pdf = NewWriter(path, fonts);
        pdf->PDFBeginDoc();
    }
    QByteArray Finish() {
        pdf->PDFEndDoc();
        bytes = ReadAll(path);
        return PageContent(bytes, 1);
    }
    testsupport::TempDir tmp;
    QString fonts, path;
    std::unique_ptr<korPDF> pdf;
    QByteArray bytes;

private:
    QStringList faces_;
    QString fileName_;
};

} // namespace pdftest
