#pragma once
// "Valuation": the open bill's value group by group, as it stood when the window opened (Valuation.h has
// the figures). Modeless; several may be open at once.

#include "platform/grid/XArrayDB.h"

#include <QDialog>
#include <memory>

class QPushButton;
namespace grid {
class Grid;
}

class frmValuation : public QDialog {
    Q_OBJECT
public:
    explicit frmValuation(QWidget* parent = nullptr);

    // The project's path, set by the command that opens the window.
    QString ID;
    grid::Grid* TDBGrid1 = nullptr;
    QPushButton* cmdClose = nullptr;

    // Computes the list for the current bill and shows it.
    void Form_Load();

private:
    std::shared_ptr<grid::XArrayDB> values_;
};

// The valuation command: a new window on the bill at `ID`, shown modeless.
void frmValuation_Show(const QString& ID);
