#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dunvary");
    frmMain w;
    w.showMaximized();
    return app.exec();
}
