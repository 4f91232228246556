// The bill window's upgrade ladder.
#include "calc/BillUpgrade.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <functional>

namespace {

// One step's work on the project: additions whose failure is passed over, and statements whose failure ends
// the ladder.
class Step {
public:
    Step(const jet::ConnectionPtr& con, CalcError* err) : con_(con), err_(err) {}

    // A column the file may have already (or a table it may lack): the result is kept, never tested.
    void Add(const QString& table, const QString& column, const QString& type, short size = 0) {
        LastDbResult = AddTableColumn(con_, table, "[" + column + "]", type, size);
    }
    void Create(const QString& table) { LastDbResult = CreateEmptyTable(con_, table); }

    bool Run(const QString& sql) { return Run(con_, sql); }
    bool Run(const jet::ConnectionPtr& con, const QString& sql) {
        if (con->Execute(sql) == 0) return true;
        return Fail(con->LastError().number, con->LastError().description);
    }

    // Copies a table of the configuration database with its rows when the project has none of that name.
    bool CopyFromConfig(const QString& table) {
        if (TableExists(table, con_)) return true;
        // The configuration folder is the user's profile path: quotes in it must not end the literal.
        return Run("SELECT * INTO [" + table + "]  FROM [" + table + "] IN '" +
                   EscapeQuotes(ConfigFolder + ConfigDbName) + "'");
    }

    bool Fail(int number, const QString& description) {
        if (err_) *err_ = {number, QStringLiteral("UpgradeBill"), description};
        return false;
    }

