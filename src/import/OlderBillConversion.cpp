#include "import/OlderBillConversion.h"

#include "calc/FigureHeld.h"
#include "calc/Lib1.h"
#include "calc/NamedLists.h"
#include "calc/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "import/OlderConversion.h"
#include "import/WorkbookTextNumber.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace older {

namespace {

// One dimension row as the conversion uses it, its numbers read when it is read. The failures its numbers
// would give are kept beside the rows, so that a row fails only as and when an item uses it.
struct DimSource {
    int number; // in the table's order, counted from 1
    double a = 0, b = 0, c = 0, value = 0;
    QString timesIn, notes;
    bool timesInNull = false, valueNull = false;
    bool abcFails = false, valueFails = false;
};

// The dimension rows of one project, read a row at a time and grouped by their item number, each group in
// table order, without the rows themselves.
class DimensionRows {
public:
    // An absent table (`table` empty) holds no rows; false and the reason when it cannot be read.
    bool Read(mdb::Database& db, const QString& table, QString* why) {
        present_ = !table.isEmpty();
        name_ = table;
        if (!present_) return true;
        return ReadRowsToConvert(
            db, table,
            [this](const mdb::Table& shape, const mdb::Row& row, int number) { Add(shape, row, number); },
            why);
    }
    const std::vector<DimSource>& Of(qint32 item) const {
        static const std::vector<DimSource> none;
        const auto it = groups_.find(item);
        return it == groups_.end() ? none : it->second;
    }
    const QString& Name() const { return name_; }
    bool Present() const { return present_; }
    const Failure& AbcFailure(int number) const { return abcFailures_.at(number); }
    const Failure& ValueFailure(int number) const { return valueFailures_.at(number); }

private:
    void Add(const mdb::Table& shape, const mdb::Row& row, int number) {
        const int item = shape.ColumnIndex(QStringLiteral("Item"));
        const QVariant v = item < 0 ? QVariant() : row.value(item);
        const double n = LeadingNumberOf(v);
        if (v.isNull() || n != std::floor(n) || std::fabs(n) > jet::kMaxId) return;
        DimSource d;
        d.number = number;
        try {
            d.a = FiniteNumberOf(shape, row, number, QStringLiteral("A"));
            d.b = FiniteNumberOf(shape, row, number, QStringLiteral("B"));
            d.c = FiniteNumberOf(shape, row, number, QStringLiteral("C"));
        } catch (const Failure& f) {
            d.abcFails = true;
            abcFailures_.emplace(number, f);
        }
        const QVariant timesIn = shape.Value(row, QStringLiteral("Times in"));
        const QVariant value = shape.Value(row, QStringLiteral("Value"));
        d.timesInNull = timesIn.isNull();
        d.valueNull = value.isNull();
        d.timesIn = TextOf(timesIn);
        if (!d.valueNull) try {
                d.value = FiniteNumberOf(shape, row, number, QStringLiteral("Value"));
            } catch (const Failure& f) {
                d.valueFails = true;
                valueFailures_.emplace(number, f);
            }
        d.notes = TextOf(shape.Value(row, QStringLiteral("Notes")));
        groups_[qint32(n)].push_back(std::move(d));
    }

    QString name_;
    bool present_ = false;
    std::unordered_map<qint32, std::vector<DimSource>> groups_;
    std::unordered_map<int, Failure> abcFailures_, valueFailures_;
};

// The share of `count` rows done before row `number` (counted from 1), as a percentage.
int PercentBefore(int number, int count) {
    return count <= 0 ? 100 : std::min(100, int(double(number - 1) / count * 100));
}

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

bool HasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

class Converter {
public:
    Converter(const jet::ConnectionPtr& con, const DimensionRows& dims, const BillConversionHooks& hooks)
        : con_(con), dims_(dims), hooks_(hooks) {}

    // Writes the item rows as the reader passes them; what follows an abort or a failure is read and dropped.
    Outcome Run(mdb::Database& db, const ProjectItems& items) {
        Outcome o;
        bool failed = false;
        QString why;
        const bool read = ReadRowsToConvert(
            db, items.table,
            [&](const mdb::Table& shape, const mdb::Row& row, int number) {
                if (o.aborted || failed) return;
                if (hooks_.progress && !hooks_.progress(PercentBefore(number, items.count))) {
                    o.aborted = true;
                    return;
                }
                try {
                    shape_ = &shape;
                    number_ = number;
                    Item(row);
                    ++o.rows;
                } catch (const Failure& f) {
                    failed = true;
                    o.number = f.number;
                    o.description = f.description;
                }
            },
            &why);
        if (!read) {
            // The reader stopped for the user ends the conversion as Abort does.
            if (failed || !(o.aborted || Stopped())) {
                Outcome unread;
                unread.number = jet::kErrUnspecified;
                unread.description = why;
                return unread;
            }
            o.aborted = true;
        }
        // Stopped before its first item, the conversion leaves nothing behind.
        o.ok = !failed && !(o.aborted && o.rows == 0);
        o.note = PartlyReadNote(PartlyReadKind::Rates, partlyRead_);
        return o;
    }

private:
    bool Stopped() const { return hooks_.stopped && hooks_.stopped(); }
    QVariant Field(const mdb::Row& row, const QString& name) const { return shape_->Value(row, name); }
    double Number(const mdb::Row& row, const QString& name) const {
        return FiniteNumberOf(*shape_, row, number_, name);
    }

