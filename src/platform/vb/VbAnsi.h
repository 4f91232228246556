#pragma once
// Whether a text fits the Windows ANSI code page (1252) that ToAnsi (Vb.h) writes.

#include <QStringView>

namespace vb {

// Whether ToAnsi carries every character of `text` (none becomes "?" that was not one).
bool FitsAnsi(QStringView text);

} // namespace vb
