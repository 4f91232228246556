#pragma once
// The composites of one document (a resource library, or a bill or description library with its copies of
// the resource tables) as their build-up (tblCompBuild) makes them, read once into memory, and the one walk
// down a composite to its resources: sub-composites level by level with the quantities multiplied on the way,
// a composite met again on its own path refused and named by its description, a build-up line without a
// component or a number for its quantity refused and named. The costing of a composite (CompositeTree, in
// rates), the copy of a price book's composite into a document, the resource library's build tab and
// roll-up and the analysis's explosion all walk so.
//
//   CompositeWalk tree;
//   if (tree.Read(con, &err) == 0)
//       tree.Walk(id, 1, [&](qint32 resource, double quantity, qint32 holder) { ...; return 0; }, &err);

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QHash>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

// A composite among its own components, at any depth: the costing stops with this number.
constexpr int kErrCompositeContainsItself = 28;

class CompositeWalk {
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
    // multiplied down, the composite that holds the line. kPassOver passes over the sub-composite's lines;
    // any other non-zero return ends the walk so.
    using CompositeVisit = std::function<int(qint32 composite, double quantity, qint32 holder)>;
    static constexpr int kPassOver = -1;
    // Walk, with `enter` told of each sub-composite on the way (a listing of the build-up shows them).
    int Walk(qint32 composite, double quantity, const ResourceVisit& visit, const CompositeVisit& enter,
             CalcError* err = nullptr) const;

private:
    int WalkFrom(qint32 composite, double quantity, const ResourceVisit& visit, const CompositeVisit& enter,
                 CalcError* err, std::vector<qint32>& path) const;

    std::unordered_map<qint32, std::vector<Line>> lines_; // by DID
    QHash<qint32, QString> names_;
};
