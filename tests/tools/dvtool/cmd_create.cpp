// Making documents, the bill's sort query and Save As.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <optional>

using namespace dvtool;

namespace {

// Counts the ClassError events of a creator and writes them to the error stream.
struct ErrorSink {
    // The handler captures this object's address and the stream. The sink must therefore not be
    // moved or copied once built, and has to be alive whenever the creator reports an error.
    ErrorSink(clsDBManagement& cDBM, QTextStream& err) {
        QObject::connect(&cDBM, &clsDBManagement::ClassError,
                         [this, &err](int number, const QString& description, const QString& procedure,
                                      const QString& module) {
                             err << "error " << number << " in " << procedure << " (" << module
                                 << "): " << description << "\n";
                             // Callers add this count to their result, because the creating calls
                             // of new-bill, new-library and new-reslib have no return value that
                             // is looked at.
                             ++count;
                         });
    }
    int count = 0;
};

// The configuration database the new bill copies its classification lists from: the one given, or the
// copy of the seed beside dvtool.
bool UseConfig(const QString& given, QTextStream& err) {
    // An empty text asks ConfigPath for the default.
    const QString path = ConfigPath(given);
    const QFileInfo fi(path);
    if (!fi.exists()) {
        err << "no configuration database at " << path << "\n";
        return false;
    }
    // The path is kept in two parts, the folder with its trailing slash: /data/config.dvc becomes
    // "/data/" and "config.dvc". Neither global is touched if the file does not exist.
    ConfigFolder = fi.absolutePath() + "/";
    ConfigDbName = fi.fileName();
    return true;
}

// Turns an attempt into output and an exit code. The file being there is not enough, since it may
// be incomplete or older than the run, so any reported error also gives 1 and the path is not
// printed.
int MadeOrNot(const QString& path, int errors, QTextStream& out) {
    if (errors != 0 || !QFileInfo::exists(path)) return 1;
    out << path << "\n";
    return 0;
}

} // namespace

// The configuration has to be found before the creator runs, as CreateBill is given only the new
// file's name. Messages shown count as errors along with the ClassError events.
DV_COMMAND(
    new_bill, "new-bill FILE [CONFIG]",
    "makes a new project file; its classification lists come from CONFIG (default: a copy of config.dvc "
    "beside dvtool)") {
    if (args.isEmpty()) {
        err << "usage: dvtool new-bill FILE [CONFIG]\n";
        return 2;
    }
    // value(1) gives an empty text when CONFIG is left out, which selects the default database.
    if (!UseConfig(args.value(1), err)) return 1;
    EchoPrompter prompter(err);
    clsDBManagement cDBM;
    ErrorSink sink(cDBM, err);
    cDBM.CreateBill(args[0]);
    return MadeOrNot(args[0], sink.count + prompter.Shown(), out);
}

// Needs no configuration database, unlike new-bill, but is judged the same way: a message shown, a
// ClassError event or a missing file each give exit code 1.
DV_COMMAND(new_library, "new-library FILE", "makes a new, empty description library") {
    if (args.size() != 1) {
        err << "usage: dvtool new-library FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    clsDBManagement cDBM;
    ErrorSink sink(cDBM, err);
    cDBM.CreateDescLibrary(args[0]);
    return MadeOrNot(args[0], sink.count + prompter.Shown(), out);
}

// CreateTemplate reports its own result, so that number decides first. Questions shown are not
// added to the error count here; only ClassError events and the presence of the file are.
DV_COMMAND(
    new_template, "new-template FILE",
    "makes a new, empty printer template (an existing FILE is kept: the overwrite question is answered No)") {
    if (args.size() != 1) {
        err << "usage: dvtool new-template FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    clsDBManagement cDBM;
    ErrorSink sink(cDBM, err);
    const int rc = cDBM.CreateTemplate(args[0]);
    if (rc != 0) err << "not made: " << rc << "\n";
    return rc != 0 ? 1 : MadeOrNot(args[0], sink.count, out);
}

// An existing file gives exit code 1 and no path, even though it is kept and is there afterwards.
DV_COMMAND(new_reslib, "new-reslib FILE",
           "makes a resource library file with its item table (an existing FILE is kept)") {
    if (args.size() != 1) {
        err << "usage: dvtool new-reslib FILE\n";
        return 2;
    }
    // Has to be read before the creator runs: afterwards a file just made and one that was already
    // there look the same.
    const bool existed = QFileInfo::exists(args[0]);
    EchoPrompter prompter(err);
    clsDBManagement cDBM;
    ErrorSink sink(cDBM, err);
    cDBM.CreateResLibrary(args[0]);
    return existed ? 1 : MadeOrNot(args[0], sink.count, out);
}

// SetSql takes no arguments: the three keys and the library in use reach it through globals, which
// are set here first. No bill is opened.
DV_COMMAND(sortsql, "sortsql K1 K2 K3 [cesmm]",
           "prints the bill's sort query for the three sort keys (\"None\" for none); cesmm: a CESMM library "
           "is in use") {
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "cesmm")) {
        err << "usage: dvtool sortsql K1 K2 K3 [cesmm]\n";
        return 2;
    }
    SortField1 = args[0];
    SortField2 = args[1];
    SortField3 = args[2];
    // A path by this name stands for the CESMM library in use. Without the option the path is
    // cleared, so no library counts as current.
    CurrentDescLibPath = args.size() == 4 ? QStringLiteral("CESMM.dvl") : QString();
    out << clsDBManagement().SetSql() << "\n";
    return 0;
}

DV_COMMAND(
    saveas, "saveas SRC DEST [yes]",
    "copies every tbl table of the project SRC into a new file DEST; an existing DEST is kept, or with yes "
    "replaced (\"Overwrite?\" answered Yes); messages and questions on stderr") {
    // Only the exact word "yes" is taken as third argument; any other gives the usage text, so a
    // mistyped answer cannot start the copy.
    const bool yes = args.size() == 3 && args[2] == QLatin1String("yes");
    if (args.size() != 2 && !yes) {
        err << "usage: dvtool saveas SRC DEST [yes]\n";
        return 2;
    }
    // Two optionals, of which exactly one is filled. This lets the kind of prompter be chosen at
    // run time while it still lives to the end of the function, and so through the questions of
    // SaveBillAs.
    std::optional<EchoPrompter> echo;
    std::optional<MessagePrompter> answering;
    if (yes)
        answering.emplace(err, QString(), true);
    else
        echo.emplace(err);
    const int rc = SaveBillAs(args[0], args[1]);
    if (rc != 0) return 1;
    out << args[1] << "\n";
    return 0;
}
