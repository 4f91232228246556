#pragma once
// The composite cost calculator: the net and gross cost of a quantity of one composite, walked down its
// build-up (tblCompBuild) through any sub-composites by the composites' one walk (CompositeTree). Each
// resource is priced as a rate line of it is, with its own waste, adjustment and discount (BuildUpLineCost);
// gross adds its own profit percentage on top. The caller sets the connection that holds the build-up and the
// resource rows, then the composite and the quantity, calls CompTotal and reads the results.
//
//   clsGeneral calc;
//   calc.SetCon(con);
//   calc.SetRs(resources);           // the rows of "SELECT * FROM tblResources"
//   calc.SetID(42);
//   calc.SetQuant(2);
//   if (calc.CompTotal(&err) == 0) use(calc.NetTotal(), calc.GrossTotal(), calc.Profits());

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"
#include "rates/CompositeTree.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class clsGeneral {
public:
    // Costs composite ID at quantity Quant from zero totals. 0, or the number of the failure that stopped it
    // (`err` says what): a build-up that cannot be read, a composite that contains itself (28, named by its
    // description), an empty SupplyCost or Squant (94), a figure that is no number (13), a total beyond the
    // range of a number (6); the walk is CompositeTree's. After a failure the totals are 0.
    int CompTotal(CalcError* err = nullptr);

    void SetID(qint32 id) { id_ = id; }
    void SetQuant(double quant) { quant_ = quant; }
    // The resource rows (ResID, SupplyCost, SupplyQuant, Profits; Waste, Adjust and Discount where the file
    // has them) as they are now: they are read once, at the next costing; set the recordset again after it
    // has been requeried.
    void SetRs(const jet::RecordsetPtr& rs);
    // The database of the build-up. Its lines are read once, at the next costing, and kept until the
    // connection is set again.
    void SetCon(const jet::ConnectionPtr& con);

    double NetTotal() const { return net_; }
    double GrossTotal() const { return gross_; }
    void SetNetTotal(double value) { net_ = value; }
    void SetGrossTotal(double value) { gross_ = value; }

    // The caller's percentages, reported back by the getters of the same name; they take no part in the
    // costing. A value that is empty (94) or not a number (13) is refused and the field keeps its value.
    int SetWaste(const QVariant& value) { return Let(value, waste_); }
    int SetAdjust(const QVariant& value) { return Let(value, adjust_); }
    int SetDiscount(const QVariant& value) { return Let(value, discount_); }

    // Percentages of the last costing, formatted "Fixed"; 0.00 when the guarded total is 0.
    QString Waste() const { return PercentOfNet(waste_); }
    QString Adjust() const { return PercentOfNet(adjust_); }
    QString Discount() const { return PercentOfNet(discount_); }
    // Profit as a share of the net cost, and the same difference as a share of the gross cost.
    QString Profits() const;
    QString Mcd() const;

private:
    static int Let(const QVariant& value, double& field);
    QString PercentOfNet(double value) const;

    jet::RecordsetPtr rs_;
    jet::ConnectionPtr con_;
    qint32 id_ = 0;
    double net_ = 0;
    double gross_ = 0;
    double waste_ = 0;
    double adjust_ = 0;
    double discount_ = 0;
    double quant_ = 0;

    std::optional<QHash<qint64, ResourceFields>> resources_; // by ResID; read at the next costing
    std::optional<CompositeTree> tree_;                      // read at the next costing
};
