#pragma once
// The main window's eighteen bands and their tools, as designed: keys, captions, tips, submenus, shortcuts
// and the tools that start hidden. Tool ids are numbered from 1 in this order.

namespace bars {
class ActiveBar;
}

void BuildMainBands(bars::ActiveBar& bar);
