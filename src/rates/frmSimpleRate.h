#pragma once
// The "Simple Rate" window: the lines of one bill item, each a description and an amount, their sum in the
// status bar, and the sum written to the item as its net rate when the window closes. The lines and the
// write-back are SimpleRate's; the window shows them and passes its events on. No command opens it.

#include "platform/ui/UnloadingWindow.h"
#include "rates/SimpleRate.h"

#include <QMainWindow>

class BillContext;
class QLabel;
class QStatusBar;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmSimpleRate : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    // Loads the window on the bill's current item (not shown). When the item's lines cannot be read the
    // failure is reported and Opened() is false: the caller closes the window.
    explicit frmSimpleRate(BillContext& bill, QWidget* parent = nullptr);
    ~frmSimpleRate() override;

    bool Opened() const { return opened_; }
    // The text of the status bar's first panel.
    QString PanelText() const;

    // Events, also called by tests.
    void Form_Activate();
    void ActiveBar31_ToolClick(const QString& key);
    void TDBGrid1_KeyDown(int& key, Qt::KeyboardModifiers shift);

    SimpleRate rate;
    bars::ActiveBar* ActiveBar31 = nullptr;
    grid::Grid* TDBGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void changeEvent(QEvent* e) override;

private:
    void Form_Load(BillContext& bill);
    bool QueryUnload() override;
    void Form_Unload() override;
    void MakeBand();
    void MakeGrid();
    void AddSimpleRate();
    void RefreshTotal();
    void SetGridFocus();
    void TDBGrid1_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);

    QLabel* panel1_ = nullptr;
    bool opened_ = false;
};
