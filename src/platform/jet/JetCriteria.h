#pragma once
// Criteria texts of a recordset's Find and Filter ("name = 'x'", "[ItemID] = 5", "[Secondary Code] Like
// 'E123%'", joined by AND / OR), evaluated on the rows in memory. Text compares without regard to case.

#include "platform/jet/Jet.h"
#include "platform/jet/RowStore.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace jet::detail {

class Criteria {
public:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, NotNull, And, Or, Not };
    using FieldLookup = std::function<int(const QString&)>; // -1 when there is no such field

    // nullptr and `err` (3001 for a bad text, 3265 for an unknown field) when the text cannot be read.
    static std::unique_ptr<Criteria> Parse(const QString& text, const FieldLookup& fields, Error* err);
    // "field = value", the value taken as it is.
    static std::unique_ptr<Criteria> Equals(int field, const QVariant& value);

    bool Matches(const CellRow& row) const;

private:
    Op op_ = Op::Eq;
    int field_ = -1;
    QVariant value_;
    QString pattern_; // LIKE, folded
    std::unique_ptr<Criteria> a_, b_;
    friend class CriteriaParser;
};

// The order of Sort: Null first, numbers before text, text without regard to case.
int CompareForSort(const QVariant& a, const QVariant& b);

} // namespace jet::detail
