// Constant values and steel factors put into the dimension rows.
#include "measure/Constants.h"

#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/MeasureShared.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

namespace {

// A typed constant: a number as the user meant it, small enough for a dimension.
std::optional<double> ConstantNumber(const QString& text) {
    const std::optional<QVariant> n = DimensionNumber(text);
    if (!n || n->isNull()) return std::nullopt;
    return n->toDouble();
}

// Runs one statement for each set of values, all in one transaction: 0 or the error number.
int UpdateRows(const jet::ConnectionPtr& con, const QString& sql, const QList<QVariantList>& rows) {
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return tx.BeginResult();
    for (const QVariantList& params : rows)
        if (const int rc = con->Execute(sql, params); rc != 0) return rc;
    return tx.Commit();
}

} // namespace

ConstantResult AddConstant(DimensionSheet& sheet, const QString& field, const QString& valueText) {
    const bool known = field == QLatin1String("TimesIn") || field == QLatin1String("A") ||
                       field == QLatin1String("B") || field == QLatin1String("C");
    const std::optional<double> value = ConstantNumber(valueText);
    if (!known || !value) {
        // Nothing is written: every row keeps its values.
        ui::MsgBox(InvalidValueLeftText("the constant " + field, valueText,
                                        QStringLiteral("Nothing was written; the rows keep their values.")),
                   ui::vbCritical);
        return ConstantResult::Refused;
    }
    // Asked only when there is a row to start from, so that a Yes is always carried out.
    if (!sheet.ToCommandRow()) {
        ui::MsgBox(QStringLiteral("There is no current dimension row, so nothing was added. Press Cancel, "
                                  "choose the row to start from and add the constant again."),
                   ui::vbExclamation);
        return ConstantResult::Refused;
    }
    if (ui::MsgBox(valueText + QStringLiteral(" will be added to ") + field +
                       QStringLiteral(" below the current row. OK?"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return ConstantResult::Declined;
    const jet::RecordsetPtr rows = sheet.cCalcs;
    const QVariant current = rows->Value(QStringLiteral("DimID"));
    const bool timesIn = field == QLatin1String("TimesIn");
    QList<QVariantList> params;
    // A clone starts at the first row: the walk skips to the current one.
    for (jet::RecordsetPtr walk = rows->Clone(); !walk->Eof(); walk->MoveNext()) {
        if (params.isEmpty() && walk->Value(QStringLiteral("DimID")) != current) continue;
        const QVariant dimId = walk->Value(QStringLiteral("DimID"));
        params << (timesIn ? QVariantList{TimesInAsStored(valueText), *value, dimId}
                           : QVariantList{*value, dimId});
    }
    const QString sql =
        timesIn ? QStringLiteral("UPDATE tblCalculations SET TimesIn = ?, TimesInVal = ? WHERE DimID = ?")
                : QStringLiteral("UPDATE tblCalculations SET [") + field +
                      QStringLiteral("] = ? WHERE DimID = ?");
    const jet::ConnectionPtr con = rows->ActiveConnection();
    if (UpdateRows(con, sql, params) != 0) ShowErrBox(con->LastError());
    rows->Requery();
    rows->MoveFirst();
    rows->FindValue(QStringLiteral("DimID"), current);
    // The rows shown again with the item's total; the rows are marked changed.
    sheet.UpdateColumn(kDimNotes);
    sheet.RedrawSheet();
    return ConstantResult::Written;
}

QString SteelTimesIn(double factor) {
    return vb::PlainDecimal(vb::Round(factor, 3));
}

bool SteelAndOn(DimensionSheet& sheet, double factor, const QVariant& description) {
    const jet::RecordsetPtr rows = sheet.cCalcs;
    if (!OnRow(rows)) return false;
    const QString timesIn = SteelTimesIn(factor);
    rows->SetValue(QStringLiteral("TimesIn"), timesIn);
    rows->SetValue(QStringLiteral("TimesInVal"), vb::Round(factor, 3));
    rows->SetValue(QStringLiteral("Notes1"), description);
    if (rows->Update() != 0) {
        ShowErrBox(rows->LastError());
        rows->CancelUpdate();
        return false;
    }
    sheet.UpdateColumn(kDimNotes);
    return true;
}
