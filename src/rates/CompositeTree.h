#pragma once
// The composites of one document walked as CompositeWalk walks them, and the cost of a composite so walked.
// The rate build-up's calculator, the resource library's build tab and roll-up, and the analysis's
// explosion all walk and cost a composite through it.
//
//   CompositeTree tree;
//   if (tree.Read(con, &err) == 0)
//       tree.Walk(id, 1, [&](qint32 resource, double quantity, qint32 holder) { ...; return 0; }, &err);

#include "calc/CompositeWalk.h"
#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

struct ResourcePrice;

class CompositeTree : public CompositeWalk {
public:
    // The net and gross cost of `quantity` of `composite`: each resource line priced by `price` as a rate
    // line of the resource (BuildUpLineCost). 0, or the failure's number: the walk's, the price's, or 6 for
    // a cost beyond the range of a number ("Overflow") or past what money holds (FitsMoney; the composite
    // named); `net` and `gross` are set only on success.
    using PriceLookup =
        std::function<int(qint32 resource, qint32 holder, ResourcePrice* price, CalcError* err)>;
    int Cost(qint32 composite, double quantity, const PriceLookup& price, double* net, double* gross,
             CalcError* err = nullptr) const;
};

// A resource row as a composite's cost reads it.
struct ResourceFields {
    qint64 id = 0;
    QVariant description, supplyCost, supplyQuant, waste, adjust, discount, profits;
};

// A resource's price for a build-up line: its supply cost per unit (an empty supply quantity, or one below
// 0.0001, counts as 1) and its percentages (an empty one counts 0). Every composite path reads a resource so:
// an empty supply cost (94, "Timber post has no supply cost") and a cost or percentage that is no number (13,
// "The waste of Timber post is not a number: x") are refused, naming the resource.
int ReadResourcePrice(const ResourceFields& fields, ResourcePrice* price, CalcError* err = nullptr);

// Every resource row of `rs` (the columns of tblResources; Waste, Adjust and Discount may be missing in an
// older file) by ResID, the first row of a number kept.
QHash<qint64, ResourceFields> ReadResourceRows(const jet::RecordsetPtr& rs);
// The row of one resource by its ResID; false when there is none.
using ResourceFinder = std::function<bool(qint64 id, ResourceFields* fields)>;
// The rows of `rs` found as ReadResourceRows finds them, each read only when asked for: a roll-up prices the
// resources under the composites it re-costs, not every one the list holds. The finder moves `rs` and needs
// its rows as they are until it is dropped.
ResourceFinder FindResourceRows(const jet::RecordsetPtr& rs);
// The rows of `rows`, which must outlive the finder.
ResourceFinder FindResourceRows(const QHash<qint64, ResourceFields>& rows);
// The same rows read from tblResources at `con` once, without holding them beside what is made of them. 0 or
// the failure's number, with `err` set.
int ReadResourceRows(const jet::ConnectionPtr& con, QHash<qint64, ResourceFields>* rows, CalcError* err);
