/*
 * Runs two small tool windows that act on the current bill item. ShowDialog builds the add window
 * on first use and runs Form_Load, which restores its place, subscribes to the bill's row changes
 * and shows the current row. From then on ShowItem follows the bill, and the Add button hands the
 * bill to the logic object, which reports an added row back through RowAdded. Closing undoes the
 * subscription and releases the instance. The second window converts the current item of the
 * current bill to a rogue code.
 */
#include "library/frmAddItemToLib.h"

#include "bill/BillCurrentRow.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "library/LibraryShared.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Holds the single add window. closeEvent releases it, so the next ShowDialog builds and loads a
// new one.
WindowInstance<frmAddItemToLib> g_instance;

// Measurements in this code are in twips, and each of the four values is converted separately.
QRect TwipsRect(int left, int top, int width, int height) {
    return {vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
            vb::TwipsToPixels(height)};
}

// The open bill; a registration without a window (a converted bill not opened) is none.
frmBill2* OpenBill() {
    frmBill2* bill = colbills ? colbills->Item(1) : nullptr;
    return bill && bill->Loaded() ? bill : nullptr;
}

} // namespace

frmAddItemToLib& frmAddItemToLib::ShowDialog() {
    frmAddItemToLib& form = g_instance.Get([] {
        auto* f = new frmAddItemToLib;
        // Loading happens inside the factory, so a window that is already open keeps its place,
        // its texts and its one subscription when ShowDialog is called again.
        f->Form_Load();
        return f;
    });
    form.show();
    form.raise();
    return form;
}

frmAddItemToLib* frmAddItemToLib::Current() {
    return g_instance.Current();
}

frmAddItemToLib::frmAddItemToLib() {
    setObjectName(QStringLiteral("frmAddItemToLib"));
    setWindowTitle(QStringLiteral("Add Item to Library"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    // Takes just the size of the converted rectangle; the position comes later from Form_Load.
    setFixedSize(TwipsRect(0, 0, 8640, 2250).size());
    auto* outer = new QGroupBox(QStringLiteral("Item Details"), this);
    outer->setGeometry(TwipsRect(120, 120, 8415, 2055));
    frmCode = new QGroupBox(QStringLiteral("Library Code"), outer);
    frmCode->setObjectName(QStringLiteral("frmCode"));
    frmCode->setGeometry(TwipsRect(120, 240, 2295, 735));
    txtCode = new QLineEdit(QStringLiteral("Text1"), frmCode);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setGeometry(TwipsRect(120, 240, 2055, 405));
    auto* descriptionFrame = new QGroupBox(QStringLiteral("Description"), outer);
    descriptionFrame->setGeometry(TwipsRect(2520, 240, 5775, 1095));
    txtDescription = new QLineEdit(QStringLiteral("Text2"), descriptionFrame);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setGeometry(TwipsRect(120, 240, 5535, 735));
    chkKeepParent = new QCheckBox(QStringLiteral("Keep parent code"), outer);
    chkKeepParent->setObjectName(QStringLiteral("chkKeepParent"));
    chkKeepParent->setChecked(true);
    chkKeepParent->setGeometry(TwipsRect(2760, 1440, 1695, 375));
    cmdCopy = new QPushButton(QStringLiteral("Add Item"), outer);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setGeometry(TwipsRect(4920, 1440, 1575, 375));
    cmdCopy->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Close"), outer);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(6720, 1440, 1575, 375));
    cmdCancel->setAutoDefault(false);
    CancelOnEscape(this, cmdCancel);
    connect(cmdCopy, &QPushButton::clicked, this, &frmAddItemToLib::CopyItemToLibrary);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    // Called by the copy logic with the row it added. The title changes along with the texts, so
    // the user can tell that the code now shown belongs to the library and not to the bill.
    // Capturing this is sound because logic is a member of the same window.
    logic.RowAdded = [this](const QString& code, const QString& description) {
        txtCode->setText(code);
        txtDescription->setText(description);
        frmCode->setTitle(QStringLiteral("Library Code"));
    };
}

void frmAddItemToLib::Form_Load() {
    RestoreFormPosition(this);
    // A saved place above the screen: centred, 500 twips above the middle.
    if (y() < 0)
        if (const QScreen* s = screen()) {
            const QRect area = s->geometry();
            move((area.width() - width()) / 2, (area.height() - height()) / 2 - vb::TwipsToPixels(500));
        }
    SetTopMost(this, -1);
    // Global flag telling the rest of the program that this window is open; closeEvent clears it.
    AddToLibraryOpen = true;
    // UniqueConnection keeps a repeated load from connecting twice, which would run ShowItem twice
    // for one row change.
    connect(&BillCurrentRow::Instance(), &BillCurrentRow::currentItemChanged, this,
            &frmAddItemToLib::ShowItem, Qt::UniqueConnection);
    if (frmBill2* bill = OpenBill()) {
        const jet::RecordsetPtr cData = bill->cData();
        // Before the first or after the last row there is no current record to read, so the fields
        // are left as they are.
        if (cData && cData->IsOpen() && !cData->Bof() && !cData->Eof()) {
            txtCode->setText(Text(cData->Value(QStringLiteral("Primary Code"))));
            txtDescription->setText(Text(cData->Value(QStringLiteral("Description"))));
        }
    }
}

void frmAddItemToLib::ShowItem(const QString& code, const QString& description) {
    txtCode->setText(code);
    txtDescription->setText(description);
    // Switches back the title that RowAdded changed, as the code shown is again that of the bill.
    frmCode->setTitle(QStringLiteral("Bill Code"));
}

void frmAddItemToLib::CopyItemToLibrary() {
    frmBill2* bill = OpenBill();
    if (!bill) return;
    // Read at the press, so changing the tick box between two copies takes effect at the next one.
    logic.KeepParent = chkKeepParent->isChecked();
    logic.CopyItemToLibrary(*bill);
}

void frmAddItemToLib::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The topmost state is set again whenever the window gains activation, not when it loses it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) SetTopMost(this, -1);
}

