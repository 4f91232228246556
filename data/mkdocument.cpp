// Build-time tool: makes a document that ships beside the program, the standard printer template or the
// starter description library. The program's own CreateTemplate or CreateDescLibrary makes the empty
// document's tables; the script's statements then fill them.
//   mkdocument template|library SCRIPT.sql OUTPUT

#include "SqlScript.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "mkdocument: %s\n", qPrintable(text));
    return 1;
}

// What one kind of document is made of: the maker of its empty tables and the tables it must then hold.
struct Kind {
    std::function<int(const QString&)> create;
    QStringList tables;
};

bool KindNamed(const QString& name, Kind* kind) {
    if (name == QLatin1String("template")) {
        *kind = {[](const QString& path) { return clsDBManagement().CreateTemplate(path); },
                 clsDBManagement::TemplateTableNames()};
    } else if (name == QLatin1String("library")) {
        *kind = {[](const QString& path) { return clsDBManagement().CreateDescLibrary(path); },
                 {QStringLiteral("tblMainData")}};
    } else {
        return false;
    }
    return true;
}

int Fill(const QString& path, const QStringList& tables, const QStringList& statements) {
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) return Fail("cannot open " + path + ": " + LastErrorText);
    QString failure;
    for (const QString& table : tables)
        if (failure.isEmpty() && !TableExists(table, con)) failure = "the document has no table " + table;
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
    Kind kind;
    if (args.size() != 4 || !KindNamed(args[1], &kind))
        return Fail("usage: mkdocument template|library SCRIPT.sql OUTPUT");
    QFile script(args[2]);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail("cannot read " + args[2]);
    const QStringList statements = SplitStatements(QString::fromUtf8(script.readAll()));

    // Built under a temporary name and moved into place when whole, so a failed build leaves no half file.
    const QString output = args[3];
    if (!QDir().mkpath(QFileInfo(output).absolutePath())) return Fail("cannot make the folder of " + output);
    const QString partial = output + ".partial";
    QFile::remove(partial);
    if (kind.create(partial) != 0 || !QFile::exists(partial))
        return Fail("cannot create " + partial + ": " + LastErrorText);
    if (Fill(partial, kind.tables, statements) != 0) {
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return Fail("cannot move " + partial + " to " + output);
    return 0;
}
