#pragma once
// The spell check of the bill's descriptions without its window: the sound code, the word index read from
// the word list "dictionary.txt" (Windows-1252, one word a line, CR LF), the walk over one description word
// by word, the suggestions, the buttons and the run over the bill. The window (frmSpellCheck) shows a
// SpellSession and hands it its clicks; the test driver answers it from a script.

#include "platform/jet/Jet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class BillContext;

// The four-character sound code of a word: its first letter, then the digits of the letters that follow.
QString SoundEx(const QString& sWord);

// The word index: the words of each sound code, in the order they were added, duplicates kept.
class clsWordTree {
public:
    void Add(const QString& strCode, const QString& strWord);
    // The words of the code, or nullptr when it has none.
    const QStringList* GetCodeNode(const QString& strCode) const;
    // Whether a word of the code reads, in lower case, as `lowerWord`: one look-up, where scanning the code's
    // words would touch each of them and make a long text's check cost more a character.
    bool HasLower(const QString& strCode, const QString& lowerWord) const;
    // Room for that many words, so that a long list is not rehashed as it loads.
    void Reserve(qsizetype words);

private:
    QHash<QString, QStringList> nodes_;
    QSet<QString> lowered_; // each word's code with the word in lower case
};

// Reads every line of the file (blank ones too) into a new index under its sound code. False when the file
// cannot be read (the index is then empty).
bool LoadWords(clsWordTree& index, const QString& strDictionaryFile);
// Appends the word as one line ending in CR LF. False when the file cannot be written.
bool AddWord(const QString& strDictionaryFile, const QString& strWord);

// One spell-check run and the state its window shows.
class SpellSession {
public:
    QString ID;             // the path of the bill to examine
    QString DictionaryPath; // the word list; empty: DictionaryFile(ConfigFolder)
    clsWordTree WordIndex;  // the index of this run

    // What the window shows.
    QString Text1;          // the description under examination
    qsizetype SelStart = 0; // the selection in it (0-based)
    qsizetype SelLength = 0;
    QString txtWord;   // the word box
    QStringList List1; // the suggestions
    bool List1Enabled = true;
    int ListIndex = -1;   // the selected suggestion, -1 for none
    int BestIndex = -1;   // the best suggestion of the last test, -1 for none
    bool blnDone = false; // the description is finished, or the run is cancelled
    bool blnListBusy = false;

    // The window's part. WaitForUser returns after the person pressed a button (or after any event: the
    // run waits until blnDone); Show, Hide and Close act on the window; Changed refreshes it from the state.
    std::function<void()> WaitForUser;
    std::function<void()> ShowWindow;
    std::function<void()> HideWindow;
    std::function<void()> CloseWindow;
    std::function<void()> Changed;

    // True when the word is to be flagged; fills the suggestions. Leaves `sWord` trimmed and in lower case.
    bool SpellCheckWord(QString& sWord);
    // Starts the walk of Text1 from its selection.
    void SpellCheck();
    // Walks the words of Text1 from the 0-based position: true when it stopped at a flagged word.
    bool CheckFromPosition(qsizetype position);

    // The selection rules: a suggestion chosen puts it into the word box (unless the box is being typed
    // into); the word box's text selects the first suggestion that begins with it (case ignored).
    void SetListIndex(int index);
    void SetWordBox(const QString& text);

    // The buttons.
    void Ignore();
    bool Add(); // false when the word list could not be written
    void Change();
    void Skip();
    void Suggest();
    void Cancel();

    // The run over the bill's descriptions; returns when it is over.
    void InitSpell();
    // Ends a waiting run as Cancel does (the window closed, the bill closed).
    void EndRun();
    bool Running() const { return running_; }

private:
    void Notify();
    // Writes Text1 as item `id`'s description; a refused write is said, Retry writes it again and Cancel
    // (Esc) leaves the item as the file holds it (false).
    bool WriteChange(BillContext* bill, jet::RecordsetPtr& rs, qint32 id);
    bool running_ = false;
    bool cancelled_ = false; // Cancel ends this run
    bool failed_ = false;    // an error ends the run
};
