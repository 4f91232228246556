// Rebuilding an item's rate lines, their formulas and totals, and the edits of the rate grid's cells.
#include "rates/RateLines.h"

#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/CompositeTotals.h"
#include "rates/DescLibraryLink.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <cmath>

namespace {

const char* const kCaptions[ratecol::kShown + 1] = {
    "",         "Description",   "Required Quantity", "Waste (%)",  "Buy Quantity",
    "Units",    "Supply Quant.", "Item Rate",         "Adjust (%)", "Discount (%)",
    "Net Rate", "Profits (%)",   "MCD (%)",           "Gross Rate", "Cost Code"};

// The columns the rebuild reads; a table without one of them is of an older layout.
const char* const kReadColumns[] = {"ItemID",      "ResID",   "Description", "ReqQuantity", "Units",
                                    "SupplyQuant", "BuyRate", "Waste",       "Adjust",      "Discount",
                                    "Profits",     "MCD",     "CostCode",    "Composite"};

double Cell(const grid::XArrayDB& a, int row, int col) {
    return a.Value(row, col).toDouble();
}

// The grid's column of a line's stored field.
int ColumnOf(const char* field) {
    const QLatin1String f(field);
    if (f == QLatin1String("Waste")) return ratecol::Waste;
    if (f == QLatin1String("Adjust")) return ratecol::Adjust;
    if (f == QLatin1String("Discount")) return ratecol::Discount;
    return ratecol::ReqQuantity;
}

// A line's value as it stays, for the messages: "its Required Quantity of 2".
QString KeptValue(const grid::XArrayDB& a, int row, int col) {
    return "its " + RateColumnCaption(col) + " of " + vb::CStr(a.Value(row, col).toDouble());
}

} // namespace

QString RateColumnCaption(int col) {
    return col >= 1 && col <= ratecol::kShown ? QString::fromLatin1(kCaptions[col]) : QString();
}

int RateColumnOf(const QString& caption) {
    int col = ratecol::kShown;
    while (col > 0 && RateColumnCaption(col) != caption)
        --col;
    return col;
}

