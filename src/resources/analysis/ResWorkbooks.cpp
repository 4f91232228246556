#include "resources/analysis/ResWorkbooks.h"

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/ExcelApp.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/CompositeTree.h"
#include "rates/RateLine.h"
#include "report/ReportRunState.h"
#include "resources/analysis/AnalysisShared.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Stored numbers are read as the printed bill reads them for its money, the one way every output reads them.
using itemamount::StoredNumber;

// What a line's buy rate is divided by: its supply quantity, or 1 for one below 0.0001, as the lines count
// it.
double SupplyDivisor(const QVariant& supply) {
    const double d = StoredNumber(supply);
    return d < 0.0001 ? 1 : d;
}

// A cell's value as the sheet takes it: figures the summaries hold as text go in as numbers.
QVariant SheetValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (ReadHeldNumber(v.toString(), &d)) return d;
    }
    return v;
}

// Two rates of one resource's lines that are the same price, whatever the last bits of their arithmetic;
// rates a penny apart, however large, are two prices (the leeway never reaches a tenth of a penny).
bool SameRate(double a, double b) {
    const double leeway = std::min(1e-9 * std::max({1.0, std::abs(a), std::abs(b)}), 0.001);
    return std::abs(a - b) <= leeway;
}

void Put(excel::Worksheet* sheet, int row, int column, const QVariant& value) {
    if (!IsNull(value)) sheet->Cells(row, column).SetValue(SheetValue(value));
}

} // namespace

// The fields of one detail line that its group's row shows.
struct ResWorkbooks::DetailLine {
    static constexpr const char* kFields[] = {"Cat1",        "Cat2",     "Cat3",        "CostCode",
                                              "Description", "BuyRate",  "SupplyQuant", "Waste",
                                              "Adjust",      "Discount", "Profits"};
    std::array<QVariant, std::size(kFields)> values;
    static DetailLine Of(const jet::RecordsetPtr& rs) {
        DetailLine l;
        for (size_t i = 0; i < std::size(kFields); ++i)
            l.values[i] = rs->Value(QString::fromLatin1(kFields[i]));
        return l;
    }
    QVariant Value(const char* name) const {
        for (size_t i = 0; i < std::size(kFields); ++i)
            if (qstrcmp(kFields[i], name) == 0) return values[i];
        return {};
    }
    // A Null description reads as empty text.
    QString Text(const char* name) const { return ::Text(Value(name)); }
    // Whether `other` is priced as this line is: one row shows both only so, so that it multiplies out.
    bool PricedAs(const DetailLine& other) const {
        for (const char* name : {"BuyRate", "SupplyQuant", "Waste", "Adjust", "Discount", "Profits"})
            if (StoredNumber(Value(name)) != StoredNumber(other.Value(name))) return false;
        return Text("Description") == other.Text("Description");
    }
};

// What a group of detail lines comes to: the quantity its items price, and its net before any rounding.
struct ResWorkbooks::GroupMoney {
    double base = 0;
    long double net = 0;
};

// The bill's composites as their build-up makes them, and its resources by ResID, for the composites
// workbook.
struct ResWorkbooks::Lookup {
    struct Resource {
        QVariant costCode, units;
        ResourceFields fields;
    };
    QHash<qint64, Resource> resources;
    CompositeTree tree;
};

ResWorkbooks::ResWorkbooks(ResAnalysisModel& model) : model_(model) {}

bool ResWorkbooks::Tool(const QString& key, QString* refusal) {
    refusal_.clear();
    if (key == QLatin1String("tCat1"))
        XLSummaryCat1();
    else if (key == QLatin1String("tCat2"))
        XLSummaryCat2();
    else if (key == QLatin1String("tCat3"))
        XLSummaryCat3();
    else if (key == QLatin1String("tDetail"))
        XLResourceDetail();
    else if (key == QLatin1String("tComposite") || key == QLatin1String("tSchedule")) {
        model_.strReportKind =
            key == QLatin1String("tComposite") ? QStringLiteral("composite") : QStringLiteral("schedule");
        ResReport();
    } else
        return false;
    *refusal = refusal_;
    return true;
}

