/*
 * Turns calls into signals on one shared object, so that caller and window need not know each
 * other.
 */
#include "bill/BillCurrentRow.h"

#include <QMetaMethod>

BillCurrentRow& BillCurrentRow::Instance() {
    static BillCurrentRow instance;
    return instance;
}

bool BillCurrentRow::Followed() const {
    return isSignalConnected(QMetaMethod::fromSignal(&BillCurrentRow::currentItemChanged));
}

void BillCurrentRow::Changed(const QString& code, const QString& description) {
    emit currentItemChanged(code, description);
}

bool BillCurrentRow::ClassificationDescription(QString* description) {
    bool found = false;
    // The slot must run directly, within the emit: it writes to this local.
    emit classificationDescriptionWanted(description, &found);
    return found;
}
