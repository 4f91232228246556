#pragma once
// Small readers shared by the measurement code.

#include "platform/jet/Jet.h"

// The recordset is open and has a current row.
inline bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}
