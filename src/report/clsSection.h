#pragma once
// What a bill run remembers of one section of the first or second sort level: its names, pages, totals and
// where it stands in the workbook.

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
    double Total() const { return Total_; }
    void SetTotal(double value) { Total_ = value; }
    double Total2() const { return Total2_; }
    void SetTotal2(double value) { Total2_ = value; }
    double Total3() const { return Total3_; }
    void SetTotal3(double value) { Total3_ = value; }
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
    double Total_ = 0;
    double Total2_ = 0;
    double Total3_ = 0;
    QString CurrName_;
    QString PrevName_;
    QVariant xlCollectionRow_;
    QString xlSheetName_;
};
