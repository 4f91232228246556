// The calculation check. The dimension rows, their items and the side-cast lines are each read in one
// query; corrections are written by statements in one transaction, so a check of a consistent bill costs
// three reads and one statement however large the bill is.
#include "calc/mdlGlobalCheck.h"

#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVector>
#include <cmath>
#include <optional>

namespace {

constexpr double kExpressionTolerance = 0.001;
constexpr double kNumberTolerance = 0.0001;

// The current date and time as the log shows it.
QString Now() {
    return vb::FormatDate(QDateTime::currentDateTime(), QStringLiteral("General Date"));
}

double ToDouble(const QVariant& v) {
    return v.isNull() ? 0 : v.toDouble();
}

QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A quantity as FormatQuantity gives it (a number, or a text in the user's format) read back as a number.
double QuantityNumber(const QVariant& q) {
    if (q.typeId() != QMetaType::QString) return q.toDouble();
    return vb::CDbl(q.toString());
}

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

struct DimRow {
    Id dimId = 0;
    Id itemId = 0;
    QVariant timesIn;
    QVariant timesInVal;
    QVariant a, b, c;
};

struct Item {
    QString code;
    QString description;
    QString units;
    QVariant quantity;
    QVariant actualQuantity;
    QVariant netRate;
    QVariant netRateVal;
    QVector<int> rows;  // its dimension rows, in DimID order
    bool dirty = false; // its quantity must be recomputed from its rows
    // Net Rate, and Quantity unless the check rewrites it, do not change during the check: one look at
    // each per item is enough.
    bool rateChecked = false;
    bool quantityChecked = false;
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

class Check {
public:
    Check(bool showLog, const CheckLog& log) : showLog_(showLog && log), log_(log) {}

    void Run() {
        Log("Start of calculation check at " + Now());
        // One transaction for speed only: the corrections are independent of each other, and what was
        // written before a failure stays written.
        jet::Transaction batch(con_);
        const bool finished =
            ClearUnitlessRates() && LoadDimensions() && LoadItems() && CheckDimensions() && CheckSideCasts();
        if (!finished) Flush();
        batch.Commit();
        if (!finished) {
            if (failure_->number != 0) ShowErrBox(*failure_);
            return;
        }
        if (corrections_ > 0) Log("Errors detected and corrected");
        Log("Finished checking at " + Now());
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

    // In cost-plan mode the rows without a unit carry the plan's rolled-up totals and keep them.
    bool ClearUnitlessRates() {
        return CostPlanOn || Exec("UPDATE tblMainData SET NetRateVal = 0 WHERE Units = ''");
    }

    bool LoadDimensions() {
        const Query q{
            "SELECT DimID, ItemID, TimesIn, TimesInVal, A, B, C FROM tblCalculations ORDER BY dimid",
            "Unable to connect to the tblCalculation recordset. Please try again.", "Form Activate",
            "frmBill"};
        jet::Reader rows;
        if (!Open(rows, q)) return false;
        while (rows.Next()) {
            DimRow r;
            r.dimId = IdOf(rows.Value(0));
            r.itemId = IdOf(rows.Value(1));
            r.timesIn = rows.Value(2);
            r.timesInVal = rows.Value(3);
            r.a = rows.Value(4);
            r.b = rows.Value(5);
            r.c = rows.Value(6);
            rows_.append(std::move(r));
        }
        return ReadToEnd(rows, q);
    }

    bool LoadItems() {
        // Each item looks for its rows in the rows' ItemID index, rather than every row's ItemID being
        // gathered into a list first.
        const Query q{"SELECT ItemID, [Primary Code], Description, Units, Quantity, [Actual Quantity], "
                      "[Net Rate], NetRateVal FROM tblMainData AS m WHERE EXISTS (SELECT * FROM "
                      "tblCalculations AS c WHERE c.ItemID = m.ItemID)",
                      QString(), "cmdStart", "frmVerifyCalcs"};
        jet::Reader rows;
        if (!Open(rows, q)) return false;
        while (rows.Next()) {
            Item& it = items_[IdOf(rows.Value(0))];
            it.code = Text(rows.Value(1));
            it.description = Text(rows.Value(2));
            it.units = Text(rows.Value(3));
            it.quantity = rows.Value(4);
            it.actualQuantity = rows.Value(5);
            it.netRate = rows.Value(6);
            it.netRateVal = rows.Value(7);
        }
        if (!ReadToEnd(rows, q)) return false;
        for (int i = 0; i < rows_.size(); ++i) {
            auto it = items_.find(rows_[i].itemId);
            if (it != items_.end()) it->rows << i;
        }
        return true;
    }

    bool CheckDimensions() {
        for (int i = 0; i < rows_.size(); ++i) {
            DimRow& row = rows_[i];
            // A row never given a timesing text counts as an empty one rather than stopping every check.
            QString text = Text(row.timesIn);
            if (text.contains(QLatin1String(".."))) text.replace(QLatin1String(".."), QLatin1String("."));
            CalcError err;
            const double value = EvaluateExpression(text, &err);
            if (err.number != 0) return Fail({err.number, err.description});
            const bool wrong = row.timesInVal.isNull() ||
                               std::fabs(value - row.timesInVal.toDouble()) > kExpressionTolerance;
            auto it = items_.find(row.itemId);
            if (it == items_.end()) {
                // A row whose item is gone: its own value is put right; no item is touched or counted.
                if (wrong && !WriteTimesInVal(row, value)) return false;
                continue;
            }
            Item& item = *it;
            if (item.units == QLatin1String("%") || wrong) {
                if (!Correct(row, item, value)) return false;
            } else if (!item.dirty && !CopyQuantity(row.itemId, item)) {
                return false;
            }
            if (!CheckRate(row.itemId, item)) return false;
        }
        return Flush();
    }

    bool WriteTimesInVal(DimRow& row, double value) {
        const QString number = SqlNumber(value);
        if (!Exec("UPDATE tblCalculations SET [TimesInVal] = " + number +
                  " WHERE DimID = " + QString::number(row.dimId)))
            return false;
        row.timesInVal = number.toDouble();
        return true;
    }

    bool Correct(DimRow& row, Item& item, double value) {
        ++corrections_;
        Log(item.code + " " + item.description);
        if (!WriteTimesInVal(row, value)) return false;
        // The quantity follows from all the item's rows; it is written once they have all been seen.
        if (!item.dirty) dirtyItems_ << row.itemId;
        item.dirty = true;
        return true;
    }

    // Actual Quantity is a copy of Quantity for an item outside "%".
    bool CopyQuantity(Id itemId, Item& item) {
        if (item.quantityChecked) return true;
        item.quantityChecked = true;
        if (std::fabs(GetFieldNumber(item.actualQuantity) - GetFieldNumber(item.quantity)) <=
            kNumberTolerance)
            return true;
        const QString q = Text(item.quantity);
        if (!Exec("UPDATE tblMainData SET [Actual Quantity] = '" + EscapeQuotes(q) +
                  "' WHERE ItemID = " + QString::number(itemId)))
            return false;
        item.actualQuantity = q;
        return true;
    }

    // NetRateVal is the number written in Net Rate, read with "," as a decimal point; an empty one stays so.
    bool CheckRate(Id itemId, Item& item) {
        if (item.rateChecked) return true;
        item.rateChecked = true;
        if (item.netRateVal.isNull() || Text(item.netRateVal).isEmpty()) return true;
        const double rate = vb::Val(ConvertDecimalComma(item.netRate));
        if (std::fabs(item.netRateVal.toDouble() - rate) <= kNumberTolerance) return true;
        if (!Exec("UPDATE tblMainData SET netrateval = " + SqlNumber(rate) +
                  " WHERE ItemID = " + QString::number(itemId)))
            return false;
        item.netRateVal = rate;
        return true;
    }

    // The sum of TimesInVal × A × B × C over the item's complete rows; 0 when it has none.
    double DimensionTotal(const Item& item) const {
        double total = 0;
        for (int i : item.rows) {
            const DimRow& r = rows_[i];
            if (r.timesInVal.isNull() || r.a.isNull() || r.b.isNull() || r.c.isNull()) continue;
            total += r.timesInVal.toDouble() * r.a.toDouble() * r.b.toDouble() * r.c.toDouble();
        }
        return total;
    }

    bool WriteQuantity(Id itemId, Item& item) {
        const double q = QuantityNumber(FormatQuantity(DimensionTotal(item), item.units));
        const QString quantity = vb::CStr(q);
        const QString actual = vb::CStr(item.units == QLatin1String("%") ? q / 100 : q);
        if (!Exec("UPDATE tblMainData SET Quantity = '" + quantity + "', [Actual Quantity] = '" + actual +
                  "' WHERE ItemID = " + QString::number(itemId)))
            return false;
        item.quantity = quantity;
        item.actualQuantity = actual;
        item.dirty = false;
        return true;
    }

    // Writes what the check has computed but not yet written: the quantities of corrected items and the
    // totals of corrected side casts.
    bool Flush() {
        for (Id id : std::as_const(dirtyItems_)) {
            Item& item = items_[id];
            if (item.dirty && !WriteQuantity(id, item)) return false;
        }
        dirtyItems_.clear();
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
            if (!w.linkId.isNull()) castLines_[w.linkId.toLongLong()] << lines_.size();
            lines_ << w;
        }
        for (WasteLine& w : lines_) {
            CalcError err;
            const double value = EvaluateExpression(Text(w.calculation), &err);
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
        for (int i : castLines_.value(castId))
            total += ToDouble(lines_[i].result);
        return total;
    }

    const bool showLog_;
    const CheckLog& log_;
    const jet::ConnectionPtr con_ = BillConnection;
    std::optional<jet::Error> failure_;
    int corrections_ = 0;
    QVector<DimRow> rows_;
    QHash<Id, Item> items_;
    QVector<Id> dirtyItems_;
    QVector<WasteLine> lines_;
    QHash<Id, QVector<int>> castLines_;
    QSet<Id> dirtyCasts_;
};

} // namespace

void CheckCalculations(bool showLog, const CheckLog& log) {
    Check(showLog, log).Run();
}

QString SqlNumber(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    const QString shortest = QString::number(value, 'g', 15);
    if (!shortest.contains(QLatin1Char('e'))) return shortest;
    // Very large or small numbers: the same 15 digits written out in full.
    const double rounded = shortest.toDouble();
    const int decimals = std::max(0, 14 - int(std::floor(std::log10(std::fabs(rounded)))));
    QString s = QString::number(rounded, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}
