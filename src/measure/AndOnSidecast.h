#pragma once
// Side casts put into a column of the dimension window's rows, without the and-on side-cast window: the first
// chosen side cast into the current row, each further one into the row below (rows added at the end as
// needed), each optionally linked so that Update Bill refreshes it later.

#include "measure/DimensionSheet.h"

class AndOnSidecast {
public:
    AndOnSidecast(DimensionSheet& sheet, jet::ConnectionPtr con);

    int column = kDimA; // the column grid's Times In, A, B or C
    bool link = true;

    // The side casts (ItemIDs, in the order they were chosen) into the current row and those below. Each is
    // read afresh; one without a value is skipped with "Invalid value in sidecast", its row left as it was.
    void Run(const QList<qint32>& sideCasts);
    // One side cast into the current row: the question when the column already follows a link, then the
    // value and the name as the note, and the side-cast link when ticked. False when nothing was written.
    bool AndOnSingle(qint32 sideCast);

private:
    DimensionSheet& sheet_;
    jet::ConnectionPtr con_;
};
