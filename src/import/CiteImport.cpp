#include "import/CiteImport.h"

#include "calc/BillContext.h"
#include "calc/ResourceUtils.h"
#include "calc/mdlGlobal.h"
#include "import/UnitPlaces.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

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
    return value;
}

// The quantity brought to the unit's decimal places, as a number.
double UnitQuantity(const QString& quantityText, int places) {
    const QVariant q = FormatQuantityDP(GroupNumber(quantityText), places);
    return q.typeId() == QMetaType::Double ? q.toDouble() : vb::CDbl(q.toString());
}

QString Shortest(double value) {
    return QString::number(value, 'g', 15);
}

// The timesing of an item's dimension row: the quantity text when it is a plain number, else its leading
// number's text.
std::pair<QString, double> Timesing(const QString& quantityText) {
    const double value = GroupNumber(quantityText);
    double plain = 0;
    if (vb::ParseStoredNumber(quantityText, &plain) && plain == value) return {quantityText, value};
    return {Shortest(value), value};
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
const QString kInsertHeading =
    QStringLiteral("INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Page]) VALUES (?,?,?,?)");
const QString kInsertDimension = QStringLiteral(
    "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES (?,1,1,1,?,?,1)");

ImportedRow WriteGroup(const CiteGroup& g, LevelCodes& codes, const jet::ConnectionPtr& library, Writer& w,
                       UnitPlaces& units) {
    const int rc = g.level == QLatin1String("0") ? CodeFromDescription(g.firstDescription, codes, library)
                                                 : IncrementLevelCode(g.level, codes, 1);
    if (rc) throw Failure{rc, QStringLiteral("Overflow")};
    const double quantity = UnitQuantity(g.quantity, units.Of(g.units));
    ImportedRow row;
    row.code = GetCode(codes, g.level);
    row.description = g.description;
    row.page = QStringLiteral("%1").arg(g.page, 4, 10, QLatin1Char('0'));
    if (quantity != 0) {
        row.level = 4;
        row.quantity = Shortest(quantity);
        row.units = g.units;
        row.itemId = w.Insert(kInsertItem, {row.code, row.description, row.quantity, quantity, g.rate,
                                            GroupNumber(g.rate), row.page, row.units});
        const auto [timesIn, timesInVal] = Timesing(g.quantity);
        w.Run(kInsertDimension, {row.itemId, timesIn, timesInVal});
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

QString GetCode(LevelCodes& codes, const QString& level) {
    const int n = LevelNumber(level);
    const QString& first = codes[0];
    QString code = first.isEmpty()        ? QStringLiteral("00")
                   : vb::IsNumeric(first) ? vb::Format(vb::Val(first), QStringLiteral("00"))
                                          : first;
    for (int k = 1; k <= n; ++k) {
        if (codes[size_t(k)].isEmpty()) IncrementLevelCode(QString::number(k), codes, 10);
        code += QLatin1Char('.') + Digits(codes[size_t(k)], k < 4 ? 3 : 2);
    }
    for (int k = n + 1; k <= 4; ++k)
        codes[size_t(k)] = QStringLiteral("0");
    return code;
}

int CodeFromDescription(const QString& description, LevelCodes& codes, const jet::ConnectionPtr& library) {
    if (library && library->IsOpen()) {
        const auto rs = jet::Recordset::Create();
        if (rs->Open(QStringLiteral("SELECT TOP 1 * FROM tblMainData WHERE Description = ? AND Level = 0"),
                     {description}, library, true) == 0 &&
            !rs->Eof()) {
            codes[0] = rs->Value(QStringLiteral("Primary Code")).toString();
            return 0;
        }
    }
    return IncrementLevelCode(QStringLiteral("0"), codes, 10);
}

int ImportCite(const std::vector<CiteGroup>& groups, const jet::ConnectionPtr& library,
               std::vector<ImportedRow>* rows, QString* error) {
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
    Writer w(con);
    LevelCodes codes;
    UnitPlaces units;
    std::vector<ImportedRow> written;
    written.reserve(groups.size());
    try {
        for (const CiteGroup& g : groups)
            written.push_back(WriteGroup(g, codes, library, w, units));
    } catch (const Failure& f) {
        *error = f.description;
        return f.number;
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("Out of memory: the CITE file was not imported.");
        return kErrCiteOutOfMemory;
    }
    if (const int rc = tx.Commit()) {
        *error = con->LastError().description;
        return rc;
    }
    if (rows) *rows = std::move(written);
    return 0;
}

} // namespace cite
