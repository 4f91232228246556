#include "resources/analysis/ResAnalysisModel.h"

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "calc/mdlGlobal.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "resources/analysis/AnalysisShared.h"
#include "resources/analysis/ResWriteBack.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace {

const DetailColumn kDetailColumns[detailcol::kShown] = {{"Cost Code", "", false, false},
                                                        {"Description", "", false, false},
                                                        {"Required Quantity", "Fixed", true, true},
                                                        {"Buy Qty", "Fixed", true, true},
                                                        {"Units", "", false, false},
                                                        {"Buy Rate", "Fixed", true, false},
                                                        {"Supply Quantity", "0.0000", true, true},
                                                        {"Adjust (%)", "Fixed", true, false},
                                                        {"Discount%", "Fixed", true, false},
                                                        {"Waste%", "Fixed", true, true},
                                                        {"Item Rate", "0.0000", true, true},
                                                        {"Net Total", "0.00", true, true},
                                                        {"Supplier", "", false, false}};

// A supply quantity below 0.0001 divides as 1, as the rate lines count it; an empty one stays empty.
const char* const kSupply = "(CASE WHEN t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant END)";

// The lines of one resource at one price (buy rate, supply quantity and discount) make one detail row: its
// quantities over its lines on bill items, each line's quantity on its item's Actual Quantity as the bill
// prices it (a hundredth of a "%" item's Quantity), and its first line (the rebuild's order) for the figures
// it shows; the percentages the resource's lines store where they all agree, over every row of it. A resource
// whose lines match no item gets one row of Nulls.
// What the lines of a group store in `column` where they all agree (an empty one counting 0), else Null.
QString Agreed(const QString& column) {
    const QString stored = "Nz(t." + column + ", 0)";
    return "CASE WHEN MIN(" + stored + ") = MAX(" + stored + ") THEN MIN(" + stored + ") END";
}

QString DetailStatement() {
    // Each piece stands where it is used: the statement has no numbered places to shift.
    const QString itemQuantity = QString::fromLatin1(kActualQuantity);
    const QString price = "t.BuyRate, " + QString::fromLatin1(kSupply) + ", Nz(t.Discount, 0)";
    const QString oneWaste = Agreed(QStringLiteral("Waste"));
    return "SELECT r.ResID, s.ReqTot, s.BuyTot, f.CostCode, f.Description, f.Units, f.BuyRate, "
           "f.SupplyQuant, f.Adjust, f.Discount, f.Supplier, s.WasteTot, o.OneAdjust, o.OneDiscount, "
           "Nz(s.Lines, 0), s.OneWaste, o.OneWaste "
           "FROM (SELECT DISTINCT ResID FROM tblRatesTemp) AS r "
           "LEFT JOIN (SELECT t.ResID AS ResID, MIN(t.rowid) AS FirstRow, "
           "SUM(t.ReqQuantity * q.ItemQuantity) AS ReqTot, "
           "SUM(t.ReqQuantity * (1 + Nz(t.Waste, 0) / 100) * (1 + Nz(t.Adjust, 0) / 100) * "
           "q.ItemQuantity) AS BuyTot, "
           "SUM(t.ReqQuantity * (1 + Nz(t.Waste, 0) / 100) * q.ItemQuantity) AS WasteTot, " +
           oneWaste +
           " AS OneWaste, COUNT(*) AS Lines "
           "FROM tblRatesTemp AS t INNER JOIN (SELECT m.ItemID AS ItemID, " +
           itemQuantity +
           " AS ItemQuantity "
           "FROM tblMainData AS m) AS q ON t.BillID = q.ItemID "
           "GROUP BY t.ResID, " +
           price +
           ") AS s ON s.ResID = r.ResID "
           "LEFT JOIN (SELECT t.ResID AS ResID, " +
           Agreed(QStringLiteral("Adjust")) + " AS OneAdjust, " + Agreed(QStringLiteral("Discount")) +
           " AS OneDiscount, " + oneWaste +
           " AS OneWaste "
           "FROM tblRatesTemp AS t INNER JOIN tblMainData AS m ON t.BillID = m.ItemID GROUP BY t.ResID) "
           "AS o ON o.ResID = r.ResID "
           "LEFT JOIN tblRatesTemp AS f ON f.rowid = s.FirstRow ORDER BY r.ResID, s.FirstRow";
}

} // namespace

const DetailColumn& DetailColumnAt(int col) {
    return kDetailColumns[col];
}

int DetailColumnOf(const QString& caption) {
    for (int c = 0; c < detailcol::kShown; ++c)
        if (caption == QLatin1String(kDetailColumns[c].caption)) return c;
    return -1;
}

