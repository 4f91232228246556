// The window's activation and closing, and the write-back of the item's rate and its lines' quantities.
#include "rates/RateLines.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/DescLibraryLink.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

namespace {

// Runs the statements in one transaction; the first failure rolls them all back and is returned, with the
// file's reason as it was given (before the rollback).
jet::Error RunAll(const jet::ConnectionPtr& con, const QList<QPair<QString, QVariantList>>& statements) {
    if (!con || !con->IsOpen()) return {kErrObjectNotSet, QString::fromLatin1(kObjectNotSetText)};
    jet::Transaction t(con);
    int rc = t.BeginResult();
    for (int i = 0; rc == 0 && i < statements.size(); ++i)
        rc = con->Execute(statements[i].first, statements[i].second);
    if (rc == 0) rc = t.Commit();
    if (rc == 0) return {};
    return {rc, con->LastError().description};
}

} // namespace

// Lines that each fit may still add up past what money holds: such a rate is not written.
bool RateLines::RateFitsMoney() const {
    if (FitsMoney(totals.Net()) && FitsMoney(totals.Gross())) return true;
    ui::MsgBox("The rate built up for " + ItemName() + " comes to more money than a bill can hold (" +
                   MoneyLimitText() +
                   "): the item keeps the rate it had. Correct the lines' quantities or "
                   "percentages.",
               ui::vbExclamation);
    return false;
}

bool RateLines::UpdateBill() {
    if (!RateFitsMoney()) return false;
    // The gross rate went in as a bare number, which the text column keeps in its shortest form.
    const jet::Error error =
        RunAll(conData, {{QStringLiteral("UPDATE tblMainData SET [Net Rate] = ? WHERE ItemID = ?"),
                          {totals.NetText(), lngBillId}},
                         {QStringLiteral("UPDATE tblMainData SET [NetRateVal] = ? WHERE ItemID = ?"),
                          {totals.NetValue(), lngBillId}},
                         {QStringLiteral("UPDATE tblMainData SET [Gross Rate] = ? WHERE ItemID = ?"),
                          {totals.GrossText(), lngBillId}}});
    if (error.number != 0) {
        // A bill another program holds, a read-only one or a full disk is said in words, as every other
        // refused write of the bill; so is any other failure: the user can only try again.
        SayNotSaved("the rate " + totals.NetText() + " built up for " + ItemName(), error,
                    QStringLiteral("the item keeps the rate it had; its lines are as shown. Open the item's "
                                   "rate build-up again to write it"));
        return false;
    }
    ui::DoEvents();
    if (BillContext* bill = CurrentBill(); bill && bill->ID() == ID) bill->ResortBill(0, 0);
    return true;
}

void RateLines::UpdateLibraryRate() {
    if (!RateFitsMoney()) return;
    const jet::Error error =
        RunAll(conData, {{QStringLiteral("UPDATE tblMainData SET Rate = ? WHERE ItemID = ?"),
                          {RateWithPoint(dblNetTotal, QStringLiteral("Fixed")), lngBillId}}});
    if (error.number != 0) {
        SayNotSaved("the rate built up for " + ItemName(), error,
                    QStringLiteral("the item keeps the rate it had. Open the item's rate build-up again to "
                                   "write it"));
        return;
    }
    if (library) library->RequeryItems();
}

void RateLines::SaveReqQuantities() {
    QList<QPair<QString, QVariantList>> statements;
    for (int row = 1; row <= LineCount(); ++row)
        statements.append({QStringLiteral("UPDATE tblRates SET ReqQuantity = ? WHERE ItemID = ?"),
                           {xRate.Value(row, ratecol::ReqQuantity).toDouble(), lngLineIds[row]}});
    if (!statements.isEmpty()) RunAll(conData, statements); // every edit was written already
}

bool RateLines::Activate() {
    LoadRates();
    return !mustClose_;
}

bool RateLines::Unload() {
    if (mustClose_) return false; // the window is closing itself after a failure
    const bool write = !loadFailed_;
    // An item's rate may be typed or copied from a library without any lines: merely looking at its empty
    // build-up must not overwrite that rate with 0. Once lines were there in this session, their total holds.
    const bool writeRate = write && (LineCount() > 0 || linesChanged_);
    if (strRateType == QLatin1String("bill")) {
        if (writeRate) UpdateBill();
        // The main toolbar's build-rate tools are unticked once the bill item's rate is written.
        for (const char* band : {"barProject", "pfrmTools"})
            toolbar::SetToolChecked(QString::fromLatin1(band), QStringLiteral("buildrate"), false);
    } else if (strRateType == QLatin1String("library")) {
        if (writeRate) UpdateLibraryRate();
    }
    if (write) SaveReqQuantities();
    ui::DoEvents();
    if (BillContext* bill = CurrentBill()) bill->ResortBill(0, 0);
    return true;
}
