// The calculation check. The dimension rows, their items and the side-cast lines are each read in one
// query; corrections are written by statements in one transaction, so a check of a consistent bill costs
// three reads and one statement however large the bill is. Only a few bytes of each row are kept: the rows
// are read again for the quantities of corrected items.
#include "calc/mdlGlobalCheck.h"

#include "calc/CalcErrors.h"
#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <QDateTime>
#include <QVector>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double kExpressionTolerance = 0.001;
constexpr double kNumberTolerance = 0.0001;

// The current date and time as the log shows it.
QString Now() {
    return vb::FormatDate(QDateTime::currentDateTime(), QStringLiteral("General Date"));
}

using vb::NumberOrZero;
using vb::Text;

// Ids are read whole: a file written elsewhere may hold one past 32 bits, which must not stand for another.
using Id = qint64;

// The id in a fetched value: whole numbers arrive as int, or as qlonglong past 32 bits, and are read
// straight, as a general conversion costs more than the rest of a row's check.
Id IdOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(v.constData());
    default:
        return v.toLongLong();
    }
}

using Field = jet::Reader::Field;

// The id in a field of a row, read as stored where it is a whole number, as most are.
Id IdAt(const jet::Reader& rows, int field) {
    qint64 id = 0;
    return rows.Whole(field, &id) ? id : IdOf(rows.Value(field));
}

// The same for a field already looked at.
Id IdAt(const jet::Reader& rows, const Field* fields, int field) {
    qint64 id = 0;
    return fields[field].Whole(&id) ? id : IdOf(rows.Value(field));
}

// The UTF-8 bytes of a field read as a text, as Reader::Utf8 gives them; a null view for a value that is no
// text.
QByteArrayView Utf8Of(const Field& f) {
    return f.type == Field::Text ? f.text : QByteArrayView();
}

// A sign, digits and at most one point, with a digit among them: a text that is one number as it stands,
// which no decimal separator changes.
bool IsPlainDecimal(QByteArrayView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The number a plain decimal of up to 15 digits holds, as std::from_chars reads it: its digits as one whole
// number (exact below 2^53) divided once by a power of ten (exact up to 10^22) give the double nearest to
// the text. False for any other text, a leading "+" among them, which from_chars does not read.
bool ReadShortDecimal(QByteArrayView text, double* out) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !text.isEmpty() && text[0] == '-';
    quint64 whole = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return false;
            whole = whole * 10 + quint64(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const double v = double(whole) / kTens[decimals];
    *out = negative ? -v : v;
    return true;
}

// A dimension row as the check keeps it: what its pass over the rows needs, nothing of the row's texts.
// Only the rows that pass has something to do for are kept: those that are corrected or leave a fault,
// and the first of each item's.
struct DimRow {
    quint32 position;    // in the dimension query's rows
    quint32 item : 29;   // index in the items, or kNoItem
    quint32 fault : 1;   // evaluating its timesing left a fault to put back (see CheckDimensions)
    quint32 fix : 1;     // its TimesInVal is rewritten: it is wrong
    quint32 numbers : 1; // A, B or C is stored as a text (see DimensionNumbers)
};
constexpr quint32 kNoItem = (1u << 29) - 1;

// What the evaluator makes of a timesing text: its value, and the fault it noted in LastDbResult and
// LastErrorText, if any.
struct Evaluated {
    double value = 0;
    bool fault = false;
    std::pair<int, QString> noted;
};
constexpr qsizetype kEvaluatedTexts = 4096; // distinct texts remembered at a time

// The value a row's TimesInVal is rewritten with.
struct Fix {
    Id dimId = 0;
    double value = 0;
};

// A, B and C of a row that holds a dimension as a text (an older run stored the typed text, "12,5"): the
// number each text reads as with either decimal separator, Null for one that is a number already or no
// number at all.
struct DimensionNumbers {
    Id dimId = 0;
    QVariant values[3];
};

// An item of the bill. What it needs rewritten is found when it is read; the writes themselves
// are made in the rows' order, so a failure stops them where it always has.
struct Item {
    Id id = 0;
    int units = 0;              // index in the unit texts
    bool percent = false;       // in "%": Actual Quantity is a hundredth of Quantity
    bool quantityWrong = false; // Actual Quantity is not the number in Quantity (÷ 100 in "%")
    bool rateWrong = false;     // NetRateVal is not the number in Net Rate
    bool dirty = false;         // its quantity must be recomputed from its rows
    // Net Rate, and Quantity unless the check rewrites it, do not change during the check: one look at
    // each per item is enough.
    bool rateChecked = false;
    bool quantityChecked = false;
    bool logged = false; // corrected, so named in the log when it is shown
    bool hasRow = false; // a row of it is kept (see DimRow)
};

struct WasteLine {
    Id id = 0;
    QVariant linkId;
    QVariant calculation;
    QVariant result;
};

// Column positions of a recordset, looked up once.
QVector<int> Columns(const jet::RecordsetPtr& rs, std::initializer_list<const char*> names) {
    QVector<int> out;
    for (const char* n : names)
        out << rs->FieldIndex(QString::fromLatin1(n));
    return out;
}

// Neither Null nor an empty text; a number always has a text.
bool HasText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return !Text(v).isEmpty();
    }
}

