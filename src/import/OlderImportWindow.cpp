/*
 * Lets the user pick an older database, fills the list from it and holds the questions and
 * messages a conversion needs. LoadOlderDatabase passes the picked path to ListOlder, which opens
 * the database under a Reading guard and keeps it in older_ for the derived window. A click on
 * Convert goes to that window's own override. The prefix given at construction decides both what
 * is listed and the nouns used in the messages.
 */
#include "import/OlderImportWindow.h"

#include "bill/BillHost.h"
#include "core/AppWindows.h"
#include "core/FormHelpers.h"
#include "core/RecentFiles.h"
#include "core/Service.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "import/ImportShared.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

namespace {

constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;

} // namespace

OlderImportWindow::OlderImportWindow(const QString& name, const QString& caption, const QString& prefix,
                                     QWidget* parent)
    : QWidget(parent), prefix_(prefix) {
    setObjectName(name);
    setWindowTitle(caption);
    // No control box: the window closes through Cancel.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    List = new QListWidget(this);
    List->setObjectName(prefix.isEmpty() ? QStringLiteral("lstTemplates") : QStringLiteral("lstProjects"));
    cmdConvert = new QPushButton(QStringLiteral("Convert"), this);
    cmdConvert->setObjectName(QStringLiteral("cmdConvert"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdConvert->resize(Px(kButtonWidth), Px(kButtonHeight));
    cmdCancel->resize(Px(kButtonWidth), Px(kButtonHeight));
    connect(cmdConvert, &QPushButton::clicked, this, [this] { Convert(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // Each converter asks its own question about an existing file.
    CommonDialog1.ConfirmOverwrite = false;
}

QString OlderImportWindow::SelectedName() const {
    return HasSelection() ? List->currentItem()->text() : QString();
}

// A list widget keeps its current item apart from the selection, so an item can be current without
// being selected; both are tested before the entry counts as chosen.
bool OlderImportWindow::HasSelection() const {
    const QListWidgetItem* item = List->currentItem();
    return item && item->isSelected();
}

void OlderImportWindow::LoadOlderDatabase(const QString& openFilter) {
    CenterForm(this);
    CommonDialog1.Filter = openFilter;
    // An empty FileName after ShowOpen is the sign of a cancelled dialog, so a name left from an
    // earlier use must be cleared first or it would be listed again. On cancel the list and older_
    // stay as they were.
    CommonDialog1.FileName.clear();
    CommonDialog1.InitDir.clear();
    CommonDialog1.DialogTitle.clear();
    CommonDialog1.ShowOpen();
    if (!CommonDialog1.FileName.isEmpty()) ListOlder(CommonDialog1.FileName);
}

OlderImportWindow::Reading::Reading(OlderImportWindow* window) : window_(window) {
    window_->setEnabled(false); // nothing here is closed or released while the reader runs
    // The hook works on a copy of stop_ while Stopped() asks the member, so this relies on copies
    // sharing one request. Returning false asks the reader to stop. The seconds shown are whole
    // ones: 2500 ms reads as 2 s.
    mdb::SetReaderWait([stop = stop_](const QString& path, int elapsedMs, int) {
        if (FeedbackWindows* w = Service<FeedbackWindows>::Get())
            w->ShowProgress(QStringLiteral("Reading %1 - Please wait (%2 s)")
                                .arg(QFileInfo(path).fileName())
                                .arg(elapsedMs / 1000),
                            0, &stop);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !stop.Requested();
    });
}

// The hook is cleared, not set back to an earlier one, so a Reading must not be created inside the
// life of another: the inner one would end the outer one's progress and enable the window too
// soon.
OlderImportWindow::Reading::~Reading() {
    mdb::SetReaderWait({});
    if (FeedbackWindows* w = Service<FeedbackWindows>::Get()) w->UnloadProgress();
    window_->setEnabled(true);
}

void OlderImportWindow::ListOlder(const QString& path) {
    QStringList names;
    older::ListingFailure failure;
    bool stopped = false;
    {
        // The block ends the guard before any message box below, so the progress window is gone
        // and this window is enabled again when the user reads the message.
        const Reading reading(this);
        // The earlier database is released only after the new listing has returned. A listing that
        // gives nullptr still replaces it, so older_ never belongs to a former choice.
        older_ = older::ListOlderDatabase(path, prefix_, &names, &failure);
        // Asked while the guard still exists. An Abort counts only together with a failure: one
        // pressed as the listing succeeded leaves the names usable and brings no message.
        stopped = !failure.description.isEmpty() && reading.Stopped();
    }
    List->clear();
    List->addItems(names);
    // A file that cannot be read, or one of another kind, is no fault of the program: one plain message, and
    // the window stays.
    if (stopped)
        ui::MsgBox("Reading " + path + " was stopped.", ui::vbInformation + ui::vbOKOnly);
    else if (!failure.description.isEmpty())
        ui::MsgBox(failure.description, ui::vbExclamation + ui::vbOKOnly);
    else if (names.isEmpty())
        ui::MsgBox(path + " holds no " + Entries() + " to convert.", ui::vbExclamation + ui::vbOKOnly);
}

QString OlderImportWindow::Entries() const {
    if (prefix_ == QLatin1String("data-")) return QStringLiteral("bills");
    if (prefix_ == QLatin1String("slib-")) return QStringLiteral("libraries");
    return QStringLiteral("templates");
}

QString OlderImportWindow::Entry() const {
    if (prefix_ == QLatin1String("data-")) return QStringLiteral("bill");
    if (prefix_ == QLatin1String("slib-")) return QStringLiteral("library");
    return QStringLiteral("template");
}

bool OlderImportWindow::EntryChosen() const {
    if (HasSelection()) return true;
    if (List->count() == 0)
        ui::MsgBox(older_ ? "The older database holds no " + Entries() + " to convert."
                          : "No older database is open: there are no " + Entries() + " to convert.",
                   ui::vbExclamation + ui::vbOKOnly);
    else
        ui::MsgBox("Choose the " + Entry() + " to convert in the list first.",
                   ui::vbExclamation + ui::vbOKOnly);
    return false;
}

// Sizes are in twips and pass through Px only when summed. For a width of 6000 the list is 5760
// wide, Cancel spans 3570 to 4665 and Convert 4785 to 5880, which leaves 120 between them and 120
// at the right edge. The buttons end 200 above the bottom.
void OlderImportWindow::LayOutFixed(int width, int height, int listHeight) {
    setFixedSize(Px(width), Px(height));
    List->setGeometry(Px(120), Px(120), Px(width - 240), Px(listHeight));
    const int top = Px(height - kButtonHeight - 200);
    cmdCancel->move(Px(width - 2 * kButtonWidth - 240), top);
    cmdConvert->move(Px(width - kButtonWidth - 120), top);
}

void OlderImportWindow::NoData(const QString& why) {
    ui::MsgBox(why.isEmpty() ? QStringLiteral("Error in getting the data")
                             : QStringLiteral("Error in getting the data\n\n") + why,
               ui::vbCritical + ui::vbOKOnly);
}

void OlderImportWindow::ConversionStopped(const QString& entry) {
    ui::MsgBox("The conversion of " + entry + " was stopped: nothing was written.",
               ui::vbInformation + ui::vbOKOnly);
}

// Both refusals come before the question, so the user is asked about overwriting only when the
// file has passed them. A path with no file needs no answer.
bool OlderImportWindow::MayWriteNewFile(const QString& path) {
    if (jet::IsFileInUse(path)) {
        ui::MsgBox(FileOpenText(path), ui::vbExclamation + ui::vbOKOnly);
        return false;
    }
    if (SaidReadOnly(path)) return false;
    return !FileExists(path) || ui::MsgBox(QStringLiteral("This file already exists. Overwrite?"),
                                           ui::vbExclamation + ui::vbYesNo) == ui::vbYes;
}

QWidget* OlderImportWindow::MainWindow() {
    QMdiArea* area = BillMdiArea();
    return area ? area->window() : nullptr;
}

void OlderImportWindow::SetListPointSize(double points) {
    QFont f = List->font();
    f.setPointSizeF(points);
    List->setFont(f);
}

void OlderImportWindow::BringToFront() {
    show();
    raise();
    activateWindow();
}
