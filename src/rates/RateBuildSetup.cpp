/*
 * Prepares a price book for the rate build-up and can store an item's lines in that book as a new
 * composite. The set-up must run first in a session, since it connects the shared
 * PriceBookConnection and checks that the book holds tblResources. Adding a composite takes its
 * connections as arguments instead: it reads the lines from the document, then writes a header row
 * and its component rows to the book in one transaction.
 */
#include "rates/RateBuildSetup.h"

#include "calc/CalcErrors.h"
#include "calc/ResourceUtils.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "rates/PriceBookBrowser.h"
#include "rates/RateLines.h"
#include "rates/RatesShared.h"

namespace {

// The first line of the item gets a profit of 0 when it has none.
void FillFirstProfit(const RateLines& lines) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = rs->Open(QStringLiteral("SELECT * FROM tblRates WHERE BillID = ?"), {lines.lngBillId},
                            lines.conData, false);
    // Only an empty profit is filled, so a stored one, even 0, is left as it is; an item without
    // lines has no row to update.
    if (LastDbResult == 0 && !rs->Eof() && rs->Value(QStringLiteral("Profits")).isNull()) {
        rs->SetValue(QStringLiteral("Profits"), 0);
        LastDbResult = rs->Update();
    }
    if (LastDbResult != 0)
        ReportError(LastDbResult, rs->LastError().description, QStringLiteral("SetupResRate"),
                    kBuildRateModule);
}

} // namespace

bool SetupRateBuild(RateLines& lines, QString* caption) {
    ui::DoEvents();
    if (!FileExists(PriceBookPath)) ChoosePriceBook();
    // The book is read from here on: one that could not be connected, or that holds no resources, was said.
    if (!OpenPriceBook(PriceBookPath) || !FileExists(PriceBookPath) || !PriceBookConnection ||
        !PriceBookConnection->IsOpen() || !TableExists(QStringLiteral("tblResources"), PriceBookConnection))
        return false;
    // This step cannot stop the window: a closed document skips it, and a failed write is reported
    // while the set-up still returns true.
    if (lines.conData && lines.conData->IsOpen()) FillFirstProfit(lines);
    *caption = QStringLiteral("Build Rate - Price Book ") + PriceBookPath;
    return true;
}

int AddCompositeToPriceBook(const jet::ConnectionPtr& book, const NewComposite& composite,
                            const jet::ConnectionPtr& doc, qint32 billId, qint32* newId, CalcError* err) {
    const QString source = QStringLiteral("addcomposite");
    if (int rc = CheckConnection(book, err, source)) return rc;
    if (int rc = CheckConnection(doc, err, source)) return rc;
    // The document's lines are opened before the transaction begins, so a failure to read them
    // leaves the book untouched.
    jet::RecordsetPtr lines = jet::Recordset::Create();
    if (lines->Open(QStringLiteral("SELECT ResID, ReqQuantity, Composite FROM tblRates WHERE BillID = ?"),
                    {billId}, doc, true) != 0)
        return FailRecordset(err, source, lines);

    // Every failure below returns before Commit, so a composite is not left in the book with only
    // some of its components.
    jet::Transaction t(book);
    if (t.BeginResult() != 0) return FailStatement(err, source, book);
    // The order follows the column list of both INSERT statements; the second appends the ResID at
    // the end.
    const QVariantList values{composite.cat1,       composite.cat2,      composite.cat3,    composite.name,
                              composite.supplyCost, QStringLiteral("x"), composite.costCode};
    qint64 id = 0;
    if (ResIdIsAutonumber(book, QStringLiteral("tblComposites"))) {
        if (book->Execute(
                QStringLiteral("INSERT INTO tblComposites (Cat1,Cat2,Cat3,Description,SupplyCost,Units,"
                               "CostCode) VALUES (?,?,?,?,?,?,?)"),
                values) != 0)
            return FailStatement(err, source, book);
        id = book->LastInsertId();
    } else {
        jet::RecordsetPtr top = jet::Recordset::Create();
        if (top->Open(QStringLiteral("SELECT MAX(ResID) AS Top FROM tblComposites"), book, true) != 0)
            return FailRecordset(err, source, top);
        // An empty table gives a null maximum, which reads as 0, so the first composite gets 1;
        // with a highest ResID of 41 the new one gets 42.
        id = top->Value(0).toLongLong() + 1;
        if (book->Execute(
                QStringLiteral("INSERT INTO tblComposites (Cat1,Cat2,Cat3,Description,SupplyCost,Units,"
                               "CostCode,ResID) VALUES (?,?,?,?,?,?,?,?)"),
                values + QVariantList{id}) != 0)
            return FailStatement(err, source, book);
    }
    // The id found above links each component to its composite. Any non-zero Composite flag, -1
    // included, is written as true, and an empty one as false.
    for (; !lines->Eof(); lines->MoveNext())
        if (book->Execute(
                QStringLiteral("INSERT INTO tblCompBuild (sID, dID, Squant, Composite) VALUES (?,?,?,?)"),
                {lines->Value(0), id, lines->Value(1), lines->Value(2).toInt() != 0}) != 0)
            return FailStatement(err, source, book);
    if (t.Commit() != 0) return FailStatement(err, source, book);
    *newId = qint32(id);
    return 0;
}
