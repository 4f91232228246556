#include "platform/grid/PendingEdit.h"

#include "platform/grid/Grid.h"

namespace grid {

namespace {
QList<PendingEdit*>& OpenEdits() {
    static QList<PendingEdit*> edits;
    return edits;
}
} // namespace

bool OffersRetry(EditEnd why) {
    switch (why) {
    case EditEnd::RowMove:
    case EditEnd::Close:
    case EditEnd::OpenOther:
    case EditEnd::Exit: return true;
    case EditEnd::Cancel:
    case EditEnd::OwnerClosing: return false;
    }
    return false;
}

PendingEdit::PendingEdit(Grid* grid, Steps steps) : grid_(grid), steps_(std::move(steps)) {
    OpenEdits().append(this);
}

PendingEdit::~PendingEdit() { OpenEdits().removeAll(this); }

bool PendingEdit::Held() const {
    if (grid_ && (grid_->EditActive() || grid_->DataChanged())) return true;
    return steps_.heldBesides && steps_.heldBesides();
}

QString PendingEdit::What() const {
    QString what = steps_.describe ? steps_.describe() : QString();
    return what.isEmpty() ? QStringLiteral("The change") : what;
}

void PendingEdit::Say(const QString& text) {
    lastMessage_ = text;
    if (steps_.say) steps_.say(text);
}

void PendingEdit::DropAll() {
    if (grid_) grid_->SetDataChanged(false);
    if (steps_.drop) steps_.drop();
}

Settled PendingEdit::Settle(EditEnd why) {
    if (settling_) return Settled::Kept;
    if (!Held()) return Settled::Nothing;
    settling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{settling_};

    if (why == EditEnd::Cancel) {
        DropAll();
        return Settled::Dropped;
    }
    // A cell still being typed goes through its column's checks as leaving it would; one refused there (a
    // value that is no number, a question answered No) was said by the column. An editor left open keeps
    // the typed text for a retry; a closed one shows the cell's old value again, and what else the row
    // holds is settled below.
    bool cellRefused = false;
    if (grid_ && grid_->EditActive() && !grid_->CommitEdit()) {
        if (grid_->EditActive()) {
            if (OffersRetry(why)) return Settled::Kept;
            const QString what = What();
            DropAll();
            Say(QStringLiteral("%1 was not kept: the value typed could not be taken.").arg(what));
            return Settled::Dropped;
        }
        cellRefused = true;
    }
    if (!Held()) return cellRefused ? Settled::Dropped : Settled::Written;

    QString reason;
    bool written = false;
    if (steps_.write) {
        written = steps_.write(&reason);
    } else if (grid_) {
        written = grid_->Update() == 0;
        if (!written) reason = grid_->LastErrorText();
    }
    if (written) return Settled::Written;

    const QString what = What();
    if (reason.isEmpty()) reason = QStringLiteral("the file could not be written.");
    if (OffersRetry(why)) {
        Say(QStringLiteral("%1 was not saved: %2\n\nTry again, or press Esc to undo it.").arg(what, reason));
        return Settled::Kept;
    }
    DropAll();
    Say(QStringLiteral("%1 was not saved: %2").arg(what, reason));
    return Settled::Dropped;
}

bool SettleAllEdits(EditEnd why) {
    // A copy: settling may close windows, which removes their edits from the list.
    const QList<PendingEdit*> edits = OpenEdits();
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        if (!OpenEdits().contains(*it)) continue;
        if ((*it)->Settle(why) == Settled::Kept) return false;
    }
    return true;
}

bool SettleEditsIn(const QWidget* window, EditEnd why) {
    if (!window) return true;
    const QList<PendingEdit*> edits = OpenEdits();
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        if (!OpenEdits().contains(*it) || !(*it)->LiesIn(window)) continue;
        if ((*it)->Settle(why) == Settled::Kept) return false;
    }
    return true;
}

bool PendingEdit::LiesIn(const QWidget* window) const {
    return grid_ && (grid_ == window || window->isAncestorOf(grid_));
}

int OpenPendingEdits() { return static_cast<int>(OpenEdits().size()); }

} // namespace grid
