// The "Create Report" dialog loaded off screen on a bill, changed as a person would, and shown.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "report/frmReportPrint2.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>

namespace {

// The dialog's option controls in the order of its design table.
QStringList Controls() {
    QStringList c = {
        "cboOutputOption",       "chkIncludePrimaryCode", "txtPrinterTemplate",   "cmdModify",
        "txtReportHeading",      "txtFinalSummary",       "txtCollectionSummary", "txtProjReference",
        "chkIncludeSectionInfo", "chkSuppressColHeading", "chkIncludePrices",     "chkPageTotals",
        "chkItemRate",           "chkCollSumm1",          "chkCollSumm2",         "cboRepStyle",
        "txtUnderlineTextLevel", "txtRepeatHeadingLevel", "txtStartingPage",      "txtSectionText",
        "chkPrintRef",           "txtHeaderLeft",         "txtHeaderCentre",      "txtHeaderRight",
        "txtFooterLeft",         "txtFooterCentre",       "txtFooterRight"};
    // The rate check boxes begin at 2 while the rate texts below begin at 1. With the 27 names
    // above this makes 38 controls, so a run prints 38 lines. A name listed here must exist in the
    // dialog, because report_options uses the widget it finds without a null test.
    for (int n = 2; n <= 6; ++n)
        c << QStringLiteral("chkRate%1").arg(n);
    for (int n = 1; n <= 6; ++n)
        c << QStringLiteral("txtRate%1").arg(n);
    return c;
}

// Keeps a control's text on one output line and free of tabs, which separate the printed columns.
// The backslash is doubled first; done later, it would also double the backslashes that the other
// two replacements put in. A line break prints as \n, and a typed backslash followed by n prints
// as \\n.
QString Escaped(QString text) {
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
}

QString Value(frmReportPrint2& dialog, const QString& name) {
    QWidget* w = dialog.findChild<QWidget*>(name);
    // A check box is also a QAbstractButton, so it has to be tested before the button case;
    // otherwise its caption would be printed instead of 0 or 1.
    if (auto* check = qobject_cast<QCheckBox*>(w)) return check->isChecked() ? "1" : "0";
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return Escaped(dialog.ControlText(name));
}

// Applies NAME=VALUE: a check box is clicked when it shows otherwise, a list entry chosen (or the text typed
// when it is none of them), a text typed.
bool Apply(frmReportPrint2& dialog, const QString& assignment, QTextStream& err) {
    // The first equals sign splits the text, so a value may itself contain one. With none, eq is
    // -1, and with an empty name it is 0; both leave w null and end in the "no option control"
    // refusal.
    const qsizetype eq = assignment.indexOf(u'=');
    const QString name = assignment.left(eq);
    const QString value = assignment.mid(eq + 1);
    QWidget* w = eq > 0 ? dialog.findChild<QWidget*>(name) : nullptr;
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
        if (value != QLatin1String("0") && value != QLatin1String("1")) {
            err << name << " takes 0 or 1\n";
            return false;
        }
        // A click, unlike setChecked, also emits clicked, so whatever hangs on that signal runs.
        // Qt ignores a click on a disabled box, in which case the box keeps its state and the step
        // still counts as done.
        if (check->isChecked() != (value == QLatin1String("1"))) check->click();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = combo->findText(value, Qt::MatchExactly);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            dialog.TypeText(name, value);
        return true;
    }
    // Existing in the dialog is not enough here: a widget that is neither a check box nor a combo
    // box must also be listed in TextControls.
    if (!w || !ReportOptions::TextControls().contains(name)) {
        err << "no option control " << name << "\n";
        return false;
    }
    dialog.TypeText(name, value);
    return true;
}

} // namespace

DV_COMMAND(
    report_options, "report-options BILL [save] [NAME=VALUE ...]",
    "loads the Create Report dialog on BILL, applies each NAME=VALUE as a person would, with save closes "
    "it (storing the options); prints NAME, value and shown/hidden/disabled of every control") {
    if (args.isEmpty()) {
        err << "usage: dvtool report-options BILL [save] [NAME=VALUE ...]\n";
        return 2;
    }
    QStringList rest = args.mid(1);
    const bool save = !rest.isEmpty() && rest.first() == QLatin1String("save");
    if (save) rest.removeFirst();
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (bill.Connect(QFileInfo(args[0]).absoluteFilePath()) != 0) {
        err << "cannot open " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    int rc = 0;
    {
        // The inner block destroys the dialog before the bill it was opened on is closed.
        frmReportPrint2 dialog(bill.ID());
        // A refused assignment does not stop the later ones. It leaves rc at 2, which blocks the
        // save below, while the listing still shows what the accepted assignments did.
        for (const QString& a : rest)
            if (!Apply(dialog, a, err)) rc = 2;
        if (save && rc == 0) dialog.cmdClose->click();
        for (const QString& name : Controls()) {
            QWidget* w = dialog.findChild<QWidget*>(name);
            // isHidden looks at whether the control itself is hidden. isVisible would also be
            // false for every control of a window that is not on screen. Hidden wins over disabled
            // when both hold.
            const QString state = w->isHidden() ? "hidden" : (w->isEnabled() ? "shown" : "disabled");
            out << name << "\t" << Value(dialog, name) << "\t" << state << "\n";
        }
    }
    bill.Close();
    return rc;
}
