#pragma once
// Side casts without their window: a project's named side calculations (tblWasteNames) and their lines
// (tblWasteCalcs), whose results add up to the side cast's value; the side-cast window's steps on them, its
// Update Bill, and the dimension window's side cast made from an item's total. The side-cast window and the
// test driver share it.

#include "calc/BillContext.h"
#include "measure/DimensionSheet.h"

#include <QString>

// A line's result: the value rounded to 15 significant digits.
double SideCastResult(double value);

class SideCasts {
public:
    explicit SideCasts(jet::ConnectionPtr con);

    // Opens the side casts in Description order (a project without any gets "New Calc") and chooses the
    // first. False when they cannot be read (reported).
    bool Open();
    // Makes the side casts' current row the chosen one: its lines and their sum are read again. A side cast
    // just typed is saved first, so that it has its ItemID.
    bool Choose();
    // The writes below return false when the file refused them (LastError(); said too while sayRefusals):
    // what was typed is not stored, and the rows read stand as they were.
    //
    // A side cast typed on the new-row line: saved with its name, no lines and no value, and chosen.
    bool AddSideCast(const QString& name);
    // The chosen side cast's name changed.
    bool Rename(const QString& name);
    // The new-row line of the lines entered: a line "0" with result 0, made the current line; the value
    // follows. Refused, no line is added and the value stays.
    bool AddLine();
    // A calculation typed into the current line: evaluated (an expression that cannot be read gives "An error
    // occured " and the evaluator's text, and 0), stored with its result, and the value follows.
    bool SetCalculation(const QString& text);
    bool SetNotes(const QString& text);
    // The current line's result and the side cast's value (the sum of its lines; Null without lines) stored.
    bool UpdateTotal();
    // The Delete key: the current line, or the chosen side cast with its lines (no question).
    void DeleteLine();
    void DeleteSideCast();
    // Every linked column of the project takes its side cast's value and every item's quantity follows, in
    // one transaction; then the bill re-sorts and shows its total, and "Sidecasts updated" is shown. 0 or the
    // error number (reported).
    static int UpdateBill(BillContext& bill);

    jet::ConnectionPtr con;
    jet::RecordsetPtr names; // the side casts in Description order, current: the chosen one
    jet::RecordsetPtr lines; // the chosen side cast's lines
    double lastValue = 0;    // the value last evaluated (or 0 for a new line)
    // Whether a refused write is said here (ShowErrBox); the window says it itself, in the words of its edit.
    bool sayRefusals = true;
    jet::Error LastError() const { return lastError_; }

private:
    QVariant ChosenId() const;
    QVariant LinesSum() const;
    bool SetValue(const QVariant& value);
    bool Save(const jet::RecordsetPtr& rs);

    jet::Error lastError_;
};

// The dimension window's side cast from the item's total: the name asked for ("" or Cancel does nothing),
// refused when a side cast of that name exists (letter case ignored), then the side cast and its one line
// (the total as text and as result; 0 without a total) made in one transaction. The new side cast's ItemID,
// or 0.
qint32 CreateSidecastFromDim(DimensionSheet& sheet, const jet::ConnectionPtr& con);
