// The price book: choosing and connecting it, copying its rows into documents, plugging rates.
#include "calc/ResourceUtils.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "calc/CalcShared.h"
#include "calc/CompositeWalk.h"
#include "core/OpenDocument.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OpenCheck.h"
#include "db/OutOfMemory.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <QFileInfo>

namespace {

// The price book's path as a quoted file name of a statement (the layer binds it when it attaches the file).
QString BookInStatement() {
    return QStringLiteral(" IN '") + EscapeQuotes(PriceBookPath) + QStringLiteral("'");
}

using vb::IsTrue;

} // namespace

bool ChoosePriceBook() {
    const QString file = ui::GetOpenFileName(
        QStringLiteral("Dunvary Resource Library (*.dvr)|*.dvr|All Dunvary Files (*.dvp; *.dvl; "
                       "*.dvt;*.dvr)|*.dvp; *.dvl; *.dvt;*.dvr"),
        Setting(settings::keys::DefReslibs));
    if (file.isEmpty()) return false;
    if (!file.endsWith(QLatin1String(".dvr"), Qt::CaseSensitive)) {
        ui::MsgBox(QStringLiteral("Invalid file selected"), ui::vbExclamation);
        return false;
    }
    SaveSetting(settings::keys::DefReslibs, file.left(file.lastIndexOf(QLatin1Char('/')) + 1));
    const bool kept = PriceBookConnection && PriceBookConnection->IsOpen(); // a rate build-up reads it
    PriceBookPath = file;
    const bool opened = OpenPriceBook(file);
    // A book that could not be connected has been said; its window would only say it again.
    if (!PriceBookConnection || !PriceBookConnection->IsOpen()) return false;
    OpenDocument(file);
    // Opened for its window alone, the book is let go when the window closes: another program may then
    // open or replace it.
    if (!kept && PriceBookConnection) {
        PriceBookConnection->Close();
        PriceBookConnection.reset();
    }
    return opened;
}

QString InvalidResourceFileText() {
    return QStringLiteral(
        "You have an invalid resource file. Please contact your Dunvary supplier for a free "
        "upgrade of older resource libraries.");
}

QString PriceBookNotOpenedText(const QString& path, const jet::Error& error) {
    if (jet::IsInUse(error))
        return "The price book " + path +
               " is in use by another program. Close it there and try again, or choose another resource "
               "library.";
    return "Unable to locate price book " + path + ". Please choose a valid resource library.";
}

int ConnectPriceBook(const QString& path) {
    LastDbResult = OpenConnection(PriceBookConnection, path, QString());
    return LastDbResult;
}

namespace {

bool OpenPriceBookSteps(const QString& path) {
    if (path.isEmpty()) return true;
    // Nothing is read from a file that is not a price book, nor written into it.
    if (const jet::Error head = FileHeadRefusal(path); IsRefusedFile(head)) {
        SayRefusedOpen(head, QString());
        return false;
    }
    if (ConnectPriceBook(path) != 0) {
        const jet::Error& failed = PriceBookConnection->LastError();
        if (IsOutOfMemory(failed.number, failed.description))
            SayOutOfMemory(); // once for the command: said already, nothing more is
        else
            ui::MsgBox(PriceBookNotOpenedText(path, failed), ui::vbCritical);
        return false;
    }
    if (const jet::Error refused = FileKindRefusal(PriceBookConnection, path, FileKind::PriceBook);
        IsRefusedFile(refused)) {
        PriceBookConnection->Close();
        SayRefusedOpen(refused, QString());
        return false;
    }
    PriceBookPath = path;
    if (!TableExists(QStringLiteral("tblResources"), PriceBookConnection)) {
        ui::MsgBox(InvalidResourceFileText(), ui::vbExclamation);
        return false;
    }
    // Nothing reads the book's composites through this recordset; opening it tells early that the book
    // has no usable composite table.
    jet::RecordsetPtr composites;
    LastDbResult =
        OpenRecordset(composites, PriceBookConnection, QStringLiteral("SELECT * FROM tblComposites"), false);
    if (LastDbResult != 0) {
        // Short of memory, the open ends there, as the words it says tell.
        const bool shortOfMemory = IsOutOfMemory(LastDbResult, LastErrorText);
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form_load"), QStringLiteral("frmBuildRate"));
        if (shortOfMemory) return false;
    }
    return true;
}

} // namespace

