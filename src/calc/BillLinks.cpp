// The bill window's link updates: anded-on dimension values and side-cast totals.
#include "calc/BillLinks.h"

#include "calc/CalcErrors.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"

#include <QHash>
#include <QVector>

namespace {

struct SourceRow {
    qint64 dimId = 0;
    QVariant a, b, c, timesIn, timesInVal;

    QVariant Column(QChar letter) const { return letter == 'A' ? a : letter == 'B' ? b : c; }
};

// The first three positions of linkType stand for this row's own A, B and C, the fourth for its
// timesing.
struct Target {
    qint64 dimId = 0;
    QString linkType;
};

// The statement that brings one target up to date with its source, and its values; empty when none of
// the target's letters takes anything.
QString TargetUpdate(const Target& t, const SourceRow& s, QVariantList* values) {
    // The position in LinkType picks the column written, the letter there the source column read:
    // "BA" sets A from the source's B, then B from the source's A. A text shorter than three
    // letters ends the loop early.
    static const char* const kColumns[] = {"A", "B", "C"};
    QStringList set;
    for (int i = 0; i < 3 && i < t.linkType.size(); ++i) {
        const QChar letter = t.linkType[i];
        // Other letters leave the column as it is. Column relies on this test, since it answers C
        // for whatever is not A or B.
        if (letter != 'A' && letter != 'B' && letter != 'C') continue;
        set << QString::fromLatin1(kColumns[i]) + " = ?";
        *values << s.Column(letter);
    }
    // A missing fourth letter gives a null QChar, which matches neither D nor Q, so the timesing
    // stays.
    const QChar times = t.linkType.size() > 3 ? t.linkType[3] : QChar();
    if (times == 'D' || times == 'Q') {
        set << "TimesIn = ?"
            << "TimesInVal = ?";
        // Text and number must change together. For Q, a source of "2+1" and 3 gives "-1 * (2+1)"
        // and -3; the brackets put the sign on the whole expression, and a Null number stays Null.
        if (times == 'D') {
            *values << s.timesIn << s.timesInVal;
        } else {
            *values << "-1 * (" + s.timesIn.toString() + ")"
                    << (s.timesInVal.isNull() ? QVariant() : QVariant(-s.timesInVal.toDouble()));
        }
    }
    // The placeholders are filled by position, so the DimID of the WHERE clause goes in after the
    // column values.
    if (set.isEmpty()) return {};
    *values << t.dimId;
    return "UPDATE tblCalculations SET " + set.join(", ") + " WHERE DimID = ?";
}

// Opens a query of the links; a failure is reported and returned.
jet::Error OpenLinks(jet::RecordsetPtr& rs, const jet::ConnectionPtr& con, const QString& sql) {
    // LastDbResult is shared and the next open overwrites it, so callers work with the returned
    // error.
    LastDbResult = OpenRecordset(rs, con, sql, true);
    if (LastDbResult == 0) return {};
    // A copy: the report empties LastErrorText before it uses the text.
    const jet::Error e{LastDbResult, LastErrorText};
    ReportError(e.number, e.description, QStringLiteral("UpdateLinks"), QStringLiteral("frmBill"),
                "Recordset failed " + sql);
    return e;
}

// The source rows, read once, in DimID order.
QVector<SourceRow> ReadSources(const jet::RecordsetPtr& rs) {
    // The values are copied out before any update runs, so what a target receives does not depend
    // on the order in which WriteLinks writes the rows.
    QVector<SourceRow> out;
    const int fId = rs->FieldIndex("DimID"), fA = rs->FieldIndex("A"), fB = rs->FieldIndex("B"),
              fC = rs->FieldIndex("C"), fT = rs->FieldIndex("TimesIn"), fV = rs->FieldIndex("TimesInVal");
    for (; !rs->Eof(); rs->MoveNext())
        out.push_back({rs->Value(fId).toLongLong(), rs->Value(fA), rs->Value(fB), rs->Value(fC),
                       rs->Value(fT), rs->Value(fV)});
    return out;
}

// The rows linked to a source, by the source's DimID.
QHash<qint64, QVector<Target>> ReadTargets(const jet::RecordsetPtr& rs) {
    QHash<qint64, QVector<Target>> out;
    const int fId = rs->FieldIndex("DimID"), fLink = rs->FieldIndex("Link"),
              fType = rs->FieldIndex("LinkType");
    for (; !rs->Eof(); rs->MoveNext())
        out[rs->Value(fLink).toLongLong()].push_back(
            {rs->Value(fId).toLongLong(), rs->Value(fType).toString()});
    return out;
}

int WriteLinks(BillContext& bill, const QVector<SourceRow>& sources,
               const QHash<qint64, QVector<Target>>& targets, jet::Error* e) {
    const jet::ConnectionPtr con = bill.conData();
    int done = 0;
    for (const SourceRow& s : sources) {
        for (const Target& t : targets.value(s.dimId)) {
            QVariantList values;
            const QString sql = TargetUpdate(t, s, &values);
            if (!sql.isEmpty() && con->Execute(sql, values) != 0) {
                *e = con->LastError();
                return e->number;
            }
        }
        // With 3 sources the bar shows 33, 66 and 100; 100LL makes the product 64 bits wide, so a
        // large count cannot overflow it.
        bill.SetProgress(int(++done * 100LL / sources.size()));
    }
    return 0;
}

} // namespace

