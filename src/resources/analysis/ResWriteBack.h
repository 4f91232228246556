#pragma once
// Carrying the resource analysis back into the bill when its window closes: the changed detail rows into the
// bill's resources and rate tables, every bill composite re-costed from the resources as they now stand,
// every rate line's net rate (and a composite line's price and percentages) re-derived from the rows it
// explodes into, and every priced item's net and gross rates totalled from its lines.
//
// The four steps land together in one transaction or not at all: a row the bill refuses (another program
// holding it, a full disk, a trigger), or a rate line that cannot be totalled, leaves the bill exactly as it
// was, so that no line's price is left out of step with its net rate or its item's rate; the message says
// what stopped it, and the analysis keeps the edits for another try. A composite that cannot be costed (a
// cycle, a resource without a price) is no refusal: it keeps its values and the rest lands. The items' rates
// are totalled from their lines as the rate build-up totals them.

#include "calc/Lib1.h"
#include "resources/analysis/ResAnalysisModel.h"

#include <QHash>
#include <functional>

// Receives each progress text as the write-back shows it, the empty text when it has finished.
using StatusSink = std::function<void(const QString& text)>;

class ResWriteBack {
public:
    ResWriteBack(ResAnalysisModel& model, jet::ConnectionPtr conData);

    enum class Saved {
        All,     // every step landed
        Nothing, // a step stopped (LastErrorText): the bill is as it was
    };
    // The four steps with their progress texts, in one transaction; when one stops, nothing is saved and
    // LastErrorText says in words what stopped it (the caller says it once, with its choices).
    Saved SaveAnalysis(const StatusSink& status = {});

    // Writes every changed detail row into `table` ("tblResources", "tblRatesTemp" or "tblRates") of the
    // bill; a table the bill lacks is passed over. 0 or the error number, its text in LastErrorText.
    int UpdateResFromArray(const QString& table);
    // Writes the changes of detail row `row` (resource `id`) into `table`. 0 or the error number.
    int UpdateResTable(qint32 id, int row, const QString& table);
    // Re-costs every composite of the bill. A composite whose costing fails keeps its values; a query that
    // cannot be read, or a row that cannot be written, leaves what stopped it in LastErrorText.
    void UpdateBillComposites();
    // Re-derives every rate line: a resource line's net rate from its rows of tblRatesTemp, a composite
    // line's price from its composite's new cost with the line's own percentages kept. 0 or the error number
    // (LastErrorText says what): a line none of whose rows can be totalled stops it.
    int UpdateRatesDetails();
    // Totals every item that has rate lines into its Net Rate, NetRateVal and Gross Rate, from its lines'
    // figures as the rate build-up reads and rounds them.
    int UpdateMainRates();

private:
    // A statement that failed on `what` ("the rates of item 3 \"Posts\""): LastErrorText says that it could
    // not be written and why, in words. Returns `rc`.
    int Refused(int rc, const QString& what);
    // A rate line that cannot be priced (CheckRateLine's refusal): LastErrorText says which and that nothing
    // was written. Returns its number.
    int Unpriced(const CalcError& err);
    // `what` ("the rate line \"Sand\" of item 3 \"Posts\"") would store a rate past what a bill can hold:
    // LastErrorText says so and that nothing was written. Returns 6.
    int PastMoney(const QString& what);
    // ` "<description>"` of bill item `itemId` for a message, or nothing when it cannot be read.
    QString ItemName(const QVariant& itemId) const;
    // "the rate line \"<description>\" of item N \"<its description>\"" ("a rate line" without a
    // description).
    QString LineName(const QVariant& description, const QVariant& itemId) const;
    // The description of detail row `row` in quotes.
    QString RowName(int row) const;

    ResAnalysisModel& model_;
    jet::ConnectionPtr con_;
    // Each composite's cost per unit as UpdateBillComposites last costed it; its rate lines are priced at it.
    QHash<qint64, double> costs_;
};
