// The shared parts of the column contents, and how a failed step of a column is told.

#include "report/content/ColumnSteps.h"

#include "core/mdlGlobal.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"

namespace colcontent {

bool HasUnits(const clsItem& item) {
    return !item.Units().toString().isEmpty();
}

bool IsNpu(const clsItem& item) {
    return item.Units().toString().toLower() == QLatin1String("npu");
}

bool IsMeasuredUnit(const clsItem& item) {
    return item.Dims().toInt() != 0;
}

bool IsItemUnit(const clsItem& item) {
    const QString unit = item.Units().toString().toLower();
    return unit == QLatin1String("item") || unit == QLatin1String("itm");
}

QString TextField(const QString& value) {
    // A "~" inside the value is kept apart from the field's marks.
    return TextFileField(value.isEmpty() ? QStringLiteral(" ") : value);
}

void SetCellText(excel::Range cell, const QString& text) {
    cell.SetValue(text.isEmpty() ? QVariant() : QVariant("'" + text));
}

std::optional<double> ColumnNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0.0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return 0.0;
    double number = 0;
    if (vb::ParseStoredNumber(text, &number)) return number;
    int err = 0;
    number = vb::CDbl(text, &err);
    if (err == 0) return number;
    return std::nullopt;
}

bool IsEmptyValue(const QVariant& value) {
    return value.isNull() || !value.isValid() ||
           (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

QString StoredText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    if (value.typeId() == QMetaType::QString) return value.toString();
    return vb::CStr(value.toDouble());
}

QString FormattedValue(const QVariant& value, const QString& picture) {
    const std::optional<double> number = ColumnNumber(value);
    return number ? vb::FormatNumber(*number, picture) : StoredText(value);
}

QVariant CellValue(const QVariant& value) {
    if (IsEmptyValue(value)) return QVariant();
    const std::optional<double> number = ColumnNumber(value);
    return number ? QVariant(*number) : QVariant("'" + StoredText(value));
}

} // namespace colcontent

void ReportRunState::ColumnStepFailed(int line, int number, const QString& description) {
    ui::MsgBox("Error in line " + QString::number(line) + "-" + description, ui::vbOKOnly,
               QStringLiteral("Dunvary"));
    ReportError(number, description, QStringLiteral("CreateBQ"), QStringLiteral("frmReportPrint"), StageText,
                0);
}

std::optional<double> ReportRunState::StepNumber(int line, const QVariant& value) {
    const std::optional<double> number = colcontent::ColumnNumber(value);
    if (!number) ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    return number;
}

bool ReportRunState::NotZero(int line, const QVariant& value) {
    const std::optional<double> number = StepNumber(line, value);
    // A comparison that fails lets the steps it guards run.
    return !number || *number != 0;
}

std::optional<double> ReportRunState::StepProduct(int line, const QVariant& a, const QVariant& b) {
    const std::optional<double> x = colcontent::ColumnNumber(a);
    const std::optional<double> y = colcontent::ColumnNumber(b);
    if (x && y) return *x * *y;
    ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    return std::nullopt;
}
