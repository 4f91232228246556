// The money of an item, quantity times rate: its extensions (whole, or split into whole units and
// hundredths), its totals at the gross rate and at rates 1 to 3, its measured value and its cost per square
// metre of floor area; and the page's running sums they feed. The amounts in words and the resource columns
// are dispatched from here as well.

#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/PageEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace colcontent;

namespace {

constexpr int kLineNetTest = 501;
constexpr int kLineGrossTest = 502;
constexpr int kLineAmount = 510;
using reportshared::kMoney;
const QString kTotal = QStringLiteral("#,####.00");
const QString kPerArea = QStringLiteral("#.00");
const QString kHundredths = QStringLiteral("00");

// The hundredths of an amount as their column shows them: each of the hundred is formatted once for the
// separators of the time, not again for every item.
QString HundredthsText(double pence, CellMemos::Hundredths& kept) {
    const int whole = int(pence);
    if (whole != pence || whole < 0 || whole > 99 || std::signbit(pence))
        return vb::FormatNumber(pence, kHundredths);
    const QChar decimal = vb::DecimalSeparator(), group = vb::ThousandsSeparator();
    if (kept.decimal != decimal || kept.group != group) kept = CellMemos::Hundredths{decimal, group, {}};
    QString& text = kept.texts[size_t(whole)];
    if (text.isNull()) text = vb::FormatNumber(pence, kHundredths);
    return text;
}

} // namespace

bool ReportRunState::PrintMoneyContent(const QString& content, double x, int align) {
    return PrintExtensionContent(content, x) || PrintWordsContent(content, x, align) ||
           PrintResourceContent(content, x);
}

bool ReportRunState::PrintExtensionContent(const QString& content, double x) {
    if (content == QLatin1String("ExtCost"))
        PrintExtCost(x);
    else if (content == QLatin1String("GrossExtCostMajor"))
        PrintGrossExtCostMajor(x);
    else if (content == QLatin1String("TotalGross") || content == QLatin1String("Total1") ||
             content == QLatin1String("Total2") || content == QLatin1String("Total3"))
        PrintTotal(content, x);
    else if (content == QLatin1String("Value"))
        PrintValue(x);
    else if (content == QLatin1String("Cost/M2"))
        PrintCostPerM2(x);
    else
        return false;
    return true;
}

// The condition groups of the money columns.
bool ReportRunState::NetShown() {
    return HasUnits(CurrentItem) && Options().Dialog.Checked(QStringLiteral("chkIncludePrices")) &&
           NotZero(kLineNetTest, CurrentItem.Rate());
}

bool ReportRunState::NetOrCostPlanShown(const QVariant& rateVal) {
    const bool priced =
        HasUnits(CurrentItem) && DialogRowOptions().prices && CellNumber(rateVal).value_or(0) != 0;
    return priced || CostPlanOn;
}

bool ReportRunState::GrossShown(bool measured) {
    if (!HasUnits(CurrentItem) || !Options().Dialog.Checked(QStringLiteral("chkIncludePrices"))) return false;
    if (measured && (IsNpu(CurrentItem) || IsEmptyValue(CurrentItem.ActualQuantity()))) return false;
    return NotZero(kLineGrossTest, CurrentItem.GrossRate());
}

double ReportRunState::Amount(const QVariant& quantity, const QVariant& rate) {
    // A failed product counts 0, so that no amount of an earlier column or item is carried into the sums.
    return StepAmount(kLineAmount, quantity, rate).value_or(0);
}

itemamount::Money ReportRunState::MoneyAmount(const QVariant& quantity, const QVariant& rate) {
    const itemamount::Money amount = StepMoney(kLineAmount, quantity, rate).value_or(itemamount::Money());
    // An amount too large to count is said even where no sum takes it.
    if (!amount.Counts()) {
        itemamount::Money none;
        AddMoney(none, amount);
    }
    return amount;
}

void ReportRunState::PrintExtCost(double x) {
    StageText = QStringLiteral("In ExtCost");
    if (!NetShown()) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    const itemamount::Money amount = MoneyAmount(CurrentItem.ActualQuantity(), CurrentItem.RateVal());
    ItemExtension = amount.Amount();
    AddMoney(Totals.PageSum1, amount);
    WriteItemFigure(x, itemamount::Format(amount, kMoney));
    if (Options().OutputOption == kText) ExportLine += TextField(itemamount::PlainText(amount));
}

