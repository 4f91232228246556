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
#include "report/ReportShared.h"

#include <algorithm>
#include <bit>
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
    // The field's position in the recordset; -1 when there is no such field or no current row.
    int Index(int which) const { return onRow_ ? fields_.At(which) : -1; }
    std::optional<QVariant> operator[](int which) const {
        const int index = Index(which);
        if (index < 0) return std::nullopt;
        return rs_->Value(index);
    }
    QVariant Value(int index) const { return rs_->Value(index); }
    // The UTF-8 bytes of the field when it holds a text as fetched; a null view otherwise.
    QByteArrayView Text(int index) const { return rs_->Utf8(index); }

private:
    const jet::RecordsetPtr& rs_;
    const FieldPositions& fields_;
    bool onRow_ = false;
};

// ---- Reading a field into the place that keeps it ----
// Most fields of a row are the previous row's over again, or a short text of the same kind: a field read
// where its place held a text is read as bytes first, and a text the place already holds (or can be written
// into) makes no new string. Each place ends up holding what it would hold had the field's value been made.

const QString* HeldText(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

// Whether the UTF-8 `bytes` are the text `s`, told only for a text of ASCII characters: false for any other.
bool SameAscii(QByteArrayView bytes, const QString& s) {
    if (bytes.isEmpty() || bytes.size() != s.size()) return false;
    const QChar* chars = s.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c >= 0x80 || chars[i].unicode() != c) return false;
    }
    return true;
}

// Makes `s` the text of the UTF-8 `bytes` as a recordset makes it, written in the room `s` has when no one
// shares it.
void WriteText(QString& s, QByteArrayView bytes) {
    if (!bytes.isEmpty() && s.isDetached() && s.capacity() >= bytes.size() && reportshared::IsAscii(bytes)) {
        s.resize(bytes.size());
        QChar* out = s.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = QChar(uchar(bytes[i]));
        return;
    }
    s = QString::fromUtf8(bytes.data(), bytes.size());
}

void PutText(QString& s, QByteArrayView bytes) {
    if (!SameAscii(bytes, s)) WriteText(s, bytes);
}

void PutText(QVariant& target, QByteArrayView bytes) {
    if (const QString* held = HeldText(target)) {
        if (!SameAscii(bytes, *held)) WriteText(*static_cast<QString*>(target.data()), bytes);
        return;
    }
    target = QString::fromUtf8(bytes.data(), bytes.size());
}

// The field's text bytes when `target` holds a text that is not empty: a null view when it does not (a field
// read as Null is not asked twice), or when the field holds no text.
QByteArrayView TextIfText(const Row& row, int index, const QVariant& target) {
    const QString* held = HeldText(target);
    return held && !held->isEmpty() ? row.Text(index) : QByteArrayView();
}

// target = value, left alone when it holds the very number already (a template's sizes and indents are the
// same row after row).
void KeepNumber(QVariant& target, const QVariant& value) {
    const int type = value.typeId();
    if (type == target.typeId() &&
        ((type == QMetaType::Double &&
          std::bit_cast<quint64>(*static_cast<const double*>(value.constData())) ==
              std::bit_cast<quint64>(*static_cast<const double*>(target.constData()))) ||
         (type == QMetaType::Int &&
          *static_cast<const int*>(value.constData()) == *static_cast<const int*>(target.constData()))))
        return;
    target = value;
}

bool HoldsZero(const QVariant& v) {
    return v.typeId() == QMetaType::Int && *static_cast<const int*>(v.constData()) == 0;
}

// target = the value of the field at `index`, read as its bytes where `target` holds a text; a Null value is
// left to `onNull(target, value)`.
template <class OnNull> void ReadInto(const Row& row, int index, QVariant& target, OnNull&& onNull) {
    if (const QByteArrayView text = TextIfText(row, index, target); !text.isNull())
        return PutText(target, text);
    QVariant v = row.Value(index);
    if (!v.isNull())
        target = std::move(v);
    else
        onNull(target, std::move(v));
}

// target = the field's value; `target` is kept when there is no such field.
void ReadValue(const Row& row, int which, QVariant& target) {
    if (const int index = row.Index(which); index >= 0)
        ReadInto(row, index, target, [](QVariant& t, QVariant&& null) { t = std::move(null); });
}

