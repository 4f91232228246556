// The shared parts of the column contents, and how a failed step of a column is told.

#include "report/content/ColumnSteps.h"

#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "platform/excel/Workbook.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/PageEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace colcontent {

const RowOptions& RowOptionsOf(const ReportOptions& dialog, RowOptionsKept& kept) {
    const std::pair<quint64, quint64> revision = dialog.Revision();
    if (!kept.read || kept.revision != revision)
        kept = {revision,
                true,
                {dialog.Checked(QStringLiteral("chkIncludePrices")),
                 dialog.Checked(QStringLiteral("chkItemRate")),
                 dialog.Text(QStringLiteral("txtSectionText"))}};
    return kept.options;
}

QString TextField(const QString& value) {
    // A "~" inside the value is kept apart from the field's marks.
    return TextFileField(value.isEmpty() ? QStringLiteral(" ") : value);
}

QString TextFieldOfText(const QString& value) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && kFormulaStarts.contains(value.front())) return TextField(u'\'' + value);
    return TextField(value);
}

void SetCellText(excel::Range cell, const QString& text) {
    cell.SetValue(text.isEmpty() ? QVariant() : QVariant(u'\'' + text));
}

namespace {

bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Blank throughout: a text that begins with no blank is not (most are told so by that alone).
bool IsBlank(QStringView text) {
    return text.isEmpty() || (text.front().isSpace() && text.trimmed().isEmpty());
}

ColumnReading ReadColumnNumber(const QString& text) {
    if (IsBlank(text)) return {0.0, true};
    double number = 0;
    if (vb::ParseStoredNumber(text, &number)) return {number, true};
    return {vb::ReadStoredNumber(text), false};
}

} // namespace

std::optional<double> ReadTexts::Of(const QString& text) {
    // A kept copy that shares the text's characters is the same text, told without comparing them: a row's
    // columns read the row's own values again.
    for (const Read& r : read_)
        if (r.text.constData() == text.constData() && r.kept && r.text.size() == text.size() &&
            r.reading.anySeparators)
            return r.reading.number;
    const QChar decimal = vb::DecimalSeparator(), group = vb::ThousandsSeparator();
    if (decimal != decimal_ || group != group_) {
        for (Read& r : read_)
            if (!r.reading.anySeparators) r = {};
        decimal_ = decimal;
        group_ = group;
    }
    for (const Read& r : read_) {
        if (!r.kept || r.text.size() != text.size()) continue;
        if (r.text.constData() == text.constData()) return r.reading.number;
        // Another text of the same characters reads alike; it is kept too, to be told by its place next.
        if (QStringView(r.text) == QStringView(text)) return Keep(text, r.reading);
    }
    return Keep(text, ReadColumnNumber(text));
}

std::optional<double> ReadTexts::Keep(const QString& text, ColumnReading reading) {
    read_[next_] = {text, reading, true};
    next_ = (next_ + 1) % read_.size();
    return reading.number;
}

namespace {

// A value read straight from the row, or its text for `read` to read.
template <class ReadText> std::optional<double> ColumnNumberOf(const QVariant& value, ReadText read) {
    // The numbers a row holds are read straight from it (a Null one holds 0, as it reads).
    if (const std::optional<double> held = reportshared::HeldNumber(value)) return held;
    if (value.typeId() != QMetaType::QString) {
        if (value.isNull() || !value.isValid()) return 0.0;
        return value.toDouble();
    }
    const QString& text = *static_cast<const QString*>(value.constData());
    if (text.isNull()) return 0.0;
    return read(text);
}

} // namespace

std::optional<double> ColumnNumber(const QVariant& value) {
    return ColumnNumberOf(value, [](const QString& text) { return ReadColumnNumber(text).number; });
}

std::optional<double> ColumnNumber(const QVariant& value, ReadTexts& read) {
    return ColumnNumberOf(value, [&read](const QString& text) {
        // Only a text that owns its characters is kept (not one over characters owned elsewhere).
        return text.data_ptr().isMutable() ? read.Of(text) : ReadColumnNumber(text).number;
    });
}

bool IsEmptyValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return IsBlank(*static_cast<const QString*>(value.constData()));
    return value.isNull() || !value.isValid();
}

QString StoredText(const QVariant& value) {
    // A text as it is held (a Null one holds a null text).
    if (value.typeId() == QMetaType::QString) return *static_cast<const QString*>(value.constData());
    if (value.isNull() || !value.isValid()) return QString();
    return vb::CStr(value.toDouble());
}

