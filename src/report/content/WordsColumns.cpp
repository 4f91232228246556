// Amounts in words (an item's value, rate or extension) and the item's cost in each of the run's resource
// categories, which the page keeps totals of. Both print on the page only.

#include "calc/BillContext.h"
#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/ItemResourceCost.h"
#include "report/NumberToWords.h"
#include "report/ReportRunState.h"
#include "report/content/ColumnSteps.h"

using namespace colcontent;

namespace {

constexpr int kLineWordsTest = 601;
constexpr int kLineRateWords = 602;
constexpr int kLineResource = 610;
constexpr qint16 kWordsDecimals = 3;

QString Words(double amount) {
    return NumberToWords(amount, kWordsDecimals, QString(), QString());
}

// Units whose rate is not a price per unit: no rate in words.
bool RateInWordsRefused(const clsItem& item) {
    const QString units = item.Units().toString();
    const QString lower = units.toLower();
    return units == QStringView(u"\u00a3") || units == QLatin1String("%") || units == QLatin1String("$") ||
           lower == QLatin1String("sum") || lower == QLatin1String("npu");
}

// The page's total of a category and the cost added to it as both print, in whole pence.
double PlusCost(double total, double cost) {
    return (itemamount::Money::FromAmount(total) + itemamount::Money::FromAmount(cost)).Amount();
}

bool AddResourceCost(clsPage& page, int k, double cost) {
    switch (k) {
    case 1:
        return page.SetTotalRes1(PlusCost(page.TotalRes1(), cost));
    case 2:
        return page.SetTotalRes2(PlusCost(page.TotalRes2(), cost));
    case 3:
        return page.SetTotalRes3(PlusCost(page.TotalRes3(), cost));
    case 4:
        return page.SetTotalRes4(PlusCost(page.TotalRes4(), cost));
    default:
        return page.SetTotalRes5(PlusCost(page.TotalRes5(), cost));
    }
}

} // namespace

bool ReportRunState::PrintWordsContent(const QString& content, double x, int align) {
    const bool prices = Options().Dialog.Checked(QStringLiteral("chkIncludePrices"));
    if (content == QLatin1String("Value.Words")) {
        if (!HasUnits(CurrentItem)) return true;
        Out.SetFont(TemplateLevels, Out.DocHandle, ItemLevel());
        Out.WriteText(Out.DocHandle, x, Page.y, align,
                      Words(Amount(CurrentItem.MeasuredQuantity(), CurrentItem.RateVal())));
    } else if (content == QLatin1String("Rate.Words")) {
        StageText = QStringLiteral("In Rate.Words");
        const bool itemRates = Options().Dialog.Checked(QStringLiteral("chkItemRate"));
        if (!HasUnits(CurrentItem) || !prices || RateInWordsRefused(CurrentItem) ||
            IsEmptyValue(CurrentItem.ActualQuantity()) || (IsItemUnit(CurrentItem) && !itemRates))
            return true;
        if (const std::optional<double> rate = StepNumber(kLineRateWords, CurrentItem.Rate()))
            Out.WriteText(Out.DocHandle, x, Page.y, align, Words(*rate));
    } else if (content == QLatin1String("ExtCost.Words")) {
        StageText = QStringLiteral("In ExtCost.Words");
        if (!HasUnits(CurrentItem) || !prices || !NotZero(kLineWordsTest, CurrentItem.Rate())) return true;
        const itemamount::Money amount = MoneyAmount(CurrentItem.ActualQuantity(), CurrentItem.Rate());
        ItemExtension = amount.Amount();
        // The page totals print hundredths: the amount is added as they would print it.
        AddMoney(Totals.PageSum1, amount);
        if (amount.Counts())
            Out.WriteText(Out.DocHandle, x, Page.y, print::kAlignLeft, Words(amount.Amount()));
    } else {
        return false;
    }
    return true;
}

bool ReportRunState::PrintResourceContent(const QString& content, double x) {
    static const QStringList kResources = {"Resource1", "Resource2", "Resource3", "Resource4", "Resource5"};
    const int k = int(kResources.indexOf(content)) + 1;
    if (k == 0) return false;
    // The run's k-th category; with fewer categories the column stays empty.
    const QString category = ResourceNames[size_t(k)];
    if (category.isEmpty()) return true;
    BillContext* bill = CurrentBill();
    double cost = 0;
    const ResourceCostStatus status =
        ItemResourceCost(cost, category, ReportRecordset, bill ? bill->conData() : jet::ConnectionPtr());
    if (status == ResourceCostStatus::Failed) {
        // A cost that cannot be read prints and adds nothing; the reason is told once a run.
        if (!resourceFailureSaid_) {
            resourceFailureSaid_ = true;
            ColumnStepFailed(kLineResource, LastDbResult, LastErrorText);
        }
        return true;
    }
    LastDbResult = status == ResourceCostStatus::NoLines ? 1 : 0;
    if (status == ResourceCostStatus::NoLines) return true;
    Out.WriteText(Out.DocHandle, x, Page.y, print::kAlignRight,
                  vb::FormatNumber(cost, QStringLiteral("#.00")));
    if (CurrentPage) AddResourceCost(*CurrentPage, k, cost);
    return true;
}
