#include "resources/analysis/ResAnalysisModel.h"

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "calc/mdlGlobal.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/JetFunctions.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "resources/analysis/AnalysisShared.h"
#include "resources/analysis/ResWriteBack.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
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

// kQuantity's reader on the connection: the item's quantity text read beside its Actual Quantity, as every
// other output reads it.
void AddItemQuantityReader(const jet::ConnectionPtr& con) {
    if (!con || !con->IsOpen()) return;
    jet::AddScalarFunction(con->Handle(), "dv_item_quantity", 3, [](const QVariantList& a) -> QVariant {
        // An item without an Actual Quantity counts nothing in the bill, so nothing here either.
        if (!itemamount::CountsQuantity(a[1])) return QVariant(0.0);
        const std::optional<double> q = ReadItemQuantity(a[0], a[1], a[2].toString()).number;
        return q ? QVariant(*q) : QVariant();
    });
}

// Every resource's quantities over its lines on bill items and its first such line (the rebuild's order), in
// one grouped pass; resources whose lines match no item get a row of Nulls. Each item's quantity is read once
// (the LIMIT keeps SQLite from merging the items' query into the join, which would read it again for every
// use on every line: the reader is the pass's main cost).
QString DetailStatement() {
    return QStringLiteral("SELECT r.ResID, s.ReqTot, s.BuyTot, f.CostCode, f.Description, f.Units, "
                          "f.BuyRate, f.SupplyQuant, f.Adjust, f.Discount, f.Supplier, s.WasteTot, "
                          "s.OneAdjust, s.OneDiscount, Nz(s.Lines, 0) "
                          "FROM (SELECT DISTINCT ResID FROM tblRatesTemp) AS r "
                          "LEFT JOIN (SELECT t.ResID AS ResID, MIN(t.rowid) AS FirstRow, "
                          "SUM(t.ReqQuantity * q.ItemQuantity) AS ReqTot, "
                          "SUM(t.ReqQuantity * (1 + Nz(t.Waste, 0) / 100) * (1 + Nz(t.Adjust, 0) / 100) * "
                          "q.ItemQuantity) AS BuyTot, "
                          "SUM(t.ReqQuantity * (1 + Nz(t.Waste, 0) / 100) * q.ItemQuantity) AS WasteTot, "
                          "CASE WHEN MIN(Nz(t.Adjust, 0)) = MAX(Nz(t.Adjust, 0)) THEN MIN(Nz(t.Adjust, 0)) "
                          "END AS OneAdjust, "
                          "CASE WHEN MIN(Nz(t.Discount, 0)) = MAX(Nz(t.Discount, 0)) THEN "
                          "MIN(Nz(t.Discount, 0)) END AS OneDiscount, COUNT(*) AS Lines "
                          "FROM tblRatesTemp AS t INNER JOIN (SELECT m.ItemID AS ItemID, %1 AS ItemQuantity "
                          "FROM tblMainData AS m LIMIT -1) AS q ON t.BillID = q.ItemID "
                          "GROUP BY t.ResID) AS s ON s.ResID = r.ResID "
                          "LEFT JOIN tblRatesTemp AS f ON f.rowid = s.FirstRow")
        .arg(QString::fromLatin1(kQuantity));
}

