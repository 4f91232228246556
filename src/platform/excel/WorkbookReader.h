#pragma once
// Reading workbooks: .xlsx (its XML parts) and .xls (the older binary form, values only) into the same model
// that the reports write, marked read-only.

#include "platform/excel/Workbook.h"

#include <memory>

namespace excel {

// The workbook at path, or nullptr with a reason naming the file and its fault. Never throws.
std::unique_ptr<Workbook> OpenWorkbook(const QString& path, QString* error);

} // namespace excel
