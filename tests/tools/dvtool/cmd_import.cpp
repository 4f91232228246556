// Importing bills from other formats: CITE files.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/CiteImport.h"
#include "platform/jet/Jet.h"

#include <QFileInfo>

using namespace dvtool;

namespace {

using cmdhelp::Option;

} // namespace

DV_COMMAND(cite_level, "cite-level TEXT", "prints the level a CITE record's column 1 gives") {
    if (args.size() != 1) {
        err << "usage: dvtool cite-level TEXT\n";
        return 2;
    }
    out << cite::LevelFromCite(args[0]) << "\n";
    return 0;
}

DV_COMMAND(import_cite, "import-cite FILE.ebq OUT.dvp [library=LIB.dvl] [config=CONFIG]",
           "makes the project OUT.dvp and imports the CITE file into it; prints each row written as "
           "CODE<TAB>LEVEL<TAB>DESCRIPTION<TAB>QUANTITY<TAB>UNITS<TAB>PAGE") {
    if (args.size() < 2) {
        err << "usage: dvtool import-cite FILE.ebq OUT.dvp [library=LIB.dvl] [config=CONFIG]\n";
        return 2;
    }
    QString why;
    QStringList notes;
    // The CITE file is read before the configuration is opened or the project made, so an
    // unreadable file ends the command with nothing created.
    const auto groups = cite::ReadCiteFile(args[0], &why, &notes);
    if (!groups) {
        err << why << "\n";
        return 1;
    }
    // Notes go to err, which keeps out for the imported rows.
    for (const QString& note : notes)
        err << note << "\n";
    // An existing project is refused and never imported into.
    if (QFileInfo::exists(args[1])) {
        err << args[1] << " exists already\n";
        return 1;
    }
    if (!OpenConfig(Option(args, 2, "config"), err)) return 1;
    // Reads through ConfigConnection, so it has to follow OpenConfig. The units are left in a
    // global recordset and not passed to the import.
    OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), true);
    EchoPrompter prompter(err);
    jet::ConnectionPtr library;
    // The library is optional. One that cannot be opened is reported, but the import goes on.
    if (const QString lib = Option(args, 2, "library");
        !lib.isEmpty() && OpenConnection(library, lib, {}) != 0)
        err << "the library " << lib << " cannot be opened: " << LastErrorText << "\n";
    std::vector<cite::ImportedRow> rows;
    QStringList closing;
    // A result other than 0 is an error number, printed after its reason. No row is listed then,
    // even if some were already collected.
    if (const int rc = cite::ImportCiteProject(*groups, library, args[1], &rows, &why, &closing)) {
        err << why << " (" << rc << ")\n";
        return 1;
    }
    for (const QString& note : closing)
        err << note << "\n";
    for (const auto& r : rows)
        out << r.code << "\t" << r.level << "\t" << r.description << "\t" << r.quantity << "\t" << r.units
            << "\t" << r.page << "\n";
    return 0;
}
