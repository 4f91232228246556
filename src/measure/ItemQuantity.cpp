// The quantity write-back of a measured item.
#include "measure/ItemQuantity.h"

#include "calc/ItemAmount.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

ItemQuantityTexts QuantityTexts(const QVariant& total, const QString& units) {
    if (total.isNull()) return {QStringLiteral("0"), QStringLiteral("0")};
    // FormatQuantity answers with either a text or a number. A text is kept exactly as it comes,
    // and a number becomes text through CStr.
    const QVariant q = FormatQuantity(total.toDouble(), units);
    ItemQuantityTexts t;
    t.Quantity = q.typeId() == QMetaType::QString ? q.toString() : vb::CStr(q.toDouble());
    t.ActualQuantity = t.Quantity;
    // The percent figure is worked out from the formatted quantity, not from the raw total, so the
    // two stored texts agree after rounding.
    if (itemamount::IsPercentUnit(units))
        t.ActualQuantity = vb::CStr(itemamount::PricedQuantity(FormattedQuantityNumber(q), units));
    return t;
}

namespace {

// The words for a total that would pass what money holds at the item's rate; empty when it fits (or the item
// cannot be read, which the write then reports).
QString PastMoneyRefusal(const jet::ConnectionPtr& con, qint32 itemId, const QVariant& total,
                         const ItemQuantityTexts& texts, const QString& units) {
    // The check uses the number of the text that would be stored, so it judges the figure the
    // write puts in the table.
    const double priced = itemamount::StoredNumber(texts.ActualQuantity);
    jet::RecordsetPtr item = jet::Recordset::Create();
    if (item->Open(QStringLiteral("SELECT [Primary Code], Quantity, NetRateVal FROM tblMainData "
                                  "WHERE ItemID = ?"),
                   {itemId}, con, true) != 0 ||
        item->Eof())
        return {};
    const double rate = itemamount::StoredNumber(item->Value(2));
    // Each figure must fit on its own as well as the amount: a quantity too large for money is
    // refused even where the rate is 0. The unrounded total is tested beside the rounded one, and
    // a Null total counts as 0.
    if (itemamount::FitsMoney(itemamount::PricedQuantity(total.toDouble(), units)) &&
        itemamount::FitsMoney(priced) && itemamount::FitsMoney(rate) &&
        itemamount::FitsMoney(itemamount::ItemAmount(priced, rate)))
        return {};
    const QString code = vb::Trim(item->Value(0).toString());
    const QString kept = vb::Trim(item->Value(1).toString());
    return "The quantity its dimensions total for " +
           (code.isEmpty() ? QStringLiteral("the item") : "item " + code) +
           " was not kept: the item would come to more money than a bill can hold (" +
           itemamount::MoneyLimitText() + "). " +
           (kept.isEmpty() ? QStringLiteral("It keeps none.") : "It keeps " + kept + ".");
}

// The statement has already run when this is entered, as its result is an argument, so LastError
// still belongs to it.
jet::Error Written(const jet::ConnectionPtr& con, int rc) {
    return rc == 0 ? jet::Error{} : jet::Error{rc, con->LastError().description};
}

} // namespace

jet::Error WriteItemQuantity(const jet::ConnectionPtr& con, qint32 itemId, const QVariant& total,
                             const QString& units, const std::optional<QString>& description) {
    // The texts are made once, for both the check and the write.
    const ItemQuantityTexts t = QuantityTexts(total, units);
    if (const QString refusal = PastMoneyRefusal(con, itemId, total, t, units); !refusal.isEmpty())
        return {kErrPastMoney, refusal};
    // Without a description the stored one stays untouched; an empty description that is given
    // replaces it.
    if (description)
        return Written(
            con,
            con->Execute(
                QStringLiteral("UPDATE tblMainData SET Description = ?, Quantity = ?, [Actual Quantity] = ? "
                               "WHERE ItemID = ?"),
                {*description, t.Quantity, t.ActualQuantity, itemId}));
    return Written(
        con, con->Execute(QStringLiteral(
                              "UPDATE tblMainData SET Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?"),
                          {t.Quantity, t.ActualQuantity, itemId}));
}

// The number alone chooses the box, so callers must hand on number and description together.
void SayQuantityNotWritten(const jet::Error& error) {
    if (error.number == kErrPastMoney)
        ui::MsgBox(error.description, ui::vbExclamation);
    else
        ShowErrBox(error);
}
