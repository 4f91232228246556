#pragma once
// The download window: one button fetches the maker's release notes into the configuration folder and
// shows them. Nothing in the program opens it.

#include <QDialog>

class Inet;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Where the release notes are fetched from: the setting "Defaults"/"releasenotesurl" (empty until an
// installation sets it).
QString ReleaseNotesAddress();

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    // Fetches the address (always the newest copy) into the local file; true when the file was written.
    bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile);

    QPushButton* Command1;
    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* Text1;

private:
    void Command1_Click();

    Inet* inet_;
};