    const jet::ConnectionPtr& con() const { return con_; }

private:
    jet::ConnectionPtr con_;
    CalcError* err_;
};

bool Step10108(Step& s) {
    s.Add("tblCalculations", "LinkCode", "TEXT", 50);
    s.Add("tblCalculations", "LinkType", "TEXT", 10);
    // The older engine refused empty texts in these two columns unless told otherwise; this engine takes an
    // empty text in every text column, so there is no property to set.
    s.Add("tblMainData", "Secondary Code", "TEXT", 50);
    s.Create("tblWasteCalcs");
    s.Add("tblWasteCalcs", "ItemID", "COUNTER PRIMARY KEY");
    s.Add("tblWasteCalcs", "LinkID", "LONG");
    s.Add("tblWasteCalcs", "Calculation", "TEXT", 50);
    s.Add("tblWasteCalcs", "Result", "DOUBLE");
    s.Add("tblWasteCalcs", "Notes", "TEXT", 200);
    s.Create("tblWasteNames");
    s.Add("tblWasteNames", "ItemID", "COUNTER PRIMARY KEY");
    s.Add("tblWasteNames", "Description", "TEXT", 50);
    s.Add("tblWasteNames", "Value", "DOUBLE");
    return true;
}

bool Step10136(Step& s) {
    for (const char* table : {"tblElements", "tblLocations", "tblGroups"})
        s.Add(table, "ItemID", "COUNTER PRIMARY KEY");
    return true;
}

bool Step10147(Step& s) {
    int rc = EnsureTradesTable(s.con());
    if (rc == 0) rc = EnsureBillsTable(s.con());
    if (rc != 0) return s.Fail(rc, s.con()->LastError().description);
    s.Add("tblRates", "Discount", "DOUBLE");
    s.Add("tblRates", "BuyRate", "DOUBLE");
    s.Add("tblMainData", "Trade", "TEXT", 50);
    return true;
}

// The configuration database's font of level 5, which early versions did not have.
bool Step10150(Step& s) {
    if (!ConfigConnection || !ConfigConnection->IsOpen()) return s.Fail(kErrObjectNotSet, kObjectNotSetText);
    jet::RecordsetPtr fonts = jet::Recordset::Create();
    if (fonts->Open(QStringLiteral("SELECT * FROM tblBillFonts"), ConfigConnection, true) != 0)
        return s.Fail(fonts->LastError().number, fonts->LastError().description);
    if (fonts->RecordCount() > 0) fonts->MoveFirst();
    if (fonts->Find(QStringLiteral("Level = 5"))) return true;
    return s.Run(ConfigConnection,
                 QStringLiteral("INSERT INTO tblBillFonts (Level,Font,Size) VALUES ('5','Arial','10')"));
}

bool Step10159(Step& s) {
    s.Add("tblRates", "Adjust", "DOUBLE");
    s.Add("tblRates", "SupplyQuant", "DOUBLE");
    for (const char* column : {"Adjust", "Discount", "Waste", "Profits"})
        if (!s.Run(QStringLiteral("UPDATE tblRates SET %1 = 0").arg(QLatin1String(column)))) return false;
    return true;
}

bool Step10161(Step& s) {
    s.Add("tblMainData", "Plot", "TEXT", 50);
    s.Add("tblMainData", "Supplier", "TEXT", 100);
    s.Add("tblMainData", "Type", "TEXT", 100);
    return s.CopyFromConfig("tblTypes") && s.CopyFromConfig("tblSuppliers");
}

bool Step110101(Step& s) {
    s.Add("tblRates", "Supplier", "TEXT", 255);
    s.Add("tblComposites", "Supplier", "TEXT", 255);
    for (const char* column : {"LinkA", "LinkB", "LinkC", "LinkD"})
        s.Add("tblCalculations", column, "LONG");
    s.Add("tblComposites", "Comments", "TEXT", 255);
    return true;
}

bool Step110103(Step& s) {
    s.Add("tblRates", "NetRate", "DOUBLE");
    return true;
}

bool Step112400(Step& s) {
    s.Create("tblSimpleRate");
    s.Add("tblSimpleRate", "ItemID", "COUNTER PRIMARY KEY");
    s.Add("tblSimpleRate", "BillId", "INTEGER");
    s.Add("tblSimpleRate", "Description", "TEXT", 255);
    s.Add("tblSimpleRate", "Rate", "DOUBLE");
    for (int n = 2; n <= 6; ++n)
        s.Add("tblMainData", "Net Rate" + QString::number(n), "TEXT", 30);
    s.Add("tblMainData", "CostPlanRef", "TEXT", 80);
    for (const char* table : {"tblRates", "tblResources", "tblComposites"})
        s.Add(table, "MCD", "DOUBLE");
    return true;
}

bool Step112500(Step& s) {
    ChangeFieldSize(s.con(), "tblWasteCalcs", "Calculation", 255);
    ChangeFieldSize(s.con(), "tblCalculations", "TimesIn", 255);
    return true;
}

bool Step113100(Step& s) {
    s.Add("tblMainData", "Marked", "BIT");
    return true;
}

bool Step115500(Step& s) {
    s.Add("tblMainData", "Measured Quantity", "TEXT", 30);
    return true;
}

struct LadderStep {
    int threshold;
    bool (*run)(Step&);
    bool onProject; // false: the step changes only the configuration database
};

const LadderStep kLadder[] = {
    {10108, Step10108, true},   {10136, Step10136, true},   {10147, Step10147, true},
    {10150, Step10150, false},  {10159, Step10159, true},   {10161, Step10161, true},
    {110101, Step110101, true}, {110103, Step110103, true}, {112400, Step112400, true},
    {112500, Step112500, true}, {113100, Step113100, true}, {115500, Step115500, true},
};

// The stored revision as a whole number; a missing row is 0. false (with the error) when it is no number.
bool StoredRevision(const jet::RecordsetPtr& options, qint32* revision, Step& s) {
    int e = 0;
    const QVariant v = GetInfoValue(options, QStringLiteral("Revision"), QVariant(), QString(), &e);
    if (e == kErrObjectNotSet) return s.Fail(e, kObjectNotSetText);
    if (e != 0) return s.Fail(e, QStringLiteral("Invalid use of Null"));
    if (v.typeId() == QMetaType::QString)
        *revision = vb::CLng(v.toString(), &e);
    else
        *revision = vb::CLng(v.toDouble(), &e);
    if (e == vb::kErrOverflow) return s.Fail(e, QStringLiteral("Overflow"));
    if (e != 0) return s.Fail(e, QStringLiteral("Type mismatch"));
    return true;
}

// Runs one step of the project in a transaction: all of it stays, or none of it.
bool RunInTransaction(Step& s, const std::function<bool(Step&)>& run) {
    const jet::ConnectionPtr& con = s.con();
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return s.Fail(con->LastError().number, con->LastError().description);
    if (!run(s)) return false;
    if (tx.Commit() != 0) return s.Fail(con->LastError().number, con->LastError().description);
    return true;
}

} // namespace

const QVector<int>& UpgradeThresholds() {
    static const QVector<int> thresholds = [] {
        QVector<int> t;
        for (const LadderStep& step : kLadder)
            t << step.threshold;
        return t;
    }();
    return thresholds;
}

int UpgradeBill(const jet::ConnectionPtr& conData, const jet::RecordsetPtr& options, QStringList* stepsRun,
                CalcError* err) {
    CalcError failure;
    Step s(conData, &failure);
    auto finish = [&]() {
        if (err) *err = failure;
        return failure.number;
    };
    if (!conData || !conData->IsOpen()) {
        s.Fail(kErrObjectNotSet, kObjectNotSetText);
        return finish();
    }
    qint32 revision = 0;
    if (!StoredRevision(options, &revision, s)) return finish();

    for (const LadderStep& step : kLadder) {
        if (step.threshold <= revision) continue;
        const bool ok = step.onProject ? RunInTransaction(s, step.run) : step.run(s);
        if (!ok) return finish();
        if (stepsRun) *stepsRun << QString::number(step.threshold);
    }

    // Whatever the revision: projects made before the plots list lack it.
    const bool hadPlots = TableExists(QStringLiteral("tblPlots"), conData);
    if (!RunInTransaction(s, [](Step& st) { return st.CopyFromConfig(QStringLiteral("tblPlots")); }))
        return finish();
    if (!hadPlots && stepsRun) *stepsRun << QStringLiteral("tblPlots");
    return finish();
}
