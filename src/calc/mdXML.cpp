// The line reader of markup summary files.
#include "calc/mdXML.h"

#include "platform/vb/Vb.h"

int ReadXMLElement(QTextStream& in, QString& tag, QString& value, const QString& marker) {
    tag.clear();
    value.clear();
    QString line;
    // Lines may end in CR LF, LF or CR: files reach this program from either platform.
    do {
        if (in.atEnd()) return kErrInputPastEnd;
        line = in.readLine();
    } while (!line.contains(marker));
    line = vb::Trim(line);
    const int lt = vb::InStr(line, QStringLiteral("<"));
    const int gt = vb::InStr(line, QStringLiteral(">"));
    const int cl = vb::InStr(line, QStringLiteral("</"));
    if (gt - lt - 1 < 0) return kErrInvalidCall;
    const QString t = vb::Mid(line, lt + 1, gt - lt - 1);
    QString v;
    if (lt != cl && cl != 0) {
        if (cl - gt - 1 < 0) return kErrInvalidCall;
        v = vb::Mid(line, gt + 1, cl - gt - 1);
    }
    tag = t;
    value = v;
    return 0;
}