bool ReadHeldNumber(const QString& text, double* value) {
    const QString t = text.trimmed();
    const QChar own = vb::DecimalSeparator();
    for (const QChar sep : {own, QChar('.')}) {
        const QString s = QRegularExpression::escape(QString(sep));
        static const QString pattern = QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)$");
        if (!QRegularExpression(pattern.arg(s)).match(t).hasMatch()) continue;
        QString plain = t;
        plain.replace(sep, QChar('.'));
        bool ok = false;
        const double v = plain.toDouble(&ok);
        if (!ok) continue;
        if (value) *value = v;
        return true;
    }
    return false;
}

ResAnalysisModel::ResAnalysisModel(jet::ConnectionPtr conData) : con_(std::move(conData)) {}

ResAnalysisModel::Setup ResAnalysisModel::SetupResAnalysis() {
    OpenLibraryTables();
    if (LastDbResult != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Load"), QStringLiteral("ResAnalysis"),
                    QStringLiteral("Getting composites from library"), 0);
    intSummaryLevel = 1;
    SummaryArray = std::make_shared<grid::XArrayDB>();
    DetailArray = std::make_shared<grid::XArrayDB>();
    ContractArray = std::make_shared<grid::XArrayDB>();
    LastErrorText.clear();
    ChangeMask.clear();
    SetupResDetail();
    if (IsOutOfMemory(0, LastErrorText)) {
        SayOutOfMemory(); // once for the command: said already, nothing more is
        return Setup::Closed;
    }
    if (!LastErrorText.isEmpty()) {
        ui::MsgBox(QStringLiteral("An error occurred ") + LastErrorText +
                       QStringLiteral(" Dunvary has stopped processing this request. For support please "
                                      "email this bill to your Dunvary supplier"),
                   ui::vbCritical);
        return Setup::Closed;
    }
    if (ResourceCount() == 0) {
        ui::MsgBox(QStringLiteral("This bill has no resourced items"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return Setup::Closed;
    }
    SetupContractValue();
    // The first pass may repair the bill's empty percentages; the second shows the repaired figures.
    ResSummary1();
    ResSummary1();
    return Setup::Open;
}

void ResAnalysisModel::OpenLibraryTables() {
    // Only this set-up's own opens decide whether a failure is reported.
    LastDbResult = 0;
    const struct {
        const char* table;
        const char* sql;
        jet::RecordsetPtr* rs;
    } tables[] = {{"tblResources", "SELECT * FROM tblResources", &RsBillResources},
                  {"tblComposites", "SELECT * FROM tblComposites", &RsBillComposites},
                  {"tblCompBuild", "SELECT * FROM tblCompbuild", &RsBillCompBuild}};
    for (const auto& t : tables)
        if (TableExists(QString::fromLatin1(t.table), con_))
            LastDbResult = OpenRecordset(*t.rs, con_, QString::fromLatin1(t.sql), true);
}

void ResAnalysisModel::SetupResDetail() {
    LastDbResult =
        OpenRecordset(RsResourceList, con_, QStringLiteral("SELECT DISTINCT ResID from tblRatesTemp "), true);
    if (LastDbResult != 0) {
        const QString why = LastErrorText;
        ReportError(LastDbResult, why, QStringLiteral("SetupResDetail"), kResAnalysisModule, QString(), 0);
        // The set-up must not go on as if the bill had no resources: it ends with its error message.
        LastErrorText = why;
        return;
    }
    if (ResourceCount() == 0) return;
    RsResourceList->MoveLast();
    if (!FillDetail()) return;
    // Empty descriptions first, case ignored; equal ones keep the rebuild's order (a resource's prices
    // from the first line priced).
    const int n = DetailRows();
    if (n > 0) DetailArray->QuickSort(0, n - 1, detailcol::Description, true, grid::XArrayDB::SortType::Text);
}

bool ResAnalysisModel::FillDetail() {
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, con_, DetailStatement(), true);
    if (LastDbResult != 0) {
        const QString why = LastErrorText;
        ReportError(LastDbResult, why, QStringLiteral("SetupResDetail"), kResAnalysisModule, QString(), 0);
        LastErrorText = why;
        return false;
    }
    using namespace detailcol;
    std::vector<std::array<QVariant, kLast + 1>> rows;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const bool priced = !IsNull(rs->Value(6));
        const double buyRate = NumberOr(rs->Value(6), 1);
        const double supply = NumberOr(rs->Value(7), 1);
        const double discount = NumberOr(rs->Value(9), 0);
        const double required = NumberOr(rs->Value(1), 0), buyQty = NumberOr(rs->Value(2), 0);
        const double wasted = NumberOr(rs->Value(11), 0);
        const double itemRate = buyRate / SafeDivisor(supply) * (1 - discount / 100);
        // The waste the row's lines store where they agree; where they differ, what they make together.
        const QVariant waste = !IsNull(rs->Value(15)) ? QVariant(NumberOr(rs->Value(15), 0))
                               : required != 0        ? QVariant(100 * (wasted / required - 1))
                                                      : QVariant(0.0);
        // A row whose lines have no price shows 1 (the resource's price is typed in its place) but
        // claims no money.
        const QVariant net = priced ? MoneyCell(itemamount::ItemMoney(buyQty, itemRate)) : QVariant();
        rows.push_back({Text(rs->Value(3)),
                        Text(rs->Value(4)),
                        required,
                        buyQty,
                        Text(rs->Value(5)),
                        buyRate,
                        supply,
                        NumberOr(rs->Value(8), 0),
                        discount,
                        waste,
                        itemRate,
                        net,
                        Text(rs->Value(10)),
                        rs->Value(0),
                        wasted,
                        rs->Value(16),
                        rs->Value(12),
                        rs->Value(13),
                        rs->Value(14),
                        !priced});
    }
    const int n = int(rows.size());
    DetailArray->ReDim(0, n - 1, 0, kLast);
    ChangeMask.assign(size_t(n), 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= kLast; ++c)
            DetailArray->SetValue(r, c, rows[size_t(r)][size_t(c)]);
    return true;
}

