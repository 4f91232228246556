#pragma once
// Markups made into side casts, without the markup window: one side cast per markup, named after its label
// and comments, whose value and one calculation line are the markup's measurement.

#include "measure/MarkupSummary.h"
#include "platform/jet/Jet.h"

#include <QHash>

// The rows a markup command works on: the selected rows in the order they were selected, or the current row
// when fewer than two are selected (none when there is no current row, -1).
QList<int> ChosenMarkupRows(const QList<int>& selected, int current);

// A markup's side-cast description: its label, a blank, its comments.
QString MarkupDescription(const MarkupRow& row);

class MarkupSideCasts {
public:
    explicit MarkupSideCasts(jet::ConnectionPtr con);

    // Reads the project's side casts, to find them by description (letter case ignored; of equal ones the
    // first made). 0 or the error number.
    int Open();
    // Creates the side cast `strNote` with the measurement number of `strValue` (which `strValue` becomes)
    // as its value and its one line; or, when it exists, leaves it or with `bOverwrite` sets its value and
    // every line of it. 0 or the error number.
    int CreateSidecast(QString& strValue, const QString& strNote, bool bOverwrite);

private:
    jet::ConnectionPtr con_;
    QHash<QString, qint32> byDescription_;
};

// Add to Sidecasts: the markup rows (in order) made into side casts in one transaction, then "Finished". A
// failure is shown and leaves the project as it was. 0 or the error number.
int AddToSidecasts(const jet::ConnectionPtr& con, const QList<MarkupRow>& rows, bool overwrite);
