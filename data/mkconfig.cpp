// Build-time tool: runs a script of statements through the program's own database layer to make the seed
// configuration database, so its tables carry the same declared types as the tables the program makes.
//   mkconfig SCRIPT.sql OUTPUT.dvc

#include "SqlScript.h"
#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "mkconfig: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return Fail("usage: mkconfig SCRIPT.sql OUTPUT.dvc");
    QFile script(args[1]);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail("cannot read " + args[1]);
    const QStringList statements = SplitStatements(QString::fromUtf8(script.readAll()));

    // Built under a temporary name and moved into place when whole, so a failed build leaves no half file.
    const QString output = args[2];
    const QString partial = output + ".partial";
    QFile::remove(partial);
    jet::Error err;
    if (jet::CreateDatabase(partial, &err) != 0)
        return Fail("cannot create " + partial + ": " + err.description);
    {
        jet::ConnectionPtr con = jet::Connection::Create();
        if (con->Open(partial) != 0)
            return Fail("cannot open " + partial + ": " + con->LastError().description);
        for (const QString& sql : statements) {
            if (con->Execute(sql) != 0) {
                const QString text = sql + "\n  " + con->LastError().description;
                con->Close();
                QFile::remove(partial);
                return Fail(text);
            }
        }
        con->Close();
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return Fail("cannot write " + output);
    return 0;
}
