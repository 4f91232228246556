// The resource analysis without its window: the program's command, the window's set-up and detail edits.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/vb/Vb.h"
#include "resources/ResourceAnalysis.h"
#include "resources/analysis/ResAnalysisModel.h"
#include "resources/analysis/ResLibraryUpdate.h"
#include "resources/analysis/ResWorkbooks.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"
#include "shell/MaintenanceCommands.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <functional>

namespace {

// Without a detail array there are no rows and nothing is printed. Rows and columns count from 0,
// and each cell is followed by a tab, so the change mask is the last field. ChangeMask needs an
// entry for each row of the array.
void PrintDetail(const ResAnalysisModel& model, QTextStream& out) {
    const int rows = model.DetailArray ? model.DetailArray->Count(1) : 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= detailcol::ResID; ++c)
            out << model.DetailText(r, c) << "\t";
        out << model.ChangeMask[size_t(r)] << "\n";
    }
}

void PrintSummary(const ResAnalysisModel& model, QTextStream& out) {
    const grid::XArrayDB& a = *model.SummaryArray;
    // The array's own bounds are used, both inclusive, so the loop does not assume where the
    // summary rows begin.
    for (int r = a.LowerBound(1); r <= a.UpperBound(1); ++r) {
        QStringList cells;
        for (int c = sumcol::Description; c <= sumcol::GrossTotal; ++c)
            cells << model.SummaryText(r, c);
        out << cells.join('\t') << "\n";
    }
}

void PrintContract(const ResAnalysisModel& model, QTextStream& out) {
    for (int r = 1; r <= model.ContractArray->UpperBound(1); ++r)
        out << model.ContractText(r, 1) << "\t" << model.ContractText(r, 2) << "\n";
}

// One `poc ROW TEXT` or `mcd ROW TEXT`: 0, or 2 when there is no such row.
int EditSummary(ResAnalysisModel& model, int col, const QString& rowText, const QString& text,
                QTextStream& err) {
    bool ok = false;
    const int row = rowText.toInt(&ok);
    if (!ok || !model.SummaryArray->InRange(row, col)) {
        err << "no summary row " << rowText << "\n";
        return 2;
    }
    // The model checks the text before it is stored. An edit it turns down changes nothing and
    // still returns 0, so the following steps run; only a row that does not exist stops them.
    if (model.CheckSummaryEdit(row, col, text)) model.UpdateSummary(row, col, text);
    return 0;
}

// One `edit ROW CAPTION TEXT`: 0, or 2 when the step cannot be run.
int Edit(ResAnalysisModel& model, const QString& rowText, const QString& caption, const QString& text,
         QTextStream& err) {
    bool ok = false;
    const int row = rowText.toInt(&ok);
    const int col = DetailColumnOf(caption);
    // DetailColumnOf gives a negative number for an unknown caption. That is caught here, before
    // the column is looked up by its number below.
    if (!ok || row < 0 || row >= model.DetailArray->Count(1) || col < 0) {
        err << "edit: no row " << rowText << " or no column \"" << caption << "\"\n";
        return 2;
    }
    // A locked column is refused with exit code 2 instead of being passed to the model's check,
    // whose refusal would count as a completed step.
    if (DetailColumnAt(col).locked) {
        err << "edit: \"" << caption << "\" cannot be edited\n";
        return 2;
    }
    if (model.CheckDetailEdit(row, col, text)) model.UpdateDetail(row, col, text);
    return 0;
}

// The test driver's prompter whose file dialog is answered by the step that opens it.
class FileAnsweringPrompter : public dvtool::EchoPrompter {
public:
    using EchoPrompter::EchoPrompter;
    // Holds the answer to the next file dialog. An empty optional stands for a cancelled dialog,
    // which is how "libupdate cancel" works.
    std::optional<QString> file;
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return file; }
};