excel::Worksheet* ResWorkbooks::XLSetupResources(const QString& sheetName, const Widths& widths) {
    ExcelApp = std::make_shared<excel::ExcelApp>();
    const QString bill = QFileInfo(model_.ID).completeBaseName();
    ExcelApp->SetReportName(bill.isEmpty() ? sheetName : bill + QStringLiteral(" - ") + sheetName);
    excel::Workbook* book = ExcelApp->AddWorkbook();
    ExcelApp->SetVisible(true);
    excel::Worksheet* sheet = book->AddSheet();
    sheet->SetName(sheetName);
    sheet->MoveAfterLast();
    sheet->Activate();
    // The report's sheet is the workbook's only one: the blank sheet it started with goes.
    if (excel::Worksheet* blank = book->Sheet(1); blank != sheet) book->Delete(blank);
    for (const auto& [columns, width] : widths)
        sheet->GetRange(QString::fromLatin1(columns)).SetColumnWidth(width);
    sheet->GetRange(QStringLiteral("A:Q")).Select();
    excel::Range all = ExcelApp->Selection();
    all.SetHorizontalAlignment(excel::xlGeneral);
    all.SetVerticalAlignment(excel::xlTop);
    all.SetWrapText(true);
    all.SetOrientation(0);
    all.SetIndentLevel(0);
    all.SetShrinkToFit(false);
    sheet->GetRange(QStringLiteral("A1")).Select();
    return sheet;
}

void ResWorkbooks::Show() {
    if (excel::WorkbooksFolder().isEmpty())
        excel::SetWorkbooksFolder(DataFolder + QStringLiteral("Workbooks"));
    if (!ExcelApp->Quit()) ShowErrBox(1004, ExcelApp->LastError());
}

void ResWorkbooks::SummaryRow(excel::Worksheet* sheet, int row, int column, int from, double fontSize) {
    for (int c = sumcol::Description; c <= sumcol::MCD; ++c)
        Put(sheet, row, column + c - 1, model_.SummaryArray->Value(from, c));
    if (fontSize > 0) sheet->Rows(row).SetFontSize(fontSize);
}

ResWorkbooks::Totals ResWorkbooks::TotalsOfLevel1() const {
    Totals totals;
    const int row = model_.SummaryArray->UpperBound(1);
    for (int c = sumcol::Description; c <= sumcol::MCD; ++c)
        totals[size_t(c - 1)] = model_.SummaryArray->Value(row, c);
    return totals;
}

void ResWorkbooks::TotalsRow(excel::Worksheet* sheet, int row, int column, const Totals& totals) {
    for (int c = sumcol::Description; c <= sumcol::MCD; ++c)
        Put(sheet, row + 1, column + c - 1, totals[size_t(c - 1)]);
    sheet->Rows(row + 1).SetFontSize(13);
    sheet->Rows(row + 1).SetBold(true);
}

void ResWorkbooks::XLSummaryCat1() {
    model_.intSummaryLevel = 1;
    model_.ResSummary1();
    excel::Worksheet* sheet = XLSetupResources();
    const int c1 = model_.SummaryArray->UpperBound(1) - 1; // without "Totals"
    int r = 4;
    for (int i = 1; i <= c1; ++i, ++r)
        SummaryRow(sheet, r, 2, i, 13);
    TotalsRow(sheet, r, 2, TotalsOfLevel1());
    Show();
}

