// "Add Item to Library" without its dialog, and the CESMM rogue conversion of a bill item.
#include "DvTool.h"
#include "DvToolSupport.h"
#include "LowerSteps.h"

#include "bill/BillOpen.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "library/AddItemToLib.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "transfer/HeadlessLowerGrid.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>

namespace {

// Questions take the given answers in order; when they run out, No, or Cancel where it is offered. Each
// prints as "asked TEXT -> ANSWER"; messages print as "message TEXT".
class QueuedPrompter : public ui::Prompter {
public:
    // Takes over the prompts for its lifetime. The prompter it replaces must outlive it, since the
    // destructor puts that one back.
    QueuedPrompter(QTextStream& out, std::deque<QString> answers)
        : out_(out), answers_(std::move(answers)), previous_(ui::SetPrompter(this)) {}
    ~QueuedPrompter() override { ui::SetPrompter(previous_); }
    QueuedPrompter(const QueuedPrompter&) = delete;
    QueuedPrompter& operator=(const QueuedPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        const int kind = buttons & 7;
        // A message uses up no answer, so the queue lines up with the questions alone, however
        // many messages come between them.
        if (kind != ui::vbYesNo && kind != ui::vbYesNoCancel) {
            out_ << "message " << prompt << "\n";
            return ui::vbOK;
        }
        // An empty queue gives Cancel where it is offered, which is not the same as an explicit
        // "no" on that box.
        QString answer = kind == ui::vbYesNoCancel ? QStringLiteral("cancel") : QStringLiteral("no");
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        // "cancel" on a plain Yes/No box has no button to press and becomes No, as does every word
        // other than "yes". The answer is used up all the same.
        const int result = answer == QLatin1String("yes")                                   ? ui::vbYes
                           : answer == QLatin1String("cancel") && kind == ui::vbYesNoCancel ? ui::vbCancel
                                                                                            : ui::vbNo;
        out_ << "asked " << prompt << " -> "
             << (result == ui::vbYes      ? "Yes"
                 : result == ui::vbCancel ? "Cancel"
                                          : "No")
             << "\n";
        return result;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    std::deque<QString> answers_;
    ui::Prompter* previous_;
};

// Searches from the first row, so the row that was current before does not matter. On success the
// recordset stays on the item, and both commands rely on that. The count is tested first because
// an empty recordset has no first row to move to.
bool FindPrimaryCode(const jet::RecordsetPtr& rs, const QString& code) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    return rs->FindValue(QStringLiteral("Primary Code"), code) && !rs->Eof();
}

} // namespace

