#include "bill/BillEditRules.h"

#include "bill/BillOpen.h"
#include "bill/BillShared.h"
#include "bill/BillTransaction.h"
#include "calc/FigureHeld.h"
#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "calc/ResourceUtils.h"
#include "calc/mdlCodes.h"
#include "calc/mdlGlobal.h"
#include "core/InvalidValue.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Null or a text of no characters.
bool IsEmpty(const QVariant& v) {
    return Text(v).isEmpty();
}

bool IsItemUnit(const QString& unit) {
    const QString u = unit.toLower();
    return u == QLatin1String("item") || u == QLatin1String("itm");
}

// The row's field: the current row of cData as last written.
QVariant Field(BillEditRow& row, const QString& name) {
    const jet::RecordsetPtr cData = row.Bill().cData();
    if (!cData || !cData->IsOpen() || cData->Eof() || cData->Bof()) return {};
    return cData->Value(name);
}

qint32 ItemId(BillEditRow& row) {
    return Field(row, QStringLiteral("ItemID")).toInt();
}

bool HasCurrentRow(BillEditRow& row) {
    const jet::RecordsetPtr cData = row.Bill().cData();
    return cData && cData->IsOpen() && !cData->Eof() && !cData->Bof();
}

void RequeryNetTotal(BillEditRow& row) {
    const jet::RecordsetPtr& rs = row.Bill().Data().RsNetTotal;
    if (rs && rs->IsOpen()) rs->Requery();
}

// A quantity rounded by FormatQuantity as the text the Quantity column stores.
QString QuantityText(const QVariant& formatted) {
    if (formatted.typeId() == QMetaType::QString) return formatted.toString();
    return NumberText(formatted.toDouble());
}

QString Fixed(double value) {
    return vb::Format(value, QStringLiteral("Fixed"));
}

struct Statement {
    QString sql;
    QVariantList params;
};

// A write of the row that the file refused: said, and the steps after the edit are passed over. The row
// keeps its change.
bool Refused(BillEditRow& row, const jet::Error& why, bool kept = true) {
    row.Bill().Data().EditWriteRefused = true;
    SayEditNotSaved(row, why, kept);
    return false;
}

// Writes the row; false when the file refused it (said).
bool WriteOrSay(BillEditRow& row) {
    jet::Error why;
    return row.WriteRow(why) || Refused(row, why);
}

// A write that belongs with the row's, on the bill's connection inside its transaction: 0, or the error
// number with `why` set.
using TogetherWrite = std::function<int(const jet::ConnectionPtr&, jet::Error& why)>;

// The statements, `also` and the row's write as one transaction: when the file refuses any of it, none of it
// stays done, the refusal is said and the row keeps its change. True when all of it was written.
[[nodiscard]] bool WriteTogether(BillEditRow& row, const std::vector<Statement>& statements,
                                 const TogetherWrite& also = {}) {
    const jet::ConnectionPtr con = row.Bill().conData();
    const qint32 id = ItemId(row);
    jet::Error why;
    bool rowWritten = false;
    {
        jet::Transaction tx(con);
        int rc = Begun(tx, con);
        for (size_t i = 0; rc == 0 && i < statements.size(); ++i)
            rc = ExecStatement(con, statements[i].sql, statements[i].params);
        if (rc != 0) {
            why = {rc, LastErrorText};
        } else if (also && (rc = also(con, why)) != 0) {
            if (why.number == 0) why.number = rc;
        } else if (rowWritten = row.WriteRow(why); !rowWritten) {
            rc = why.number != 0 ? why.number : jet::kErrUnspecified;
        } else if ((rc = Commit(tx, con)) != 0) {
            why = {rc, LastErrorText};
        }
        if (rc == 0) return true;
    }
    // cData holds the row as it was written before the whole was undone: the item is read again.
    if (rowWritten) row.Bill().ResortBill(id, 0);
    return Refused(row, why, !rowWritten);
}

// The item's rate lines replaced by one "Plugged" line at `rate`, within the row's transaction.
TogetherWrite PluggedLine(BillEditRow& row, double rate) {
    return [rate, id = ItemId(row), label = Text(Field(row, QStringLiteral("Primary Code")))](
               const jet::ConnectionPtr& con, jet::Error& why) {
        CalcError err;
        const int rc = WritePluggedRate(con, rate, id, label, &err);
        if (rc != 0) why = {rc, err.description};
        return rc;
    };
}

// The statements that replace the item's dimension rows by one row of the Quantity cell (A, B, C 1,
// TimesIn and TimesInVal the quantity, OrderNo 1); none when the cell is no number.
std::vector<Statement> DimensionRowsOf(BillEditRow& row) {
    double quantity = 0;
    if (!StoredCellNumber(row.Cell(QStringLiteral("Quantity")), &quantity)) return {};
    const qint32 id = ItemId(row);
    return {{QStringLiteral("DELETE * from tblCalculations WHERE ItemID = ?"), {id}},
            {QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) "
                            "VALUES (?,1,1,1,?,?,1)"),
             {id, NumberText(quantity), quantity}}};
}

