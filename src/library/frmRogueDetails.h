#pragma once
// "Enter Rogue Details": describes a heading or item whose code neither the library nor the bill has. The
// walk sets the code, the use-code and whether the units are offered, then shows it modally; Insert hands
// the details back, Cancel (or Esc) adds nothing.

#include "transfer/InsertCode.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class frmRogueDetails : public QDialog {
    Q_OBJECT
public:
    explicit frmRogueDetails(QWidget* parent = nullptr);

    // The details given with Insert (units empty while "Select..." is chosen); nullopt until then.
    const std::optional<RogueDetails>& Details() const { return details_; }

    QLineEdit* txtCode = nullptr;
    QLineEdit* txtUseCode = nullptr;
    QLineEdit* txtDescription = nullptr;
    QGroupBox* frmUnits = nullptr;
    QComboBox* cboUnits = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void cmdInsert_Click();

    std::optional<RogueDetails> details_;
};

// What cboUnits shows before a unit is chosen.
inline constexpr const char* kSelectUnits = "Select...";
