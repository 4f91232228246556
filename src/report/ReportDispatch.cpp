/*
 * Carries one report run from the chosen output option to the builder that makes it. CreateReport
 * wraps Dispatch, which first makes sure the bill can be read, then has its calculations checked,
 * and only then picks a builder by report type. The bill of quantities and the two resource
 * reports also need the sorted work table, so WorkTable stands between them and their builders;
 * the dimension and side-cast reports go straight to theirs. The current bill is shared state: the
 * path and message functions ask for it afresh on each call and use the passed id only when there
 * is none.
 */
#include "report/ReportDispatch.h"

#include "calc/BillContext.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/OutOfMemory.h"
#include "platform/jet/FileInUse.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/CompositeTree.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/ReportWorkTable.h"

#include <exception>

namespace {

// Serves both as the type Dispatch compares with and as the fallback for an option the table does
// not list.
const QString kBill = QStringLiteral("Bill of Quantities");
using reportshared::kErrUnexpected;

struct TypeRow {
    const char* option;
    const char* type;
    // False for the rows whose run does not take the dialog's printer template; TakesTemplatePath
    // hands it out.
    bool templatePath;
};

// The dialog's output options in the order of its list.
constexpr TypeRow kTypes[] = {
    {"Preview", "Bill of Quantities", true},
    {"Preview + Text File", "Bill of Quantities", true},
    {"Dimension", "Dimension", true},
    {"Preview + PDF File", "Bill of Quantities", true},
    {"Preview + Excel", "Bill of Quantities", true},
    {"Preview + CITE", "Bill of Quantities", true},
    {"Preview + Excel (Unformatted)", "Bill of Quantities", true},
    {"Dimension - Excel", "DimensionExcel", false},
    {"Resource - Detailed", "Resource - Detailed", false},
    {"Resource - Simple", "Resource - Simple", false},
    {"Sidecast", "Sidecast", false},
    {"Estimate", "Estimate", true},
};

// Compares the whole text, letter case included, so "preview" finds no row. The result points into
// the constant table and stays valid; null means an unlisted option, for which each caller has its
// own default.
const TypeRow* TypeRowOf(const QString& option) {
    for (const TypeRow& row : kTypes)
        if (option == QLatin1String(row.option)) return &row;
    return nullptr;
}

// A report whose builder is not installed says so and changes nothing.
void Run(void (ReportOutputs::*output)(ReportRunState&), ReportRunState& run, const QString& report) {
    if (ReportOutputs* outputs = Service<ReportOutputs>::Get())
        (outputs->*output)(run);
    else
        ui::MsgBox("The report " + report + " is not part of this program.", ui::vbInformation);
}

// The work table of the bill, built and sorted; false when the report must not go on: the copy failed
// (said by CreateDVPT, and DVPT may still hold an earlier report's rows), the merge could not be written
// (said by SortData) or, `honourCancel`, the warnings
// list was cancelled.
bool WorkTable(ReportRunState& run, const QString& billId, bool honourCancel) {
    // Set before each step, because CreateReport puts StageText into its error report and so shows
    // how far the run came.
    run.StageText = QStringLiteral("Starting CreateDVPT");
    if (CreateDVPT(billId) != 0) return false;
    run.StageText = QStringLiteral("Starting SortData");
    switch (SortData(run.Options().Dialog.Checked(QStringLiteral("chkIncludePrices")))) {
    case SortOutcome::Unwritable:
        return false;
    case SortOutcome::Cancelled:
        // A cancelled warnings list stops the bill of quantities (honourCancel true gives false
        // here), while the resource reports pass false and go on with the table.
        return !honourCancel;
    case SortOutcome::Sorted:
        break;
    }
    return true;
}

// The calculation check, which writes its corrections into the bill; a bill that cannot be written is said
// to be printed as it is stored.
void CheckBeforeReport(const QString& billId) {
    const QString why = ReportBillUnwritable(billId);
    // An empty reason means the bill can be written. Otherwise the reason is the middle of the
    // sentence below, as in "The bill PATH is read-only, so it is printed as it is stored", so its
    // wording must fit there.
    if (why.isEmpty()) return CheckCalculations(false);
    ui::MsgBox("The bill " + ReportBillPath(billId) + " " + why +
                   ", so it is printed as it is stored: the check of its calculations and the rebuild of its "
                   "rates, which write into it, are left out.",
               ui::vbInformation + ui::vbOKOnly, reportshared::kTitle);
}

// A bill that another program holds so that it cannot be read makes no report: said, and nothing is made.
bool BillReadable(const QString& billId) {
    const BillContext* bill = CurrentBill();
    // Without a current bill there is no connection to test, and the run goes on.
    if (!bill || !jet::HeldAgainstReading(bill->conData())) return true;
    ui::MsgBox(BillUnreadableText(billId) +
                   ", so the report was not made. Try again when no other program is using it.",
               ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
    return false;
}

// The order matters: the readability test comes before the calculation check, which works on the
// bill, and the check comes before the work table, so that the table is built after any
// corrections. A type without a branch, such as "Estimate", still gets the check but builds
// nothing.
void Dispatch(ReportRunState& run, const QString& billId) {
    if (!BillReadable(billId)) return;
    CheckBeforeReport(billId);
    ui::DoEvents();
    const QString& type = run.Options().ReportType;
    if (type == kBill) {
        if (WorkTable(run, billId, true)) run.CreateBQ();
    } else if (type == QLatin1String("Dimension") || type == QLatin1String("DimensionExcel")) {
        // Both dimension types share one builder. The output option is passed as the name, so a
        // missing builder is announced as "Dimension - Excel", the text the user chose, and not as
        // "DimensionExcel".
        Run(&ReportOutputs::DimReport, run, run.Options().OutputOption);
    } else if (type == QLatin1String("Resource - Detailed")) {
        if (WorkTable(run, billId, false)) Run(&ReportOutputs::ResourceDetailedExcel, run, type);
    } else if (type == QLatin1String("Resource - Simple")) {
        if (WorkTable(run, billId, false)) Run(&ReportOutputs::ResourceSimpleExcel, run, type);
    } else if (type == QLatin1String("Sidecast")) {
        Run(&ReportOutputs::SidecastExcel, run, type);
    }
}

} // namespace

QString ReportBillPath(const QString& billId) {
    const BillContext* bill = CurrentBill();
    // The bill may exist without a connection, so both are tested before the path is taken.
    return bill && bill->conData() ? bill->conData()->Path() : billId;
}

QString BillUnreadableText(const QString& billId) {
    return "The bill " + ReportBillPath(billId) + " is in use by another program and cannot be read now";
}

QString RatesNotRebuiltText(int number, const QString& description) {
    const jet::Error error{number, description};
    // The bill's own figures that no costing takes, which the rebuild names in words.
    if ((number == vb::kErrTypeMismatch || number == kErrCompositeContainsItself) && !description.isEmpty())
        return "The rates of the bill " + ReportBillPath(QString()) +
               " could not be worked out afresh: " + description + ".";
    // Reached also by a type mismatch or a composite containing itself that came without a
    // description; these then get a text only if they count as a refused write.
    if (number == 0 || !IsRefusedWrite(error)) return {};
    return "The rates of the bill " + ReportBillPath(QString()) +
           " could not be worked out afresh for the report, because the bill cannot be written: " +
           WriteFailureReason(error);
}

QString ResourcesLeftOutText(const QStringList& leftOut, const QString& output) {
    if (leftOut.isEmpty()) return {};
    return QStringLiteral("Some composites of the bill are built of resources that the bill's resources do "
                          "not hold (a bill from before Upgrade Bill, or whose resources were cleared):\n") +
           leftOut.join(QLatin1Char('\n')) + QStringLiteral("\n") + output +
           QStringLiteral(" leaves the cost of those resources out of its resource figures; the items' rates "
                          "are shown as they are stored.");
}

QString ReportBillUnwritable(const QString& billId) {
    // The file itself is tested before the connection, so a read-only file that another program
    // also holds is reported as read-only. With no current bill only the file tests apply.
    const QString path = ReportBillPath(billId);
    if (!IsWritableDocument(path))
        return OnReadOnlyDisk(path) ? QStringLiteral("is on a read-only disk")
                                    : QStringLiteral("is read-only");
    const BillContext* bill = CurrentBill();
    if (bill && jet::HeldForWritingElsewhere(bill->conData()))
        return QStringLiteral("is in use by another program");
    return QString();
}

QString ReportTypeFor(const QString& outputOption) {
    const TypeRow* row = TypeRowOf(outputOption);
    return row ? QString::fromLatin1(row->type) : kBill;
}

bool TakesTemplatePath(const QString& outputOption) {
    const TypeRow* row = TypeRowOf(outputOption);
    // An unlisted option takes the template, in step with ReportTypeFor, which makes it a bill of
    // quantities.
    return !row || row->templatePath;
}

void CreateReport(ReportRunState& run, const QString& billId) {
    // Declared outside the try block, so it is still alive while the handlers below run.
    MemoryCommand named(QStringLiteral("making the report"));
    try {
        Dispatch(run, billId);
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the next one: std::bad_alloc derives from std::exception
        // and would otherwise be reported as an unexpected error.
        SayOutOfMemory();
    } catch (const std::exception& e) {
        ReportError(kErrUnexpected, QString::fromLocal8Bit(e.what()), QStringLiteral("CreateReport"),
                    QStringLiteral("frmReportPrint"), run.StageText, 0);
    }
}
