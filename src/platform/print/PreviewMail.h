#pragma once
// E-mail from the preview: the document written as a PDF file and handed to the desktop's mail program in a
// mailto: address; where there is no mail program the PDF is kept in the user's documents folder and the
// user is told where.

#include "platform/print/PrintDocument.h"

#include <QUrl>
#include <functional>

namespace print {

// Opens a mailto: address; false when no mail program took it. The default asks the desktop.
using MailOpener = std::function<bool(const QUrl& mailto)>;
// Installs an opener (tests) and returns the one installed before; an empty one restores the desktop's.
MailOpener SetMailOpener(MailOpener opener);

// The file name of the attachment: the document's title with characters unfit for a file name replaced by
// "_", and ".pdf"; "Document.pdf" for an empty title.
QString PdfFileName(const PrintDocument& doc);

// mailto: with the document's e-mail options (the subject defaults to the title) and the attachment.
QUrl MailtoUrl(const PrintDocument& doc, const QString& pdfPath);

struct MailResult {
    bool handedOver = false; // the mail program took the message
    QString pdfPath;         // where the PDF is; empty when it could not be written
};

// Writes the PDF into the temporary folder and hands it over; when no mail program takes it, moves it into
// the documents folder and says so in a message box. A PDF that cannot be written is reported the same way.
MailResult MailDocument(const PrintDocument& doc);

} // namespace print
