/*
 * Shows reported error lines in a single window that is created when the first one arrives. The
 * lines are also kept in the core's list, from which a newly loaded window fills itself; later
 * lines are added straight to the open window. Closing empties both, so the next error starts a
 * new list.
 */
#include "shell/frmErrors.h"

#include "core/ErrorReporting.h"
#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "shell/Twips.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
WindowInstance<frmErrors> g_errorsWindow;
} // namespace

frmErrors& frmErrors::Instance() {
    // The function passed in runs only when no window is loaded. Form_Load is called there, after
    // construction, so each new window is filled exactly once.
    return g_errorsWindow.Get([] {
        auto* form = new frmErrors;
        form->Form_Load();
        return form;
    });
}

bool frmErrors::IsLoaded() {
    return g_errorsWindow.Loaded();
}

void frmErrors::Unload() {
    g_errorsWindow.Unload();
}

frmErrors::frmErrors() {
    setObjectName(QStringLiteral("frmErrors"));
    setWindowTitle(QStringLiteral("Error"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint); // no control box
    setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    setFixedSize(TwipsRect(0, 0, 7920, 3195).size());

    lblAnalysis = new QLabel(QStringLiteral("Error Analysis"), this);
    lblAnalysis->setObjectName(QStringLiteral("lblAnalysis"));
    QFont heading = font();
    // The heading copies the form's font, so setFont above has to run first; only the size
    // differs.
    heading.setPointSizeF(13.5);
    lblAnalysis->setFont(heading);
    PlaceTwips(lblAnalysis, 120, 60, 7680, 375);

    lstErrors = new QListWidget(this);
    lstErrors->setObjectName(QStringLiteral("lstErrors"));
    PlaceTwips(lstErrors, 120, 480, 7680, 2040);

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    PlaceTwips(cmdClose, 6600, 2640, 1215, 375);
    connect(cmdClose, &QPushButton::clicked, this, &frmErrors::cmdClose_Click);
}

void frmErrors::Form_Load() {
    CenterForm(this);
    // The lines collected before the window was loaded (the newest included) are its first lines.
    lstErrors->addItems(ErrorLines());
}

void frmErrors::cmdClose_Click() {
    lstErrors->clear();
    // The core's list must be emptied as well, or Form_Load would bring the old lines back with
    // the next error. Unload comes last because the list widget goes with the window.
    ClearErrorLines();
    Unload();
}

namespace {

class ErrorListForm : public ErrorListWindow {
public:
    void ShowErrorLine(const QString& line) override {
        // Either load or append, not both: a newly loaded window already contains this line, and
        // adding it again would show it twice.
        if (!frmErrors::IsLoaded()) {
            frmErrors::Instance(); // its load takes the line from the core's list
            return;
        }
        frmErrors::Instance().lstErrors->addItem(line);
    }
};

} // namespace

void InstallErrorList() {
    // Static because its address is handed to the service, which uses it after this function has
    // returned.
    static ErrorListForm list;
    Service<ErrorListWindow>::Install(&list);
}
