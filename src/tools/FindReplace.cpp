/*
 * Searches a bill's items one match at a time and rewrites descriptions, keeping its place between
 * calls. A command sets the mode and calls FindPattern, which leaves rsSearch on the matching row
 * and intStartPos at or just after the match; the replace commands then call FindReplace on that
 * row and re-sort the bill. A single replacement is written through the list where possible, while
 * Replace All writes by item id inside one transaction. Messages and DoEvents can let the bill
 * close, so the code looks the current bill up again after them.
 */
#include "tools/FindReplace.h"

#include "bill/BillOpen.h"
#include "calc/BillContext.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "tools/ToolsShared.h"

#include <algorithm>
#include <optional>

const char* const kMatchAny = "Any part of field";
const char* const kMatchStart = "Start of field";
const char* const kMatchWhole = "Whole field";
// These two texts are also compared in code: a Find click starts afresh while FindCaption equals
// the first one and continues otherwise.
const char* const kCaptionFind = "&Find";
const char* const kCaptionFindNext = "&Find Next";

namespace {

// The 1-based starts of the whole words of `text` equal to `find` (already trimmed) at or after `startPos`.
QList<qsizetype> WholeWordStarts(const QString& text, const QString& find, qsizetype startPos, bool firstOnly,
                                 Qt::CaseSensitivity cs) {
    QList<qsizetype> starts;
    if (find.isEmpty()) return starts;
    // In "red brick" the first word runs from 1 to 3 with its divider at 4, and the next begins at
    // 5. No divider follows, so the end is cut back from 10 to 9. Neighbouring dividers give a
    // word of length 0, which cannot equal a non-empty text. A find text that contains a divider
    // never matches, because no word holds one.
    qsizetype start = 1;
    while (start <= text.size()) {
        qsizetype divider = start;
        const qsizetype end = std::min(getNextWordDivider(text, divider), text.size());
        if (start >= startPos && end - start + 1 == find.size() &&
            QStringView(text).mid(start - 1, find.size()).compare(find, cs) == 0) {
            starts << start;
            if (firstOnly) break;
        }
        start = divider + 1;
    }
    return starts;
}

qint32 ItemIdOf(const jet::RecordsetPtr& rs) {
    return rs->Value(QStringLiteral("ItemID")).toInt();
}

} // namespace

// ---- Words ----

bool IsWordDivider(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case ',':
    case '"':
    case '(':
    case ')':
    case '{':
    case '}':
    case ':':
    case ';':
    case '.':
    case '/':
    case '\'':
    case '[':
    case ']':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

// The two results differ when a divider is found: "ab,c" scanned from 1 returns 2 and leaves
// lStartPos at 3. Without a divider both are the length plus 1. A start below 1 is raised to 1.
qsizetype getNextWordDivider(const QString& text, qsizetype& lStartPos) {
    for (qsizetype i = std::max<qsizetype>(lStartPos, 1); i <= text.size(); ++i) {
        if (IsWordDivider(text[i - 1])) {
            lStartPos = i;
            return i - 1;
        }
    }
    lStartPos = text.size() + 1;
    return text.size() + 1;
}

qsizetype WholeWordInRecord(const QString& text, const QString& strFind) {
    return WholeWordFrom(text, strFind, 1);
}

qsizetype WholeWordFrom(const QString& text, const QString& strFind, qsizetype startPos,
                        Qt::CaseSensitivity cs) {
    const QList<qsizetype> starts = WholeWordStarts(text, vb::Trim(strFind), startPos, true, cs);
    return starts.isEmpty() ? 0 : starts.first();
}

QString ReplaceWholeWords(const QString& text, const QString& strFind, const QString& with,
                          qsizetype startPos, bool firstOnly, Qt::CaseSensitivity cs) {
    // The trimmed length is what gets cut out of the text, so it must be the same text the starts
    // were found with. The replacement itself goes in untrimmed.
    const QString find = vb::Trim(strFind);
    const QList<qsizetype> starts = WholeWordStarts(text, find, startPos, firstOnly, cs);
    QString result = text;
    // From the last to the first, so that the earlier positions still hold.
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        result.replace(*it - 1, find.size(), with);
    return result;
}

// ---- The search ----

const QStringList& MatchModes() {
    static const QStringList modes = {kMatchAny, kMatchStart, kMatchWhole};
    return modes;
}

// Null matches nothing, not even an empty text. A mode that is neither whole nor start is treated
// as any part.
bool FindCriterion::Matches(const QVariant& value) const {
    if (value.isNull()) return false;
    const QString field = value.toString();
    if (match == QLatin1String(kMatchWhole)) return field.compare(text, cs) == 0;
    if (match == QLatin1String(kMatchStart)) return field.startsWith(text, cs);
    return field.contains(text, cs);
}

// "[Primary Code]" gives "Primary Code", the bare name under which the recordset's values are
// read.
QString FindCriterion::Field() const {
    QString field = lookFor.trimmed();
    if (field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']')))
        field = field.mid(1, field.size() - 2);
    return field;
}

