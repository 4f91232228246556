#include "bill/CloneRowFinder.h"

#include "bill/BillShared.h"

namespace {

bool OnItem(const jet::RecordsetPtr& rs, qint64 id) {
    const QVariant v = rs->Value(kItemID);
    return v.isValid() && v.toLongLong() == id;
}

} // namespace

bool CloneRowFinder::Position(const jet::RecordsetPtr& rs, qint64 bookmark, const QVariant& itemId) {
    if (!rs || !rs->IsOpen()) return false;
    const bool byBookmark = rs->SetBookmark(bookmark);
    if (!itemId.isValid()) return byBookmark;
    const qint64 id = itemId.toLongLong();
    if (byBookmark && OnItem(rs, id)) return true;

    // Every row found is checked, so an index of an earlier reading (or of an earlier clone at the same
    // address) is only ever slow, never wrong: it is made again once.
    const bool current = indexed_ == rs.get() && indexedCount_ == rs->RecordCount();
    if (current && missing_.contains(id)) return false;
    if (current && Find(rs, id)) return true;
    Index(rs);
    if (Find(rs, id)) return true;
    missing_.insert(id);
    return false;
}

bool CloneRowFinder::Find(const jet::RecordsetPtr& rs, qint64 id) const {
    const auto it = index_.constFind(id);
    return it != index_.cend() && rs->SetBookmark(it.value()) && OnItem(rs, id);
}

void CloneRowFinder::Index(const jet::RecordsetPtr& rs) {
    index_.clear();
    missing_.clear();
    const jet::RecordsetPtr walk = rs->Clone(); // same rows and bookmarks, own position
    index_.reserve(walk->RecordCount());
    for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext())
        index_.insert(walk->Value(kItemID).toLongLong(), walk->GetBookmark());
    indexed_ = rs.get();
    indexedCount_ = rs->RecordCount();
}