void ReportRunState::PrintExtCostMajor(double x) {
    StageText = QStringLiteral("In ExtCostMajor");
    // Read once for the test and the amount.
    const QVariant rateVal = CurrentItem.RateVal();
    if (!NetOrCostPlanShown(rateVal)) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    static const QString kChecking = QStringLiteral("checking citem.actualquantity ");
    // Written into the same characters row after row, after the words kept from the last: the next column's
    // stage lets go of them.
    QString& checking = cells_.checking;
    if (checking.isNull()) checking = kChecking;
    const QVariant& actual = CurrentItem.ActualQuantity();
    QString stored;
    const QString& quantity = actual.typeId() == QMetaType::QString
                                  ? *static_cast<const QString*>(actual.constData())
                                  : (stored = StoredText(actual));
    checking.resize(kChecking.size() + quantity.size());
    std::copy(quantity.cbegin(), quantity.cend(), checking.data() + kChecking.size());
    StageText = checking;
    // The amount to the cent, as its whole units and hundredths print it.
    const itemamount::Money amount = MoneyAmount(CurrentItem.ActualQuantity(), rateVal);
    // In cost plan mode only the plan's top lines add up.
    if (!CostPlanOn || CurrentItem.level().toDouble() == 0) AddMoney(Totals.PageSum1, amount);
    PrintMajor(amount, x);
}

void ReportRunState::PrintMajor(itemamount::Money amount, double x) {
    if (Options().OutputOption != kText) {
        WholeUnitsTextInto(cells_.wholeUnits, amount);
        return WriteItemFigure(x, cells_.wholeUnits);
    }
    // The amount's "Fixed" text is the text line's field.
    convert_cost(amount, ItemExtension, pounds, pence);
    WriteItemFigure(x, PoundsText(pounds));
    ExportLine += TextField(ItemExtension.toString());
}

void ReportRunState::PrintMinor(const QString& content, double x) {
    const bool gross = content == QLatin1String("GrossExtCostMinor");
    // The net rate read once for the test and the amount.
    const QVariant rateVal = gross ? QVariant() : CurrentItem.RateVal();
    if (gross ? !GrossShown(false) : !NetOrCostPlanShown(rateVal)) return;
    const itemamount::Money amount =
        MoneyAmount(CurrentItem.ActualQuantity(), gross ? CurrentItem.GrossRate() : rateVal);
    WriteItemFigure(x, HundredthsText(HundredthsOf(amount), cells_.hundredths));
}

void ReportRunState::PrintGrossExtCostMajor(double x) {
    StageText = QStringLiteral("In GrossExtCostMajor");
    if (!GrossShown(true)) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    const itemamount::Money amount = MoneyAmount(CurrentItem.ActualQuantity(), CurrentItem.GrossRate());
    // Its whole units and hundredths print the amount to the hundredth.
    AddMoney(Totals.PageSum1, amount);
    PrintMajor(amount, x);
}

void ReportRunState::PrintTotal(const QString& content, double x) {
    if (!NetOrCostPlanShown(CurrentItem.RateVal())) return;
    const QVariant quantity = CurrentItem.ActualQuantity();
    if (content == QLatin1String("TotalGross")) {
        const itemamount::Money amount = MoneyAmount(quantity, CurrentItem.GrossRate());
        WriteItemFigure(x, itemamount::Format(amount, kTotal));
        // The page's gross figure is what this column printed.
        AddMoney(Totals.PageSumGross, amount);
        return;
    }
    const int k = content.right(1).toInt();
    const QVariant rate = k == 1 ? CurrentItem.Rate() : k == 2 ? CurrentItem.Rate2() : CurrentItem.Rate3();
    const itemamount::Money amount = MoneyAmount(quantity, rate);
    ItemExtension = amount.Amount();
    WriteItemFigure(x, itemamount::Format(amount, kTotal));
    AddMoney(k == 1 ? Totals.PageSum1 : k == 2 ? Totals.PageSum2 : Totals.PageSum3, amount);
}

void ReportRunState::PrintValue(double x) {
    StageText = QStringLiteral("In Value");
    // A measured value prints whether prices are included or not.
    if (!HasUnits(CurrentItem) || !IsMeasuredUnit(CurrentItem) || IsNpu(CurrentItem) ||
        IsEmptyValue(CurrentItem.ActualQuantity())) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    const itemamount::Money amount = MoneyAmount(CurrentItem.MeasuredQuantity(), CurrentItem.RateVal());
    WriteItemFigure(x, itemamount::Format(amount, kMoney));
    if (Options().OutputOption == kExcel)
        if (excel::Worksheet* sheet = FormattedSheet())
            sheet->Cells(XLCurrentRow, 3).SetValue(amount.Amount());
    if (Options().OutputOption == kText)
        ExportLine += TextField(itemamount::Format(amount, QStringLiteral("Fixed")));
    AddMoney(Totals.PageSum1, amount);
}

void ReportRunState::PrintCostPerM2(double x) {
    Out.SetFont(TemplateLevels, Out.DocHandle, ItemLevel());
    // Without a floor area there is no cost per square metre: the column shows .00 and says nothing.
    double amount = 0;
    if (BillFloorArea != 0)
        amount = Amount(CurrentItem.ActualQuantity(), CurrentItem.RateVal()) / BillFloorArea;
    const QString text = vb::FormatNumber(amount, kPerArea);
    WriteItemFigure(x, text);
    if (Options().OutputOption == kExcel)
        if (excel::Worksheet* sheet = FormattedSheet())
            sheet->Cells(XLCurrentRow, 1).SetValue(AsPrinted(amount));
}
