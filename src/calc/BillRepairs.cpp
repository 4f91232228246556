// Folding repeated items and converting older rate lines, on the current bill.
#include "calc/BillRepairs.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "calc/ItemAmount.h"
#include "calc/ResourceUtils.h"
#include "calc/mdlGlobal.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <optional>

namespace {

const QString kProgressMessage = QStringLiteral("Deleting duplicate entries - Please wait");

// The main window's progress window (frmMsg), when one is installed; its Abort requests `stop`.
void ShowProgress(int percent, const os::RunStop& stop) {
    if (FeedbackWindows* feedback = Service<FeedbackWindows>::Get())
        feedback->ShowProgress(kProgressMessage, percent, &stop);
}

void UnloadProgress() {
    if (FeedbackWindows* feedback = Service<FeedbackWindows>::Get()) feedback->UnloadProgress();
}

QString FieldText(const jet::RecordsetPtr& rs, const char* field) {
    const QVariant v = rs->Value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

// The current bill when it has its connection and bill recordset, otherwise nullptr.
BillContext* Bill() {
    BillContext* bill = CurrentBill();
    return bill && bill->conData() && bill->cData() ? bill : nullptr;
}

// The tables whose rows belong to an item that is folded away: the item's own row first.
struct ItemTable {
    const char* table;
    const char* key;
};
constexpr ItemTable kItemTables[] = {{"tblmaindata", "Itemid"},
                                     {"tblCalculations", "ItemID"},
                                     {"tblRates", "BillID"},
                                     {"tblSimpleRate", "BillId"}};

class Folding {
public:
    Folding(BillContext& bill, CalcError* err, const os::RunStop& stop)
        : rs_(bill.cData()), con_(bill.conData()), err_(err), stop_(stop) {
        // Older files may lack the rate tables; the item's own row goes in any case.
        for (const ItemTable& t : kItemTables)
            if (&t == &kItemTables[0] || TableExists(QString::fromLatin1(t.table), con_))
                tables_.push_back(t);
    }

    // Walks cData from its second row; rows deleted by statements stay in it, so the walk is undisturbed.
    // An Abort ends the walk between two folds: each fold made is whole.
    int Run(int rowCount) {
        QString prevDescription = FieldText(rs_, "Description");
        QString prevCode = FieldText(rs_, "Primary Code");
        qint32 prevId = rs_->Value(QStringLiteral("ItemID")).toInt();
        int shown = 0;
        bool inRun = false;
        rs_->MoveNext();
        for (int done = 0; !rs_->Eof() && !stop_.Requested(); ++done, rs_->MoveNext()) {
            const QString description = FieldText(rs_, "Description");
            const QString code = FieldText(rs_, "Primary Code");
            const qint32 id = rs_->Value(QStringLiteral("ItemID")).toInt();
            if (description == prevDescription && code == prevCode) {
                bool folded = false;
                if (int rc = Fold(prevId, id, &folded)) return rc;
                // A fold onto the item the last one made stays in its run: one item more, none kept more.
                if (folded) {
                    ++merges_;
                    if (!inRun) ++kept_;
                }
                inRun = folded;
            } else {
                inRun = false;
            }
            prevDescription = description;
            prevCode = code;
            prevId = id;
            // The bar moves by whole percents; the window is asked again only when it shows a new value.
            if (const int percent = int(double(done) / rowCount * 100); percent != shown) {
                shown = percent;
                ShowProgress(percent, stop_);
            }
        }
        return 0;
    }

    // Items folded away, and the items they were folded into.
    int Merges() const { return merges_; }
    int Kept() const { return kept_; }

private:
    // Folds item `from` into the current row `into`. A pair whose typed quantity is no number stays apart:
    // no sum holds it.
    int Fold(qint32 from, qint32 into, bool* done) {
        const QString units = FieldText(rs_, "Units");
        if (!units.isEmpty()) {
            bool folded = true;
            if (int rc = FoldQuantity(from, into, units, &folded)) return rc;
            if (!folded) return 0;
        }
        *done = true;
        // The id is bound, so that each table's statement is translated and prepared once for the walk.
        for (const ItemTable& t : tables_) {
            if (int rc = Run(QStringLiteral("DELETE * FROM ") + t.table + " WHERE " + t.key + " = ?", {from}))
                return rc;
        }
        return 0;
    }

    // An item's quantity as measured or typed: how many dimension rows it has, and its Quantity's number as
    // every output reads it (0 when empty; none when its text is no number).
    struct HeldQuantity {
        int rows = 0;
        std::optional<double> typed;
    };

    int ReadHeldQuantity(qint32 id, const QString& units, HeldQuantity* item) {
        // The id is bound, as every statement of the walk's: one translation serves every call.
        jet::Reader rs;
        LastDbResult =
            rs.Open(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblCalculations WHERE ItemID = ?) "
                                   "AS DimRows, Quantity, [Actual Quantity] FROM tblMainData "
                                   "WHERE ItemID = ?"),
                    con_, {id, id});
        const bool read = LastDbResult == 0 && rs.Next();
        if (LastDbResult == 0 && !read) LastDbResult = rs.LastError().number;
        // Said by the command, as a failed statement of the fold is.
        if (LastDbResult != 0) {
            LastErrorText = rs.LastError().description;
            return Fail(err_, QStringLiteral("RemoveDuplicates"), LastDbResult, LastErrorText);
        }
        if (!read) return 0;
        item->rows = rs.Value(0).toInt();
        item->typed = ReadItemQuantity(rs.Value(1), rs.Value(2), units).number;
        return 0;
    }

