/*
 * Puts a window round a spell-check run that session_ carries out. InitSpell starts the run, and
 * when the session waits through WaitForUser, events are pumped, so clicks are handled while
 * InitSpell is still on the stack. Buttons go through Press to the session, which reports by
 * Changed, and ShowState then copies its fields into the controls: session_ holds the state and
 * the widgets mirror it. Running() names the window whose run is going on, which keeps
 * frmSpellCheck_Show from starting a second.
 */
#include "tools/frmSpellCheck.h"

#include "core/FormHelpers.h"
#include "tools/ToolWindows.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QPointer<frmSpellCheck>& Running() {
    static QPointer<frmSpellCheck> running;
    return running;
}

} // namespace

frmSpellCheck::frmSpellCheck(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSpellCheck"));
    setWindowTitle(QStringLiteral("Spell Check"));
    // A fixed tool window: no minimise or maximise button, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    Connect();
}

void frmSpellCheck::BuildControls() {
    auto* grid = new QGridLayout(this);
    auto* wordLabel = new QLabel(QStringLiteral("Word"), this);
    txtWord = new QLineEdit(this);
    txtWord->setObjectName(QStringLiteral("txtWord"));
    txtWord->setMinimumWidth(220);
    wordLabel->setBuddy(txtWord);
    auto* listLabel = new QLabel(QStringLiteral("Suggested words"), this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    listLabel->setBuddy(List1);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Hidden and placed in no layout, though ShowState still keeps its text equal to the
    // session's.
    Text1->setVisible(false);
    grid->addWidget(wordLabel, 0, 0);
    grid->addWidget(txtWord, 1, 0);
    grid->addWidget(listLabel, 2, 0);
    grid->addWidget(List1, 3, 0, 6, 1);
    cmdAdd = Button(QStringLiteral("&Add"), QStringLiteral("cmdAdd"), this);
    cmdIgnore = Button(QStringLiteral("&Ignore"), QStringLiteral("cmdIgnore"), this);
    cmdInsert = Button(QStringLiteral("&Change"), QStringLiteral("cmdInsert"), this);
    cmdSkip = Button(QStringLiteral("S&kip"), QStringLiteral("cmdSkip"), this);
    cmdSuggest = Button(QStringLiteral("&Suggest"), QStringLiteral("cmdSuggest"), this);
    cmdCancel = Button(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    // The buttons fill rows 1 to 6 of the second column, beside the list, which spans rows 3 to 8
    // of the first.
    int row = 1;
    for (QPushButton* b : {cmdAdd, cmdIgnore, cmdInsert, cmdSkip, cmdSuggest, cmdCancel})
        grid->addWidget(b, row++, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    CancelOnEscape(this, cmdCancel);
}

void frmSpellCheck::Connect() {
    session_.Changed = [this] {
        ShowState();
        // A report that comes after the run is done updates the controls without pulling the
        // window to the front.
        if (session_.Running() && !session_.blnDone) TakeKeyboard();
    };
    session_.ShowWindow = [this] {
        if (!isVisible()) show();
    };
    session_.HideWindow = [this] { hide(); };
    session_.CloseWindow = [this] { close(); };
    session_.WaitForUser = [] {
        // WaitForMoreEvents sleeps until an event arrives, so a session waiting in a loop does not
        // use the processor meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Press([this] { session_.Add(); }); });
    connect(cmdIgnore, &QPushButton::clicked, this, [this] { Press([this] { session_.Ignore(); }); });
    connect(cmdInsert, &QPushButton::clicked, this, [this] { Press([this] { session_.Change(); }); });
    connect(cmdSkip, &QPushButton::clicked, this, [this] { Press([this] { session_.Skip(); }); });
    connect(cmdSuggest, &QPushButton::clicked, this, [this] { Press([this] { session_.Suggest(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Press([this] { session_.Cancel(); }); });
    // A click takes the entry even when it is already the selected one.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        session_.SetListIndex(row);
        ShowState();
    });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        session_.SetListIndex(List1->row(item));
        ShowState();
    });
    // textEdited reports the user's typing and not setText, so what ShowState writes is not sent
    // back as a correction.
    connect(txtWord, &QLineEdit::textEdited, this, [this](const QString& text) {
        session_.SetWordBox(text);
        ShowState();
    });
}

// Drops a press that arrives while another is being handled, and any press once the run is done.
template <typename F> void frmSpellCheck::Press(F&& button) {
    if (busy_ || session_.blnDone) return;
    busy_ = true;
    button();
    busy_ = false;
}

void frmSpellCheck::ShowState() {
    // Without the blockers, setCurrentRow below would emit currentRowChanged, whose handler sets
    // the session's index and calls ShowState again in the middle of the update.
    const QSignalBlocker holdWord(txtWord);
    const QSignalBlocker holdList(List1);
    // setText moves the cursor to the end, so the text is written only when it differs; otherwise
    // a user typing in the middle of a word would lose the place at each key.
    if (txtWord->text() != session_.txtWord) txtWord->setText(session_.txtWord);
    if (Text1->toPlainText() != session_.Text1) Text1->setPlainText(session_.Text1);
    QStringList shown;
    for (int i = 0; i < List1->count(); ++i)
        shown << List1->item(i)->text();
    if (shown != session_.List1) {
        List1->clear();
        List1->addItems(session_.List1);
    }
    List1->setEnabled(session_.List1Enabled);
    List1->setCurrentRow(session_.ListIndex);
    if (session_.ListIndex < 0) List1->clearSelection();
}

void frmSpellCheck::TakeKeyboard() {
    // The run stops at a word and waits: the window is active, so that a correction typed goes to the word
    // box and not to the bill behind it. Already active, the focus stays where the user put it.
    if (isActiveWindow()) return;
    if (!isVisible()) show();
    raise();
    activateWindow();
    txtWord->setFocus(Qt::OtherFocusReason);
    // With the whole word selected, the first key typed replaces it.
    txtWord->selectAll();
}

void frmSpellCheck::InitSpell(const QString& ID) {
    session_.ID = ID;
    // Registered before the run starts, because a new spell-check command can arrive while the
    // session waits. Afterwards the entry is cleared only if it still names this window.
    Running() = this;
    session_.InitSpell();
    if (Running() == this) Running() = nullptr;
}

void frmSpellCheck::closeEvent(QCloseEvent* e) {
    // The close box ends a waiting run as Cancel does; the run then closes the window itself.
    if (session_.Running()) {
        e->ignore();
        session_.EndRun();
        return;
    }
    e->accept();
}

// While a run is going on, its window is brought forward and the new ID is not used. Otherwise the
// window is shown, centred and put on top before InitSpell, since that call does not return until
// the session's run does.
void frmSpellCheck_Show(const QString& ID) {
    if (frmSpellCheck* running = RunningSpellCheck()) {
        running->raise();
        running->activateWindow();
        return;
    }
    auto* form = new frmSpellCheck;
    form->show();
    CenterForm(form);
    SetTopMost(form, -1);
    form->InitSpell(ID);
}

// Null when no run is going on.
frmSpellCheck* RunningSpellCheck() {
    return Running();
}
