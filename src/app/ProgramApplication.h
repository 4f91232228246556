#pragma once
// The program's application object: a shortage of memory that no command's edge caught (a window's own
// handler running out) is said in words and the program goes on, instead of ending every window unsaid; a
// mouse press is marked on its way to its widget (PressOnItsWay).

#include <QApplication>

class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
