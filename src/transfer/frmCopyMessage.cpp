/*
 * Builds the copy confirmation in code and runs it modally. Instance creates the single dialog at
 * its first use; Ask then refills the lists, puts the caller's values into the edit fields, runs
 * the dialog and reads the fields back only when the OK slot has set answer_. The option boxes
 * write their global flags at the moment of the click, so a Cancel leaves those changes in force
 * while the caller's targets stay untouched.
 */
#include "transfer/frmCopyMessage.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"
#include "transfer/TransferShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so IsLoaded then answers false and
// Instance builds a new one instead of returning a dead reference.
QPointer<frmCopyMessage> instance;

// One of the five "Copy to" frames with its editable list.
QComboBox* TargetBox(QVBoxLayout* copyTo, const QString& caption, const char* name) {
    auto* frame = new QGroupBox(caption);
    auto* box = new QComboBox(frame);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Without NoInsert, pressing Return in the edit field would add the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // A twip is 1/1440 inch, so at 96 dpi 4215 twips come to 281 pixels.
    box->setMinimumWidth(vb::TwipsToPixels(4215));
    (new QVBoxLayout(frame))->addWidget(box);
    copyTo->addWidget(frame);
    return box;
}

// A check box with its text left of the box.
QCheckBox* Option(QHBoxLayout* row, const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(box);
    return box;
}

// Each row becomes one entry, Reference and Description joined by a tilde: "E1" and "Walls" give
// "E1~Walls". With no connection, or when the table does not open, the list ends after its first
// entry.
void Fill(QComboBox* box, const jet::ConnectionPtr& conData, const QString& table) {
    box->clear();
    box->addItem(kAsOriginal);
    jet::RecordsetPtr rows;
    if (!conData || OpenRecordset(rows, conData, "SELECT * from " + table + " order by Reference", true) != 0)
        return;
    for (; !rows->Eof(); rows->MoveNext())
        box->addItem(Text(rows->Value(QStringLiteral("Reference"))) + QLatin1Char('~') +
                     Text(rows->Value(QStringLiteral("Description"))));
}

} // namespace

frmCopyMessage& frmCopyMessage::Instance() {
    if (!instance) instance = new frmCopyMessage;
    return *instance;
}

bool frmCopyMessage::IsLoaded() {
    return !instance.isNull();
}

frmCopyMessage::frmCopyMessage() {
    setObjectName(QStringLiteral("frmCopyMessage"));
    setWindowTitle(QStringLiteral("Copy Items"));
    // A fixed border, no control box: the dialog ends through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    lblMessage = new QLabel;
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // A label paints no background of its own, so the white Window colour shows only with this on.
    lblMessage->setAutoFillBackground(true);
    QPalette white = lblMessage->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblMessage->setPalette(white);
    lblMessage->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(vb::TwipsToPixels(2955));
    lblMessage->setMinimumHeight(vb::TwipsToPixels(2175));
    top->addWidget(lblMessage, 0, Qt::AlignTop);

    auto* copyTo = new QGroupBox(QStringLiteral("Copy to"));
    auto* targets = new QVBoxLayout(copyTo);
    cboElement = TargetBox(targets, QStringLiteral("Element"), "cboElement");
    cboLocation = TargetBox(targets, QStringLiteral("Location"), "cboLocation");
    cboGroup = TargetBox(targets, QStringLiteral("Group"), "cboGroup");
    cboBill = TargetBox(targets, QStringLiteral("Bill"), "cboBill");
    cboPlot = TargetBox(targets, QStringLiteral("Plot"), "cboPlot");
    top->addWidget(copyTo);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    chkIncludeDims = Option(bottom, QStringLiteral("Copy Dims"), "chkIncludeDims");
    chkIncludeRates = Option(bottom, QStringLiteral("Copy Rates"), "chkIncludeRates");
    chkRogue = Option(bottom, QStringLiteral("Copy and Rogue"), "chkRogue");
    bottom->addStretch();
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    for (QPushButton* button : {cmdCancel, cmdOK}) {
        // Push buttons in a QDialog are auto-default, and Return in an edit field could press one
        // of them.
        button->setAutoDefault(false);
        button->setMinimumWidth(vb::TwipsToPixels(1335));
        bottom->addWidget(button);
    }
    // Holds the dialog at its layout's size hint: it cannot be dragged larger, and it follows the
    // message length and the hidden box by itself.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A click sends clicked but setChecked does not, so Form_Load can set the ticks without
    // running these slots.
    connect(chkIncludeDims, &QCheckBox::clicked, this, &frmCopyMessage::chkIncludeDims_Click);
    connect(chkIncludeRates, &QCheckBox::clicked, this, &frmCopyMessage::chkIncludeRates_Click);
    connect(chkRogue, &QCheckBox::clicked, this, &frmCopyMessage::chkRogue_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCopyMessage::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCopyMessage::cmdCancel_Click);
    CancelOnEscape(this, cmdCancel);
    Form_Load();
}

