/*
 * Collects a code, a quantity and a classification from the user and passes them to
 * PressInsertCode with the current bill and its lower grid. The window also serves as the dialog
 * provider of that call, which can hide it, show it again and ask for rogue details or a
 * replacement text through it. One instance lives in a WindowInstance holder: frmCodeInsert_Show
 * creates or reuses it and frmCodeInsert_Unload releases it. Controls must be built before
 * Form_Load fills them.
 */
#include "library/frmCodeInsert.h"

#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "library/CodeInsert.h"
#include "library/frmReplace.h"
#include "library/frmRogueDetails.h"
#include "transfer/LowerGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A static inside a function is built at the first call, so the holder does not depend on the
// start-up order of other globals.
WindowInstance<frmCodeInsert>& Instance() {
    static WindowInstance<frmCodeInsert> instance;
    return instance;
}

// Builds one framed, editable box in the given grid column. Being editable, it accepts a value
// that is missing from the list.
QComboBox* ClassificationBox(QGridLayout* grid, int column, const QString& caption, const QString& name,
                             QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* inner = new QVBoxLayout(frame);
    auto* box = new QComboBox(frame);
    box->setObjectName(name);
    box->setEditable(true);
    box->setEditText(QStringLiteral("Combo1"));
    box->setMinimumWidth(160);
    inner->addWidget(box);
    grid->addWidget(frame, 0, column);
    return box;
}

} // namespace

frmCodeInsert::frmCodeInsert(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCodeInsert"));
    setWindowTitle(QStringLiteral("Automatic Code insertion"));
    // A fixed border without minimise, maximise or close box; it stays above the other windows.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // The holder decides when the window ends. If closing also deleted it, the window would have
    // two owners.
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    Form_Load();
}

