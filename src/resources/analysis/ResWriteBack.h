#pragma once
// Carrying the resource analysis back into the bill when its window closes: the changed detail rows into the
// bill's resources and rate tables, every bill composite re-costed from the resources as they now stand,
// every rate line's net rate (and a composite line's price and percentages) re-derived from the rows it
// explodes into, and every priced item's net and gross rates totalled from its lines.
//
// The user's edits are never thrown away by a later step: the resources (step 1) land in one transaction and
// stay, whatever the re-costing after them meets; the composites (step 2) each stand alone; the rate lines
// and the items' rates (steps 3 and 4) land together or not at all, so that no item's rate is left out of
// step with its lines. The items' rates are totalled from their lines as the rate build-up totals them.

#include "resources/analysis/ResAnalysisModel.h"

#include <QHash>
#include <functional>

// Receives each progress text as the write-back shows it, the empty text when it has finished.
using StatusSink = std::function<void(const QString& text)>;

class ResWriteBack {
public:
    ResWriteBack(ResAnalysisModel& model, jet::ConnectionPtr conData);

    enum class Saved {
        All,       // every step landed
        EditsOnly, // the resources landed; a later step stopped (reported) and the items keep their rates
        Nothing, // the resources could not be written (LastErrorText, said by the caller): the bill is as it
                 // was
    };
    // The four steps with their progress texts; a step after the resources landed that fails shows "A serious
    // error detected. …" with the step and what stopped it.
    Saved SaveAnalysis(const StatusSink& status = {});

    // Writes every changed detail row into `table` ("tblResources", "tblRatesTemp" or "tblRates") of the
    // bill; a table the bill lacks is passed over. 0 or the error number, its text in LastErrorText.
    int UpdateResFromArray(const QString& table);
    // Writes the changes of detail row `row` (resource `id`) into `table`. 0 or the error number.
    int UpdateResTable(qint32 id, int row, const QString& table);
    // Re-costs every composite of the bill. A composite whose costing fails keeps its values; a query that
    // cannot be read leaves its text in LastErrorText.
    void UpdateBillComposites();
    // Re-derives every rate line: a resource line's net rate from its rows of tblRatesTemp, a composite
    // line's price from its composite's new cost with the line's own percentages kept. 0 or the error number
    // (LastErrorText says what): a line none of whose rows can be totalled stops it.
    int UpdateRatesDetails();
    // Totals every item that has rate lines into its Net Rate, NetRateVal and Gross Rate, from its lines'
    // figures as the rate build-up reads and rounds them.
    int UpdateMainRates();

private:
    int Failed(int rc);
    // ` "<description>"` of bill item `itemId` for a message, or nothing when it cannot be read.
    QString ItemName(const QVariant& itemId) const;
    // Runs `steps` in one transaction, committed when they leave LastErrorText empty (or whatever they leave,
    // with `keepOnError`), else rolled back. True when they left no error.
    bool InTransaction(const std::function<void()>& steps, bool keepOnError = false);

    ResAnalysisModel& model_;
    jet::ConnectionPtr con_;
    // Each composite's cost per unit as UpdateBillComposites last costed it; its rate lines are priced at it.
    QHash<qint64, double> costs_;
};
