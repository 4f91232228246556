// PDF writer commands: the sample document.

#include "DvTool.h"

#include "pdf/PdfShell.h"
#include "pdf/form1.h"

#include <QDir>
#include <QFileInfo>

DV_COMMAND(
    pdf_sample, "pdf-sample FOLDER",
    "writes the four-page sample FOLDER/Defaut.pdf (metrics from FOLDER/Fonts, picture FOLDER/Sample.jpg)") {
    if (args.size() != 1 || !QFileInfo(args[0]).isDir()) {
        err << "pdf-sample: give an existing folder\n";
        return 2;
    }
    // Must be set before the sample is written; returning true reports the folder as opened.
    pdf::SetFolderOpener([](const QString&) { return true; }); // no file browser from the command line
    form1::CreateSamplePdf(args[0]);
    const QString path = QDir(args[0]).filePath(QStringLiteral("Defaut.pdf"));
    // CreateSamplePdf's outcome is judged by its file: a missing or empty document gives exit code
    // 1, otherwise the path is printed.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        err << "pdf-sample: no document written\n";
        return 1;
    }
    out << path << "\n";
    return 0;
}
