// The program started as it ships (RunProgram, as its main does) and ended once it has started: the tests run
// it under limits on its address space. It prints "started" once the program's windows are up and painted,
// then, given a bill, opens it and prints "opened" when the bill's window is up. The boxes the program shows
// are answered as nobody answers them, their words printed a line each.
#include "app/Program.h"
#include "bill/BillHost.h"
#include "core/OpenDocument.h"
#include "platform/prompt/Prompt.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

void Say(const QString& line) {
    std::puts(line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const QString bill = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    ui::SetUnattended(true);
    ui::SetFailureHandler(Say);
    return RunProgram(argc, argv, [bill] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->repaint();
        Say(QStringLiteral("started"));
        // Without a bill the program ends as it does when the user leaves it.
        if (bill.isEmpty()) {
            QCoreApplication::exit(0);
            return;
        }
        OpenDocument(bill);
        if (BillWindowCount() > 0) Say(QStringLiteral("opened"));
        std::_Exit(EXIT_SUCCESS);
    });
}
