#pragma once
// "Replace *": shows the description of the item just inserted and takes the text that replaces its first
// "*". Replace hands the text back; Cancel (or Esc) leaves the description as it is.

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

class frmReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmReplace(const QString& description, QWidget* parent = nullptr);

    // The text given with Replace; nullopt until then.
    const std::optional<QString>& Replacement() const { return replacement_; }

    QLineEdit* txtOriginal = nullptr;
    QLineEdit* txtReplace = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::optional<QString> replacement_;
};