// The row written with its dimension rows replaced by its Quantity cell, as one. A refused write leaves the
// quantity to be committed again with its rows when the cursor moves on.
bool WriteWithDimensionRows(BillEditRow& row) {
    if (WriteTogether(row, DimensionRowsOf(row))) return true;
    row.Bill().Data().QuantityEditedItem = ItemId(row);
    return false;
}

bool AskYes(const QString& prompt, const QString& title = {}) {
    return ui::MsgBox(prompt, ui::vbQuestion + ui::vbYesNo, title) == ui::vbYes;
}

// Whether the item has a dimension row; true when that cannot be read, so that the question is asked.
bool HasDimensionRows(const jet::ConnectionPtr& con, qint32 id) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT TOP 1 DimID FROM tblCalculations WHERE ItemID = ?"), {id}, con,
                 true) != 0)
        return true;
    return !rs->Eof();
}

// Whether the item's calculations may be replaced: asked unless `suppress`, and only when it has any.
bool MayReplaceCalculations(BillEditRow& row, bool suppress) {
    return suppress || !HasDimensionRows(row.Bill().conData(), ItemId(row)) ||
           AskYes(QStringLiteral("Are you sure you want to delete the existing calculations"),
                  QStringLiteral("Delete Calculations"));
}

bool DimensionSheetShown() {
    return toolbar::ToolChecked(QStringLiteral("barProject"), QStringLiteral("dimensions"));
}

// ---- The rules; each returns true to refuse the edit ----

// Primary Code: the level from the code as typed, when that option is on; the code in upper case.
bool PrimaryCodeRule(BillEditRow& row, const QString& caption) {
    const QString typed = Text(row.Cell(caption));
    if (AutoLevelFromCodeSetting) {
        const int level = LevelFromCode(typed);
        double current = 0;
        if (!StoredCellNumber(row.Cell(QStringLiteral("Level")), &current) || current != level)
            row.SetCell(QStringLiteral("Level"), level);
    }
    row.SetCell(caption, vb::UCase(typed));
    return false;
}

bool DescriptionRule(BillEditRow& row, const QString& caption) {
    const QVariant typed = row.Cell(caption);
    if (typed.isNull()) return false;
    QString text = typed.toString();
    ApplyAutoCorrect(text);
    if (text != typed.toString()) row.SetCell(caption, text);
    return false;
}

// A rate typed that is no number: the item's cell named, and the rate it keeps.
void SayRateRefused(BillEditRow& row, const QString& caption, const QString& typed) {
    const QString code = Text(Field(row, QStringLiteral("Primary Code")));
    ui::MsgBox(InvalidValueText("the " + caption + " of " +
                                    (code.isEmpty() ? QStringLiteral("the item") : "item " + code),
                                typed, Text(Field(row, caption))),
               ui::vbCritical);
}

// Money no bill can total, at a figure typed into `caption`: the item named with what the cell keeps.
// True when it was so (said).
bool SaidPastMoney(BillEditRow& row, const QString& caption, double priced, double rate) {
    if (itemamount::FitsMoney(priced) && itemamount::FitsMoney(rate) &&
        itemamount::FitsMoney(itemamount::ItemAmount(priced, rate)))
        return false;
    const QString code = Text(Field(row, QStringLiteral("Primary Code")));
    const QString kept = Text(Field(row, caption));
    ui::MsgBox("The " + caption + " typed for " +
                   (code.isEmpty() ? QStringLiteral("the item") : "item " + code) +
                   " was not kept: the item would come to more money than a bill can hold (" +
                   itemamount::MoneyLimitText() + "). " +
                   (kept.isEmpty() ? QStringLiteral("It keeps none.") : "It keeps " + kept + "."),
               ui::vbExclamation);
    return true;
}

// The figure a double holds for a typed one, to the penny, when its pence are not the typed figure's
// (PenceHeldOtherwise), in the user's decimal separator.
std::optional<QString> HeldOtherwise(const QVariant& typed, double value) {
    if (typed.typeId() != QMetaType::QString) return std::nullopt;
    QString text = typed.toString().trimmed();
    text.remove(vb::ThousandsSeparator());
    text.replace(vb::DecimalSeparator(), u'.');
    std::optional<QString> held = itemamount::PenceHeldOtherwise(text, value);
    if (held) held->replace(u'.', vb::DecimalSeparator());
    return held;
}

// A typed figure a double cannot hold as typed: said, naming the item and what the cell keeps. True when
// it was so.
bool SaidNotHeld(BillEditRow& row, const QString& caption, double value) {
    const std::optional<QString> held = HeldOtherwise(row.Cell(caption), value);
    if (!held) return false;
    const QString code = Text(Field(row, QStringLiteral("Primary Code")));
    const QString kept = Text(Field(row, caption));
    ui::MsgBox(
        "The " + caption + " typed for " + (code.isEmpty() ? QStringLiteral("the item") : "item " + code) +
            ", " + vb::Trim(Text(row.Cell(caption))) +
            ", was not kept: it has more digits than the program holds to the penny, and would be "
            "kept as " +
            *held + ". " + (kept.isEmpty() ? QStringLiteral("It keeps none.") : "It keeps " + kept + "."),
        ui::vbExclamation);
    return true;
}

