/*
 * Answers the program's questions from a queue of expectations, standing in as the prompter from
 * construction to destruction. The four question methods take one path: Take checks the question
 * against the front of the queue, the expectation (or a cancelling answer) gives the reply, and
 * Record logs it. In PressButton mode the reply passes through a real dialog in between, and what
 * that dialog returns replaces the scripted value. Scripts may nest if they end in reverse order
 * of creation, since each puts back the prompter it found.
 */
#include "platform/ui/ScriptedAnswers.h"

#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>

namespace ui {
namespace {

// Answerers that press the real dialog's buttons. An answer of nullopt presses Cancel.
Answerer PressMsgBoxButton(int answer, int buttons) {
    // Captured by value, because the lambda outlives this call: ExecDialog runs it later from a
    // timer.
    return [answer, buttons](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        QAbstractButton* b = MsgBoxButton(box, answer);
        // A script can name a button the box lacks, such as vbYes for a vbOKCancel set. The safe
        // answer's button is pressed then, and ShowMsgBox returns that answer instead of the
        // scripted one.
        if (!b) b = MsgBoxButton(box, SafeAnswer(buttons));
        if (b)
            b->click();
        else
            box.reject();
    };
}

Answerer TypeAndPress(std::optional<QString> text) {
    return [text](QDialog& d) {
        if (!text) {
            // The timer has already stopped, so this runs once per dialog. With no enabled button
            // of the role, reject() still ends the modal loop.
            if (!PressDialogButton(d, false)) d.reject();
            return;
        }
        if (auto* input = qobject_cast<QInputDialog*>(&d)) {
            input->setTextValue(*text);
        } else if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            // Typed into the name box as a person would; the dialog itself resolves it. A person's typing
            // drops the list's selection (the box has focus then); without that, a file the dialog selected
            // on opening would win over the typed name whenever focus had not arrived yet.
            if (auto* list = files->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                if (list->selectionModel()) list->selectionModel()->clearSelection();
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(*text);
            else
                files->selectFile(*text);
        }
        if (!PressDialogButton(d, true)) d.accept();
    };
}

Answerer ChooseFont(std::optional<FontChoice> font) {
    return [font](QDialog& d) {
        if (!font) {
            if (!PressDialogButton(d, false)) d.reject();
            return;
        }
        QFont f(font->name);
        // A size of 0 or less leaves the font's default size, as in ShowFontDialog.
        if (font->size > 0) f.setPointSizeF(font->size);
        f.setBold(font->bold);
        f.setItalic(font->italic);
        f.setUnderline(font->underline);
        f.setStrikeOut(font->strikethru);
        static_cast<QFontDialog&>(d).setCurrentFont(f);
        if (!PressDialogButton(d, true)) d.accept();
    };
}

} // namespace

ScriptedAnswers::ScriptedAnswers(AnswerMode mode) : mode_(mode), previous_(SetPrompter(this)) {}

ScriptedAnswers::~ScriptedAnswers() {
    // Restored before reporting, so a question raised by the failure handler reaches the earlier
    // prompter.
    SetPrompter(previous_);
    for (const Expectation& e : queue_)
        ReportUnexpected(
            QStringLiteral("scripted %1 never asked: %2").arg(QuestionKindName(e.kind), e.match));
}

ScriptedAnswers& ScriptedAnswers::Expect(const QString& promptPart, int answer) {
    queue_.append({QuestionKind::MsgBox, promptPart, answer, std::nullopt, std::nullopt});
    return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectInput(const QString& promptPart, std::optional<QString> answer) {
    queue_.append({QuestionKind::InputBox, promptPart, 0, std::move(answer), std::nullopt});
    return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectOpen(std::optional<QString> path, const QString& match) {
    queue_.append({QuestionKind::OpenFile, match, 0, std::move(path), std::nullopt});
    return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectSave(std::optional<QString> path, const QString& match) {
    queue_.append({QuestionKind::SaveFile, match, 0, std::move(path), std::nullopt});
    return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectFont(std::optional<FontChoice> font) {
    // The empty match fits any font dialog, since every string contains the empty one.
    queue_.append({QuestionKind::Font, QString(), 0, std::nullopt, std::move(font)});
    return *this;
}

QStringList ScriptedAnswers::Prompts() const {
    QStringList out;
    for (const AskedQuestion& q : log_)
        out << q.prompt;
    return out;
}

// Looks at the front of the queue only, and a mismatch leaves it there, so one stray question does
// not shift the rest. With a message box "Quit" and then an input box "Name" queued, asking "Name"
// first is reported and cancelled; "Quit" then still matches. The comparison is case-sensitive.
std::optional<ScriptedAnswers::Expectation> ScriptedAnswers::Take(QuestionKind kind, const QString& prompt,
                                                                  const QString& title) {
    if (!queue_.isEmpty()) {
        const Expectation& next = queue_.first();
        if (next.kind == kind && (prompt.contains(next.match) || title.contains(next.match)))
            return queue_.takeFirst();
    }
    ++unexpected_;
    // Both texts go in with one arg() call, so a "%1" inside the prompt is not substituted.
    QString message = QStringLiteral("unexpected %1: \"%2\"").arg(QuestionKindName(kind), prompt);
    if (!queue_.isEmpty())
        message += QStringLiteral(" (the script expected a %1 with \"%2\")")
                       .arg(QuestionKindName(queue_.first().kind), queue_.first().match);
    ReportUnexpected(message);
    return std::nullopt;
}

void ScriptedAnswers::Record(QuestionKind kind, const QString& prompt, const QString& title, int buttons,
                             const QString& answer, bool expected) {
    // Reached after the dialog has closed: a question asked while another's dialog is open is
    // logged before the outer one.
    log_.append({kind, prompt, title, buttons, answer, expected});
}

int ScriptedAnswers::MsgBox(const QString& prompt, int buttons, const QString& title) {
    // Taken before the dialog shows, so a question asked from its event loop meets the next
    // expectation. The empty title means that only the prompt is matched.
    const auto e = Take(QuestionKind::MsgBox, prompt, QString());
    int answer = e ? e->button : SafeAnswer(buttons);
    if (mode_ == AnswerMode::PressButton)
        answer = ShowMsgBox(prompt, buttons, title, PressMsgBoxButton(answer, buttons));
    Record(QuestionKind::MsgBox, prompt, title, buttons, QString::number(answer), e.has_value());
    return answer;
}

std::optional<QString> ScriptedAnswers::InputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    const auto e = Take(QuestionKind::InputBox, prompt, QString());
    std::optional<QString> answer = e ? e->text : std::nullopt;
    if (mode_ == AnswerMode::PressButton)
        answer = ShowInputBox(prompt, title, defaultText, TypeAndPress(answer));
    // Cancel and an empty text log the same; the returned optional tells them apart.
    Record(QuestionKind::InputBox, prompt, title, 0, answer.value_or(QString()), e.has_value());
    return answer;
}

std::optional<QString> ScriptedAnswers::FileDialog(const FileRequest& request) {
    const QuestionKind kind = request.save ? QuestionKind::SaveFile : QuestionKind::OpenFile;
    // The filter stands in for the prompt, so the expected text may be found in either filter or
    // title.
    const auto e = Take(kind, request.filter, request.title);
    std::optional<QString> answer = e ? e->text : std::nullopt;
    if (mode_ == AnswerMode::PressButton) answer = ShowFileDialog(request, TypeAndPress(answer));
    Record(kind, request.filter, request.title, 0, answer.value_or(QString()), e.has_value());
    return answer;
}

std::optional<FontChoice> ScriptedAnswers::FontDialog(const FontChoice& initial, const QString& title) {
    const auto e = Take(QuestionKind::Font, QString(), title);
    std::optional<FontChoice> answer = e ? e->font : std::nullopt;
    // ShowFontDialog keeps the initial value of whatever the choice leaves as first shown, so the
    // result can differ from the scripted font.
    if (mode_ == AnswerMode::PressButton) answer = ShowFontDialog(initial, title, ChooseFont(answer));
    Record(QuestionKind::Font, QString(), title, 0, answer ? answer->name : QString(), e.has_value());
    return answer;
}

} // namespace ui
