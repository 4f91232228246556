#pragma once
// What a bill run remembers of one printed page: its number, the row of its total in the workbook, its
// totals and resource totals, and the names and references of the sections open when it started.

#include "calc/Money.h"

#include <QString>
#include <QVariant>
#include <array>

class clsPage {
public:
    QVariant Section2Name() const { return Section2Name_; }
    void SetSection2Name(const QVariant& value) { Section2Name_ = value; }
    QVariant Section1Name() const { return Section1Name_; }
    void SetSection1Name(const QVariant& value) { Section1Name_ = value; }
    // The money columns' totals printed at the page's foot, in whole pence.
    itemamount::Money Total() const { return Total_; }
    void SetTotal(itemamount::Money value) { Total_ = value; }
    itemamount::Money Total2() const { return Total2_; }
    void SetTotal2(itemamount::Money value) { Total2_ = value; }
    itemamount::Money Total3() const { return Total3_; }
    void SetTotal3(itemamount::Money value) { Total3_ = value; }
    // Running totals of resource categories 1 to 5. A write takes a value and stores it as a double; a value
    // that is no number (Null among them) is refused (false) and the total keeps what it held.
    double TotalRes1() const { return TotalRes_[0]; }
    bool SetTotalRes1(const QVariant& value) { return SetTotalRes(0, value); }
    double TotalRes2() const { return TotalRes_[1]; }
    bool SetTotalRes2(const QVariant& value) { return SetTotalRes(1, value); }
    double TotalRes3() const { return TotalRes_[2]; }
    bool SetTotalRes3(const QVariant& value) { return SetTotalRes(2, value); }
    double TotalRes4() const { return TotalRes_[3]; }
    bool SetTotalRes4(const QVariant& value) { return SetTotalRes(3, value); }
    double TotalRes5() const { return TotalRes_[4]; }
    bool SetTotalRes5(const QVariant& value) { return SetTotalRes(4, value); }
    // The worksheet row of the page's total; 32-bit, as a long bill passes row 32,767.
    qint32 xlRow() const { return xlRow_; }
    void SetxlRow(qint32 value) { xlRow_ = value; }
    qint32 No() const { return No_; }
    void SetNo(qint32 value) { No_ = value; }
    QString Ref1() const { return Ref1_; }
    void SetRef1(const QString& value) { Ref1_ = value; }
    QString Ref2() const { return Ref2_; }
    void SetRef2(const QString& value) { Ref2_ = value; }

private:
    bool SetTotalRes(int index, const QVariant& value);

    qint32 No_ = 0;
    qint32 xlRow_ = 0;
    itemamount::Money Total_;
    itemamount::Money Total2_;
    itemamount::Money Total3_;
    std::array<double, 5> TotalRes_{};
    QVariant Section1Name_;
    QVariant Section2Name_;
    QString Ref1_;
    QString Ref2_;
};