bool MeasuredQuantityRule(BillEditRow& row, const QString& caption) {
    const QVariant units = Field(row, QStringLiteral("Units"));
    if (IsEmpty(units) || itemamount::IsPercentUnit(Text(units))) return true;
    double quantity = 0;
    if (StoredCellNumber(Field(row, QStringLiteral("Quantity")), &quantity) && quantity != 0)
        row.SetCell(QStringLiteral("Percent"), TypedOf(row.Cell(caption)) / quantity * 100);
    return false;
}

bool NetRateRule(BillEditRow& row, const QString& caption) {
    double rate = 0;
    if (!TypedNumber(row.Cell(caption), &rate)) {
        SayRateRefused(row, caption, Text(row.Cell(caption)));
        row.SetCell(caption, QString());
        return true;
    }
    double actual = 0;
    StoredCellNumber(Field(row, QStringLiteral("Actual Quantity")), &actual);
    if (SaidPastMoney(row, caption, actual, rate) || SaidNotHeld(row, caption, rate)) {
        row.SetCell(caption, QString());
        return true;
    }
    const qint32 id = ItemId(row);
    const jet::ConnectionPtr con = row.Bill().conData();
    LastDbResult = OpenRecordset(
        RsTemp1, con, QStringLiteral("SELECT * FROM tblRates WHERE BillID = ") + QString::number(id), true);
    if (LastDbResult != 0) {
        // Unread, the build-up could be overwritten without the question: the edit is refused.
        const QString code = Text(Field(row, QStringLiteral("Primary Code")));
        ui::MsgBox("The rate typed for " + (code.isEmpty() ? QStringLiteral("the item") : "item " + code) +
                       " was not kept: its rate lines could not be read from the bill " + row.Bill().ID() +
                       ": " + WriteFailureReason({LastDbResult, LastErrorText}),
                   ui::vbCritical);
        return true;
    }
    if (RsTemp1->RecordCount() > 0 &&
        !Text(RsTemp1->Value(QStringLiteral("Description"))).contains(QLatin1String("Plugged")) &&
        !AskYes(QStringLiteral("This rate has already been resourced - do you want to overwrite")))
        return true;
    // The rate is written with its plugged line once the grid has taken the cell.
    row.SetCell(caption, Fixed(rate));
    return false;
}

// Net Total: refused for a heading (outside a cost plan); the rate it gives is written once the grid has
// taken the cell.
bool NetTotalRule(BillEditRow& row, const QString& caption) {
    const QVariant units = Field(row, QStringLiteral("Units"));
    if (units.isNull() || (!CostPlanOn && vb::Trim(Text(units)).isEmpty())) return true;
    if (!TypedNumber(row.Cell(caption))) return false;
    const QString quantityCaption = QStringLiteral("Quantity");
    if (!StoredCellNumber(row.Cell(quantityCaption)) && CostPlanOn)
        row.SetCell(quantityCaption, QStringLiteral("1"));
    return false;
}

bool PercentRule(BillEditRow& row, const QString& caption) {
    const QVariant units = Field(row, QStringLiteral("Units"));
    if (IsEmpty(units) || itemamount::IsPercentUnit(Text(units))) return true;
    double quantity = 0;
    if (StoredCellNumber(Field(row, QStringLiteral("Quantity")), &quantity))
        row.SetCell(QStringLiteral("Measured Quantity"),
                    NumberText(quantity * (TypedOf(row.Cell(caption)) / 100)));
    return false;
}

bool ValueRule(BillEditRow& row, const QString& caption) {
    if (IsEmpty(Field(row, QStringLiteral("Units")))) return true;
    double actual = 0, rate = 0;
    if (StoredCellNumber(Field(row, QStringLiteral("Actual Quantity")), &actual) &&
        StoredCellNumber(Field(row, QStringLiteral("NetRateVal")), &rate) && actual * rate != 0)
        row.SetCell(QStringLiteral("Measured Quantity"),
                    Fixed(actual * TypedOf(row.Cell(caption)) / (actual * rate)));
    return false;
}

// The refusal of a quantity that is no number ("12 m"): which item keeps which quantity, and that the unit
// is the item's own, not typed with it.
void SayQuantityRefused(BillEditRow& row, const QString& typed) {
    const QString code = Text(Field(row, QStringLiteral("Primary Code")));
    const QString item = code.isEmpty() ? QStringLiteral("The item") : QStringLiteral("Item ") + code;
    const QString kept = Text(Field(row, QStringLiteral("Quantity")));
    const QString units = vb::Trim(Text(Field(row, QStringLiteral("Units"))));
    ui::MsgBox(
        InvalidValueLeftText(
            {}, typed,
            item + (kept.isEmpty() ? QStringLiteral(" keeps no quantity") : " keeps its quantity " + kept) +
                ". Type the number alone: the unit (" + units + ") is the item's own.",
            QStringLiteral("is not a number"),
            QStringLiteral("Invalid value entered - Items must have a quantity")),
        ui::vbExclamation);
}

