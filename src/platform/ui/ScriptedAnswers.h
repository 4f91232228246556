#pragma once
// A script of expected questions and their answers, for tests. While it lives it answers every question the
// program asks, in order: each question must match the next expectation (its kind, and the expected text as a
// part of the prompt). A question that does not match, or one asked after the script ran out, is reported
// through the failure handler with its text and answered as cancelled; expectations still unused when the
// script ends are reported too.
//
//   ui::ScriptedAnswers s;
//   s.Expect("Do you want to Quit?", ui::vbNo);
//   ... code under test ...
//   EXPECT_EQ(s.Log().size(), 1);
//
// By default an answer is returned at once and no dialog shows. With AnswerMode::PressButton the real dialog
// is shown and the answer given by pressing its button from a timer, so that the dialog's nested event loop
// runs as it does for a user (windows that close or repaint meanwhile, editors that lose focus).

#include "platform/ui/Ui.h"

#include <QList>

namespace ui {

struct AskedQuestion {
    QuestionKind kind = QuestionKind::MsgBox;
    QString prompt; // the box's text, or for file dialogs their title and filter
    QString title;
    int buttons = 0;
    QString answer; // the answer given, as text ("6" for vbYes, a path, a font name, "" for cancel)
    bool expected = true;
};

enum class AnswerMode { Direct, PressButton };

class ScriptedAnswers : public Prompter {
public:
    explicit ScriptedAnswers(AnswerMode mode = AnswerMode::Direct);
    ~ScriptedAnswers() override;
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

    // A message box whose text contains `promptPart`, answered with `answer` (vbYes, vbNo, vbOK…).
    ScriptedAnswers& Expect(const QString& promptPart, int answer);
    // An input box; std::nullopt answers Cancel.
    ScriptedAnswers& ExpectInput(const QString& promptPart, std::optional<QString> answer);
    // A file dialog whose title or filter contains `match` (empty matches any); nullopt answers Cancel.
    ScriptedAnswers& ExpectOpen(std::optional<QString> path, const QString& match = {});
    ScriptedAnswers& ExpectSave(std::optional<QString> path, const QString& match = {});
    // A font dialog; nullopt answers Cancel.
    ScriptedAnswers& ExpectFont(std::optional<FontChoice> font);

    const QList<AskedQuestion>& Log() const { return log_; }
    QStringList Prompts() const; // the prompts asked, in order
    int Remaining() const { return static_cast<int>(queue_.size()); }
    int Unexpected() const { return unexpected_; }

    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> FileDialog(const FileRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& initial, const QString& title) override;

private:
    struct Expectation {
        QuestionKind kind;
        QString match;
        int button = 0;
        std::optional<QString> text;
        std::optional<FontChoice> font;
    };
    // The next expectation when it fits the question; otherwise reports the question and returns nullopt.
    std::optional<Expectation> Take(QuestionKind kind, const QString& prompt, const QString& title);
    void Record(QuestionKind kind, const QString& prompt, const QString& title, int buttons,
                const QString& answer, bool expected);

    QList<Expectation> queue_;
    QList<AskedQuestion> log_;
    AnswerMode mode_;
    Prompter* previous_;
    int unexpected_ = 0;
};

} // namespace ui
