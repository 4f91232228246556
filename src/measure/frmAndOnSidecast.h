#pragma once
// The and-on side-cast window ("And-on Sidecast"): the project's side casts listed, several selectable in
// order, put into a column (Times In, A, B or C) of the dimension window's current row and the rows below.
// Modeless and on top; the work is AndOnSidecast's.

#include "measure/AndOnSidecast.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
namespace grid {
class Grid;
}

class frmAndOnSidecast : public QDialog {
    Q_OBJECT
public:
    // `sheet`: the dimension window's rows; `showB`/`showC` ask the dimension window which columns it shows.
    frmAndOnSidecast(DimensionSheet& sheet, std::function<bool(const QString&)> columnShown,
                     QWidget* parent = nullptr);
    ~frmAndOnSidecast() override;

    QString ID;
    qint32 lngId = 0;
    QString strLinkType;
    QString strDescription;

    // The set-up once per load: the list read; false (the window closes) when there is no side cast.
    bool Form_Activate();
    // B and C offered exactly when the dimension window shows them.
    void EnableRadioButtons();
    void cmdAndOn_Click();
    bool Loaded() const { return loaded_; }

    grid::Grid* TDBGCalcNames = nullptr;
    QRadioButton* optColumn[4] = {};
    QCheckBox* chkLink = nullptr;
    QPushButton* cmdAndOn = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void done(int r) override;

private:
    DimensionSheet& sheet_;
    std::function<bool(const QString&)> columnShown_;
    jet::RecordsetPtr list_;
    bool loaded_ = false;
};