void ResWorkbooks::XLSummaryCat2() {
    model_.intSummaryLevel = 1;
    model_.ResSummary1();
    const int c1 = model_.SummaryArray->UpperBound(1) - 1;
    const Totals totals = TotalsOfLevel1();
    excel::Worksheet* sheet = XLSetupResources();
    int r = 4;
    for (int i = 1; i <= c1; ++i) {
        // The levels share SummaryArray: each is computed afresh before it is read.
        model_.intSummaryLevel = 1;
        model_.ResSummary1();
        const QString cat1 = Text(model_.SummaryArray->Value(i, sumcol::Description));
        SummaryRow(sheet, r++, 2, i, 13);
        model_.intSummaryLevel = 2;
        model_.strCatPath[1] = cat1;
        model_.ResSummary2(cat1);
        const int c2 = model_.SummaryArray->UpperBound(1);
        for (int j = 1; j <= c2; ++j)
            SummaryRow(sheet, r++, 2, j, 12);
    }
    TotalsRow(sheet, r, 2, totals);
    Show();
}

void ResWorkbooks::XLSummaryCat3() {
    model_.intSummaryLevel = 1;
    model_.ResSummary1();
    const int c1 = model_.SummaryArray->UpperBound(1) - 1;
    const Totals totals = TotalsOfLevel1();
    excel::Worksheet* sheet = XLSetupResources();
    sheet->GetRange(QStringLiteral("C:C")).SetColumnWidth(20);
    sheet->GetRange(QStringLiteral("D:D")).SetColumnWidth(20);
    int r = 4;
    for (int i = 1; i <= c1; ++i) {
        model_.intSummaryLevel = 1;
        model_.ResSummary1();
        const QString cat1 = Text(model_.SummaryArray->Value(i, sumcol::Description));
        Put(sheet, r, 2, cat1);
        model_.intSummaryLevel = 2;
        model_.strCatPath[1] = cat1;
        model_.ResSummary2(cat1);
        const int c2 = model_.SummaryArray->UpperBound(1);
        for (int j = 1; j <= c2; ++j) {
            model_.intSummaryLevel = 2;
            model_.ResSummary2(cat1);
            const QString cat2 = Text(model_.SummaryArray->Value(j, sumcol::Description));
            Put(sheet, r, 3, cat2);
            model_.intSummaryLevel = 3;
            model_.strCatPath[2] = cat2;
            model_.ResSummary3(cat1, cat2);
            const int c3 = model_.SummaryArray->UpperBound(1);
            for (int k = 1; k <= c3; ++k)
                SummaryRow(sheet, r++, 4, k, 0);
        }
    }
    TotalsRow(sheet, r, 4, totals);
    Show();
}

void ResWorkbooks::XLResourceDetail() {
    jet::RecordsetPtr rs;
    // Beside each line its net for a unit of its item and the item's quantity as the bill prices it.
    LastDbResult = OpenRecordset(
        rs, model_.conData(),
        QStringLiteral("SELECT t.*, m.[Primary Code], %1 AS UnitNet, %2 AS PricedQuantity FROM tblRatesTemp "
                       "AS t INNER JOIN tblMainData AS m ON t.BillID = m.ItemID ORDER BY t.ResID, t.rowid")
            .arg(QString::fromLatin1(kLineUnitNet), QString::fromLatin1(kActualQuantity)),
        true);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("XLResourceDetail"), kResAnalysisModule,
                    QString(), 0);
        return;
    }
    if (rs->Eof()) return;
    model_.intSummaryLevel = 1;
    model_.ResSummary1();
    if (!MoneyCounts(QStringLiteral("resource detail workbook"))) return;
    excel::Worksheet* sheet = XLSetupResources();
    const char* headings[] = {
        "Cat 1",         "Cat 2",        "Cat 3",    "Cost Code",       "Description",
        "Base Quantity", "Buy Quantity", "Buy Rate", "Supply Quantity", "Waste",
        "Adjust",        "Discount",     "Net Rate", "Net Total",       "Profits/Overheads",
        "Gross Rate",    "Gross Total",  "Value"};
    for (int c = 0; c < int(std::size(headings)); ++c)
        sheet->Cells(4, c + 2).SetValue(QString::fromLatin1(headings[c]));
    sheet->GetRange(QStringLiteral("G:S")).SetNumberFormat(QStringLiteral("0.00"));
    sheet->GetRange(QStringLiteral("J:J")).SetNumberFormat(QStringLiteral("0.0000"));

    const int unitNet = rs->FieldIndex(QStringLiteral("UnitNet"));
    const int priced = rs->FieldIndex(QStringLiteral("PricedQuantity"));
    const int req = rs->FieldIndex(QStringLiteral("ReqQuantity"));
    int r = 5;
    DetailLine last = DetailLine::Of(rs);
    GroupMoney money;
    // A group is a run of lines of one description at one price; its row shows the run's last line.
    for (; !rs->Eof(); rs->MoveNext()) {
        const DetailLine line = DetailLine::Of(rs);
        if (!line.PricedAs(last)) {
            XLDetailRows(sheet, r++, last, money);
            money = GroupMoney{};
        }
        // A line whose item has no quantity, or whose figures are no number, adds nothing, as in the bill.
        const QVariant quantity = rs->Value(priced), unit = rs->Value(unitNet);
        if (!IsNull(quantity) && !IsNull(unit)) {
            money.base += StoredNumber(quantity) * StoredNumber(rs->Value(req));
            money.net += (long double)StoredNumber(quantity) * StoredNumber(unit);
        }
        last = line;
    }
    XLDetailRows(sheet, r, last, money);
    if (!DetailTotals(sheet, r)) return;
    sheet->Cells(1, 1).Select();
    Show();
    return;
}

