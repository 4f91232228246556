#pragma once
// The "Bill Information" dialog without its window: the texts of its eight boxes read from the project's
// tblInfo and the per-user settings, and Close, which checks the floor area and stores the values.

#include "platform/jet/Jet.h"

#include <QString>

// The boxes by their control names.
struct BillInfoBoxes {
    QString txtClient, txtNotes, txtFloorArea, txtVatRate, txtCurrency, txtLibinUse, txtResLib, txtCreated;
};

// The boxes as the dialog opens over `info` (the project's tblInfo rows): client, notes and created as the
// stored texts, whole; the floor area as its stored number in the user's format; the tax rate from the
// user's last one; the two libraries in use.
BillInfoBoxes LoadBillInfo(const jet::RecordsetPtr& info);

// Close: a floor area that is no number says "Invalid value given for floor area" and stores nothing
// (false). Otherwise client, notes, floor area (the number the typed text reads as), tax rate and currency
// are stored in tblInfo, the tax rate as the user's setting, and BillCurrency, BillFloorArea and BillVatRate
// take them.
bool CloseBillInfo(const jet::RecordsetPtr& info, const BillInfoBoxes& boxes);
