#pragma once
// The positions of a fixed set of named fields in a recordset, looked up by name once rather than for every
// row a run reads. They are looked up again when the recordset is another one (even one made where an ended
// one stood) or was opened again on another statement.

#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

class FieldPositions {
public:
    explicit FieldPositions(QStringList names) : names_(std::move(names)), at_(size_t(names_.size()), -1) {}

    // Makes the positions those of `rs`; false (and every position -1) when there is no open recordset.
    bool Use(const jet::RecordsetPtr& rs) {
        if (!rs || !rs->IsOpen()) {
            from_.reset();
            std::fill(at_.begin(), at_.end(), -1);
            return false;
        }
        // The same owner as the live `rs` is the same recordset, told without taking a reference to it.
        const bool sameOwner = !from_.owner_before(rs) && !rs.owner_before(from_);
        if (!sameOwner || source_ != rs->Source() || fieldCount_ != rs->FieldCount()) {
            from_ = rs;
            source_ = rs->Source();
            fieldCount_ = rs->FieldCount();
            for (size_t i = 0; i < at_.size(); ++i)
                at_[i] = rs->FieldIndex(names_[qsizetype(i)]);
        }
        return true;
    }
    // The position of the `which`-th name in the recordset last used; -1 when it has no such field.
    int At(int which) const { return at_[size_t(which)]; }

private:
    QStringList names_;
    std::vector<int> at_;
    std::weak_ptr<jet::Recordset> from_;
    QString source_;
    int fieldCount_ = -1;
};