// Parses the options, then sets up in a fixed order: settings folder, configuration, prompter,
// warnings, bill, lower grid. The exit code is 2 for a wrong command line, 1 for a file or item
// that is not there, or whatever the failing lower step returned.
DV_COMMAND(
    add_to_lib,
    "add-to-lib BILL LOWER CODE [--clear-keep-parent] [--answer yes|no|cancel]... [--lower STEP]... "
    "[--config FILE]",
    "opens the project BILL, shows LOWER in its lower grid at level 0 (a .dvl as a library, a .dvp as a "
    "project), runs the lower command's STEPs, then presses \"Add Item\" on the bill item CODE; questions "
    "take the answers in order (then No, or Cancel where offered); prints \"asked TEXT -> ANSWER\", "
    "\"warning LINE\" and \"message TEXT\"") {
    if (args.size() < 3) {
        err << "usage: dvtool add-to-lib BILL LOWER CODE [options]\n";
        return 2;
    }
    const QString billPath = QFileInfo(args[0]).absoluteFilePath();
    const QString lowerPath = QFileInfo(args[1]).absoluteFilePath();
    const QString code = args[2];
    bool keepParent = true;
    std::deque<QString> answers;
    QStringList steps;
    QString config;
    for (int i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but stands last fails its test and ends in the "unknown
        // option" branch.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--clear-keep-parent")) {
            keepParent = false;
        } else if (a == QLatin1String("--answer") && hasValue) {
            // Lower case here, because QueuedPrompter compares with "yes" and "cancel" exactly.
            // Repeated options queue in the order typed.
            answers.push_back(args[++i].toLower());
        } else if (a == QLatin1String("--lower") && hasValue) {
            steps << args[++i];
        } else if (a == QLatin1String("--config") && hasValue) {
            config = args[++i];
        } else {
            err << "unknown option " << a << "\n";
            return 2;
        }
    }
    QTemporaryDir store; // the settings of this run only
    // Must come before anything reads or saves a setting, such as LastDlib below, so that the run
    // neither sees nor changes the user's own settings.
    settings::SetStoreFolder(store.path());
    if (!dvtool::OpenConfig(config, err)) return 1;
    DataFolder = QFileInfo(billPath).absolutePath() + "/";
    QueuedPrompter prompter(out, std::move(answers));
    // The warnings are written out, and their window closes at once.
    struct Warnings : FeedbackWindows {
        QTextStream& out;
        explicit Warnings(QTextStream& o) : out(o) {}
        void ShowProgress(const QString&, int, const os::RunStop*) override {}
        void UnloadProgress() override {}
        void AddWarningLine(const QString& line) override { out << "warning " << line << "\n"; }
        WarningsAnswer ShowWarnings() override { return WarningsAnswer::Close; }
        void ShowWarningsWithoutCancel() override { WarningsPending = false; }
    } warnings{out};
    // Installed before the bill is opened, so that warnings from the opening are printed too. The
    // service keeps only the pointer, so `warnings` has to live until the service is cleared.
    Service<FeedbackWindows>::Install(&warnings);

    HeadlessBillOpen bill(billPath);
    if (bill.Open() != 0) {
        err << "the bill was not opened\n";
        return 1;
    }
    CurrentBillPath = billPath;
    int rc = 0;
    {
        // The grid works on `bill`, so the inner block destroys it before bill.Close().
        HeadlessLowerGrid lower(bill);
        if (lowerPath.endsWith(QLatin1String(".dvp"), Qt::CaseInsensitive)) {
            lower.LowerGridBill(lowerPath);
        } else {
            // LowerGridLibrary takes no path; the library is handed over through the LastDlib
            // setting, in this run's temporary store. Any extension other than .dvp comes this
            // way.
            SaveSetting(QStringLiteral("Defaults"), QStringLiteral("LastDlib"), lowerPath);
            lower.LowerGridLibrary();
        }
        // The first failing step ends the loop, and its code, 1 or 2, keeps the lookup and the
        // copy below from running.
        for (const QString& step : steps)
            if ((rc = dvtool::RunLowerStep(lower, step, out, err)) != 0) break;
        // CopyItemToLibrary gets the bill but no code, so this lookup is what chooses the item. It
        // comes after the steps so that none of them can move the bill off the row again.
        if (rc == 0 && !FindPrimaryCode(bill.cData(), code)) {
            err << "no item " << code << " in the bill\n";
            rc = 1;
        }
        if (rc == 0) {
            AddItemToLib dialog;
            dialog.KeepParent = keepParent;
            dialog.CopyItemToLibrary(bill);
        }
    }
    bill.Close();
    // Cleared after bill.Close(), so that warnings given while closing are still printed, and
    // before `warnings` goes out of scope.
    Service<FeedbackWindows>::Install(nullptr);
    LibraryConnection.reset();
    ConfigConnection->Close();
    settings::SetStoreFolder(QString());
    return rc;
}

DV_COMMAND(rogue_convert, "rogue-convert BILL CODE 0|9",
           "converts the bill item CODE of the project BILL to a CESMM rogue 0 or rogue 9 code, as the CESMM "
           "Rogue Conversion window's buttons do, and prints NEWCODE<TAB>SECONDARY") {
    if (args.size() != 3 || (args[2] != QLatin1String("0") && args[2] != QLatin1String("9"))) {
        err << "usage: dvtool rogue-convert BILL CODE 0|9\n";
        return 2;
    }
    HeadlessBillOpen bill;
    if (bill.Connect(QFileInfo(args[0]).absoluteFilePath(), false) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    int rc = 0;
    const jet::RecordsetPtr cData = bill.cData();
    // Puts cData on the item, which is the row ConvertToRogue then works on. The codes printed
    // afterwards are read through the same recordset.
    if (!FindPrimaryCode(cData, args[1])) {
        err << "no item " << args[1] << " in the bill\n";
        rc = 1;
    } else if ((rc = ConvertToRogue(cData, args[2].toInt())) != 0) {
        err << rc << " " << LastErrorText << "\n";
    } else {
        out << cData->Value(QStringLiteral("Primary Code")).toString() << "\t"
            << cData->Value(QStringLiteral("Secondary Code")).toString() << "\n";
    }
    bill.Close();
    // The error number has already gone to `err`. Returning it as it stands could mislead, since a
    // POSIX exit status keeps only the low eight bits: 256 would look like success.
    return rc == 0 ? 0 : 1;
}
