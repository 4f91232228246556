/*
 * Runs external command-line programs on finished documents and turns their output into text that
 * tests can compare. PDF text comes straight from the standard output of pdftotext, while
 * workbooks go through CSV files on disk, which ParseCsv then splits into cells. Failed steps are
 * reported as non-fatal test failures, so the functions still return whatever they gathered.
 */
#include "OtherPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace testsupport {

QStringList PdfPages(const QString& path) {
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last of
    // them blank.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // `any` marks a row begun by a quote or character, so a final "" without a line break still
    // counts as a row.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\n') {
            row << field, field.clear();
            rows << row, row.clear();
            any = false;
        } else if (c != u'\r') {
            field += c, any = true;
        }
    }
    // Text ending in a line break adds no row here, while "a," without one gives "a" and an empty
    // field.
    if (any || !field.isEmpty() || !row.isEmpty()) rows << (row << field);
    return rows;
}

std::map<QString, QList<QStringList>> SheetsShownByLibreOffice(const QStringList& workbooks,
                                                               const QString& folder, bool asShown) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    EXPECT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
    const QString csv = QDir(folder).filePath("csv");
    QProcess p;
    // Each sheet to its own file, UTF-8; the ninth token chooses the cells as shown or as stored.
    const QString filter =
        QString("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,%1,false,false,-1")
            .arg(asShown ? "true" : "false");
    p.start(soffice, QStringList{"--headless", "--norestore",
                                 "-env:UserInstallation=file://" + QDir(folder).filePath("profile"),
                                 "--convert-to", filter, "--outdir", csv} +
                         workbooks);
    EXPECT_TRUE(p.waitForFinished(240000)) << "LibreOffice did not end";
    std::map<QString, QList<QStringList>> shown;
    // Every CSV in the subfolder is read, so files left by an earlier run in the same `folder`
    // would appear too.
    for (const QFileInfo& f : QDir(csv).entryInfoList({"*.csv"}, QDir::Files)) {
        QFile file(f.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        shown[f.completeBaseName()] = ParseCsv(QString::fromUtf8(file.readAll()));
    }
    EXPECT_FALSE(shown.empty()) << p.readAllStandardError().toStdString();
    return shown;
}

} // namespace testsupport
