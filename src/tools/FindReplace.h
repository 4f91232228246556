#pragma once
// Find and replace over the open bill without its window: the word rule shared with the spell checker, the
// search of a list (the bill's cData or the lower grid's RsLower) by description or primary code, and the
// replacement in the bill's descriptions. The window (frmFind) holds one FindSession and hands it its
// clicks; the test driver does the same without a window.

#include "platform/jet/Jet.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class BillOpenHost;

// ---- Words ----

// The sixteen characters that end a word: space , " ( ) { } : ; . / ' [ ] CR LF. Hyphens and digits belong to
// words.
bool IsWordDivider(QChar c);
// Scans `text` from the 1-based `lStartPos` for the first divider: returns the position just before it and
// leaves `lStartPos` at the divider; without a divider, returns the text's length + 1 (and leaves `lStartPos`
// there too).
qsizetype getNextWordDivider(const QString& text, qsizetype& lStartPos);
// The 1-based position of the first word of `text` equal to `strFind` trimmed of spaces (letters compared
// without regard to case, as the search compares them), or 0.
// An empty find text is never a word.
qsizetype WholeWordInRecord(const QString& text, const QString& strFind);
// The same, for the first such word that begins at or after `startPos`; the words are cut from the whole
// text, so a start inside a word never makes its tail a word.
qsizetype WholeWordFrom(const QString& text, const QString& strFind, qsizetype startPos,
                        Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Every whole word equal to `strFind` (trimmed) that begins at or after `startPos` replaced by `with`
// (only the first one when `firstOnly`); the words are those of the text before any replacement.
QString ReplaceWholeWords(const QString& text, const QString& strFind, const QString& with,
                          qsizetype startPos, bool firstOnly, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// ---- The search ----

// The match modes in the order the window's lists offer them.
const QStringList& MatchModes();
extern const char* const kMatchAny;   // "Any part of field"
extern const char* const kMatchStart; // "Start of field"
extern const char* const kMatchWhole; // "Whole field"

// What a search asks of an item's field: the field expression ("Description" or "[Primary Code]"), the match
// mode and the text. The text is taken literally (its quotes and the comparison's wildcards are characters
// like any other); letters compare without regard to case, as the bill's text columns do, unless `cs` asks
// for exact letters (the replacement changes only what it matched).
struct FindCriterion {
    QString lookFor;
    QString match;
    QString text;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    bool Matches(const QVariant& value) const;
    // The field of the recordset the expression names.
    QString Field() const;
};

// The captions of the Find button: the visible search state.
extern const char* const kCaptionFind;     // "&Find"
extern const char* const kCaptionFindNext; // "&Find Next"

// One window's search state between clicks.
class FindSession {
public:
    FindSession();

    // The inputs of one page: the match mode, the field expression and the text sought.
    struct Inputs {
        QString match;
        QString lookFor;
        QString text;
    };

    jet::RecordsetPtr rsSearch; // the list the last search ran on
    bool blnReplace = false;    // replace mode
    bool blnUpper = true;       // search the bill (true) or the lower grid's list
    bool blnWholeWord = false;  // whole words only
    qsizetype intStartPos = 1;  // where the next search inside the current item begins (1-based)
    QString strLastDescription; // the description of the item last found or changed
    QString FindCaption;        // the Find page button's caption

    // What the last successful search found: the item's primary code and the 1-based position of the match
    // in its description (0 for a search by code).
    QString FoundCode;
    qsizetype FoundPosition = 0;
    // The items changed since the last Replace or Replace All began, in the order of their first change.
    QList<qint32> ChangedIds;
    // The message of the last Replace or Replace All whose write failed (empty when none failed). Such a
    // command changes nothing: Replace All writes all its items or none.
    QString WriteFailure;

    // The window's part: its top-most state (dropped around the questions) and its caption follow these.
    std::function<void(bool)> SetTopMost;
    std::function<void(const QString&)> CaptionChanged;

    // One search from the current record of the list (the current record included). True when found.
    bool FindPattern(const Inputs& in);
    // In replace mode replaces at the current match; with whole words first moves on to the next item that
    // holds the word. False when the item could not be written.
    bool FindReplace(const QString& findText, const QString& with, bool allInItem);

    // The commands.
    bool FindClick(const Inputs& in);  // Find (Find page) and Enter in its text box
    bool Find2Click(const Inputs& in); // Find (Replace page)
    void ReplaceClick(const Inputs& in, const QString& with);
    void ReplaceAllClick(const Inputs& in, const QString& with);
    void TextChanged(); // typing in the Find page's text box
    void Resort();      // the bill re-sorted, keeping its current item

private:
    void SetCaption(const QString& caption);
    // The bill grid shows the item just found, on the searched column.
    void ShowFound(const FindCriterion& c);
    void Restart();
    bool ReplaceInRecord(const QString& findText, const QString& with, bool allInItem);
    // The new description written by a statement (Replace All: the bill is read again at its end), or through
    // the list, which shows it at once; 0 or the error number, failedError_ saying why.
    int WriteById(qint32 id, const QString& description);
    int WriteThroughList(const jet::RecordsetPtr& rs, qint32 id, const QString& description);
    // Search and replacement compare letters exactly while replacing: what is replaced is what was matched.
    Qt::CaseSensitivity Case() const { return blnReplace ? Qt::CaseSensitive : Qt::CaseInsensitive; }
    void SayWriteFailed(const QString& text);
    bool FindForward(const FindCriterion& c) const;
    int Ask(const QString& text, int buttons);
    bool BillStillOpen() const;

    BillOpenHost* bill_ = nullptr; // the bill of the last search
    bool pastCurrent_ = false;     // the next search begins after the current item (after a match by code)
    bool advanceWord_ = false;     // the next search inside the item begins after the whole word last found
    bool replacingAll_ = false;    // a Replace All runs
    bool wrappedInRun_ = false;    // it has gone back to the first item once
    QSet<qint32> done_;            // the items it has changed: never searched again in that run
    QSet<qint32> changed_;         // the items of ChangedIds
    QString failedCode_;           // the item whose write failed, and why
    jet::Error failedError_;
};

// The bill the tools work on: the first open bill window (nullptr when none is open).
BillOpenHost* CurrentBillHost();
