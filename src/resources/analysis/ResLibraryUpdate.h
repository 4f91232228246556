#pragma once
// Carrying the analysed prices into a resource library file the user picks: every resource of the analysis
// that the file holds (matched by its ResID), edited or not, gets its buy rate, waste, adjustment, discount,
// cost code and description as the analysis shows them, and today's date. A percentage goes in only where the
// resource's lines agree on one figure (or the user typed one for them all); where they differ, as where the
// bill has no price, the library keeps its own and the closing message names the resource. Then every
// composite of the file is re-costed from its resources.
//
// The file is opened on a connection of its own and checked before anything is written; the update is one
// transaction, so a failure leaves the library as it was. The price book stays as it was.

#include "resources/analysis/ResAnalysisModel.h"

#include <QSet>
#include <QStringList>

struct CalcError;

class ResLibraryUpdate {
public:
    enum class Result { Cancelled, Updated, Refused, Failed };

    explicit ResLibraryUpdate(const ResAnalysisModel& model);

    // The whole command: asks for the file in an open dialog, checks it, writes and confirms. Messages are
    // shown here ("… is not a resource library. Nothing was updated.", a failure, "Resource library
    // updated").
    Result UpdatePriceBook();
    // The same on a file already chosen.
    Result UpdateLibrary(const QString& path);

    // Writes detail row `row` (resource `resId`) into the library's tblResources; a resource outside the
    // analysis, or without a line on a bill item, writes nothing. 0 or the error number.
    int UpdatePriceBookResources(qint32 resId, int row);
    // Re-costs every composite of the library. 0 or the number of the failure, `err` saying what.
    int UpdatePriceBookComposites(CalcError* err);

private:
    bool Refuse(const QString& path);
    // Says why the library at `path` was not updated (`why` ends the sentence) and closes it.
    Result NotUpdated(const QString& path, const QString& why);

    const ResAnalysisModel& model_;
    jet::ConnectionPtr lib_;
    QSet<qint64> analysed_; // the resources of the bill's tblRatesTemp
    QStringList kept_;      // "Cement: waste (its lines differ)", one for each resource not written whole
};
