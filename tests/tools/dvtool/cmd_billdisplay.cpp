// What the bill grid shows beyond the stored columns: the computed columns of each item.
#include "DvTool.h"

#include "bill/BillFormulas.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"

// Reads the items straight from the project's table and computes the grid's extra columns row by
// row, without opening the bill itself.
DV_COMMAND(bill_cells, "bill-cells FILE",
           "prints each item of the project FILE in Primary Code order with the bill grid's computed columns "
           "(code, then Net Total to Net Total6, Percent, Value, Gross Total, Profits and Cost/m², TAB "
           "separated; empty where the grid shows nothing), the floor area taken from FILE's tblInfo") {
    if (args.size() != 1) {
        err << "usage: dvtool bill-cells FILE\n";
        return 2;
    }
    jet::ConnectionPtr con;
    if (OpenConnection(con, args[0], QString()) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    // 100 stands in twice: as the default handed to the lookup, and again when the stored value
    // cannot be read as a number.
    const double floorArea =
        StoredFieldNumber(GetBillTableValue(con, QStringLiteral("tblInfo"), QStringLiteral("floorarea"), 100))
            .value_or(100);
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, QStringLiteral("SELECT * FROM tblMainData ORDER BY [Primary Code], [ItemID]"),
                      true) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    // Holds rs by reference and so reads whichever row is current. One reader serves the whole
    // loop, but rs must outlive it and stay open while cells are computed.
    const BillFieldReader field = [&rs](BillField f) { return rs->Value(BillFieldName(f)); };
    for (; !rs->Eof(); rs->MoveNext()) {
        out << rs->Value(QStringLiteral("Primary Code")).toString();
        for (int column = 0; column < ComputedColumnCaptions().size(); ++column)
            out << "\t" << ComputedCellValue(column, field, floorArea).toString();
        out << "\n";
    }
    rs->Close();
    con->Close();
    return 0;
}