// The steps run on the analysis once it is set up: 0, 1 when a step failed, 2 when one cannot be run.
int RunSteps(ResAnalysisModel& model, HeadlessBillOpen& bill, FileAnsweringPrompter& prompter,
             const QStringList& args, QTextStream& out, QTextStream& err) {
    // The handler set by xlsdir captures this string by reference and is kept outside this
    // function. The guard below is declared later and so runs first, clearing the handler before
    // the string is gone, on each return.
    QString shown; // the workbook a report step wrote
    const auto restore = qScopeGuard([] {
        excel::SetOpenHandler({});
        excel::SetWorkbooksFolder({});
    });
    // Starts at 1 because args[0] is the project file. Each branch also checks that its arguments
    // are there, so a step cut short, such as "edit 3" at the end, falls through to "unknown step"
    // and gives 2.
    for (int i = 1; i < args.size(); ++i) {
        const QString step = args[i];
        if (step == QLatin1String("detail")) {
            PrintDetail(model, out);
        } else if (step == QLatin1String("edit") && i + 3 < args.size()) {
            if (const int rc = Edit(model, args[i + 1], args[i + 2], args[i + 3], err)) return rc;
            // Skips the three arguments; the loop's own increment then moves to the next step.
            i += 3;
        } else if (step == QLatin1String("summary")) {
            PrintSummary(model, out);
        } else if (step == QLatin1String("contract")) {
            PrintContract(model, out);
        } else if (step == QLatin1String("drill") && i + 1 < args.size()) {
            model.DrillDown(args[++i].toInt());
        } else if (step == QLatin1String("tool") && i + 1 < args.size()) {
            const QString key = args[++i];
            // Cleared so that a command that writes no workbook does not print the path left by an
            // earlier one.
            shown.clear();
            QString refusal;
            // The summary commands are tried first, and the workbooks only when the key is not one
            // of them. A key that neither knows is a usage error, 2, while a known report that
            // gives a refusal is a failure, 1.
            if (!model.SummaryTool(key) && !ResWorkbooks(model).Tool(key, &refusal)) {
                err << "tool " << key << " is not a summary or report command\n";
                return 2;
            }
            if (!shown.isEmpty()) out << shown << "\n";
            if (!refusal.isEmpty()) {
                err << refusal << "\n";
                return 1;
            }
        } else if (step == QLatin1String("xlsdir") && i + 1 < args.size()) {
            excel::SetWorkbooksFolder(QFileInfo(args[++i]).absoluteFilePath());
            // Records the path and returns true in place of opening the workbook. A tool step
            // prints a path only if xlsdir came before it, since nothing else here fills shown.
            excel::SetOpenHandler([&shown](const QString& path) {
                shown = path;
                return true;
            });
        } else if (step == QLatin1String("sql") && i + 1 < args.size()) {
            // Runs on the same connection that the model was built with.
            if (bill.conData()->Execute(args[++i]) != 0) {
                err << bill.conData()->LastError().description << "\n";
                return 1;
            }
        } else if ((step == QLatin1String("poc") || step == QLatin1String("mcd")) && i + 2 < args.size()) {
            const int col = step == QLatin1String("poc") ? sumcol::POC : sumcol::MCD;
            if (const int rc = EditSummary(model, col, args[i + 1], args[i + 2], err)) return rc;
            i += 2;
        } else if (step == QLatin1String("close")) {
            // The two flags answer different questions: wrote decides the exit code, kept only
            // whether the message about the unsaved analysis appears. A close that did not write
            // ends the steps with 1 even when that message is absent.
            bool wrote = false, kept = false;
            model.Close(
                [&out](const QString& text) {
                    if (!text.isEmpty()) out << text << "\n";
                },
                &wrote, &kept);
            // As the window says it: what stopped the write-back, in the words the write-back gave.
            if (kept)
                err << "The resource analysis was not saved: " << LastErrorText
                    << " Nothing was saved: the bill is as it was, and the analysis keeps your changes.\n";
            if (!wrote) return 1;
        } else if (step == QLatin1String("libupdate") && i + 1 < args.size()) {
            const QString file = args[++i];
            // The answer has to be in the prompter before UpdatePriceBook runs. Results other than
            // Refused and Failed let the next step go on.
            prompter.file = file == QLatin1String("cancel")
                                ? std::nullopt
                                : std::optional(QFileInfo(file).absoluteFilePath());
            const auto result = ResLibraryUpdate(model).UpdatePriceBook();
            if (result == ResLibraryUpdate::Result::Refused || result == ResLibraryUpdate::Result::Failed)
                return 1;
        } else {
            err << "unknown step " << step << "\n";
            return 2;
        }
    }
    return 0;
}

