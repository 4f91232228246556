#include "import/OlderBillConversion.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "import/OlderConversion.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace older {

namespace {

// The dimension rows of one project, grouped by their item number once, each group in table order.
class DimensionRows {
public:
    DimensionRows(const mdb::Table& calc, bool present) : calc_(calc), present_(present) {
        const int item = calc.ColumnIndex(QStringLiteral("Item"));
        for (int r = 0; r < calc.rows.size(); ++r) {
            const QVariant v = item < 0 ? QVariant() : calc.rows[r].value(item);
            const double n = LeadingNumberOf(v);
            if (v.isNull() || n != std::floor(n) || std::fabs(n) > jet::kMaxId) continue;
            groups_[qint32(n)].push_back(r);
        }
    }
    const std::vector<int>& Of(qint32 item) const {
        static const std::vector<int> none;
        const auto it = groups_.find(item);
        return it == groups_.end() ? none : it->second;
    }
    const mdb::Table& Table() const { return calc_; }
    bool Present() const { return present_; }

private:
    const mdb::Table& calc_;
    bool present_;
    std::unordered_map<qint32, std::vector<int>> groups_;
};

// The dimensions and decimal places of each unit, looked up once.
class UnitRules {
public:
    struct Rule {
        int dims;
        int places;
    };
    const Rule& Of(const QString& units) {
        auto it = rules_.find(units);
        if (it == rules_.end()) it = rules_.emplace(units, Rule{GetUnitDims(units), GetUnitDP(units)}).first;
        return it->second;
    }

private:
    std::unordered_map<QString, Rule> rules_;
};

struct DimRow {
    double a, b, c;
    QString timesIn;
    double timesInVal;
    QString notes;
};

QString QuantityText(const QVariant& formatted) {
    if (formatted.typeId() == QMetaType::QString) return formatted.toString();
    return vb::CStr(formatted.toDouble());
}

class Converter {
public:
    Converter(const jet::ConnectionPtr& con, const mdb::Table& items, const DimensionRows& dims,
              const BillConversionHooks& hooks)
        : con_(con), items_(items), dims_(dims), hooks_(hooks) {}

    Outcome Run() {
        Outcome o;
        const int count = static_cast<int>(items_.rows.size());
        try {
            for (int i = 0; i < count; ++i) {
                if (hooks_.progress && !hooks_.progress(int(double(i) / count * 100))) {
                    o.aborted = true;
                    break;
                }
                Item(items_.rows[i]);
                ++o.rows;
            }
        } catch (const Failure& f) {
            o.number = f.number;
            o.description = f.description;
            return o;
        }
        o.ok = true;
        return o;
    }

private:
    QVariant Field(const mdb::Row& row, const QString& name) const { return items_.Value(row, name); }

