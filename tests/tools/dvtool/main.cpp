#include "DvTool.h"

#include "core/Startup.h"
#include "db/OutOfMemory.h"
#include "excel/BillWorkbook.h"
#include "platform/os/AddressLimit.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "report/EnginePrinter.h"

#include <QApplication>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace dvtool {
namespace {
struct Entry {
    QString usage;
    QString help;
    CommandFn fn;
};
// Writes what the stream holds; false when there was no memory to do it.
bool Flushed(QTextStream& stream) {
    try {
        stream.flush();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::map<QString, Entry>& commands() {
    static std::map<QString, Entry> m;
    return m;
}
} // namespace

Registrar::Registrar(const char* name, const char* usage, const char* help, CommandFn fn) {
    commands()[QString::fromUtf8(name).replace('_', '-')] = {usage, help, std::move(fn)};
}

} // namespace dvtool

int main(int argc, char* argv[]) {
    // A widget application, so that commands can load windows and measure fonts. Without a display the
    // windows stay off screen; commands that draw print documents always measure off screen unless a
    // platform is named.
    const bool printCommand =
        argc > 1 && (QByteArray(argv[1]) == "dim-report" || QByteArray(argv[1]) == "report");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (printCommand ||
         (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts are set up before any command, as the program's first window sets them up: a toolkit that
    // never set them up does so on its way out to release them, and a command that used up the memory leaves
    // it none for that.
    QFontDatabase::families();
    os::KeepLibraryNumbersInCForm(); // as the program does
    QApplication::setApplicationName("Dunvary");
    // Never destroyed: their last flush may need memory a command used up, and a shortage met in a destructor
    // would end the process unsaid.
    QTextStream& out = *new QTextStream(stdout);
    QTextStream& err = *new QTextStream(stderr);
    QStringList args = app.arguments().mid(1);
    auto& cmds = dvtool::commands();
    if (args.isEmpty() || !cmds.count(args.first())) {
        err << "usage: dvtool COMMAND [ARGS]\n";
        for (const auto& [name, e] : cmds)
            err << "  dvtool " << e.usage << "\n      " << e.help << "\n";
        err.flush();
        return 2;
    }
    const QString name = args.takeFirst();
    // What runs here runs as in the program, which sets these at start-up.
    SetRunTimeGlobals();
    ui::InstallDialogs();
    // The report commands write the formatted workbook as the program does.
    static billworkbook::Steps workbook;
    Service<BillWorkbookSteps>::Install(&workbook);
    // The report commands print into the print engine's documents, as the program does.
    static EnginePrinter printer;
    Service<ReportPrinter>::Install(&printer);
    // Out of memory, the command ends in the program's words and dvtool exits as on any failure. The words
    // are made first: there may be no memory left to make them once they are needed.
    MemoryCommand named("carrying out " + name);
    const QByteArray shortage = OutOfMemoryText(RunningCommand()).toUtf8() + '\n';
    bool shortOfMemory = false;
    int status = 1;
    try {
        status = cmds.at(name).fn(args, out, err);
    } catch (const std::bad_alloc&) {
        shortOfMemory = true;
    }
    // A command that ended on a shortage it said is never reported as done.
    if (status == 0 && named.Said()) status = 1;
    const bool errWritten = dvtool::Flushed(err);
    const bool written = dvtool::Flushed(out) && errWritten;
    if (!written || shortOfMemory) {
        std::fputs(shortage.constData(), stderr);
        status = 1;
    }
    // The toolkit's teardown sets up the font library only to let it go where the command measured no text,
    // and that library fails in its own code when memory is short. Short of memory, the command's work was
    // done or undone as it ended: the driver ends here.
    constexpr size_t kTeardownRoom = size_t(32) << 20;
    if (!written || shortOfMemory || named.Said() || !os::HasRoom(kTeardownRoom)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