QString StoredNumberText(const QVariant& value) {
    QString text = StoredText(value);
    if (value.typeId() != QMetaType::QString) return text;
    const QChar decimal = vb::DecimalSeparator();
    const QString& separators = vb::LocaleDecimalSeparators();
    // The separators are every locale's, the same for the whole process. Where none is a digit (as in every
    // locale), a number's digits are passed over without looking for them among the separators.
    static const bool digitSeparator =
        std::any_of(separators.cbegin(), separators.cend(), [](QChar c) { return IsAsciiDigit(c); });
    // Looked through unchanged: most texts keep their characters, and share them with the value.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if ((!digitSeparator && IsAsciiDigit(c)) || c == decimal || !separators.contains(c)) continue;
        // Only a number's one separator is changed, never a character of some other text.
        double number = 0;
        if (vb::ParseStoredNumber(text, &number)) text[at] = decimal;
        break;
    }
    return text;
}

QuantityReading ReadQuantity(const QVariant& quantity, const QVariant& actual, const QString& units) {
    // As ReadItemQuantity reads a quantity with no mark that could group its digits (most have none), without
    // the trimmed copy of its text it looks for the marks in.
    const QString* text =
        quantity.typeId() == QMetaType::QString ? static_cast<const QString*>(quantity.constData()) : nullptr;
    if (!text || std::none_of(text->cbegin(), text->cend(), [](QChar c) { return c == u',' || c == u'.'; }))
        return {ColumnNumber(quantity), QChar()};
    return ReadItemQuantity(quantity, actual, units, ColumnNumber);
}

double LeadingQuantity(const QVariant& quantity, const QVariant& actual, const QString& units) {
    if (!itemamount::CountsQuantity(actual)) return 0;
    const QuantityReading reading = ReadQuantity(quantity, actual, units);
    if (!reading.group.isNull()) return *reading.number;
    return quantity.isValid() && !quantity.isNull() ? vb::StoredVal(quantity.toString()) : 0.0;
}

QString QuantityShown(const QVariant& quantity, const QuantityReading& reading) {
    if (reading.group.isNull() || !reading.number) return StoredNumberText(quantity);
    const QString decimals = reading.decimals > 0 ? u'.' + QString(reading.decimals, u'0') : QString();
    return vb::FormatNumber(*reading.number, "#,##0" + decimals);
}

QString GroupedQuantityText(double whole, QChar group) {
    if (!vb::FitsPlainDecimal(whole) || std::floor(whole) != whole) return QString();
    QString digits = vb::PlainDecimal(std::abs(whole));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, group);
    return whole < 0 ? u'-' + digits : digits;
}

QString FormattedValue(const QVariant& value, const QString& picture) {
    const std::optional<double> number = ColumnNumber(value);
    return number ? vb::FormatNumber(*number, picture) : StoredText(value);
}

QVariant CellValue(const QVariant& value) {
    if (IsEmptyValue(value)) return QVariant();
    const std::optional<double> number = ColumnNumber(value);
    return number ? QVariant(*number) : QVariant(u'\'' + StoredText(value));
}

QString ScaledText(qint64 units, int decimals, bool grouped) {
    QString text;
    ScaledTextInto(text, units, decimals, grouped);
    return text;
}

void ScaledTextInto(QString& text, qint64 units, int decimals, bool grouped) {
    // The magnitude taken unsigned, so that the least 64-bit figure has one too; at least one whole digit.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    char digits[24];
    char* const first = digits + 4;
    char* const end = std::to_chars(first, digits + sizeof digits, magnitude).ptr;
    char* start = first;
    while (end - start < decimals + 1)
        *--start = '0';
    const qsizetype whole = qsizetype(end - start) - decimals;
    const qsizetype separators = grouped ? (whole - 1) / 3 : 0;
    const bool negative = units < 0;
    // A figure of the length of the one before is written over it as it stands.
    const qsizetype length = qsizetype(negative) + whole + separators + (decimals > 0 ? 1 + decimals : 0);
    if (text.size() != length) text.resize(length);
    QChar* at = text.data();
    if (negative) *at++ = u'-';
    const QChar group = separators > 0 ? vb::ThousandsSeparator() : QChar();
    for (qsizetype i = 0; i < whole; ++i) {
        if (separators > 0 && i > 0 && (whole - i) % 3 == 0) *at++ = group;
        *at++ = QLatin1Char(start[i]);
    }
    if (decimals > 0) {
        *at++ = vb::DecimalSeparator();
        for (const char* c = start + whole; c != end; ++c)
            *at++ = QLatin1Char(*c);
    }
}

