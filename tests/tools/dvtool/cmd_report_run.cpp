// A report run's pieces on files: the start of a run on a printer template, and the output bridge's text box
// on a fresh document.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "pdf/PdfShell.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"
#include "resources/ResourceAnalysis.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using cmdhelp::Number;

// A template in `folder` whose only level, 4, is Arial 10 indented 0.5 cm; its Levels table, on that row.
jet::RecordsetPtr OneLevel(const QString& folder, QTextStream& err) {
    const QString path = folder + QStringLiteral("/textbox.dvt");
    jet::ConnectionPtr con;
    jet::RecordsetPtr levels;
    // The conditions run left to right and stop at the first failure, so the row is inserted only
    // into a template that was created and opened. The caller gets a null pointer on failure and
    // has to test for it.
    if (clsDBManagement().CreateTemplate(path) != 0 || OpenConnection(con, path, QString()) != 0 ||
        con->Execute(QStringLiteral("INSERT INTO Levels (Level, FontName, FontSize, Indent, Bold, Italics, "
                                    "Underline) VALUES (4, 'Arial', 10, 0.5, 0, 0, 0)")) != 0 ||
        OpenRecordset(levels, con, QStringLiteral("Select * from [Levels]"), false) != 0) {
        err << "cannot make a template: " << LastErrorText << "\n";
        return nullptr;
    }
    return levels;
}

// The columns are numbered from 1, so element 0 of the seven is left out and six numbers are
// printed.
QString Numbers(const std::array<qint32, 7>& columns) {
    QStringList n;
    for (size_t k = 1; k < columns.size(); ++k)
        n << QString::number(columns[k]);
    return n.join(u' ');
}

// Only doubles go through Number. Other types use QVariant's own text, so a null value prints as
// nothing after its tab.
QString StateValueText(const QVariant& value) {
    return value.typeId() == QMetaType::Double ? Number(value.toDouble()) : value.toString();
}

void PrintRunState(const ReportRunState& run, QTextStream& out) {
    const clsTextStyle& style = run.PageStyle;
    // Takes elements 1 to 5, as the end iterator is exclusive. ResourceNames must hold at least
    // six elements for these iterators to be valid.
    const QStringList resources(run.ResourceNames.begin() + 1, run.ResourceNames.begin() + 6);
    // Every value is read while this list is built, before the first line is printed. Both sort
    // sections are dereferenced here, so the function may be called only after Initialise has
    // opened the template.
    const QList<QPair<QString, QString>> lines = {
        {"StartingPage", QString::number(run.Page.StartingPage)},
        {"PageNo", QString::number(run.Page.PageNo)},
        {"SectionCode", run.SectionCode},
        {"ItemCount", QString::number(run.ItemCount)},
        {"MarginTop", StateValueText(run.Page.MarginTop)},
        {"MarginBottom", StateValueText(run.Page.MarginBottom)},
        {"DescriptionX", Number(run.Page.DescriptionX)},
        {"DescriptionWidth", Number(run.Page.DescriptionWidth)},
        {"DescriptionRight", Number(run.Page.DescriptionRight)},
        {"IsPortrait", run.Page.IsPortrait ? "True" : "False"},
        {"PageStyle", QStringList{StateValueText(style.FontName()), StateValueText(style.FontSize()),
                                  QString::number(style.Bold()), QString::number(style.Italics())}
                          .join(u' ')},
        {"XLRateColumns", Numbers(run.XLRateColumns)},
        {"XLTotalColumns", Numbers(run.XLTotalColumns)},
        {"XLMargins",
         QStringList{Number(run.XLLeftMargin), Number(run.XLRightMargin), Number(run.XLTopMargin),
                     Number(run.XLBottomMargin), Number(run.XLHeaderMargin), Number(run.XLFooterMargin)}
             .join(u' ')},
        {"XLPageHeight", QString::number(run.XLPageHeight)},
        {"Section1", run.CurrentSort1Section->CurrName()},
        {"Section2", run.CurrentSort2Section->CurrName()},
        {"Ref1", run.SectionRefs[1]},
        {"Ref2", run.SectionRefs[2]},
        {"ResourceNames", resources.join(u'|')},
    };
    for (const auto& [name, value] : lines)
        out << name << "\t" << value << "\n";
}

} // namespace