void frmAddItemToLib::closeEvent(QCloseEvent* e) {
    AddToLibraryOpen = false;
    // Cut before the window is released, so a row change in the bill can no longer write into its
    // fields.
    disconnect(&BillCurrentRow::Instance(), nullptr, this, nullptr);
    SaveFormPosition(this);
    e->accept();
    // Comes last, because the position is saved from the live window and nothing here may use it
    // afterwards.
    g_instance.Unload();
}

// ---- CESMM rogue conversion ----

frmRogueConversion::frmRogueConversion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRogueConversion"));
    setWindowTitle(QStringLiteral("CESMM Rogue Conversion"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsRect(0, 0, 4410, 2850).size());
    auto* frame = new QGroupBox(QStringLiteral("Type of Rogue Conversion"), this);
    frame->setGeometry(TwipsRect(60, 120, 4215, 2535));
    // Makes a button of the shared size inside the frame, so the three differ just in name,
    // caption and top.
    auto button = [frame](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), frame);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(TwipsRect(300, top, 3615, 495));
        b->setAutoDefault(false);
        return b;
    };
    cmdConvertRogue9 = button("cmdConvertRogue9", "Convert to Rogue 9", 480);
    cmdConvertRogue0 = button("cmdConvertRogue0", "Convert to Rogue 0", 1140);
    cmdCancel = button("cmdCancel", "Cancel", 1920);
    connect(cmdConvertRogue9, &QPushButton::clicked, this, [this] { cmdConvertRogue_Click(9); });
    connect(cmdConvertRogue0, &QPushButton::clicked, this, [this] { cmdConvertRogue_Click(0); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    CenterForm(this);
    SetTopMost(this, -1);
}

// The index is passed on as the rogue digit. The bill is looked up by the current bill path, and
// without one the click does nothing.
void frmRogueConversion::cmdConvertRogue_Click(int index) {
    frmBill2* bill = colbills ? colbills->Item(CurrentBillPath) : nullptr;
    if (!bill) return;
    if (const int rc = ConvertToRogue(bill->cData(), index); rc != 0) ShowErrBox(rc, LastErrorText);
    // Refreshed after a failed conversion too, so the grid shows what the record really holds.
    if (bill->grdBill) bill->grdBill->Refresh();
}
