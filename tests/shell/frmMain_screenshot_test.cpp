// The main window shown offscreen: its menu bar and toolbars are laid out inside the frame with the room
// their tools need. A picture is left in the temporary folder (main_window.png) for a look by eye.

#include "ShellFixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

namespace {

QRect On(QWidget* top, QWidget* w) {
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

TEST_F(ShellFixture, ShownWindowHasItsMenusAndToolbarsOnScreen) {
    ui::ScriptedAnswers answers;
    Load();
    main->showNormal();
    main->resize(1200, 800);
    QApplication::processEvents();
    const QImage shot = main->grab().toImage();
    shot.save(QDir::temp().filePath("main_window.png"));

    auto* menu = qobject_cast<QMenuBar*>(Bar().FindBand("mnuMain")->Widget());
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_FALSE(Bar().FindBand("mnuProject")->Widget()->isVisible());
    EXPECT_TRUE(main->rect().contains(On(main.get(), menu)));
    QStringList titles;
    for (QAction* a : menu->actions())
        if (a->isVisible()) {
            titles << a->text();
            EXPECT_FALSE(menu->actionGeometry(a).isEmpty()) << a->text().toStdString();
        }
    EXPECT_EQ(titles, (QStringList{"&File", "&Tools", "&Help"}));

    // Only the main toolbar shows while no project is open; each of its tools has a button on screen.
    QToolBar* bar = Bar().FindBand("barMain")->ToolBar();
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_FALSE(Bar().FindBand("barProject")->ToolBar()->isVisible());
    const QRect barRect = On(main.get(), bar);
    EXPECT_TRUE(main->rect().contains(barRect));
    EXPECT_GE(barRect.top(), On(main.get(), menu).bottom());
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        QWidget* button = bar->widgetForAction(a);
        ASSERT_TRUE(button) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString() << ": every toolbar tool has its picture";
        ++buttons;
    }
    EXPECT_GT(buttons, 0);
    // The picture shows the toolbar's pictures, not an empty band.
    const qreal ratio = shot.devicePixelRatio();
    const QImage band = shot.copy(QRect(barRect.topLeft() * ratio, barRect.size() * ratio));
    QSet<QRgb> colours;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            colours.insert(band.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}

} // namespace
