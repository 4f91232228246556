/*
 * Lists the project's classification entries for one column and writes a chosen one into the open
 * bill's items. Form_Load opens the table of ClassificationColumn into rsList and notes the column
 * in column_; the tools then take the entry from rsList's current row. Before an entry is used,
 * SaveListEdit settles what is still typed in the grid or the new-row line, and a refusal stops
 * the action. blnListEdited notes updated cells and added rows until another column is loaded or
 * the window closes, when the bill's SetupElements is run for the old column. ElementInstance
 * holds the one open window.
 */
#include "tools/frmElement.h"

#include "bill/BillCurrentRow.h"
#include "bill/BillEvents.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "calc/BillRows.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/GridNewRow.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "tools/ToolsShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// The QPointer turns null by itself when the window is deleted on close, so the next
// frmElement_Show makes a new one.
QPointer<frmElement>& ElementInstance() {
    static QPointer<frmElement> instance;
    return instance;
}

// True only where a field can be read: a null or closed recordset, an empty one and one past
// either end all give false. Callers test it before Value().
bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Bof() && !rs->Eof();
}

bool AskYesNo(const QString& question) {
    return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, kTitle) == ui::vbYes;
}

} // namespace

frmElement::frmElement(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmElement"));
    // Fixed, without minimise, maximise or close box, and not in the task bar: Exit closes it.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    MakeBand();
    MakeGrids();
    setFixedSize(520, 420);
    // The answer goes back through the two pointers during the signal. It is looked up by
    // ElementInstance(), so a window still in its constructor answers not found.
    connect(&BillCurrentRow::Instance(), &BillCurrentRow::classificationDescriptionWanted, this,
            [](QString* description, bool* found) {
                *found = ElementInstance() && ElementInstance()->CurrentDescription(description);
            });
    Form_Load();
}

frmElement::~frmElement() = default;

void frmElement::MakeBand() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* band = ActiveBar21->AddBand(QStringLiteral("Main"), QStringLiteral("Classification"),
                                            bars::BandKind::Toolbar);
    // ActiveBar21_ToolClick compares these keys, so a key changed here must be changed there too;
    // the captions are only shown.
    const struct {
        const char* key;
        const char* caption;
    } tools[] = {{"exit", "Exit"},
                 {"allabove", "All Above"},
                 {"allbelow", "All Below"},
                 {"set", "Set"},
                 {"billitems", "Copy from bill"}};
    for (const auto& t : tools)
        band->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t.key))
            ->SetCaption(QString::fromLatin1(t.caption));
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmElement::ActiveBar21_ToolClick);
}