// Whether Actual Quantity holds the number in Quantity (a hundredth of it in "%"). Outside "%" it is mostly
// a copy of the text, read once then. A Quantity whose digits are grouped in thousands ("1,234" beside 1234,
// as the older spreadsheet import stored priced quantities) holds the number every output reads in it.
bool SameNumber(const QVariant& actual, const QVariant& quantity, const QString& units) {
    const double q = GetFieldNumber(quantity);
    const bool copy = !itemamount::IsPercentUnit(units) && actual.typeId() == QMetaType::QString &&
                      quantity.typeId() == QMetaType::QString && actual.toString() == quantity.toString();
    if (copy) return true;
    const double a = GetFieldNumber(actual);
    if (std::fabs(a - itemamount::PricedQuantity(q, units)) <= kNumberTolerance) return true;
    const ItemQuantityReading read = ReadItemQuantity(quantity, actual, units);
    return !read.group.isNull() &&
           std::fabs(a - itemamount::PricedQuantity(*read.number, units)) <= kNumberTolerance;
}

// The number a dimension stored as a text reads as, with either decimal separator; Null for a value that is
// no text or no number.
QVariant TextDimension(const QVariant& v) {
    double n = 0;
    if (v.typeId() != QMetaType::QString || !vb::ParseStoredNumber(v.toString(), &n)) return {};
    return n;
}

