// An item's simple rate without its window: the lines opened on the item of a Primary Code, optionally a
// line added, optionally the closing write-back.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "rates/SimpleRate.h"

#include <QFileInfo>

namespace {

// Null prints as nothing and text as it stands. Anything else goes through a double with 15
// significant digits, which hides binary rounding: 0.30000000000000004 prints as 0.3.
QString Shown(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QString) return v.toString();
    return QString::number(v.toDouble(), 'g', 15);
}

} // namespace

DV_COMMAND(simple_rate, "simple-rate FILE CODE [add] [close]",
           "opens the simple rate of the item CODE (its Primary Code) in the project FILE; add first adds a "
           "line; prints each line (description, rate) and the status text; close then writes the sum to the "
           "item and prints its Net Rate and NetRateVal as stored") {
    const char* usage = "usage: dvtool simple-rate FILE CODE [add] [close]\n";
    if (args.size() < 2) {
        err << usage;
        return 2;
    }
    bool add = false, close = false;
    for (const QString& a : args.mid(2)) {
        // Each word may appear once, and add must come before close, matching the order in which
        // the steps run; "close add" gets the usage text.
        if (a == "add" && !add && !close)
            add = true;
        else if (a == "close" && !close)
            close = true;
        else {
            err << usage;
            return 2;
        }
    }
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (bill.Connect(QFileInfo(args[0]).absoluteFilePath()) != 0) {
        err << "cannot open " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    const jet::RecordsetPtr items = bill.cData();
    items->MoveFirst();
    // Leaves the bill's recordset on the item. SimpleRate::Open below is passed only the bill, so
    // the row must be found first.
    if (!items->FindValue(QStringLiteral("Primary Code"), args[1]) || items->Eof()) {
        err << "no item " << args[1] << "\n";
        return 1;
    }
    SimpleRate rate;
    int rc = rate.Open(bill);
    // The line is added only when the opening succeeded; one check then reports the failure of
    // either call.
    if (rc == 0 && add) rc = rate.AddSimpleRate();
    if (rc != 0) {
        err << rc << " " << LastErrorText << "\n";
        return 1;
    }
    // Starts again from the first line, wherever opening or adding left the cursor.
    for (rate.RsLines->MoveFirst(); !rate.RsLines->Eof(); rate.RsLines->MoveNext())
        out << "line\t" << Shown(rate.RsLines->Value(QStringLiteral("Description"))) << "\t"
            << Shown(rate.RsLines->Value(QStringLiteral("Rate"))) << "\n";
    out << "status\t" << rate.TotalText() << "\n";
    if (close) {
        // Runs after the lines and status are printed, so those show the state before the
        // write-back.
        if ((rc = rate.Close()) != 0) {
            err << rc << " " << LastErrorText << "\n";
            return 1;
        }
        jet::RecordsetPtr item = jet::Recordset::Create();
        // A fresh query on the table, so the two values printed are the stored ones and not those
        // held by rate or the bill's recordset.
        item->Open(QStringLiteral("SELECT [Net Rate], NetRateVal FROM tblMainData WHERE ItemID = ?"),
                   {rate.lngItemId}, bill.conData(), true);
        out << "Net Rate\t" << Shown(item->Value(0)) << "\n";
        out << "NetRateVal\t" << Shown(item->Value(1)) << "\n";
    }
    bill.Close();
    return 0;
}
