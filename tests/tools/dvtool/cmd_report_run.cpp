// A report run's pieces on files: the output bridge's text box on a fresh document.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "pdf/PdfShell.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "report/ReportRunState.h"

#include <QTemporaryDir>

namespace {

QString Number(double value) {
    return QString::number(value, 'g', 15);
}

// A template in `folder` whose only level, 4, is Arial 10 indented 0.5 cm; its Levels table, on that row.
jet::RecordsetPtr OneLevel(const QString& folder, QTextStream& err) {
    const QString path = folder + QStringLiteral("/textbox.dvt");
    jet::ConnectionPtr con;
    jet::RecordsetPtr levels;
    if (clsDBManagement().CreateTemplate(path) != 0 || OpenConnection(con, path, QString()) != 0 ||
        con->Execute(QStringLiteral("INSERT INTO Levels (Level, FontName, FontSize, Indent, Bold, Italics, "
                                    "Underline) VALUES (4, 'Arial', 10, 0.5, 0, 0, 0)")) != 0 ||
        OpenRecordset(levels, con, QStringLiteral("Select * from [Levels]"), false) != 0) {
        err << "cannot make a template: " << LastErrorText << "\n";
        return nullptr;
    }
    return levels;
}

} // namespace

DV_COMMAND(report_textbox, "report-textbox TEXT Y ROW [ALIGN] [OPTION]",
           "writes TEXT (\\n a line break) through the report's text box at x 2 in a level of Arial 10 "
           "indented 0.5, 10 cm wide, on a new document with the output OPTION (default \"Preview\") and "
           "multi-line cells on; prints the texts written (\"text X Y ALIGN LINE\"), the cells (\"cell ROW "
           "COLUMN LINE\"), then \"y Y\" and \"row R\"") {
    bool yOk = false, rowOk = false, alignOk = true;
    double y = args.value(1).toDouble(&yOk);
    qint32 row = args.value(2).toInt(&rowOk);
    const int align = args.size() > 3 ? args[3].toInt(&alignOk) : 0;
    if (args.size() < 3 || args.size() > 5 || !yOk || !rowOk || !alignOk) {
        err << "usage: dvtool report-textbox TEXT Y ROW [ALIGN] [OPTION]\n";
        return 2;
    }
    QTemporaryDir folder;
    const jet::RecordsetPtr levels = OneLevel(folder.path(), err);
    if (!levels) return 1;
    levels->MoveFirst();

    ReportRunState run;
    run.OutputOption = args.size() > 4 ? args[4] : QStringLiteral("Preview");
    ExcelMultiLineSetting = true;
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->AddWorkbook();
    const pdf::FolderOpener opener = pdf::SetFolderOpener([](const QString&) { return true; });
    if (run.OutputOption == QLatin1String("Preview + PDF File")) {
        CurrentBillPath = folder.filePath(QStringLiteral("textbox.dvp"));
        run.StartPDF(true);
        run.PdfDocument->PDFBeginDoc();
    }
    const int doc = dpStartDoc(0, QStringLiteral("textbox"), QString(), 1, print::kPaperA4, 0, -1, 140);
    if (print::ReportStartFailure(doc)) return 1;

    ReportTextBox box;
    box.Text = QString(args[0]).replace(QLatin1String("\\n"), QLatin1String("\n"));
    box.SetWidth(10 * ReportTextBox::kTwipsPerCm);
    run.WriteTextBox(doc, box, 2, y, align, levels, 4, row);

    for (const QString& line : print::OpenDocument(doc)->Dump())
        if (line.startsWith(QLatin1String("text "))) out << line << "\n";
    const excel::Worksheet* sheet = ExcelApp->ActiveSheet();
    for (const auto& [at, cell] : sheet->CellMap())
        out << "cell " << at.first << " " << at.second << " " << sheet->Text(at.first, at.second) << "\n";
    out << "y " << Number(y) << "\n"
        << "row " << row << "\n";

    print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
    dpEndDoc(doc, print::kEndDocPreview);
    if (run.PdfDocument) run.PdfDocument->PDFEndDoc();
    pdf::SetFolderOpener(opener);
    ExcelApp.reset();
    return 0;
}
