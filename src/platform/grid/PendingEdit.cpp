#include "platform/grid/PendingEdit.h"

#include "platform/grid/Grid.h"
#include "platform/jet/FileInUse.h"
#include "platform/prompt/Prompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <utility>

namespace grid {

namespace {
QList<PendingEdit*>& OpenEdits() {
    static QList<PendingEdit*> edits;
    return edits;
}

// One grid's edit as the messages speak of it: the columns typed since its row was last written, and whether
// a settle is writing it (the grid's own refusal is then said by the settle alone).
struct Voice {
    Voice(Grid* g, EditVoice v) : grid(g), spec(std::move(v)) {}
    QPointer<Grid> grid;
    EditVoice spec;
    QStringList captions;
    int quiet = 0;

    QString Describe() const {
        // One column typed is named; a row typed in several is "the row".
        const QString what = captions.size() == 1 ? captions.first()
                             : captions.isEmpty() ? QStringLiteral("change")
                                                  : QStringLiteral("row");
        const QString where = spec.where ? spec.where() : QString();
        return "The " + what + " typed" + (where.isEmpty() ? QString() : " " + where);
    }

    QString Reason(int number, const QString& text) const {
        const jet::RecordsetPtr rs = grid ? grid->DataSource() : nullptr;
        const jet::ConnectionPtr con = rs ? rs->ActiveConnection() : nullptr;
        QString document = spec.document.isEmpty() ? QStringLiteral("the file") : spec.document;
        if (con && !con->Path().isEmpty()) document += " " + con->Path();
        return document + " could not be written: " + jet::WriteRefusalWords({number, text});
    }

    void Say(const QString& text) const {
        if (spec.say)
            spec.say(text);
        else
            ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
    }
};

// A close request to a window (its Close, its title-bar X, the desktop's close key) settles the edits held in
// it as Close before the window's own handler runs: written whole, or kept with the window open, said once.
// So no window that holds an edit can go without it, whether or not it settles its edits itself; one that
// does finds them settled. Esc and a dialog's Cancel reach no close request and stay the window's own.
class CloseRequests : public QObject {
public:
    static void Watch() {
        static CloseRequests* watcher = nullptr;
        if (watcher || !QCoreApplication::instance()) return;
        watcher = new CloseRequests(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Close || !o->isWidgetType()) return false;
        if (SettleEditsIn(static_cast<QWidget*>(o), EditEnd::Close)) return false;
        e->ignore();
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

PendingEdit::Steps VoicedSteps(Grid* g, EditVoice spec) {
    const auto voice = std::make_shared<Voice>(g, std::move(spec));
    // The grid's signals reach the voice only while the steps (and so the pending edit holding them) exist.
    const std::weak_ptr<Voice> weak = voice;
    QObject::connect(g, &Grid::AfterColUpdate, g, [weak](int col) {
        const std::shared_ptr<Voice> v = weak.lock();
        if (!v || !v->grid) return;
        const QString caption = v->grid->Columns(col)->Caption();
        if (!caption.isEmpty() && !v->captions.contains(caption)) v->captions << caption;
    });
    QObject::connect(g, &Grid::UpdateError, g, [weak](int number, const QString& text) {
        const std::shared_ptr<Voice> v = weak.lock();
        if (!v || v->quiet > 0) return;
        QString said = v->Describe() + " was not saved: " + v->Reason(number, text);
        if (v->grid && v->grid->isVisible())
            said += QStringLiteral("\n\nTry again, or press Esc to undo it.");
        v->Say(said);
    });

    PendingEdit::Steps steps;
    steps.write = [voice](QString* why) {
        int number = 0;
        QString text;
        ++voice->quiet;
        bool written = false;
        if (voice->spec.write) {
            written = voice->spec.write(&number, &text);
        } else if (voice->grid) {
            written = voice->grid->Update() == 0;
            number = voice->grid->LastErrorNumber();
            text = voice->grid->LastErrorText();
        }
        --voice->quiet;
        if (!written) {
            if (why) *why = voice->Reason(number, text);
            return false;
        }
        const QStringList typed = std::exchange(voice->captions, {});
        if (voice->spec.written) voice->spec.written(typed);
        return true;
    };
    if (voice->spec.heldBesides) steps.heldBesides = voice->spec.heldBesides;
    steps.drop = [voice] {
        voice->captions.clear();
        if (voice->spec.drop) voice->spec.drop();
    };
    steps.describe = [voice] { return voice->Describe(); };
    steps.say = [voice](const QString& text) { voice->Say(text); };
    return steps;
}

bool OffersRetry(EditEnd why) {
    switch (why) {
    case EditEnd::RowMove:
    case EditEnd::Close:
    case EditEnd::OpenOther:
    case EditEnd::Exit:
        return true;
    case EditEnd::Cancel:
    case EditEnd::OwnerClosing:
        return false;
    }
    return false;
}

PendingEdit::PendingEdit(Grid* grid, Steps steps) : grid_(grid), steps_(std::move(steps)) {
    CloseRequests::Watch();
    OpenEdits().append(this);
    if (grid_) grid_->WindowEditMade(this);
}

PendingEdit::PendingEdit(Grid* grid, Steps steps, GridsOwn) : grid_(grid), steps_(std::move(steps)) {
    CloseRequests::Watch();
    OpenEdits().append(this);
}

PendingEdit::~PendingEdit() {
    OpenEdits().removeAll(this);
    if (grid_) grid_->WindowEditGone(this);
}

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

bool SettleInTurn(const QList<PendingEdit*>& edits, EditEnd why) {
    for (PendingEdit* edit : edits) {
        // Settling may close windows, which removes their edits from the list.
        if (!OpenEdits().contains(edit)) continue;
        if (edit->Settle(why) == Settled::Kept) {
            // Kept for a retry or Esc: the keys go to its grid again, not to the frame or menu that asked.
            edit->FocusGrid();
            return false;
        }
    }
    return true;
}

namespace {
// The open edits that `keep` takes, latest first (a window a later one belongs to comes after it).
template <typename Keep> QList<PendingEdit*> LatestFirst(Keep keep) {
    QList<PendingEdit*> edits;
    for (PendingEdit* edit : OpenEdits())
        if (keep(edit)) edits.prepend(edit);
    return edits;
}
} // namespace

bool SettleAllEdits(EditEnd why) {
    return SettleInTurn(LatestFirst([](const PendingEdit*) { return true; }), why);
}

bool SettleEditsIn(const QWidget* window, EditEnd why) {
    if (!window) return true;
    return SettleInTurn(LatestFirst([window](const PendingEdit* edit) { return edit->LiesIn(window); }), why);
}

void PendingEdit::FocusGrid() const {
    if (!grid_) return;
    // A cell editor still open in the grid keeps the keyboard: taking it away would end the typing.
    const QWidget* focused = grid_->window()->focusWidget();
    if (focused != grid_ && !grid_->isAncestorOf(focused)) grid_->setFocus(Qt::OtherFocusReason);
}

bool PendingEdit::LiesIn(const QWidget* window) const {
    return grid_ && (grid_ == window || window->isAncestorOf(grid_));
}

int OpenPendingEdits() {
    return static_cast<int>(OpenEdits().size());
}

} // namespace grid
