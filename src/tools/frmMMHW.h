#pragma once
// "MMHW Series and Groups": the variants of the highway-works library's groups file, by series and group,
// and the chosen variant put into the current bill item's description in place of its group's placeholder.
// While it is loaded the bill window shows the series of its current item in it. One instance, top-most,
// modeless. The logic is in MMHWGroups.h.

#include "platform/grid/XArrayDB.h"
#include "tools/MMHWGroups.h"

#include <QMainWindow>
#include <memory>

class QComboBox;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmMMHW : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMMHW(QWidget* parent = nullptr);
    ~frmMMHW() override;

    bars::ActiveBar* ActiveBar31 = nullptr;
    QComboBox* cboSeries = nullptr;
    QComboBox* cboGroup = nullptr;
    grid::Grid* TDBGrid1 = nullptr;

    // False when the groups file could not be read (the window is closing).
    bool Form_Load();
    void SetSeries();
    void SetGroup();
    void InsertVariable();
    void ActiveBar31_ToolClick(const QString& tool);
    void cboSeries_Click();
    void cboGroup_Click();

    // The rows the grid shows.
    const QList<MMHWRow>& Shown() const { return shown_; }

private:
    void MakeBand();
    void Show(const QList<MMHWRow>& rows);
    void Unload();
    // The bill grid's current row: its series shown while a highway-works library is open, else closed.
    void FollowBillRow(const QString& code);

    QList<MMHWRow> rows_; // the file's rows, read once
    QList<MMHWRow> shown_;
    std::shared_ptr<grid::XArrayDB> array_;
    bool loading_ = false;
};

// The mmhw command: the single window, loaded on the open description library's groups file.
void frmMMHW_Show();
