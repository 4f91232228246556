#include "import/CiteImport.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "calc/ResourceUtils.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "import/ExcelImportUnits.h"
#include "import/OlderDatabase.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <new>

namespace cite {
namespace {

constexpr int kErrCiteOutOfMemory = 7; // the runtime's "Out of memory"

// A counter as at least `digits` digits; a number with a fraction as the Format picture gives it.
QString Digits(const QString& counter, int digits) {
    const double value = vb::Val(counter);
    if (value == std::floor(value) && value >= 0 && value <= jet::kMaxId)
        return QStringLiteral("%1").arg(qint64(value), digits, 10, QLatin1Char('0'));
    return vb::Format(value, QString(digits, QLatin1Char('0')));
}

QString CounterText(double value) {
    return QString::number(value, 'g', 15);
}

int LevelNumber(const QString& level) {
    return std::clamp(int(vb::Val(level)), 0, 4);
}

// A part of a code made from a counter: digits only (a library's code text, or a counter with a fraction,
// is not).
bool IsCounterPart(const QString& part) {
    return !part.isEmpty() &&
           std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct Failure {
    int number;
    QString description;
};

// A record's leading number; groups made elsewhere than ParseCite meet the same refusal of an infinity or
// NaN.
double GroupNumber(const QString& text) {
    double value = 0;
    if (!vb::FiniteVal(text, &value))
        throw Failure{vb::kErrTypeMismatch,
                      "The number \"" + text + "\" is not a number; nothing was imported."};
    if (!vb::FitsPlainDecimal(value))
        throw Failure{vb::kErrTypeMismatch,
                      "The number \"" + text + "\" is too large to be stored exactly; nothing was imported."};
    return value;
}

// A quantity the unit's places changed, as the closing message names it with the money it moved:
// "line 12 "Brick wall": 12.5 m2 -> 13 m2" and +6.25.
itemamount::MovedLine RoundedNote(const CiteGroup& g, double read, double stored) {
    return {QStringLiteral("line %1 \"%2\": %3 %4 \u2192 %5 %4")
                .arg(g.line)
                .arg(g.description.left(40), vb::PlainDecimal(read), g.units, vb::PlainDecimal(stored)),
            itemamount::AmountMoved(itemamount::PricedQuantity(read, g.units),
                                    itemamount::PricedQuantity(stored, g.units), vb::Val(g.rate))};
}

// A number of the file as the bill stores it (a timesing, a rate): its text when that is a plain decimal
// of the same number or holds no digit ("inc"), else the number's plain decimal text (never an exponent,
// which the evaluator splits).
std::pair<QString, double> BillStoredNumber(const QString& text) {
    const double value = GroupNumber(text);
    double plain = 0;
    const bool digits = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (!digits ||
        (vb::ParseStoredNumber(text, &plain) && plain == value && !text.contains(u'e', Qt::CaseInsensitive)))
        return {text, value};
    return {vb::PlainDecimal(value), value};
}

class Writer {
public:
    explicit Writer(const jet::ConnectionPtr& con) : con_(con) {}

    qint32 Insert(const QString& sql, const QVariantList& params) {
        Run(sql, params);
        return qint32(con_->LastInsertId());
    }
    void Run(const QString& sql, const QVariantList& params) {
        if (con_->Execute(sql, params) != 0)
            throw Failure{con_->LastError().number, con_->LastError().description};
    }

    const jet::ConnectionPtr& Connection() const { return con_; }

private:
    jet::ConnectionPtr con_;
};

const QString kInsertItem = QStringLiteral(
    "INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Quantity],[Actual Quantity],[Net Rate],"
    "[NetRateVal],[Page],[Units]) VALUES (4,?,?,?,?,?,?,?,?)");
const QString kInsertUnmeasured = QStringLiteral(
    "INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Net Rate],[NetRateVal],[Page],"
    "[Units]) VALUES (4,?,?,?,?,?,?)");
const QString kInsertHeading =
    QStringLiteral("INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Page]) VALUES (?,?,?,?)");
const QString kInsertDimension = QStringLiteral(
    "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES (?,1,1,1,?,?,1)");

ImportedRow WriteGroup(const CiteGroup& g, const QString& code, Writer& w, const ExcelImportUnits& units,
                       std::vector<itemamount::MovedLine>& rounded) {
    const double read = GroupNumber(g.quantity);
    const double quantity = FormattedQuantityNumber(FormatQuantityDP(read, units.Places(g.units)));
    if (quantity != read) rounded.push_back(RoundedNote(g, read, quantity));
    ImportedRow row;
    row.code = code;
    row.description = g.description;
    row.page = QStringLiteral("%1").arg(g.page, 4, 10, QLatin1Char('0'));
    if (quantity != 0) {
        row.level = 4;
        row.quantity = vb::PlainDecimal(quantity);
        row.units = g.units;
        const auto [rateText, rateValue] = BillStoredNumber(g.rate);
        row.itemId = w.Insert(kInsertItem, {row.code, row.description, row.quantity,
                                            itemamount::PricedQuantity(quantity, g.units), rateText,
                                            rateValue, row.page, row.units});
        const auto [timesIn, timesInVal] = BillStoredNumber(g.quantity);
        w.Run(kInsertDimension, {row.itemId, timesIn, timesInVal});
    } else if (!g.units.isEmpty()) {
        // An item priced without a quantity (a sum, an "item"): its unit and rate, no dimension row.
        row.level = 4;
        row.units = g.units;
        const auto [rateText, rateValue] = BillStoredNumber(g.rate);
        row.itemId =
            w.Insert(kInsertUnmeasured,
                     {row.code, row.description, rateText.isEmpty() ? QVariant() : QVariant(rateText),
                      rateText.isEmpty() ? QVariant() : QVariant(rateValue), row.page, row.units});
    } else {
        row.level = LevelNumber(g.level);
        row.itemId = w.Insert(kInsertHeading, {row.level, row.code, row.description, row.page});
    }
    if (const double rate = GroupNumber(g.rate); rate != 0) {
        CalcError err;
        if (const int prc = WritePluggedRate(w.Connection(), rate, row.itemId, row.code, &err))
            throw Failure{prc, err.description};
    }
    return row;
}

} // namespace

int IncrementLevelCode(const QString& level, LevelCodes& codes, int step) {
    const int n = LevelNumber(level);
    const double value = vb::Val(codes[size_t(n)]) + (n == 0 ? 1 : step);
    if (value > jet::kMaxId) return vb::kErrOverflow;
    codes[size_t(n)] = CounterText(value);
    return 0;
}

namespace {

// GetCode's parts: counter 0's, then one for each level from 1 to `level`.
QStringList CodeParts(LevelCodes& codes, const QString& level) {
    const int n = LevelNumber(level);
    const QString& first = codes[0];
    QStringList parts = {first.isEmpty()        ? QStringLiteral("00")
                         : vb::IsNumeric(first) ? vb::Format(vb::Val(first), QStringLiteral("00"))
                                                : first};
    for (int k = 1; k <= n; ++k) {
        if (codes[size_t(k)].isEmpty()) IncrementLevelCode(QString::number(k), codes, 10);
        parts << Digits(codes[size_t(k)], k < 4 ? 3 : 2);
    }
    for (int k = n + 1; k <= 4; ++k)
        codes[size_t(k)] = QStringLiteral("0");
    return parts;
}

} // namespace

QString GetCode(LevelCodes& codes, const QString& level) {
    return CodeParts(codes, level).join(QLatin1Char('.'));
}

int CodeFromDescription(const QString& description, LevelCodes& codes, const jet::ConnectionPtr& library,
                        bool* fromLibrary) {
    if (fromLibrary) *fromLibrary = false;
    if (library && library->IsOpen()) {
        const auto rs = jet::Recordset::Create();
        if (rs->Open(QStringLiteral("SELECT TOP 1 * FROM tblMainData WHERE Description = ? AND Level = 0"),
                     {description}, library, true) == 0 &&
            !rs->Eof()) {
            codes[0] = rs->Value(QStringLiteral("Primary Code")).toString();
            if (fromLibrary) *fromLibrary = true;
            return 0;
        }
    }
    return IncrementLevelCode(QStringLiteral("0"), codes, 10);
}

namespace {

// A row's code in its parts as GetCode makes them, and whether its first part is the code the library gave
// its level-0 heading (which stays as the library has it).
struct RowCode {
    QStringList parts;
    bool libraryFirst = false;
};

// The codes of the rows, each part made of a counter padded with noughts to the widest such part among the
// rows of its heading (the rows whose parts before it are the same).
QStringList PaddedCodes(const std::vector<RowCode>& rows) {
    const auto counted = [&](size_t i, qsizetype k) {
        return IsCounterPart(rows[i].parts[k]) && (k > 0 || !rows[i].libraryFirst);
    };
    // Calls `each` with every counted part of every row and the heading it belongs to (the parts before it).
    const auto forEachPart = [&](const auto& each) {
        for (size_t i = 0; i < rows.size(); ++i) {
            QString heading;
            for (qsizetype k = 0; k < rows[i].parts.size(); ++k) {
                if (counted(i, k)) each(i, k, heading);
                heading += rows[i].parts[k] + u'.';
            }
        }
    };
    QHash<QString, qsizetype> widths;
    forEachPart([&](size_t i, qsizetype k, const QString& heading) {
        qsizetype& width = widths[heading];
        width = std::max(width, rows[i].parts[k].size());
    });
    std::vector<QStringList> padded(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        padded[i] = rows[i].parts;
    forEachPart([&](size_t i, qsizetype k, const QString& heading) {
        padded[i][k] = padded[i][k].rightJustified(widths.value(heading), u'0');
    });
    QStringList codes;
    codes.reserve(qsizetype(rows.size()));
    for (const QStringList& code : padded)
        codes << code.join(u'.');
    return codes;
}

} // namespace

int GroupCodes(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library, QStringList* codes) {
    LevelCodes counters;
    std::vector<RowCode> rows;
    rows.reserve(groups.size());
    bool fromLibrary = false;
    for (const CiteGroup& g : groups) {
        const int rc = g.level == QLatin1String("0")
                           ? CodeFromDescription(g.firstDescription, counters, library, &fromLibrary)
                           : IncrementLevelCode(g.level, counters, 1);
        if (rc) return rc;
        rows.push_back({CodeParts(counters, g.level), fromLibrary});
    }
    *codes = PaddedCodes(rows);
    return 0;
}

namespace {

// The groups' rows written through `con`, inside the caller's transaction; 0, or the error number with
// *error its description.
int WriteGroups(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
                const jet::ConnectionPtr& con, ExcelImportUnits& units, std::vector<ImportedRow>* written,
                std::vector<itemamount::MovedLine>& rounded, QString* error) {
    Writer w(con);
    written->reserve(groups.size());
    try {
        QStringList codes;
        if (const int rc = GroupCodes(groups, library, &codes)) throw Failure{rc, QStringLiteral("Overflow")};
        // A unit the units table lacks keeps the places the file's quantities show.
        if (!UnitsRecordset || !UnitsRecordset->IsOpen())
            OpenRecordset(UnitsRecordset, ConfigConnection,
                          QStringLiteral("SELECT * from tblUnits ORDER BY Units"), true);
        units.LoadListed();
        for (const CiteGroup& g : groups)
            if (!g.units.isEmpty() && !units.Listed(g.units))
                units.Meet(g.units, QuantityPlacesShown(GroupNumber(g.quantity)));
        for (size_t i = 0; i < groups.size(); ++i)
            written->push_back(WriteGroup(groups[i], codes[qsizetype(i)], w, units, rounded));
    } catch (const Failure& f) {
        *error = f.description;
        return f.number;
    } catch (const std::bad_alloc&) {
        *error = OutOfMemoryText(QStringLiteral("importing the CITE file"));
        return kErrCiteOutOfMemory;
    }
    return 0;
}

// What the import tells beside its rows: the quantities the units' places rounded with the money each
// moved and what they moved together, and the units added to the units table (with the places their
// quantities showed, so that the bill goes on showing them so).
void CloseNotes(const ExcelImportUnits& units, const std::vector<itemamount::MovedLine>& rounded,
                QStringList* notes) {
    if (!notes) return;
    if (!rounded.empty())
        *notes << QStringLiteral("Quantities rounded to their unit's decimal places (the money moved):\n") +
                      itemamount::MovedList(rounded,
                                            QStringLiteral("The rounding moved the bill's total by "));
    QString why;
    const QStringList added = units.AddToTable(ConfigConnection, &why);
    if (!why.isEmpty())
        *notes << "The units the units table lacks could not be added to it (" + why +
                      "); the bill shows their quantities as whole numbers.";
    else if (!added.isEmpty())
        *notes << "Units added to the units table: " + added.join(QStringLiteral(", ")) + ".";
}

} // namespace

int ImportCite(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
               std::vector<ImportedRow>* rows, QString* error, QStringList* notes) {
    BillContext* bill = CurrentBill();
    const jet::ConnectionPtr con = bill ? bill->conData() : nullptr;
    if (!con) {
        *error = QStringLiteral("Object variable or With block variable not set");
        return 91;
    }
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) {
        *error = con->LastError().description;
        return tx.BeginResult();
    }
    std::vector<ImportedRow> written;
    ExcelImportUnits units;
    std::vector<itemamount::MovedLine> rounded;
    if (const int rc = WriteGroups(groups, library, con, units, &written, rounded, error)) return rc;
    if (const int rc = tx.Commit()) {
        *error = con->LastError().description;
        return rc;
    }
    CloseNotes(units, rounded, notes);
    if (rows) *rows = std::move(written);
    return 0;
}

int ImportCiteProject(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
                      const QString& target, std::vector<ImportedRow>* rows, QString* error,
                      QStringList* notes) {
    std::vector<ImportedRow> written;
    ExcelImportUnits units;
    std::vector<itemamount::MovedLine> rounded;
    const older::Outcome o =
        older::BuildDocument(target, older::CreateEmptyProject, [&](const jet::ConnectionPtr& con) {
            older::Outcome filled;
            filled.number = WriteGroups(groups, library, con, units, &written, rounded, &filled.description);
            filled.ok = filled.number == 0;
            filled.rows = int(written.size());
            return filled;
        });
    if (!o.ok) {
        *error = o.description;
        return o.number ? o.number : jet::kErrUnspecified;
    }
    CloseNotes(units, rounded, notes);
    if (rows) *rows = std::move(written);
    return 0;
}

} // namespace cite