// The same, Null read as int 0.
void ReadOrZero(const Row& row, int which, QVariant& target) {
    if (const int index = row.Index(which); index >= 0)
        ReadInto(row, index, target, [](QVariant& t, QVariant&&) {
            if (!HoldsZero(t)) t = QVariant(0);
        });
}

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

// Puts the field's text into `target` where `target` holds a text and the field a text with no blank at
// either end, which trimming leaves as it is; false, with nothing read, for any other.
bool PutUntrimmedText(const Row& row, int index, QVariant& target) {
    const QByteArrayView text = TextIfText(row, index, target);
    if (text.isEmpty() || text.front() == ' ' || text.back() == ' ') return false;
    PutText(target, text);
    return true;
}

// target = the field's value as TrimValue leaves it; `target` is kept when there is no such field.
void ReadTrimmed(const Row& row, int which, QVariant& target) {
    const int index = row.Index(which);
    if (index < 0 || PutUntrimmedText(row, index, target)) return;
    QVariant v = row.Value(index);
    if (!v.isNull())
        target = TrimValue(std::move(v));
    else if (target.isValid())
        target = QVariant();
}

// The bill's reference: the text before the first "~"; "01" for Null or blank.
QString BillReference(const QVariant& bill) {
    static const QString kNone = QStringLiteral("01");
    if (bill.isNull()) return kNone;
    if (const QString* text = HeldText(bill)) {
        const qsizetype tilde = text->indexOf(u'~');
        if (tilde < 0 && std::any_of(text->cbegin(), text->cend(), [](QChar c) { return c != u' '; }))
            return *text;
    }
    QString text = bill.toString();
    if (vb::Trim(text).isEmpty()) text = kNone;
    const qsizetype tilde = text.indexOf(u'~');
    return tilde >= 0 ? text.left(tilde) : text;
}

// A unit's text as a record keeps it: trimmed, Null as empty.
QString UnitText(const QVariant& units) {
    return vb::Trim(units.isNull() ? QString() : units.toString());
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

bool IsLevel5(const QVariant& level) {
    if (level.typeId() == QMetaType::Int) return *static_cast<const int*>(level.constData()) == 5;
    return !level.isNull() && level.toDouble() == 5;
}

QVariant ItemLevelOfUnit(QVariant level, const QString& unit) {
    const bool measured =
        !unit.isEmpty() && (unit.size() != 3 || unit.compare(QLatin1String("npu"), Qt::CaseInsensitive) != 0);
    if (measured && !IsLevel5(level)) return 4;
    return level;
}

// units = the field's unit as kept (UnitText); false, with `units` kept, when there is no such field.
bool ReadUnit(const Row& row, QVariant& units) {
    const int index = row.Index(kRowFieldUnits);
    if (index < 0) return false;
    if (!PutUntrimmedText(row, index, units)) units = UnitText(row.Value(index));
    return true;
}

} // namespace

QVariant ReportItemLevel(const QVariant& level, const QVariant& units) {
    return ItemLevelOfUnit(level, UnitText(units));
}

bool clsItem::SetProperties(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    if (!cData || !cData->IsOpen() || cData->Bof() || cData->Eof()) return false;
    const DataRow data(cData, DataFields());
    // The unit is read first: the level is worked out from it.
    const bool hasUnits = ReadUnit(data, Units_);
    const QString* unit = hasUnits ? HeldText(Units_) : nullptr;
    const int levelAt = data.Index(kRowFieldLevel);
    static const QString kNoUnit;
    level_ = ItemLevelOfUnit(levelAt < 0 ? QVariant() : data.Value(levelAt), unit ? *unit : kNoUnit);
    const LevelStyle& style = MoveToLevel(cLevels, level_);
    ReadLevelStyle(style);
    ReadRow(data, style);
    KeepFilledFrom(cData, cLevels);
    return true;
}

namespace {

// ptr = rs, left alone when it is that recordset already.
void PointAt(std::weak_ptr<jet::Recordset>& ptr, const jet::RecordsetPtr& rs) {
    if (ptr.owner_before(rs) || rs.owner_before(ptr)) ptr = rs;
}

} // namespace