bool QuantityRule(BillEditRow& row, const QString& caption) {
    if (IsEmpty(Field(row, QStringLiteral("Units")))) return true;
    if (!TypedNumber(row.Cell(caption))) {
        SayQuantityRefused(row, Text(row.Cell(caption)));
        return true;
    }
    const QString units = Text(row.Cell(QStringLiteral("Units")));
    if (IsItemUnit(units) && TypedOf(row.Cell(caption)) != 1) {
        row.SetCell(caption, QStringLiteral("1"));
        ui::MsgBox(QStringLiteral("Item values must have a quantity of 1"), ui::vbInformation);
    }
    const double quantity = TypedOf(row.Cell(caption));
    double rate = 0;
    StoredCellNumber(Field(row, QStringLiteral("NetRateVal")), &rate);
    if (SaidPastMoney(row, caption, itemamount::PricedQuantity(quantity, units), rate) ||
        SaidNotHeld(row, caption, quantity))
        return true;
    row.SetCell(caption, QuantityText(FormatQuantity(quantity, units)));
    // Keeping the calculations keeps the quantity they total: the typed one is undone, and nothing is left
    // for the cursor's move to commit.
    if (!MayReplaceCalculations(row, false)) return true;
    const QString actualCaption = QStringLiteral("Actual Quantity");
    row.SetCell(actualCaption, NumberText(itemamount::PricedQuantity(quantity, units)));
    double actual = 0;
    if (StoredCellNumber(Field(row, actualCaption), &actual))
        row.SetCell(QStringLiteral("Net Total"),
                    itemamount::ItemAmount(actual, StoredCellOf(row.Cell(QStringLiteral("Net Rate")))));
    double gross = 0;
    if (!StoredCellNumber(Field(row, QStringLiteral("Gross Rate")), &gross)) {
        row.SetCell(QStringLiteral("Gross Total"), 0.0);
        row.SetCell(QStringLiteral("Gross Rate"), QStringLiteral("0"));
    } else {
        row.SetCell(QStringLiteral("Gross Total"), gross * StoredCellOf(row.Cell(actualCaption)));
    }
    if (WriteWithDimensionRows(row)) RequeryNetTotal(row);
    return false;
}

bool UnitsRule(BillEditRow& row, const QString& caption) {
    const QString typed = Text(row.Cell(caption));
    const QString quantityCaption = QStringLiteral("Quantity");
    if (IsItemUnit(typed)) {
        const QVariant quantityBefore = row.Cell(quantityCaption);
        if (!StoredCellNumber(row.Cell(quantityCaption))) row.SetCell(quantityCaption, QStringLiteral("0"));
        if (StoredCellOf(row.Cell(quantityCaption)) != 1) {
            row.SetCell(quantityCaption, QStringLiteral("1"));
            // An item's quantity is 1: keeping the calculations keeps the unit and the quantity as they were.
            if (!MayReplaceCalculations(row, false)) {
                row.SetCell(quantityCaption, quantityBefore);
                return true;
            }
            if (!WriteWithDimensionRows(row)) return false;
            row.SetCell(QStringLiteral("Net Total"),
                        itemamount::ItemAmount(StoredCellOf(Field(row, quantityCaption)),
                                               StoredCellOf(row.Cell(QStringLiteral("Net Rate")))));
            RequeryNetTotal(row);
        }
    }
    if (vb::Trim(typed).isEmpty()) {
        if (!AskYes(QStringLiteral("Are you sure you want to delete calcs and rates for this item?")))
            return true;
        const qint32 id = ItemId(row);
        for (const char* cell : {"Quantity", "Net Rate", "Net Total", "Units"})
            row.SetCell(QString::fromLatin1(cell), QVariant());
        if (!WriteTogether(
                row, {{QStringLiteral("DELETE * from tblCalculations WHERE ItemID = ?"), {id}},
                      {QStringLiteral("DELETE * from tblRates WHERE BillID = ?"), {id}},
                      {QStringLiteral("UPDATE tblMainData SET [Gross Rate]=NULL WHERE ItemID = ?"), {id}},
                      {QStringLiteral("UPDATE tblMainData SET NetRateVal=0 WHERE ItemID = ?"), {id}}}))
            return false;
        row.MeasuredItemCopied() = false;
    }
    return false;
}

// Level: the stored field is a whole number from 0 to 5, so any other text is refused.
bool LevelRule(BillEditRow& row, const QString& caption) {
    double level = -1;
    return !TypedNumber(row.Cell(caption), &level) || level != std::floor(level) || level < 0 || level > 5;
}

// ---- After an accepted edit ----

void AfterMeasuredQuantity(BillEditRow& row, const QVariant& typed) {
    double measured = 0;
    if (!TypedNumber(typed, &measured)) return;
    double actual = 0, rate = 0;
    if (StoredCellNumber(row.Cell(QStringLiteral("Actual Quantity")), &actual) && actual != 0)
        row.SetCell(QStringLiteral("Percent"), measured / actual * 100);
    if (StoredCellNumber(row.Cell(QStringLiteral("Net Rate")), &rate))
        row.SetCell(QStringLiteral("Value"), measured * rate);
}

