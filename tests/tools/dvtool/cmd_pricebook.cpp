// Plugging an item's rate and folding repeated items, on a project file.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "calc/BillRepairs.h"
#include "calc/ResourceUtils.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

using namespace dvtool;

namespace {

int ItemCount(const jet::ConnectionPtr& con) {
    jet::RecordsetPtr rs;
    // A count query returns one row even for an empty table, so the value is read without testing
    // for the end. -1 marks a query that failed.
    if (OpenRecordset(rs, con, QStringLiteral("SELECT COUNT(*) AS n FROM tblMainData"), true) != 0) return -1;
    return rs->Value(0).toInt();
}

} // namespace

DV_COMMAND(
    plug, "plug FILE ITEMID LABEL RATE",
    "replaces the build-up of item ITEMID of the project FILE by one plugged line of RATE described by "
    "LABEL; prints the item's new UID") {
    bool okId = false;
    // Missing arguments read as empty texts and fail to convert, so they end in the usage text
    // below.
    const qint32 itemId = args.value(1).toInt(&okId);
    double rate = 0;
    const bool okRate = vb::ParseStoredNumber(args.value(3), &rate);
    if (args.size() != 4 || !okId || !okRate) {
        err << "usage: dvtool plug FILE ITEMID LABEL RATE (RATE with \".\" as its decimal point)\n";
        return 2;
    }
    EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (bill.Connect(args[0]) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    CalcError error;
    // PlugRate is given no connection, so the project has to be connected beforehand and bill kept
    // alive during the call.
    if (PlugRate(rate, itemId, args[2], &error) != 0) return PrintError(error, err);
    // Widened to 64 bits before the offset is added, so that a large item id can't overflow the
    // sum.
    out << qint64(itemId) + kPluggedIdOffset << "\n";
    return 0;
}

DV_COMMAND(
    tidy, "tidy FILE",
    "folds each run of neighbouring items of the project FILE with the same description and primary code "
    "into its last item; prints the number of items before and after") {
    if (args.size() != 1) {
        err << "usage: dvtool tidy FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    OpenUnits();
    HeadlessBillOpen bill;
    if (bill.Connect(args[0]) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    // Counted before the folding, which changes the table. If three neighbours among ten items are
    // alike, they become one and the output is "10 8".
    const int before = ItemCount(bill.conData());
    CalcError error;
    if (RemoveDuplicates(&error) != 0) return PrintError(error, err);
    out << before << " " << ItemCount(bill.conData()) << "\n";
    return 0;
}