bool OpenPriceBook(const QString& path) {
    return GuardMemory(QStringLiteral("opening the price book"), false,
                       [&] { return OpenPriceBookSteps(path); });
}

int CopyResource(qint32 id, const jet::ConnectionPtr& target) {
    if (!QFileInfo(PriceBookPath).isFile() && !ChoosePriceBook()) return kNoPriceBook;
    if (!target) return 0;
    const QString sql = TableExists(QStringLiteral("tblResources"), target)
                            ? "INSERT INTO tblResources SELECT * FROM tblResources" + BookInStatement() +
                                  " WHERE ResID = " + QString::number(id)
                            : "SELECT * INTO tblResources  FROM tblResources" + BookInStatement() +
                                  " WHERE  ResID = " + QString::number(id);
    target->Execute(sql); // a resource that cannot be copied is simply not there
    return 0;
}

namespace {

const QString kCopySource = QStringLiteral("CopyComposite");

// Copies the price book's row of composite `id` and its build-up lines into the target (the tables made with
// the book's columns when the target lacks them). 0 or the failure's number.
int CopyCompositeRows(qint32 id, const jet::ConnectionPtr& target, CalcError* err) {
    const QString ids = QString::number(id);
    const QStringList statements = TableExists(QStringLiteral("tblComposites"), target)
                                       ? QStringList{"INSERT INTO tblComposites SELECT * FROM tblComposites" +
                                                         BookInStatement() + " WHERE ResID = " + ids,
                                                     "INSERT INTO tblCompBuild SELECT * FROM tblCompbuild" +
                                                         BookInStatement() + " WHERE Did = " + ids}
                                       : QStringList{"SELECT * INTO tblComposites FROM tblComposites" +
                                                         BookInStatement() + " WHERE ResID = " + ids,
                                                     "SELECT * INTO tblCompBuild FROM tblCompbuild" +
                                                         BookInStatement() + " WHERE Did = " + ids};
    for (const QString& sql : statements)
        if (target->Execute(sql) != 0) return FailStatement(err, kCopySource, target);
    return 0;
}

// The price book's composites as their build-up makes them, read on the book's connection when it is open on
// the book, otherwise on one of its own that only reads.
int ReadBookComposites(CompositeWalk* book, CalcError* err) {
    jet::ConnectionPtr con = PriceBookConnection;
    if (!con || !con->IsOpen() || con->Path() != PriceBookPath) {
        con = jet::Connection::Create();
        if (con->OpenReadOnly(PriceBookPath) != 0) return Fail(err, kCopySource, con->LastError());
    }
    return book->Read(con, err);
}

// Whether the target's `table` holds the row `id`: 0 with `held` set, or the look-up's failure.
int TargetHolds(const QString& table, qint32 id, const jet::ConnectionPtr& target, bool* held,
                CalcError* err) {
    jet::RecordsetPtr found;
    LastDbResult = OpenRecordset(
        found, target, "SELECT ResID FROM " + table + " WHERE ResID = " + QString::number(id), true);
    if (LastDbResult != 0) return Fail(err, QStringLiteral("EnsureResource"), LastDbResult, LastErrorText);
    *held = found->RecordCount() > 0;
    return 0;
}

// The components of composite `id` the target lacks, down the book's build-up: each resource ensured; each
// sub-composite the document lacks copied and gone down in turn, while one it holds (a composite reached
// again through its own components among them) keeps its own build-up. 0 or the failure's number.
int CopyCompositeComponents(qint32 id, const CompositeWalk& book, const jet::ConnectionPtr& target,
                            CalcError* err) {
    return book.Walk(
        id, 1, [&](qint32 resource, double, qint32) { return EnsureResource(resource, false, target, err); },
        [&](qint32 composite, double, qint32) {
            bool held = false;
            if (int found = TargetHolds(QStringLiteral("tblComposites"), composite, target, &held, err))
                return found;
            return held ? CompositeWalk::kPassOver : CopyCompositeRows(composite, target, err);
        },
        err);
}

} // namespace

