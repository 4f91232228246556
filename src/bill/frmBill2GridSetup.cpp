// The bill window's grids as the open sets them up: the bill grid bound with its computed columns, the level
// fonts, the saved or default layouts, alignments, number formats, negative amounts in red, the units and
// classification lists; the lower grids' own rules.
#include "bill/frmBill2.h"
#include "bill/frmBill2Display.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QScreen>

#include <algorithm>

namespace {

// The caption lists are independent of one another: an amount column needs its caption in each
// list whose rule it should follow. Actual Quantity, for one, is right-aligned but gets no red
// style and no number format here.
const QStringList kBillRightAligned = {"Quantity",
                                       "Net Rate",
                                       "Net Rate2",
                                       "Net Rate3",
                                       "Net Total",
                                       "Net Total2",
                                       "Net Total3",
                                       "Net Total4",
                                       "Net Total5",
                                       "Net Total6",
                                       "Gross Rate",
                                       "Gross Total",
                                       "Profits",
                                       "Actual Quantity",
                                       "Percent",
                                       "Value",
                                       QStringLiteral("Cost/m²"),
                                       "Measured Quantity"};
const QStringList kLowerBillRightAligned = {
    "Quantity",  "Net Rate",   "Net Rate2",  "Net Rate3",  "Net Rate4",  "Net Rate5", "Net Rate6",
    "Net Total", "Net Total2", "Net Total3", "Net Total4", "Net Total5", "Net Total6"};
const QStringList kRedWhenNegative = {"Quantity",
                                      "Net Rate",
                                      "Net Rate2",
                                      "Net Rate3",
                                      "Net Total",
                                      "Net Total2",
                                      "Net Total3",
                                      "Net Total4",
                                      "Net Total5",
                                      "Net Total6",
                                      "Gross Rate",
                                      "Gross Total",
                                      QStringLiteral("Cost/m²")};
const QStringList kMoneyFormat = {"Net Total",  "Net Total2", "Net Total3", "Net Total4",
                                  "Net Total5", "Net Total6", "Net Rate",   "Net Rate2",
                                  "Net Rate3",  "Gross Rate", "Gross Total"};
const QStringList kFixedFormat = {"Percent", "Value", "Profits"};
// Commas between thousands and two decimals: 1234.5 shows as 1,234.50, where kFixed gives 1234.50.
const QString kMoney = QStringLiteral("###,###,###.00");
const QString kFixed = QStringLiteral("Fixed");

// A column the grid does not hold (a saved layout may leave some out) is passed over.
template <class F> void ForColumns(grid::Grid* g, const QStringList& captions, F&& f) {
    for (const QString& caption : captions)
        if (grid::Column* c = g->Columns(caption)) f(c);
}

// A layout file that cannot be read as one is deleted, so that the grids fall back to their defaults.
void DropDamagedLayoutFile() {
    // Only the damaged result deletes the file; a missing file, or another result of the probe,
    // leaves things as they are.
    const QString file = GridLayoutFile();
    if (!QFile::exists(file)) return;
    grid::GridLayout probe;
    if (grid::ReadGridLayout(file, QStringLiteral("frmBill2-grdBill"), &probe) == grid::kErrLayoutDamaged)
        TryDeleteFile(file);
}

} // namespace

// The order counts. Computed columns must be there before a layout can place them, LoadLevelFonts
// comes before SetupColumnRules reads d_.fonts, and rules and lists follow the layout because they
// look columns up by caption and the layout may have replaced or dropped them.
void frmBill2::SetupGrids() {
    grdBill->SetDataSource(d_.cData);
    AddComputedColumns();
    LoadLevelFonts(d_);
    SetupBillGridLayout();
    grdBill->setProperty("Tag", d_.ID);
    SetupColumnRules();
    SetupUnitsList();
    SetupElements(QStringLiteral("tblElements"), QStringLiteral("Element"));
    SetupElements(QStringLiteral("tblLocations"), QStringLiteral("Location"));
    SetupElements(QStringLiteral("tblGroups"), QStringLiteral("Group"));
    SetupElements(QStringLiteral("tblTrades"), QStringLiteral("Trade"));
    SetupElements(QStringLiteral("tblBills"), QStringLiteral("Bill"));
    SetupElements(QStringLiteral("tblPlots"), QStringLiteral("Plot"));
}

void frmBill2::AddComputedColumns() {
    // As AddColumn does for each, with one binding for all eleven: a binding reads every row of the bill.
    // Each was inserted at 1 in turn, so they stand in the reverse of their list's order.
    QStringList captions = ComputedColumnCaptions();
    // Inserting A, B, C one at a time at 1 would leave C, B, A; reversing the list first lets one
    // insertion give the same order.
    std::reverse(captions.begin(), captions.end());
    grdBill->InsertColumns(1, captions);
    // HoldFields goes before ReBind so that the columns as they now stand are kept instead of made
    // again from the recordset.
    grdBill->HoldFields();
    grdBill->ReBind();
}

