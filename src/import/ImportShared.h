#pragma once
// The import windows are laid out in twips, as they were designed.

#include "platform/vb/Vb.h"

inline int Px(int twips) {
    return vb::TwipsToPixels(twips);
}
