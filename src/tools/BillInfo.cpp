#include "tools/BillInfo.h"

#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "tools/ToolsShared.h"

namespace {

// The floor area as its box shows it: the stored number in the user's format, which the typed reader takes
// back as it is ("1234,5" where a comma is the decimal separator); a stored text that is no number as it
// stands.
QString FloorAreaBox(const jet::RecordsetPtr& info) {
    const QString stored = Text(
        GetInfoValue(info, QStringLiteral("floorarea"), QStringLiteral("100"), QStringLiteral("string")));
    const std::optional<double> area = vb::ReadStoredNumber(stored.trimmed());
    return area ? vb::CStr(*area) : stored;
}

} // namespace

BillInfoBoxes LoadBillInfo(const jet::RecordsetPtr& info) {
    const QString text = QStringLiteral("string");
    BillInfoBoxes b;
    b.txtClient = Text(GetInfoValue(info, QStringLiteral("client"), QStringLiteral("None"), text));
    b.txtNotes = Text(GetInfoValue(info, QStringLiteral("notes"), QString(), text));
    b.txtFloorArea = FloorAreaBox(info);
    b.txtVatRate = Setting(settings::keys::VatRate);
    b.txtCurrency = Text(GetInfoValue(info, QStringLiteral("currency"), QStringLiteral("£")));
    b.txtLibinUse = CurrentDescLibPath;
    b.txtResLib = PriceBookPath;
    b.txtCreated = Text(GetInfoValue(info, QStringLiteral("created"), 0, text));
    return b;
}

bool CloseBillInfo(const jet::RecordsetPtr& info, const BillInfoBoxes& b) {
    const std::optional<double> floorArea = vb::ReadTypedNumber(b.txtFloorArea);
    if (!floorArea) {
        ui::MsgBox(QStringLiteral("Invalid value given for floor area"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return false;
    }
    SetInfoValue(info, QStringLiteral("client"), b.txtClient);
    SetInfoValue(info, QStringLiteral("notes"), b.txtNotes);
    // Stored as the number read, which the bill and this dialog read back whole.
    SetInfoValue(info, QStringLiteral("floorarea"), *floorArea);
    SetInfoValue(info, QStringLiteral("vat"), vb::TypedNumberAsStored(b.txtVatRate));
    SetInfoValue(info, QStringLiteral("currency"), b.txtCurrency);
    BillCurrency = b.txtCurrency;
    BillFloorArea = *floorArea;
    BillVatRate = vb::ReadTypedNumber(b.txtVatRate).value_or(vb::Val(b.txtVatRate));
    SaveSetting(settings::keys::VatRate, b.txtVatRate);
    return true;
}
