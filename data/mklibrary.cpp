// Build-time tool: makes the starter description library that ships beside the program. The program's own
// CreateDescLibrary makes the empty library's tables; the script's statements then fill them.
//   mklibrary SCRIPT.sql OUTPUT.dvl

#include "SqlScript.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "mklibrary: %s\n", qPrintable(text));
    return 1;
}

int Fill(const QString& path, const QStringList& statements) {
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) return Fail("cannot open " + path + ": " + LastErrorText);
    QString failure;
    if (!TableExists(QStringLiteral("tblMainData"), con)) failure = "the library has no table tblMainData";
    for (const QString& sql : statements) {
        if (!failure.isEmpty()) break;
        if (con->Execute(sql) != 0) failure = sql + "\n  " + con->LastError().description;
    }
    con->Close();
    return failure.isEmpty() ? 0 : Fail(failure);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return Fail("usage: mklibrary SCRIPT.sql OUTPUT.dvl");
    QFile script(args[1]);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail("cannot read " + args[1]);
    const QStringList statements = SplitStatements(QString::fromUtf8(script.readAll()));

    // Built under a temporary name and moved into place when whole, so a failed build leaves no half file.
    const QString output = args[2];
    if (!QDir().mkpath(QFileInfo(output).absolutePath())) return Fail("cannot make the folder of " + output);
    const QString partial = output + ".partial";
    QFile::remove(partial);
    if (clsDBManagement().CreateDescLibrary(partial) != 0 || !QFile::exists(partial))
        return Fail("cannot create " + partial + ": " + LastErrorText);
    if (Fill(partial, statements) != 0) {
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return Fail("cannot move " + partial + " to " + output);
    return 0;
}