    // The run's quantity on `into`. Measured items' dimension rows move to it and give its quantity; typed
    // (or imported) quantities, with no rows, add up. Where a run holds both, a typed quantity becomes a row
    // of its own (its quantity times 1 × 1 × 1), so that the rows total the whole run and a later check of
    // the item, which totals its rows, keeps it.
    int FoldQuantity(qint32 from, qint32 into, const QString& units, bool* folded) {
        HeldQuantity a, b;
        if (int rc = ReadHeldQuantity(from, units, &a)) return rc;
        if (int rc = ReadHeldQuantity(into, units, &b)) return rc;
        if ((a.rows == 0 && !a.typed) || (b.rows == 0 && !b.typed)) {
            *folded = false;
            return 0;
        }
        if (a.rows == 0 && b.rows == 0) return WriteQuantity(into, units, *a.typed + *b.typed);
        // Each typed quantity's row goes with the item it was typed on: the earlier's moves with its rows.
        if (a.rows == 0)
            if (int rc = AddTypedRow(from, *a.typed)) return rc;
        if (int rc =
                Run(QStringLiteral("UPDATE tblCalculations SET ItemID = ? WHERE ItemID = ?"), {into, from}))
            return rc;
        if (b.rows == 0)
            if (int rc = AddTypedRow(into, *b.typed)) return rc;
        return WriteQuantity(into, units);
    }

    // A dimension row holding a typed quantity, after the item's last row; none for a quantity of 0.
    int AddTypedRow(qint32 id, double quantity) {
        if (quantity == 0) return 0;
        if (con_->Execute(QStringLiteral("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, "
                                         "OrderNo) SELECT ?, 1, 1, 1, ?, ?, COALESCE(MAX(OrderNo), 0) + 1 "
                                         "FROM tblCalculations WHERE ItemID = ?"),
                          {id, vb::CStr(quantity), quantity, id}) != 0)
            return FailStatement(err_, QStringLiteral("RemoveDuplicates"), con_);
        return 0;
    }

    // Quantity and Actual Quantity (÷ 100 in "%") from the item's dimension rows, as the number's shortest
    // text in the user's format.
    int WriteQuantity(qint32 id, const QString& units) {
        const QString sql = QStringLiteral(
            "SELECT SUM([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = ?");
        jet::Reader total;
        LastDbResult = total.Open(sql, con_, {id});
        const bool read = LastDbResult == 0 && total.Next();
        if (LastDbResult == 0 && !read) LastDbResult = total.LastError().number;
        if (LastDbResult != 0) {
            LastErrorText = total.LastError().description;
            // Said by the command, as a failed statement of the fold is.
            return Fail(err_, QStringLiteral("RemoveDuplicates"), LastDbResult, LastErrorText);
        }
        const QVariant sum = read ? total.Value(0) : QVariant();
        return WriteQuantity(
            id, units, FormattedQuantityNumber(FormatQuantity(sum.isNull() ? 0.0 : sum.toDouble(), units)));
    }

    int WriteQuantity(qint32 id, const QString& units, double quantity) {
        const double actual = itemamount::PricedQuantity(quantity, units);
        if (con_->Execute(
                QStringLiteral("UPDATE tblMainData SET Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?"),
                {vb::CStr(quantity), vb::CStr(actual), id}) != 0)
            return FailStatement(err_, QStringLiteral("RemoveDuplicates"), con_);
        return 0;
    }

    int Run(const QString& sql, const QVariantList& params) {
        if (con_->Execute(sql, params) != 0)
            return FailStatement(err_, QStringLiteral("RemoveDuplicates"), con_);
        return 0;
    }

