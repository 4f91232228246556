/*
 * Looks up one key in a name/value table of a database file and prints the result with its kind.
 * The file is opened, the table's existence checked, the whole table opened as a recordset and
 * handed to GetInfoValue, each step ending the command with 1 when it fails.
 */
#include "DvTool.h"

#include "core/mdlGlobal.h"

DV_COMMAND(info, "info FILE TABLE KEY [DEFAULT] [KIND]",
           "prints what GetInfoValue gives for KEY in the name/value TABLE: \"number<TAB>value\", "
           "\"text<TAB>value\" or \"null\"") {
    if (args.size() < 3 || args.size() > 5) {
        err << "usage: dvtool info FILE TABLE KEY [DEFAULT] [KIND]\n";
        return 2;
    }
    auto con = jet::Connection::Create();
    if (con->Open(args[0]) != 0) {
        err << con->LastError().description << "\n";
        return 1;
    }
    // The table name goes into the statement only when the file has a table of that name.
    if (!jet::Catalog(con).HasTable(args[1])) {
        err << "no table " << args[1] << " in " << args[0] << "\n";
        return 1;
    }
    auto store = jet::Recordset::Create();
    if (store->Open("SELECT * FROM [" + args[1] + "]", con, true) != 0) {
        err << store->LastError().description << "\n";
        return 1;
    }
    // A default from the command line is passed as text, even when it looks like a number.
    const QVariant def = args.size() > 3 ? QVariant(args[3]) : QVariant();
    const QString kind = args.size() > 4 ? args[4] : QString();
    int e = 0;
    const QVariant v = GetInfoValue(store, args[2], def, kind, &e);
    if (e != 0) {
        err << "error " << e << " reading " << args[2] << "\n";
        return 1;
    }
    // A null result is an answer, not a failure, so it ends with 0; errors come separately through
    // e.
    if (!v.isValid() || v.isNull()) {
        out << "null\n";
        return 0;
    }
    // Anything that is not a string is labelled number, whatever its type.
    const bool number = v.typeId() != QMetaType::QString;
    out << (number ? "number" : "text") << "\t" << v.toString() << "\n";
    return 0;
}
