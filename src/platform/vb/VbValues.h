#pragma once
// What a field or setting value means when it is read as empty, as text, as a number or as yes/no. One set of
// rules for the whole program, so that a value stored by one window reads the same in every other.

#include <QString>
#include <QVariant>

namespace vb {

// No value at all, or the Null of a field.
inline bool IsNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}
// A value as text; Null reads as "".
inline QString Text(const QVariant& value) {
    return IsNull(value) ? QString() : value.toString();
}
// A value as a number; Null, and a text that is no number, read as 0.
inline double NumberOrZero(const QVariant& value) {
    return IsNull(value) ? 0 : value.toDouble();
}
// A yes/no value as the old engine's CBool reads it: True is the text "True" (any case, blanks around it
// ignored), a text that is a number other than 0 in the user's format ("-1", "1"), or any number or boolean
// other than 0. Null, empty text, "False" and a text that is no number (" yes") are false.
bool IsTrue(const QVariant& value);

} // namespace vb