    jet::RecordsetPtr rs_;
    jet::ConnectionPtr con_;
    CalcError* err_;
    os::RunStop stop_;
    std::vector<ItemTable> tables_;
    int merges_ = 0, kept_ = 0;
};

} // namespace

int RemoveDuplicates(CalcError* err) {
    CalcError own;
    if (!err) err = &own;
    const QString source = QStringLiteral("RemoveDuplicates");
    BillContext* bill = Bill();
    if (!bill) return FailObjectNotSet(err, source);
    const jet::RecordsetPtr rs = bill->cData();
    const jet::ConnectionPtr con = bill->conData();
    const QString title = QStringLiteral("Remove Duplicates");
    rs->MoveLast();
    if (rs->Eof()) {
        ui::MsgBox("The bill " + con->Path() + " has no items: nothing was merged.", ui::vbInformation,
                   title);
        return Fail(
            err, source, jet::kErrNoCurrentRecord,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                           "operation requires a current record."));
    }
    const int rowCount = rs->RecordCount();
    rs->MoveFirst();

    const os::RunStop stop;
    ShowProgress(0, stop);
    ui::DoEvents();

    Folding folding(*bill, err, stop);
    int rc = 0;
    {
        jet::Transaction tx(con);
        rc = tx.BeginResult() != 0 ? FailStatement(err, source, con) : folding.Run(rowCount);
        if (rc == 0 && tx.Commit() != 0) rc = FailStatement(err, source, con);
    }
    // The last row is never folded away: the re-sort comes back to it.
    rs->MoveLast();
    UnloadProgress();
    bill->ResortBill(0, 0);
    if (rc != 0) {
        // The folds are one transaction: a failure anywhere takes every one of them back.
        ui::MsgBox("Nothing was merged: the bill " + con->Path() +
                       " could not be written: " + WriteFailureReason({err->number, err->description}),
                   ui::vbExclamation, title);
        return rc;
    }
    ui::MsgBox(RemoveDuplicatesText(folding.Merges(), folding.Kept(), stop.Requested()),
               stop.Requested() || folding.Merges() == 0 ? ui::vbInformation : ui::vbOKOnly, title);
    return 0;
}

QString RemoveDuplicatesText(int merges, int kept, bool stopped) {
    const auto items = [](int n) { return QString::number(n) + (n == 1 ? " item" : " items"); };
    if (stopped)
        return merges == 0 ? QStringLiteral("Stopped before any items were merged: the bill is as it was.")
                           : "Stopped after " + QString::number(merges) +
                                 (merges == 1 ? " merge" : " merges") + " (" + items(merges + kept) +
                                 " merged into " + QString::number(kept) + "); the bill keeps them.";
    if (merges == 0)
        return QStringLiteral("Finished: no neighbouring items share a description and code, so nothing was "
                              "merged.");
    return "Finished: " + items(merges + kept) + " merged into " + QString::number(kept) + ".";
}

int ConvertRates(CalcError* err) {
    const QString source = QStringLiteral("ConvertRates");
    BillContext* bill = Bill();
    if (!bill) return FailObjectNotSet(err, source);
    const jet::ConnectionPtr con = bill->conData();
    jet::RecordsetPtr rates;
    LastDbResult = OpenRecordset(rates, con, QStringLiteral("SELECT * FROM tblRates"), false);
    if (LastDbResult != 0) {
        const int rc = Fail(err, source, LastDbResult, LastErrorText);
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Convert Rates, "),
                    QStringLiteral("frmBill2, "));
        return rc;
    }
    // Only files written before rate lines had a supply quantity carry CalcVal; current files need nothing.
    if (rates->FieldIndex(QStringLiteral("CalcVal")) < 0) return 0;

    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return FailStatement(err, source, con);
    int rc = 0;
    bool noPriceBook = false;
    for (; rc == 0 && !rates->Eof(); rates->MoveNext()) {
        const QVariant calcVal = rates->Value(QStringLiteral("CalcVal"));
        const double factor = GetFieldNumber(calcVal);
        if (calcVal.isNull() || factor == 0) continue;
        if (con->Execute(QStringLiteral("UPDATE tblRates SET SupplyQuant = ? WHERE itemID = ?"),
                         {1.0 / factor, rates->Value(QStringLiteral("ItemID"))}) != 0) {
            rc = FailStatement(err, source, con);
            break;
        }
        const QVariant resId = rates->Value(QStringLiteral("ResID"));
        if (resId.isNull() || noPriceBook) continue;
        rc = EnsureResource(resId.toInt(), false, con, err);
        if (rc == kNoPriceBook) {
            noPriceBook = true;
            rc = 0;
        }
    }
    if (rc == 0 && tx.Commit() != 0) rc = FailStatement(err, source, con);
    return rc;
}
