#pragma once
// The import windows are laid out in twips, as they were designed.

#include "platform/vb/Vb.h"

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

inline int Px(int twips) {
    return vb::TwipsToPixels(twips);
}

} // namespace
