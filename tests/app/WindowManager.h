#pragma once
// The window manager of the virtual display, started for a test that needs windows stacked and focused as a
// desktop does them.

#include <QProcess>
#include <QString>

class QWidget;

class WindowManager {
public:
    // Starts `program` on the display; false (said on stderr) when it does not start.
    bool Start(const QString& program);
    ~WindowManager();

    // What the manager does when the user clicks a window: it activates it, as asked by a pager.
    static void ActivateAsClicked(QWidget* top);
    // The title-bar X as the manager sends it: a close request asked of the window, as its own button does.
    static void RequestClose(QWidget* top);
    // Whether the manager stacks `upper` above `lower` (both shown), as its list of windows from the bottom
    // up says.
    static bool StackedAbove(QWidget* upper, QWidget* lower);

private:
    QProcess process_;
};
