#pragma once
// Inserting bill items by typed code: what the walk down the lower library grid (LowerGrid::InsertCode) asks
// of the dialogs around it, and the small rules it shares with them. The code-insertion dialog and its rogue
// and "Replace *" dialogs answer in the window; tests and the test driver answer from a script.

#include <QString>
#include <optional>

// What the user gave the rogue dialog for a code that neither the library nor the bill has.
struct RogueDetails {
    QString description;
    QString units;   // empty: "Select..." was left chosen, so the rogue is a heading
    QString useCode; // the library code whose children the walk continues with
};

class CodeInsertDialogs {
public:
    virtual ~CodeInsertDialogs() = default;
    // The rogue dialog for `code`, its use-code preset to the same code, its units offered only when
    // `showUnits`. nullopt: cancelled.
    virtual std::optional<RogueDetails> EnterRogue(const QString& code, bool showUnits) = 0;
    // "Replace *" for the item's `description`: the text that replaces its first "*", or nullopt (cancelled).
    virtual std::optional<QString> ReplaceStar(const QString& description) = 0;
    // The code-insertion dialog stepping aside while the rogue dialog is up, and coming back.
    virtual void HideCodeInsert() {}
    virtual void ShowCodeInsert() {}
};

// The level of a rogue: an item (4) when it has units; otherwise a heading, at level 2 for a code of up to 8
// characters and 3 for a longer one.
int RogueLevel(const QString& code, const QString& units);

// The description with its first "*" replaced by `text`; unchanged when it has none.
QString ReplaceFirstStar(const QString& description, const QString& text);

// The quantity typed in the code-insertion dialog read as a number (the user's format, or either decimal
// separator); false for a text that is no number, an empty one included.
bool CodeInsertQuantity(const QString& text, double* value);