void AfterPercent(BillEditRow& row, const QVariant& typed) {
    const QString measuredCaption = QStringLiteral("Measured Quantity");
    double actual = 0;
    if (TypedNumber(typed) && StoredCellNumber(row.Cell(QStringLiteral("Actual Quantity")), &actual)) {
        row.SetCell(measuredCaption, NumberText(TypedOf(typed) / 100 * actual));
        if (!WriteOrSay(row)) return;
    }
    double rate = 0;
    if (StoredCellNumber(row.Cell(QStringLiteral("Net Rate")), &rate))
        row.SetCell(QStringLiteral("Value"), StoredCellOf(row.Cell(measuredCaption)) * rate);
}

void AfterPrimaryCode(BillEditRow& row, const QVariant& typed) {
    double level = -1;
    if (!StoredCellNumber(row.Cell(QStringLiteral("Level")), &level) || level < 0 || level > 6) return;
    row.BillCodes()[static_cast<size_t>(level)] = Text(typed);
}

void AfterValue(BillEditRow& row, const QVariant& typed) {
    if (!WriteOrSay(row)) return;
    RequeryNetTotal(row);
    double rate = 0;
    if (TypedNumber(typed) && StoredCellNumber(row.Cell(QStringLiteral("NetRateVal")), &rate) && rate != 0)
        row.SetCell(QStringLiteral("Measured Quantity"), Fixed(TypedOf(typed) / rate));
}

void AfterQuantity(BillEditRow& row) {
    double quantity = 0;
    if (!StoredCellNumber(row.Cell(QStringLiteral("Quantity")), &quantity)) return;
    row.SetCell(QStringLiteral("Actual Quantity"),
                NumberText(itemamount::PricedQuantity(quantity, Text(row.Cell(QStringLiteral("Units"))))));
}

// A rate edit the file refused, kept by the row: it is written again, whole, when the cursor moves on.
bool KeepRefusedRateEdit(BillEditRow& row, const QString& caption) {
    BillData& d = row.Bill().Data();
    d.RefusedRateItem = ItemId(row);
    d.RefusedRateColumn = caption;
    return false;
}

// The Net Rate cell's rate written with everything that follows it, as one: NetRateVal, the Gross Rate (an
// item's takes the rate: the plugged line carries no profit; a heading has none), the rate lines replaced by
// one plugged line, and the Net Total at the actual quantity. False when the file refused it (said).
bool WriteNetRate(BillEditRow& row, double rate) {
    const qint32 id = ItemId(row);
    std::vector<Statement> statements = {
        {QStringLiteral("UPDATE tblMainData SET NetRateVal = ? WHERE ItemID=?"), {rate, id}}};
    if (IsEmpty(Field(row, QStringLiteral("Units")))) {
        statements.push_back(
            {QStringLiteral("UPDATE tblMainData SET [Gross Rate] = NULL WHERE ItemID=?"), {id}});
    } else {
        statements.push_back({QStringLiteral("UPDATE tblMainData SET [Gross Rate] = ? WHERE ItemID=?"),
                              {NumberText(rate), id}});
        row.SetCell(QStringLiteral("Gross Rate"), NumberText(rate));
    }
    double actual = 0;
    if (StoredCellNumber(row.Cell(QStringLiteral("Actual Quantity")), &actual))
        row.SetCell(QStringLiteral("Net Total"), itemamount::ItemAmount(actual, rate));
    return WriteTogether(row, statements, PluggedLine(row, rate)) ||
           KeepRefusedRateEdit(row, QStringLiteral("Net Rate"));
}

// False when the rate is no number (the cell is emptied and the edit ends there), or when the file refused
// it (said).
bool AfterNetRate(BillEditRow& row, const QVariant& typed) {
    double rate = 0;
    if (!TypedNumber(typed, &rate)) {
        SayRateRefused(row, QStringLiteral("Net Rate"), Text(typed));
        row.SetCell(QStringLiteral("Net Rate"), QString());
        return false;
    }
    return WriteNetRate(row, rate);
}

void AfterNetRate2(BillEditRow& row) {
    double rate = 0, actual = 0;
    if (TypedNumber(row.Cell(QStringLiteral("Net Rate2")), &rate) &&
        StoredCellNumber(row.Cell(QStringLiteral("Actual Quantity")), &actual))
        row.SetCell(QStringLiteral("Net Total2"), itemamount::ItemAmount(actual, rate));
    WriteOrSay(row);
}

// The rate a typed Net Total gives at the item's priced quantity (a hundredth of it in "%"), and that
// quantity; false when it gives none (no number, a quantity of 0 or none).
bool RateOfTotal(BillEditRow& row, double* rate, double* priced) {
    double total = 0, quantity = 0;
    if (!TypedNumber(row.Cell(QStringLiteral("Net Total")), &total) ||
        !StoredCellNumber(row.Cell(QStringLiteral("Quantity")), &quantity) || quantity == 0)
        return false;
    *priced = itemamount::PricedQuantity(quantity, vb::Trim(Text(row.Cell(QStringLiteral("Units")))));
    *rate = total / *priced;
    return std::isfinite(*rate);
}

