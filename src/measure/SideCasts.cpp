// Side casts and their lines, without the window.
#include "measure/SideCasts.h"

#include "calc/BillLinks.h"
#include "calc/BillVerify.h"
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/MeasureShared.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

// A null recordset or one without a pending edit counts as success, so callers may call this at
// any time. On refusal the error is copied before CancelUpdate, and the edit is dropped so that it
// cannot be written by a later save.
bool SideCasts::Save(const jet::RecordsetPtr& rs) {
    if (!rs || !rs->EditPending() || rs->Update() == 0) return true;
    lastError_ = rs->LastError();
    rs->CancelUpdate();
    if (sayRefusals) ShowErrBox(lastError_);
    return false;
}

// Removes the noise of binary fractions: 0.1 + 0.2, held as 0.30000000000000004, becomes 0.3.
double SideCastResult(double value) {
    return QString::number(value, 'g', 15).toDouble();
}

SideCasts::SideCasts(jet::ConnectionPtr c) : con(std::move(c)) {}

bool SideCasts::Open() {
    const QString sql = QStringLiteral("SELECT * FROM tblWasteNames ORDER BY Description");
    LastDbResult = OpenRecordset(names, con, sql, false);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Load"), QStringLiteral("frmSideCast"),
                    QStringLiteral("Recordset failed ") + sql);
        return false;
    }
    // Choose needs a current row, so an empty project gets one first.
    if (names->RecordCount() == 0) {
        names->AddNew();
        names->SetValue(QStringLiteral("Description"), QStringLiteral("New Calc"));
        Save(names);
    }
    names->MoveFirst();
    return Choose();
}

// Without a current row this is an invalid QVariant, which the callers' toLongLong turns into 0.
QVariant SideCasts::ChosenId() const {
    return OnRow(names) ? names->Value(QStringLiteral("ItemID")) : QVariant();
}

bool SideCasts::Choose() {
    if (!OnRow(names)) return false;
    // Must come before ChosenId, since a new row has its ItemID only once it is stored. The
    // outcome is not tested: a refused edit is dropped and the choice goes on.
    Save(names);
    const QVariant id = ChosenId();
    const QString sql =
        QStringLiteral("SELECT * FROM tblWasteCalcs WHERE LinkID = ") + QString::number(id.toLongLong());
    LastDbResult = OpenRecordset(lines, con, sql, false);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("TDBGCalcNames_RowColChange"),
                    QStringLiteral("frmSideCast"), QStringLiteral("Recordset failed ") + sql);
        return false;
    }
    return true;
}

bool SideCasts::AddSideCast(const QString& name) {
    names->AddNew();
    names->SetValue(QStringLiteral("Description"), name);
    if (!Save(names)) return false;
    // Kept before Requery, which reads the rows again in Description order and loses the place;
    // the new row is then found by its id.
    const QVariant id = names->Value(QStringLiteral("ItemID"));
    names->Requery();
    names->MoveFirst();
    names->FindValue(QStringLiteral("ItemID"), id);
    Choose();
    return true;
}

bool SideCasts::Rename(const QString& name) {
    if (!OnRow(names)) return true;
    // A pending edit of a line is stored first; if that is refused, the name is not touched.
    if (!Save(lines)) return false;
    names->SetValue(QStringLiteral("Description"), name);
    return Save(names);
}

// The database adds up stored rows, so a changed line must be saved before this is called. Without
// lines the sum is Null.
QVariant SideCasts::LinesSum() const {
    jet::RecordsetPtr sum;
    OpenRecordset(sum, con,
                  QStringLiteral("Select Sum([Result]) as sqlResult  from tblWasteCalcs WHERE LinkID = ") +
                      QString::number(ChosenId().toLongLong()),
                  true);
    return OnRow(sum) ? sum->Value(0) : QVariant();
}

bool SideCasts::SetValue(const QVariant& value) {
    if (!OnRow(names)) return true;
    names->SetValue(QStringLiteral("Value"), value);
    return Save(names);
}

bool SideCasts::AddLine() {
    if (!OnRow(names) || !lines) return true;
    lines->AddNew();
    lines->SetValue(QStringLiteral("LinkID"), ChosenId());
    lines->SetValue(QStringLiteral("Calculation"), QStringLiteral("0"));
    lines->SetValue(QStringLiteral("Result"), 0.0);
    if (!Save(lines)) return false;
    // Reset only after the line is stored, so a refused line leaves the last evaluated value
    // alone.
    lastValue = 0;
    // A first line has result 0, so the sum is known without a query; otherwise the stored lines
    // are added up.
    return SetValue(lines->RecordCount() == 1 ? QVariant(0.0) : LinesSum());
}

bool SideCasts::SetCalculation(const QString& text) {
    if (!OnRow(lines)) return true;
    CalcError err;
    double value = EvaluateExpression(text, &err);
    if (err.number != 0) {
        ui::MsgBox(QStringLiteral("An error occured ") + err.description, ui::vbExclamation);
        // The user has just been told, so the shared error state is cleared and the failed
        // expression is not taken for a database error. The typed text is still stored, with
        // result 0.
        LastDbResult = 0;
        LastErrorText.clear();
        value = 0;
    }
    lastValue = SideCastResult(value);
    // Only set here: UpdateTotal adds the result and saves both fields in one update, so text and
    // result are stored or refused together.
    lines->SetValue(QStringLiteral("Calculation"), text);
    return UpdateTotal();
}