    void Item(const mdb::Row& row) {
        const QString code = TextOf(Field(row, QStringLiteral("Code")));
        const QVariant rate = Field(row, QStringLiteral("Rate"));
        const double rateValue = FiniteNumberOf(items_, row, QStringLiteral("Rate"));
        const QVariant quantity = Field(row, QStringLiteral("Quantity"));
        const QVariant unitsField = Field(row, QStringLiteral("Units"));
        const QString units = vb::Trim(TextOf(unitsField));
        const bool priced = !rate.isNull() && rateValue != 0;

        std::vector<DimRow> rows;
        QVariant quantityText;
        if (!quantity.isNull() && FiniteNumberOf(items_, row, QStringLiteral("Quantity")) != 0) {
            const UnitRules::Rule& rule = units_.Of(units);
            const QVariant item = Field(row, QStringLiteral("Item"));
            if (item.isNull())
                throw Failure{jet::kErrUnspecified, "The item " + code + " has no Item number."};
            if (!dims_.Present())
                throw Failure{jet::kErrUnspecified,
                              "The table of dimension rows of this project does not exist."};
            double total = 0;
            for (int r : dims_.Of(vb::CLng(FiniteNumberOf(items_, row, QStringLiteral("Item"))))) {
                rows.push_back(Dimension(dims_.Table().rows[r], code, rule.dims));
                const DimRow& d = rows.back();
                CalcError error;
                const double times = EvaluateExpression(d.timesIn, &error);
                // A timesing such as "1e309", or dimensions too large to multiply, give no quantity.
                if (error.number != 0 && error.number != vb::kErrOverflow)
                    throw Failure{error.number, error.description};
                total += d.a * d.b * d.c * times;
                if (error.number == vb::kErrOverflow || !std::isfinite(total))
                    throw Failure{
                        vb::kErrTypeMismatch,
                        QStringLiteral("Row %1 of [%2]: the Times in \"%3\" gives a quantity that is not a "
                                       "number; nothing was converted.")
                            .arg(r + 1)
                            .arg(dims_.Table().name, d.timesIn)};
            }
            quantityText = QuantityText(FormatQuantityDP(total, rule.places));
        }
        Run(QStringLiteral(
                "INSERT INTO tblMainData ([Primary Code],[Description],[Level],[Element],[Location],"
                "[Net Rate],[NetRateVal],[Quantity],[Units]) VALUES (?,?,?,?,?,?,?,?,?)"),
            {TextOrNull(Field(row, QStringLiteral("Code"))),
             TextOrNull(Field(row, QStringLiteral("Description"))), Field(row, QStringLiteral("Level")),
             TextOf(Field(row, QStringLiteral("Element"))), TextOf(Field(row, QStringLiteral("Location"))),
             priced ? QVariant(TextOf(rate)) : QVariant(), priced ? QVariant(rateValue) : QVariant(),
             quantityText, unitsField.isNull() ? QVariant() : QVariant(units)});
        const qint32 itemId = qint32(con_->LastInsertId());
        int order = 0;
        for (const DimRow& d : rows)
            Run(QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,Notes1,OrderNo) "
                               "VALUES (?,?,?,?,?,?,?,?)"),
                {itemId, d.a, d.b, d.c, d.timesIn, d.timesInVal, d.notes, ++order});
    }

    DimRow Dimension(const mdb::Row& row, const QString& code, int unitDims) {
        const mdb::Table& calc = dims_.Table();
        DimRow d;
        d.a = FiniteNumberOf(calc, row, QStringLiteral("A"));
        d.b = FiniteNumberOf(calc, row, QStringLiteral("B"));
        d.c = FiniteNumberOf(calc, row, QStringLiteral("C"));
        const QVariant timesIn = calc.Value(row, QStringLiteral("Times in"));
        const QVariant value = calc.Value(row, QStringLiteral("Value"));
        if (timesIn.isNull())
            throw Failure{jet::kErrUnspecified, "A dimension row of " + code + " has no timesing."};
        if (value.isNull())
            throw Failure{jet::kErrUnspecified, "A dimension row of " + code + " has no Value."};
        d.timesIn = TextOf(timesIn);
        d.timesInVal = FiniteNumberOf(calc, row, QStringLiteral("Value"));
        d.notes = TextOf(calc.Value(row, QStringLiteral("Notes")));
        if (unitDims < 3 && d.c != 1) {
            Warn(code + " mis-match on column C ");
            d.c = 1;
        }
        if (unitDims < 2 && d.b != 1) {
            Warn(code + " mis-match on column B ");
            d.b = 1;
        }
        return d;
    }

    void Warn(const QString& line) {
        if (hooks_.warning) hooks_.warning(line);
    }

    void Run(const QString& sql, const QVariantList& params) {
        if (con_->Execute(sql, params) != 0)
            throw Failure{con_->LastError().number, con_->LastError().description};
    }

    jet::ConnectionPtr con_;
    const mdb::Table& items_;
    const DimensionRows& dims_;
    const BillConversionHooks& hooks_;
    UnitRules units_;
};

} // namespace

bool ReadProjectItems(mdb::Database& db, const QString& name, mdb::Table* items, QString* why) {
    return ReadTableToConvert(db, "data-" + name, items, why);
}

Outcome ConvertBill(mdb::Database& db, const QString& name, const mdb::Table& items, const QString& target,
                    const BillConversionHooks& hooks) {
    // The dimension rows are read once; a project whose items have no quantities needs none.
    mdb::Table calc;
    QString calcTable;
    // The older engine finds a table whatever the letter case of its name.
    for (const QString& t : db.Tables())
        if (t.compare("calc-" + name, Qt::CaseInsensitive) == 0) calcTable = t;
    if (!calcTable.isEmpty()) {
        QString why;
        if (!ReadTableToConvert(db, calcTable, &calc, &why)) {
            Outcome o;
            o.number = jet::kErrUnspecified;
            o.description = why;
            return o;
        }
    }
    const DimensionRows dims(calc, !calcTable.isEmpty());
    return BuildDocument(target, CreateEmptyProject, [&](const jet::ConnectionPtr& con) {
        return Converter(con, items, dims, hooks).Run();
    });
}

} // namespace older
