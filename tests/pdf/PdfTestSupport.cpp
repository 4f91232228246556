/*
 * Builds font folders and writers for PDF tests, then inspects the finished document as raw bytes
 * by plain text search. ReadAll supplies those bytes, ObjectText cuts out one object, StreamOf
 * narrows it to its stream and PageContent picks the stream of a page. The searches depend on the
 * exact CR LF layout. A missing file, object or stream comes back as an empty array and passes
 * through this chain without an error.
 */
#include "PdfTestSupport.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace pdftest {

QString BuildFontsDir() {
    return QStringLiteral(DV_TEST_FONTS_DIR);
}

QString MakeFontsDir(const QString& parent, const QStringList& faces) {
    const QString dir = QDir(parent).filePath(QStringLiteral("Fonts"));
    QDir().mkpath(dir);
    for (const QString& face : faces)
        QFile::copy(QDir(BuildFontsDir()).filePath(face + QStringLiteral(".afm")),
                    QDir(dir).filePath(face + QStringLiteral(".afm")));
    return dir;
}

std::unique_ptr<korPDF> NewWriter(const QString& path, const QString& fontsDir) {
    auto pdf = std::make_unique<korPDF>();
    pdf->PDFLoadAfm(fontsDir);
    pdf->PDFFileName(path);
    return pdf;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ObjectText(const QByteArray& pdf, int number) {
    // The leading newline anchors the number to a line start, so a search for object 2 does not
    // match inside "12 0 obj".
    const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj\r\n";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0) return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    // Skips the anchoring newline and keeps the 6 characters of "endobj"; without an end marker,
    // -1 takes everything to the end of the data.
    return pdf.mid(at + 1, end < 0 ? -1 : end + 6 - (at + 1));
}

QByteArray StreamOf(const QByteArray& pdf, int number) {
    const QByteArray obj = ObjectText(pdf, number);
    const qsizetype s = obj.indexOf("stream\r\n");
    // Searches from the back because the stream data may itself contain "endstream".
    const qsizetype e = obj.lastIndexOf("endstream");
    if (s < 0 || e < 0) return {};
    return obj.mid(s + 8, e - (s + 8));
}

QByteArray PageContent(const QByteArray& pdf, int page) {
    return StreamOf(pdf, 2 * page);
}

QList<QByteArray> Lines(const QByteArray& content) {
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype end = content.indexOf("\r\n", pos);
        // A last line without CR LF still counts, while a final CR LF adds no empty line.
        if (end < 0) end = content.size();
        out << content.mid(pos, end - pos);
        pos = end + 2;
    }
    return out;
}

QString CheckXref(const QByteArray& pdf) {
    const qsizetype sx = pdf.lastIndexOf("startxref\r\n");
    if (sx < 0) return QStringLiteral("no startxref");
    const qsizetype xrefAt = pdf.mid(sx + 11).split('\r').first().toLongLong();
    if (pdf.mid(xrefAt, 6) != "xref\r\n") return QStringLiteral("startxref does not point at xref");
    const QList<QByteArray> lines = Lines(pdf.mid(xrefAt));
    // The second line reads like "0 7", giving a count of 7 and objects 1 to 6 to check; a missing
    // field converts to 0.
    const int count = lines.value(1).split(' ').value(1).toInt();
    if (count < 2) return QStringLiteral("empty xref");
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = lines.value(2 + n);
        const qsizetype offset = entry.left(10).toLongLong();
        const QByteArray expect = QByteArray::number(n) + " 0 obj\r\n";
        if (pdf.mid(offset, expect.size()) != expect)
            return QStringLiteral("object %1: offset %2 points at \"%3\"")
                .arg(n)
                .arg(offset)
                .arg(QString::fromLatin1(pdf.mid(offset, 12)));
    }
    return {};
}

QString RunTool(const QString& program, const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(program, args);
    // False on a failed start as well as after 60 seconds, so -1 covers both.
    if (!p.waitForFinished(60000)) {
        if (exitCode) *exitCode = -1;
        return {};
    }
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HaveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray MakeJpeg(int width, int height, bool gray, int quality) {
    QImage img(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, width / 2, height / 2, QColor(200, 30, 30));
    p.fillRect(width / 2, height / 2, width / 2, height / 2, QColor(30, 30, 200));
    p.setPen(Qt::black);
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // The painter must release the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", quality);
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace pdftest