bool SideCasts::SetNotes(const QString& text) {
    if (!OnRow(lines)) return true;
    lines->SetValue(QStringLiteral("Notes"), text);
    return Save(lines);
}

bool SideCasts::UpdateTotal() {
    if (!OnRow(lines)) return true;
    lines->SetValue(QStringLiteral("Result"), lastValue);
    // The sum is taken only after the line is stored; a refused line leaves the side cast's value
    // as it was.
    return Save(lines) && SetValue(LinesSum());
}

void SideCasts::DeleteLine() {
    if (!OnRow(lines)) return;
    if (lines->Delete() != 0) ShowErrBox(lines->LastError());
    // Done even after a failed delete, so that the rows and the value below follow what is really
    // stored. Deleting the last line makes the value Null.
    lines->Requery();
    SetValue(LinesSum());
}

void SideCasts::DeleteSideCast() {
    if (!OnRow(names)) return;
    const QVariant id = ChosenId();
    jet::Transaction tx(con);
    // Each step runs only if the one before succeeded, and rc is the first failure. The lines go
    // before the side cast they link to, and the commit comes last, so no lines are left without
    // their side cast.
    const int rc = tx.BeginResult() != 0 ? tx.BeginResult()
                   : con->Execute(QStringLiteral("DELETE * from tblWasteCalcs  WHERE LinkID = ?"), {id}) != 0
                       ? con->LastError().number
                   : con->Execute(QStringLiteral("DELETE * FROM tblWasteNames WHERE ItemID = ?"), {id}) != 0
                       ? con->LastError().number
                       : tx.Commit();
    if (rc != 0) ShowErrBox(con->LastError());
    // The deleted row was the current one, so the rows are read again and the first that remains
    // is chosen.
    names->Requery();
    if (names->RecordCount() > 0) {
        names->MoveFirst();
        Choose();
    }
}

int SideCasts::UpdateBill(BillContext& bill) {
    const jet::ConnectionPtr con = bill.conData();
    CalcError err;
    int rc = 0;
    {
        // The columns and the quantities that follow them change together or not at all.
        jet::Transaction tx(con);
        rc = tx.BeginResult();
        // The columns take their new values first because the quantities checked next are
        // calculated from them.
        if (rc == 0) rc = UpdateSidecasts(bill, &err);
        if (rc == 0) rc = VerifyCalculated(bill, &err);
        if (rc == 0) rc = tx.Commit();
        // The calculation steps fill err themselves; a failed begin or commit does not, so its
        // text comes from the connection.
        if (rc != 0 && err.number == 0)
            err = {rc, QStringLiteral("UpdateBill"), con->LastError().description};
    }
    if (rc != 0) {
        ReportError(err.number, err.description, err.source, QStringLiteral("frmSideCast"));
        return rc;
    }
    // The bill is sorted and shown only after the commit, so it never displays values that were
    // rolled back.
    bill.ResortBill(0, 0);
    ui::MsgBox(QStringLiteral("Sidecasts updated"), ui::vbInformation);
    bill.RefreshGrid();
    return 0;
}

qint32 CreateSidecastFromDim(DimensionSheet& sheet, const jet::ConnectionPtr& con) {
    const QString name = ui::InputBox(QStringLiteral("Please enter the name of the new sidecast"),
                                      QStringLiteral("New Sidecast"));
    if (name.isEmpty()) return 0;
    jet::RecordsetPtr existing;
    OpenRecordset(existing, con, QStringLiteral("SELECT Description FROM tblWasteNames"), true);
    // Names are compared here rather than in the query, so that letter case is ignored: "Walls" is
    // refused when "walls" exists.
    for (; existing && existing->IsOpen() && !existing->Eof(); existing->MoveNext())
        if (existing->Value(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            ui::MsgBox(QStringLiteral("This sidecast already exists. Please try again"), ui::vbExclamation);
            return 0;
        }
    // Reads the total again so that it includes dimensions stored since it was last read.
    if (sheet.RsTotal && sheet.RsTotal->IsOpen()) sheet.RsTotal->Requery();
    // A sum over no rows is Null, which is treated as no total and gives 0.
    const bool hasTotal = OnRow(sheet.RsTotal) && !sheet.RsTotal->Value(QStringLiteral("TotalSum")).isNull();
    const double total = hasTotal ? sheet.RsTotal->Value(QStringLiteral("TotalSum")).toDouble() : 0;
    // Begun only after the name has been entered and checked, so no transaction stays open while
    // the input box waits. Both early returns below leave without a commit.
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0 ||
        con->Execute(QStringLiteral("INSERT INTO tblWasteNames ([Description],[Value]) VALUES (?,?)"),
                     {name, total}) != 0) {
        ShowErrBox(con->LastError());
        return 0;
    }
    const qint32 id = static_cast<qint32>(con->LastInsertId());
    // A total of 12.5 gives the side cast the value 12.5 and one line with the calculation "12.5"
    // and the result 12.5, so value and sum agree from the start.
    if (con->Execute(
            QStringLiteral("INSERT INTO tblWasteCalcs ([Calculation],[Result],[LinkID]) VALUES (?,?,?)"),
            {vb::PlainDecimal(total), total, id}) != 0 ||
        tx.Commit() != 0) {
        ShowErrBox(con->LastError());
        return 0;
    }
    return id;
}
