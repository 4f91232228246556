#pragma once
// What a bill run remembers of one section of the first or second sort level: its names, pages, totals and
// where it stands in the workbook.

#include "calc/Money.h"

#include <QString>
#include <QVariant>

class clsSection {
public:
    QString xlSheetName() const { return xlSheetName_; }
    void SetxlSheetName(const QString& value) { xlSheetName_ = value; }
    QVariant xlCollectionRow() const { return xlCollectionRow_; }
    void SetxlCollectionRow(const QVariant& value) { xlCollectionRow_ = value; }
    QString PrevName() const { return PrevName_; }
    void SetPrevName(const QString& value) { PrevName_ = value; }
    QString CurrName() const { return CurrName_; }
    void SetCurrName(const QString& value) { CurrName_ = value; }
    // The collection's totals carried to the summary, in whole pence.
    itemamount::Money Total() const { return Total_; }
    void SetTotal(itemamount::Money value) { Total_ = value; }
    itemamount::Money Total2() const { return Total2_; }
    void SetTotal2(itemamount::Money value) { Total2_ = value; }
    itemamount::Money Total3() const { return Total3_; }
    void SetTotal3(itemamount::Money value) { Total3_ = value; }
    // Page numbers (or, when collections list sub-sections, sub-section indexes): 32-bit, as pages are.
    qint32 CollectionPage() const { return CollectionPage_; }
    void SetCollectionPage(qint32 value) { CollectionPage_ = value; }
    qint32 EndPage() const { return EndPage_; }
    void SetEndPage(qint32 value) { EndPage_ = value; }
    qint32 StartPage() const { return StartPage_; }
    void SetStartPage(qint32 value) { StartPage_ = value; }

private:
    qint32 StartPage_ = 0;
    qint32 EndPage_ = 0;
    qint32 CollectionPage_ = 0;
    itemamount::Money Total_;
    itemamount::Money Total2_;
    itemamount::Money Total3_;
    QString CurrName_;
    QString PrevName_;
    QVariant xlCollectionRow_;
    QString xlSheetName_;
};
