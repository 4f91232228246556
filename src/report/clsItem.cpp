#include "report/clsItem.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "report/FieldPositions.h"
#include "report/LevelRows.h"
#include "report/ReportPrinter.h"

#include <optional>

namespace {

// The fields a record reads, in the order of the names below.
enum DataField {
    kRowFieldLevel,
    kRowFieldUnits,
    kRowFieldComments,
    kRowFieldCostPlanRef,
    kRowFieldDescription,
    kRowFieldLocation,
    kRowFieldBill,
    kRowFieldNetRate,
    kRowFieldNetRate2,
    kRowFieldNetRate3,
    kRowFieldNetRateVal,
    kRowFieldGrossRate,
    kRowFieldQuantity,
    kRowFieldMeasuredQuantity,
    kRowFieldActualQuantity,
    kRowFieldPrimaryCode,
    kRowFieldSecondaryCode
};
enum LevelField { kBold, kItalics, kUnderline, kFontname, kFontsize, kCaps, kIndent };

FieldPositions& DataFields() {
    static FieldPositions f({"Level", "Units", "Comments", "CostPlanRef", "Description", "Location", "Bill",
                             "Net Rate", "Net Rate2", "Net Rate3", "NetRateVal", "Gross Rate", "Quantity",
                             "Measured Quantity", "Actual Quantity", "Primary Code", "Secondary Code"});
    return f;
}

FieldPositions& LevelFields() {
    static FieldPositions f({"Bold", "Italics", "Underline", "Fontname", "Fontsize", "Caps", "Indent"});
    return f;
}

// The fields of one row: a field is nothing when the recordset has no such field or no current row, and the
// step that reads it is then skipped and the record keeps what it held.
class Row {
public:
    Row(const jet::RecordsetPtr& rs, FieldPositions& fields) : rs_(rs), fields_(fields) {
        onRow_ = fields.Use(rs) && !rs->Bof() && !rs->Eof();
    }
    std::optional<QVariant> operator[](int which) const {
        const int index = onRow_ ? fields_.At(which) : -1;
        if (index < 0) return std::nullopt;
        return rs_->Value(index);
    }
    // Reads the field into `target`; false, with `target` kept, when there is no such field.
    bool Read(int which, QVariant& target) const {
        const int index = onRow_ ? fields_.At(which) : -1;
        if (index < 0) return false;
        target = rs_->Value(index);
        return true;
    }
    // Reads the field into `target` (Null as 0); false, with `target` kept, when there is no such field.
    bool ReadOrZero(int which, QVariant& target) const {
        const int index = onRow_ ? fields_.At(which) : -1;
        if (index < 0) return false;
        target = rs_->Value(index);
        if (target.isNull()) target = QVariant(0);
        return true;
    }

private:
    const jet::RecordsetPtr& rs_;
    const FieldPositions& fields_;
    bool onRow_ = false;
};

using vb::IsTrue;

qint16 AsFlag(bool value) {
    return value ? -1 : 0;
}

// Trims blanks off a text; Null stays Null. A text read with no blank at either end is taken as it is.
QVariant TrimValue(QVariant&& value) {
    if (value.isNull()) return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.isEmpty() || (text.front() != u' ' && text.back() != u' ')) return std::move(value);
    }
    return QVariant(vb::Trim(value.toString()));
}

// The bill's reference: the text before the first "~"; "01" for Null or blank.
QString BillReference(const QVariant& bill) {
    QString text = NullToDefault(bill, QStringLiteral("01")).toString();
    if (vb::Trim(text).isEmpty()) text = QStringLiteral("01");
    const qsizetype tilde = text.indexOf(u'~');
    return tilde >= 0 ? text.left(tilde) : text;
}

} // namespace

struct clsItem::DataRow : Row {
    using Row::Row;
};

// The fields of a Levels row (Bold, Italics, Underline, Fontname, Fontsize, Caps, Indent) as a record takes
// them; a field the table does not have (or a Levels table with no current row) gives nothing, and the
// record keeps what it held.
struct clsItem::LevelStyle {
    qint16 style = 0; // bold 1 + italic 2 + underline 4; a missing flag counts as not set
    bool bold = false, italic = false, underline = false;
    bool hasUnderline = false;
    std::optional<QString> fontName;
    std::optional<QVariant> fontSize;
    // A Caps setting that cannot be read leaves the guarded change to run, as a failed test does there.
    bool upperCase = true;
    std::optional<QVariant> indent;

