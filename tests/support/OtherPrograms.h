#pragma once
// The program's documents as the programs users open them in show them: a PDF's text through pdftotext, a
// workbook's sheets through LibreOffice headless with its default settings.

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace testsupport {

// The text of each page of a PDF, laid out as printed (pdftotext -layout).
QStringList PdfPages(const QString& path);

// The rows of a CSV text; quoted fields may hold commas, quotes and line breaks.
QList<QStringList> ParseCsv(const QString& text);

// The sheets of the workbooks as LibreOffice shows them, through CSV files of one sheet each written into
// `folder`: "<workbook>-<sheet>" → rows. Its profile is new (in `folder`), so its settings are its defaults:
// it shows the values kept with the formulas. `asShown`: each cell as its number format shows it, else its
// value as stored. One run of LibreOffice for all the workbooks.
std::map<QString, QList<QStringList>> SheetsShownByLibreOffice(const QStringList& workbooks,
                                                               const QString& folder, bool asShown = false);

} // namespace testsupport