void frmCopyMessage::Form_Load() {
    answer_ = false;
    chkRogue->setChecked(CopyRogueSetting == 1);
    chkIncludeDims->setChecked(CopyDimsFlag == 1);
    chkIncludeRates->setChecked(CopyRatesFlag == 1);
}

void frmCopyMessage::FillLists(const jet::ConnectionPtr& conData) {
    Fill(cboElement, conData, QStringLiteral("tblElements"));
    Fill(cboLocation, conData, QStringLiteral("tblLocations"));
    Fill(cboGroup, conData, QStringLiteral("tblGroups"));
    Fill(cboBill, conData, QStringLiteral("tblBills"));
    Fill(cboPlot, conData, QStringLiteral("tblPlots"));
}

// The lists have to be filled before the texts are set, because filling clears each box. Null
// units leave "Copy Rates" visible, as "m2" does; only "" hides it, and CopyRatesFlag then stays
// as it was.
bool frmCopyMessage::Ask(const QString& message, CopyTargets& targets, const QVariant& units,
                         const jet::ConnectionPtr& conData) {
    FillLists(conData);
    cboElement->setCurrentText(targets.Element);
    cboLocation->setCurrentText(targets.Location);
    cboGroup->setCurrentText(targets.Group);
    cboBill->setCurrentText(targets.Bill);
    cboPlot->setCurrentText(targets.Plot);
    lblMessage->setText(message);
    // Hidden, the box keeps its tick.
    chkIncludeRates->setVisible(units.isNull() || !units.toString().isEmpty());
    // Cleared before each run, so a dialog that ends in any way but through OK counts as refused.
    answer_ = false;
    exec();
    if (answer_)
        targets = {cboElement->currentText(), cboLocation->currentText(), cboGroup->currentText(),
                   cboBill->currentText(), cboPlot->currentText()};
    return answer_;
}

// Centred again at each showing, since the message can change the dialog's size from one copy to
// the next.
void frmCopyMessage::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
}

void frmCopyMessage::chkIncludeDims_Click() {
    CopyDimsFlag = chkIncludeDims->isChecked() ? 1 : 0;
}

void frmCopyMessage::chkIncludeRates_Click() {
    CopyRatesFlag = chkIncludeRates->isChecked() ? 1 : 0;
}

void frmCopyMessage::chkRogue_Click() {
    CopyRogueSetting = chkRogue->isChecked() ? 1 : 0;
    SaveSetting(settings::keys::CopyRogue, QString::number(CopyRogueSetting));
}

// Ask looks at answer_ and not at the result of exec, so this assignment is what lets the copy go
// ahead.
void frmCopyMessage::cmdOK_Click() {
    answer_ = true;
    hide();
    done(QDialog::Accepted);
}

void frmCopyMessage::cmdCancel_Click() {
    answer_ = false;
    done(QDialog::Rejected);
}
