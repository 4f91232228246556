#pragma once
// Names and small readers shared by the bill window's code.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

inline const QString kTitle = QStringLiteral("Dunvary");
inline const QString kItemID = QStringLiteral("ItemID");

// A field's text; Null reads as "".
inline QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The recordset is open and has a current row.
inline bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

} // namespace
