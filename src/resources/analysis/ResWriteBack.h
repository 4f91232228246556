#pragma once
// Carrying the resource analysis back into the bill when its window closes: the changed detail rows into the
// bill's resources and rate tables, every bill composite re-costed from the resources as they now stand,
// every rate line's net rate (and a composite line's price and percentages) re-derived from the rows it
// explodes into, and every priced item's net and gross rates totalled from its lines.
//
// The whole write-back is one transaction on the bill: when a step fails, the bill is as it was before.

#include "resources/analysis/ResAnalysisModel.h"

#include <functional>

// Receives each progress text as the write-back shows it, the empty text when it has finished.
using StatusSink = std::function<void(const QString& text)>;

class ResWriteBack {
public:
    ResWriteBack(ResAnalysisModel& model, jet::ConnectionPtr conData);

    // The four steps with their progress texts; on failure the bill is rolled back and "A serious error
    // detected. …" is shown. True when everything was written.
    bool SaveAnalysis(const StatusSink& status = {});

    // Writes every changed detail row into `table` ("tblResources", "tblRatesTemp" or "tblRates") of the
    // bill; a table the bill lacks is passed over. 0 or the error number, its text in LastErrorText.
    int UpdateResFromArray(const QString& table);
    // Writes the changes of detail row `row` (resource `id`) into `table`. 0 or the error number.
    int UpdateResTable(qint32 id, int row, const QString& table);
    // Re-costs every composite of the bill. A composite whose costing fails keeps its values; a query that
    // cannot be read leaves its text in LastErrorText.
    void UpdateBillComposites();
    // Re-derives every rate line from its rows of tblRatesTemp. 0 or the error number (LastErrorText says
    // what): a line none of whose rows can be totalled stops it.
    int UpdateRatesDetails();
    // Totals every item that has rate lines into its Net Rate, NetRateVal and Gross Rate.
    int UpdateMainRates();

private:
    int Failed(int rc);

    ResAnalysisModel& model_;
    jet::ConnectionPtr con_;
};
