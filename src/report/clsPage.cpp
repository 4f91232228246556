#include "report/clsPage.h"

#include "platform/vb/Vb.h"

bool clsPage::SetTotalRes(int index, const QVariant& value) {
    if (value.isNull()) return false;
    double number = 0;
    if (value.typeId() == QMetaType::QString) {
        int err = 0;
        number = vb::CDblFormatted(value.toString(), &err);
        if (err != 0) return false;
    } else {
        bool ok = false;
        number = value.toDouble(&ok);
        if (!ok) return false;
    }
    // The index is not range-checked; the setters pass 0 to 4.
    TotalRes_[size_t(index)] = number;
    return true;
}
