#pragma once
// A per-user setting's text read as a truth value, as the main window reads its options at load.

#include <QString>

// "True"/"False" in any case, or a number (0 is false). Anything else raises CommandError 13, "Type
// mismatch".
bool SettingToBool(const QString& text);