int ResAnalysisModel::DetailRows() const {
    return DetailArray ? DetailArray->Count(1) : 0;
}

bool ResAnalysisModel::PriceDefaulted(int row) const {
    return row >= 0 && row < DetailRows() && DetailArray->Value(row, detailcol::PriceMissing).toBool();
}

std::vector<int> ResAnalysisModel::RowsOfResource(int row) const {
    std::vector<int> rows;
    const QVariant id = DetailArray->Value(row, detailcol::ResID);
    for (int r = 0; r < DetailRows(); ++r)
        if (DetailArray->Value(r, detailcol::ResID) == id) rows.push_back(r);
    return rows;
}

int ResAnalysisModel::ResourceCount() const {
    return RsResourceList && RsResourceList->IsOpen() ? RsResourceList->RecordCount() : 0;
}

bool ResAnalysisModel::CheckDetailEdit(int row, int col, const QString& text) const {
    using namespace detailcol;
    const QString resource = DetailArray->Value(row, Description).toString().trimmed();
    const auto cell = [&](int c) {
        return "the " + QString::fromLatin1(DetailColumnAt(c).caption) +
               (resource.isEmpty() ? QString() : " of " + resource);
    };
    for (const int c : {BuyRate, Waste, Adjust, Discount}) {
        QString said;
        if (c == col) {
            if (vb::ReadTypedNumber(text)) continue;
            said = InvalidValueText(cell(c), text, DetailArray->Value(row, c).toString(),
                                    QStringLiteral("is not a number"), QStringLiteral("Invalid Entry"));
        } else {
            const QVariant held = DetailArray->Value(row, c);
            if (held.isNull() || held.typeId() == QMetaType::Double) continue;
            if (ReadHeldNumber(held.toString(), nullptr)) continue;
            // The row's figures cannot be worked out from a held value that is no number.
            said = "Invalid Entry in " + cell(col) + ": " + cell(c) + " holds \"" +
                   held.toString().trimmed() +
                   "\", which is not a number, so the row cannot be worked out. The stored value, " +
                   DetailArray->Value(row, col).toString().trimmed() + ", is kept.";
        }
        ui::MsgBox(said, ui::vbExclamation, QStringLiteral("Dunvary"));
        return false;
    }
    return FitsMoneyTyped(row, col, text);
}

bool ResAnalysisModel::FitsMoneyTyped(int row, int col, const QString& text) const {
    using namespace detailcol;
    if (col != BuyRate && col != Adjust && col != Discount) return true;
    const grid::XArrayDB& a = *DetailArray;
    // Every row of the resource takes the figure: each row's money as UpdateDetail would work it out.
    const auto fits = [&](int r) {
        const auto figure = [&](int c) {
            return c == col ? vb::ReadTypedNumber(text).value_or(0) : NumericOrZeroFormatted(a.Value(r, c));
        };
        const double buyQty =
            col == Adjust ? figure(WastedQuantity) * (1 + figure(Adjust) / 100) : figure(BuyQty);
        const double net =
            figure(BuyRate) / SafeDivisor(figure(SupplyQuantity)) * (1 - figure(Discount) / 100) * buyQty;
        return itemamount::FitsMoney(figure(BuyRate)) && itemamount::FitsMoney(net);
    };
    const std::vector<int> rows = RowsOfResource(row);
    if (std::all_of(rows.begin(), rows.end(), fits)) return true;
    const QString resource = a.Value(row, Description).toString().trimmed();
    const QString kept = a.Value(row, col).toString().trimmed();
    ui::MsgBox("The " + QString::fromLatin1(DetailColumnAt(col).caption) + " typed for " +
                   (resource.isEmpty() ? QStringLiteral("the resource") : resource) +
                   " was not kept: the resource would come to more money than a bill can hold (" +
                   itemamount::MoneyLimitText() + "). " +
                   (kept.isEmpty() ? QStringLiteral("It keeps none.") : "It keeps " + kept + "."),
               ui::vbExclamation, QStringLiteral("Dunvary"));
    return false;
}

