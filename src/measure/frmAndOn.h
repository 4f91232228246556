#pragma once
// The And On window: the bill's items listed to pick a source from, which source column feeds each of the
// target's A, B and C, whether the Times In is copied or negated, and whether the copies are linked. Modal,
// opened by the dimension window on the bill's current item (the target); the And On itself is AndOn's.

#include "measure/AndOn.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace grid {
class Grid;
}

class frmAndOn : public QDialog {
    Q_OBJECT
public:
    // `sheet`: the dimension window's rows, onto whose item the rows are anded.
    explicit frmAndOn(DimensionSheet& sheet, QWidget* parent = nullptr);
    ~frmAndOn() override;

    QString ID; // the project's path
    // Called after each And On that added rows, so that the sheet behind shows them and their total.
    std::function<void()> Added;
    qint32 lngId = 0; // the bill's current item: the list opens on it

    // Reads the target from the bill's current row, lists the bill's items and disables the frames the
    // target's unit does not use.
    void Form_Load();
    void cmdOK_Click();
    // The code the bill's row change shows as the item anded from (the source stays the one picked here).
    void SetFrom(const QString& code);
    // The choices as the window holds them.
    AndOnChoice Choice() const;

    QLabel* lblInfo = nullptr;
    QLabel* lblFrom = nullptr;
    QCheckBox* chkTimesIn = nullptr;
    QCheckBox* chkChangeSign = nullptr;
    QGroupBox* fraTo[3] = {};
    QRadioButton* optSource[12] = {};
    QCheckBox* chkLinkOriginal = nullptr;
    grid::Grid* TDBGrid1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void done(int r) override;

private:
    void MakeControls();
    void TDBGrid1_RowColChange();

    DimensionSheet& sheet_;
    QString strTargetCode;
    qint32 lngTargetId = 0;
    QString targetUnits_;
    qint32 lngSourceId = 0;
    jet::RecordsetPtr rsBillItems;
};
