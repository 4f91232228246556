/*
 * Lists the project's side casts and puts the picked ones into a chosen column of the dimension
 * sheet. The constructor builds the controls, and Form_Activate then reads the list into list_,
 * which feeds the grid and is read again by cmdAndOn_Click. That command gathers the picked ids in
 * order and hands them to AndOnSidecast with the column and the link choice. Closing the window
 * clears loaded_, so the next activation reads a fresh list.
 */
#include "measure/frmAndOnSidecast.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The sheet is held by reference and must outlive this window. Column visibility comes as a
// function, not as fixed values, because the window is modeless and can ask again through
// EnableRadioButtons when the sheet shows another item.
frmAndOnSidecast::frmAndOnSidecast(DimensionSheet& sheet, std::function<bool(const QString&)> columnShown,
                                   QWidget* parent)
    : QDialog(parent), sheet_(sheet), columnShown_(std::move(columnShown)) {
    setObjectName(QStringLiteral("frmAndOnSidecast"));
    setWindowTitle(QStringLiteral("And-on Sidecast"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    TDBGCalcNames = new grid::Grid(this);
    TDBGCalcNames->setObjectName(QStringLiteral("TDBGCalcNames"));
    TDBGCalcNames->InsertColumn(0, QStringLiteral("Description"))
        ->SetDataField(QStringLiteral("Description"));
    TDBGCalcNames->InsertColumn(1, QStringLiteral("Value"))->SetDataField(QStringLiteral("Value"));
    TDBGCalcNames->HoldFields();
    TDBGCalcNames->SetAllowUpdate(false);
    TDBGCalcNames->SetRecordSelectors(true);
    ApplyGridStyle(TDBGCalcNames);
    grid::Style current;
    current.foreColor = Qt::black;
    current.backColor = QColor(255, 255, 0);
    TDBGCalcNames->AddCellStyle(grid::kCurrentCell, current);
    auto* frame = new QGroupBox(QStringLiteral("And on to column"), this);
    auto* options = new QHBoxLayout(frame);
    const char* const captions[] = {"Times In", "A", "B", "C"};
    for (int i = 0; i < 4; ++i) {
        optColumn[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        optColumn[i]->setObjectName(QStringLiteral("optColumn(%1)").arg(i));
        options->addWidget(optColumn[i]);
    }
    // A is a choice that can stand as the default, since EnableRadioButtons only ever disables B
    // and C.
    optColumn[1]->setChecked(true);
    chkLink = new QCheckBox(QStringLiteral("Link "), this);
    chkLink->setChecked(true);
    cmdAndOn = new QPushButton(QStringLiteral("And On"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLink);
    buttons->addStretch();
    buttons->addWidget(cmdAndOn);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGCalcNames, 1);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(cmdAndOn, &QPushButton::clicked, this, &frmAndOnSidecast::cmdAndOn_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the option buttons, so it comes after they are made.
    EnableRadioButtons();
    CenterForm(this);
}

frmAndOnSidecast::~frmAndOnSidecast() = default;

bool frmAndOnSidecast::Form_Activate() {
    // Activation can happen many times while the window is open; the list is read only the first
    // time. After a failure loaded_ is still false, so the next activation tries again.
    if (loaded_) return true;
    BillContext* bill = CurrentBill();
    if (!bill) return false;
    const QString sql = QStringLiteral("SELECT * FROM tblWasteNames ORDER BY Description");
    LastDbResult = OpenRecordset(list_, bill->conData(), sql, true);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form_Activate"),
                    QStringLiteral("frmAndOnSidecast"), QStringLiteral("Recordset failed ") + sql);
        return false;
    }
    // An empty table is not an error of the read, so it gets its own message, but the caller
    // receives the same false.
    if (list_->RecordCount() == 0) {
        ui::MsgBox(QStringLiteral("No Sidecast calculations have been set"), ui::vbExclamation);
        return false;
    }
    TDBGCalcNames->SetDataSource(list_);
    // The column is looked up by name, which can yield null, hence the test.
    if (grid::Column* v = TDBGCalcNames->Columns(QStringLiteral("Value"))) v->SetAlignment(grid::AlignRight);
    loaded_ = true;
    return true;
}

void frmAndOnSidecast::EnableRadioButtons() {
    // Without a columnShown_ function both B and C are disabled.
    optColumn[3]->setEnabled(columnShown_ && columnShown_(QStringLiteral("C")));
    optColumn[2]->setEnabled(columnShown_ && columnShown_(QStringLiteral("B")));
}

void frmAndOnSidecast::cmdAndOn_Click() {
    BillContext* bill = CurrentBill();
    // No list is there to read until Form_Activate has succeeded.
    if (!bill || !list_ || !list_->IsOpen()) return;
    // The side casts in the order they were selected; with fewer than two, the list's current one.
    QList<qint32> ids;
    const QList<grid::Bookmark> selected = TDBGCalcNames->SelBookmarks();
    // The clone is moved from bookmark to bookmark, so the current row in the visible list stays
    // where it is. Bookmarks of a recordset also hold in its clone.
    jet::RecordsetPtr walk = list_->Clone();
    if (selected.size() >= 2) {
        // The ids keep the order of the selection: picking the third row and then the first gives
        // the third row's id first. A bookmark that cannot be reached is passed over.
        for (const grid::Bookmark b : selected)
            if (walk->SetBookmark(b)) ids << walk->Value(QStringLiteral("ItemID")).toInt();
    } else if (!list_->Eof() && !list_->Bof()) {
        // A single selected row counts as no selection, and the row the cursor is on is used. With
        // the cursor on no row, ids stays empty.
        ids << list_->Value(QStringLiteral("ItemID")).toInt();
    }
    AndOnSidecast andOn(sheet_, bill->conData());
    // The button's index is the column number passed on, so with B checked andOn.column becomes 2.
    for (int i = 0; i < 4; ++i)
        if (optColumn[i]->isChecked()) andOn.column = i; // the grid's columns Times In, A, B and C
    andOn.link = chkLink->isChecked();
    andOn.Run(ids);
}

void frmAndOnSidecast::done(int r) {
    // The window object may be shown again after closing; clearing the flag makes Form_Activate
    // read side casts added or changed in between.
    loaded_ = false;
    QDialog::done(r);
}
