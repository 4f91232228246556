/*
 * Reads a setting's text as a bool, trying the words before numbers and raising an error for
 * anything else.
 */
#include "shell/SettingToBool.h"

#include "platform/vb/Vb.h"
#include "shell/CommandError.h"

bool SettingToBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    // Any nonzero number counts as true: "-1" gives true, "0" false.
    if (vb::IsNumeric(t)) return vb::Val(t) != 0;
    RaiseCommandError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
}