void clsItem::KeepFilledFrom(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels) {
    PointAt(filledFrom_.data, cData);
    PointAt(filledFrom_.levels, cLevels);
    filledFrom_.row = cData->GetBookmark();
    filledFrom_.count = cData->RecordCount();
    if (const jet::RecordsetPtr& units = UnitsRecordset; units && units->IsOpen()) {
        PointAt(filledFrom_.units, units);
        filledFrom_.unitRow = units->GetBookmark();
        filledFrom_.unitCount = units->RecordCount();
    } else {
        filledFrom_.units.reset();
        filledFrom_.unitRow = -1;
        filledFrom_.unitCount = -1;
    }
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
    if (style.fontName && !FontName_.isSharedWith(*style.fontName)) FontName_ = *style.fontName;
    if (style.fontSize) KeepNumber(FontSize_, *style.fontSize);
    if (style.hasUnderline) FontUnderline_ = AsFlag(style.underline);
}

void clsItem::ReadRow(const DataRow& data, const LevelStyle& style) {
    ReadTrimmed(data, kRowFieldComments, Comments_);
    ReadTrimmed(data, kRowFieldCostPlanRef, CostPlanRef_);
    ReadTrimmed(data, kRowFieldDescription, Description_);
    if (style.upperCase && !Description_.isNull()) Description_ = vb::UCase(Description_.toString());
    MakeShownDescription();

    ReadLocation(data);
    if (const int index = data.Index(kRowFieldBill); index >= 0) Bill_ = BillReference(data.Value(index));

    ReadOrZero(data, kRowFieldNetRate, Rate_);
    ReadOrZero(data, kRowFieldNetRate2, Rate2_);
    ReadOrZero(data, kRowFieldNetRate3, Rate3_);
    ReadValue(data, kRowFieldNetRateVal, RateVal_);
    ReadOrZero(data, kRowFieldGrossRate, GrossRate_);
    ReadOrZero(data, kRowFieldQuantity, Quantity_);
    ReadOrZero(data, kRowFieldMeasuredQuantity, MeasuredQuantity_);
    ReadOrZero(data, kRowFieldActualQuantity, ActualQuantity_);

    Printer().Font(0, FontStyle_, float(FontSize_.toDouble()), 0, FontName_);

    if (style.indent) KeepNumber(Indent_, *style.indent);
    ReadCodes(data);
    if (const QString* unit = HeldText(Units_))
        Dims_ = UnitDims(*unit);
    else
        Dims_ = UnitDims(Units_.toString());
}

void clsItem::ReadLocation(const DataRow& data) {
    const int index = data.Index(kRowFieldLocation);
    if (index < 0) return;
    // Null is kept as an empty text.
    ReadInto(data, index, Location_, [](QVariant& t, QVariant&&) {
        if (const QString* held = HeldText(t); !held || !held->isNull()) t = QVariant(QString());
    });
}

// A Null code keeps the code of the row before.
void clsItem::ReadCodes(const DataRow& data) {
    if (const int index = data.Index(kRowFieldPrimaryCode); index >= 0) {
        ReadInto(data, index, PrimaryCode_, [](QVariant&, QVariant&&) {});
    }
    if (const int index = data.Index(kRowFieldSecondaryCode); index >= 0) {
        if (const QByteArrayView text = Secondary_code_.isEmpty() ? QByteArrayView() : data.Text(index);
            !text.isNull()) {
            PutText(Secondary_code_, text);
        } else if (const QVariant v = data.Value(index); !v.isNull()) {
            Secondary_code_ = v.toString();
        }
    }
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
    const QString* held = HeldText(Description_);
    const QString text = held ? QString() : Description_.toString();
    const QString& shown = held ? *held : text;
    qsizetype kept = shown.size();
    if (kept > 3) {
        while (kept > 0 && shown[kept - 1].unicode() <= 13)
            --kept;
    }
    if (kept == shown.size())
        shownDescription_ = held ? Description_ : QVariant(shown);
    else
        shownDescription_ = shown.left(kept);
}
