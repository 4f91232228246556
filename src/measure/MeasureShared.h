#pragma once
// Small readers shared by the measurement code.

#include "platform/jet/Jet.h"

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

// The recordset is open and has a current row.
inline bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

} // namespace