// Found by a text's UTF-8 bytes, as read, without a string made for each look-up. The texts are short and
// one is looked up for each row: FNV-1a hashes them in a few instructions a byte.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
        quint64 h = 14695981039346656037ull;
        for (const unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        return size_t(h);
    }
};
template <class T> using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// The value `key` maps to, or a default one.
template <class Map> typename Map::mapped_type ValueAt(const Map& map, const typename Map::key_type& key) {
    const auto it = map.find(key);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

class Check {
public:
    Check(bool showLog, const CheckLog& log) : showLog_(showLog && log), log_(log) {}

    void Run() {
        if (showLog_) Log("Start of calculation check at " + Now());
        // One transaction for speed only: the corrections are independent of each other, and what was
        // written before a failure stays written.
        jet::Transaction batch(con_);
        const bool finished = Load() && CheckDimensions() && CheckSideCasts();
        if (!finished) Flush();
        batch.Commit();
        if (!finished) {
            if (failure_->number != 0) ShowErrBox(*failure_);
            return;
        }
        if (corrections_ > 0) Log("Errors detected and corrected");
        if (showLog_) Log("Finished checking at " + Now());
    }

private:
    void Log(const QString& line) {
        if (showLog_) log_(line);
    }

    // Keeps the first failure; one already reported (number 0) shows no further box.
    bool Fail(const jet::Error& e) {
        if (!failure_) failure_ = e;
        return false;
    }

    bool Exec(const QString& sql) {
        if (!con_) return Fail({kErrObjectNotSet, kObjectNotSetText});
        if (con_->Execute(sql) == 0) return true;
        return Fail(con_->LastError());
    }

    // A query of the rows to check, read once from first to last. `description` (or the layer's own text
    // when it is empty) reports a failure to read them, which ends the check.
    struct Query {
        QString sql;
        QString description;
        const char* procedure;
        const char* module;
    };

    static Query DimensionQuery() {
        return {"SELECT DimID, ItemID, TimesIn, TimesInVal, A, B, C FROM tblCalculations ORDER BY dimid",
                "Unable to connect to the tblCalculation recordset. Please try again.", "Form Activate",
                "frmBill"};
    }

    bool Open(jet::Reader& rows, const Query& q) {
        LastDbResult = rows.Open(q.sql, con_);
        return LastDbResult == 0 || ReadFailed(rows, q);
    }

    // After the last row: false when the rows could not all be read.
    bool ReadToEnd(const jet::Reader& rows, const Query& q) {
        LastDbResult = rows.LastError().number;
        return LastDbResult == 0 || ReadFailed(rows, q);
    }

    bool ReadFailed(const jet::Reader& rows, const Query& q) {
        LastErrorText = rows.LastError().description;
        // A copy: the report empties LastErrorText before it uses the text.
        const QString text = q.description.isEmpty() ? LastErrorText : q.description;
        ReportError(LastDbResult, text, QString::fromLatin1(q.procedure), QString::fromLatin1(q.module),
                    "Recordset failed " + q.sql, 0);
        return Fail({});
    }

    // In cost-plan mode the rows without a unit carry the plan's rolled-up totals and keep them. Elsewhere
    // their rates are cleared before they are checked: the items are read as cleared, and the rows are
    // written only where some item has an empty unit.
    bool ClearsUnitlessRates() const { return !CostPlanOn; }
    bool ClearUnitlessRates() {
        return !unitless_ || Exec("UPDATE tblMainData SET NetRateVal = 0 WHERE Units = ''");
    }

    // The dimension query is opened first, so a project without the table is reported as such; its rows
    // are read once the items are known, so each row is kept as its item's index.
    bool Load() {
        const Query q = DimensionQuery();
        jet::Reader rows;
        return Open(rows, q) && LoadItems() && ClearUnitlessRates() && LoadDimensions(rows, q) && LoadNames();
    }

    bool LoadItems() {
        // Every item, in ItemID order, so that a row finds its item by halving. An item without rows is
        // read too but never found by one, so nothing is checked or written for it: reading it costs less
        // than asking the rows' ItemID index, for each item, whether it has any.
        const Query q{"SELECT ItemID, Units, Quantity, [Actual Quantity], [Net Rate], NetRateVal FROM "
                      "tblMainData ORDER BY ItemID",
                      QString(), "cmdStart", "frmVerifyCalcs"};
        jet::Reader rows;
        if (!Open(rows, q)) return false;
        while (rows.Next())
            LoadItem(rows);
        return ReadToEnd(rows, q);
    }

    void LoadItem(const jet::Reader& rows) {
        Field* f = fields_;
        rows.Fields(0, 6, f);
        Item it;
        it.id = IdAt(rows, f, 0);
        it.units = UnitIndex(Utf8(rows, Utf8Of(f[1]), 1));
        it.percent = percentUnits_.at(it.units);
        // Actual Quantity is mostly a copy of Quantity's text, which holds the same number without reading
        // it.
        const QByteArrayView quantityText = Utf8Of(f[2]);
        it.quantityWrong = (it.percent || quantityText.isNull() || quantityText != Utf8Of(f[3])) &&
                           !SameNumber(rows.Value(3), rows.Value(2), units_[it.units]);
        // NetRateVal is mostly a number, read as stored; an empty unit's (as SQL's Units = '' finds it) is
        // read as cleared.
        double rateVal = 0;
        const bool unitless = ClearsUnitlessRates() && f[1].type == Field::Text && f[1].text.isEmpty();
        unitless_ = unitless_ || unitless;
        bool rateSet = unitless || f[5].Number(&rateVal);
        if (!rateSet) {
            const QVariant v = rows.Value(5);
            rateSet = !v.isNull() && HasText(v);
            rateVal = v.toDouble();
        }
        double rate = 0;
        if (rateSet) {
            rate = NetRate(rows, f[4]);
            it.rateWrong = !(std::fabs(rateVal - rate) <= kNumberTolerance);
        }
        // A key held twice (a file written elsewhere) keeps the last row read, as a lookup by key would.
        const bool again = !items_.isEmpty() && items_.back().id == it.id;
        if (!items_.isEmpty() && it.id < items_.back().id) itemsInOrder_ = false;
        if (again) {
            items_.back() = it;
            quantityTexts_.erase(quint32(items_.size() - 1));
            rates_.erase(quint32(items_.size() - 1));
        } else {
            items_.append(it);
        }
        // Only the few that are rewritten keep their texts or numbers.
        const quint32 index = quint32(items_.size() - 1);
        if (it.quantityWrong) quantityTexts_.insert_or_assign(index, Text(rows.Value(2)));
        if (it.rateWrong) rates_.insert_or_assign(index, rate);
    }

    // The UTF-8 bytes of a value read as a text, valid until the next row: most are texts, read without
    // making a QString. `bytes` are the field's as Reader::Utf8 gives them.
    std::string_view Utf8(const jet::Reader& rows, QByteArrayView bytes, int field) {
        if (!bytes.isNull()) return {bytes.data(), size_t(bytes.size())};
        converted_ = Text(rows.Value(field)).toUtf8();
        return {converted_.constData(), size_t(converted_.size())};
    }

    // The number in Net Rate, read with "," as a decimal point. Most rates are plain decimals, which that
    // reading leaves as they are.
    static double NetRate(const jet::Reader& rows, const Field& rate) {
        if (rate.type == Field::Text && rate.kind != Field::Date && rate.text.size() < 64 &&
            IsPlainDecimal(rate.text)) {
            // Read as vb::Val reads a short one; a number it reads another way goes to it.
            double v = 0;
            bool read = ReadShortDecimal(rate.text, &v);
            if (!read) {
                const char* end = rate.text.data() + rate.text.size();
                const auto [stop, ec] = std::from_chars(rate.text.data(), end, v);
                read = ec == std::errc() && stop == end;
            }
            if (read && std::isfinite(v) && std::fabs(v) >= std::numeric_limits<double>::min()) return v;
        }
        return vb::Val(ConvertDecimalComma(rows.Value(4)));
    }

    int UnitIndex(std::string_view units) {
        const auto found = unitIndex_.find(units);
        if (found != unitIndex_.cend()) return found->second;
        units_ << QString::fromUtf8(units.data(), qsizetype(units.size()));
        percentUnits_ << itemamount::IsPercentUnit(units_.back());
        return unitIndex_.emplace(units, int(units_.size()) - 1).first->second;
    }

    // The index of the item with the id, or kNoItem. A row's item is mostly the one of the row before, or
    // else, where the items are in id order as read, the one after it.
    quint32 ItemIndex(Id id) {
        if (lastIndex_ != kNoItem && items_.at(lastIndex_).id == id) return lastIndex_;
        return FindItem(id);
    }

    quint32 FindItem(Id id) {
        if (lastIndex_ != kNoItem) {
            const quint32 next = lastIndex_ + 1;
            if (itemsInOrder_ && next < quint32(items_.size()) && items_.at(next).id == id)
                return lastIndex_ = next;
        }
        const auto it = std::lower_bound(items_.cbegin(), items_.cend(), id,
                                         [](const Item& item, Id key) { return item.id < key; });
        if (it == items_.cend() || it->id != id) return kNoItem;
        return lastIndex_ = quint32(it - items_.cbegin());
    }

    // Each row's timesing is evaluated as it is read, so its text is not kept. The rows after one that
    // cannot be evaluated are only read through: the check stops there.
    bool LoadDimensions(jet::Reader& rows, const Query& q) {
        const QString errorText = LastErrorText;
        while (rows.Next()) {
            if (!stop_) LoadDimension(rows);
        }
        LastErrorText = errorText;
        return ReadToEnd(rows, q);
    }

    void LoadDimension(const jet::Reader& rows) {
        const quint32 position = dimensionRows_++;
        // ItemID, TimesIn and TimesInVal are looked at once; A, B and C are read only where they hold a
        // text, DimID only for a row that is rewritten.
        Field* f = fields_;
        rows.Fields(1, 3, f);
        Field::Type dimensions[3];
        rows.Types(4, 3, dimensions);
        // A row never given a timesing text counts as an empty one rather than stopping every check.
        const Evaluated* e = Evaluate(Utf8(rows, Utf8Of(f[1]), 2));
        if (!e) return;
        // A fault the evaluator noted is put back when the check reaches the row (see CheckDimensions).
        if (e->fault) faults_.append(e->noted);
        // TimesInVal is mostly a number, read as stored.
        double stored = 0;
        bool fix = false;
        if (f[2].Number(&stored)) {
            fix = std::fabs(e->value - stored) > kExpressionTolerance;
        } else {
            const QVariant v = rows.Value(3);
            fix = v.isNull() || v.typeId() == QMetaType::QString ||
                  std::fabs(e->value - v.toDouble()) > kExpressionTolerance;
        }
        qint64 itemId = 0;
        const quint32 item = ItemIndex(f[0].Whole(&itemId) ? itemId : IdOf(rows.Value(1)));
        bool texts = false;
        // Dimensions are numbers but in files an older run wrote: only a text is read as a value.
        if (fix || dimensions[0] == Field::Text || dimensions[1] == Field::Text ||
            dimensions[2] == Field::Text) {
            const Id dimId = IdAt(rows, 0);
            if (fix) fixes_.append({dimId, e->value});
            for (int k = 0; k < 3; ++k) {
                if (dimensions[k] != Field::Text) continue;
                QVariant number = TextDimension(rows.Value(4 + k));
                if (number.isNull()) continue;
                if (!texts) numbers_.append(DimensionNumbers{dimId, {}});
                numbers_.back().values[k] = std::move(number);
                texts = true;
            }
        }
        if (!e->fault && !fix && !texts && (item == kNoItem || items_.at(item).hasRow)) return;
        if (item != kNoItem) {
            Item& it = items_[item];
            it.hasRow = true;
            if ((fix || texts) && !it.logged) {
                it.logged = true;
                ++logged_;
            }
        }
        rows_.append({position, item, e->fault, fix, texts});
    }

    // "code description" of each item the log names, read only when the log is shown and names any: most
    // checks correct nothing.
    bool LoadNames() {
        if (!showLog_ || logged_ == 0) return true;
        const Query q{"SELECT ItemID, [Primary Code], Description FROM tblMainData ORDER BY ItemID",
                      QString(), "cmdStart", "frmVerifyCalcs"};
        jet::Reader rows;
        if (!Open(rows, q)) return false;
        while (rows.Next()) {
            const quint32 index = ItemIndex(IdOf(rows.Value(0)));
            // A key held twice keeps the last row read, as the items do.
            if (index != kNoItem && items_[index].logged)
                names_.insert_or_assign(index, Text(rows.Value(1)) + " " + Text(rows.Value(2)));
        }
        return ReadToEnd(rows, q);
    }

    // A timesing's value, evaluated once for each text: the same few texts fill most of a bill's rows.
    // One that cannot be evaluated is not kept: the check stops there (stop_), and nullptr is returned.
    const Evaluated* Evaluate(std::string_view typed) {
        const auto found = evaluated_.find(typed);
        if (found != evaluated_.cend()) return &found->second;
        QString text = QString::fromUtf8(typed.data(), qsizetype(typed.size()));
        if (text.contains(QLatin1String(".."))) text.replace(QLatin1String(".."), QLatin1String("."));
        LastDbResult = 0;
        CalcError err;
        Evaluated e;
        e.value = EvaluateStoredExpression(text, &err);
        e.fault = LastDbResult != 0;
        if (e.fault) e.noted = {LastDbResult, LastErrorText};
        if (err.number != 0) {
            // Its fault, too, is put back when the check reaches the row.
            if (e.fault) faults_.append(e.noted);
            stop_ = jet::Error{err.number, err.description};
            stopFault_ = e.fault;
            return nullptr;
        }
        if (evaluated_.size() >= size_t(kEvaluatedTexts)) evaluated_.clear();
        return &evaluated_.emplace(typed, std::move(e)).first->second;
    }

    // The evaluator leaves its last fault in LastDbResult and LastErrorText; as the rows were evaluated
    // while they were read, each row's fault is put back in its turn, where a caller would have found it.
    void PutBackFault(int& next) {
        LastDbResult = faults_[next].first;
        LastErrorText = faults_[next].second;
        ++next;
    }

    bool CheckDimensions() {
        int nextFault = 0, nextFix = 0, nextNumbers = 0;
        for (const DimRow& row : std::as_const(rows_)) {
            const int i = int(row.position);
            if (row.fault) PutBackFault(nextFault);
            const Fix* fix = row.fix ? &fixes_[nextFix++] : nullptr;
            const DimensionNumbers* numbers = row.numbers ? &numbers_[nextNumbers++] : nullptr;
            if (row.item == kNoItem) {
                // A row whose item is gone: its own values are put right; no item is touched or counted.
                if (fix && !WriteTimesInVal(i, *fix)) return false;
                if (numbers && !WriteDimensions(*numbers)) return false;
                continue;
            }
            const Item& item = items_.at(row.item);
            if (fix || numbers) {
                if (!Correct(i, row.item, fix, numbers)) return false;
            } else if (!item.dirty && !item.quantityChecked && !CopyQuantity(row.item)) {
                return false;
            }
            if (!item.rateChecked && !CheckRate(row.item)) return false;
        }
        if (stop_) {
            if (stopFault_) PutBackFault(nextFault);
            return Fail(*stop_);
        }
        return Flush();
    }

    bool WriteTimesInVal(int row, const Fix& fix) {
        const QString number = SqlNumber(fix.value);
        if (!Exec("UPDATE tblCalculations SET [TimesInVal] = " + number +
                  " WHERE DimID = " + QString::number(fix.dimId)))
            return false;
        written_.append({row, number.toDouble()});
        return true;
    }

    // A dimension stored as a text is stored as its number, which every sum then reads.
    bool WriteDimensions(const DimensionNumbers& numbers) {
        static const char* const kFields[] = {"A", "B", "C"};
        for (int k = 0; k < 3; ++k) {
            if (numbers.values[k].isNull()) continue;
            if (!Exec(QStringLiteral("UPDATE tblCalculations SET [") + QLatin1String(kFields[k]) +
                      "] = " + SqlNumber(numbers.values[k].toDouble()) +
                      " WHERE DimID = " + QString::number(numbers.dimId)))
                return false;
        }
        return true;
    }

    bool Correct(int row, quint32 index, const Fix* fix, const DimensionNumbers* numbers) {
        ++corrections_;
        if (showLog_) Log(ValueAt(names_, index));
        if (fix && !WriteTimesInVal(row, *fix)) return false;
        if (numbers && !WriteDimensions(*numbers)) return false;
        // The quantity follows from all the item's rows; it is written once they have all been seen.
        Item& item = items_[index];
        if (!item.dirty) dirtyItems_ << index;
        item.dirty = true;
        return true;
    }

    // Actual Quantity is a copy of Quantity for an item outside "%", a hundredth of its number in "%".
    bool CopyQuantity(quint32 index) {
        Item& item = items_[index];
        if (item.quantityChecked) return true;
        item.quantityChecked = true;
        if (!item.quantityWrong) return true;
        const QString quantity = ValueAt(quantityTexts_, index);
        const QString actual =
            item.percent ? SqlNumber(itemamount::PricedQuantity(GetFieldNumber(quantity), units_[item.units]))
                         : quantity;
        return Exec("UPDATE tblMainData SET [Actual Quantity] = '" + EscapeQuotes(actual) +
                    "' WHERE ItemID = " + QString::number(item.id));
    }

    // NetRateVal is the number written in Net Rate, read with "," as a decimal point; an empty one stays so.
    bool CheckRate(quint32 index) {
        Item& item = items_[index];
        if (item.rateChecked) return true;
        item.rateChecked = true;
        if (!item.rateWrong) return true;
        return Exec("UPDATE tblMainData SET netrateval = " + SqlNumber(ValueAt(rates_, index)) +
                    " WHERE ItemID = " + QString::number(item.id));
    }

    // The sums of TimesInVal × A × B × C over each dirty item's complete rows, in DimID order; 0 for one
    // without any. The rows are read again, each rewritten one taking the value written.
    bool DimensionTotals(QVector<double>& totals) {
        totals.fill(0, items_.size());
        const Query q = DimensionQuery();
        jet::Reader rows;
        if (!Open(rows, q)) return false;
        auto written = written_.cbegin();
        for (int i = 0; rows.Next(); ++i) {
            while (written != written_.cend() && written->first < i)
                ++written;
            const quint32 index = ItemIndex(IdOf(rows.Value(1)));
            if (index == kNoItem || !items_[index].dirty) continue;
            const QVariant a = rows.Value(4), b = rows.Value(5), c = rows.Value(6);
            QVariant t =
                written != written_.cend() && written->first == i ? QVariant(written->second) : rows.Value(3);
            if (t.isNull() || a.isNull() || b.isNull() || c.isNull()) continue;
            totals[index] += t.toDouble() * a.toDouble() * b.toDouble() * c.toDouble();
        }
        return ReadToEnd(rows, q);
    }

    bool WriteQuantity(quint32 index, double total) {
        Item& item = items_[index];
        // Stored in "." form whatever the user's format, as every reader of the bill takes it back.
        const double q = FormattedQuantityNumber(FormatQuantity(total, units_[item.units]));
        const QString quantity = SqlNumber(q);
        const QString actual = SqlNumber(itemamount::PricedQuantity(q, units_[item.units]));
        if (!Exec("UPDATE tblMainData SET Quantity = '" + quantity + "', [Actual Quantity] = '" + actual +
                  "' WHERE ItemID = " + QString::number(item.id)))
            return false;
        item.dirty = false;
        return true;
    }

    // Writes what the check has computed but not yet written: the quantities of corrected items and the
    // totals of corrected side casts.
    bool Flush() {
        if (!dirtyItems_.isEmpty()) {
            QVector<double> totals;
            if (!DimensionTotals(totals)) return false;
            for (quint32 index : std::as_const(dirtyItems_)) {
                if (items_[index].dirty && !WriteQuantity(index, totals[index])) return false;
            }
            dirtyItems_.clear();
        }
        for (Id id : std::as_const(dirtyCasts_)) {
            if (!Exec("UPDATE tblWasteNames SET [Value] = " + SqlNumber(CastTotal(id)) +
                      " WHERE itemId = " + QString::number(id)))
                return false;
        }
        dirtyCasts_.clear();
        return true;
    }

    bool CheckSideCasts() {
        // A project without side-cast tables has nothing to check here.
        LastDbResult = OpenRecordset(
            RsTemp1, con_, "SELECT ItemID, LinkID, Calculation, Result FROM tblWasteCalcs ORDER BY itemid",
            true);
        if (LastDbResult != 0) return true;
        const QVector<int> f = Columns(RsTemp1, {"ItemID", "LinkID", "Calculation", "Result"});
        for (; !RsTemp1->Eof(); RsTemp1->MoveNext()) {
            WasteLine w;
            w.id = RsTemp1->Value(f[0]).toLongLong();
            w.linkId = RsTemp1->Value(f[1]);
            w.calculation = RsTemp1->Value(f[2]);
            w.result = RsTemp1->Value(f[3]);
            if (!w.linkId.isNull()) castLines_[w.linkId.toLongLong()].append(lines_.size());
            lines_ << w;
        }
        for (WasteLine& w : lines_) {
            CalcError err;
            const double value = EvaluateStoredExpression(Text(w.calculation), &err);
            if (err.number != 0) return Fail({err.number, err.description});
            if (!w.result.isNull() && std::fabs(value - w.result.toDouble()) <= kExpressionTolerance)
                continue;
            const QString number = SqlNumber(value);
            if (!Exec("UPDATE tblWasteCalcs SET [Result] = " + number +
                      " WHERE ItemId = " + QString::number(w.id)))
                return false;
            w.result = number.toDouble();
            // A line that belongs to no side cast has no total to carry.
            if (!w.linkId.isNull()) dirtyCasts_.insert(w.linkId.toLongLong());
        }
        return Flush();
    }

    double CastTotal(Id castId) const {
        double total = 0;
        for (int i : ValueAt(castLines_, castId))
            total += NumberOrZero(lines_[i].result);
        return total;
    }

    const bool showLog_;
    const CheckLog& log_;
    const jet::ConnectionPtr con_ = BillConnection;
    std::optional<jet::Error> failure_;
    int corrections_ = 0;
    bool unitless_ = false; // an item has an empty unit, whose rate is cleared
    // The bill's items, in id order, and what only a few of them need.
    QVector<Item> items_;
    bool itemsInOrder_ = true; // each id greater than the one before, as an integer key is read
    quint32 lastIndex_ = kNoItem;
    int logged_ = 0;                // items marked logged
    // Standard tables throughout: one that grows out of memory throws, where this Qt's QHash ends the program.
    std::unordered_map<quint32, QString> names_; // of the items marked logged, when the log is shown
    QStringList units_;
    QVector<bool> percentUnits_; // of each unit text
    TextMap<int> unitIndex_;     // by UTF-8 text
    std::unordered_map<quint32, QString> quantityTexts_;
    std::unordered_map<quint32, double> rates_;
    // The dimension rows kept, in DimID order, up to one that cannot be evaluated (stop_).
    QVector<DimRow> rows_;
    quint32 dimensionRows_ = 0; // read up to there
    // The row being read: fields looked at (only the member each one's type names is of this row), and a
    // value that is no text as one.
    Field fields_[6];
    QByteArray converted_;
    QVector<Fix> fixes_;                      // of the rows marked fix, in order
    QVector<DimensionNumbers> numbers_;       // of the rows marked numbers, in order
    TextMap<Evaluated> evaluated_;            // by UTF-8 text
    QVector<std::pair<int, QString>> faults_; // of the rows marked fault (and the stopping row), in order
    std::optional<jet::Error> stop_;
    bool stopFault_ = false;
    QVector<std::pair<int, double>> written_; // rows whose TimesInVal was rewritten, with the value
    QVector<quint32> dirtyItems_;
    QVector<WasteLine> lines_;
    std::unordered_map<Id, QVector<int>> castLines_;
    std::unordered_set<Id> dirtyCasts_;
};

} // namespace

void CheckCalculations(bool showLog, const CheckLog& log) {
    Check(showLog, log).Run();
}

QString SqlNumber(double value) {
    return vb::PlainDecimal(value);
}
