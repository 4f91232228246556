#pragma once
// Small readers of field values and recordsets that the windows and services of many folders share.

#include "platform/jet/Jet.h"
#include "platform/vb/VbValues.h"

#include <QString>
#include <QVariant>

namespace fieldvalues {

using vb::IsNull;
using vb::Text;

// The recordset is open and has a current row.
inline bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

} // namespace fieldvalues