void ResWorkbooks::XLDetailRows(excel::Worksheet* sheet, int row, const DetailLine& line,
                                const GroupMoney& money) {
    auto field = [&](const char* name) { return line.Value(name); };
    const char* texts[] = {"Cat1", "Cat2", "Cat3", "CostCode", "Description"};
    for (int c = 0; c < 5; ++c)
        Put(sheet, row, c + 2, field(texts[c]));
    sheet->Cells(row, 7).SetValue(money.base);
    const QString r = QString::number(row);
    const auto cell = [&](int column) { return "R" + r + "C" + QString::number(column); };
    // Every figure is worked from the row's own cells, so that the row multiplies out as shown.
    sheet->Cells(row, 8).SetFormulaR1C1("=" + cell(7) + "*(1+" + cell(11) + "/100)*(1+" + cell(12) + "/100)");
    Put(sheet, row, 9, field("BuyRate"));
    sheet->Cells(row, 10).SetValue(SupplyDivisor(field("SupplyQuant")));
    for (const auto& [column, name] :
         {std::pair{11, "Waste"}, std::pair{12, "Adjust"}, std::pair{13, "Discount"}})
        sheet->Cells(row, column).SetValue(StoredNumber(field(name)));
    sheet->Cells(row, 14).SetFormulaR1C1("=" + cell(9) + "/" + cell(10) + "*(1-" + cell(13) + "/100)");
    sheet->Cells(row, 15).SetFormulaR1C1("=" + cell(8) + "*" + cell(14));
    sheet->Cells(row, 16).SetValue(StoredNumber(field("Profits")));
    sheet->Cells(row, 17).SetFormulaR1C1("=" + cell(14) + "*(1+" + cell(16) + "/100)");
    sheet->Cells(row, 18).SetFormulaR1C1("=" + cell(15) + "*(1+" + cell(16) + "/100)");
    // The row's net as its own cells multiply out, worked exactly: past 10^15 a double loses pence.
    detailNet_.Add({money.base, 100 + StoredNumber(field("Waste")), 100 + StoredNumber(field("Adjust")),
                    StoredNumber(field("BuyRate")), 100 - StoredNumber(field("Discount"))},
                   SupplyDivisor(field("SupplyQuant")), -6);
    // The sheet adds each row's net and gross again: what those sums add, for the spreadsheet's reach.
    const long double gross = money.net * (1 + (long double)StoredNumber(field("Profits")) / 100);
    added_.CountAdded(MoneyOfSum(money.net));
    added_.CountAdded(MoneyOfSum(gross));
}