// The typed Net Total written with the rate it gives, as one: Net Rate, NetRateVal and Gross Rate the rate
// (the plugged line carries no profit), the Actual Quantity the priced quantity, so that the amount is the
// total typed, and the rate lines replaced by one plugged line. A total that gives no rate writes no rate, so
// none of an earlier edit lingers. `resort`: the bill is read again in order. False when the file refused it
// (said).
bool WriteNetTotal(BillEditRow& row, bool resort) {
    double rate = 0, priced = 0;
    const bool rated = RateOfTotal(row, &rate, &priced);
    if (Field(row, QStringLiteral("Quantity")).isNull())
        row.SetCell(QStringLiteral("Quantity"), QStringLiteral("1"));
    if (rated) {
        const QString actual = NumberText(priced);
        const qint32 id = ItemId(row);
        row.SetCell(QStringLiteral("Actual Quantity"), actual);
        if (!WriteTogether(row,
                           {{QStringLiteral("UPDATE tblMainData SET [Net Rate] = ?, NetRateVal = ?, "
                                            "[Gross Rate] = ?, [Actual Quantity] = ? WHERE ItemID=?"),
                             {NumberText(rate), rate, NumberText(rate), actual, id}}},
                           PluggedLine(row, rate)))
            return KeepRefusedRateEdit(row, QStringLiteral("Net Total"));
    } else if (!WriteOrSay(row)) {
        return false;
    }
    RequeryNetTotal(row);
    if (resort) row.Bill().ResortBill(0, 0);
    row.Bill().UpdateStatusBar();
    return true;
}

void AfterUnits(BillEditRow& row, const QVariant& typed) {
    const QVariant quantity = row.Cell(QStringLiteral("Quantity"));
    const QString actualCaption = QStringLiteral("Actual Quantity");
    if (!itemamount::IsPercentUnit(Text(typed))) {
        row.SetCell(actualCaption, quantity);
    } else if (quantity.isNull()) {
        row.SetCell(actualCaption, QVariant());
    } else if (double q = 0; StoredCellNumber(quantity, &q)) {
        row.SetCell(actualCaption, NumberText(itemamount::PricedQuantity(q, Text(typed))));
    }
    if (vb::Trim(Text(typed)).isEmpty() && WriteOrSay(row)) RequeryNetTotal(row);
}

// A typed extra rate is stored as its text column keeps numbers (the Net Rate rule stores its rate fixed).
void StoreTypedRate(BillEditRow& row, const QString& caption, const QVariant& typed) {
    static const QStringList rates = {"Net Rate2", "Net Rate3"};
    if (!rates.contains(caption)) return;
    if (const QVariant stored = TypedAsStored(typed); stored != typed) row.SetCell(caption, stored);
}

} // namespace

bool StoredCellNumber(const QVariant& value, double* number) {
    double n = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        n = value.toDouble();
        ok = true;
        break;
    default:
        if (value.isNull() || !value.canConvert<QString>()) return false;
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return false;
        // Stored by a machine of any locale (its decimal separator reads as one), or grouped.
        const std::optional<double> stored = vb::ReadStoredNumber(text);
        ok = stored.has_value();
        n = stored.value_or(0);
    }
    if (ok && number) *number = n;
    return ok;
}

double StoredCellOf(const QVariant& value) {
    double n = 0;
    return StoredCellNumber(value, &n) ? n : 0;
}

bool TypedNumber(const QVariant& value, double* number) {
    if (value.typeId() != QMetaType::QString) return StoredCellNumber(value, number);
    const std::optional<double> n = vb::ReadTypedNumber(value.toString());
    if (n && number) *number = *n;
    return n.has_value();
}

double TypedOf(const QVariant& value) {
    double n = 0;
    return TypedNumber(value, &n) ? n : 0;
}

QVariant TypedAsStored(const QVariant& typed) {
    if (typed.typeId() != QMetaType::QString) return typed;
    const QString stored = vb::TypedNumberAsStored(typed.toString());
    return stored == typed.toString() ? typed : QVariant(stored);
}

QString NumberText(double value) {
    // Never an exponent: the evaluator and other readers split "1E-05" at its sign.
    return vb::PlainDecimal(value).replace(QLatin1Char('.'), vb::DecimalSeparator());
}

namespace {

// A rate edit the file refused and the row still holds (not undone by Esc), written again as a whole. False
// when the file refused it again (said; kept for the next try).
bool WriteRefusedRateEdit(BillEditRow& row) {
    BillData& d = row.Bill().Data();
    const qint32 item = std::exchange(d.RefusedRateItem, 0);
    const QString caption = std::exchange(d.RefusedRateColumn, QString());
    // Esc drops it (DropHeldEdit); a row whose change is gone otherwise (read again) holds nothing to write.
    if (item == 0 || item != ItemId(row) || !row.RowChanged()) return true;
    // The bill is not read again here: the cursor is on its way to another row.
    if (caption == QLatin1String("Net Total")) return WriteNetTotal(row, false);
    double rate = 0;
    return !TypedNumber(row.Cell(caption), &rate) || WriteNetRate(row, rate);
}

} // namespace

