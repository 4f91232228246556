/*
 * Turns a start handle of zero or below into a message box and returns true for the failure.
 */
#include "platform/print/EngineCalls.h"

#include "platform/prompt/Prompt.h"

namespace print {

QString StartFailureText(int handle, bool signedForm) {
    QString number = QString::number(handle);
    // The space stands where a minus would: ": 0" beside ":-3".
    if (signedForm && handle >= 0) number.prepend(' ');
    return "Error initializing the document:" + number;
}

bool ReportStartFailure(int handle, bool signedForm) {
    if (handle > 0) return false;
    ui::MsgBox(StartFailureText(handle, signedForm), ui::vbOKOnly);
    return true;
}

} // namespace print
