// The extension, value and total columns, the amounts in words and the resource columns of an item.

#include "report/ReportRunState.h"

bool ReportRunState::PrintMoneyContent(const QString& content, double x, int align) {
    Q_UNUSED(content);
    Q_UNUSED(x);
    Q_UNUSED(align);
    return false;
}
