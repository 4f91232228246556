#pragma once
// The progress window "Message": one line of text, a progress bar and "Abort", shown without blocking while
// an operation runs on the program's one thread. Its users work its controls directly: set the text and the
// share done, make it visible on top, pump events after each step, test AbortRequested, unload it at the end.
// One instance; touching it loads it hidden.

#include <QDialog>
#include <QFont>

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

    // Asks the operation to stop at its next test; the window stays until its user unloads it.
    void cmdAbort_Click();

private:
    frmMsg();
    void Form_Load();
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
// (FeedbackWindows::ShowProgress): the text and the share done, visible, brought to the top, events pumped.
void ShowProgressWindow(const QString& message, int percent);
// FeedbackWindows::UnloadProgress.
void UnloadProgressWindow();