DV_COMMAND(report_init, "report-init BILL TEMPLATE CONFIG [preview] [NAME=VALUE ...]",
           "copies and sorts BILL as a report does, sets the dialog's values (NAME=VALUE as report-sections "
           "takes them) and starts a run on TEMPLATE; prints NAME<TAB>VALUE of the run's start (with preview "
           "only LastDbResult). Messages on stderr") {
    if (args.size() < 3) {
        err << "usage: dvtool report-init BILL TEMPLATE CONFIG [preview] [NAME=VALUE ...]\n";
        return 2;
    }
    QStringList rest = args.mid(3);
    // The word counts as the option only directly after CONFIG. Anywhere later it is handed to
    // ReportDialogValues with the other assignments.
    const bool preview = !rest.isEmpty() && rest.first() == QLatin1String("preview");
    if (preview) rest.removeFirst();
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], args[2], err)) return 1;
    ReportRunState run;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, rest, run.EditOptions().Dialog, err)) return 2;
    // The service keeps a pointer to this object, hence the static lifetime. It is installed after
    // the last early return, so each path from here on reaches the line that removes it again.
    static ResourceRateExplosion rates;
    Service<RateExplosion>::Install(&rates);
    int rc = 0;
    {
        dvtool::WarningsAnswer answer(err, false);
        rc = CreateDVPT(bill.ID());
        if (rc == 0) SortData(run.Options().Dialog.Checked(QStringLiteral("chkIncludePrices")));
    }
    if (rc == 0) {
        CurrentTemplatePath = QFileInfo(args[1]).absoluteFilePath();
        run.Initialise(preview ? QStringLiteral("preview") : QString());
        // The run's state is printed only without preview and with the template open, while
        // LastDbResult is printed in either case. A template that fails to open therefore shows in
        // that line and not in the exit code, which follows CreateDVPT alone.
        const bool opened = run.ReportTemplateConnection && run.ReportTemplateConnection->IsOpen();
        if (!preview && opened) PrintRunState(run, out);
        out << "LastDbResult\t" << LastDbResult << "\n";
    }
    run.CloseTemplate();
    ReportRecordset.reset();
    Service<RateExplosion>::Install(nullptr);
    bill.Close();
    return rc == 0 ? 0 : 1;
}

DV_COMMAND(report_textbox, "report-textbox TEXT Y ROW [ALIGN] [OPTION]",
           "writes TEXT (\\n a line break) through the report's text box at x 2 in a level of Arial 10 "
           "indented 0.5, 10 cm wide, on a new document with the output OPTION (default \"Preview\") and "
           "multi-line cells on; prints the texts written (\"text X Y ALIGN LINE\"), the cells (\"cell ROW "
           "COLUMN LINE\"), then \"y Y\" and \"row R\"") {
    // The texts are converted before their number is checked. A missing Y or ROW reads as a null
    // string, which fails to convert, so the one test below covers missing and malformed
    // arguments. ALIGN may be absent: it is then 0 and counts as valid.
    bool yOk = false, rowOk = false, alignOk = true;
    double y = args.value(1).toDouble(&yOk);
    qint32 row = args.value(2).toInt(&rowOk);
    const int align = args.size() > 3 ? args[3].toInt(&alignOk) : 0;
    if (args.size() < 3 || args.size() > 5 || !yOk || !rowOk || !alignOk) {
        err << "usage: dvtool report-textbox TEXT Y ROW [ALIGN] [OPTION]\n";
        return 2;
    }
    // Declared before the levels recordset so that it is destroyed after it: the template file is
    // no longer held by that recordset when the folder is removed.
    QTemporaryDir folder;
    const jet::RecordsetPtr levels = OneLevel(folder.path(), err);
    if (!levels) return 1;
    levels->MoveFirst();

    ReportRunState run;
    run.EditOptions().OutputOption = args.size() > 4 ? args[4] : QStringLiteral("Preview");
    run.EditOptions().ExcelMultiLine = true;
    // The text box writes its cells through this global, so it needs a workbook before
    // WriteTextBox runs. The cells are read from the active sheet afterwards, and the global is
    // reset at the end.
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->AddWorkbook();
    const pdf::FolderOpener opener = pdf::SetFolderOpener([](const QString&) { return true; });
    // Only this option needs a PDF, and it has to be started and begun before the text box writes.
    // The bill path is first pointed into the temporary folder. With other options Pdf() is tested
    // again at the end before it is closed.
    if (run.Options().OutputOption == QLatin1String("Preview + PDF File")) {
        CurrentBillPath = folder.filePath(QStringLiteral("textbox.dvp"));
        run.Out.StartPDF(true);
        run.Out.Pdf()->PDFBeginDoc();
    }
    const int doc = dpStartDoc(0, QStringLiteral("textbox"), QString(), 1, print::kPaperA4, 0, -1, 140);
    if (print::ReportStartFailure(doc)) return 1;

    ReportTextBox box;
    // The argument carries a line break as the two characters backslash and n, so one\ntwo becomes
    // a box of two lines.
    box.Text = QString(args[0]).replace(QLatin1String("\\n"), QLatin1String("\n"));
    // The box takes its width in twips, while the x position, y and the level's indent are in
    // centimetres.
    box.SetWidth(10 * ReportTextBox::kTwipsPerCm);
    // y and row are variables because the values printed at the end are those they hold after this
    // call, not those given on the command line.
    run.Out.WriteTextBox(doc, box, 2, y, align, levels, 4, row);

    // The texts are read while the document is still open, through its handle, so this has to come
    // before dpEndDoc.
    for (const QString& line : print::OpenDocument(doc)->Dump())
        if (line.startsWith(QLatin1String("text "))) out << line << "\n";
    const excel::Worksheet* sheet = ExcelApp->ActiveSheet();
    for (const auto& [at, cell] : sheet->CellMap())
        out << "cell " << at.first << " " << at.second << " " << sheet->Text(at.first, at.second) << "\n";
    out << "y " << Number(y) << "\n"
        << "row " << row << "\n";

    // This handler lets the ended document go, since its texts are already printed. It must be in
    // place before dpEndDoc is called with the preview mode.
    print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
    dpEndDoc(doc, print::kEndDocPreview);
    if (run.Out.Pdf()) run.Out.Pdf()->PDFEndDoc();
    pdf::SetFolderOpener(opener);
    ExcelApp.reset();
    return 0;
}