// Takes 95 percent of the screen's width, 1824 of 1920, and keeps the height; with no screen the
// size stays as it is.
void frmBill2::SetBillGridWidthToScreen() {
    if (const QScreen* screen = this->screen()) resize(qRound(screen->geometry().width() * 0.95), height());
}

// When LoadGridLayout returns 1 the defaults are put in and saved, so that the next open has a
// layout to load. The column count is checked after that, which catches a layout that loaded but
// left too few columns.
void frmBill2::SetupBillGridLayout() {
    DropDamagedLayoutFile();
    if (LoadGridLayout(grdBill) == 1) {
        SetBillGridWidthToScreen();
        DefaultBillLayout();
        SaveGridLayout(grdBill);
    }
    if (grdBill->ColumnCount() < 3) {
        // The saved layout is of no use: the grid's columns are made again from the bill.
        TryDeleteFile(GridLayoutFile());
        SetBillGridWidthToScreen();
        // ClearFields comes first, so that SetDataSource builds the columns from the bill; the
        // computed ones go with the rest and must be added again.
        grdBill->ClearFields();
        grdBill->SetDataSource(d_.cData);
        AddComputedColumns();
        DefaultBillLayout();
        SaveGridLayout(grdBill);
    }
    // Comes after the bill grid, whose repair may have deleted the layout file. No default layout
    // is applied here: the grid's present columns are saved.
    if (LoadGridLayout(grdLib) == 1) {
        SetBillGridWidthToScreen();
        SaveGridLayout(grdLib);
    }
}

void frmBill2::SetupColumnRules() {
    ForColumns(grdBill, kBillRightAligned, [](grid::Column* c) { c->SetAlignment(grid::AlignRight); });
    ForColumns(grdBill, {QStringLiteral("Percent"), QStringLiteral("Value")},
               [](grid::Column* c) { c->SetLocked(false); });
    ForColumns(grdBill2, kLowerBillRightAligned, [](grid::Column* c) { c->SetAlignment(grid::AlignRight); });

    grid::Style current;
    current.foreColor = Qt::black;
    current.backColor = Qt::yellow;
    grdBill2->AddCellStyle(grid::kCurrentCell, current);

    grdBill->SetBackColor(Qt::white);
    grid::Style& heading = grdBill->Styles(QStringLiteral("Heading"));
    heading.fontName = QStringLiteral("Arial");
    heading.fontSize = d_.fonts.LevelFontSize[3];

    grid::Style red;
    red.foreColor = Qt::red;
    ForColumns(grdBill, kRedWhenNegative, [&red](grid::Column* c) {
        // Tests the text of the cell: "-12.00" and "  -3" turn red, "12-3" does not, as the minus
        // must come first after any spaces.
        c->AddRegexCellStyle(grid::kNormalCell, red, QStringLiteral("^ *-"));
    });

    ForColumns(grdBill, kMoneyFormat, [](grid::Column* c) { c->SetNumberFormat(kMoney); });
    ForColumns(grdBill, kFixedFormat, [](grid::Column* c) { c->SetNumberFormat(kFixed); });
    ForColumns(grdBill2, {QStringLiteral("Net Total")}, [](grid::Column* c) { c->SetNumberFormat(kFixed); });
    ForColumns(grdBill2, {QStringLiteral("Net Rate")}, [](grid::Column* c) { c->SetNumberFormat(kMoney); });

    const QString fontName = Setting(settings::keys::LibFontName);
    const double fontSize = SettingNumber(settings::keys::LibFontSize);
    // The size must be a whole number above 0: a setting of 8.5 becomes 9, and 0 becomes 1.
    grdBill2->setFont(QFont(fontName, qMax(1, qRound(fontSize))));

    ForColumns(grdLib, {QStringLiteral("Rate")}, [](grid::Column* c) {
        c->SetAlignment(grid::AlignRight);
        c->SetNumberFormat(kFixed);
    });
}

// Clears the list first, so that a second run does not double the entries. MoveFirst is reached
// only with at least one record. The walk leaves the shared UnitsRecordset past its end, so later
// readers must move it themselves.
void frmBill2::SetupUnitsList() {
    grid::Column* units = grdBill->Columns(QStringLiteral("Units"));
    if (!units) return;
    units->ClearValueItems();
    if (UnitsRecordset && UnitsRecordset->IsOpen() && UnitsRecordset->RecordCount() > 0)
        for (UnitsRecordset->MoveFirst(); !UnitsRecordset->Eof(); UnitsRecordset->MoveNext())
            units->AddValueItem(UnitsRecordset->Value(QStringLiteral("Units")));
    units->SetPresentation(grid::Presentation::SortedComboBox);
}
