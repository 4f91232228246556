// The description and text columns, the quantity and unit columns and the rate columns of an item.

#include "report/ReportRunState.h"

bool ReportRunState::PrintTextContent(const QString& content, double x, int align) {
    Q_UNUSED(content);
    Q_UNUSED(x);
    Q_UNUSED(align);
    return false;
}
