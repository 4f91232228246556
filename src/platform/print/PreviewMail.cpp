/*
 * Turns a print document into a PDF file and a mailto: address that names it, then passes the
 * address to an opener. MailDocument runs the whole course: it picks an unused name in the
 * temporary folder, writes the file, and calls the installed opener or, when that is empty, the
 * desktop's. If the opener reports failure, the file is moved to a folder the user knows. The
 * installed opener is the one state shared between calls.
 */
#include "platform/print/PreviewMail.h"

#include "platform/print/PageRenderer.h"
#include "platform/ui/Ui.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

namespace print {

namespace {

// True when the desktop names a program for mailto: addresses (where it can be asked).
bool DesktopHasMailProgram() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Waits up to five seconds for the answer. A tool that is not there, fails or takes longer
    // counts as no mail program, and so does an empty answer.
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

bool DesktopMailOpener(const QUrl& url) {
    return DesktopHasMailProgram() && QDesktopServices::openUrl(url);
}

MailOpener& Opener() {
    static MailOpener opener;
    return opener;
}

// name, or "name (2)", "name (3)"… when the folder already has a file of that name.
QString FreePath(const QString& folder, const QString& fileName) {
    // The number goes before the last suffix: "a.b.pdf" becomes "a.b (2).pdf", then "a.b (3).pdf".
    QDir dir(folder);
    const QString base = QFileInfo(fileName).completeBaseName();
    const QString ext = QFileInfo(fileName).suffix();
    QString candidate = fileName;
    for (int n = 2; dir.exists(candidate); ++n)
        candidate = QString("%1 (%2).%3").arg(base).arg(n).arg(ext);
    return dir.filePath(candidate);
}

QString KeepFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder exists, so the home folder is used only if there is no
    // documents folder and none can be made.
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
    return folder;
}

} // namespace

MailOpener SetMailOpener(MailOpener opener) {
    MailOpener before = std::move(Opener());
    Opener() = std::move(opener);
    return before;
}

QString PdfFileName(const PrintDocument& doc) {
    QString name = doc.Title();
    // Leading dots go after the trimming, and the empty check comes last: "Q1/2: sales" gives
    // "Q1_2_ sales.pdf", while "..." is left empty and gives "Document.pdf".
    name.replace(QRegularExpression(R"([\\/:*?"<>|\x00-\x1f])"), "_");
    name = name.trimmed();
    while (name.startsWith('.'))
        name.remove(0, 1);
    if (name.isEmpty()) name = "Document";
    return name + ".pdf";
}

QUrl MailtoUrl(const PrintDocument& doc, const QString& pdfPath) {
    const MailOptions& m = doc.Mail();
    QUrl url;
    url.setScheme("mailto");
    url.setPath(m.to);
    QUrlQuery query;
    auto add = [&](const QString& key, const QString& value) {
        // Values are encoded before they are added, so that an "&" in a subject becomes %26
        // instead of starting a new item. Empty ones are left out.
        if (!value.isEmpty()) query.addQueryItem(key, QString(QUrl::toPercentEncoding(value)));
    };
    add("cc", m.cc);
    add("bcc", m.bcc);
    add("subject", m.subject.isEmpty() ? doc.Title() : m.subject);
    add("body", m.body);
    add("attach", pdfPath);
    url.setQuery(query);
    return url;
}

MailResult MailDocument(const PrintDocument& doc) {
    MailResult result;
    const QString tempFolder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString path = FreePath(tempFolder, PdfFileName(doc));
    if (!WritePdf(doc, path)) {
        ui::MsgBox("The document could not be written as a PDF file:\n" + path,
                   ui::vbOKOnly | ui::vbExclamation);
        return result;
    }
    const MailOpener& opener = Opener();
    result.handedOver = opener ? opener(MailtoUrl(doc, path)) : DesktopMailOpener(MailtoUrl(doc, path));
    // After a hand-over the PDF stays in the temporary folder, since the address holds only its
    // path, not its contents.
    result.pdfPath = path;
    if (result.handedOver) return result;
    // No mail program: keep the PDF where the user will find it.
    const QString kept = FreePath(KeepFolder(), PdfFileName(doc));
    // Copy and remove stand in where the file cannot be renamed. Unless one way succeeds in full,
    // pdfPath keeps the temporary path, where the file still is, and the message names that.
    if (QFile::rename(path, kept) || (QFile::copy(path, kept) && QFile::remove(path))) result.pdfPath = kept;
    ui::MsgBox("No e-mail program was found. The document has been saved as:\n" + result.pdfPath,
               ui::vbOKOnly | ui::vbInformation);
    return result;
}

} // namespace print
