#include "bill/Placeholders.h"

#include "platform/ui/Ui.h"

void BillNotAvailableYet(const QString& what) {
    ui::MsgBox(what + QStringLiteral(" is not available yet."), ui::vbInformation, QStringLiteral("Dunvary"));
}
