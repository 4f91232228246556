/*
 * Prepares a report run without its dialog or windows. OpenReportBill opens the configuration and
 * the bill, ReportDialogValues then reads the open bill's stored options and lays the command's
 * assignments over them, and WarningsAnswer stands in for the warnings window during the run. The
 * bill must be connected before its options are read.
 */
#include "ReportDriver.h"

#include "DvToolSupport.h"

#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"

#include <QFileInfo>

namespace dvtool {

bool OpenReportBill(HeadlessBillOpen& bill, const QString& billPath, const QString& configPath,
                    QTextStream& err) {
    if (!OpenConfig(configPath, err)) return false;
    OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), false);
    if (const int rc = bill.Connect(QFileInfo(billPath).absoluteFilePath()); rc != 0) {
        if (IsOutOfMemory(rc, LastErrorText))
            err << OutOfMemoryText(QStringLiteral("opening the bill")) << "\n";
        else
            err << "cannot open " << billPath << ": " << LastErrorText << "\n";
        return false;
    }
    return true;
}

bool ReportDialogValues(const HeadlessBillOpen& bill, const QStringList& assignments, ReportOptions& options,
                        QTextStream& err) {
    jet::RecordsetPtr store;
    if (OpenRecordset(store, bill.conData(), QStringLiteral("Select * from tblOptions"), false) == 0)
        options.LoadSettings(store);
    for (const QString& a : assignments) {
        // Only the first "=" splits, so "Title=a=b" has the value "a=b". Without one `eq` is -1,
        // `name` is the whole text, and the assignment is refused below. Assignments made before a
        // refused one stay in `options`.
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.left(eq);
        const QString value = a.mid(eq + 1);
        if (eq > 0 && ReportOptions::CheckBoxes().contains(name)) {
            if (value != QLatin1String("0") && value != QLatin1String("1")) {
                err << name << " takes 0 or 1\n";
                return false;
            }
            options.SetState(name, value == QLatin1String("1"));
        } else if (eq > 0 && ReportOptions::TextControls().contains(name)) {
            options.SetText(name, value);
        } else {
            err << "no option control " << name << "\n";
            return false;
        }
    }
    return true;
}

WarningsAnswer::WarningsAnswer(QTextStream& out, bool cancel) : out_(out), cancel_(cancel) {
    Service<FeedbackWindows>::Install(this);
}

WarningsAnswer::~WarningsAnswer() {
    // The service holds a bare pointer to this object, so it is cleared before the object goes.
    Service<FeedbackWindows>::Install(nullptr);
}

void WarningsAnswer::AddWarningLine(const QString& line) {
    // One warning, one line of the run's messages, whatever breaks its text holds.
    QString text = line;
    // The pair goes first, so that "\r\n" becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    out_ << "warning\t" << text << "\n";
}

// The answer type needs its FeedbackWindows qualifier, because the plain name means this class
// here.
FeedbackWindows::WarningsAnswer WarningsAnswer::ShowWarnings() {
    WarningsPending = false;
    return cancel_ ? FeedbackWindows::WarningsAnswer::Cancel : FeedbackWindows::WarningsAnswer::Close;
}

} // namespace dvtool
