#pragma once
// Window layouts are designed in twips (15 a pixel at 96 dots an inch); these place widgets by them.

#include "platform/vb/Vb.h"

#include <QRect>
#include <QWidget>

inline QRect TwipsRect(int left, int top, int width, int height) {
    return {vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
            vb::TwipsToPixels(height)};
}

inline void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}