int CopyComposite(qint32 id, const jet::ConnectionPtr& target, CalcError* err) {
    if (PriceBookPath.isEmpty()) ChoosePriceBook();
    if (PriceBookPath.isEmpty()) {
        AddErrorLine(QStringLiteral("Unable to open resource library"), QStringLiteral("Resource Library"));
        return kNoPriceBook;
    }
    if (!target) return FailObjectNotSet(err, kCopySource);
    CompositeWalk book;
    if (int rc = ReadBookComposites(&book, err)) return rc;
    // The composite's row is useless without its build-up and components: all of it lands, or none.
    jet::Transaction tx(target);
    if (tx.BeginResult() != 0) return FailStatement(err, kCopySource, target);
    if (int rc = CopyCompositeRows(id, target, err)) return rc;
    if (int rc = CopyCompositeComponents(id, book, target, err)) return rc;
    if (tx.Commit() != 0) return FailStatement(err, kCopySource, target);
    return 0;
}

int EnsureResource(qint32 id, bool isComposite, const jet::ConnectionPtr& target, CalcError* err) {
    const QString source = QStringLiteral("EnsureResource");
    if (!target) return FailObjectNotSet(err, source);
    const QString table = isComposite ? QStringLiteral("tblComposites") : QStringLiteral("tblResources");
    auto copy = [&] { return isComposite ? CopyComposite(id, target, err) : CopyResource(id, target); };
    if (!TableExists(table, target)) {
        if (int rc = copy()) return rc;
    }
    bool held = false;
    if (int rc = TargetHolds(table, id, target, &held, err)) return rc;
    return held ? 0 : copy();
}

bool UsedInComposite(qint32 id, const jet::ConnectionPtr& con) {
    jet::RecordsetPtr lines;
    // A sub-composite line's SID numbers a composite, which may share the resource's number.
    LastDbResult = OpenRecordset(
        lines, con, "SELECT * FROM tblCompBuild WHERE Composite = FALSE AND SID = " + QString::number(id),
        true);
    return LastDbResult == 0 && lines->RecordCount() > 0;
}

namespace {

// 0 when the bill has the item; otherwise a failure that names it, so that no rate line is left without one.
int CheckItemExists(const jet::ConnectionPtr& con, qint32 itemId, CalcError* err, const QString& source) {
    auto rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT ItemID FROM tblMainData WHERE ItemID = ?"), {itemId}, con, true) != 0)
        return Fail(err, source, rs->LastError());
    if (!rs->Eof()) return 0;
    return Fail(err, source, jet::kErrNoCurrentRecord,
                QStringLiteral("There is no item %1 in the bill.").arg(itemId));
}

} // namespace

int WritePluggedRate(const jet::ConnectionPtr& con, double rate, qint32 itemId, const QString& label,
                     CalcError* err) {
    const QString source = QStringLiteral("PlugRate");
    const qint64 plugged = qint64(itemId) + kPluggedIdOffset;
    if (plugged > jet::kMaxId) return Fail(err, source, vb::kErrOverflow, QStringLiteral("Overflow"));
    const QString description = QStringLiteral("Plugged - ") + label + QStringLiteral(" ");
    // The label is the user's code or an imported file's: bound, never spliced.
    const struct {
        QString sql;
        QVariantList params;
    } steps[] = {
        {QStringLiteral("DELETE * from tblRates WHERE BillID = ?"), {itemId}},
        {QStringLiteral(
             "INSERT INTO tblRates (BillID,ResID,Cat1,Cat2,Cat3,Description,ReqQuantity,Units,BuyRate,"
             "SupplyQuant,Adjust,Waste,Discount,Profits) VALUES (?,?,'Subcontract','General','General',"
             "?,1,'ea',?,1,0,0,0,0)"),
         {itemId, plugged, description, rate}},
        {QStringLiteral("UPDATE tblMainData SET Uid = ? WHERE itemID = ?"), {plugged, itemId}},
    };
    for (const auto& step : steps)
        if (con->Execute(step.sql, step.params) != 0) return FailStatement(err, source, con);
    return 0;
}

int PlugRate(double rate, qint32 itemId, const QString& label, CalcError* err) {
    const QString source = QStringLiteral("PlugRate");
    BillContext* bill = CurrentBill();
    const jet::ConnectionPtr con = bill ? bill->conData() : nullptr;
    if (!con) return FailObjectNotSet(err, source);
    if (qint64(itemId) + kPluggedIdOffset > jet::kMaxId)
        return Fail(err, source, vb::kErrOverflow, QStringLiteral("Overflow"));
    if (int rc = CheckItemExists(con, itemId, err, source)) return rc;
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return FailStatement(err, source, con);
    if (int rc = WritePluggedRate(con, rate, itemId, label, err)) return rc;
    if (tx.Commit() != 0) return FailStatement(err, source, con);
    return 0;
}