QString WholeUnitsText(itemamount::Money amount) {
    QString text;
    WholeUnitsTextInto(text, amount);
    return text;
}

void WholeUnitsTextInto(QString& text, itemamount::Money amount) {
    // The whole units convert_cost splits off, in PoundsText's figure; a whole number is written over the
    // text.
    QVariant pounds, pence;
    SplitAmount(amount, pounds, pence);
    if (pounds.typeId() == QMetaType::LongLong)
        ScaledTextInto(text, *static_cast<const qint64*>(pounds.constData()), 0, true);
    else
        text = PoundsText(pounds);
}

double HundredthsOf(itemamount::Money amount) {
    return amount.Counts() ? double(itemamount::Split(amount).hundredths) : 0.0;
}

QString RateText(double rate) {
    QString text;
    RateTextInto(text, rate);
    return text;
}

void RateTextInto(QString& text, double rate) {
    static const QString kRateFormat = QStringLiteral("##,##0.00");
    // As the formatter takes whole pence: the double nearest a whole number of them below 10^13.
    if (std::fabs(rate) < 1e13) {
        const double pence = std::nearbyint(rate * 100);
        if (pence / 100 == rate) return ScaledTextInto(text, qint64(pence), 2, true);
    }
    text = vb::FormatNumber(rate, kRateFormat);
}

double AsPrinted(double amount) {
    return itemamount::AsPrinted(amount);
}

} // namespace colcontent

void ReportRunState::ColumnStepFailed(int line, int number, const QString& description) {
    ui::MsgBox("Error in line " + QString::number(line) + "-" + description, ui::vbOKOnly,
               QStringLiteral("Dunvary"));
    ReportError(number, description, QStringLiteral("CreateBQ"), QStringLiteral("frmReportPrint"), StageText,
                0);
}

std::optional<double> ReportRunState::StepNumber(int line, const QVariant& value) {
    const std::optional<double> number = CellNumber(value);
    if (!number) ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    return number;
}

std::optional<double> ReportRunState::CellNumber(const QVariant& value) {
    return colcontent::ColumnNumber(value, cells_.texts);
}

const colcontent::RowOptions& ReportRunState::DialogRowOptions() {
    return colcontent::RowOptionsOf(Options().Dialog, cells_.rowOptions);
}

bool ReportRunState::NotZero(int line, const QVariant& value) {
    return NotZero(line, CellNumber(value));
}

bool ReportRunState::NotZero(int line, std::optional<double> number) {
    if (!number) ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    // A comparison that fails lets the steps it guards run.
    return !number || *number != 0;
}

std::optional<itemamount::Money> ReportRunState::StepMoney(int line, const QVariant& a, const QVariant& b) {
    const std::optional<double> x = CellNumber(a);
    const std::optional<double> y = CellNumber(b);
    if (x && y) {
        // A row's amount is asked for by its whole units' column and by its hundredths'.
        colcontent::CellMemos::Product& last = cells_.product;
        const quint64 xBits = std::bit_cast<quint64>(*x), yBits = std::bit_cast<quint64>(*y);
        if (!last.kept || last.x != xBits || last.y != yBits)
            last = {xBits, yBits, itemamount::ItemMoney(*x, *y), true};
        return last.money;
    }
    ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    return std::nullopt;
}

void ReportRunState::AddMoney(itemamount::Money& sum, itemamount::Money amount, const QString& what) {
    const bool counted = sum.Counts() && amount.Counts();
    sum += amount;
    Totals.CountAdded(amount);
    if (sum.Counts() || !MoneyTooLarge.isEmpty()) return;
    // Said once: the first amount or total that could not be counted.
    const QString item = (CurrentItem.PrimaryCode().toString() + QLatin1Char(' ') +
                          CurrentItem.Description().toString().left(60))
                             .trimmed();
    if (!what.isEmpty())
        MoneyTooLarge = what;
    else if (!counted)
        MoneyTooLarge = QStringLiteral("the amount of the item \"%1\"").arg(item);
    else
        MoneyTooLarge = QStringLiteral("the page's total with the item \"%1\"").arg(item);
}

std::optional<double> ReportRunState::StepAmount(int line, const QVariant& a, const QVariant& b) {
    const std::optional<double> x = CellNumber(a);
    const std::optional<double> y = CellNumber(b);
    if (x && y) return itemamount::ItemAmount(*x, *y);
    ColumnStepFailed(line, colcontent::kErrTypeMismatch, colcontent::kTypeMismatchText);
    return std::nullopt;
}
