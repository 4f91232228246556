// The resource library's tables, the bill's rate work table and composite costing, on files.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "rates/CompositeTotals.h"
#include "resources/ResourceAnalysis.h"
#include "resources/ResourceTables.h"

#include <QFileInfo>

// Each command checks its arguments, opens FILE through dvtool::OpenDocument, runs one library
// function on that connection and prints the result. Wrong arguments end with 2 before a file is
// touched; a failed call ends with 1 and its error on err. The first command may have to create
// the file before it can be opened.
DV_COMMAND(reslib_make, "reslib-make FILE",
           "makes the resource library FILE when it is missing and adds the resource tables it lacks; prints "
           "the names of the tables added, one a line") {
    if (args.size() != 1) {
        err << "usage: dvtool reslib-make FILE\n";
        return 2;
    }
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    // The database is created only when the path does not exist, so an existing library is kept
    // and just gains tables.
    if (!QFileInfo::exists(path) && CreateJetDatabase(path) != 0) {
        err << "cannot make " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    const jet::ConnectionPtr con = dvtool::OpenDocument(path, err);
    if (!con) return 1;
    QStringList made;
    // A non-zero result ends the command before any name is printed. A library that lacks nothing
    // prints nothing and exits with 0.
    if (int rc = CreateResourceTables(con, &made)) {
        err << rc << " " << LastErrorText << "\n";
        return 1;
    }
    for (const QString& name : made)
        out << name << "\n";
    return 0;
}

DV_COMMAND(
    temprates, "temprates FILE",
    "rebuilds the rate work table tblRatesTemp of the project FILE as the current bill; prints its row "
    "count") {
    if (args.size() != 1) {
        err << "usage: dvtool temprates FILE\n";
        return 2;
    }
    const jet::ConnectionPtr con = dvtool::OpenDocument(args[0], err);
    if (!con) return 1;
    if (int rc = SetupTempRates(con)) {
        err << rc << " " << LastErrorText << "\n";
        return 1;
    }
    jet::RecordsetPtr count;
    // COUNT(*) gives one row even for an empty table, so the value can be read without testing for
    // the end.
    if (OpenRecordset(count, con, QStringLiteral("SELECT COUNT(*) FROM tblRatesTemp"), true) != 0) {
        err << LastDbResult << " " << LastErrorText << "\n";
        return 1;
    }
    out << count->Value(0).toLongLong() << "\n";
    return 0;
}

DV_COMMAND(comptotals, "comptotals FILE RESID QUANTITY",
           "the net and gross cost of QUANTITY of the composite RESID of FILE, separated by a blank") {
    bool okId = false, okQuantity = false;
    const qint32 id = args.value(1).toInt(&okId);
    const double quantity = args.value(2).toDouble(&okQuantity);
    if (args.size() != 3 || !okId || !okQuantity) {
        err << "usage: dvtool comptotals FILE RESID QUANTITY (a number with \".\")\n";
        return 2;
    }
    const jet::ConnectionPtr con = dvtool::OpenDocument(args[0], err);
    if (!con) return 1;
    double net = 0, gross = 0;
    CalcError error;
    if (GetCompositeTotals(id, quantity, net, gross, con, &error) != 0) {
        err << error.number << " " << error.description << "\n";
        return 1;
    }
    out << SqlNumber(net) << " " << SqlNumber(gross) << "\n";
    return 0;
}
