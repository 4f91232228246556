// Compaction of a document with its backup copy.

#include "DvTool.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"

#include <QFileInfo>

// Settles DataFolder, which decides where the backup copy goes, and then leaves the work to
// CompactDocument and turns its error number into the exit code.
DV_COMMAND(compact, "compact FILE",
           "compacts FILE and copies it to DataFolder/Backups (DataFolder: $DV_DATA_FOLDER, else FILE's "
           "folder); prints 0, or the error number and text") {
    if (args.size() != 1) {
        err << "usage: dvtool compact FILE\n";
        return 2;
    }
    const QFileInfo file(args[0]);
    // A folder that is already set is kept. Otherwise the environment variable wins over the
    // file's own folder, and a missing slash is added: "/data" becomes "/data/".
    if (DataFolder.isEmpty()) {
        const QString env = qEnvironmentVariable("DV_DATA_FOLDER");
        DataFolder = (env.isEmpty() ? file.absolutePath() : env);
        if (!DataFolder.endsWith('/')) DataFolder += '/';
    }
    const jet::Error outcome = CompactDocument(file.absoluteFilePath());
    if (outcome.number == 0) {
        out << "0\n";
        return 0;
    }
    out << outcome.number << " " << outcome.description << "\n";
    return 1;
}