bool CheckEditedCell(BillEditRow& row, const QString& caption) {
    row.Bill().Data().EditWriteRefused = false;
    if (!HasCurrentRow(row)) return true;
    // A rate edit the file refused goes first, whole: a rule that writes the row itself would otherwise carry
    // its text without its rate line. Refused again (said), this edit waits with it. A new rate replaces it.
    if (caption != QLatin1String("Net Rate") && caption != QLatin1String("Net Total") &&
        !WriteRefusedRateEdit(row))
        return true;
    using Rule = bool (*)(BillEditRow&, const QString&);
    static const struct {
        const char* caption;
        Rule rule;
    } rules[] = {{"Primary Code", PrimaryCodeRule},
                 {"Description", DescriptionRule},
                 {"Measured Quantity", MeasuredQuantityRule},
                 {"Net Rate", NetRateRule},
                 {"Net Total", NetTotalRule},
                 {"Percent", PercentRule},
                 {"Value", ValueRule},
                 {"Quantity", QuantityRule},
                 {"Units", UnitsRule}};
    // Columns that take any text; classification values are not checked against their lists.
    static const QStringList asTyped = {"Net Rate2", "Net Rate3",      "CostPlanRef", "Element", "Location",
                                        "Group",     "Secondary Code", "Comments",    "Trade",   "Supplier",
                                        "Type",      "Plot",           "Page",        "Bill",    "UserCode"};
    for (const auto& r : rules)
        if (caption == QLatin1String(r.caption)) return r.rule(row, caption);
    if (caption == QLatin1String("Level")) return LevelRule(row, caption);
    if (asTyped.contains(caption)) return false;
    return true; // every other column is read-only
}

namespace {

// The values that follow the accepted cell of column `caption`; false when the edit ends there.
bool AfterColumn(BillEditRow& row, const QString& caption) {
    const QVariant typed = row.Cell(caption);
    StoreTypedRate(row, caption, typed);
    if (caption == QLatin1String("Measured Quantity")) {
        AfterMeasuredQuantity(row, typed);
    } else if (caption == QLatin1String("Percent")) {
        AfterPercent(row, typed);
    } else if (caption == QLatin1String("Primary Code")) {
        AfterPrimaryCode(row, typed);
    } else if (caption == QLatin1String("Value")) {
        AfterValue(row, typed);
    } else if (caption == QLatin1String("Quantity")) {
        AfterQuantity(row);
        row.Bill().Data().QuantityEditedItem = ItemId(row);
    } else if (caption == QLatin1String("Net Rate")) {
        return AfterNetRate(row, typed);
    } else if (caption == QLatin1String("Net Rate2")) {
        AfterNetRate2(row);
    } else if (caption == QLatin1String("Net Total")) {
        WriteNetTotal(row, true);
    } else if (caption == QLatin1String("Units")) {
        AfterUnits(row, typed);
    }
    return true;
}

} // namespace

bool AfterEditedCell(BillEditRow& row, int colIndex) {
    // A refused write keeps the row as typed: nothing more is written and the grid is not read again. The
    // message took the keyboard: the grid takes it back, for the user to go on or press Esc.
    bool& refused = row.Bill().Data().EditWriteRefused;
    const auto keep = [&] {
        refused = false;
        row.TakeFocus();
        return false;
    };
    if (refused) return keep();
    const QString caption = row.Caption(colIndex);
    // A rate edit the file refused goes with the row before this edit writes it; a new rate replaces it.
    if (caption == QLatin1String("Net Rate") || caption == QLatin1String("Net Total"))
        row.Bill().Data().RefusedRateItem = 0;
    else if (!WriteRefusedRateEdit(row))
        return keep();
    const bool goOn = AfterColumn(row, caption);
    if (refused) return keep();
    if (!goOn) return true;
    BillOpenHost& bill = row.Bill();
    bill.PumpEvents();
    if (!WriteOrSay(row)) return keep();
    row.Refresh();
    row.SetCurrentColumn(colIndex);
    bill.PumpEvents();
    row.TakeFocus();
    return true;
}

void AfterRowWritten(BillEditRow& row) {
    BillOpenHost& bill = row.Bill();
    if (bill.Data().blnBusy) return;
    RequeryNetTotal(row);
    bill.PumpEvents();
    bill.UpdateStatusBar();
}

bool WriteHeldEdit(BillEditRow& row) {
    return !HasCurrentRow(row) || WriteRefusedRateEdit(row);
}