    explicit LevelStyle(const Row& row) {
        const auto flag = [&](int which) {
            const std::optional<QVariant> v = row[which];
            return v && IsTrue(*v);
        };
        bold = flag(kBold);
        italic = flag(kItalics);
        underline = flag(kUnderline);
        style = qint16((bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
        hasUnderline = row[kUnderline].has_value();
        if (const auto name = row[kFontname])
            fontName =
                name->isNull() || name->toString().isEmpty() ? QStringLiteral("Arial") : name->toString();
        fontSize = row[kFontsize];
        const std::optional<QVariant> caps = row[kCaps];
        upperCase = !caps || IsTrue(*caps);
        if (auto v = row[kIndent]) indent = v->isNull() ? QVariant(0) : std::move(*v);
    }
};

const clsItem::LevelStyle& clsItem::MoveToLevel(const jet::RecordsetPtr& cLevels, const QVariant& level) {
    static LevelRows<std::optional<LevelStyle>> rows;
    static std::optional<LevelStyle> unkept;
    std::optional<LevelStyle>* kept = rows.MoveTo(cLevels, level);
    if (!kept) kept = &unkept;
    if (!*kept || kept == &unkept) kept->emplace(Row(cLevels, LevelFields()));
    return **kept;
}

namespace {

// A unit's text as a record keeps it: trimmed, Null as empty.
QString UnitText(const QVariant& units) {
    return vb::Trim(units.isNull() ? QString() : units.toString());
}

QVariant ItemLevelOfUnit(const QVariant& level, const QString& unit) {
    const bool measured = !unit.isEmpty() && unit.compare(QLatin1String("npu"), Qt::CaseInsensitive) != 0;
    if (measured && !(!level.isNull() && level.toDouble() == 5)) return 4;
    return level;
}

} // namespace

QVariant ReportItemLevel(const QVariant& level, const QVariant& units) {
    return ItemLevelOfUnit(level, UnitText(units));
}

bool clsItem::SetProperties(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    if (!cData || !cData->IsOpen() || cData->Bof() || cData->Eof()) return false;
    const DataRow data(cData, DataFields());
    // The unit is read once: the level is worked out from it, and the record keeps it.
    std::optional<QString> unit;
    if (const std::optional<QVariant> units = data[kRowFieldUnits]) unit = UnitText(*units);
    const QVariant level =
        ItemLevelOfUnit(data[kRowFieldLevel].value_or(QVariant()), unit.value_or(QString()));
    const LevelStyle& style = MoveToLevel(cLevels, level);
    ReadLevelStyle(style);
    level_ = level;
    ReadRow(data, style, unit);
    filledFrom_ = FilledFrom{};
    filledFrom_.data = cData;
    filledFrom_.levels = cLevels;
    filledFrom_.row = cData->GetBookmark();
    filledFrom_.count = cData->RecordCount();
    if (const jet::RecordsetPtr& units = UnitsRecordset; units && units->IsOpen()) {
        filledFrom_.units = units;
        filledFrom_.unitRow = units->GetBookmark();
        filledFrom_.unitCount = units->RecordCount();
    }
    return true;
}

bool clsItem::ReturnToUnit() const {
    const jet::RecordsetPtr& units = UnitsRecordset;
    if (filledFrom_.unitRow < 0 || !units || !units->IsOpen() || filledFrom_.units.lock() != units ||
        units->RecordCount() != filledFrom_.unitCount)
        return false;
    return units->SetBookmark(filledFrom_.unitRow);
}

bool clsItem::Refill(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    const bool sameRow = cData && cData->IsOpen() && !cData->Bof() && !cData->Eof() && filledFrom_.row >= 0 &&
                         filledFrom_.data.lock() == cData && filledFrom_.levels.lock() == cLevels &&
                         filledFrom_.row == cData->GetBookmark() && filledFrom_.count == cData->RecordCount();
    if (!sameRow) return SetProperties(cData, cLevels);
    // What filling moves besides the record: the Levels row and the units table's row.
    MoveToLevel(cLevels, level_);
    // The units table is not changed during a run: the row found when filling is the row found again, and
    // Dims_ what it gave then. A unit not found is looked for again, which leaves the table at its end.
    if (!ReturnToUnit()) Dims_ = UnitDims(Units_.toString());
    return true;
}

void clsItem::ReadLevelStyle(const LevelStyle& style) {
    FontStyle_ = style.style;
    FontBold_ = AsFlag(style.bold);
    FontItalic_ = AsFlag(style.italic);
    if (style.fontName) FontName_ = *style.fontName;
    if (style.fontSize) FontSize_ = *style.fontSize;
    if (style.hasUnderline) FontUnderline_ = AsFlag(style.underline);
}

void clsItem::ReadRow(const DataRow& data, const LevelStyle& style, const std::optional<QString>& unit) {
    // One value at a time, read into the one place rather than a new one for each field.
    QVariant v;
    if (data.Read(kRowFieldComments, v)) Comments_ = TrimValue(std::move(v));
    if (data.Read(kRowFieldCostPlanRef, v)) CostPlanRef_ = TrimValue(std::move(v));
    if (data.Read(kRowFieldDescription, v)) Description_ = TrimValue(std::move(v));
    if (style.upperCase && !Description_.isNull()) Description_ = vb::UCase(Description_.toString());
    MakeShownDescription();

    if (data.Read(kRowFieldLocation, Location_) && Location_.isNull()) Location_ = QVariant(QString());
    if (data.Read(kRowFieldBill, v)) Bill_ = BillReference(v);
    if (unit) Units_ = *unit;

    // Read for every row: each value goes straight into its field.
    data.ReadOrZero(kRowFieldNetRate, Rate_);
    data.ReadOrZero(kRowFieldNetRate2, Rate2_);
    data.ReadOrZero(kRowFieldNetRate3, Rate3_);
    data.Read(kRowFieldNetRateVal, RateVal_);
    data.ReadOrZero(kRowFieldGrossRate, GrossRate_);
    data.ReadOrZero(kRowFieldQuantity, Quantity_);
    data.ReadOrZero(kRowFieldMeasuredQuantity, MeasuredQuantity_);
    data.ReadOrZero(kRowFieldActualQuantity, ActualQuantity_);

    Printer().Font(0, FontStyle_, float(FontSize_.toDouble()), 0, FontName_);

    if (style.indent) Indent_ = *style.indent;
    if (data.Read(kRowFieldPrimaryCode, v) && !v.isNull()) PrimaryCode_ = std::move(v);
    if (data.Read(kRowFieldSecondaryCode, v) && !v.isNull()) Secondary_code_ = v.toString();
    Dims_ = UnitDims(Units_.toString());
}

qint16 clsItem::UnitDims(const QString& unit) {
    const jet::RecordsetPtr& units = UnitsRecordset;
    if (!units || !units->IsOpen()) return GetUnitDims(unit);
    UnitsMet& met = unitsMet_;
    if (!met.table.Same(units)) met.found.clear();
    for (const auto& [spelled, found] : met.found)
        if (spelled == unit && units->SetBookmark(found.row)) return found.dims;
    const qint16 dims = GetUnitDims(unit);
    // A unit not found leaves the table past its end: it is looked for again, as it was.
    constexpr size_t kMostKept = 64;
    if (!units->Bof() && !units->Eof() && met.found.size() < kMostKept)
        met.found.emplace_back(unit, UnitFound{units->GetBookmark(), dims});
    return dims;
}

void clsItem::MakeShownDescription() {
    if (Description_.isNull()) {
        shownDescription_ = QVariant();
        return;
    }
    // Description_ is kept trimmed (and upper-casing adds no blank): only its line ends are left to go, and
    // most descriptions have none, so the stored one is shared.
    const QString text = Description_.toString();
    qsizetype kept = text.size();
    if (kept > 3) {
        while (kept > 0 && text[kept - 1].unicode() <= 13)
            --kept;
    }
    if (kept == text.size())
        shownDescription_ = Description_.typeId() == QMetaType::QString ? Description_ : QVariant(text);
    else
        shownDescription_ = text.left(kept);
}
