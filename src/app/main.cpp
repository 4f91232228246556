#include "app/Program.h"
#include "app/ProgramApplication.h"
#include "platform/os/Os.h"

int main(int argc, char* argv[]) {
    ProgramApplication app(argc, argv);
    os::KeepLibraryNumbersInCForm();
    QApplication::setApplicationName("Dunvary");
    StartProgram(); // returns with the main window and the project manager shown
    return app.exec();
}
