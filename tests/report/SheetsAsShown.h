#pragma once
// Workbooks as another spreadsheet program shows them with its default settings: each sheet converted to CSV
// by LibreOffice in one run, which shows the values kept with the formulas without computing them again.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

namespace sheetsshown {

// The rows of a CSV text; quoted fields may hold commas, quotes and line breaks.
inline QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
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
    if (any || !field.isEmpty() || !row.isEmpty()) rows << (row << field);
    return rows;
}

// The sheets of each workbook as the other program shows them, through CSV files of one sheet each:
// "<workbook>-<sheet>" → rows. Its profile (in `dir`) is new, so its settings are its defaults.
inline std::map<QString, QList<QStringList>> ShownByOtherProgram(const testsupport::TempDir& dir,
                                                                 const QStringList& workbooks) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    EXPECT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
    QProcess p;
    // Each sheet to its own file, values as stored (not as formatted), UTF-8.
    p.start(soffice,
            QStringList{"--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                        "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                        "--outdir", dir.file("csv")} +
                workbooks);
    EXPECT_TRUE(p.waitForFinished(240000)) << "LibreOffice did not end";
    std::map<QString, QList<QStringList>> shown;
    for (const QFileInfo& f : QDir(dir.file("csv")).entryInfoList({"*.csv"}, QDir::Files)) {
        QFile file(f.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        shown[f.completeBaseName()] = ParseCsv(QString::fromUtf8(file.readAll()));
    }
    EXPECT_FALSE(shown.empty()) << p.readAllStandardError().toStdString();
    return shown;
}

} // namespace sheetsshown
