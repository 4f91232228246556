#include "report/clsItem.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "platform/print/PrintEngine.h"
#include "platform/vb/Vb.h"

#include <optional>

namespace {

// The field of the current row, or nothing when the recordset has no such field or no current row: the step
// that reads it is then skipped and the record keeps what it held.
std::optional<QVariant> Field(const jet::RecordsetPtr& rs, const char* name) {
    if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) return std::nullopt;
    const int index = rs->FieldIndex(QString::fromLatin1(name));
    if (index < 0) return std::nullopt;
    return rs->Value(index);
}

// A yes/no field read as the older engine's True; Null is not true.
bool IsTrue(const QVariant& value) {
    if (value.isNull()) return false;
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return value.toDouble() != 0;
}

// A missing flag column counts as not set.
bool FlagOf(const jet::RecordsetPtr& rs, const char* name) {
    const std::optional<QVariant> v = Field(rs, name);
    return v && IsTrue(*v);
}

qint16 AsFlag(bool value) {
    return value ? -1 : 0;
}

// Trims blanks off a text; Null stays Null.
QVariant TrimValue(const QVariant& value) {
    return value.isNull() ? QVariant() : QVariant(vb::Trim(value.toString()));
}

// The bill's reference: the text before the first "~"; "01" for Null or blank.
QString BillReference(const QVariant& bill) {
    QString text = NullToDefault(bill, QStringLiteral("01")).toString();
    if (vb::Trim(text).isEmpty()) text = QStringLiteral("01");
    const qsizetype tilde = text.indexOf(u'~');
    return tilde >= 0 ? text.left(tilde) : text;
}

void MoveToLevel(const jet::RecordsetPtr& cLevels, const QVariant& level) {
    if (!cLevels || !cLevels->IsOpen() || cLevels->RecordCount() == 0) return;
    cLevels->MoveFirst();
    if (level.isNull() || !cLevels->FindValue(QStringLiteral("Level"), level)) cLevels->MoveLast();
}

} // namespace

QVariant ReportItemLevel(const QVariant& level, const QVariant& units) {
    const QString unit = vb::Trim(units.isNull() ? QString() : units.toString());
    const bool measured = !unit.isEmpty() && unit.toLower() != QLatin1String("npu");
    if (measured && !(!level.isNull() && level.toDouble() == 5)) return 4;
    return level;
}

bool clsItem::SetProperties(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    if (!cData || !cData->IsOpen() || cData->Bof() || cData->Eof()) return false;
    const QVariant level = ReportItemLevel(Field(cData, "Level").value_or(QVariant()),
                                           Field(cData, "Units").value_or(QVariant()));
    MoveToLevel(cLevels, level);
    ReadLevelStyle(cLevels);
    level_ = level;
    ReadRow(cData, cLevels);
    return true;
}

void clsItem::ReadLevelStyle(const jet::RecordsetPtr& cLevels) {
    const bool bold = FlagOf(cLevels, "Bold");
    const bool italic = FlagOf(cLevels, "Italics");
    const bool underline = FlagOf(cLevels, "Underline");
    FontStyle_ = qint16((bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
    FontBold_ = AsFlag(bold);
    FontItalic_ = AsFlag(italic);

    if (const auto name = Field(cLevels, "Fontname"))
        FontName_ = name->isNull() || name->toString().isEmpty() ? QStringLiteral("Arial") : name->toString();
    if (const auto size = Field(cLevels, "Fontsize")) FontSize_ = *size;
    if (const auto v = Field(cLevels, "Underline")) FontUnderline_ = AsFlag(IsTrue(*v));
    if (const auto v = Field(cLevels, "Italics")) FontItalic_ = AsFlag(IsTrue(*v));
}

void clsItem::ReadRow(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    if (const auto v = Field(cData, "Comments")) Comments_ = TrimValue(*v);
    if (const auto v = Field(cData, "CostPlanRef")) CostPlanRef_ = TrimValue(*v);
    if (const auto v = Field(cData, "Description")) Description_ = TrimValue(*v);
    // A Caps setting that cannot be read leaves the guarded change to run, as a failed test does there.
    const std::optional<QVariant> caps = Field(cLevels, "Caps");
    if ((!caps || IsTrue(*caps)) && !Description_.isNull()) Description_ = vb::UCase(Description_.toString());

    if (const auto v = Field(cData, "Location")) Location_ = NullToDefault(*v, QString());
    if (const auto v = Field(cData, "Bill")) Bill_ = BillReference(*v);
    if (const auto v = Field(cData, "Units")) Units_ = vb::Trim(NullToDefault(*v, QString()).toString());

    const auto zeroDefault = [&](QVariant& target, const char* name) {
        if (const auto v = Field(cData, name)) target = NullToDefault(*v, 0);
    };
    zeroDefault(Rate_, "Net Rate");
    zeroDefault(Rate2_, "Net Rate2");
    zeroDefault(Rate3_, "Net Rate3");
    if (const auto v = Field(cData, "NetRateVal")) RateVal_ = *v;
    zeroDefault(GrossRate_, "Gross Rate");
    zeroDefault(Quantity_, "Quantity");
    zeroDefault(MeasuredQuantity_, "Measured Quantity");
    zeroDefault(ActualQuantity_, "Actual Quantity");

    dpFont(0, FontStyle_, float(FontSize_.toDouble()), 0, FontName_);

    if (const auto v = Field(cLevels, "Indent")) Indent_ = NullToDefault(*v, 0);
    if (const auto v = Field(cData, "Primary Code"); v && !v->isNull()) PrimaryCode_ = *v;
    if (const auto v = Field(cData, "Secondary Code"); v && !v->isNull()) Secondary_code_ = v->toString();
    Dims_ = GetUnitDims(Units_.toString());
}

QVariant clsItem::Description() const {
    if (Description_.isNull()) return {};
    QString text = vb::Trim(Description_.toString());
    if (text.size() > 3) {
        while (!text.isEmpty() && text.back().unicode() <= 13)
            text.chop(1);
    }
    return text;
}
