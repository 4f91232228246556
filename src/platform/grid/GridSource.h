#pragma once
// Where a grid's rows come from: a recordset or an in-memory array, behind one small interface.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace grid {

using Bookmark = qint64;

class GridSource {
public:
    virtual ~GridSource() = default;
    // The bookmarks of all rows, in order.
    virtual void Rows(std::vector<Bookmark>* rows) = 0;
    // True when the source no longer has `count` rows (the grid then reads its rows again).
    virtual bool RowsStale(size_t count) const = 0;
    virtual QStringList FieldNames() const = 0;
    // The field a column's data field names; -1 when there is none.
    virtual int FieldIndex(const QString& dataField) const = 0;
    virtual QVariant Value(Bookmark b, int field) = 0;
    // Writes the values of one row; 0 or an error number with its text.
    virtual int Write(Bookmark b, const std::vector<std::pair<int, QVariant>>& values, QString* err) = 0;
    // The source's own current row (a recordset's); kNoBookmark when it has none or keeps none.
    virtual Bookmark Current() const = 0;
    virtual void SetCurrent(Bookmark b) = 0;
    virtual bool FollowsCurrent() const = 0;
    virtual bool ReadOnly() const = 0;
};

class RecordsetSource : public GridSource {
public:
    explicit RecordsetSource(jet::RecordsetPtr rs);
    void Rows(std::vector<Bookmark>* rows) override;
    bool RowsStale(size_t count) const override;
    QStringList FieldNames() const override;
    int FieldIndex(const QString& dataField) const override;
    QVariant Value(Bookmark b, int field) override;
    int Write(Bookmark b, const std::vector<std::pair<int, QVariant>>& values, QString* err) override;
    Bookmark Current() const override;
    void SetCurrent(Bookmark b) override;
    bool FollowsCurrent() const override { return true; }
    bool ReadOnly() const override;
    const jet::RecordsetPtr& Recordset() const { return rs_; }

private:
    bool Usable() const { return rs_ && rs_->IsOpen(); }
    jet::RecordsetPtr rs_;
    jet::RecordsetPtr reader_; // a clone positioned on the rows being painted
};

class ArraySource : public GridSource {
public:
    explicit ArraySource(std::shared_ptr<XArrayDB> a) : a_(std::move(a)) {}
    void Rows(std::vector<Bookmark>* rows) override;
    bool RowsStale(size_t count) const override;
    QStringList FieldNames() const override;
    int FieldIndex(const QString&) const override { return -1; }
    QVariant Value(Bookmark b, int field) override;
    int Write(Bookmark b, const std::vector<std::pair<int, QVariant>>& values, QString* err) override;
    Bookmark Current() const override { return -1; }
    void SetCurrent(Bookmark) override {}
    bool FollowsCurrent() const override { return false; }
    bool ReadOnly() const override { return !a_; }
    const std::shared_ptr<XArrayDB>& Array() const { return a_; }

private:
    std::shared_ptr<XArrayDB> a_;
};

} // namespace grid
