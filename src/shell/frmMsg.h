#pragma once
// The progress window "Message": one line of text, a progress bar and "Abort", shown without blocking while
// an operation runs on the program's one thread. Its users set the text and the share done, make it visible
// on top, pump events after each step, poll the stop they handed it, and unload it at the end. Abort shows
// only while the window holds a run's stop: work that cannot be stopped offers none. One instance; touching
// it loads it hidden.

#include "platform/os/RunStop.h"

#include <QDialog>
#include <QFont>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

class frmMsg : public QDialog {
    Q_OBJECT
public:
    // The window, loaded hidden (in the middle of the screen) when it was not loaded.
    static frmMsg& Instance();
    static bool IsLoaded();
    // Closes and discards the window; nothing when it is not loaded.
    static void Unload();

    QLabel* lblMsg = nullptr;
    QPushButton* cmdAbort = nullptr;
    QProgressBar* ProgressBar1 = nullptr; // 0 to 100

    // The run whose Abort the window shows; none hides Abort.
    void SetStop(const os::RunStop* stop);
    // Asks the run to stop at its next poll; the window stays until its user unloads it.
    void cmdAbort_Click();

private:
    frmMsg();
    void Form_Load();

    std::optional<os::RunStop> stop_;
};

// The message as the window's one line shows it in `width` pixels: in `font`, or smaller down to 7 points
// when it is too long for that, and then shortened in the middle (the start says what runs, the end how long
// it has taken).
struct ProgressLine {
    QFont font;
    QString text;
};
ProgressLine FitProgressLine(const QString& message, const QFont& font, int width);

// The sequence of the window's users in one call, for start-up and document opening
// (FeedbackWindows::ShowProgress): the text and the share done, Abort for `stop` (none when null), visible,
// brought to the top, events pumped.
void ShowProgressWindow(const QString& message, int percent, const os::RunStop* stop);
// FeedbackWindows::UnloadProgress.
void UnloadProgressWindow();