BillOpenHost* CurrentBillHost() {
    return dynamic_cast<BillOpenHost*>(CurrentBill());
}

FindSession::FindSession() : FindCaption(QString::fromLatin1(kCaptionFind)) {}

void FindSession::SetCaption(const QString& caption) {
    FindCaption = caption;
    if (CaptionChanged) CaptionChanged(caption);
}

// Resets only the place inside an item. The list's current row stays where it is, so the next
// search begins with that row.
void FindSession::Restart() {
    intStartPos = 1;
    pastCurrent_ = false;
    advanceWord_ = false;
}

// The remembered pointer is compared and not followed, so the test also works after that bill has
// gone.
bool FindSession::BillStillOpen() const {
    return bill_ && CurrentBillHost() == bill_;
}

int FindSession::Ask(const QString& text, int buttons) {
    // The window leaves the top-most band while the message is up, so that the message is not hidden.
    if (SetTopMost) SetTopMost(false);
    const int answer = ui::MsgBox(text, buttons, kTitle);
    if (SetTopMost) SetTopMost(true);
    return answer;
}

// Stops on the first matching row, the current one included. Replace All skips items already
// handled: replacing "a" by "aa" leaves a text that matches again and would otherwise be found
// without end.
bool FindSession::FindForward(const FindCriterion& c) const {
    const QString field = c.Field();
    if (rsSearch->Bof() && !rsSearch->Eof()) rsSearch->MoveFirst();
    for (; !rsSearch->Eof(); rsSearch->MoveNext()) {
        if (replacingAll_ && done_.contains(ItemIdOf(rsSearch))) continue;
        if (c.Matches(rsSearch->Value(field))) return true;
    }
    return false;
}

