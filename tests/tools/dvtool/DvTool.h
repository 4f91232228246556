#pragma once
// Subcommands of the test driver register themselves here: one file per area, e.g.
//   DV_COMMAND(version, "version", "prints VersionNumber") { out << VersionNumber() << "\n"; return 0; }
// A command prints its result to `out` and returns 0, or writes the error's text to `err` and returns non-zero.

#include <QStringList>
#include <QTextStream>
#include <functional>

namespace dvtool {

using CommandFn = std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)>;

struct Registrar {
    Registrar(const char* name, const char* usage, const char* help, CommandFn fn);
};

}  // namespace dvtool

#define DV_COMMAND(ident, usage, help)                                                                     \
    static int dvcmd_##ident(const QStringList& args, QTextStream& out, QTextStream& err);                \
    static ::dvtool::Registrar dvreg_##ident(#ident, usage, help, dvcmd_##ident);                        \
    static int dvcmd_##ident([[maybe_unused]] const QStringList& args, [[maybe_unused]] QTextStream& out, \
                             [[maybe_unused]] QTextStream& err)