bool ResWorkbooks::DetailTotals(excel::Worksheet* sheet, int lastRow) {
    const itemamount::Money net = std::exchange(detailNet_, {}).Rounded();
    if (!net.Counts())
        return Refuse(QStringLiteral("resource detail workbook"), QStringLiteral("the total of its rows"));
    const int row = lastRow + 1;
    const QString span = "R5C%1:R" + QString::number(lastRow) + "C%1";
    sheet->Cells(row, 6).SetValue(QStringLiteral("Totals"));
    for (const int column : {15, 18})
        sheet->Cells(row, column).SetFormulaR1C1("=SUM(" + span.arg(column) + ")");
    sheet->Rows(row).SetBold(true);
    NoteBelow(sheet, row + 2, 2,
              model_.DifferenceNote(QStringLiteral("These rows"), QStringLiteral("row"), std::nullopt, net));
    return true;
}

bool ResWorkbooks::MoneyCounts(const QString& workbook) {
    itemamount::Money net;
    if (!model_.BillNet(&net) || net.Counts()) return true;
    return Refuse(workbook, QStringLiteral("the total of the bill's resourced items"));
}

bool ResWorkbooks::Refuse(const QString& workbook, const QString& what) {
    // Nothing is saved or shown: the workbook made so far goes (an application let go while shown would
    // leave it to the user).
    if (ExcelApp) ExcelApp->SetVisible(false);
    ExcelApp.reset();
    added_ = ReportTotals();
    refusal_ = itemamount::NotMadeText(workbook, what);
    return false;
}

void ResWorkbooks::NoteBelow(excel::Worksheet* sheet, int row, int column, const QString& note) {
    QStringList notes;
    if (!note.isEmpty()) notes << note;
    // A spreadsheet adds in doubles: past their reach its sums may be off by pence, which is said.
    if (!std::exchange(added_, ReportTotals()).SpreadsheetAddsExactly())
        notes << "Note: " + ReportRunState::InexactSumsText() + ".";
    for (const QString& n : notes)
        sheet->Cells(row++, column).SetValue(n);
}

void ResWorkbooks::ResReport() {
    if (model_.strReportKind == QLatin1String("composite"))
        ReportComposite();
    else if (model_.strReportKind == QLatin1String("schedule"))
        ReportSchedule();
}