void frmElement::MakeGrids() {
    // The list and the "Bill Items not in database" frame take turns in the same place.
    auto* stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("stack"));
    auto* listBox = new QWidget(stack);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    TDBGElement = new grid::Grid(listBox);
    TDBGElement->setObjectName(QStringLiteral("TDBGElement"));
    listLayout->addWidget(TDBGElement, 1);
    newRow_ = new GridNewRow(TDBGElement, listBox);
    listLayout->addWidget(newRow_);
    stack->addWidget(listBox);

    fraItems = new QGroupBox(QStringLiteral("Bill Items not in database"), stack);
    fraItems->setObjectName(QStringLiteral("fraItems"));
    auto* itemsLayout = new QVBoxLayout(fraItems);
    grdItems = new grid::Grid(fraItems);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->SetAllowUpdate(false);
    itemsLayout->addWidget(grdItems, 1);
    auto* buttons = new QHBoxLayout;
    cmdCopy = new QPushButton(QStringLiteral("Copy to Database"), fraItems);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), fraItems);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdCancel);
    itemsLayout->addLayout(buttons);
    stack->addWidget(fraItems);
    setCentralWidget(stack);

    connect(cmdCopy, &QPushButton::clicked, this, &frmElement::cmdCopy_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmElement::cmdCancel_Click);
    connect(TDBGElement, &grid::Grid::DblClick, this, &frmElement::AssignToCurrentItem);
    // A row typed in the list or its new-row line is held until written whole: every way out settles it.
    const auto where = [this] { return "in the " + column_ + "s"; };
    // `where` reads column_ when it is called, so a message names the list shown then: with
    // Element loaded, "in the Elements".
    edits_.Add({TDBGElement, QStringLiteral("the bill"), where});
    HeldEdits::Grid line{newRow_->Line(), QStringLiteral("the bill"),
                         [where] { return "as a new entry " + where(); }};
    line.write = [this](int* number, QString* text) {
        if (newRow_->Commit(false) == 0) return true;
        *number = newRow_->LastError().number;
        *text = newRow_->LastError().description;
        return false;
    };
    line.heldBesides = [this] { return newRow_->HasValues(); };
    line.drop = [this] { newRow_->Clear(); };
    edits_.Add(std::move(line));
    newRow_->SetFinish([this] { return edits_.WriteNow(newRow_->Line()); });
    connect(TDBGElement, &grid::Grid::AfterColUpdate, this, [this](int) { blnListEdited = true; });
    connect(newRow_, &GridNewRow::RowAdded, this, [this] { blnListEdited = true; });
    connect(TDBGElement, &grid::Grid::DragCell, this, [this](grid::Bookmark row, int) {
        // What is dropped on the bill is the entry as the file holds it: a held one is written first.
        if (!SaveListEdit()) return;
        TDBGElement->SetBookmark(row);
        TDBGElement->Drag();
    });
    connect(TDBGElement, &grid::Grid::DragOver, this, [this](const QString&, const QPoint& pos, int state) {
        // One row is placed per drag: DragRowPlaced blocks later events until a MouseUp or
        // MouseMove of the grid clears it. Over no row (below 0) it stays unset, so the next event
        // tries again.
        if (state == 1 || DragRowPlaced) return;
        const int row = TDBGElement->RowContaining(pos.y());
        if (row < 0) return;
        TDBGElement->SetBookmark(TDBGElement->RowBookmark(row));
        DragRowPlaced = true;
    });
    connect(TDBGElement, &grid::Grid::MouseUp, this, [] { DragRowPlaced = false; });
    connect(TDBGElement, &grid::Grid::MouseMove, this, [] { DragRowPlaced = false; });
    connect(TDBGElement, &grid::Grid::KeyDown, this, [this](int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Delete || TDBGElement->SelBookmarks().isEmpty()) return;
        // The key is cleared for the grid, as the selected rows are deleted here; with none
        // selected, Delete is left to the grid.
        key = 0;
        DeleteSelectedRows();
    });
}

void frmElement::Form_Load() {
    if (!SaveListEdit(grid::EditEnd::OpenOther)) {
        // The list shown stays, and so the column its tools and a drop on the bill write into.
        ClassificationColumn = column_;
        return;
    }
    // column_ still names the list being left, so this must run before it is overwritten: going
    // from Element to Location sets up Element. On the first load column_ is empty and there is
    // nothing to set up.
    if (blnListEdited && !column_.isEmpty())
        if (frmBill2* bill = Bill()) bill->SetupElements(ClassificationTable(column_), column_);
    blnListEdited = false;
    column_ = ClassificationColumn;
    setWindowTitle(column_ + "s");
    CenterForm(this);
    SetTopMost(this, -1);
    ApplyGridStyle(TDBGElement);
    ApplyGridStyle(grdItems);
    TDBGElement->SetRecordSelectors(true);
    const BillContext* bill = CurrentBill();
    // With no open bill rsList stays null and the result is 0, so the grid gets an empty source
    // and no error is shown.
    rsList.reset();
    // Without an open bill there is no table to list.
    LastDbResult = bill ? OpenRecordset(rsList, bill->conData(), ClassificationListSql(column_), false) : 0;
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Load"), QStringLiteral("frmElement"),
                    "Initialising for " + column_);
        rsList.reset();
    }
    TDBGElement->SetDataSource(rsList);
    // Each column is tested, since a grid without a source may have none. The new-row line is
    // synchronised after the hiding and the widths, to take them over.
    if (grid::Column* id = TDBGElement->Columns(QStringLiteral("ItemID"))) id->SetVisible(false);
    if (grid::Column* ref = TDBGElement->Columns(QStringLiteral("Reference"))) ref->SetWidth(1500);
    if (grid::Column* desc = TDBGElement->Columns(QStringLiteral("Description"))) desc->SetWidth(5200);
    newRow_->SyncColumns();
    ShowList(true);
}

bool frmElement::CurrentDescription(QString* description) const {
    if (!OnRow(rsList)) return false;
    *description = rsList->Value(QStringLiteral("Description")).toString();
    return true;
}

