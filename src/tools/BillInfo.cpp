#include "tools/BillInfo.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"
#include "tools/ToolsShared.h"

#include <tuple>

namespace {

// A stored number as its box shows it: in the user's format, which the typed reader takes back as it is
// ("1234,5" where a comma is the decimal separator); a stored text that is no number as it stands;
// `fallback` where the bill stores none.
QString StoredNumberBox(const jet::RecordsetPtr& info, const QString& name, const QString& fallback) {
    const QString stored = Text(GetInfoValue(info, name, fallback, QStringLiteral("string")));
    const std::optional<double> number = vb::ReadStoredNumber(stored.trimmed());
    return number ? vb::CStr(*number) : stored;
}

} // namespace

BillInfoBoxes LoadBillInfo(const jet::RecordsetPtr& info) {
    const QString text = QStringLiteral("string");
    BillInfoBoxes b;
    b.txtClient = Text(GetInfoValue(info, QStringLiteral("client"), QStringLiteral("None"), text));
    b.txtNotes = Text(GetInfoValue(info, QStringLiteral("notes"), QString(), text));
    b.txtFloorArea = StoredNumberBox(info, QStringLiteral("floorarea"), QStringLiteral("100"));
    // The rate the bill uses: its own, or the one its open takes where it stores none. The user's last rate
    // typed for another bill is not this bill's.
    b.txtVatRate = StoredNumberBox(info, QStringLiteral("vat"), QStringLiteral("20"));
    b.txtCurrency = Text(GetInfoValue(info, QStringLiteral("currency"), QStringLiteral("£")));
    b.txtLibinUse = CurrentDescLibPath;
    b.txtResLib = PriceBookPath;
    b.txtCreated = Text(GetInfoValue(info, QStringLiteral("created"), 0, text));
    return b;
}

namespace {

// Writes the values typed (those whose box differs from what the dialog showed) in one transaction: 0, or
// the error of the write or commit that failed, with nothing of them left in the file. A box left as shown
// is not written: the file keeps what it had, or nothing where it had none.
jet::Error WriteBillInfo(const jet::RecordsetPtr& info, const BillInfoBoxes& shown, const BillInfoBoxes& b,
                         double floorArea) {
    const std::tuple<QString, QVariant, bool> values[] = {
        {QStringLiteral("client"), b.txtClient, b.txtClient != shown.txtClient},
        {QStringLiteral("notes"), b.txtNotes, b.txtNotes != shown.txtNotes},
        // Stored as the number read, which the bill and this dialog read back whole.
        {QStringLiteral("floorarea"), floorArea, b.txtFloorArea != shown.txtFloorArea},
        {QStringLiteral("vat"), vb::TypedNumberAsStored(b.txtVatRate), b.txtVatRate != shown.txtVatRate},
        {QStringLiteral("currency"), b.txtCurrency, b.txtCurrency != shown.txtCurrency}};
    if (!BillInfoEdited(shown, b)) return {};
    const jet::ConnectionPtr con = info->ActiveConnection();
    jet::Transaction transaction(con);
    if (transaction.BeginResult() != 0) return {transaction.BeginResult(), con->LastError().description};
    for (const auto& [name, value, typed] : values)
        if (typed)
            if (const int rc = SetInfoValue(info, name, value); rc != 0)
                return {rc, info->LastError().description};
    if (const int rc = transaction.Commit(); rc != 0) return {rc, con->LastError().description};
    return {};
}

} // namespace

BillInfoClosed CloseBillInfo(const jet::RecordsetPtr& info, const BillInfoBoxes& shown,
                             const BillInfoBoxes& b) {
    const std::optional<double> floorArea = vb::ReadTypedNumber(b.txtFloorArea);
    if (!floorArea) return {BillInfoClosed::BadArea, QStringLiteral("Invalid value given for floor area")};
    if (const jet::Error refused = WriteBillInfo(info, shown, b, *floorArea); refused.number != 0) {
        // The rows written before the refusal were taken back with the transaction: read as the file has
        // them.
        info->Requery();
        const jet::ConnectionPtr con = info->ActiveConnection();
        const QString path = con ? con->Path() : QString();
        return {BillInfoClosed::NotWritten,
                ChangeNotSavedText(QStringLiteral("the Bill Information"), QStringLiteral("the bill ") + path,
                                   refused, false) +
                    QStringLiteral("\n\nPress Close to try again, or Esc to leave it unsaved.")};
    }
    BillCurrency = b.txtCurrency;
    BillFloorArea = *floorArea;
    BillVatRate = vb::ReadTypedNumber(b.txtVatRate).value_or(vb::Val(b.txtVatRate));
    // The user's rate changes only when one is typed.
    if (b.txtVatRate != shown.txtVatRate) SaveSetting(settings::keys::VatRate, b.txtVatRate);
    return {};
}

bool BillInfoEdited(const BillInfoBoxes& shown, const BillInfoBoxes& now) {
    return shown.txtClient != now.txtClient || shown.txtNotes != now.txtNotes ||
           shown.txtFloorArea != now.txtFloorArea || shown.txtVatRate != now.txtVatRate ||
           shown.txtCurrency != now.txtCurrency;
}

QString BillInfoDroppedText() {
    return QStringLiteral("The Bill Information typed was not saved: the bill keeps the values it had.");
}
