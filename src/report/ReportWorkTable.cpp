#include "report/ReportWorkTable.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "calc/mdlGlobal.h"
#include "core/AppWindows.h"
#include "core/Wait.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"
#include "report/FieldPositions.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

const QString kDvpt = QStringLiteral("DVPT");
const QString kKey = QStringLiteral("ItemID");
using reportshared::kTitle;
constexpr int kBillSqlHead = 25; // "SELECT * FROM tblMainData"
constexpr int kTries = 3;
using reportshared::kErrObjectNotSet;

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// ---- CreateDVPT ----

void ConfigurationInUse() {
    ui::MsgBox(
        "The configuration database " + ConfigFolder + ConfigDbName +
            " is in use by another program, so the report was not made. Try again when no other program "
            "is using it.",
        ui::vbExclamation + ui::vbOKOnly, kTitle);
}

// The failure of a step: said as the report says it, then reported. Messages name the bill's file, never
// its connection text (which can carry a password).
int CopyFailed(int number, const QString& description, const QString& sql, const QString& billFile) {
    // Another program holding the file, a disk or file that takes no more, or memory running out, is no
    // fault of the report: said in words, without the statement.
    if (IsOutOfMemory(number, description)) {
        SayOutOfMemory();
        return number;
    }
    if (jet::IsInUse({number, description})) {
        ConfigurationInUse();
        return number;
    }
    if (const QString said =
            WorkTableUnwritable({number, description}, QStringLiteral("The report was not made"));
        !said.isEmpty()) {
        ui::MsgBox(said, ui::vbExclamation + ui::vbOKOnly, kTitle);
        return number;
    }
    ui::MsgBox("An error has occured. SQL = " + sql + "ConData = " + billFile, ui::vbOKOnly,
               QStringLiteral("Dunvary Error"));
    ReportError(number, description, QStringLiteral("CreateDVPT"), QStringLiteral("frmReportPrint"),
                QStringLiteral("In DVPT"));
    return number;
}

// Drops DVPT from the configuration database when it is there: 0 or the failure's number.
int DropDvpt(jet::Error& error) {
    if (!TableExists(kDvpt, ConfigConnection)) return 0;
    if (ConfigConnection->Execute(QStringLiteral("DROP TABLE [DVPT]")) == 0) return 0;
    error = ConfigConnection->LastError();
    return error.number;
}