frmBill2* frmElement::Bill() const {
    return dynamic_cast<frmBill2*>(CurrentBill());
}

bool frmElement::BillOnItem() const {
    const BillContext* bill = CurrentBill();
    return bill && OnRow(bill->cData());
}

void frmElement::ActiveBar21_ToolClick(const QString& tool) {
    if (tool == QLatin1String("allabove"))
        SetAllAbove();
    else if (tool == QLatin1String("allbelow"))
        SetAllBelow();
    else if (tool == QLatin1String("billitems"))
        ListBillValues(ClassificationColumn);
    else if (tool == QLatin1String("set"))
        SetSelected();
    else if (tool == QLatin1String("exit"))
        CloseList();
}

bool frmElement::SaveListEdit(grid::EditEnd why) {
    return edits_.Settle(why);
}

void frmElement::SetAllAbove() {
    SetRange(ClassifyRange::Above, QStringLiteral("Set all above to "));
}

void frmElement::SetAllBelow() {
    SetRange(ClassifyRange::Below, QStringLiteral("Set all below to "));
}

void frmElement::SetRange(ClassifyRange range, const QString& questionStart) {
    // The items take the entry as the file holds it: a held one is written first, or nothing is set.
    if (!SaveListEdit()) return;
    // Each question is asked with the list out of the top-most band, so that it shows above it.
    SetTopMost(this, -2);
    BillContext* bill = CurrentBill();
    if (!bill || !BillOnItem()) {
        ui::MsgBox(QStringLiteral("Select an item first"), ui::vbExclamation, kTitle);
    } else {
        // With the list on no row, strAssignValue keeps its earlier value and the question shows
        // that one.
        if (OnRow(rsList))
            strAssignValue =
                ClassificationTrimmedForm(rsList->Value(QStringLiteral("Reference")),
                                          rsList->Value(QStringLiteral("Description")), strAssignValue);
        if (AskYesNo(questionStart + strAssignValue)) {
            SetTopMost(this, -1);
            const int rc = ClassifyRangeOfItems(*bill, ClassificationColumn, strAssignValue, range);
            bill->RefreshGrid();
            if (rc != 0) ShowErrBox(rc, LastErrorText);
        }
    }
    SetTopMost(this, -1);
}

// The bill's recordset and the list's must both stand on a row: the first lack is said, the second
// ends quietly. Each return after the window is lowered leaves it top-most again.
void frmElement::AssignToCurrentItem() {
    if (!SaveListEdit()) return;
    SetTopMost(this, -2);
    BillContext* bill = CurrentBill();
    if (!bill || !BillOnItem()) {
        ui::MsgBox(QStringLiteral("Select an item first"), ui::vbExclamation, kTitle);
        SetTopMost(this, -1);
        return;
    }
    SetTopMost(this, -1);
    if (!OnRow(rsList)) return;
    // The full form of the entry is written here and in SetSelected, while SetRange writes the
    // trimmed form.
    const QString value = ClassificationFullForm(rsList->Value(QStringLiteral("Reference")),
                                                 rsList->Value(QStringLiteral("Description")));
    if (const int rc = SetClassificationValue(bill->cData(), {}, ClassificationColumn, value))
        ShowErrBox(rc, LastErrorText);
    bill->RefreshGrid();
}

// Does two things: writes the entry into the bill's selected items after a Yes, and makes it the
// value for new items in either case, also after a No or with nothing selected.
void frmElement::SetSelected() {
    if (!SaveListEdit()) return;
    SetTopMost(this, -2);
    if (!OnRow(rsList)) {
        SetTopMost(this, -1);
        return;
    }
    const QString value = ClassificationFullForm(rsList->Value(QStringLiteral("Reference")),
                                                 rsList->Value(QStringLiteral("Description")));
    BillContext* bill = CurrentBill();
    const QList<qint64> selected = bill ? bill->Rows().SelectedRows() : QList<qint64>();
    if (!selected.isEmpty() && AskYesNo(QStringLiteral("Do you want to set all selected?"))) {
        const int rc = ClassifySelectedItems(*bill, selected, ClassificationColumn, value);
        bill->RefreshGrid();
        if (rc != 0) ShowErrBox(rc, LastErrorText);
    }
    if (QString* newItems = NewItemValueOf(ClassificationColumn)) *newItems = value;
    ui::MsgBox(ClassificationColumn + " set to " + rsList->Value(QStringLiteral("Description")).toString(),
               ui::vbOKOnly, kTitle);
    SetTopMost(this, -1);
}

