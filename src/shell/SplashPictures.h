#pragma once
// The program's own pictures for the splash and About windows, drawn at run time: a banner with the name over
// a measuring-tape strip, a logo of a measured building outline, and the program's icon.

#include <QIcon>
#include <QPixmap>
#include <QSize>

QPixmap DrawBanner(const QSize& size);
QPixmap DrawLogo(const QSize& size);
QIcon ProgramIcon();
QPixmap ProgramIconPixmap(int side);
