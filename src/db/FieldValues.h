#pragma once
// Small readers of field values and recordsets that the windows and services of many folders share.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

namespace fieldvalues {

// An empty or Null value.
inline bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A field's text; Null reads as "".
inline QString Text(const QVariant& v) {
    return IsNull(v) ? QString() : v.toString();
}

// The recordset is open and has a current row.
inline bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

} // namespace fieldvalues
