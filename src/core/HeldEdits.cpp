/*
 * Wraps each added grid in a PendingEdit whose messages come back to Say, which remembers the text
 * and shows it. Settle hands the edits over in the order they were added, while WriteNow settles a
 * single grid's edit as if its row were being left.
 */
#include "core/HeldEdits.h"

#include "platform/grid/Grid.h"
#include "platform/prompt/Prompt.h"

#include <utility>

struct HeldEdits::Entry {
    grid::Grid* grid = nullptr;
    std::unique_ptr<grid::PendingEdit> pending;
};

HeldEdits::HeldEdits() = default;
HeldEdits::~HeldEdits() = default;

void HeldEdits::Add(Grid spec) {
    // Taken before the move, because the EditVoice made from the spec does not carry the grid
    // pointer.
    grid::Grid* const g = spec.grid;
    grid::EditVoice voice = std::move(spec);
    voice.say = [this](const QString& text) { Say(text); };
    auto entry = std::make_unique<Entry>();
    entry->grid = g;
    entry->pending = std::make_unique<grid::PendingEdit>(g, grid::VoicedSteps(g, std::move(voice)));
    entries_.push_back(std::move(entry));
}

HeldEdits::Entry* HeldEdits::Of(grid::Grid* g) const {
    for (const auto& e : entries_)
        if (e->grid == g) return e.get();
    return nullptr;
}

bool HeldEdits::Settle(grid::EditEnd why) {
    QList<grid::PendingEdit*> edits;
    for (const auto& e : entries_)
        edits << e->pending.get();
    return grid::SettleInTurn(edits, why);
}

bool HeldEdits::WriteNow(grid::Grid* g) {
    Entry* e = Of(g);
    // A grid that was never added holds nothing here and counts as written.
    return !e || e->pending->Settle(grid::EditEnd::RowMove) != grid::Settled::Kept;
}

bool HeldEdits::Held() const {
    for (const auto& e : entries_)
        if (e->pending->Held()) return true;
    return false;
}

void HeldEdits::Say(const QString& text) {
    lastMessage_ = text;
    ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
}