void ResAnalysisModel::UpdateDetail(int row, int col, const QString& text) {
    using namespace detailcol;
    qint32 bit = 0;
    switch (col) {
    case BuyRate:
        bit = changebit::BuyRate;
        break;
    case Adjust:
        bit = changebit::Adjust;
        break;
    case Discount:
        bit = changebit::Discount;
        break;
    case Supplier:
    case CostCode:
        bit = changebit::SupplierOrCostCode;
        break;
    case Description:
        bit = changebit::Description;
        break;
    default:
        // Units: the cell keeps the text, and nothing of it reaches the bill.
        DetailArray->SetValue(row, col, text);
        return;
    }
    // The resource's one price, percentage or text is every row's of it.
    for (const int r : RowsOfResource(row)) {
        SetDetailCell(r, col, text);
        if (size_t(r) < ChangeMask.size()) ChangeMask[size_t(r)] |= bit;
    }
    // A changed price or quantity shows in the summary and the contract value at once.
    if (bit == changebit::BuyRate || bit == changebit::Adjust || bit == changebit::Discount) RefreshSummary();
}

void ResAnalysisModel::SetDetailCell(int row, int col, const QString& text) {
    using namespace detailcol;
    grid::XArrayDB& a = *DetailArray;
    auto cell = [&](int c) { return NumericOrZeroFormatted(a.Value(row, c)); };
    if (a.Value(row, Discount).isNull() || a.Value(row, Discount).toString().isEmpty())
        a.SetValue(row, Discount, 0.0);
    const bool figure = col == BuyRate || col == Adjust || col == Discount;
    if (!figure) {
        a.SetValue(row, col, text);
        return;
    }
    if (const std::optional<double> typed = vb::ReadTypedNumber(text)) a.SetValue(row, col, *typed);
    if (col == BuyRate) a.SetValue(row, PriceMissing, false);
    // Each line keeps its own waste; the one adjustment now applies to them all.
    if (col == Adjust) a.SetValue(row, BuyQty, cell(WastedQuantity) * (1 + cell(Adjust) / 100));
    const double itemRate = cell(BuyRate) / SafeDivisor(cell(SupplyQuantity)) * (1 - cell(Discount) / 100);
    a.SetValue(row, ItemRate, itemRate);
    // A row whose lines have no price claims no money until one is typed.
    a.SetValue(row, NetTotal,
               PriceDefaulted(row) ? QVariant() : MoneyCell(itemamount::ItemMoney(cell(BuyQty), itemRate)));
}

QString ResAnalysisModel::DetailText(int row, int col) const {
    const QVariant v = DetailArray->Value(row, col);
    if (col == detailcol::ResID) return v.isNull() ? QString() : QString::number(v.toLongLong());
    if (col == detailcol::NetTotal && v.typeId() == QMetaType::Double)
        return MoneyFigureText(v.toDouble(), QString::fromLatin1(kDetailColumns[col].format));
    if (col == detailcol::NetTotal && v.typeId() == QMetaType::QString) return v.toString();
    const char* format = kDetailColumns[col].format;
    return *format ? vb::Format(v, QString::fromLatin1(format)) : Text(v);
}

bool ResAnalysisModel::WritesBackOnClose() const {
    return ResourceCount() > 0 && LastErrorText.isEmpty();
}

bool ResAnalysisModel::Edited() const {
    return percentsEdited_ ||
           std::any_of(ChangeMask.begin(), ChangeMask.end(), [](qint32 m) { return m > 0; });
}

bool ResAnalysisModel::Close(const std::function<void(const QString&)>& status, bool* wrote, bool* keepOpen) {
    if (wrote) *wrote = false;
    if (keepOpen) *keepOpen = false;
    if (!WritesBackOnClose()) return false;
    const ResWriteBack::Saved saved =
        Edited() ? ResWriteBack(*this, con_).SaveAnalysis(status) : ResWriteBack::Saved::All;
    if (wrote) *wrote = saved == ResWriteBack::Saved::All;
    if (keepOpen) *keepOpen = saved == ResWriteBack::Saved::Nothing;
    return true;
}
