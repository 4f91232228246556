#pragma once
// The dimension report: every item of the bill in the bill window's order, and under each measured item its
// dimension rows as on dimension paper, the item's total, quantity, unit, net rate, extension and the page
// reference of the last printed bill; drawn on the report's printer (report/ReportPrinter.h) and ending in
// its preview. With the output option "Dimension - Excel" the same pass fills a one-sheet workbook that is
// shown at the end. The report dialog's state that the run uses is held here, so that the run works without
// the dialog.

#include "platform/excel/Workbook.h"
#include "platform/jet/Jet.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <vector>

class BillContext;

class DimReport {
public:
    // The dialog's report heading, project reference and output option.
    DimReport(BillContext& bill, const QString& heading, const QString& projReference,
              const QString& outputOption);

    // The dialog's status text, progress bar and its visibility; no-ops unless set.
    std::function<void(const QString&)> SetStatusText;
    std::function<void(bool)> ShowProgressBar;
    std::function<void(int)> SetProgress;

    // The whole run.
    void CreateDimReport();
    // Fills DimColumnX and starts the print document.
    void InitDimReport();
    // The page furniture; y = 2.4.
    void DimBasePage();
    void NewDimPage();
    // Starts the spreadsheet application into the global ExcelApp and prepares the sheet.
    void CreateDimExcelReport();
    // On the selection: a thin bottom edge (Xlunderline1) or a double one (Xlunderline2); no right edge.
    void Xlunderline1();
    void Xlunderline2();

    // The dialog's variables that the run sets and reads.
    int DocHandle = 0;
    double y = 0; // cm, the current line
    int PageNo = 1;
    double PageBottom = 0; // a break comes before an item or dimension row below 0.9 × PageBottom
    int ItemIndex = 0;
    int XLCurrentRow = 0;
    std::array<double, 11> DimColumnX{}; // elements 1 to 10

private:
    struct DimRow {
        QString timesIn, notes1, notes2, notes3;
        double timesInVal = 0, a = 0, b = 0, c = 0;
    };
    bool Excel() const;
    excel::Worksheet* Sheet() const;
    void XlCell(int column, const QVariant& value);
    // A figure for the workbook's cell, rounded as `picture` shows it.
    void XlFigure(int column, double value, const QString& picture);
    void ReadPageReferences();
    void ReadDimensionRows();
    void PageBreakTest();
    void PrintMeasuredItem(const jet::RecordsetPtr& item, const QString& unit);
    void PrintDimensionRow(const DimRow& row, int dims, const QString& unit, double& total);
    void ShowWorkbook();

    BillContext& bill_;
    QString heading_, projReference_, outputOption_;
    QHash<QString, QString> pageRefs_; // by code in lower case: the first DVPT row's Page
    std::map<qint32, std::vector<DimRow>> dims_;
};
