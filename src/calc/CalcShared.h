#pragma once
// A name and a small reader shared by the calculation code.

#include <QVariant>

inline constexpr int kErrInvalidUseOfNull = 94;

inline bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
