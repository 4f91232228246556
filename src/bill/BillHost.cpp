#include "bill/BillHost.h"

#include "bill/Placeholders.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/AppWindows.h"
#include "core/DimensionEditors.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"

#include <QMdiArea>
#include <QPointer>

namespace {

QPointer<QMdiArea> g_mdiArea;

constexpr int kErrUnloadedWhileLoading = 364;

QString CollectionErrorText(int number) {
    switch (number) {
    case kErrDuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    case kErrSubscript:
        return QStringLiteral("Subscript out of range");
    default:
        return QStringLiteral("Invalid procedure call or argument");
    }
}

} // namespace

void SetBillMdiArea(QMdiArea* area) {
    g_mdiArea = area;
}

QMdiArea* BillMdiArea() {
    return g_mdiArea;
}

void InstallBillWindowHooks(AppWindows& hooks) {
    hooks.CreateCollections = [] { colbills = std::make_shared<cBills>(); };
    hooks.BillCount = [] { return colbills ? colbills->Count() : 0; };
    hooks.UnloadFirstBill = [] {
        if (frmBill2* bill = colbills ? colbills->Item(1) : nullptr) bill->Unload();
    };
    hooks.AddBill = [](const QString& path) -> WindowFailure {
        if (!colbills) colbills = std::make_shared<cBills>();
        int err = 0;
        colbills->Add(path, &err);
        if (err != 0) return {err, CollectionErrorText(err)};
        if (coldims) coldims->Add(path, &err);
        if (err != 0) return {err, CollectionErrorText(err)};
        return {};
    };
    hooks.ShowBill = [](const QString& path) -> WindowFailure {
        int err = 0;
        frmBill2* bill = colbills ? colbills->Item(path, &err) : nullptr;
        if (!bill) return {err ? err : kErrInvalidCall, CollectionErrorText(err)};
        if (!bill->Show()) return {kErrUnloadedWhileLoading, QStringLiteral("Object was unloaded")};
        ui::DoEvents();
        if (frmBill2* current = colbills->Item(1)) current->Show();
        return {};
    };
}