    // The rate as the Excel import reads a number in a text cell: grouped digits, either decimal mark, a
    // currency before it, a unit word after it ("1,234.50", "1.234,50", "£12.50", "12.50 each"). A text it
    // cannot read whole is priced by its leading number and named in the closing message.
    double RateValue(const mdb::Row& row, const QString& code) {
        const QVariant rate = Field(row, QStringLiteral("Rate"));
        const double leading = Number(row, QStringLiteral("Rate"));
        if (rate.typeId() != QMetaType::QString) return leading;
        const QString text = rate.toString();
        double read = 0;
        QString figure;
        if (ReadWorkbookTextNumber(text, &read, &figure) == TextNumber::Number) {
            if (const std::optional<QString> held = itemamount::PenceHeldOtherwise(figure, read))
                throw Failure{
                    vb::kErrTypeMismatch,
                    QStringLiteral("Row %1 of [%2]: the Rate \"%3\" has more digits than the program "
                                   "holds to the penny, and would be kept as %4; nothing was "
                                   "converted.")
                        .arg(number_)
                        .arg(shape_->name, namedlist::TextStart(text), *held)};
            if (QString why; ReadsByLocale(text, read, &why)) partlyRead_.push_back({code, text, read, why});
            return read;
        }
        if (HasDigit(text)) partlyRead_.push_back({code, text, leading, {}});
        return leading;
    }

    void Item(const mdb::Row& row) {
        const QString code = TextOf(Field(row, QStringLiteral("Code")));
        const QVariant rate = Field(row, QStringLiteral("Rate"));
        const double rateValue = RateValue(row, code);
        const QVariant quantity = Field(row, QStringLiteral("Quantity"));
        const QVariant unitsField = Field(row, QStringLiteral("Units"));
        const QString units = vb::Trim(TextOf(unitsField));
        const bool priced = !rate.isNull() && rateValue != 0;

        std::vector<DimRow> rows;
        QVariant quantityText;
        if (!quantity.isNull() && Number(row, QStringLiteral("Quantity")) != 0) {
            const UnitRules::Rule& rule = units_.Of(units);
            const QVariant item = Field(row, QStringLiteral("Item"));
            if (item.isNull())
                throw Failure{jet::kErrUnspecified, "The item " + code + " has no Item number."};
            if (!dims_.Present())
                throw Failure{jet::kErrUnspecified,
                              "The table of dimension rows of this project does not exist."};
            double total = 0;
            for (const DimSource& source : dims_.Of(vb::CLng(Number(row, QStringLiteral("Item"))))) {
                rows.push_back(Dimension(source, code, rule.dims));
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
                            .arg(source.number)
                            .arg(dims_.Name(), d.timesIn)};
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

    DimRow Dimension(const DimSource& source, const QString& code, int unitDims) {
        if (source.abcFails) throw dims_.AbcFailure(source.number);
        DimRow d;
        d.a = source.a;
        d.b = source.b;
        d.c = source.c;
        if (source.timesInNull)
            throw Failure{jet::kErrUnspecified, "A dimension row of " + code + " has no timesing."};
        if (source.valueNull)
            throw Failure{jet::kErrUnspecified, "A dimension row of " + code + " has no Value."};
        if (source.valueFails) throw dims_.ValueFailure(source.number);
        d.timesIn = source.timesIn;
        d.timesInVal = source.value;
        d.notes = source.notes;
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
    const DimensionRows& dims_;
    const BillConversionHooks& hooks_;
    UnitRules units_;
    const mdb::Table* shape_ = nullptr; // the item table's columns, for the row being written
    int number_ = 0;                    // that row's number in the table
    std::vector<PartlyReadNumber> partlyRead_;
};

} // namespace

bool ReadProjectItems(mdb::Database& db, const QString& name, ProjectItems* items, QString* why) {
    ProjectItems read;
    read.table = "data-" + name;
    if (!ReadRowsToConvert(
            db, read.table, [&](const mdb::Table&, const mdb::Row&, int number) { read.count = number; },
            why))
        return false;
    *items = read;
    return true;
}

Outcome ConvertBill(mdb::Database& db, const QString& name, const ProjectItems& items, const QString& target,
                    const BillConversionHooks& hooks) {
    // The dimension rows are read once; a project whose items have no quantities needs none.
    QString calcTable;
    // The older engine finds a table whatever the letter case of its name.
    for (const QString& t : db.Tables())
        if (t.compare("calc-" + name, Qt::CaseInsensitive) == 0) calcTable = t;
    DimensionRows dims;
    if (QString why; !dims.Read(db, calcTable, &why)) {
        Outcome o;
        o.aborted = hooks.stopped && hooks.stopped();
        o.number = jet::kErrUnspecified;
        o.description = why;
        return o;
    }
    return BuildDocument(target, CreateEmptyProject, [&](const jet::ConnectionPtr& con) {
        return Converter(con, dims, hooks).Run(db, items);
    });
}

} // namespace older
