#include "app/Program.h"
#include "platform/os/Os.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    os::KeepLibraryNumbersInCForm();
    QApplication::setApplicationName("Dunvary");
    StartProgram(); // returns with the main window and the project manager shown
    return app.exec();
}
