#pragma once
// Moving a printer template's Levels recordset to the row of a level, as MoveFirst and FindValue on its Level
// field (or MoveLast when no row has that level) would, with the row each level found remembered: a run moves
// there for every item it prints. What is remembered is forgotten when the recordset is another one or was
// opened again on another statement or with another number of rows, or had rows written, and a remembered row
// the recordset no longer has is looked for afresh.
//
// Beside each row found, a caller may keep what it works out from the row (Kept, made empty with the row).

#include "platform/jet/Jet.h"
#include "report/RowMemo.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

template <class Kept = bool> class LevelRows {
public:
    // Leaves `levels` on the row of `level` (a Null level: on the last row) and returns what is kept with
    // that row; nothing (and no move) when it is not open or has no rows.
    Kept* MoveTo(const jet::RecordsetPtr& levels, const QVariant& level) {
        if (!levels || !levels->IsOpen() || levels->RecordCount() == 0) return nullptr;
        if (!seen_.Same(levels)) found_.clear();
        const int type = level.typeId();
        for (auto f = found_.begin(); f != found_.end(); ++f) {
            if (!SameLevel(*f, level, type)) continue;
            if (levels->SetBookmark(f->row)) return &f->kept;
            found_.erase(f);
            break;
        }
        levels->MoveFirst();
        if (level.isNull() || !levels->FindValue(QStringLiteral("Level"), level)) levels->MoveLast();
        if (found_.size() >= kMostKept) {
            unkept_ = Kept();
            return &unkept_;
        }
        found_.push_back({level, type, levels->GetBookmark(), Kept()});
        return &found_.back().kept;
    }

private:
    static constexpr size_t kMostKept = 64;
    struct Found {
        QVariant level;
        int type; // the level's type, known without asking the variant again
        jet::Recordset::Bookmark row;
        Kept kept;
    };
    // Levels are whole numbers: compared as such without the variant's general comparison.
    static bool SameLevel(const Found& f, const QVariant& level, int type) {
        if (f.type != type) return false;
        if (type == QMetaType::Int)
            return *static_cast<const int*>(f.level.constData()) ==
                   *static_cast<const int*>(level.constData());
        return f.level == level;
    }
    RowsSeen seen_;
    std::vector<Found> found_;
    Kept unkept_;
};
