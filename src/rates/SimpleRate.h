#pragma once
// An item's simple rate: a list of described amounts (tblSimpleRate lines of the item) whose sum becomes the
// item's net rate when the list is closed. The item is the bill's current row at the moment the list opens;
// it stays the item whatever row the bill moves to afterwards.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

class BillContext;

class SimpleRate {
public:
    // Takes the bill's current item and opens its lines (editable, in the order they were added) and their
    // sum on the bill's connection. 0, or the error number with its text in LastErrorText.
    int Open(BillContext& bill);

    // Adds a line "<Description>" without an amount and reads the lines again. 0 or the error number.
    int AddSimpleRate();
    // Deletes the lines' current row. 0 or the error number (nothing to delete: 3021).
    int DeleteCurrentLine();
    // The sum of the item's amounts read again: Null when the item has no amounts.
    QVariant Total();
    // "Item Total = " followed by the sum as "#.#0", or alone when there are no amounts.
    QString TotalText();
    // Writes the sum to the item as its net rate: [Net Rate] its shortest text, NetRateVal the number, both
    // or neither. An item without amounts keeps the rate it has. 0 or the error number.
    int Close();

    // A typed amount as it is stored: Null for an empty text, else the number the user typed
    // (vb::ReadTypedNumber).
    // False when the text is no number.
    static bool ReadAmount(const QString& text, QVariant* amount);

    qint32 lngItemId = 0;        // the item the lines belong to
    jet::ConnectionPtr conData;  // the bill's connection
    jet::RecordsetPtr RsLines;   // the item's lines, bound to the window's grid
    jet::RecordsetPtr RsTotal;   // one row: TotalSum
    BillContext* bill = nullptr; // the bill the item was taken from
};