// Calls `word(start, end, depth)` for each word of `clauses` that stands outside quoted values and bracketed
// names, `depth` the parentheses around it, until `word` returns true.
template <class F> void ForEachWord(const QString& clauses, F&& word) {
    QChar close; // the end of the quoted value or bracketed name being passed over
    int depth = 0;
    for (qsizetype i = 0; i < clauses.size(); ++i) {
        const QChar c = clauses[i];
        if (!close.isNull()) {
            if (c == close) close = QChar(); // a doubled quote closes and reopens the value
            continue;
        }
        if (c == u'\'' || c == u'"') {
            close = c;
        } else if (c == u'[') {
            close = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (IsWordChar(c) && (i == 0 || !IsWordChar(clauses[i - 1]))) {
            qsizetype end = i;
            while (end < clauses.size() && IsWordChar(clauses[end]))
                ++end;
            if (word(i, end, depth)) return;
            i = end - 1;
        }
    }
}

// `clauses` without a closing ORDER BY: rows keyed by ItemID end in key order whatever order they came in,
// and unsorted they come fastest. Kept whole when the order also limits the rows.
QString WithoutOrder(const QString& clauses) {
    qsizetype order = -1;
    bool limited = false;
    ForEachWord(clauses, [&](qsizetype start, qsizetype end, int depth) {
        if (depth != 0) return false;
        const QStringView word = QStringView(clauses).mid(start, end - start);
        if (word.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0) return limited = true;
        const QStringView rest = QStringView(clauses).mid(end).trimmed();
        if (order < 0 && word.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0 &&
            rest.startsWith(QLatin1String("BY"), Qt::CaseInsensitive))
            order = start;
        return false;
    });
    if (limited || order < 0) return clauses;
    const QString kept = clauses.left(order).trimmed();
    return kept.isEmpty() ? kept : u' ' + kept;
}

// Whether the bill's filter reads a table besides tblMainData (a subquery, a join, a list of tables).
bool ReadsOtherTables(const QString& clauses) {
    if (clauses.trimmed().startsWith(u',')) return true; // a list of tables
    bool other = false;
    ForEachWord(clauses, [&](qsizetype start, qsizetype end, int) {
        const QStringView word = QStringView(clauses).mid(start, end - start);
        other = word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0;
        return other;
    });
    return other;
}

// The bill's statement over DVPT split in two: the read of every row, and the read of their rowids filtered
// and sorted as the bill is. Sorting the rowids alone costs far less than sorting whole rows. Empty unless
// the statement reads DVPT alone and only filters, sorts and limits its rows; a sort by a column's place in
// the select list would sort the rowids otherwise.
struct SplitRead {
    QString rows, order;
};
std::optional<SplitRead> SplitReportStatement(const QString& sql) {
    static const text::Pattern kRows(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+\\[DVPT\\](?=\\s|$)"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch rows = kRows.match(sql);
    if (!rows.hasMatch()) return std::nullopt;
    const QString clauses = sql.mid(rows.capturedEnd());
    if (ReadsOtherTables(clauses)) return std::nullopt;
    bool other = false, inOrder = false;
    ForEachWord(clauses, [&](qsizetype start, qsizetype end, int depth) {
        if (depth != 0) return false;
        const QStringView word = QStringView(clauses).mid(start, end - start);
        const auto is = [&](const char* w) {
            return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
        };
        if (is("ORDER")) inOrder = true;
        if (is("LIMIT")) inOrder = false;
        other = is("GROUP") || is("HAVING") || is("UNION") || is("INTERSECT") || is("EXCEPT") ||
                is("WINDOW") || (inOrder && word.front().isDigit());
        return other;
    });
    if (other) return std::nullopt;
    return SplitRead{QStringLiteral("SELECT * FROM [DVPT]"), "SELECT rowid FROM [DVPT]" + clauses};
}

// ReportRecordset over DVPT in the bill's order, tried three times with a pause after each failure. The
// statement is run as it stands when its split read cannot be made.
int OpenReportRecordset(const QString& sql) {
    if (const std::optional<SplitRead> split = SplitReportStatement(sql)) {
        ui::DoEvents();
        const jet::RecordsetPtr rs = jet::Recordset::Create();
        if (rs->OpenInOrder(split->rows, split->order, ConfigConnection) == 0) {
            ReportRecordset = rs;
            return LastDbResult = 0;
        }
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        ui::DoEvents();
        LastDbResult = OpenRecordset(ReportRecordset, ConfigConnection, sql, false);
        if (LastDbResult == 0) return 0;
        ui::Beep();
        WaitSeconds(2);
        ui::DoEvents();
    }
    ui::MsgBox(QStringLiteral("Error occured in sortdata setting recordset DVPT"), ui::vbOKOnly);
    return LastDbResult;
}

// What follows the fixed head of the bill's statement: its filter and order.
QString BillClauses(const QString& billSql) {
    return billSql.size() > kBillSqlHead ? billSql.mid(kBillSqlHead) : QString();
}

// ReportRecordset and ConfigConnection closed, and the configuration database opened again: 0, or the
// failure's number once it has been said.
int ReconnectConfiguration(const QString& configPath) {
    ui::DoEvents();
    ReportRecordset.reset();
    ConfigConnection.reset();
    LastDbResult = OpenConnection(ConfigConnection, configPath, QString());
    ui::DoEvents();
    if (LastDbResult == 0) return 0;
    if (jet::IsInUse(ConfigConnection->LastError())) {
        ConfigurationInUse();
        return LastDbResult;
    }
    ui::MsgBox("Error connecting to " + ConfigDbName, ui::vbCritical, kTitle);
    ui::MsgBox(QStringLiteral("DVPT doesn't exist"), ui::vbCritical, kTitle);
    return LastDbResult;
}

// Where the copy is made: its statements, the connection that runs them, and how a failure is said.
struct Copy {
    QString sql; // the copy as one statement, as a failure names it
    QString billFile;

    int Failed(const jet::ConnectionPtr& con) const {
        const jet::Error error = con->LastError();
        return CopyFailed(error.number, error.description, sql, billFile);
    }
    int Drop() const {
        jet::Error error;
        ui::DoEvents();
        if (DropDvpt(error) != 0) return CopyFailed(error.number, error.description, sql, billFile);
        return 0;
    }
    int Key() const {
        if (!TableExists(kDvpt, ConfigConnection)) {
            ui::MsgBox(QStringLiteral("DVPT doesn't exist"), ui::vbCritical, kTitle);
            return LastDbResult != 0 ? LastDbResult : jet::kErrNoTable;
        }
        if (ConfigConnection->Execute(QStringLiteral("ALTER TABLE DVPT ADD PRIMARY KEY (ItemID)")) != 0)
            return Failed(ConfigConnection);
        return 0;
    }

    // Dropped, made with its key and filled in one transaction of the configuration database, reading the
    // bill from there: one wait for the disk instead of one for each step.
    int InConfiguration(const QString& billPath) const {
        if (int rc = ReconnectConfiguration(ConfigFolder + ConfigDbName)) return rc;
        jet::Transaction transaction(ConfigConnection);
        if (int rc = Drop()) return rc;
        const DvptSteps steps = DvptCopyStepsReading(billPath, BillSql);
        // Made with its key: no rebuild of the new table to add it.
        if (ConfigConnection->MakeKeyedTable(steps.create, kKey) != 0) return Failed(ConfigConnection);
        if (ConfigConnection->Execute(steps.fill) != 0) return Failed(ConfigConnection);
        return transaction.Commit() != 0 ? Failed(ConfigConnection) : 0;
    }

    // Made and filled by the bill's connection, whose names then mean the bill's tables when the filter
    // reads more than tblMainData; each step commits on its own.
    int ThroughBill(const jet::ConnectionPtr& conData) const {
        const QString configPath = ConfigFolder + ConfigDbName;
        if (int rc = Drop()) return rc;
        const DvptSteps steps = DvptCopySteps(configPath, BillSql);
        if (conData->Execute(steps.create) != 0) return Failed(conData);
        // A fresh connection sees the table the bill's connection wrote.
        if (int rc = ReconnectConfiguration(configPath)) return rc;
        if (int rc = Key()) return rc;
        if (conData->Execute(steps.fill) != 0) return Failed(conData);
        return 0;
    }
};

// ---- SortData ----

void Warn(const QString& line) {
    WarningsPending = true;
    if (FeedbackWindows* feedback = Service<FeedbackWindows>::Get()) feedback->AddWarningLine(line);
}

// The warnings window's answer; Close when no window is installed.
FeedbackWindows::WarningsAnswer ShowWarnings() {
    FeedbackWindows* feedback = Service<FeedbackWindows>::Get();
    return feedback ? feedback->ShowWarnings() : FeedbackWindows::WarningsAnswer::Close;
}

// A failure of a step of SortData: said with the step's stage number, reported, and the walk goes on.
void StepFailed(int stage, const jet::Error& error) {
    ui::MsgBox("Error in line " + QString::number(stage) + "-" + error.description, ui::vbOKOnly);
    ReportError(error.number, error.description, QStringLiteral("SortData"), QStringLiteral("mdGlobal"),
                QString());
}

// The work table's fields the walk reads, found once.
enum WalkField {
    kWalkQuantity,
    kWalkActualQuantity,
    kWalkLevel,
    kWalkUnits,
    kWalkMarked,
    kWalkNetRate,
    kWalkNetRateVal,
    kWalkNetRate2,
    kWalkNetRate3,
    kWalkGrossRate,
    kWalkPrimaryCode,
    kWalkDescription
};

FieldPositions& WalkFields() {
    static FieldPositions f({"Quantity", "Actual Quantity", "Level", "Units", "Marked", "Net Rate",
                             "NetRateVal", "Net Rate2", "Net Rate3", "Gross Rate", "Primary Code",
                             "Description"});
    return f;
}

// A field of the current row; Null when the table has no such field. The positions are those of the walk's
// recordset, found when the walk starts.
QVariant Field(const jet::RecordsetPtr& rs, int which) {
    const int at = WalkFields().At(which);
    return at < 0 ? QVariant() : rs->Value(at);
}

// Whether `text` is plain decimal digits, with a point between them at most, short enough to stay finite:
// a number whatever the separators, when neither is a digit.
bool PlainDecimal(QByteArrayView text) {
    constexpr qsizetype kLongest = 30;
    if (text.isEmpty() || text.size() > kLongest) return false;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point && i > 0 && i + 1 < text.size())
            point = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A text field of a row as the walk holds it: the UTF-8 bytes the recordset's rows hold, read without making
// a string (they stay where they are while the walk lasts), or the text of a value the rows hold otherwise.
class RowText {
public:
    // Takes the field's text; a missing value leaves it as it was.
    void Take(const jet::RecordsetPtr& rs, int field) {
        const int at = WalkFields().At(field);
        if (at < 0) return;
        if (const QByteArrayView utf8 = rs->Utf8(at); !utf8.isNull()) {
            bytes_ = utf8;
            exact_ = kUnknown;
            made_.reset();
            return;
        }
        const QVariant v = rs->Value(at);
        if (!v.isNull()) made_ = v.toString();
    }
    QString Text() const { return made_ ? *made_ : QString::fromUtf8(bytes_); }
    bool operator==(const RowText& other) const {
        if (!made_ && !other.made_) {
            if (bytes_ == other.bytes_) return true;
            // Other bytes are another text, but for bytes that decode alike: a leading byte order mark is
            // dropped and bytes that are not UTF-8 become replacement characters.
            if (Exact() && other.Exact()) return false;
        }
        return Text() == other.Text();
    }

private:
    // Whether the bytes read as no other bytes do; found when first asked, and kept with the bytes.
    bool Exact() const {
        if (exact_ == kUnknown)
            exact_ =
                reportshared::IsAscii(bytes_) || (!bytes_.startsWith("\xEF\xBB\xBF") && bytes_.isValidUtf8())
                    ? kYes
                    : kNo;
        return exact_ == kYes;
    }
    enum Exactness : char { kUnknown, kYes, kNo };
    QByteArrayView bytes_;
    mutable Exactness exact_ = kUnknown;
    std::optional<QString> made_;
};

// A yes/no field's value: stored yes/no fields read as -1 or 0, which are taken without a conversion.
bool Ticked(const QVariant& v) {
    return v.typeId() == QMetaType::Int ? *static_cast<const int*>(v.constData()) != 0 : v.toBool();
}

// Whether items of the unit have no quantity (a QString, or a unit in ASCII as its bytes).
template <typename Text> bool UnitWithoutQuantity(const Text& unit) {
    const auto is = [](QStringView u) {
        return u == QLatin1String("item") || u == QLatin1String("itm") || u == QStringView(u"\u00a3") ||
               u == QLatin1String("sum") || u == QLatin1String("npu");
    };
    // A unit in ASCII letters is lowered in place, without a string made for every row; any other is lowered
    // as the language lowers it.
    constexpr qsizetype kLongest = 4; // of the units above
    std::array<char16_t, kLongest> lowered{};
    for (qsizetype i = 0; i < unit.size(); ++i) {
        const char16_t c = unit[i].unicode();
        if (c >= 0x80) return is(QString(unit).toLower());
        if (i < kLongest) lowered[size_t(i)] = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
    return unit.size() <= kLongest && is(QStringView(lowered.data(), unit.size()));
}

// The rates a line prints: the rate as typed, and those its amounts are worked from.
constexpr std::array kLineRates = {kWalkNetRate, kWalkNetRateVal, kWalkNetRate2, kWalkNetRate3,
                                   kWalkGrossRate};
// The rates of the amounts a line adds to the bill's totals.
constexpr std::array kMoneyRates = {kWalkNetRateVal, kWalkNetRate2, kWalkNetRate3, kWalkGrossRate};

// Whether two stored values print alike: the same text, or the same number however it is written.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.toString() == b.toString()) return true;
    return vb::IsNumeric(a) && vb::IsNumeric(b) && itemamount::StoredNumber(a) == itemamount::StoredNumber(b);
}

// A sum of quantities as the Quantity columns hold it: in the unit's decimals when they hold it whole,
// otherwise whole, so that no part of an item's quantity is lost to rounding.
QString QuantityText(double sum, const QString& units) {
    const QVariant formatted = FormatQuantity(sum, units);
    const QString text =
        formatted.typeId() == QMetaType::QString ? formatted.toString() : vb::CStr(formatted.toDouble());
    const double scale = std::max(1.0, std::abs(sum));
    return std::abs(FormattedQuantityNumber(formatted) - sum) <= 1e-9 * scale ? text : vb::CStr(sum);
}

// The line that a run of like items prints: the run's first row, with the quantities and amounts of every
// item merged into it so far.
struct RunLine {
    QVariant level, units;
    std::array<QVariant, kLineRates.size()> rates{};
    std::array<QVariant, kMoneyRates.size()> moneyRates{};
    QVariant firstQuantity, firstActual; // the first row's, summed only when an item is merged into it
    bool summed = false;
    double quantity = 0, actual = 0;
    std::array<itemamount::Money, kMoneyRates.size()> amounts{}; // the items' own amounts, as each prints
    QString quantityText, actualText;                            // once made by MakeTexts
    QChar quantityGroup; // the mark that grouped the digits of an item's quantity text, null when none did
    bool holdsQuantity = false, holdsActual = false; // whether any item holds the quantity at all

    // The line the row in hand starts.
    static RunLine Of(const jet::RecordsetPtr& rs) {
        RunLine line;
        line.level = Field(rs, kWalkLevel);
        line.units = Field(rs, kWalkUnits);
        for (size_t k = 0; k < kLineRates.size(); ++k)
            line.rates[k] = Field(rs, kLineRates[k]);
        // The money rates are rates the line prints too: each field is read once.
        for (size_t k = 0; k < kMoneyRates.size(); ++k) {
            const auto printed = std::find(kLineRates.begin(), kLineRates.end(), kMoneyRates[k]);
            line.moneyRates[k] = printed != kLineRates.end()
                                     ? line.rates[size_t(printed - kLineRates.begin())]
                                     : Field(rs, kMoneyRates[k]);
        }
        line.firstQuantity = Field(rs, kWalkQuantity);
        line.firstActual = Field(rs, kWalkActualQuantity);
        return line;
    }

    // Whether the row in hand is an item of the same kind: of the same level and unit (a heading is never an
    // item, whatever their texts).
    bool SameKind(const jet::RecordsetPtr& rs) const {
        return SameValue(level, Field(rs, kWalkLevel)) &&
               units.toString() == Field(rs, kWalkUnits).toString();
    }
    bool SameRates(const jet::RecordsetPtr& rs) const {
        for (size_t k = 0; k < kLineRates.size(); ++k)
            if (!SameValue(rates[k], Field(rs, kLineRates[k]))) return false;
        return true;
    }

    // The row in hand added to the line: most rows start a line of their own and are never merged, so the
    // first row is summed only now.
    void Add(const QVariant& itemQuantity, const QVariant& itemActual, const jet::RecordsetPtr& rs) {
        if (!summed) {
            summed = true;
            Sum(firstQuantity, firstActual, moneyRates);
        }
        std::array<QVariant, kMoneyRates.size()> itemRates;
        for (size_t k = 0; k < kMoneyRates.size(); ++k)
            itemRates[k] = Field(rs, kMoneyRates[k]);
        Sum(itemQuantity, itemActual, itemRates);
    }

    void Sum(const QVariant& itemQuantity, const QVariant& itemActual,
             const std::array<QVariant, kMoneyRates.size()>& itemRates) {
        // The quantity as its own line's column reads it.
        const colcontent::QuantityReading q =
            colcontent::ReadQuantity(itemQuantity, itemActual, units.toString());
        if (!q.group.isNull()) quantityGroup = q.group;
        // An item the bill counts nothing for adds nothing to the merged quantity either.
        if (itemamount::CountsQuantity(itemActual))
            quantity += q.group.isNull() ? itemamount::StoredNumber(itemQuantity) : *q.number;
        actual += itemamount::StoredNumber(itemActual);
        holdsQuantity = holdsQuantity || !colcontent::IsEmptyValue(itemQuantity);
        holdsActual = holdsActual || !colcontent::IsEmptyValue(itemActual);
        for (size_t k = 0; k < kMoneyRates.size(); ++k)
            amounts[k] += itemamount::ItemMoney(itemActual, itemRates[k]);
    }

    // The texts of the merged quantities, worked out once items merge.
    void MakeTexts() {
        // Items whose quantities were written grouped merge into a quantity written so, read as theirs are.
        const QString grouped =
            quantityGroup.isNull() ? QString() : colcontent::GroupedQuantityText(quantity, quantityGroup);
        quantityText = grouped.isEmpty() ? QuantityText(quantity, units.toString()) : grouped;
        actualText = QuantityText(actual, units.toString());
    }

    // Whether the merged line prints, at each of its rates, the sum of its items' amounts to the penny.
    bool PrintsItsItems() const {
        for (size_t k = 0; k < kMoneyRates.size(); ++k) {
            if (!amounts[k].Counts() || itemamount::ItemMoney(actualText, moneyRates[k]) != amounts[k])
                return false;
        }
        return true;
    }
};

struct Walk {
    bool includePrices;
    jet::RecordsetPtr rs;
    bool unwritable = false; // a write was refused by the disk or the file: said once, and the walk stops
    RowText prevCode{}, prevDesc{};
    RowText code{}, desc{};
    // The last Net Rate read and the run's, as their texts compare.
    RowText rate{}, prevRate{};
    int marked = 0;
    // The line of the run the row in hand may join, read from the run's first row only when a row of the same
    // description follows it: most rows start a run of their own that nothing joins.
    std::optional<RunLine> line{};
    jet::Recordset::Bookmark runStart = -1;
    // The Quantity of the row in hand, read once when a check or a merge needs it: a heading, or an item of
    // a unit without a quantity, needs none.
    std::optional<QVariant> quantity{};
    // Whether a rate written in plain decimal digits reads as a number without being read: not when a
    // separator is a digit.
    bool plainRates = !vb::DecimalSeparator().isDigit() && !vb::ThousandsSeparator().isDigit();

    const QVariant& Quantity() {
        if (!quantity) quantity = Field(rs, kWalkQuantity);
        return *quantity;
    }

    // A failed write of the walk: one the disk or file refuses ends the walk, said once; any other is
    // reported and the walk goes on.
    void WriteFailed(int stage, const jet::Error& error) {
        const QString said = WorkTableUnwritable(error, QStringLiteral("The report was not made"));
        if (said.isEmpty()) return StepFailed(stage, error);
        if (!unwritable) ui::MsgBox(said, ui::vbExclamation + ui::vbOKOnly, kTitle);
        unwritable = true;
    }

    // Whether the quantity reads as a number as the columns print it: "1.234,5" beside 1234.5 is a quantity
    // under any locale. A quantity that reads plainly is one whatever its digits' marks, so the Actual
    // Quantity is read only for one that does not.
    template <typename Text> bool ReadsAsQuantity(const QVariant& quantity, const Text& units) const {
        return colcontent::ColumnNumber(quantity).has_value() ||
               colcontent::ReadQuantity(quantity, Field(rs, kWalkActualQuantity), QString(units))
                   .number.has_value();
    }

    // Whether the row's Net Rate reads as a number. Most are texts of plain decimal digits, which are, and
    // are not made strings to be read.
    bool RateIsNumeric() const {
        const int at = WalkFields().At(kWalkNetRate);
        if (at >= 0 && plainRates && PlainDecimal(rs->Utf8(at))) return true;
        return vb::IsNumeric(Field(rs, kWalkNetRate));
    }

    // The checks of a row. A unit in ASCII, as most are, is read as its bytes, without a string made for
    // every row.
    void CheckRow() {
        const int at = WalkFields().At(kWalkUnits);
        const QByteArrayView utf8 = at < 0 ? QByteArrayView() : rs->Utf8(at);
        if (!utf8.isNull() && reportshared::IsAscii(utf8)) return CheckUnit(QLatin1StringView(utf8));
        CheckUnit(Field(rs, kWalkUnits).toString());
    }

    // The checks of a row that has a unit.
    template <typename Text> void CheckUnit(const Text& units) {
        if (units.trimmed().isEmpty()) return;
        if (Ticked(Field(rs, kWalkMarked))) ++marked;
        if (UnitWithoutQuantity(units)) return;
        if (colcontent::IsEmptyValue(Quantity()) || !ReadsAsQuantity(Quantity(), units))
            Warn("Item has no quantity " + code.Text() + ", " + desc.Text());
        if (includePrices && !RateIsNumeric()) Warn("Item has no rate " + code.Text() + ", " + desc.Text());
    }

    // A like item that prints the line of its run: its quantities added to the run's first row and the row
    // deleted. The cursor ends on that first row. False when the merged line would not print the items'
    // money to the penny; the row then prints on its own line.
    bool Merge(const QVariant& itemQuantity) {
        RunLine merged = *line;
        merged.Add(itemQuantity, Field(rs, kWalkActualQuantity), rs);
        merged.MakeTexts();
        if (!merged.PrintsItsItems()) return false;
        line = merged;
        if (rs->Delete() != 0) {
            WriteFailed(40, rs->LastError());
            return true;
        }
        rs->MovePrevious();
        if (rs->Bof()) return true;
        // A quantity that none of the items holds stays empty.
        if (line->holdsQuantity) rs->SetValue(QStringLiteral("Quantity"), line->quantityText);
        if (line->holdsActual) rs->SetValue(QStringLiteral("Actual Quantity"), line->actualText);
        if (rs->Update() != 0) WriteFailed(50, rs->LastError());
        return true;
    }

    void StartRun() {
        prevCode = code;
        prevDesc = desc;
        prevRate = rate;
        line.reset();
        runStart = rs->GetBookmark();
    }

    // The run's line, read from its first row when not yet read; the cursor stays on the row in hand.
    RunLine& Line() {
        if (line) return *line;
        const jet::Recordset::Bookmark here = rs->GetBookmark();
        rs->SetBookmark(runStart);
        line = RunLine::Of(rs);
        rs->SetBookmark(here);
        return *line;
    }

    void NextRow() {
        // Each field is read once for the row, and only when it is needed.
        quantity.reset();
        code.Take(rs, kWalkPrimaryCode);
        desc.Take(rs, kWalkDescription);
        rate.Take(rs, kWalkNetRate);
        CheckRow();
        const bool sameDesc = desc == prevDesc;
        if (!sameDesc && code == prevCode) Warn("Different Descriptions same code " + code.Text());
        // Like items of one unit and rate print one line; items at other rates each print their own, so that
        // every item's money is in the bill.
        if (sameDesc && Line().SameKind(rs)) {
            if (code != prevCode)
                Warn("Different Codes " + desc.Text() + " | " + code.Text() + " | " + prevCode.Text());
            if (rate != prevRate)
                Warn("Different Rates " + desc.Text() + " | " + code.Text() + " | " + prevCode.Text());
            if (line->SameRates(rs) && Merge(Quantity())) return;
        }
        StartRun();
    }

    // The row before the last takes the unit "NPU" when it has none (skipped for a single row, which has no
    // row before it).
    void MarkRowBeforeLast() {
        rs->MoveLast();
        rs->MovePrevious();
        if (rs->Bof() || rs->Eof()) return;
        if (!rs->Value(QStringLiteral("Units")).toString().trimmed().isEmpty()) return;
        rs->SetValue(QStringLiteral("Units"), QStringLiteral("NPU"));
        if (rs->Update() != 0) WriteFailed(60, rs->LastError());
    }
};

} // namespace

QString DvptCopyStatement(const QString& configPath, const QString& billSql) {
    QString sql = "SELECT * INTO [DVPT] IN '" + jet::EscapeQuotes(configPath) + "'  FROM  tblMainData";
    if (billSql.size() > kBillSqlHead) sql += billSql.mid(kBillSqlHead);
    return sql;
}

DvptSteps DvptCopySteps(const QString& configPath, const QString& billSql) {
    const QString target = "[DVPT] IN '" + jet::EscapeQuotes(configPath) + "'";
    const QString clauses = BillClauses(billSql);
    DvptSteps steps;
    // No rows, but the bill's filter and order are checked as the copy would check them.
    steps.create = "SELECT TOP 0 * INTO " + target + " FROM tblMainData" + clauses;
    steps.fill = "INSERT INTO " + target + " SELECT * FROM tblMainData" + WithoutOrder(clauses);
    return steps;
}

DvptSteps DvptCopyStepsReading(const QString& billPath, const QString& billSql) {
    const QString source = "tblMainData IN '" + jet::EscapeQuotes(billPath) + "'";
    const QString clauses = BillClauses(billSql);
    DvptSteps steps;
    steps.create = "SELECT TOP 0 * INTO [DVPT] FROM " + source + clauses;
    steps.fill = "INSERT INTO [DVPT] SELECT * FROM " + source + WithoutOrder(clauses);
    return steps;
}

QString DvptReportStatement(const QString& billSql) {
    static const QString kTable = QStringLiteral("tblMainData");
    QString out;
    QChar quote; // the quote of the value being passed over
    for (qsizetype i = 0; i < billSql.size();) {
        const QChar c = billSql[i];
        if (!quote.isNull() || c == u'\'' || c == u'"') {
            // A doubled quote inside a value closes and reopens it, which keeps the value whole.
            quote = quote.isNull() ? c : (c == quote ? QChar() : quote);
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = i + kTable.size();
        const bool table = QStringView(billSql).mid(i, kTable.size()) == kTable &&
                           (i == 0 || !IsWordChar(billSql[i - 1])) &&
                           (end >= billSql.size() || !IsWordChar(billSql[end]));
        if (!table) {
            out += c;
            ++i;
            continue;
        }
        const bool bracketed =
            i > 0 && billSql[i - 1] == u'[' && end < billSql.size() && billSql[end] == u']';
        if (bracketed) out.chop(1);
        out += QStringLiteral("[DVPT]");
        i = bracketed ? end + 1 : end;
    }
    return out;
}

int CreateDVPT(const QString& ID) {
    BillContext* bill = CurrentBill();
    const jet::ConnectionPtr conData = bill ? bill->conData() : nullptr;
    const QString billFile = bill ? bill->ID() : ID;
    const Copy copy{DvptCopyStatement(ConfigFolder + ConfigDbName, BillSql), billFile};
    if (!conData || !conData->IsOpen())
        return CopyFailed(kErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
                          copy.sql, billFile);
    const int rc = ReadsOtherTables(BillClauses(BillSql)) ? copy.ThroughBill(conData)
                                                          : copy.InConfiguration(conData->Path());
    return rc != 0 ? rc : OpenReportRecordset(DvptReportStatement(BillSql));
}

QString WorkTableUnwritable(const jet::Error& error, const QString& lead) {
    if (error.number != jet::kErrDiskFull && !jet::IsReadOnlyFile(error) && !jet::IsInUse(error)) return {};
    return lead + ": its work table in the configuration database " + ConfigFolder + ConfigDbName +
           " cannot be written: " + WriteFailureReason(error);
}

SortOutcome SortData(bool includePrices) {
    const jet::RecordsetPtr rs = ReportRecordset;
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) {
        ui::MsgBox(QStringLiteral("No records in ds"), ui::vbCritical, kTitle);
        return SortOutcome::Sorted;
    }
    Walk walk{includePrices, rs};
    WalkFields().Use(rs);
    {
        // The merges are written together: one commit instead of one per changed row.
        jet::Transaction transaction(rs->ActiveConnection());
        rs->MoveFirst();
        walk.code.Take(rs, kWalkPrimaryCode);
        walk.desc.Take(rs, kWalkDescription);
        walk.rate.Take(rs, kWalkNetRate);
        walk.StartRun();
        for (rs->MoveNext(); !rs->Eof() && !walk.unwritable; rs->MoveNext())
            walk.NextRow();
        if (!walk.unwritable) walk.MarkRowBeforeLast();
        // A walk that stopped part way leaves DVPT as it was copied.
        if (walk.unwritable) return SortOutcome::Unwritable;
        if (transaction.Active() && transaction.Commit() != 0)
            walk.WriteFailed(60, rs->ActiveConnection()->LastError());
        if (walk.unwritable) return SortOutcome::Unwritable;
    }

    if (walk.marked > 0) {
        WarningsPending = true;
        Warn("Total marked items is " + QString::number(walk.marked));
    }
    if (WarningsPending && ShowWarnings() == FeedbackWindows::WarningsAnswer::Cancel)
        return SortOutcome::Cancelled;
    return SortOutcome::Sorted;
}
