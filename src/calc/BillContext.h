#pragma once
// What the windowless bill services use of the open bill window: its project connection, its bill
// recordset and the clone used for code searches, and the refreshes they ask of it. The bill window
// implements it and makes itself the current bill; tests and the test driver use one over a file.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <memory>

class BillRows;

class BillContext {
public:
    BillContext();
    virtual ~BillContext();
    BillContext(const BillContext&) = delete;
    BillContext& operator=(const BillContext&) = delete;

    // The project file's path (the window's key among the open bills).
    virtual QString ID() const = 0;
    // The open connection to the project.
    virtual jet::ConnectionPtr conData() const = 0;
    // The updatable recordset of tblMainData in the bill's sort order and filter.
    virtual jet::RecordsetPtr cData() const = 0;
    // A clone of cData for code searches.
    virtual jet::RecordsetPtr RsClone() const = 0;
    // The cData row remembered when the dimension window was asked for (Null when none).
    virtual QVariant varBookmark() const { return {}; }
    // The bill grid's current row (Null when the bill has no grid).
    virtual QVariant BillGridBookmark() const { return {}; }

    // Reopens cData in the bill's sort order, remakes the clones and brings item `lngId` back at grid row
    // `intRow` (0: the item or row that was current), and shows the net total as the file now has it.
    // Traps its own failures.
    virtual void ResortBill(qint32 lngId, int intRow) = 0;
    // Recomputes the bill's net total and shows it.
    virtual void UpdateStatusBar() = 0;
    // Rebuilds the query of the bill's total: only the level-0 rows while CostPlanOn is true.
    virtual void SetRsTotal() = 0;
    // Redraws the bill grid from cData, with the net total as the file now has it: a command that changed
    // money shows its rows read again, and the total with them.
    virtual void RefreshGrid() = 0;
    // The window's progress bar: shown or hidden, and its value from 0 to 100.
    virtual void ShowProgressBar(bool visible) = 0;
    virtual void SetProgress(int percent) = 0;

    // Where the person is in the bill (BillRows.h). The window answers from its grid; without one, from the
    // current row of cData.
    virtual BillRows& Rows();

private:
    std::unique_ptr<BillRows> rows_;
};

namespace billcontext_detail {
inline BillContext* current = nullptr;
}

// The current bill (the first of the open bill windows), or nullptr when no bill is open.
inline BillContext* CurrentBill() {
    return billcontext_detail::current;
}
// Set by the bill window that becomes the current bill, and cleared (nullptr) when it closes.
inline void SetCurrentBill(BillContext* bill) {
    billcontext_detail::current = bill;
}