bool WriteHeldEditWhole(BillEditRow& row, bool rowChanged, QString* why) {
    jet::Error refusal;
    BillData& d = row.Bill().Data();
    bool written = false;
    {
        const QScopedValueRollback quiet(d.QuietRefusal, &refusal);
        // A typed quantity goes with the dimension rows it replaces, as the cursor's move writes it.
        written = WriteHeldEdit(row) && WriteHeldQuantity(row) && (!rowChanged || row.WriteRow(refusal));
    }
    if (!written && why)
        *why = "the bill " + row.Bill().ID() + " could not be written: " + WriteFailureReason(refusal);
    return written;
}

bool HoldsRefusedRate(BillEditRow& row) {
    const BillData& d = row.Bill().Data();
    // Esc forgets it (DropHeldEdit); a row whose change is gone otherwise (read again) holds nothing.
    return d.RefusedRateItem != 0 && HasCurrentRow(row) && d.RefusedRateItem == ItemId(row) &&
           row.RowChanged();
}

void DropHeldEdit(BillEditRow& row) {
    BillData& d = row.Bill().Data();
    d.RefusedRateItem = 0;
    d.RefusedRateColumn.clear();
    d.EditWriteRefused = false;
    if (!HasCurrentRow(row) || d.QuantityEditedItem == ItemId(row)) d.QuantityEditedItem = 0;
}

QString HeldEditName(BillEditRow& row) {
    const QString code = HasCurrentRow(row) ? Text(Field(row, QStringLiteral("Primary Code"))) : QString();
    return code.isEmpty() ? QStringLiteral("The change to the item") : "The change to item " + code;
}

bool BeforeCellMoves(BillEditRow& row) {
    if (!HasCurrentRow(row)) return true;
    if (!WriteRefusedRateEdit(row)) return false;
    const QString units = Text(row.Cell(QStringLiteral("Units")));
    if (DimensionSheetShown() && !units.isEmpty()) row.WriteBackDimensionSheet();
    return WriteHeldQuantity(row);
}

bool WriteHeldQuantity(BillEditRow& row) {
    // A row the cursor only passes through keeps its quantity and rows, whatever places its unit has now.
    const qint32 edited = std::exchange(row.Bill().Data().QuantityEditedItem, 0);
    if (edited == 0 || edited != ItemId(row)) return true;
    // The Quantity cell, not the stored field: a pasted quantity is in the cell until the row is written.
    // A stored quantity was written with its rows: it stays.
    const QString quantityCaption = QStringLiteral("Quantity");
    if (Text(row.Cell(quantityCaption)) == Text(Field(row, quantityCaption))) return true;
    const double total = GetDimTotal(row.Bill().conData(), ItemId(row));
    // Rows that could not be read (another program holds the bill) are not known to agree: the quantity is
    // written with them, or refused, said and kept, never forgotten to be written alone later.
    const bool unread = LastDbResult != 0;
    const QString units = Text(row.Cell(QStringLiteral("Units")));
    double quantity = 0;
    if (units.isEmpty() || !StoredCellNumber(row.Cell(quantityCaption), &quantity)) return true;
    return (!unread && std::abs(FormattedQuantityNumber(FormatQuantity(total, units)) - quantity) <= 0.001) ||
           CommitQuantity(row);
}

bool CommitQuantity(BillEditRow& row) {
    const QString quantityCaption = QStringLiteral("Quantity");
    double quantity = 0;
    if (!StoredCellNumber(row.Cell(quantityCaption), &quantity)) return true;
    const QString units = Text(row.Cell(QStringLiteral("Units")));
    row.SetCell(quantityCaption, QuantityText(FormatQuantity(quantity, units)));
    // The money is the actual quantity times the rate: it follows the committed quantity as a typed one's
    // does.
    AfterQuantity(row);
    const double priced = itemamount::PricedQuantity(quantity, units);
    double rate = 0;
    const QVariant amount = StoredCellNumber(Field(row, QStringLiteral("NetRateVal")), &rate)
                                ? QVariant(itemamount::ItemAmount(priced, rate))
                                : QVariant();
    row.SetCell(QStringLiteral("Net Total"), amount);
    double gross = 0;
    if (StoredCellNumber(Field(row, QStringLiteral("Gross Rate")), &gross)) {
        row.SetCell(QStringLiteral("Gross Total"), gross * priced);
    } else {
        row.SetCell(QStringLiteral("Gross Total"), 0.0);
        row.SetCell(QStringLiteral("Gross Rate"), QStringLiteral("0"));
    }
    if (!WriteWithDimensionRows(row)) return false;
    row.SetCell(QStringLiteral("Net Total"), amount);
    RequeryNetTotal(row);
    return true;
}

void SayEditNotSaved(BillEditRow& row, const jet::Error& why, bool kept) {
    const QString code = Text(Field(row, QStringLiteral("Primary Code")));
    const QString item = code.isEmpty() ? QStringLiteral("the item") : QStringLiteral("item ") + code;
    if (jet::Error* quiet = row.Bill().Data().QuietRefusal) {
        *quiet = why;
        return;
    }
    if (row.Bill().SettlingEdit()) return;
    ui::MsgBox(ChangeNotSavedText("the change to " + item, "the bill " + row.Bill().ID(), why, kept),
               ui::vbExclamation, kTitle);
}
