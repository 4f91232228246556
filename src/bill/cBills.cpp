#include "bill/cBills.h"

#include "bill/frmBill2.h"

namespace {

void SetErr(int* err, int value) {
    if (err) *err = value;
}

} // namespace

int cBills::Count() const {
    return static_cast<int>(items_.size());
}

int cBills::IndexOf(const QString& key) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

frmBill2* cBills::Item(int position, int* err) const {
    SetErr(err, 0);
    if (position < 1 || position > Count()) {
        SetErr(err, kErrSubscript);
        return nullptr;
    }
    return items_[position - 1].second;
}

frmBill2* cBills::Item(const QString& key, int* err) const {
    SetErr(err, 0);
    const int i = IndexOf(key);
    if (i < 0) {
        SetErr(err, kErrInvalidCall);
        return nullptr;
    }
    return items_[i].second;
}

frmBill2* cBills::Add(const QString& vID, int* err) {
    SetErr(err, 0);
    if (IndexOf(vID) >= 0) {
        SetErr(err, kErrDuplicateKey);
        return nullptr;
    }
    auto* window = new frmBill2();
    window->SetID(vID);
    items_.emplace_back(vID, window);
    return window;
}

int cBills::Remove(const QString& vID) {
    const int i = IndexOf(vID);
    if (i < 0) return kErrInvalidCall;
    items_.erase(items_.begin() + i);
    return 0;
}

void cBills::Clear() {
    items_.clear();
}