int RateLines::LoadRates() {
    const QString procedure = QStringLiteral("LoadRates");
    if (!conData || !conData->IsOpen()) {
        loadFailed_ = true;
        LastDbResult = kErrObjectNotSet;
        ReportError(LastDbResult, QString::fromLatin1(kObjectNotSetText), procedure, kBuildRateModule);
        return LastDbResult;
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult =
        rs->Open(QStringLiteral("SELECT * FROM tblRates WHERE BillId = ?"), {lngBillId}, conData, true);
    if (LastDbResult != 0) {
        loadFailed_ = true;
        ReportError(LastDbResult, rs->LastError().description, procedure, kBuildRateModule);
        return LastDbResult;
    }
    if (int rc = CheckColumns(rs)) return rc;

    std::vector<RateLine> lines;
    lines.reserve(rs->RecordCount());
    // A line whose percentage is no number is shown with the stored text, so that it can be corrected here;
    // read as 0 it would be totalled and written back over the stored one, so the item's rate is not written
    // while such a line stays.
    std::vector<std::pair<size_t, QStringList>> refused;
    for (; !rs->Eof(); rs->MoveNext()) {
        CalcError err;
        if (CheckRateLine(*rs, conData, &err) != 0) {
            QStringList stored;
            for (const char* column : {"Waste", "Adjust", "Discount"}) {
                const int field = rs->FieldIndex(QString::fromLatin1(column));
                stored << (field < 0 || NoPercentage(rs->Value(field)) || StoredFigure(rs->Value(field))
                               ? QString()
                               : rs->Value(field).toString());
            }
            refused.emplace_back(lines.size(), stored);
            if (refused.size() == 1) {
                LastDbResult = err.number;
                ui::MsgBox(err.description +
                               ". The line is shown with what it holds; the item's rate is not written until "
                               "its percentage is corrected here.",
                           ui::vbExclamation);
            }
            lines.push_back(ReadRateLine(*rs));
            continue;
        }
        lines.push_back(ReadRateLine(*rs));
        if (!lines.back().Formula().Holdable()) {
            // Closing writes nothing from lines that no money can hold.
            loadFailed_ = true;
            LastDbResult = vb::kErrOverflow;
            const QString desc = lines.back().description.trimmed();
            ui::MsgBox("The line " + (desc.isEmpty() ? QString::number(lines.back().lineId) : desc) + " of " +
                           ItemName() + " comes to more money than a bill can hold (" + MoneyLimitText() +
                           "): its figures cannot be shown, and the item's rate is not written. Correct the "
                           "line's quantity or percentages.",
                       ui::vbExclamation);
            return LastDbResult;
        }
    }
    loadFailed_ = !refused.empty();

    const int n = int(lines.size());
    lngLineIds = {0};
    lngCompIds = {0};
    if (n == 0)
        xRate.ReDim(0, 0, 0, 0);
    else
        xRate.ReDim(1, n, 1, ratecol::kCount);
    for (int k = 1; k <= n; ++k) {
        FillRateRow(lines[k - 1], xRate, k);
        lngLineIds.append(lines[k - 1].lineId);
        lngCompIds.append(lines[k - 1].compId);
    }
    refusedRows_.clear();
    for (const auto& [index, stored] : refused)
        ShowRefusedRow(int(index) + 1, stored);
    UpdateTotals();
    ui::DoEvents();
    return 0;
}

void RateLines::ShowRefusedRow(int row, const QStringList& stored) {
    refusedRows_.insert(row);
    const int columns[] = {ratecol::Waste, ratecol::Adjust, ratecol::Discount};
    for (int i = 0; i < 3; ++i)
        if (!stored[i].isEmpty()) xRate.SetValue(row, columns[i], stored[i]);
    // No figure is worked out from a percentage that is no number.
    for (const int col : {ratecol::BuyQuantity, ratecol::NetRate, ratecol::GrossRate})
        xRate.SetValue(row, col, QVariant());
}

int RateLines::CheckColumns(const jet::RecordsetPtr& rs) {
    for (const char* column : kReadColumns) {
        if (rs->FieldIndex(QString::fromLatin1(column)) >= 0) continue;
        loadFailed_ = true;
        LastDbResult = jet::kErrItemNotFound;
        if (strRateType == QLatin1String("bill")) {
            ui::MsgBox(QStringLiteral("This bill should be upgraded. Choose Tools/upgrade and try again"),
                       ui::vbExclamation);
        } else {
            if (library)
                library->UpgradeLibrary();
            else
                UpgradeLibraryTables(conData);
            ui::MsgBox(QStringLiteral("This library has been upgraded. Please try again"), ui::vbExclamation);
        }
        mustClose_ = true;
        return jet::kErrItemNotFound;
    }
    return 0;
}

void RateLines::UpdateTotals() {
    ItemRateSum sum;
    for (int row = 1; row <= LineCount(); ++row)
        sum.Add(Cell(xRate, row, ratecol::NetRate), Cell(xRate, row, ratecol::GrossRate));
    totals = sum;
    dblNetTotal = sum.Net();
    dblGrossTotal = sum.Gross();
    ShowTotals();
}

void RateLines::ShowTotals() {
    xItem.SetValue(0, 2, vb::Format(dblNetTotal, QStringLiteral("Fixed")));
    xItem.SetValue(0, 3, vb::Format(dblGrossTotal, QStringLiteral("Fixed")));
    if (Rebind) Rebind();
}

bool RateLines::BeforeColUpdate(int row, int col, const QString& text) const {
    if (row < 1 || row > LineCount()) return false; // the empty row of an item without lines
    if (vb::ReadTypedNumber(text)) return true;
    // Said as the other grids say it; the grid keeps the cell current for the number to be typed again.
    ui::MsgBox(InvalidValueText("the " + RateColumnCaption(col) + " of " + LineName(row), text,
                                vb::CStr(xRate.Value(row, col).toDouble())),
               ui::vbCritical);
    return false;
}

bool RateLines::EditCell(int row, const QString& caption, const QString& text) {
    if (!BeforeColUpdate(row, RateColumnOf(caption), text)) return false;
    AfterColUpdate(row, caption, text);
    return true;
}

void RateLines::AfterColUpdate(int row, const QString& caption, const QString& text) {
    if (row < 1 || row > LineCount()) return;
    const double v = vb::ReadTypedNumber(text).value_or(0);
    Inputs in{Cell(xRate, row, ratecol::ReqQuantity), Cell(xRate, row, ratecol::Waste),
              Cell(xRate, row, ratecol::Adjust), Cell(xRate, row, ratecol::Discount)};
    if (caption == QLatin1String("Required Quantity")) {
        if (lngCompIds[row] != 0) {
            EditComposite(row, v);
        } else {
            in.req = v;
            Apply(row, "ReqQuantity", v, in);
        }
    } else if (caption == QLatin1String("Waste (%)")) {
        in.waste = v;
        Apply(row, "Waste", v, in);
    } else if (caption == QLatin1String("Adjust (%)")) {
        in.adjust = v;
        Apply(row, "Adjust", v, in);
    } else if (caption == QLatin1String("Discount (%)")) {
        in.discount = v;
        Apply(row, "Discount", v, in);
    } else if (caption == QLatin1String("Profits (%)") || caption == QLatin1String("MCD (%)")) {
        ui::MsgBox(QStringLiteral("Change this value in resource analysis"),
                   ui::vbExclamation | ui::vbOKOnly);
    }
    UpdateTotals();
}

// The new value is written to the line first; only then does the row show it with its new figures. A
// value that would take the line beyond the range of a number is refused before anything is written.
void RateLines::Apply(int row, const char* column, double value, const Inputs& in) {
    const RateFormula f =
        RateFormula::Of(in.req, in.waste, in.adjust, in.discount, Cell(xRate, row, ratecol::ItemRate),
                        Cell(xRate, row, ratecol::Profits));
    if (!f.Holdable()) {
        ui::MsgBox("The " + RateColumnCaption(ColumnOf(column)) + " typed for " + LineName(row) +
                       " was not kept: the line would come to more money than a bill can hold (" +
                       MoneyLimitText() + "). The line keeps " + KeptValue(xRate, row, ColumnOf(column)) +
                       ".",
                   ui::vbExclamation);
        return;
    }
    if (!WriteLine(column, value, row)) return;
    if (refusedRows_.count(row)) {
        // The line's other figures are read again as the file holds them.
        LoadRates();
        return;
    }
    xRate.SetValue(row, ratecol::ReqQuantity, in.req);
    xRate.SetValue(row, ratecol::Waste, in.waste);
    xRate.SetValue(row, ratecol::Adjust, in.adjust);
    xRate.SetValue(row, ratecol::Discount, in.discount);
    xRate.SetValue(row, ratecol::BuyQuantity, f.buyQuantity);
    xRate.SetValue(row, ratecol::NetRate, f.net);
    xRate.SetValue(row, ratecol::GrossRate, f.gross);
}

bool RateLines::WriteLine(const char* column, double value, int row) {
    jet::Error error;
    {
        jet::Transaction t(conData);
        int rc = t.BeginResult();
        if (rc == 0)
            rc = conData->Execute(QStringLiteral("UPDATE tblRates SET ") + QLatin1String(column) +
                                      QStringLiteral(" = ? WHERE ItemID = ?"),
                                  {value, lngLineIds[row]});
        if (rc == 0) rc = t.Commit();
        if (rc == 0) {
            linesChanged_ = true;
            return true;
        }
        error = {rc, conData->LastError().description};
    }
    // The line keeps what the file holds; the grid shows it again.
    const int col = ColumnOf(column);
    SayNotSaved("the " + RateColumnCaption(col) + " of " + LineName(row), error,
                "the line keeps " + KeptValue(xRate, row, col));
    return false;
}

QString RateLines::ItemName() const {
    return itemDesc.trimmed().isEmpty() ? QStringLiteral("the item") : "the item " + itemDesc.trimmed();
}

QString RateLines::LineName(int row) const {
    const QString desc = xRate.Value(row, ratecol::Description).toString().trimmed();
    return (desc.isEmpty() ? QStringLiteral("line ") + QString::number(row) : "the line " + desc) + " of " +
           ItemName();
}

void RateLines::SayNotSaved(const QString& change, const jet::Error& error, const QString& kept) const {
    const QString document = (strRateType == QLatin1String("bill") ? "the bill " : "the library ") + ID;
    ui::MsgBox(ChangeNotSavedText(change, document, error, false) + "\n" + kept.left(1).toUpper() +
                   kept.mid(1) + ".",
               ui::vbExclamation);
}

// A composite line is priced as any line, at its composite's cost per unit as the build-up gives it now, with
// its own percentages on top; a line that cannot be costed keeps its values and nothing is written.
void RateLines::EditComposite(int row, double quantity) {
    double unitNet = 0, unitGross = 0;
    CalcError err;
    LastDbResult = GetCompositeTotals(lngCompIds[row], 1, unitNet, unitGross, conData, &err);
    if (LastDbResult != 0) {
        ui::MsgBox("The Required Quantity typed for " + LineName(row) +
                       " was not kept: its composite could " + "not be costed (" + err.description +
                       "). The line keeps " + KeptValue(xRate, row, ratecol::ReqQuantity) + ".",
                   ui::vbExclamation);
        return;
    }
    const double supply = SafeDivisor(Cell(xRate, row, ratecol::SupplyQuant));
    const Inputs in{quantity, Cell(xRate, row, ratecol::Waste), Cell(xRate, row, ratecol::Adjust),
                    Cell(xRate, row, ratecol::Discount)};
    const RateFormula f = RateFormula::Of(in.req, in.waste, in.adjust, in.discount, unitNet,
                                          Cell(xRate, row, ratecol::Profits));
    if (!f.Holdable()) {
        ui::MsgBox("The Required Quantity typed for " + LineName(row) +
                       " was not kept: the line would come to more money than a bill can hold (" +
                       MoneyLimitText() + "). The line keeps " + KeptValue(xRate, row, ratecol::ReqQuantity) +
                       ".",
                   ui::vbExclamation);
        return;
    }
    // The quantity and the price it is costed at land together, so that the line reads back as shown.
    jet::Transaction t(conData);
    int rc = t.BeginResult();
    if (rc == 0)
        rc = conData->Execute(
            QStringLiteral("UPDATE tblRates SET ReqQuantity = ?, BuyRate = ? WHERE ItemID = ?"),
            {quantity, unitNet * supply, lngLineIds[row]});
    if (rc == 0) rc = t.Commit();
    if (rc != 0) {
        ReportError(rc, conData->LastError().description, QStringLiteral("grdRate_AfterColUpdate"),
                    kBuildRateModule);
        return;
    }
    linesChanged_ = true;
    xRate.SetValue(row, ratecol::ReqQuantity, quantity);
    xRate.SetValue(row, ratecol::ItemRate, unitNet);
    xRate.SetValue(row, ratecol::BuyQuantity, f.buyQuantity);
    xRate.SetValue(row, ratecol::NetRate, f.net);
    xRate.SetValue(row, ratecol::GrossRate, f.gross);
}
