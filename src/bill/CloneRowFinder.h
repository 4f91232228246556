#pragma once
// Finds, in a clone of the bill, the row of an item the grid shows. While the clone shares the bill's rows
// the grid's bookmark names that row at once. A clone that was requeried holds rows of its own, whose
// bookmarks may name other items (rows added or re-sorted since): the row is then found by ItemID through
// an index of the clone made once for each reading of it.

#include "platform/jet/Jet.h"

#include <QHash>
#include <QSet>
#include <QVariant>

class CloneRowFinder {
public:
    // Makes the clone's current row the one of item `itemId`, which the grid shows at `bookmark`; with no
    // ItemID (invalid) the bookmark alone decides. False when the clone does not hold the item.
    bool Position(const jet::RecordsetPtr& rs, qint64 bookmark, const QVariant& itemId);

private:
    void Index(const jet::RecordsetPtr& rs);
    bool Find(const jet::RecordsetPtr& rs, qint64 id) const;

    const jet::Recordset* indexed_ = nullptr;
    int indexedCount_ = -1;
    QHash<qint64, qint64> index_; // ItemID → bookmark in the indexed clone
    QSet<qint64> missing_;        // items the indexed clone does not hold
};