// Every resource's net total over its lines on bill items, with and without waste: each line's rate for a
// unit of its item rounded, then its amount on the item's Actual Quantity, as the summary rounds them; and
// the waste its lines store.
struct ResourceMoney {
    itemamount::Money net, dry; // added in whole pence
    std::optional<double> waste;
    bool mixed = false; // the lines carry different wastes
    // The effective waste as the grid shows it: a whole number worked from the rounded money.
    double ShownWaste() const {
        // Money too large to count has no share to show: the lines' own waste stands.
        if (!net.Counts() || !dry.Counts()) return waste.value_or(0);
        return dry.IsZero() ? 0.0 : vb::Round(100 * (net - dry).Amount() / dry.Amount());
    }
    // The waste the lines store when they agree (none stored counting as 0); Null when they differ.
    QVariant StoredWaste() const {
        if (waste && !mixed) return *waste;
        return QVariant();
    }
    void AddWaste(double w) {
        if (waste && *waste != w) mixed = true;
        if (!waste) waste = w;
    }
};
QHash<qint64, ResourceMoney> ResourceTotals(const jet::ConnectionPtr& con) {
    const QString unitNet = QStringLiteral("t.ReqQuantity * t.BuyRate / ") + QString::fromLatin1(kSupply) +
                            QStringLiteral(" * (1 + Nz(t.Adjust, 0) / 100) * (1 - Nz(t.Discount, 0) / 100)");
    const QString sql =
        QStringLiteral(
            "SELECT t.ResID, %1 * (1 + Nz(t.Waste, 0) / 100), %1, %2, t.Waste FROM tblRatesTemp AS t "
            "INNER JOIN tblMainData AS m ON t.BillID = m.ItemID")
            .arg(unitNet, QString::fromLatin1(kActualQuantity));
    QHash<qint64, ResourceMoney> totals;
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, sql, true) != 0) return totals;
    for (; !rs->Eof(); rs->MoveNext()) {
        ResourceMoney& m = totals[rs->Value(0).toLongLong()];
        const QVariant wet = rs->Value(1), dry = rs->Value(2), quantity = rs->Value(3), waste = rs->Value(4);
        m.AddWaste(NumberOr(waste, 0));
        if (IsNull(wet) || IsNull(quantity)) continue;
        const double q = quantity.toDouble();
        m.net += itemamount::ItemMoney(q, itemamount::AsPrinted(wet.toDouble()));
        m.dry += itemamount::ItemMoney(q, itemamount::AsPrinted(dry.toDouble()));
    }
    return totals;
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
    NoPrice.clear();
    SetupResDetail();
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
    const int n = ResourceCount();
    if (n == 0) return;
    RsResourceList->MoveLast();
    DetailArray->ReDim(0, n - 1, 0, detailcol::LineCount);
    ChangeMask.assign(size_t(n), 0);
    NoPrice.assign(size_t(n), false);
    if (!FillDetail(n)) return;
    // Empty descriptions first, case ignored; equal ones keep the rebuild's order. Which rows had no price
    // is kept by resource across the sort.
    QSet<qint64> unpriced;
    for (int r = 0; r < n; ++r)
        if (NoPrice[size_t(r)]) unpriced.insert(DetailArray->Value(r, detailcol::ResID).toLongLong());
    DetailArray->QuickSort(0, n - 1, detailcol::Description, true, grid::XArrayDB::SortType::Text);
    for (int r = 0; r < n; ++r)
        NoPrice[size_t(r)] = unpriced.contains(DetailArray->Value(r, detailcol::ResID).toLongLong());
}