void frmCodeInsert::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(
        QStringLiteral(
            "Insert the code that you want and press the Insert code button. Press Close when finished."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* entries = new QHBoxLayout;
    auto* codeFrame = new QGroupBox(QStringLiteral("Code to insert"), this);
    txtCode = new QLineEdit(codeFrame);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    (new QVBoxLayout(codeFrame))->addWidget(txtCode);
    entries->addWidget(codeFrame, 2);
    auto* qtyFrame = new QGroupBox(QStringLiteral("Quantity"), this);
    txtQty = new QLineEdit(QStringLiteral("1"), qtyFrame);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    txtQty->setAlignment(Qt::AlignRight);
    (new QVBoxLayout(qtyFrame))->addWidget(txtQty);
    entries->addWidget(qtyFrame, 1);
    layout->addLayout(entries);

    auto* copyTo = new QGroupBox(QStringLiteral("Copy to"), this);
    auto* grid = new QGridLayout(copyTo);
    cboElement = ClassificationBox(grid, 0, QStringLiteral("Element"), QStringLiteral("cboElement"), copyTo);
    cboLocation =
        ClassificationBox(grid, 1, QStringLiteral("Location"), QStringLiteral("cboLocation"), copyTo);
    cboGroup = ClassificationBox(grid, 2, QStringLiteral("Group"), QStringLiteral("cboGroup"), copyTo);
    layout->addWidget(copyTo);

    // Never shown to the user; EnterRogue stores the use-code of the last completed rogue dialog
    // here.
    txtUseCode = new QLineEdit(QStringLiteral("not visible"), this);
    txtUseCode->setObjectName(QStringLiteral("txtUseCode"));
    txtUseCode->hide();
    fraOptions = new QGroupBox(QStringLiteral("Insert Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    optPrimary = new QRadioButton(QStringLiteral("Primary Code"), fraOptions);
    optPrimary->setObjectName(QStringLiteral("optPrimary"));
    optPrimary->setChecked(true);
    optSecondary = new QRadioButton(QStringLiteral("Secondary Code"), fraOptions);
    optSecondary->setObjectName(QStringLiteral("optSecondary"));
    // Hiding the group hides both radio buttons with it; Primary Code stays the checked one.
    fraOptions->hide();

    auto* buttons = new QHBoxLayout;
    cmdInsertCode = new QPushButton(QStringLiteral("Insert Code"), this);
    cmdInsertCode->setObjectName(QStringLiteral("cmdInsertCode"));
    cmdInsertCode->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdInsertCode);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    // Ties the window's size to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdInsertCode, &QPushButton::clicked, this, &frmCodeInsert::cmdInsertCode_Click);
    // Enter in the code field needs its own connection: Qt acts on a default button for Enter in a
    // QDialog, and this window is a plain QWidget.
    connect(txtCode, &QLineEdit::returnPressed, this, &frmCodeInsert::cmdInsertCode_Click);
    // Closes through the holder, so that CodeInsertWindow no longer reports the window afterwards.
    connect(cmdClose, &QPushButton::clicked, this, [] { frmCodeInsert_Unload(); });
}

void frmCodeInsert::Form_Load() {
    BillContext* bill = CurrentBill();
    // Without an open bill the connection is null and is passed on as such.
    const jet::ConnectionPtr con = bill ? bill->conData() : nullptr;
    const std::pair<QComboBox*, const char*> boxes[] = {
        {cboElement, "tblElements"}, {cboLocation, "tblLocations"}, {cboGroup, "tblGroups"}};
    // Fills the three boxes in the same way, each from its own table, and selects the first
    // choice, which also replaces the text set when the box was built.
    for (const auto& [box, table] : boxes) {
        box->clear();
        box->addItems(ClassificationChoices(con, QString::fromLatin1(table)));
        box->setCurrentIndex(0);
    }
    // Runs after the lists are filled, because filling them would overwrite these texts. The
    // current item's own classification then wins over the first choices; without a current item
    // those stay.
    if (const std::optional<CodeInsertEntry> item =
            CurrentItemClassification(bill ? bill->cData() : nullptr)) {
        cboElement->setEditText(item->element);
        cboLocation->setEditText(item->location);
        cboGroup->setEditText(item->group);
    }
    // The size must be final before centring, or the window would be centred by its old
    // measurements.
    adjustSize();
    CenterForm(this);
}

void frmCodeInsert::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Each time the window becomes active the cursor returns to the code field, so the next code
    // can be typed at once.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmCodeInsert::Form_Activate() {
    txtCode->setFocus();
}

void frmCodeInsert::cmdInsertCode_Click() {
    // Texts are taken as typed; nothing is checked or converted here, not even the quantity.
    CodeInsertEntry entry;
    entry.code = txtCode->text();
    entry.quantity = txtQty->text();
    entry.element = cboElement->currentText();
    entry.location = cboLocation->currentText();
    entry.group = cboGroup->currentText();
    BillContext* bill = CurrentBill();
    auto* window = dynamic_cast<frmBill2*>(bill);
    // Both casts may give null, when the bill is not a frmBill2 or its lower grid is of another
    // kind. The call below is made even so, and receives null pointers in their place.
    LowerGrid* lower = window ? dynamic_cast<LowerGrid*>(window->LowerGrid()) : nullptr;
    PressInsertCode(bill, lower, entry, *this);
}

// Asks for the details of a rogue code, with both code fields starting as that code. An empty
// result means the dialog ended without details, and txtUseCode then keeps its earlier value.
std::optional<RogueDetails> frmCodeInsert::EnterRogue(const QString& code, bool showUnits) {
    frmRogueDetails dialog(this);
    dialog.txtCode->setText(code);
    dialog.txtUseCode->setText(code);
    dialog.frmUnits->setVisible(showUnits);
    // Blocks until the dialog closes; the answer is read from the dialog object, which is still
    // alive on the stack.
    dialog.exec();
    if (dialog.Details()) txtUseCode->setText(dialog.Details()->useCode);
    return dialog.Details();
}

// Shows the description and waits for the user. An empty optional means no replacement was given,
// which is not the same as an empty text.
std::optional<QString> frmCodeInsert::ReplaceStar(const QString& description) {
    frmReplace dialog(description, this);
    dialog.exec();
    return dialog.Replacement();
}

void frmCodeInsert::ShowCodeInsert() {
    show();
    // Set again after showing, since the walk may have hidden the window in between.
    SetTopMost(this, -1);
}

void frmCodeInsert_Show() {
    // An existing window is reused with what the user typed in it, as its constructor and
    // Form_Load do not run again.
    frmCodeInsert& form = Instance().Get([] { return new frmCodeInsert; });
    form.show();
    SetTopMost(&form, -1);
    form.raise();
    form.activateWindow();
}

frmCodeInsert* CodeInsertWindow() {
    return Instance().Current();
}

void frmCodeInsert_Unload() {
    Instance().Unload();
}
