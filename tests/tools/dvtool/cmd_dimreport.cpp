// The dimension report on a project file: the calculation check, then the report, its document printed.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "excel/DimReport.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"

#include <QFile>
#include <QTemporaryDir>

using namespace dvtool;

// The order matters: the configuration and units are opened first, then the bill, then the check
// that the report relies on, and the two handlers are in place before the report runs. Any message
// shown makes the exit code 1, even if the document was printed.
DV_COMMAND(dim_report, "dim-report FILE [excel=OUT.xlsx] [heading=T] [projref=T] [config=CONFIG]",
           "runs the calculation check and the dimension report of the project FILE; prints the document "
           "(start OWNER|TITLE|OUTPUT|MODE|PAPER|LANDSCAPE|FLAGS|OPTIONS, its drawing, end MODE) and with "
           "excel= writes the workbook to OUT.xlsx; questions are answered No") {
    QMap<QString, QString> options;
    for (const QString& a : args.mid(1)) {
        // The first "=" splits the option, so "heading=A=B" gives the heading "A=B". A word
        // without "=" is refused along with unknown keys, and for a key given twice the last value
        // counts.
        const int eq = a.indexOf('=');
        const QString key = a.left(eq);
        if (eq < 0 || !QStringList{"excel", "heading", "projref", "config"}.contains(key)) {
            err << "usage: dvtool dim-report FILE [excel=OUT.xlsx] [heading=T] [projref=T] [config=CONFIG]\n";
            return 2;
        }
        options[key] = a.mid(eq + 1);
    }
    // Can come after the loop, because mid(1) of an empty list is empty and the loop then does
    // nothing.
    if (args.isEmpty()) {
        err << "usage: dvtool dim-report FILE [excel=OUT.xlsx] [heading=T] [projref=T] [config=CONFIG]\n";
        return 2;
    }
    EchoPrompter prompter(err);
    if (!OpenConfig(options.value("config"), err)) return 1;
    // Uses the configuration connection, so it can run only after OpenConfig has succeeded.
    OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), true);
    HeadlessBillOpen bill;
    if (bill.Connect(args[0]) != 0) {
        err << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    // CheckCalculations is not given the bill, so the bill's connection is put into the global
    // before the call.
    BillConnection = bill.conData();
    CheckCalculations(false);
    bill.ResortBill(0, 0); // the report reads the checked quantities

    // Takes the finished document in place of the normal end and writes it as text. The handler
    // refers to local variables, so the previous one is kept and put back before the function
    // ends.
    auto before = print::SetEndDocHandler([&](std::shared_ptr<print::PrintDocument> doc, int mode) {
        const auto& s = doc->Start();
        out << "start " << s.owner << "|" << s.title << "|" << s.output << "|" << s.mode << "|" << s.paper
            << "|" << (s.landscape ? 1 : 0) << "|" << s.flags << "|" << s.options << "\n";
        for (const QString& line : doc->Dump())
            out << line << "\n";
        out << "end " << mode << "\n";
    });
    QTemporaryDir shownFolder;
    const QString target = options.value("excel");
    // Starts as true so that a run in which the open handler is not called does not count as a
    // failed copy.
    bool copied = true;
    excel::SetWorkbooksFolder(shownFolder.path());
    auto openBefore = excel::SetOpenHandler([&](const QString& path) {
        // QFile::copy does not overwrite, so an earlier workbook at the target has to be removed
        // first. The report writes into the temporary folder, and only this copy outlasts the run.
        QFile::remove(target);
        copied = QFile::copy(path, target);
        return copied;
    });
    // The last argument picks the kind of output, and it follows from whether excel= was given.
    DimReport report(bill, options.value("heading"), options.value("projref"),
                     target.isEmpty() ? "Dimension" : "Dimension - Excel");
    report.CreateDimReport();
    // Both handlers and the workbook folder are set back as soon as the report is done, before the
    // locals they refer to and the temporary folder are gone.
    print::SetEndDocHandler(before);
    excel::SetOpenHandler(openBefore);
    excel::SetWorkbooksFolder({});
    bill.Close();
    // The globals still hold the bill's connection and the units after the bill is closed, so they
    // are let go here.
    BillConnection.reset();
    UnitsRecordset.reset();
    if (!copied) err << "dim-report: the workbook could not be written to " << target << "\n";
    return prompter.Shown() == 0 && copied ? 0 : 1;
}
