// Build-time tool: makes the empty resource library that ships beside the program (the three resource
// tables, no rows), with the program's own table definitions.
//   mkreslib OUTPUT.dvr

#include "resources/ResourceTables.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "mkreslib: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) return Fail("usage: mkreslib OUTPUT.dvr");
    // Built under a temporary name and moved into place when whole, so a failed build leaves no half file.
    const QString output = args[1];
    const QString partial = output + ".partial";
    QFile::remove(partial);
    if (CreateJetDatabase(partial) != 0) return Fail("cannot create " + partial);
    {
        jet::ConnectionPtr con;
        if (OpenConnection(con, partial, QString()) != 0) return Fail(LastErrorText);
        if (CreateResourceTables(con) != 0) return Fail(LastErrorText);
        con->Close();
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return Fail("cannot move " + partial + " to " + output);
    return 0;
}
