#pragma once
// Names and small readers shared by the bill transfer code (lower grid, copying items, inserting by code).

#include "db/FieldValues.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::OnRow;
using fieldvalues::Text;

inline const QString kTitle = QStringLiteral("Dunvary");
inline const QString kCode = QStringLiteral("Primary Code");
inline const QString kItemID = QStringLiteral("ItemID");
inline const QString kDescription = QStringLiteral("Description");
// The lower grid began as part of the bill window, and its errors are still reported under that name.
inline const QString kBillWindowModule = QStringLiteral("frmBill2");
// A step refused for duplicate values is tried this many times in all before it is reported.
inline constexpr int kDuplicateTries = 3;

} // namespace