// Reads sources and targets into memory first, then writes them in one transaction. A failure in
// WriteLinks returns before Commit, which gives up the updates made so far.
int UpdateLinks(BillContext& bill, CalcError* err) {
    const jet::ConnectionPtr con = bill.conData();
    if (int rc = CheckConnection(con, err, "UpdateLinks")) return rc;
    bill.ShowProgressBar(true);
    // Hides the bar on every way out from here, early returns included.
    struct HideBar {
        BillContext& b;
        ~HideBar() { b.ShowProgressBar(false); }
    } hide{bill};

    jet::RecordsetPtr rs;
    const QString sourceSql = "SELECT * FROM tblCalculations where LinkType LIKE '%S%' order by DimID";
    if (const jet::Error e = OpenLinks(rs, con, sourceSql); e.number != 0) return Fail(err, "UpdateLinks", e);
    const QVector<SourceRow> sources = ReadSources(rs);
    if (sources.isEmpty()) return 0;
    // Every source's targets in one query, rather than one query for each source.
    const QString targetSql = "SELECT DimID, Link, LinkType FROM tblCalculations WHERE Link IN (SELECT DimID "
                              "FROM tblCalculations where LinkType LIKE '%S%')";
    if (const jet::Error e = OpenLinks(rs, con, targetSql); e.number != 0) return Fail(err, "UpdateLinks", e);
    const QHash<qint64, QVector<Target>> targets = ReadTargets(rs);

    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return Fail(err, "UpdateLinks", con->LastError());
    jet::Error e;
    if (WriteLinks(bill, sources, targets, &e) != 0) return Fail(err, "UpdateLinks", e);
    if (tx.Commit() != 0) return Fail(err, "UpdateLinks", con->LastError());
    // Redrawn only after the commit, so the grid shows values that are in the project.
    bill.RefreshGrid();
    return 0;
}

// Runs five statements for each side cast, one per column that can take its total; the timesing
// needs two because its text and its number are separate columns.
int UpdateSidecasts(BillContext& bill, CalcError* err) {
    const jet::ConnectionPtr con = bill.conData();
    if (int rc = CheckConnection(con, err, "UpdateSidecasts")) return rc;
    jet::RecordsetPtr casts;
    LastDbResult = OpenRecordset(casts, con, "SELECT * FROM tblWasteNames", true);
    if (LastDbResult != 0) {
        ui::MsgBox("Error occured in getting sidecasts", ui::vbCritical, "Dunvary Error");
        return Fail(err, "UpdateSidecasts", {LastDbResult, LastErrorText});
    }
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return Fail(err, "UpdateSidecasts", con->LastError());
    const int fValue = casts->FieldIndex("Value"), fId = casts->FieldIndex("ItemID");
    // A row with LinkType "OABO", LinkA 7 and LinkD 9 gets its A from side cast 7 and its TimesIn
    // and TimesInVal from side cast 9; its B and C are not touched.
    for (; !casts->Eof(); casts->MoveNext()) {
        const QVariant total = casts->Value(fValue);
        // A Null total becomes 1, which changes nothing in a product of dimensions; a stored 0
        // stays 0.
        const QString v = SqlNumber(total.isNull() ? 1 : total.toDouble());
        const QString id = QString::number(casts->Value(fId).toLongLong());
        // The patterns match LinkType texts of exactly four letters.
        for (const QString& sql :
             {"UPDATE tblCalculations SET [Timesin] = " + v + " WHERE LinkType LIKE '___O' AND LinkD = " + id,
              "UPDATE tblCalculations SET [TimesinVal] = " + v +
                  " WHERE LinkType LIKE '___O' AND LinkD = " + id,
              "UPDATE tblCalculations SET [A] = " + v + " WHERE LinkType LIKE 'O___' AND LinkA = " + id,
              "UPDATE tblCalculations SET [B] = " + v + " WHERE LinkType LIKE '_O__' AND LinkB = " + id,
              "UPDATE tblCalculations SET [C] = " + v + " WHERE LinkType LIKE '__O_' AND LinkC = " + id}) {
            if (con->Execute(sql) != 0) return Fail(err, "UpdateSidecasts", con->LastError());
        }
    }
    if (tx.Commit() != 0) return Fail(err, "UpdateSidecasts", con->LastError());
    bill.RefreshGrid();
    return 0;
}
