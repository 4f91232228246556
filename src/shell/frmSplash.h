#pragma once
// The splash window that start-up shows while it opens the configuration database: the program's pictures,
// name, platform and version line, and the disclaimer. A key press or a click on its bare background closes
// it; start-up unloads it otherwise.

#include <QDialog>

class QFrame;
class QLabel;

// "Version " and the version number; "BETA - " in front when the version's revision part is not 0.
QString SplashVersionLine(int versionNumber, int revision);
// "Version " and the version number, never with "BETA - " (the About box).
QString AboutVersionLine(int versionNumber);
// The disclaimer both windows show: two sentences separated by a carriage return and line feed.
QString DisclaimerText();

class frmSplash : public QDialog {
    Q_OBJECT
public:
    // Loaded (Form_Load runs), not shown. `owner`: the main window. Made on the heap: it deletes itself
    // when it unloads.
    explicit frmSplash(QWidget* owner = nullptr);

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblWarning = nullptr;

    void Form_KeyPress();
    void Frame1_Click();
    void Unload();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
};

// What start-up asks of the splash (StartupWindows::ShowSplash, UnloadSplash): the splash loaded and shown
// modeless with the owner, and unloaded (nothing when the user closed it already). The splash shows once a
// run.
void ShowSplash(QWidget* owner);
void UnloadSplash();
// The splash while it is loaded, else null.
frmSplash* LoadedSplash();
