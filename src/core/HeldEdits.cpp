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
    grid::EditVoice voice;
    voice.document = std::move(spec.document);
    voice.where = std::move(spec.where);
    voice.written = std::move(spec.written);
    voice.write = std::move(spec.write);
    voice.heldBesides = std::move(spec.heldBesides);
    voice.drop = std::move(spec.drop);
    voice.say = [this](const QString& text) { Say(text); };
    auto entry = std::make_unique<Entry>();
    entry->grid = spec.grid;
    entry->pending =
        std::make_unique<grid::PendingEdit>(spec.grid, grid::VoicedSteps(spec.grid, std::move(voice)));
    entries_.push_back(std::move(entry));
}

HeldEdits::Entry* HeldEdits::Of(grid::Grid* g) const {
    for (const auto& e : entries_)
        if (e->grid == g) return e.get();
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

void HeldEdits::Say(const QString& text) {
    lastMessage_ = text;
    ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
}
