#pragma once
// Reading a written workbook's cells back in the workbook tests.

#include "platform/excel/Address.h"
#include "platform/excel/Workbook.h"

#include <QString>

namespace workbookfx {

// A cell's formula, else its shown value.
inline QString At(const excel::Worksheet* sheet, const QString& cell) {
    const excel::Area a = excel::ParseArea(cell);
    const excel::Cell* c = sheet ? sheet->Find(a.row1, a.col1) : nullptr;
    if (!c) return QString();
    return c->formula.isEmpty() ? excel::ValueText(c->value) : c->formula;
}

} // namespace workbookfx
