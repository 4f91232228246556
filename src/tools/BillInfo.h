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
// stored texts, whole; the floor area and the tax rate as their stored numbers in the user's format (the
// tax rate the one the bill's open takes, 20, where it stores none); the two libraries in use.
BillInfoBoxes LoadBillInfo(const jet::RecordsetPtr& info);

// What Close did, and what the dialog must say.
struct BillInfoClosed {
    enum Outcome {
        Stored,     // every value is in the file, and the program and the settings took them
        BadArea,    // the floor area is no number: nothing is stored, the dialog stays
        NotWritten, // the file refused them: nothing is stored, the dialog stays to try again
    } outcome = Stored;
    QString message; // to say when not Stored: the file and why, or the floor area's refusal
};

// Close over the boxes `shown` as the dialog opened: a floor area that is no number is refused ("Invalid
// value given for floor area") and nothing is stored. Otherwise those of client, notes, floor area (the
// number the typed text reads as), tax rate and currency whose box differs from `shown` are written to
// tblInfo together (with nothing typed, nothing is); only once the file has them all do BillCurrency,
// BillFloorArea and BillVatRate take the boxes, and the user's tax rate setting a rate typed. A file that
// refuses any of them keeps none, and `info` reads as the file has it again.
BillInfoClosed CloseBillInfo(const jet::RecordsetPtr& info, const BillInfoBoxes& shown,
                             const BillInfoBoxes& boxes);
// Whether the boxes a user may type in differ from what the dialog showed.
bool BillInfoEdited(const BillInfoBoxes& shown, const BillInfoBoxes& now);
// Said when the values typed are dropped (Esc) instead of stored.
QString BillInfoDroppedText();
