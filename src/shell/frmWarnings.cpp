/*
 * Collects warning lines in a hidden dialog and reports how the user answered them. Callers reach
 * the single form through Instance, which creates it on first use, and ShowModal then runs it. The
 * buttons reset WarningsPending and unload the form, so the answer travels back in a file-level
 * flag instead of a member.
 */
#include "shell/frmWarnings.h"

#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "shell/SplashPictures.h"
#include "shell/Twips.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <utility>

namespace {
WindowInstance<frmWarnings> g_warningsWindow;
// The answer of the showing in hand: the window itself is gone by the time it returns.
bool g_cancelChosen = false;
} // namespace

frmWarnings& frmWarnings::Instance() {
    // The form is built and centred only when none is loaded, so lines added before ShowModal are
    // in the same list it shows.
    return g_warningsWindow.Get([] {
        auto* form = new frmWarnings;
        form->Form_Load();
        return form;
    });
}

bool frmWarnings::IsLoaded() {
    return g_warningsWindow.Loaded();
}

void frmWarnings::Unload() {
    g_warningsWindow.Unload([](frmWarnings& form) {
        // Ending the dialog makes a running exec return; a hidden form has none to end.
        if (form.isVisible()) form.done(QDialog::Rejected);
    });
}

bool frmWarnings::ShowModal() {
    // Cleared before showing and again on reading, so an earlier "Cancel" cannot answer for this
    // showing.
    g_cancelChosen = false;
    Instance().exec();
    return std::exchange(g_cancelChosen, false);
}

frmWarnings::frmWarnings() {
    setObjectName(QStringLiteral("frmWarnings"));
    setWindowTitle(QStringLiteral("Warnings"));
    setWindowIcon(ProgramIcon());
    resize(TwipsRect(0, 0, 8580, 3390).size());

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With this off for both buttons, Enter does not press one the user has not moved to.
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWarnings::cmdCancel_Click);

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &frmWarnings::cmdClose_Click);
}

void frmWarnings::Form_Load() {
    CenterForm(this);
}

void frmWarnings::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list fills the window above the two buttons, which keep to the bottom right.
    const int w = vb::PixelsToTwips(width());
    const int h = vb::PixelsToTwips(height());
    // At the starting size of 8580 by 3390 twips the list is 8475 by 2460, "Close" stands at 7245
    // and "Cancel" at 5910, both 2850 down, with 120 between them. The lower limit of 0 keeps a
    // very small window from giving a negative size.
    PlaceTwips(List1, 45, 45, std::max(0, w - 105), std::max(0, h - 930));
    PlaceTwips(cmdClose, w - 1335, h - 540, 1215, 375);
    PlaceTwips(cmdCancel, w - 2670, h - 540, 1215, 375);
}

void frmWarnings::AddLine(const QString& strText) {
    List1->addItem(strText);
}

void frmWarnings::cmdCancel_Click() {
    WarningsPending = false;
    // Set before Unload, which ends the showing that reads it.
    g_cancelChosen = true;
    Unload();
}

void frmWarnings::cmdClose_Click() {
    WarningsPending = false;
    List1->clear();
    Unload();
}
