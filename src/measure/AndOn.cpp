// Anding on from another item, without the window.
#include "measure/AndOn.h"

#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/ColumnGridEditing.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"

namespace {

// Indexed by the AndOnFrom value, so the order here must match the enum's values for the three
// columns. AndOnFrom::None has no entry and is tested for before each lookup.
const char* const kColumns[] = {"A", "B", "C"};

// The value of a Times In text; an evaluator's message is shown and the row still takes the value.
double EvaluateShown(const QString& text) {
    CalcError err;
    const double value = EvaluateExpression(text, &err);
    if (err.number == 0) return value;
    ui::MsgBox(err.description, ui::vbExclamation);
    return 0;
}

} // namespace

// Builds the LinkType for the source rows: an S at each place that is read from, X elsewhere. The
// place is the source column, not the target one, so a column used twice is marked once. With A
// and B both taken from B, C from none, and Times In taken, the result is "XSXS".
QString SourceLinkMarks(const AndOnChoice& choice) {
    QString marks = QStringLiteral("XXXX");
    for (const AndOnFrom from : choice.to)
        if (from != AndOnFrom::None) marks[static_cast<int>(from)] = QLatin1Char('S');
    if (choice.timesIn || choice.changeSign) marks[3] = QLatin1Char('S');
    return marks;
}

AndOn::AndOn(DimensionSheet& sheet, jet::ConnectionPtr con) : sheet_(sheet), con_(std::move(con)) {}

// Reads the row the sheet stands on. With no open recordset or no current row, FullLinkType gets a
// null value instead of a field read that would have no row.
QString AndOn::CurrentLinkType() const {
    const jet::RecordsetPtr& rows = sheet_.cCalcs;
    const bool hasRow = rows && rows->IsOpen() && !rows->Eof() && !rows->Bof();
    return FullLinkType(hasRow ? rows->Value(QStringLiteral("LinkType")) : QVariant());
}

// Gives the highest OrderNo among the item's rows, or 0 when it has none or the query fails.
double AndOn::LastOrderNo(qint32 targetId) const {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT OrderNo FROM tblCalculations WHERE itemID = ? ORDER BY OrderNo"),
                 {targetId}, con_, true) != 0 ||
        rs->Eof())
        return 0;
    rs->MoveLast();
    return rs->Value(0).toDouble();
}

