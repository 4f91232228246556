#include "bill/Placeholders.h"

#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/ui/Ui.h"

frmDimensions* cDims::Add(const QString& vID, int* err) {
    SetErr(err, 0);
    if (Contains(vID)) {
        SetErr(err, kErrDuplicateKey);
        return nullptr;
    }
    auto window = std::make_shared<frmDimensions>();
    window->ID = vID;
    return Insert(vID, std::move(window));
}

void BillNotAvailableYet(const QString& what) {
    ui::MsgBox(what + QStringLiteral(" is not available yet."), ui::vbInformation, QStringLiteral("Dunvary"));
}

void frmDimensions::Show() {
    BillNotAvailableYet(QStringLiteral("The dimension sheet"));
    if (bars::Tool* tool = MainActiveBar ? MainActiveBar->FindTool(QStringLiteral("barProject"),
                                                                   QStringLiteral("dimensions"))
                                         : nullptr)
        tool->SetChecked(false);
}