bool FindSession::FindPattern(const Inputs& in) {
    const FindCriterion criterion{in.lookFor, in.match, in.text, Case()};
    // Any field other than Description is matched once per item, with no position inside the text.
    const bool byCode = criterion.Field().compare(QLatin1String("Description"), Qt::CaseInsensitive) != 0;
    bool wrapped = false;
    bool toFirst = false;
    // Each turn either returns, moves on by one item, or goes back to the first item once, so the search
    // ends.
    for (;;) {
        // Bill and list are fetched anew on each turn, because the re-sort and the question
        // further down can leave another list or no bill at all.
        bill_ = CurrentBillHost();
        rsSearch = !bill_ ? nullptr : blnUpper ? bill_->cData() : bill_->Data().RsLower;
        if (in.text.isEmpty()) return false;
        if (!rsSearch || !rsSearch->IsOpen()) {
            Ask(QStringLiteral("Item not found"), ui::vbExclamation);
            SetCaption(QString::fromLatin1(kCaptionFind));
            return false;
        }
        if (toFirst) {
            toFirst = false;
            rsSearch->MoveFirst();
        }
        // A match by code leaves the list on its row. Since the search includes the current row,
        // it would find the same item again without this step.
        if (pastCurrent_) {
            pastCurrent_ = false;
            if (!rsSearch->Eof()) rsSearch->MoveNext();
        }
        if (!FindForward(criterion)) {
            if (wrapped) {
                Ask(QStringLiteral("Item not found"), ui::vbExclamation);
                SetCaption(QString::fromLatin1(kCaptionFind));
                return false;
            }
            // Replace All that has gone round the bill once has seen every item.
            if (replacingAll_ && wrappedInRun_) {
                SetCaption(QString::fromLatin1(kCaptionFind));
                return false;
            }
            // The question is asked over a grid that shows the changes made so far: Replace All writes
            // them by statement, so the bill is read again (the search takes the list afresh).
            if (replacingAll_ && !ChangedIds.isEmpty())
                bill_->ResortBill(0, 0);
            else if (!ChangedIds.isEmpty())
                bill_->RefreshGrid();
            if (Ask(QStringLiteral("Item not found - start from beginning?"), ui::vbYesNo + ui::vbQuestion) !=
                ui::vbYes) {
                SetCaption(QString::fromLatin1(kCaptionFind));
                return false;
            }
            // Restart also clears pastCurrent_, so the next turn moves to the first item and
            // searches it instead of stepping over it.
            wrapped = toFirst = true;
            wrappedInRun_ = replacingAll_;
            Restart();
            continue;
        }
        const QString description = rsSearch->Value(QStringLiteral("Description")).toString();
        strLastDescription = description;
        if (byCode) {
            FoundCode = rsSearch->Value(QStringLiteral("Primary Code")).toString();
            FoundPosition = 0;
            pastCurrent_ = true;
            SetCaption(QString::fromLatin1(kCaptionFindNext));
            ShowFound(criterion);
            return true;
        }
        // A whole word found at 5 is searched past from 6. Its remaining letters cannot count as a
        // word, because words are cut from the whole description.
        if (advanceWord_) {
            advanceWord_ = false;
            ++intStartPos;
        }
        // intStartPos counts from 1 and indexOf from 0. The row can match while nothing is left
        // after intStartPos, and then the search moves to the next item.
        const qsizetype at = description.indexOf(in.text, std::max<qsizetype>(intStartPos, 1) - 1, Case());
        if (at < 0) {
            rsSearch->MoveNext();
            intStartPos = 1;
            continue;
        }
        if (!blnWholeWord) {
            FoundCode = rsSearch->Value(QStringLiteral("Primary Code")).toString();
            FoundPosition = at + 1;
            // The next search begins one character after the start of this match, so overlapping
            // matches count: "aa" in "aaa" is found at 1 and then at 2.
            intStartPos = at + 2;
            SetCaption(QString::fromLatin1(kCaptionFindNext));
            ShowFound(criterion);
            return true;
        }
        // The text may be present only as part of a longer word, as "brick" is in "brickwork";
        // such an item is passed over.
        const qsizetype word = WholeWordFrom(description, in.text, intStartPos, Case());
        if (word > 0) {
            FoundCode = rsSearch->Value(QStringLiteral("Primary Code")).toString();
            FoundPosition = intStartPos = word;
            // The replacement needs the word's own position; a further search goes on after it.
            advanceWord_ = true;
            SetCaption(QString::fromLatin1(kCaptionFindNext));
            ShowFound(criterion);
            return true;
        }
        rsSearch->MoveNext();
        if (rsSearch->Eof()) return false;
        intStartPos = 1;
    }
}

void FindSession::ShowFound(const FindCriterion& c) {
    // Only the bill's own list is shown by the bill grid; the lower grid follows its list by itself.
    if (blnUpper && bill_ && !replacingAll_) bill_->ShowCurrentItem(c.Field());
}

// True means that no write failed, not that something changed: it is also returned outside replace
// mode and when the end of the list is reached without a further word.
bool FindSession::FindReplace(const QString& findText, const QString& with, bool allInItem) {
    while (rsSearch && !rsSearch->Eof()) {
        if (blnWholeWord) {
            const QString description = rsSearch->Value(QStringLiteral("Description")).toString();
            const qsizetype word = WholeWordFrom(description, findText, intStartPos, Case());
            if (word > 0) {
                intStartPos = word;
                return !blnReplace || ReplaceInRecord(findText, with, allInItem);
            }
            rsSearch->MoveNext();
            intStartPos = 1;
            continue;
        }
        return !blnReplace || ReplaceInRecord(findText, with, allInItem);
    }
    return true;
}

// Replaces within the current row. allInItem matters only for whole words; otherwise each
// occurrence in the description is replaced.
bool FindSession::ReplaceInRecord(const QString& findText, const QString& with, bool allInItem) {
    const QString description = rsSearch->Value(QStringLiteral("Description")).toString();
    const qint32 id = ItemIdOf(rsSearch);
    // Each occurrence present before the replacement is replaced once; what the replacement brings in is not
    // searched again.
    const QString changed =
        blnWholeWord ? ReplaceWholeWords(description, findText, with, intStartPos, !allInItem, Case())
                     : QString(description).replace(findText, with, Case());
    strLastDescription = changed;
    // An unchanged text is neither written nor recorded in ChangedIds.
    if (changed == description) return true;
    // The local pointer keeps this list for the error path below, even if rsSearch is assigned
    // anew while WriteThroughList lets events run.
    const jet::RecordsetPtr rs = rsSearch;
    const int rc = replacingAll_ ? WriteById(id, changed) : WriteThroughList(rs, id, changed);
    if (rc != 0) {
        failedCode_ = rs->Value(QStringLiteral("Primary Code")).toString();
        return false;
    }
    // The set answers whether an item is already recorded, and the list keeps the order of first
    // changes, so repeated changes add no duplicate.
    if (!changed_.contains(id)) {
        changed_.insert(id);
        ChangedIds << id;
    }
    return true;
}

int FindSession::WriteById(qint32 id, const QString& description) {
    const jet::ConnectionPtr con = BillStillOpen() ? bill_->conData() : nullptr;
    if (!con) {
        failedError_ = {jet::kErrObjectClosed, QStringLiteral("The bill was closed.")};
        return failedError_.number;
    }
    // Description and id are bound as parameters, so quotes in the text need no escaping.
    const int rc = con->Execute(QStringLiteral("UPDATE tblMainData SET Description = ? WHERE ItemId = ?"),
                                {description, id});
    if (rc != 0) failedError_ = con->LastError();
    return rc;
}

int FindSession::WriteThroughList(const jet::RecordsetPtr& rs, qint32 id, const QString& description) {
    rs->SetValue(QStringLiteral("Description"), description);
    ui::DoEvents();
    int rc = rs->Update();
    if (rc == jet::kErrReadOnly) {
        // A list the bill cannot write back through: the item is written by its id.
        rs->CancelUpdate();
        return WriteById(id, description);
    }
    // On any other error the pending edit is dropped, so that the row does not stay in edit with
    // the text that failed to be written.
    if (rc != 0) {
        failedError_ = rs->LastError();
        if (rs->EditPending()) rs->CancelUpdate();
    }
    return rc;
}

void FindSession::SayWriteFailed(const QString& lead) {
    const QString file = bill_ && bill_->conData() ? bill_->conData()->Path() : QString();
    WriteFailure = lead + ": the bill " + file + " could not be written" +
                   (failedCode_.isEmpty() ? QString() : " (item " + failedCode_ + ")") + ": " +
                   WriteFailureReason(failedError_);
    // The failed command kept no change, so the record of changed items is emptied before the
    // message appears.
    ChangedIds.clear();
    changed_.clear();
    Ask(WriteFailure, ui::vbExclamation);
}

bool FindSession::FindClick(const Inputs& in) {
    if (FindCaption == QLatin1String(kCaptionFind)) Restart();
    blnReplace = false;
    return FindPattern(in);
}

bool FindSession::Find2Click(const Inputs& in) {
    blnReplace = false;
    if (FindCaption == QLatin1String(kCaptionFind)) Restart();
    return FindPattern(in);
}

void FindSession::ReplaceClick(const Inputs& in, const QString& with) {
    // Replace mode must be set before the search, since Case() then compares exact letters. The
    // search is also switched to the bill's own list.
    blnReplace = blnUpper = true;
    Restart();
    ChangedIds.clear();
    changed_.clear();
    WriteFailure.clear();
    if (!FindPattern(in)) return;
    const bool written = FindReplace(in.text, with, false);
    // The bill is read again before a failure is reported, so the message stands over the stored
    // descriptions.
    Resort();
    if (!written) SayWriteFailed(QStringLiteral("Nothing was replaced"));
}

void FindSession::ReplaceAllClick(const Inputs& in, const QString& with) {
    blnReplace = blnUpper = true;
    Restart();
    ChangedIds.clear();
    changed_.clear();
    WriteFailure.clear();
    failedCode_.clear();
    failedError_ = {};
    done_.clear();
    replacingAll_ = true;
    wrappedInRun_ = false;
    // The first search runs before the transaction begins, so a text that is not found opens none.
    // Its result is kept in `any`, because `found` changes with each turn.
    bool found = FindPattern(in);
    const bool any = found;
    // All the items in one transaction: the user waits for one write to the disk, not one an item, and a
    // write that fails leaves the bill as it was.
    std::optional<jet::Transaction> tx;
    bool failed = false;
    if (found && BillStillOpen() && bill_->conData()) {
        tx.emplace(bill_->conData());
        // If the transaction cannot begin, the loop is skipped and the failure is reported at the
        // end like a failed write.
        if (tx->BeginResult() != 0) {
            failedError_ = bill_->conData()->LastError();
            failed = true;
        }
    }
    while (found && !failed && BillStillOpen() && rsSearch && !rsSearch->Eof()) {
        if (!FindReplace(in.text, with, true)) {
            failed = true;
            break;
        }
        // The whole-word search in FindReplace can run to the end of the list, where there is no
        // row to take an id from.
        if (!BillStillOpen() || rsSearch->Eof()) break;
        // Entered even when the text came out unchanged. The next search starts on this same row,
        // and only this entry makes it move on.
        done_.insert(ItemIdOf(rsSearch));
        Restart();
        found = FindPattern(in);
    }
    replacingAll_ = false;
    done_.clear();
    bool committed = false;
    if (!failed && tx && BillStillOpen()) {
        committed = tx->Commit() == 0;
        if (!committed) {
            // A failed commit belongs to no single item, so the message names none.
            failedCode_.clear();
            failedError_ = bill_->conData()->LastError();
            failed = true;
        }
    }
    if (tx) tx->Rollback(); // nothing to do after a commit
    if (!BillStillOpen()) {
        // Closed meanwhile: its connection took the uncommitted changes with it.
        if (!committed) ChangedIds.clear();
        return;
    }
    // With nothing found there is nothing to show anew, so the bill is not read again.
    if (!any) return;
    // The run may have ended past the last row, so the list is put on its first one before the
    // re-sort.
    if (rsSearch && rsSearch->IsOpen()) rsSearch->MoveFirst();
    // The bill is read again from the file: after a failure it shows the descriptions as they are.
    Resort();
    if (failed) SayWriteFailed(QStringLiteral("Replace All changed no item"));
}

void FindSession::TextChanged() {
    // Restoring the first caption makes the next Find click begin at the start of the current
    // item's text.
    SetCaption(QString::fromLatin1(kCaptionFind));
}

void FindSession::Resort() {
    BillOpenHost* bill = CurrentBillHost();
    if (!bill) return;
    bill->ResortBill(0, 0);
    ui::DoEvents();
    // Events may have closed the bill or brought another one forward, so the grid is refreshed
    // only if the same bill is still current.
    if (CurrentBillHost() == bill) bill->RefreshGrid();
}