// Checks both items, asks its questions, builds the new rows in memory, then has Write store them.
// Returns the number of rows added; a refusal, a cancelled question or a failed write gives 0.
int AndOn::Run(const AndOnItem& target, const AndOnItem& source, const AndOnChoice& choice) {
    const QString linkType = CurrentLinkType();
    if (source.code.trimmed().isEmpty() || source.code.trimmed() == QLatin1String("From")) {
        ui::MsgBox(QStringLiteral("Select a bill item to andon from"), ui::vbCritical);
        return 0;
    }
    // Only a measured item takes rows: a heading has no units and shows no sheet.
    if (target.itemId == 0 || target.units.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Invalid item selected - edit cancelled"), ui::vbExclamation);
        return 0;
    }
    if (target.itemId == source.itemId) {
        ui::MsgBox(QStringLiteral("Cannot And-On an item to itself!"), ui::vbCritical);
        return 0;
    }
    if (source.units.isEmpty()) {
        ui::MsgBox(QStringLiteral("Must and-on from an item with units"), ui::vbExclamation);
        return 0;
    }
    const QString sql = QStringLiteral("SELECT * FROM tblCalculations WHERE ItemID = ? ORDER BY OrderNo");
    jet::RecordsetPtr rsSource = jet::Recordset::Create();
    if (rsSource->Open(sql, {source.itemId}, con_, true) != 0) {
        ReportError(rsSource->LastError().number, rsSource->LastError().description, QStringLiteral("cmdOK"),
                    QStringLiteral("Click in frmAndOn"), QStringLiteral("Recordset failed ") + sql);
        return 0;
    }
    // An item whose quantity was typed has no rows to copy: said before any question, so that nothing of
    // the target is deleted for an And On that would add nothing.
    if (rsSource->Eof()) {
        ui::MsgBox("The item " + source.code.trimmed() +
                       " has no dimension rows (its quantity was typed): there is nothing to add.",
                   ui::vbExclamation);
        return 0;
    }
    // Asked only when a link is wanted and the sheet's current row already has one; "XXXX" stands
    // for no link.
    if (choice.link && linkType != QLatin1String("XXXX") &&
        ui::MsgBox(QStringLiteral("This calculation is already linked. Do you want to break this link?"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return 0;
    // Yes replaces the item's rows, No adds after them; Cancel (and Esc) runs nothing.
    const int answer =
        ui::MsgBox(QStringLiteral("Delete existing calculations?"), ui::vbYesNoCancel | ui::vbQuestion);
    if (answer == ui::vbCancel) return 0;
    const bool deleteFirst = answer == ui::vbYes;
    // Added rows are shifted past the target's last one: if that is 5, source rows 1, 2 and 3
    // become 6, 7 and 8. After a delete the source's numbers are kept.
    const double base = deleteFirst ? 0 : LastOrderNo(target.itemId);

    const int dims = GetUnitDims(target.units);
    // All rows are collected before Write begins its transaction, so a message from EvaluateShown
    // does not hold the transaction open.
    QList<NewRow> rows;
    for (; !rsSource->Eof(); rsSource->MoveNext()) {
        NewRow r;
        QVariant* values[] = {&r.a, &r.b, &r.c};
        for (int col = 0; col < 3; ++col) {
            const AndOnFrom from = choice.to[col];
            // Columns the target's unit does not use are set to 1 whatever was chosen: B and C for
            // one dimension, C alone for two. Write repeats this test for its link letters, so the
            // two must change together.
            const bool forced = (col == 2 && dims <= 2) || (col == 1 && dims == 1);
            *values[col] = from == AndOnFrom::None || forced
                               ? QVariant(1.0)
                               : rsSource->Value(QString::fromLatin1(kColumns[static_cast<int>(from)]));
        }
        r.timesIn =
            choice.timesIn ? rsSource->Value(QStringLiteral("TimesIn")).toString() : QStringLiteral("1");
        r.timesInVal = EvaluateShown(r.timesIn);
        // Text and value change sign together, so that they still agree. "2+3" with value 5
        // becomes "-1 * (2+3)" with -5; without the brackets the text would give 1.
        if (choice.changeSign) {
            r.timesInVal = -r.timesInVal;
            r.timesIn = QStringLiteral("-1 * (") + r.timesIn + QStringLiteral(")");
        }
        r.orderNo = rsSource->Value(QStringLiteral("OrderNo")).toDouble() + base;
        r.sourceDimId = rsSource->Value(QStringLiteral("DimID"));
        r.notes = rsSource->Value(QStringLiteral("Notes1"));
        rows << r;
    }
    const int rc = Write(target, source, choice, rows, deleteFirst);
    // Requeried after a failed write too, so the sheet shows what the table holds.
    if (sheet_.cCalcs && sheet_.cCalcs->IsOpen()) sheet_.cCalcs->Requery();
    if (rc != 0) {
        ShowErrBox(con_->LastError());
        return 0;
    }
    return static_cast<int>(rows.size());
}

// Returns 0 on success, otherwise the first error code met. As an example of the letters, a
// three-dimension target with A from B, B from none, C from A and Times In taken gets "BXAD"; with
// two dimensions, C is forced and it gets "BXXD".
int AndOn::Write(const AndOnItem& target, const AndOnItem& source, const AndOnChoice& choice,
                 const QList<NewRow>& rows, bool deleteFirst) {
    // The target's letters: the source column each of A, B and C follows ("X": its own), then Times In.
    QString letters = QStringLiteral("XXXD");
    const int dims = GetUnitDims(target.units);
    for (int col = 0; col < 3; ++col) {
        const bool forced = (col == 2 && dims <= 2) || (col == 1 && dims == 1);
        const AndOnFrom from = choice.to[col];
        if (from != AndOnFrom::None && !forced)
            letters[col] = QLatin1Char(kColumns[static_cast<int>(from)][0]);
    }
    if (!choice.timesIn) letters[3] = QLatin1Char('X');
    // Comes after the Times In test so that Q replaces either D or X: a changed sign is recorded
    // even when Times In is not taken.
    if (choice.changeSign) letters[3] = QLatin1Char('Q');
    const QString marks = SourceLinkMarks(choice);

    // The delete, the inserts and the marks on the source rows share this transaction. An error
    // returns before Commit, so the target's old rows are not given up for a partly written set.
    jet::Transaction tx(con_);
    if (tx.BeginResult() != 0) return tx.BeginResult();
    if (deleteFirst) {
        if (const int rc = con_->Execute(QStringLiteral("DELETE * from tblCalculations where itemID = ?"),
                                         {target.itemId});
            rc != 0)
            return rc;
    }
    const QString insert = QStringLiteral(
        "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo,Link,LinkType,LinkCode,Notes1) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    const QString mark =
        QStringLiteral("UPDATE tblCalculations SET LinkType = ?, LinkCode = 'Source Value' WHERE DimID = ?");
    for (const NewRow& r : rows) {
        // A linked row holds the DimID of the source row it came from; an unlinked one holds -1,
        // "XXXX" and an empty code.
        const QVariant link = choice.link ? r.sourceDimId : QVariant(-1);
        const QString linkType = choice.link ? letters : QStringLiteral("XXXX");
        const QString linkCode = choice.link ? source.code : QString();
        if (const int rc = con_->Execute(insert, {target.itemId, r.a, r.b, r.c, r.timesIn, r.timesInVal,
                                                  r.orderNo, link, linkType, linkCode, r.notes});
            rc != 0)
            return rc;
        // Linking also changes the source item: each copied row has its LinkType and LinkCode
        // overwritten to show that it is read from elsewhere.
        if (choice.link) {
            if (const int rc = con_->Execute(mark, {marks, r.sourceDimId}); rc != 0) return rc;
        }
    }
    return tx.Commit();
}
