#pragma once
// The column layout dialog: which columns of a grid are shown, whether their text wraps and whether rows
// are separated by lines. It changes the caller's grid (`agrid`) in place; it stores nothing itself.
//
// Callers: construct, set `agrid`, set the caption ("Layout - Bill Table", …), call Initialise, exec().

#include <QDialog>
#include <memory>

class QCheckBox;
class QPushButton;

namespace grid {
class Grid;
class XArrayDB;
} // namespace grid

class frmLayout : public QDialog {
    Q_OBJECT
public:
    explicit frmLayout(QWidget* parent = nullptr);
    ~frmLayout() override;

    // The caller's grid.
    grid::Grid* agrid = nullptr;
    // Reads the grid's columns and settings into the dialog.
    void Initialise();

    grid::Grid* GridCol = nullptr; // the column list: "Column" and "Visible"
    QCheckBox* chkLineWrap = nullptr;
    QCheckBox* chkHorizontalLines = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

private:
    void cmdApply_Click();
    void cmdOK_Click();
    void EnableApply() const;

    std::shared_ptr<grid::XArrayDB> columnList_;
};
