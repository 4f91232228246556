/*
 * Builds a two-page window for finding and replacing, and passes each command to the session_ it
 * owns, with the texts and options of its page. The constructor builds both pages before Connect
 * wires them, since Connect dereferences controls of either. Find and replace commands go through
 * Run, whose busy_ flag closeEvent reads too, so a command under way can be neither repeated nor
 * cut off by closing. The grid choice and the whole-word setting live in session_ and are shared
 * by the pages; match mode, search column and text are read from the page at each command.
 */
#include "tools/frmFind.h"

#include "core/FormHelpers.h"
#include "tools/ToolWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

namespace {

QLineEdit* FramedText(QGridLayout* grid, int row, const QString& caption, const QString& name,
                      QWidget* page) {
    auto* frame = new QGroupBox(caption, page);
    auto* box = new QLineEdit(frame);
    box->setObjectName(name);
    box->setMinimumWidth(260);
    (new QVBoxLayout(frame))->addWidget(box);
    grid->addWidget(frame, row, 0, 1, 2);
    return box;
}

QComboBox* MatchList(const QString& name, QWidget* page, QGridLayout* grid, int row) {
    auto* frame = new QGroupBox(QStringLiteral("Match"), page);
    auto* box = new QComboBox(frame);
    box->setObjectName(name);
    box->addItems(MatchModes());
    box->setCurrentIndex(0);
    (new QVBoxLayout(frame))->addWidget(box);
    grid->addWidget(frame, row, 0, 1, 2);
    return box;
}

// A frame of two options, the first chosen.
std::pair<QRadioButton*, QRadioButton*> OptionPair(const QString& caption, const QString& first,
                                                   const QString& firstName, const QString& second,
                                                   const QString& secondName, QWidget* page) {
    // Radio buttons exclude each other within one parent, so each pair needs a frame of its own.
    // With the page as common parent, choosing Upper would clear Description.
    auto* frame = new QGroupBox(caption, page);
    auto* layout = new QVBoxLayout(frame);
    auto* a = new QRadioButton(first, frame);
    a->setObjectName(firstName);
    a->setChecked(true);
    auto* b = new QRadioButton(second, frame);
    b->setObjectName(secondName);
    layout->addWidget(a);
    layout->addWidget(b);
    return {a, b};
}

// Looking at one button is enough, because its partner in the same frame is checked whenever it is
// not. The square brackets are part of the returned column name.
QString LookFor(const QRadioButton* description) {
    return description->isChecked() ? QStringLiteral("Description") : QStringLiteral("[Primary Code]");
}

} // namespace

frmFind::frmFind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    // A fixed tool window: no minimise or maximise button, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The order of the two addTab calls fixes the page numbers: closeEvent takes index 1 to be the
    // Replace page.
    SSTab1->addTab(BuildFindPage(), QStringLiteral("Find"));
    SSTab1->addTab(BuildReplacePage(), QStringLiteral("Replace"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Connect();
}

QWidget* frmFind::BuildFindPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    txtFind = FramedText(grid, 0, QStringLiteral("Find What"), QStringLiteral("txtFind"), page);
    cboMatch = MatchList(QStringLiteral("cboMatch"), page, grid, 1);
    std::tie(optDescription, optkPrimaryCode) = OptionPair(
        QStringLiteral("Look for"), QStringLiteral("Description"), QStringLiteral("optDescription"),
        QStringLiteral("Primary Code"), QStringLiteral("optkPrimaryCode"), page);
    // OptionPair hands back the buttons alone; their parent is the frame that has to go into the
    // grid.
    grid->addWidget(optDescription->parentWidget(), 2, 0);
    std::tie(optUpper, optLower) =
        OptionPair(QStringLiteral("Look in Grid"), QStringLiteral("Upper"), QStringLiteral("optUpper"),
                   QStringLiteral("Lower"), QStringLiteral("optLower"), page);
    grid->addWidget(optUpper->parentWidget(), 2, 1);
    chkWholeWord1 = new QCheckBox(QStringLiteral("Find Whole Word Only"), page);
    chkWholeWord1->setObjectName(QStringLiteral("chkWholeWord1"));
    grid->addWidget(chkWholeWord1, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    cmdFind = Button(QString::fromLatin1(kCaptionFind), QStringLiteral("cmdFind"), page);
    cmdCancel = Button(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), page);
    buttons->addStretch();
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    return page;
}

