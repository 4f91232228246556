#pragma once
// The line reader of markup summary files: one element a line.

#include <QString>
#include <QTextStream>

// Error numbers of ReadXMLElement.
constexpr int kErrInputPastEnd = 62;
constexpr int kErrInvalidCall = 5;

// Reads lines of `in` until one contains `marker` (exact, case-sensitive), and cuts it: `tag` is the text
// between its first "<" and its first ">", `value` the text between that ">" and its first "</" (empty when
// the line has no "</" or starts with it). 0, or kErrInputPastEnd when the file ends first, or
// kErrInvalidCall for a line that cannot be cut so; tag and value are then not to be used.
int ReadXMLElement(QTextStream& in, QString& tag, QString& value, const QString& marker);