void ResWorkbooks::ReportComposite() {
    const jet::ConnectionPtr& con = model_.conData();
    // A bill priced from resources alone has no composite tables: there is nothing to report.
    const auto none = [] {
        ui::MsgBox(QStringLiteral("This bill has no composites"), ui::vbInformation,
                   QStringLiteral("Dunvary"));
    };
    for (const char* table : {"tblComposites", "tblCompBuild", "tblResources", "tblRates"})
        if (!TableExists(QString::fromLatin1(table), con)) return none();
    const auto failed = [](const QString& text) {
        ReportError(LastDbResult, text, QStringLiteral("ReportComposite"), kResAnalysisModule, QString(), 0);
    };
    jet::RecordsetPtr resources, lines;
    for (const auto& [rs, sql] : {std::pair{&resources, "SELECT * FROM tblResources"},
                                  std::pair{&lines, "SELECT * FROM tblRates WHERE Composite = True"}}) {
        LastDbResult = OpenRecordset(*rs, con, QString::fromLatin1(sql), true);
        if (LastDbResult != 0) return failed(LastErrorText);
    }
    if (lines->Eof()) return none();
    Lookup lookup;
    if (CalcError err; (LastDbResult = lookup.tree.Read(con, &err)) != 0) return failed(err.description);
    // Components are looked up by their number; the first row of a number is the one a search finds.
    const QHash<qint64, ResourceFields> fields = ReadResourceRows(resources);
    for (resources->MoveFirst(); !resources->Eof(); resources->MoveNext()) {
        const QVariant id = resources->Value(QStringLiteral("ResID"));
        if (IsNull(id) || lookup.resources.contains(id.toLongLong())) continue;
        lookup.resources.insert(id.toLongLong(),
                                {resources->Value(QStringLiteral("CostCode")),
                                 resources->Value(QStringLiteral("Units")), fields.value(id.toLongLong())});
    }
    lookup_ = &lookup;

    const QString name = QStringLiteral("Composites");
    excel::Worksheet* sheet = XLSetupResources(name, {{"A:A", 10},
                                                      {"B:B", 35},
                                                      {"C:C", 15},
                                                      {"D:D", 15},
                                                      {"E:E", 10},
                                                      {"F:F", 10},
                                                      {"G:I", 10},
                                                      {"J:J", 50},
                                                      {"O:Z", 15}});
    sheet->GetRange(QStringLiteral("E:F")).SetNumberFormat(excel::MoneyFormat(BillCurrency));
    sheet->GetRange(QStringLiteral("G:I")).SetNumberFormat(QStringLiteral("0.00"));
    sheet->Cells(1, 2).SetValue(name);
    // A line's Ext Rate is its Qty at its Unit Rate with the resource's waste and adjustment on the quantity
    // and its discount off the rate, as the composite's cost prices it.
    const char* headings[] = {"CostCode", "Description", "Qty",        "Units",       "Unit Rate",
                              "Ext Rate", "Waste (%)",   "Adjust (%)", "Discount (%)"};
    for (int c = 0; c < int(std::size(headings)); ++c)
        sheet->Cells(2, c + 1).SetValue(QString::fromLatin1(headings[c]));
    intReportRow = 3;
    qint64 previous = 0;
    for (; !lines->Eof(); lines->MoveNext()) {
        const qint64 id = lines->Value(QStringLiteral("ResID")).toLongLong();
        if (id != previous) {
            ++intReportRow;
            const int compositeRow = intReportRow;
            Put(sheet, intReportRow, 1, lines->Value(QStringLiteral("CostCode")));
            Put(sheet, intReportRow, 2, lines->Value(QStringLiteral("Description")));
            Put(sheet, intReportRow, 4, lines->Value(QStringLiteral("Units")));
            Put(sheet, intReportRow, 6, lines->Value(QStringLiteral("BuyRate")));
            sheet->Rows(intReportRow).SetBold(true);
            ++intReportRow;
            const std::optional<double> cost = ReportCompBuild(qint32(id), name, 1);
            CompositeNote(sheet, compositeRow, lines->Value(QStringLiteral("BuyRate")), cost);
        }
        previous = id;
    }
    lookup_ = nullptr;
    Show();
}

std::optional<double> ResWorkbooks::ReportCompBuild(qint32 lngDID, const QString& strSheetName,
                                                    double dblMultiplier) {
    excel::Worksheet* sheet = ExcelApp->ActiveWorkbook()->Sheet(strSheetName);
    double cost = 0;
    QString refused; // a resource's price the walk stopped at
    const auto resource = [&](qint32 sid, double quantity, qint32 holder) {
        const auto found = lookup_->resources.constFind(sid);
        if (found == lookup_->resources.constEnd()) {
            ui::MsgBox(QStringLiteral("Problem"), ui::vbOKOnly);
            return 0;
        }
        ResourcePrice price;
        CalcError err;
        if (int rc = ReadResourcePrice(found->fields, &price, &err)) {
            refused = err.description;
            return rc;
        }
        const RateFormula line = BuildUpLineCost(quantity, price);
        cost += line.net;
        const QVariant cells[] = {found->costCode, found->fields.description,
                                  quantity,        found->units,
                                  price.unitRate,  line.net,
                                  price.waste,     price.adjust,
                                  price.discount};
        for (int c = 0; c < int(std::size(cells)); ++c)
            Put(sheet, intReportRow, c + 1, cells[c]);
        if (holder != lngDID) sheet->Cells(intReportRow, 2).SetIndentLevel(3);
        ++intReportRow;
        return 0;
    };
    // A sub-composite's row names it; the lines below it are per unit of the reported composite.
    const auto composite = [&](qint32 sid, double, qint32) {
        sheet->Cells(intReportRow, 2).SetIndentLevel(3);
        sheet->Cells(intReportRow, 2).SetValue(lookup_->tree.Name(sid));
        sheet->Rows(intReportRow).SetBold(true);
        ++intReportRow;
        return 0;
    };
    CalcError err;
    const int rc = lookup_->tree.Walk(lngDID, dblMultiplier, resource, composite, &err);
    if (rc == 0) return cost;
    ui::MsgBox(refused.isEmpty() ? err.description : refused, ui::vbExclamation);
    return std::nullopt;
}

