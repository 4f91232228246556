#include "core/HeldEdits.h"

#include "db/FileReplace.h"
#include "platform/grid/Grid.h"
#include "platform/prompt/Prompt.h"

#include <QPointer>
#include <utility>

struct HeldEdits::Entry {
    explicit Entry(Grid s) : spec(std::move(s)) {}
    Grid spec;
    QPointer<grid::Grid> grid;
    QStringList captions; // the columns typed since the row was last written
    std::unique_ptr<grid::PendingEdit> pending;
};

HeldEdits::HeldEdits() = default;
HeldEdits::~HeldEdits() = default;

void HeldEdits::Add(Grid spec) {
    auto entry = std::make_unique<Entry>(std::move(spec));
    Entry* e = entry.get();
    e->grid = e->spec.grid;
    grid::Grid* g = e->spec.grid;
    QObject::connect(g, &grid::Grid::AfterColUpdate, g, [e](int col) {
        const QString caption = e->grid ? e->grid->Columns(col)->Caption() : QString();
        if (!caption.isEmpty() && !e->captions.contains(caption)) e->captions << caption;
    });
    // A row the grid writes itself (another row made current) and the file refuses stays pending: said here,
    // in the words a settle uses.
    QObject::connect(g, &grid::Grid::UpdateError, g, [this, e](int number, const QString& text) {
        if (quiet_ > 0) return;
        QString said = Describe(*e) + " was not saved: " + Reason(*e, number, text);
        if (e->grid && e->grid->isVisible())
            said += QStringLiteral("\n\nTry again, or press Esc to undo it.");
        Say(said);
    });

    grid::PendingEdit::Steps steps;
    steps.write = [this, e](QString* why) {
        int number = 0;
        QString text;
        ++quiet_;
        bool written = false;
        if (e->spec.write) {
            written = e->spec.write(&number, &text);
        } else if (e->grid) {
            written = e->grid->Update() == 0;
            number = e->grid->LastErrorNumber();
            text = e->grid->LastErrorText();
        }
        --quiet_;
        if (!written) {
            if (why) *why = Reason(*e, number, text);
            return false;
        }
        const QStringList typed = std::exchange(e->captions, {});
        if (e->spec.written) e->spec.written(typed);
        return true;
    };
    if (e->spec.heldBesides) steps.heldBesides = e->spec.heldBesides;
    steps.drop = [e] {
        e->captions.clear();
        if (e->spec.drop) e->spec.drop();
    };
    steps.describe = [this, e] { return Describe(*e); };
    steps.say = [this](const QString& text) { Say(text); };
    e->pending = std::make_unique<grid::PendingEdit>(g, std::move(steps));
    entries_.push_back(std::move(entry));
}

HeldEdits::Entry* HeldEdits::Of(grid::Grid* g) const {
    for (const auto& e : entries_)
        if (e->spec.grid == g) return e.get();
    return nullptr;
}

bool HeldEdits::Settle(grid::EditEnd why) {
    for (const auto& e : entries_)
        if (e->pending->Settle(why) == grid::Settled::Kept) return false;
    return true;
}

bool HeldEdits::WriteNow(grid::Grid* g) {
    Entry* e = Of(g);
    return !e || e->pending->Settle(grid::EditEnd::RowMove) != grid::Settled::Kept;
}

bool HeldEdits::Held() const {
    for (const auto& e : entries_)
        if (e->pending->Held()) return true;
    return false;
}

QString HeldEdits::Describe(const Entry& e) const {
    // One column typed is named; a row typed in several is "the row".
    const QString what = e.captions.size() == 1 ? e.captions.first()
                         : e.captions.isEmpty() ? QStringLiteral("change")
                                                : QStringLiteral("row");
    const QString where = e.spec.where ? e.spec.where() : QString();
    return "The " + what + " typed" + (where.isEmpty() ? QString() : " " + where);
}

QString HeldEdits::Reason(const Entry& e, int number, const QString& text) const {
    const jet::RecordsetPtr rs = e.grid ? e.grid->DataSource() : nullptr;
    const jet::ConnectionPtr con = rs ? rs->ActiveConnection() : nullptr;
    QString document = e.spec.document.isEmpty() ? QStringLiteral("the file") : e.spec.document;
    if (con && !con->Path().isEmpty()) document += " " + con->Path();
    return document + " could not be written: " + WriteFailureReason({number, text});
}

void HeldEdits::Say(const QString& text) {
    lastMessage_ = text;
    ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
}
