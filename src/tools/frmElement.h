#pragma once
// The classification list of ClassificationColumn ("Elements", "Locations", …): the project's table of that
// column, edited in place, and the tools that write a row of it into the open bill's items (all above, all
// below, the selected ones, a double-clicked row into the current item) or make it the value of new items;
// "Copy from bill" lists the values the items carry that the table lacks. One instance, top-most, modeless;
// it closes by its Exit tool or its title-bar X, an entry typed written first. The logic is in
// Classification.h.

#include "core/HeldEdits.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"
#include "tools/Classification.h"

#include <QMainWindow>
#include <memory>

class GridNewRow;
class QGroupBox;
class QPushButton;
class frmBill2;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmElement : public QMainWindow {
    Q_OBJECT
public:
    explicit frmElement(QWidget* parent = nullptr);
    ~frmElement() override;

    bars::ActiveBar* ActiveBar21 = nullptr;
    grid::Grid* TDBGElement = nullptr;
    QGroupBox* fraItems = nullptr;
    grid::Grid* grdItems = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdCancel = nullptr;

    jet::RecordsetPtr rsList;
    bool blnListEdited = false;
    QString strAssignValue;
    std::shared_ptr<grid::XArrayDB> arrMissing;

    // The column the list was loaded for.
    QString Column() const { return column_; }
    // The list's current row's description; false when it stands on no row.
    bool CurrentDescription(QString* description) const;

    // The toolbar's tools by name.
    void ActiveBar21_ToolClick(const QString& tool);
    void SetAllAbove();
    void SetAllBelow();
    void AssignToCurrentItem();
    void SetSelected();
    void ListBillValues(const QString& column);
    void cmdCopy_Click();
    void cmdCancel_Click();
    void CloseList();
    // The list of ClassificationColumn, loaded afresh (a pending edit of the list it showed is written first;
    // refused, that list stays, with the edit).
    void Form_Load();
    // The last message the held edit said, for tests.
    QString HeldEditMessage() const { return edits_.LastMessage(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void MakeBand();
    void MakeGrids();
    // The list's held edit and a row typed in its new-row line settled as `why` asks: false when the file
    // refused it (said; kept for another try or Esc), and what was to follow does not run.
    bool SaveListEdit(grid::EditEnd why = grid::EditEnd::RowMove);
    void SetRange(ClassifyRange range, const QString& questionStart);
    void DeleteSelectedRows();
    void ShowList(bool list);
    frmBill2* Bill() const;
    bool BillOnItem() const;

    QString column_;
    GridNewRow* newRow_ = nullptr;
    HeldEdits edits_;
    QList<ClassificationRow> missing_;
};

// The classification command: the single list window for ClassificationColumn, shown top-most.
void frmElement_Show();
// The open list window; nullptr when none.
frmElement* frmElement_Instance();