bool ResAnalysisModel::FillDetail(int rows) {
    jet::RecordsetPtr rs;
    AddItemQuantityReader(con_);
    LastDbResult = OpenRecordset(rs, con_, DetailStatement(), true);
    if (LastDbResult != 0) {
        const QString why = LastErrorText;
        ReportError(LastDbResult, why, QStringLiteral("SetupResDetail"), kResAnalysisModule, QString(), 0);
        LastErrorText = why;
        return false;
    }
    using namespace detailcol;
    const QHash<qint64, ResourceMoney> money = ResourceTotals(con_);
    int r = 0;
    for (rs->MoveFirst(); !rs->Eof() && r < rows; rs->MoveNext(), ++r) {
        const ResourceMoney m = money.value(rs->Value(0).toLongLong());
        const double buyRate = NumberOr(rs->Value(6), 1);
        const double supply = NumberOr(rs->Value(7), 1);
        const double adjust = NumberOr(rs->Value(8), 0);
        const double discount = NumberOr(rs->Value(9), 0);
        const QVariant values[] = {Text(rs->Value(3)),
                                   Text(rs->Value(4)),
                                   NumberOr(rs->Value(1), 0),
                                   NumberOr(rs->Value(2), 0),
                                   Text(rs->Value(5)),
                                   buyRate,
                                   supply,
                                   adjust,
                                   discount,
                                   m.ShownWaste(),
                                   buyRate / SafeDivisor(supply) * (1 - discount / 100),
                                   MoneyCell(m.net.Amount()),
                                   Text(rs->Value(10)),
                                   rs->Value(0),
                                   NumberOr(rs->Value(11), 0),
                                   m.StoredWaste(),
                                   rs->Value(12),
                                   rs->Value(13),
                                   rs->Value(14)};
        for (int c = 0; c <= LineCount; ++c)
            DetailArray->SetValue(r, c, values[c]);
        NoPrice[size_t(r)] = rs->Value(6).isNull();
    }
    return true;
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
    const auto figure = [&](int c) {
        return c == col ? vb::ReadTypedNumber(text).value_or(0) : NumericOrZeroFormatted(a.Value(row, c));
    };
    // The row's money as UpdateDetail would work it out.
    const double buyQty =
        col == Adjust ? figure(WastedQuantity) * (1 + figure(Adjust) / 100) : figure(BuyQty);
    const double net =
        figure(BuyRate) / SafeDivisor(figure(SupplyQuantity)) * (1 - figure(Discount) / 100) * buyQty;
    if (itemamount::FitsMoney(figure(BuyRate)) && itemamount::FitsMoney(net)) return true;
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
    grid::XArrayDB& a = *DetailArray;
    auto cell = [&](int c) { return NumericOrZeroFormatted(a.Value(row, c)); };
    if (a.Value(row, Discount).isNull() || a.Value(row, Discount).toString().isEmpty())
        a.SetValue(row, Discount, 0.0);
    const std::optional<double> typedNumber = vb::ReadTypedNumber(text);
    const bool number = typedNumber.has_value();
    const double typed = typedNumber.value_or(0);
    auto reprice = [&] {
        const double itemRate =
            cell(BuyRate) / SafeDivisor(cell(SupplyQuantity)) * (1 - cell(Discount) / 100);
        a.SetValue(row, ItemRate, itemRate);
        a.SetValue(row, NetTotal, itemRate * cell(BuyQty));
    };
    qint32 bit = 0;
    switch (col) {
    case BuyRate:
        if (number) a.SetValue(row, BuyRate, typed);
        reprice();
        bit = changebit::BuyRate;
        break;
    case Adjust:
        if (number) a.SetValue(row, Adjust, typed);
        // Each line keeps its own waste; the one adjustment now applies to them all.
        a.SetValue(row, BuyQty, cell(WastedQuantity) * (1 + cell(Adjust) / 100));
        reprice();
        bit = changebit::Adjust;
        break;
    case Discount:
        if (number) a.SetValue(row, Discount, typed);
        reprice();
        bit = changebit::Discount;
        break;
    case Supplier:
    case CostCode:
        a.SetValue(row, col, text);
        bit = changebit::SupplierOrCostCode;
        break;
    case Description:
        a.SetValue(row, col, text);
        bit = changebit::Description;
        break;
    default:
        a.SetValue(row, col, text);
        break;
    }
    if (row >= 0 && size_t(row) < ChangeMask.size()) ChangeMask[size_t(row)] |= bit;
    // A changed price or quantity shows in the summary and the contract value at once.
    if (bit == changebit::BuyRate || bit == changebit::Adjust || bit == changebit::Discount) RefreshSummary();
}

QString ResAnalysisModel::DetailText(int row, int col) const {
    const QVariant v = DetailArray->Value(row, col);
    if (col == detailcol::ResID) return v.isNull() ? QString() : QString::number(v.toLongLong());
    if (col == detailcol::NetTotal && v.typeId() == QMetaType::Double)
        return MoneyFigureText(v.toDouble(), QString::fromLatin1(kDetailColumns[col].format));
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
