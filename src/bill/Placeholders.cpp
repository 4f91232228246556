#include "bill/Placeholders.h"

#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/ui/Ui.h"

namespace {

void SetErr(int* err, int value) {
    if (err) *err = value;
}

} // namespace

int cDims::Count() const {
    return static_cast<int>(items_.size());
}

int cDims::IndexOf(const QString& key) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

frmDimensions* cDims::Item(int position, int* err) const {
    SetErr(err, 0);
    if (position < 1 || position > Count()) {
        SetErr(err, kErrSubscript);
        return nullptr;
    }
    return items_[position - 1].second.get();
}

frmDimensions* cDims::Item(const QString& key, int* err) const {
    SetErr(err, 0);
    const int i = IndexOf(key);
    if (i < 0) {
        SetErr(err, kErrInvalidCall);
        return nullptr;
    }
    return items_[i].second.get();
}

frmDimensions* cDims::Add(const QString& vID, int* err) {
    SetErr(err, 0);
    if (IndexOf(vID) >= 0) {
        SetErr(err, kErrDuplicateKey);
        return nullptr;
    }
    auto window = std::make_shared<frmDimensions>();
    window->ID = vID;
    items_.emplace_back(vID, window);
    return window.get();
}

int cDims::Remove(const QString& vID) {
    const int i = IndexOf(vID);
    if (i < 0) return kErrInvalidCall;
    items_.erase(items_.begin() + i);
    return 0;
}

void cDims::Clear() {
    items_.clear();
}

void LowerGridLibrary(frmBill2&) {}

void TopLevel(frmBill2&) {}

void DecrementGridLayer(frmBill2&) {}

void grdLib_DblClick(frmBill2&) {
    ui::MsgBox(
        QStringLiteral("You must choose a library or bill for the lower grid. Goto View / Lower Grid and "
                       "make your selection"),
        ui::vbExclamation, QStringLiteral("Dunvary"));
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