// The analysis window as the driver shows it: set up without a window, then the steps run on it.
class HeadlessAnalysisWindow final : public CommandWindows {
public:
    // Must be set before the command runs, because ShowResAnalysis calls it without a test and an
    // empty std::function throws.
    std::function<void(const QString& ID)> show;
    bool RequeryKeepingGridPosition(const jet::RecordsetPtr&) override { return false; }
    void ShowResAnalysis(const QString& ID) override { show(ID); }
    void UnloadWindows(const QString&) override {}
};

} // namespace

DV_COMMAND(
    resanalysis, "resanalysis FILE [STEP]...",
    "opens the project FILE as the current bill and runs the program's Resource Analysis command on it "
    "(messages on stderr, questions answered No; exit 1 when the command ended in one, \"stopped\" when "
    "a stop left pending cleared it instead), the analysis set up without its window; prints \"closed\" "
    "when the set-up closes it. Steps: detail (every detail row, columns 0-13 as shown, then its "
    "change mask, TAB-separated), edit ROW CAPTION TEXT, summary (each summary row: Description, Net "
    "Total, POC, MCD, Gross Total as shown), contract (label TAB value), drill ROW (double-click on summary "
    "row ROW, from 1), tool KEY (tTop, tUp, tUpdateBill; the report keys tCat1-tCat3, tDetail, tComposite "
    "and tSchedule print the workbook written; exit 1 when the detail or the schedule was not made), xlsdir "
    "FOLDER (workbooks are written there, none opened), "
    "sql STATEMENT (run on the bill), poc ROW TEXT and mcd ROW TEXT (typed into that "
    "summary cell), close (the write-back; prints its progress "
    "texts, exit 1 when it failed), libupdate FILE|cancel (Update Res Lib, FILE answering its dialog; "
    "exit 1 when the file was refused or the update failed)") {
    if (args.isEmpty()) {
        err << "usage: dvtool resanalysis FILE [detail | edit ROW CAPTION TEXT | close | libupdate "
               "FILE|cancel]...\n";
        return 2;
    }
    FileAnsweringPrompter prompter(err);
    HeadlessBillOpen bill;
    if (bill.Connect(QFileInfo(args[0]).absoluteFilePath()) != 0) {
        dvtool::SayNotOpened(args[0], err);
        return 1;
    }
    double vat = 20;
    const QVariant stored =
        GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), QStringLiteral("vat"), 20);
    // The rate is set back to 20 when the stored text is not a number, so whatever the parse left
    // in vat is not used. The globals for rate, currency and path are filled before the command
    // starts.
    if (!vb::ParseStoredNumber(stored.toString(), &vat)) vat = 20;
    BillVatRate = vat;
    // The bill's currency, as opening the bill takes it.
    BillCurrency = GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), QStringLiteral("currency"),
                                     QStringLiteral("£"))
                       .toString();
    CurrentBillPath = bill.ID();

    // The program's own command: the rebuild and its messages, then the analysis shown.
    bool shown = false;
    int stepsResult = 0;
    HeadlessAnalysisWindow window;
    // Runs inside the command, when it asks for the analysis window. The model lives only as long
    // as this call, so all the steps have to run here, and their result is passed out through
    // stepsResult. A set-up that closes the analysis runs no step and leaves that result at 0.
    window.show = [&](const QString& ID) {
        shown = true;
        ResAnalysisModel model(bill.conData());
        model.ID = ID;
        if (model.SetupResAnalysis() == ResAnalysisModel::Setup::Closed) {
            out << "closed\n";
            return;
        }
        stepsResult = RunSteps(model, bill, prompter, args, out, err);
    };
    // The former service is put back on each way out. The guard is declared after the window, so
    // the service no longer points to the window by the time it is destroyed.
    CommandWindows* const before = Service<CommandWindows>::Install(&window);
    const auto restoreWindows = qScopeGuard([before] { Service<CommandWindows>::Install(before); });
    // A failed command returns 1 whatever the steps gave. When it ends without failure but never
    // asked for the window, shown is still false and "stopped" is printed with exit code 0.
    if (RunCommandGuarded(ResAnalysisCommand) != 0) return 1; // said on stderr
    if (!shown) {
        out << "stopped\n";
        return 0;
    }
    return stepsResult;
}
