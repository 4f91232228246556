/*
 * Links the bill windows to the main window and to document opening, and turns the error numbers
 * that the collections hand back into WindowFailure values. ShowBillWindow looks up by path the
 * window that AddBillWindow put into colbills, so adding comes first.
 */
#include "bill/BillHost.h"

#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/AppWindows.h"
#include "core/DimensionEditors.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"

#include <QMdiArea>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the area is destroyed, so this never points at a dead
// widget.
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

void CreateBillCollection() {
    colbills = std::make_shared<cBills>();
}

int BillWindowCount() {
    return colbills ? colbills->Count() : 0;
}

void UnloadFirstBillWindow() {
    if (frmBill2* bill = colbills ? colbills->Item(1) : nullptr) bill->Unload();
}

WindowFailure AddBillWindow(const QString& path) {
    if (!colbills) colbills = std::make_shared<cBills>();
    int err = 0;
    colbills->Add(path, &err);
    if (err != 0) return {err, CollectionErrorText(err)};
    if (coldims) coldims->Add(path, &err);
    if (err != 0) return {err, CollectionErrorText(err)};
    return {};
}

WindowFailure ShowBillWindow(const QString& path) {
    int err = 0;
    frmBill2* bill = colbills ? colbills->Item(path, &err) : nullptr;
    // A lookup that finds no window but sets no error goes out as kErrInvalidCall, whose text is
    // also the one the default case gives for 0.
    if (!bill) return {err ? err : kErrInvalidCall, CollectionErrorText(err)};
    if (!bill->Show()) return {kErrUnloadedWhileLoading, QStringLiteral("Object was unloaded")};
    ui::DoEvents();
    if (frmBill2* current = colbills->Item(1)) current->Show();
    return {};
}
