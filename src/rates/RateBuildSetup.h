#pragma once
// What the rate build-up does before its window is shown, and the composite it can add to the price book:
// the parts of the window's work that need no window.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QString>

class RateLines;

// The set-up (SetupResRate) for the item of `lines`: asks for a price book when the file at PriceBookPath is
// missing, connects it, sets an empty profit of the item's first line to 0 and gives the window's caption.
// False when no price book could be opened (said): the window is then not shown.
[[nodiscard]] bool SetupRateBuild(RateLines& lines, QString* caption);

// A composite made from an item's lines.
struct NewComposite {
    QString name;
    QString costCode;
    double supplyCost = 0; // the item's net rate as the window shows it
    QString cat1;
    QString cat2;
    QString cat3;
};

// Writes the composite to the price book `book`: one tblComposites row (Units "x") and one tblCompBuild row
// per stored line of item `billId` of the document `doc` (its ResID, ReqQuantity and Composite), all or
// nothing. 0 with the composite's ResID in `newId`, or the number of the failure (`err` says what).
int AddCompositeToPriceBook(const jet::ConnectionPtr& book, const NewComposite& composite,
                            const jet::ConnectionPtr& doc, qint32 billId, qint32* newId,
                            CalcError* err = nullptr);
