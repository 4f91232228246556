#pragma once
// The composites of one document (a resource library, or a bill or description library with its copies of
// the resource tables) as their build-up (tblCompBuild) makes them, read once into memory, and the one walk
// down a composite to its resources. The rate build-up's calculator, the resource library's build tab and
// roll-up, and the analysis's explosion all walk a composite through Walk: sub-composites level by level with
// the quantities multiplied on the way, a composite met again on its own path refused and named by its
// description, a build-up line without a component or a number for its quantity refused and named.
//
//   CompositeTree tree;
//   if (tree.Read(con, &err) == 0)
//       tree.Walk(id, 1, [&](qint32 resource, double quantity, qint32 holder) { ...; return 0; }, &err);

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

struct ResourcePrice;

// A composite among its own components, at any depth: the costing stops with this number.
constexpr int kErrCompositeContainsItself = 28;

class CompositeTree {
public:
    struct Line {
        qint32 component = 0;
        double quantity = 0;
        bool composite = false; // a Composite flag left empty counts as a composite line
        int fault = 0;          // 94: no component or no quantity; 13: a quantity that is no number
    };

    // Reads every build-up line and every composite's description on `con`, replacing what was read before.
    // 0, or the failure's number (`err` says what), e.g. a document without tblCompBuild.
    int Read(const jet::ConnectionPtr& con, CalcError* err = nullptr);

    // The lines of `composite` in the order they were made; none for a composite without any.
    const std::vector<Line>& LinesOf(qint32 composite) const;
    // The composite's description, or "composite N" when it has none or is not in tblComposites.
    QString Name(qint32 composite) const;
    // Every composite whose cost rests on the resource (or, with `composite`, the composite) `component`:
    // those with a line of it, then those with a line of one of them, level by level up, each once, each
    // level in number order.
    std::vector<qint32> UsersOf(qint32 component, bool composite = false) const;

    // Called for each resource line met: its resource, its quantity multiplied down from the walk's, and the
    // composite that holds the line. A non-zero return ends the walk with that number.
    using ResourceVisit = std::function<int(qint32 resource, double quantity, qint32 holder)>;
    // Walks `quantity` of `composite` down to its resources. 0, or the first failure: a composite on its own
    // path (28, "Fence is built from itself"), a faulty line (94 or 13, the composite named), or the
    // visitor's number. The visitor's lines before the failure have been visited.
    int Walk(qint32 composite, double quantity, const ResourceVisit& visit, CalcError* err = nullptr) const;
    // Called for each sub-composite line met, before the walk goes down it: the sub-composite, its quantity
    // multiplied down, the composite that holds the line. A non-zero return ends the walk so.
    using CompositeVisit = std::function<int(qint32 composite, double quantity, qint32 holder)>;
    // Walk, with `enter` told of each sub-composite on the way (a listing of the build-up shows them).
    int Walk(qint32 composite, double quantity, const ResourceVisit& visit, const CompositeVisit& enter,
             CalcError* err = nullptr) const;

    // The net and gross cost of `quantity` of `composite`: each resource line priced by `price` as a rate
    // line of the resource (BuildUpLineCost). 0, or the failure's number: the walk's, the price's, or 6 for
    // a cost beyond the range of a number ("Overflow") or past what money holds (FitsMoney; the composite
    // named); `net` and `gross` are set only on success.
    using PriceLookup =
        std::function<int(qint32 resource, qint32 holder, ResourcePrice* price, CalcError* err)>;
    int Cost(qint32 composite, double quantity, const PriceLookup& price, double* net, double* gross,
             CalcError* err = nullptr) const;

private:
    int WalkFrom(qint32 composite, double quantity, const ResourceVisit& visit, const CompositeVisit& enter,
                 CalcError* err, std::vector<qint32>& path) const;

    std::unordered_map<qint32, std::vector<Line>> lines_; // by DID
    QHash<qint32, QString> names_;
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
