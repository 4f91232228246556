#pragma once
// A name and a small reader shared by the calculation code.

#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

inline constexpr int kErrInvalidUseOfNull = 94;

inline bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace
