#include "tools/SpellCheck.h"

#include "calc/BillContext.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "tools/FindReplace.h"

#include <QFile>
#include <algorithm>

namespace {

// The digit of one upper-case character; empty for a character without one.
QChar SoundExDigit(QChar c) {
    switch (c.unicode()) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
        return QLatin1Char('1');
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
        return QLatin1Char('2');
    case 'D':
    case 'T':
        return QLatin1Char('3');
    case 'L':
        return QLatin1Char('4');
    case 'M':
    case 'N':
        return QLatin1Char('5');
    case 'R':
        return QLatin1Char('6');
    default:
        return QChar();
    }
}

// How many characters the two words share at their start, compared exactly.
qsizetype CommonStart(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The bill's list positioned on item `id`: the list the run holds, or the bill's new one when it was
// re-sorted while the run waited. nullptr when the item is no longer there.
jet::RecordsetPtr ListAt(BillContext* bill, const jet::RecordsetPtr& held, qint32 id) {
    const jet::RecordsetPtr now = bill->cData();
    if (!now || now == held) return held;
    now->MoveFirst();
    return now->FindValue(QStringLiteral("ItemID"), id) ? now : nullptr;
}

// The bill goes back to the item that was current when the run began (its first item when there was none or
// it is gone), so that it is not left without a current item.
void ReturnTo(BillContext* bill, const QVariant& itemId) {
    const jet::RecordsetPtr list = bill->cData();
    if (!list || !list->IsOpen()) return;
    list->MoveFirst();
    if (itemId.isValid() && !list->FindValue(QStringLiteral("ItemID"), itemId)) list->MoveFirst();
    bill->RefreshGrid();
}

// The code's length, the code and the word: no two pairs share a key.
QString LoweredKey(const QString& code, const QString& lowerWord) {
    QString key;
    key.reserve(1 + code.size() + lowerWord.size());
    key += QChar(static_cast<char16_t>(code.size()));
    key += code;
    key += lowerWord;
    return key;
}

} // namespace

QString SoundEx(const QString& sWord) {
    QString code;
    if (!sWord.isEmpty()) {
        const QChar first = sWord[0].toUpper();
        code = first;
        QChar previous = SoundExDigit(first);
        for (qsizetype i = 1; i < sWord.size() && code.size() < 4; ++i) {
            const QChar digit = SoundExDigit(sWord[i].toUpper());
            // A character without a digit (H and W too) separates two equal digits.
            if (!digit.isNull() && digit != previous) code += digit;
            previous = digit;
        }
    }
    return code.left(4).leftJustified(4, QLatin1Char('0'));
}

void clsWordTree::Add(const QString& strCode, const QString& strWord) {
    nodes_[strCode].append(strWord);
    lowered_.insert(LoweredKey(strCode, vb::LCase(strWord)));
}

void clsWordTree::Reserve(qsizetype words) {
    lowered_.reserve(words);
}

bool clsWordTree::HasLower(const QString& strCode, const QString& lowerWord) const {
    return lowered_.contains(LoweredKey(strCode, lowerWord));
}

const QStringList* clsWordTree::GetCodeNode(const QString& strCode) const {
    const auto it = nodes_.constFind(strCode);
    return it == nodes_.constEnd() ? nullptr : &it.value();
}

bool LoadWords(clsWordTree& index, const QString& strDictionaryFile) {
    index = clsWordTree();
    QFile file(strDictionaryFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = vb::FromAnsi(file.readAll());
    index.Reserve(text.count(QLatin1Char('\n')) + 1);
    // One word a line; a line ends in CR LF (a bare LF is taken too); text after the last line end is a line.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == QLatin1Char('\r')) --stop;
        const QString word = text.mid(start, stop - start);
        index.Add(SoundEx(word), word);
        start = end + 1;
    }
    return true;
}

bool AddWord(const QString& strDictionaryFile, const QString& strWord) {
    QFile file(strDictionaryFile);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return false;
    QByteArray line;
    // A list whose last line lost its line end keeps that word whole.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n") line = "\r\n";
    QString word = strWord;
    word.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    line += vb::ToAnsi(word) + "\r\n";
    file.seek(file.size());
    return file.write(line) == line.size();
}

// ---- SpellSession ----

void SpellSession::Notify() {
    if (Changed) Changed();
}

bool SpellSession::SpellCheckWord(QString& sWord) {
    sWord = vb::LCase(vb::Trim(sWord));
    if (sWord.isEmpty()) return false;
    List1.clear();
    ListIndex = BestIndex = -1;
    const QString code = SoundEx(sWord);
    if (WordIndex.HasLower(code, sWord)) {
        List1Enabled = true;
        SetWordBox(QString());
        return false;
    }
    const QStringList* node = WordIndex.GetCodeNode(code);
    if (!node) {
        List1 << QStringLiteral("No Suggestions");
        List1Enabled = false;
        return true;
    }
    List1Enabled = true;
    qsizetype longest = 0;
    for (const QString& word : *node) {
        List1 << word;
        const qsizetype common = CommonStart(word, sWord);
        if (common > longest) {
            longest = common;
            BestIndex = static_cast<int>(List1.size() - 1);
        }
    }
    SetListIndex(BestIndex);
    return true;
}

void SpellSession::SetListIndex(int index) {
    ListIndex = index;
    if (!blnListBusy && index >= 0 && index < List1.size()) SetWordBox(List1[index]);
}

void SpellSession::SetWordBox(const QString& text) {
    txtWord = text;
    blnListBusy = true;
    ListIndex = -1;
    if (List1Enabled)
        for (int i = 0; i < List1.size(); ++i)
            if (List1[i].startsWith(text, Qt::CaseInsensitive)) {
                ListIndex = i;
                break;
            }
    blnListBusy = false;
}

void SpellSession::SpellCheck() {
    if (ShowWindow) ShowWindow();
    SetWordBox(Text1.mid(SelStart, SelLength));
    if (!CheckFromPosition(SelStart)) blnDone = true;
    Notify();
}

bool SpellSession::CheckFromPosition(qsizetype position) {
    const qsizetype length = Text1.size();
    while (position <= length) {
        qsizetype divider = position + 1;
        const qsizetype end = std::min(getNextWordDivider(Text1, divider), length);
        const qsizetype n = std::max<qsizetype>(end - position, 0);
        const QString word = Text1.mid(position, n);
        SelStart = position;
        SelLength = n;
        // Numbers (12, 150mm, 2nd) are passed over; a word that reads as zero is tested.
        QString tested = word;
        if (vb::Val(word) == 0 && SpellCheckWord(tested)) {
            SetWordBox(word);
            return true;
        }
        position += n + 1;
    }
    return false;
}

void SpellSession::Skip() {
    SetWordBox(Text1.mid(SelStart, SelLength));
    if (!CheckFromPosition(SelStart + SelLength)) blnDone = true;
    Notify();
}

void SpellSession::Ignore() {
    if (!vb::Trim(txtWord).isEmpty()) WordIndex.Add(SoundEx(txtWord), txtWord);
    ui::DoEvents();
    Skip();
}

bool SpellSession::Add() {
    if (!vb::Trim(txtWord).isEmpty()) {
        const QString path = DictionaryPath.isEmpty() ? DictionaryFile(ConfigFolder) : DictionaryPath;
        if (path.isEmpty() || !AddWord(path, txtWord)) {
            // A failure ends the run, as any error of the run does.
            failed_ = blnDone = true;
            Notify();
            return false;
        }
        WordIndex.Add(SoundEx(txtWord), txtWord);
    }
    Skip();
    return true;
}

void SpellSession::Change() {
    Text1.replace(SelStart, SelLength, txtWord);
    SelStart += txtWord.size();
    SelLength = 0;
    Skip();
}

void SpellSession::Suggest() {
    QString word = txtWord;
    SpellCheckWord(word);
    Notify();
}

void SpellSession::Cancel() {
    blnDone = true;
    cancelled_ = true;
    Notify();
}

void SpellSession::EndRun() {
    if (running_) Cancel();
}

bool SpellSession::WriteChange(BillContext* bill, jet::RecordsetPtr& rs, qint32 id) {
    for (;;) {
        rs->SetValue(QStringLiteral("Description"), Text1);
        const bool written = rs->Update() == 0;
        const jet::Error refused = rs->LastError();
        if (!written) rs->CancelUpdate();
        bill->RefreshGrid();
        if (written) return true;
        // Said as a held change is; the changed text is kept for the retry.
        const QString code = rs->Value(QStringLiteral("Primary Code")).toString();
        const QString item = code.isEmpty() ? QStringLiteral("the item") : "item " + code;
        const QString said =
            ChangeNotSavedText("the spelling change to " + item, "the bill " + bill->ID(), refused, false) +
            QStringLiteral("\nRetry to write it again, or press Esc to leave it as it was.");
        if (ui::MsgBox(said, ui::vbRetryCancel | ui::vbExclamation, QStringLiteral("Dunvary")) != ui::vbRetry)
            return false;
        // The bill may have been closed or re-sorted while the box waited.
        if (CurrentBill() != bill || !(rs = ListAt(bill, rs, id))) return false;
    }
}

void SpellSession::InitSpell() {
    running_ = true;
    failed_ = false;
    cancelled_ = false;
    const QString path = DictionaryPath.isEmpty() ? DictionaryFile(ConfigFolder) : DictionaryPath;
    BillContext* bill = CurrentBill();
    jet::RecordsetPtr rs = bill && bill->ID() == ID ? bill->cData() : nullptr;
    bool ok = LoadWords(WordIndex, path) && rs && rs->IsOpen();
    const QVariant startId =
        ok && !rs->Eof() && !rs->Bof() ? rs->Value(QStringLiteral("ItemID")) : QVariant();
    if (ok) rs->MoveFirst();
    while (ok && !rs->Eof()) {
        const QVariant description = rs->Value(QStringLiteral("Description"));
        if (description.isNull() || description.toString().isEmpty()) {
            rs->MoveNext();
            continue;
        }
        const qint32 id = rs->Value(QStringLiteral("ItemID")).toInt();
        Text1 = description.toString();
        SelStart = SelLength = 0;
        blnDone = false;
        SpellCheck();
        while (!blnDone) {
            if (WaitForUser)
                WaitForUser();
            else
                Cancel();
            // Closing the bill ends a waiting run as Cancel does.
            if (CurrentBill() != bill) Cancel();
        }
        if (cancelled_) {
            running_ = false;
            if (CurrentBill() == bill) ReturnTo(bill, startId);
            if (CloseWindow) CloseWindow();
            return;
        }
        rs = failed_ ? nullptr : ListAt(bill, rs, id);
        ok = rs != nullptr;
        if (ok && Text1 != description.toString() && !WriteChange(bill, rs, id)) {
            // Left unsaved: the run ends as a cancelled one does, never as completed.
            running_ = false;
            if (CurrentBill() == bill) ReturnTo(bill, startId);
            if (CloseWindow) CloseWindow();
            return;
        }
        if (ok) rs->MoveNext();
    }
    running_ = false;
    if (bill && CurrentBill() == bill) ReturnTo(bill, startId);
    if (HideWindow) HideWindow();
    ui::MsgBox(QStringLiteral("Spell check completed"), ui::vbInformation, QStringLiteral("Dunvary"));
    if (CloseWindow) CloseWindow();
}
