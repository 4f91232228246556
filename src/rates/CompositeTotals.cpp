/*
 * Prepares a clsGeneral calculator for one composite and runs it. The resources are opened first,
 * then the percentages of a matching composite rate line are handed over if there is one, and the
 * totals are copied out only once CompTotal has succeeded.
 */
#include "rates/CompositeTotals.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "rates/RateLine.h"
#include "rates/clsGeneral.h"

int GetCompositeTotals(qint32 resID, double quantity, double& net, double& gross,
                       const jet::ConnectionPtr& con, CalcError* err) {
    const QString source = QStringLiteral("GetCompositeTotals");
    if (int rc = CheckConnection(con, err, source)) return rc;
    clsGeneral calc;
    calc.SetCon(con);
    jet::RecordsetPtr resources;
    LastDbResult = OpenRecordset(resources, con, QStringLiteral("SELECT * FROM tblResources"), true);
    if (LastDbResult != 0) return Fail(err, source, LastDbResult, LastErrorText);

    jet::RecordsetPtr line = jet::Recordset::Create();
    if (line->Open(QStringLiteral("SELECT Adjust, Discount, Waste, Description, BillID FROM tblRates WHERE "
                                  "Composite = TRUE AND ResID = ?"),
                   {resID}, con, true) == 0 &&
        !line->Eof()) {
        // Checked before the conversions below, so that a refused line gives the calculator
        // nothing.
        if (int rc = CheckRateLine(*line, con, err)) return rc;
        // The indexes follow the column order of the SELECT: 0 is Adjust, 1 Discount and 2 Waste.
        // Changing that list means changing these too.
        calc.SetAdjust(NullToDefault(line->Value(0), 0));
        calc.SetDiscount(NullToDefault(line->Value(1), 0));
        calc.SetWaste(NullToDefault(line->Value(2), 0));
    }
    calc.SetRs(resources);
    calc.SetID(resID);
    calc.SetQuant(quantity);
    if (int rc = calc.CompTotal(err)) return rc;
    net = calc.NetTotal();
    gross = calc.GrossTotal();
    return 0;
}
