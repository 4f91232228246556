#pragma once
// What the report commands share: the bill and configuration database opened as a report finds them, the
// dialog's values as the run reads them, and the warnings window answered without anybody there.

#include "bill/BillOpen.h"
#include "report/ReportOptions.h"

#include "core/AppWindows.h"
#include <QStringList>

#include <QTextStream>

namespace dvtool {

// CONFIG opened as the configuration database with its units, then BILL connected as the current bill (its
// sort keys and query from its options). False with the reason on `err`.
bool OpenReportBill(HeadlessBillOpen& bill, const QString& billPath, const QString& configPath,
                    QTextStream& err);

// The dialog's values as LoadSettings gives them for the open bill, then each NAME=VALUE set as the run
// reads that control: a check box 0 or 1 without its click rule, a text or list as typed. False with the
// reason on `err` for an assignment that names no control or gives a check box another value.
bool ReportDialogValues(const HeadlessBillOpen& bill, const QStringList& assignments, ReportOptions& options,
                        QTextStream& err);

// While it lives, warning lines are written to `out` as "warning<TAB>TEXT" (each on one line, its breaks
// written as blanks) and the warnings window is answered with Cancel (`cancel`) or Close.
class WarningsAnswer : public FeedbackWindows {
public:
    WarningsAnswer(QTextStream& out, bool cancel);
    ~WarningsAnswer() override;
    WarningsAnswer(const WarningsAnswer&) = delete;
    WarningsAnswer& operator=(const WarningsAnswer&) = delete;

    void ShowProgress(const QString&, int, const os::RunStop*) override {}
    void UnloadProgress() override {}
    void AddWarningLine(const QString& line) override;
    FeedbackWindows::WarningsAnswer ShowWarnings() override;
    void ShowWarningsWithoutCancel() override {}

private:
    QTextStream& out_;
    bool cancel_;
};

} // namespace dvtool
