/*
 * Gathers the units of an Excel import and settles the spelling and decimal places each one gets.
 * LoadListed comes first and copies the open UnitsRecordset into listed_; Meet then builds up met_
 * from the quantities read. Spelling and Places look in listed_ before met_, so the table's entry
 * wins over what the workbook showed. AddToTable writes met_ to the database and reopens the
 * shared UnitsRecordset, but leaves both maps as they were.
 */
#include "import/ExcelImportUnits.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/text/Pattern.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr int kMostPlaces = 4;

// Both maps are keyed by this, and every lookup must go through it: " M2 " and "m2" both give
// "m2".
QString UnitKey(const QString& unit) {
    return unit.trimmed().toCaseFolded();
}

// The places a number format shows: the digits after the point of its first section ("#,##0.00" 2).
int FormatPlaces(const QString& format) {
    const QString first = format.section(u';', 0, 0);
    const qsizetype point = first.indexOf(u'.');
    if (point < 0) return 0;
    int places = 0;
    // Stops at the first character that is no digit placeholder, so "0.0#%" gives 2. Sections
    // after the first ";" are not looked at.
    for (qsizetype i = point + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i)
        ++places;
    return places;
}

// Whether every bracket of `text` closes, in order.
bool BracketsClose(const QString& text) {
    // The two strings pair up by position: the bracket at k in the first is closed by the one at k
    // in the second.
    static const QString open = QStringLiteral("([{<"), close = QStringLiteral(")]}>");
    QString expected; // the closing brackets awaited, the innermost last
    for (const QChar c : text) {
        if (const qsizetype k = open.indexOf(c); k >= 0) {
            expected.append(close[k]);
        } else if (close.contains(c)) {
            // Refuses a closing bracket with none open, as in "m)", and one out of order, as in
            // "([)]".
            if (expected.isEmpty() || expected.back() != c) return false;
            expected.chop(1);
        }
    }
    return expected.isEmpty();
}

} // namespace

bool NamesAUnit(const QString& text) {
    const QString unit = text.trimmed();
    if (unit.isEmpty() || !BracketsClose(unit)) return false;
    // A placeholder wholly in brackets; looked for only where one opens the text, as every row's unit passes.
    static const text::Pattern placeholder(QStringLiteral("^(\\[.*\\]|<.*>|\\{.*\\})$"));
    // Round brackets are not among these, so "(m)" goes on to the letter test and counts as a
    // unit.
    if (QStringView(u"[<{").contains(unit.front()) && placeholder.match(unit).hasMatch()) return false;
    // A percentage is a unit of its own; signs such as "㎡" are units written as one character.
    if (unit == u'%' || unit == QChar(0x2030)) return true;
    if (std::any_of(unit.begin(), unit.end(),
                    [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Other; }))
        return true;
    // A currency sign is a unit ("£", "$/hr"); with figures and no letter ("£25.00") it is a price.
    return std::any_of(unit.begin(), unit.end(),
                       [](QChar c) { return c.category() == QChar::Symbol_Currency; }) &&
           std::none_of(unit.begin(), unit.end(), [](QChar c) { return c.isDigit(); });
}

int QuantityPlacesShown(double value, const QString& numberFormat) {
    int places = 0;
    if (std::isfinite(value) && value != 0) {
        // 15 significant digits: a spreadsheet's residue (0.30000000000000004) shows as 0.3. Written into
        // bytes, as every quantity of a bill passes through here.
        char digits[32];
        // The general form drops trailing zeros and turns to an exponent below 0.0001 or from 1e15
        // up. Thus 0.00005 is written "5e-05" and takes the full 4 places, while 1e15 takes 0. At
        // 15 digits the text fits the buffer; it has no terminating null, hence the length taken
        // from written.ptr.
        const auto written =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
        const std::string_view shortest(digits, size_t(written.ptr - digits));
        if (shortest.find('e') != std::string_view::npos)
            places = std::fabs(value) < 1 ? kMostPlaces : 0;
        else if (const size_t point = shortest.find('.'); point != std::string_view::npos)
            places = int(shortest.size() - point - 1);
    }
    // 4.5 under "0.00" gives max(1, 2) = 2, and 1.23456 is cut from 5 to 4. Zero, an infinity or
    // NaN has only the format's places.
    return std::min(std::max(places, FormatPlaces(numberFormat)), kMostPlaces);
}

// Clears first, so with no open recordset or no Units column every unit counts as unlisted. A
// missing or null DP reads as 0.
void ExcelImportUnits::LoadListed() {
    listed_.clear();
    if (!UnitsRecordset || !UnitsRecordset->IsOpen()) return;
    const int units = UnitsRecordset->FieldIndex(QStringLiteral("Units"));
    const int dp = UnitsRecordset->FieldIndex(QStringLiteral("DP"));
    if (units < 0) return;
    for (UnitsRecordset->MoveFirst(); !UnitsRecordset->Eof(); UnitsRecordset->MoveNext()) {
        const QVariant u = UnitsRecordset->Value(units);
        const QVariant places = dp < 0 ? QVariant() : UnitsRecordset->Value(dp);
        // emplace keeps the first row where two differ only in case or outer blanks.
        if (!u.isNull())
            listed_.emplace(UnitKey(u.toString()),
                            Listing{u.toString(), places.isNull() ? 0 : places.toInt()});
    }
}

bool ExcelImportUnits::Listed(const QString& unit) const {
    return listed_.count(UnitKey(unit)) != 0;
}

QString ExcelImportUnits::Spelling(const QString& text) const {
    const QString key = UnitKey(text);
    if (const auto it = listed_.find(key); it != listed_.end()) return it->second.spelling;
    if (const auto it = met_.find(key); it != met_.end()) return it->second.spelling;
    return text.trimmed();
}

// Meant for units that Listed denies: it does not check, and AddToTable inserts all that is met
// here. Places only grow, so quantities showing 1, 3 and 2 leave 3.
void ExcelImportUnits::Meet(const QString& unit, int places) {
    Met& met = met_[UnitKey(unit)];
    if (met.spelling.isEmpty()) met.spelling = unit.trimmed();
    met.places = std::max(met.places, std::min(places, kMostPlaces));
}

int ExcelImportUnits::Places(const QString& unit) const {
    const QString key = UnitKey(unit);
    if (const auto it = listed_.find(key); it != listed_.end()) return it->second.places;
    const auto it = met_.find(key);
    return it == met_.end() ? 0 : it->second.places;
}

QStringList ExcelImportUnits::AddToTable(const jet::ConnectionPtr& config, QString* error) const {
    if (met_.empty()) return {};
    if (!config) {
        *error = QStringLiteral("the configuration database is not open");
        return {};
    }
    QStringList added;
    jet::Transaction tx(config);
    // Returns a fresh empty list, so units already inserted in this run are not reported when a
    // later step fails before the commit.
    auto failed = [&] {
        *error = config->LastError().description;
        return QStringList();
    };
    if (tx.BeginResult() != 0) return failed();
    for (const auto& [key, met] : met_) {
        if (config->Execute(QStringLiteral("INSERT INTO tblUnits ([Units], [DP]) VALUES (?, ?)"),
                            {met.spelling, met.places}) != 0)
            return failed();
        added << QStringLiteral("%1 (%2 decimal place%3)")
                     .arg(met.spelling)
                     .arg(met.places)
                     .arg(met.places == 1 ? "" : "s");
    }
    if (tx.Commit() != 0) return failed();
    // Reopened only after the commit, so that the recordset includes the new rows.
    OpenRecordset(UnitsRecordset, config, QStringLiteral("SELECT * from tblUnits ORDER BY Units"), true);
    return added;
}