// missing_ holds the rows found and arrMissing a copy for the grid; cmdCopy_Click later copies
// missing_, so the two must be filled together. On a failure the view stays as it is.
void frmElement::ListBillValues(const QString& column) {
    const BillContext* bill = CurrentBill();
    const int rc = MissingClassifications(bill ? bill->conData() : nullptr, column, rsList, &missing_);
    if (rc != 0) {
        ShowErrBox(rc, LastErrorText);
        return;
    }
    // The bounds are inclusive: three missing values give rows 0 to 2, and columns 0 to 1 are
    // Reference and Description. With none the upper bound is -1 and the loop fills nothing.
    arrMissing = std::make_shared<grid::XArrayDB>(0, int(missing_.size()) - 1, 0, 1);
    for (int r = 0; r < missing_.size(); ++r) {
        arrMissing->SetValue(r, 0, missing_[r].reference);
        arrMissing->SetValue(r, 1, missing_[r].description);
    }
    grdItems->SetArray(arrMissing);
    const QStringList captions = {QStringLiteral("Reference"), QStringLiteral("Description")};
    const double widths[] = {1500, 5000};
    for (int c = 0; c < grdItems->ColumnCount() && c < captions.size(); ++c) {
        grdItems->Columns(c)->SetCaption(captions[c]);
        grdItems->Columns(c)->SetWidth(widths[c]);
    }
    ShowList(false);
}

// Copies what the last ListBillValues found. After a failure the list is still rebound, shown and
// marked as edited, since some rows may have been added before it.
void frmElement::cmdCopy_Click() {
    if (const int rc = CopyClassifications(rsList, missing_)) ShowErrBox(rc, LastErrorText);
    TDBGElement->ReBind();
    ShowList(true);
    blnListEdited = true;
}

void frmElement::cmdCancel_Click() {
    ShowList(true);
}

void frmElement::CloseList() {
    close();
}

void frmElement::closeEvent(QCloseEvent* e) {
    // Exit and the title-bar X alike: the entry typed is written whole; refused, the list stays open with it.
    if (!SaveListEdit(grid::EditEnd::Close)) {
        e->ignore();
        return;
    }
    // The flag is cleared before SetupElements runs, so a second close event does not run it
    // again. column_ is used because ClassificationColumn may already name another list.
    if (std::exchange(blnListEdited, false))
        if (frmBill2* bill = Bill()) bill->SetupElements(ClassificationTable(column_), column_);
    QMainWindow::closeEvent(e);
}

void frmElement::DeleteSelectedRows() {
    if (!rsList || !rsList->IsOpen()) return;
    const QList<grid::Bookmark> rows = TDBGElement->SelBookmarks();
    // An edit still held is dropped, not written, before its row may go. The bookmarks were copied
    // above, ahead of the clearing of the selection.
    TDBGElement->SetDataChanged(false);
    TDBGElement->ClearSelBookmarks();
    for (grid::Bookmark b : rows) {
        // A bookmark that can no longer be reached is skipped. The first refused delete stops the
        // loop: with four rows selected and the third refused, two are gone and the fourth is not
        // tried.
        if (!rsList->SetBookmark(b)) continue;
        if (rsList->Delete() != 0) {
            ui::MsgBox(rsList->LastError().description, ui::vbExclamation, kTitle);
            break;
        }
    }
    TDBGElement->Refresh();
}

// Index 0 is the list and 1 the frame, in the order MakeGrids added them; the cast relies on the
// stack being the central widget.
void frmElement::ShowList(bool list) {
    auto* stack = static_cast<QStackedWidget*>(centralWidget());
    stack->setCurrentIndex(list ? 0 : 1);
}

// ClassificationColumn must be set before the call: a new window reads it in its constructor, an
// open one in Form_Load here. The window is raised even when that load was refused.
void frmElement_Show() {
    QPointer<frmElement>& instance = ElementInstance();
    if (instance) {
        // Another classification command while the list is open: its pending edit is kept and the list of
        // the new column is loaded.
        instance->Form_Load();
    } else {
        instance = new frmElement(QApplication::activeWindow());
        instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    instance->show();
    instance->raise();
}

frmElement* frmElement_Instance() {
    return ElementInstance();
}
