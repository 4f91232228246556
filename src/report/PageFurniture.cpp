#include "report/PageFurniture.h"

#include "platform/vb/Vb.h"

QString PageLabelText(const QString& page1, const QString& sectionText, const QString& page2,
                      const QString& ref, qint32 pageNo, bool printRef, bool summary) {
    if (summary) return vb::Trim(page1 + " Summary " + QString::number(pageNo));
    QString text = page1 + " " + sectionText + " " + page2 + " ";
    if (printRef) text += ref + "/";
    return vb::Trim(text + QString::number(pageNo));
}