QWidget* frmFind::BuildReplacePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    txtFind2 = FramedText(grid, 0, QStringLiteral("Find What"), QStringLiteral("txtFind2"), page);
    txtReplace = FramedText(grid, 1, QStringLiteral("Replace with"), QStringLiteral("txtReplace"), page);
    cboMatch2 = MatchList(QStringLiteral("cboMatch2"), page, grid, 2);
    std::tie(optDescription2, optPrimaryCode2) = OptionPair(
        QStringLiteral("Look for"), QStringLiteral("Description"), QStringLiteral("optDescription2"),
        QStringLiteral("Primary Code"), QStringLiteral("optPrimaryCode2"), page);
    grid->addWidget(optDescription2->parentWidget(), 3, 0);
    std::tie(optUpper2, optLower2) =
        OptionPair(QStringLiteral("Look in Grid"), QStringLiteral("Upper"), QStringLiteral("optUpper2"),
                   QStringLiteral("Lower"), QStringLiteral("optLower2"), page);
    // Hidden, it leaves Upper as the one choice on this page; ShowUpper keeps optUpper2 checked
    // whichever value it stores.
    optLower2->setVisible(false);
    grid->addWidget(optUpper2->parentWidget(), 3, 1);
    chkWholeWord0 = new QCheckBox(QStringLiteral("Find Whole Word Only"), page);
    chkWholeWord0->setObjectName(QStringLiteral("chkWholeWord0"));
    grid->addWidget(chkWholeWord0, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    cmdFind2 = Button(QStringLiteral("&Find"), QStringLiteral("cmdFind2"), page);
    cmdReplace = Button(QStringLiteral("&Replace"), QStringLiteral("cmdReplace"), page);
    cmdReplaceAll = Button(QStringLiteral("Replace &All"), QStringLiteral("cmdReplaceAll"), page);
    cmdCancel2 = Button(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel2"), page);
    buttons->addStretch();
    for (QPushButton* b : {cmdFind2, cmdReplace, cmdReplaceAll, cmdCancel2})
        buttons->addWidget(b);
    grid->addLayout(buttons, 5, 0, 1, 2);
    return page;
}

void frmFind::Connect() {
    // The session reports back through these callbacks. They capture this, so they must not be
    // handed to anything that outlives the window.
    session_.CaptionChanged = [this](const QString& caption) { cmdFind->setText(caption); };
    // -1 keeps the window above the others, -2 takes that away again.
    session_.SetTopMost = [this](bool on) { SetTopMost(this, on ? -1 : -2); };
    connect(cmdFind, &QPushButton::clicked, this,
            [this] { Run([this] { session_.FindClick(FindInputs()); }); });
    // Enter in the text box gives the same command as the button. Both pass through Run, so a
    // second Enter cannot start a search inside the first.
    connect(txtFind, &QLineEdit::returnPressed, this,
            [this] { Run([this] { session_.FindClick(FindInputs()); }); });
    connect(txtFind, &QLineEdit::textChanged, this, [this] { session_.TextChanged(); });
    // clicked follows a user's click and not setChecked, so the setChecked calls in ShowUpper and
    // WholeWordClicked do not come back through these connections.
    connect(optUpper, &QRadioButton::clicked, this, [this] { ShowUpper(true); });
    connect(optUpper2, &QRadioButton::clicked, this, [this] { ShowUpper(true); });
    connect(optLower, &QRadioButton::clicked, this, [this] { ShowUpper(false); });
    connect(chkWholeWord0, &QCheckBox::clicked, this, &frmFind::WholeWordClicked);
    connect(chkWholeWord1, &QCheckBox::clicked, this, &frmFind::WholeWordClicked);
    connect(cmdFind2, &QPushButton::clicked, this,
            [this] { Run([this] { session_.Find2Click(ReplaceInputs()); }); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] {
        Run([this] {
            session_.ReplaceClick(ReplaceInputs(), txtReplace->text());
            // A replace leaves the shared setting at Upper, so the Find page shows Upper
            // afterwards even if Lower was chosen there before.
            ShowUpper(true);
        });
    });
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] {
        Run([this] {
            session_.ReplaceAllClick(ReplaceInputs(), txtReplace->text());
            ShowUpper(true);
        });
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Closing from the Replace page re-sorts the bill (closeEvent).
    connect(cmdCancel2, &QPushButton::clicked, this, &QWidget::close);
}

// The values go by position: match mode, column, text. All three are strings, so the compiler
// would not notice a swap.
FindSession::Inputs frmFind::FindInputs() const {
    return {cboMatch->currentText(), LookFor(optDescription), txtFind->text()};
}

FindSession::Inputs frmFind::ReplaceInputs() const {
    return {cboMatch2->currentText(), LookFor(optDescription2), txtFind2->text()};
}

// A plain flag is enough because re-entry comes on the same thread: a click handled inside
// command() finds busy_ set and returns, and is not queued for later. A return inside the
// command's lambda still comes back here, so the flag is cleared then too.
template <typename F> void frmFind::Run(F&& command) {
    if (busy_) return;
    busy_ = true;
    command();
    busy_ = false;
}

// One setting for both pages; the options show it.
void frmFind::ShowUpper(bool upper) {
    session_.blnUpper = upper;
    (upper ? optUpper : optLower)->setChecked(true);
    optUpper2->setChecked(true);
}

// Either box sends its new state here and both are set from it, so a tick made on one page shows
// on the other.
void frmFind::WholeWordClicked(bool on) {
    session_.blnWholeWord = on;
    chkWholeWord0->setChecked(on);
    chkWholeWord1->setChecked(on);
}

void frmFind::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Centring at the first show alone leaves the window where the user has moved it if it is
    // shown again.
    if (centred_) return;
    centred_ = true;
    CenterForm(this);
}

void frmFind::closeEvent(QCloseEvent* e) {
    // A command waiting on its message or its event pump still needs the window.
    if (busy_) {
        // Ignoring the event also prevents the deletion that WA_DeleteOnClose brings with an
        // accepted close.
        e->ignore();
        return;
    }
    // The page open at this moment decides, whether or not a text was replaced.
    if (SSTab1->currentIndex() == 1) session_.Resort();
    e->accept();
}

// The window has no parent and deletes itself when closed, so the returned pointer is valid until
// then and the caller must not delete it.
frmFind* frmFind_Show() {
    auto* form = new frmFind;
    form->show();
    SetTopMost(form, -1);
    form->raise();
    form->activateWindow();
    return form;
}