void ResWorkbooks::CompositeNote(excel::Worksheet* sheet, int row, const QVariant& stored,
                                 std::optional<double> cost) {
    const auto money = [](itemamount::Money amount) {
        return itemamount::Format(amount, QStringLiteral("#,##0.00"));
    };
    QString note;
    if (!cost) {
        note =
            QStringLiteral("Its build-up cannot be costed (see the message): the lines below are not all of "
                           "it.");
    } else {
        const itemamount::Money lines = itemamount::Money::FromAmount(*cost);
        const std::optional<double> rate = IsNull(stored) ? std::nullopt : StoredFigure(stored);
        if (rate && itemamount::Money::FromAmount(*rate) == lines) return;
        note = "Its lines come to " + money(lines) +
               (rate ? " where the bill's line holds " + money(itemamount::Money::FromAmount(*rate)) +
                           ", a difference of " + money(itemamount::Money::FromAmount(*rate) - lines)
                     : QStringLiteral(" where the bill's line holds no cost")) +
               ": the bill keeps the cost the composite had when its line was priced, and the lines are "
               "priced at the resources' prices now.";
    }
    sheet->Cells(row, 10).SetValue(note);
    sheet->Cells(row, 10).SetBold(false);
}

void ResWorkbooks::ReportSchedule() {
    const jet::ConnectionPtr& con = model_.conData();
    if (!TableExists(QStringLiteral("tblRatesTemp"), con)) {
        ui::MsgBox(
            QStringLiteral("The rates detail table has not been created. Please run resource analysis to "
                           "build the table"),
            ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Dunvary"));
        return;
    }
    jet::RecordsetPtr rows;
    LastDbResult = OpenRecordset(
        rows, con,
        // Rows of one description at one rate come together, so that they make one line.
        QStringLiteral("SELECT t.*, m.Quantity, m.[Actual Quantity], %1 AS PricedQuantity "
                       "FROM tblRatesTemp AS t INNER JOIN tblMainData AS m ON t.BillID = m.ItemID ORDER BY "
                       "t.Cat1, t.Cat2, t.Cat3, t.Description, Nz(t.BuyRate, 0) / (CASE WHEN t.SupplyQuant "
                       "IS NULL OR t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant END) * "
                       "(1 - Nz(t.Discount, 0) / 100), t.rowid")
            .arg(QString::fromLatin1(kActualQuantity)),
        true);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Report Schedule"), kResAnalysisModule,
                    QString(), 0);
        return;
    }
    if (rows->Eof()) {
        ui::MsgBox(QStringLiteral("This bill has no resourced items"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return;
    }
    const QString workbook = QStringLiteral("resource schedule");
    if (!MoneyCounts(workbook)) return;
    auto field = [&](const char* name) { return rows->Value(QString::fromLatin1(name)); };
    // The quantity to buy, as the analysis's Buy Qty counts it: the item's quantity as the bill prices it,
    // with the line's waste and adjustment.
    auto quantityOf = [&] {
        return StoredNumber(field("PricedQuantity")) * StoredNumber(field("ReqQuantity")) *
               (1 + StoredNumber(field("Waste")) / 100) * (1 + StoredNumber(field("Adjust")) / 100);
    };
    // Each line is priced at its own rate, as the analysis holds it (an edit in the window included).
    auto supplyOf = [&] {
        const QVariant supply = field("SupplyQuant");
        return SafeDivisor(IsNull(supply) ? 1.0 : StoredNumber(supply));
    };
    auto rateOf = [&] {
        return StoredNumber(field("BuyRate")) / supplyOf() * (1 - StoredNumber(field("Discount")) / 100);
    };
    // The row's money worked exactly from its stored figures: past 10^15 the doubles above lose pence.
    auto addMoneyOf = [&](itemamount::ExactMoneySum* sum) {
        sum->Add({StoredNumber(field("PricedQuantity")), StoredNumber(field("ReqQuantity")),
                  100 + StoredNumber(field("Waste")), 100 + StoredNumber(field("Adjust")),
                  StoredNumber(field("BuyRate")), 100 - StoredNumber(field("Discount"))},
                 supplyOf(), -6);
    };

    excel::Worksheet* sheet = XLSetupResources(
        QStringLiteral("Schedule"),
        {{"A:A", 40}, {"B:B", 8}, {"C:C", 5}, {"D:D", 10}, {"E:E", 10}, {"F:F", 12}, {"O:Z", 15}});
    sheet->GetRange(QStringLiteral("E:F")).SetNumberFormat(excel::MoneyFormat(BillCurrency));
    sheet->GetRange(QStringLiteral("B:E")).SetHorizontalAlignment(excel::xlCenter);
    auto heading = [&] {
        sheet->Cells(intReportRow, 1)
            .SetValue(Text(field("Cat1")) + QStringLiteral("-") + Text(field("Cat2")));
        sheet->Rows(intReportRow).SetFontSize(14);
        sheet->Rows(intReportRow).SetBold(true);
        ++intReportRow;
        const char* columns[] = {"Description", "Qty", "Units", "Rate", "Total"};
        for (int c = 0; c < 5; ++c)
            sheet->Cells(intReportRow, c + 1).SetValue(QString::fromLatin1(columns[c]));
        ++intReportRow;
    };
    QString cat2 = Text(field("Cat2")), description = Text(field("Description"));
    QVariant units = field("Units");
    double rate = rateOf(), gathered = quantityOf();
    itemamount::Money scheduled;
    // The lines' money before any rounding, which tells what each side's rounding made of the difference,
    // and the line's in hand.
    itemamount::ExactMoneySum unrounded, line;
    addMoneyOf(&unrounded);
    addMoneyOf(&line);
    // A line is its quantity at its one rate: lines of one description at another rate make a line of their
    // own, so that every line's Qty times its Rate is its Total.
    auto writeLine = [&] {
        const itemamount::Money total = std::exchange(line, {}).Rounded();
        sheet->Cells(intReportRow, 1).SetValue(description);
        sheet->Cells(intReportRow, 2).SetValue(gathered);
        Put(sheet, intReportRow, 3, units);
        sheet->Cells(intReportRow, 4).SetValue(rate);
        sheet->Cells(intReportRow, 5).SetValue(total.Amount());
        scheduled += total;
        added_.CountAdded(total);
        ++intReportRow;
        gathered = 0;
    };
    intReportRow = 2;
    heading();
    for (rows->MoveNext(); !rows->Eof(); rows->MoveNext()) {
        if (Text(field("Description")) != description || !SameRate(rateOf(), rate)) writeLine();
        if (Text(field("Cat2")) != cat2) {
            sheet->AddPageBreakBefore(intReportRow);
            heading();
        }
        gathered += quantityOf();
        addMoneyOf(&unrounded);
        addMoneyOf(&line);
        cat2 = Text(field("Cat2"));
        description = Text(field("Description"));
        units = field("Units");
        rate = rateOf();
    }
    writeLine();
    if (!scheduled.Counts() || !unrounded.Rounded().Counts()) {
        Refuse(workbook, QStringLiteral("the total of its lines"));
        return;
    }
    ScheduleNote(sheet, scheduled, unrounded.Rounded());
    Show();
}

void ResWorkbooks::ScheduleNote(excel::Worksheet* sheet, const itemamount::Money& scheduled,
                                itemamount::Money unrounded) {
    NoteBelow(
        sheet, intReportRow + 1, 1,
        model_.DifferenceNote(QStringLiteral("These lines"), QStringLiteral("line"), scheduled, unrounded));
}
