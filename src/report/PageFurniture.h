#pragma once
// The parts of a page's furniture that need no run: the page label.

#include <QString>

// The label of a page: `page1`, the section text, `page2`, the section reference and "/" when the reference
// is printed, and the page number, blank-separated and trimmed; on a summary page `page1`, " Summary " and
// the number.
QString PageLabelText(const QString& page1, const QString& sectionText, const QString& page2,
                      const QString& ref, qint32 pageNo, bool printRef, bool summary);
