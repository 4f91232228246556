#pragma once
// Where the bill window's three areas go (all in twips): the bill grid on top, the strip of lower-grid
// controls, the lower grid below; in full-screen view the bill grid alone.

#include <optional>

struct BillLayout {
    double billLeft = 0, billTop = 0, billWidth = 0, billHeight = 0;
    bool split = false; // strip and lower grid shown
    double stripLeft = 0, stripTop = 0, stripWidth = 0;
    double lowerLeft = 0, lowerTop = 0, lowerWidth = 0;
    std::optional<double> lowerHeight; // none: the lower grid keeps its height
};

// The strip's fixed height.
inline constexpr double kStripHeight = 585;
// The net total's point size in its box; a total too wide for the box is set smaller.
inline constexpr double kTotalPointSize = 9.75;

// The layout of a window whose inside is innerWidth × innerHeight and whose outside (title bar and borders
// included) is outerHeight high.
BillLayout ComputeBillLayout(double innerWidth, double innerHeight, double outerHeight, bool fullScreen);
