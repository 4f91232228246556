// The companion outputs of a bill of quantities run: the CITE and text files, the PDF file and the two
// workbooks, at the run's set-up, section changes, rows and end.

#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/os/WriteTarget.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/BillWorkbookSteps.h"
#include "report/CiteExport.h"
#include "report/FieldPositions.h"
#include "report/OutputSink.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace {

using reportshared::kCite;
using reportshared::kExcel;
using reportshared::kFlat;
using reportshared::kPdf;
using reportshared::kText;
using reportshared::kTitle;
const QString kMoneyFormat = QStringLiteral("#,##0.00");
// The CITE header and trailer lines, and the heading records, start after this many blanks.
const QString kCiteIndent(13, u' ');
const QString kCiteHeadingGap(12, u' ');

// An item row's total of the rate in `rateColumn`, relative to its row. Every item row asks for the same few
// texts: each is made once for its column and kept.
const QString& RateTotalFormula(qint32 rateColumn, bool percent) {
    static std::map<std::pair<qint32, bool>, QString> made;
    QString& formula = made[{rateColumn, percent}];
    if (formula.isEmpty())
        formula =
            QStringLiteral("=IF(RC4=\"\",\"\",ROUND(RC3*%1%2,2))")
                .arg(QStringLiteral("RC%1").arg(rateColumn), percent ? QStringLiteral("/100") : QString());
    return formula;
}

// The folder the save dialogs start in.
QString BillsFolder() {
    return Setting(settings::keys::DefBills);
}

// The save dialog of an export file; the chosen path, or empty when cancelled. A name typed without an
// extension gets `extension`, the one the filter names.
QString ChooseExportFile(const QString& filter, const QString& extension = {}) {
    ui::CommonDialog dialog;
    dialog.Filter = filter;
    dialog.DefaultExt = extension;
    dialog.FileName.clear();
    dialog.InitDir = BillsFolder();
    dialog.ShowSave();
    return QDir::fromNativeSeparators(dialog.FileName);
}

// The export file at `path`, written under a temporary name beside it; null, with the reason said, when it
// cannot be.
std::unique_ptr<QSaveFile> OpenExportFile(const QString& path) {
    QString why;
    if (!os::IsWritableTarget(path, &why)) {
        ui::MsgBox("The file " + path + " cannot be written: " + why, ui::vbExclamation, kTitle);
        return nullptr;
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (file->open(QIODevice::WriteOnly)) return file;
    ui::MsgBox("The file " + path + " cannot be written: " + file->errorString(), ui::vbExclamation, kTitle);
    return nullptr;
}

// The item's quantity as its record gives it.
double QuantityValue(const clsItem& item) {
    return colcontent::LeadingQuantity(item.Quantity(), item.ActualQuantity(), item.Units().toString());
}

// The workbook of a run that ends at its set-up is not shown.
void DropWorkbook() {
    if (!ExcelApp) return;
    while (ExcelApp->WorkbookCount() > 0)
        ExcelApp->Close(ExcelApp->GetWorkbook(1));
    ExcelApp.reset();
}

// A heading record: `level`, 12 blanks and the text, a text too long for one record continued on records of
// its own as a description is; then a blank record. `owner` names the text in the closing message.
void WriteCiteHeading(ReportRunState& run, const QString& level, const QString& text, const QString& owner) {
    run.NoteCiteText(text, owner);
    const QStringList sections = CiteDescriptionSections(text);
    run.ExportLine = level + kCiteHeadingGap + sections.value(0);
    run.CiteRecord(run.ExportLine);
    for (qsizetype i = 1; i < sections.size(); ++i) {
        run.ExportLine = CiteBlankRecord();
        PutAtColumn(run.ExportLine, kCiteDescriptionColumn, sections.at(i));
        run.CiteRecord(run.ExportLine);
    }
    run.ExportLine = CiteBlankRecord();
    run.CiteRecord(run.ExportLine);
}

// Items of a closing message, at most ten of them by name.
QString NamedItems(const QStringList& items) {
    return namedlist::FirstNamed(items, 10, QStringLiteral("\n"));
}

// Items named on one line, at most five of them, then how many more.
QString NamedInLine(const QStringList& items) {
    return namedlist::FirstNamed(items, 5, QStringLiteral(", "));
}

std::shared_ptr<excel::ExcelApp> NewWorkbookApp() {
    auto app = std::make_shared<excel::ExcelApp>();
    app->SetReportName(QFileInfo(CurrentBillPath).completeBaseName() + QStringLiteral(" - Bill"));
    return app;
}

} // namespace

bool ReportRunState::OutputSetUp() {
    RunCompleted = false;
    CiteQuantityTotal = 0;
    CiteLevelOffset = 1;
    CitePendingRate.reset();
    CiteQuantityWritten.reset();
    CiteRefusedRates.clear();
    CiteRefusedQuantities.clear();
    CiteRoundedFigures.clear();
    CiteClosestTexts.clear();
    CiteUncarriedTexts.clear();
    CiteDigitTexts.clear();
    CiteShortenedUnits.clear();
    CiteHeld.clear();
    ExportFile.reset();
    Out.DropPdf();
    if (Options().OutputOption == kCite) {
        const QString path = CiteFileName(ChooseExportFile(
            QStringLiteral("CITE Files (*.ebq)|*.ebq|Text Files (*.txt)|*.txt|All Files (*.*)|*.*")));
        if (path.isEmpty()) return false;
        ExportFile = OpenExportFile(path);
        if (!ExportFile) return false;
        // A line break in a text would end its header line early.
        const QString reference = Options().Dialog.Text(QStringLiteral("txtProjReference"));
        const QString heading = Options().Dialog.Text(QStringLiteral("txtReportHeading"));
        // Only the header carries the file's name: a name in another script goes there in Latin letters.
        const CiteCarried name = CiteFileNameText(QFileInfo(path).fileName());
        if (name.fit != CiteCarried::Same) CiteClosestTexts << "the file's name, as \"" + name.text + "\"";
        NoteCiteText(reference, QStringLiteral("the project reference"));
        NoteCiteText(heading, QStringLiteral("the report heading"));
        const QStringList header = {
            QStringLiteral("VER=CITE42"), "CFR=" + name.text,         QStringLiteral("CUX=GBP"),
            QStringLiteral("REF=B/P/N"),  QStringLiteral("MOM="),     QStringLiteral("DEC=."),
            "QSR=" + CiteText(reference), "QSN=" + CiteText(heading), QStringLiteral("CBR="),
            QStringLiteral("PAN=1"),      QStringLiteral("SP1=NONE"), QStringLiteral("SP2=NONE")};
        for (const QString& line : header)
            WriteExportLine(kCiteIndent + line);
        WriteExportLine(QString(QChar(12)));
        ExportLine = CiteBlankRecord();
        if (SortField1 != QLatin1String("Primary Code")) {
            CiteLevelOffset = 3;
            WriteCiteHeading(*this, QStringLiteral("1"), heading, QStringLiteral("the report heading"));
            const QString section = CurrentSort1Section ? CurrentSort1Section->CurrName() : QString();
            WriteCiteHeading(*this, QStringLiteral("2"), section, "the section \"" + section + "\"");
        }
        if (SectionCode.isEmpty())
            SectionCode = QStringLiteral("00");
        else if (SectionCode.size() == 1)
            SectionCode = "0" + SectionCode;
    } else if (Options().OutputOption == kPdf) {
        if (!QFileInfo(DataFolder + QStringLiteral("Fonts")).isDir()) {
            ui::MsgBox(
                "You are missing the PDF fonts folder. You can download from the Dunvary website or call " +
                    Setting(settings::keys::SupportPhone),
                ui::vbExclamation, kTitle);
            return false;
        }
        Out.BeginPdf(Page.IsPortrait);
    } else if (Options().OutputOption == kText) {
        const QString path = ChooseExportFile(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                                              QStringLiteral("txt"));
        if (path.isEmpty()) {
            // A cancelled dialog makes this run, and the dialog's later ones, plain previews.
            ReportRunOptions& options = EditOptions();
            options.OutputOption = QStringLiteral("Preview");
            options.Dialog.ChooseOutputOption(options.OutputOption);
            return true;
        }
        ExportFile = OpenExportFile(path);
        if (!ExportFile) return false;
        ExportLine.clear();
        TextFileLines.clear();
        TextFileUtf8 = false;
    }
    return true;
}

bool ReportRunState::ExcelSetUp() {
    try {
        if (Options().OutputOption == kFlat) {
            ExcelApp = NewWorkbookApp();
            ExcelApp->SetVisible(true);
            excel::Workbook* book = ExcelApp->AddWorkbook();
            while (book->Count() > 1)
                book->Delete(book->Sheet(2));
            XLCurrentRow = 1;
            const QStringList headings = {"Bill",        "Section",  "Page", "Item Ref",
                                          "Description", "Quantity", "UoM",  "Rate"};
            for (int c = 1; c <= int(headings.size()); ++c)
                book->Sheet(1)->Cells(XLCurrentRow, c).SetValue(headings.at(c - 1));
            ++XLCurrentRow;
            return true;
        }
        if (Options().OutputOption != kExcel) return true;
        const QString section = CurrentSort1Section ? CurrentSort1Section->CurrName() : QString();
        if (section.contains(u']')) {
            ui::MsgBox(
                QStringLiteral("Unable to initialise Excel - the Section name is not setup properly. Check "
                               "your sort order and ensure you have no ']' characters in the section "
                               "name."),
                ui::vbCritical, kTitle);
            return false;
        }
        if (!Service<BillWorkbookSteps>::Get()) {
            ui::MsgBox(
                QStringLiteral("The maker of the formatted Excel workbook is not part of this program."),
                ui::vbCritical, kTitle);
            return false;
        }
        ExcelApp = NewWorkbookApp();
        excel::Workbook* book = ExcelApp->AddWorkbook();
        ExcelApp->SetVisible(true);
        while (book->Count() > 1)
            book->Delete(book->Sheet(1));
        const bool bySort2 = Options().Dialog.Checked(QStringLiteral("chkCollSumm2"));
        const std::shared_ptr<clsSection>& first = bySort2 ? CurrentSort2Section : CurrentSort1Section;
        const QString name =
            bySort2 ? (CurrentPage ? CurrentPage->Ref2() : QString()) + "-" + CurrentSort2Section->CurrName()
                    : section;
        LastDbResult = XLNewSectionSheet(name);
        // A first sheet that was not made ends the run, whichever level names it.
        if (LastDbResult != 0) {
            DropWorkbook();
            return false;
        }
        first->SetxlSheetName(NewSheetName);
        book->Delete(book->Sheet(1));
        ExcelApp->ActiveSheet()->GetRange(QStringLiteral("A1")).Select();
        XLDefaultLineHeight =
            GetInfoValue(TemplateGeneral, QStringLiteral("txtdeflineheight"), 15).toDouble();
        return true;
    } catch (const excel::ExcelError& e) {
        ui::MsgBox(e.Number() == 1004 ? QStringLiteral("Unable to communicate with external application")
                                      : e.Reason(),
                   ui::vbCritical, kTitle);
        DropWorkbook();
        return false;
    }
}

void ReportRunState::CiteSectionLine() {
    // Sorted by code, a section is named by its own heading, which the file carries as the bill's row: a
    // record of its name besides would read back as a heading of the section before.
    if (Options().OutputOption != kCite || CiteLevelOffset == 1) return;
    const QString section = CurrentSort1Section->CurrName();
    WriteCiteHeading(*this, QStringLiteral("2"), section, "the section \"" + section + "\"");
}

void ReportRunState::CiteRecordStart() {
    if (Options().OutputOption != kCite) return;
    ExportLine = QString::number(CurrentItem.level().toInt() + CiteLevelOffset) + CiteBlankRecord();
    CitePendingRate.reset();
}

void ReportRunState::RowOutputs() {
    if (Options().OutputOption == kFlat) {
        excel::Worksheet* sheet = FlatSheet();
        if (!sheet) return;
        // The leading apostrophe keeps each value a text, whatever it looks like.
        sheet->Cells(XLCurrentRow, 1).SetValue("'" + CurrentItem.Bill());
        if (CurrentPage && CurrentPage->Ref2().isEmpty()) CurrentPage->SetRef2(QStringLiteral("01"));
        sheet->Cells(XLCurrentRow, 2).SetValue("'" + (CurrentPage ? CurrentPage->Ref2() : QString()));
        sheet->Cells(XLCurrentRow, 3)
            .SetValue("'" + QString::number(CurrentPage ? CurrentPage->No() : Page.PageNo));
        const double between = SettingNumber(settings::keys::XlInc);
        // A step below one row would write the next row over this one.
        XLCurrentRow += std::max<qint32>(1, qint32(vb::Round(between + 1)));
    } else if (Options().OutputOption == kExcel) {
        WorkbookRowTotals();
    } else if (Options().OutputOption == kCite) {
        PlaceCiteRate();
        WriteSuperscriptAsDigit(QChar(0xB2), u'2');
        WriteSuperscriptAsDigit(QChar(0xB3), u'3');
        // An item, or a text at the items' level, is written with the headings held above it.
        const bool item =
            !vb::Trim(ExportLine.mid(kCiteQuantityColumn - 1)).isEmpty() || CurrentItem.level().toInt() >= 4;
        CiteRecord(ExportLine);
        ExportLine = CiteBlankRecord();
        CiteRecord(ExportLine);
        if (item) CiteRelease();
        CiteQuantityTotal += QuantityValue(CurrentItem);
    } else if (Options().OutputOption == kText) {
        WriteExportLine(TextFileLine(ExportLine));
        ExportLine.clear();
    }
}

void ReportRunState::WriteSuperscriptAsDigit(QChar superscript, QChar digit) {
    const qsizetype at = ExportLine.indexOf(superscript);
    if (at < 0) return;
    // The word it stands in, as the closing message names it.
    qsizetype from = at, to = at + 1;
    while (from > 0 && ExportLine.at(from - 1) != u' ')
        --from;
    while (to < ExportLine.size() && ExportLine.at(to) != u' ')
        ++to;
    const QString word = ExportLine.mid(from, to - from);
    ExportLine[at] = digit;
    CiteDigitTexts << CiteItemName() + ": \"" + word + "\" as \"" + ExportLine.mid(from, to - from) + "\"";
}

void ReportRunState::WorkbookRowTotals() {
    excel::Worksheet* sheet = FormattedSheet();
    if (!sheet) return;
    const QString units = CurrentItem.Units().toString();
    const bool lumpSum = units.toLower() == QLatin1String("npu");
    if (!units.isEmpty() && CurrentItem.Dims().toDouble() == 0 && !lumpSum) {
        // An item without dimensions (an "item", a sum) has no quantity on the sheet to multiply: its
        // amount is written as the printed bill prices it, its Actual Quantity times its rate.
        excel::Range total = sheet->Cells(XLCurrentRow, XLTotalColumns[1]);
        total.SetValue(itemamount::ItemAmount(CurrentItem.ActualQuantity(), CurrentItem.RateVal()));
        total.SetNumberFormat(kMoneyFormat);
    } else if (!units.isEmpty() && CurrentItem.Rate().toString() != QLatin1String("inc") && !lumpSum) {
        static FieldPositions unitsField({QStringLiteral("Units")});
        const bool percent =
            ReportRecordset && !ReportRecordset->Eof() &&
            itemamount::IsPercentUnit((unitsField.Use(ReportRecordset) && unitsField.At(0) >= 0
                                           ? ReportRecordset->Value(unitsField.At(0))
                                           : ReportRecordset->Value(QStringLiteral("Units")))
                                          .toString());
        for (int k = 1; k <= 6; ++k) {
            if (k > 1 && !Options().Dialog.Checked(reportshared::ExtraRateBox(k))) continue;
            excel::Range total = sheet->Cells(XLCurrentRow, XLTotalColumns[size_t(k)]);
            const QVariant quantity = sheet->Cells(XLCurrentRow, 3).Value();
            const QVariant rate = sheet->Cells(XLCurrentRow, XLRateColumns[size_t(k)]).Value();
            // Where the formula would round the product a penny away from the item's amount, the cell
            // holds the amount.
            const std::optional<double> amount =
                quantity.typeId() == QMetaType::Double && rate.typeId() == QMetaType::Double
                    ? itemamount::AmountUnlikeRoundFormula(quantity.toDouble(), rate.toDouble(), percent)
                    : std::nullopt;
            if (amount)
                total.SetValue(*amount);
            else
                total.SetFormulaR1C1(RateTotalFormula(XLRateColumns[size_t(k)], percent));
            total.SetNumberFormat(kMoneyFormat);
        }
    }
    if (Options().Dialog.Checked(QStringLiteral("chkIncludePrimaryCode")))
        sheet->Cells(XLCurrentRow, 26).SetValue(u'\'' + CurrentItem.PrimaryCode().toString());
    if (XLRowIncrement > 1) {
        sheet->Rows(XLCurrentRow + 1).SetRowHeight(XLDefaultLineHeight);
        sheet->Rows(XLCurrentRow + 2).Select();
        // Its height left to its contents.
        sheet->RowMap()[XLCurrentRow + 2].height.reset();
    }
    XLCurrentRow += XLRowIncrement;
}

void ReportRunState::CiteTrailer() {
    if (Options().OutputOption != kCite) return;
    CiteRelease();
    WriteExportLine(QString(QChar(12)));
    for (const QString& line :
         {QStringLiteral("END OF BOQ"), "QHT=" + CiteNumber(CiteQuantityTotal), QStringLiteral("RHT=0"),
          QStringLiteral("EHT=0"), QStringLiteral("END OF FILE")})
        WriteExportLine(kCiteIndent + line);
    WriteExportLine(QString(QChar(12)));
}

void ReportRunState::CloseOutputs() {
    if (ExcelApp && (!MoneyTooLarge.isEmpty() || !HeadWatch.Met().isEmpty())) {
        // A run refused for money it could not count makes no workbook either: it would hold no totals; nor
        // one refused for its template.
        DropWorkbook();
    } else if (ExcelApp) {
        const bool inexact = RunCompleted && !Totals.SpreadsheetAddsExactly();
        if (inexact) NoteInexactSums();
        // The workbook is handed to the user (saved and opened) whichever other way the run ended.
        if (!ExcelApp->Quit()) ui::MsgBox(ExcelApp->LastError(), ui::vbExclamation, kTitle);
        ExcelApp.reset();
        if (inexact) ui::MsgBox(InexactSumsText() + ".", ui::vbInformation, kTitle);
    }
    if (ExportFile) {
        const bool cite = RunCompleted && Options().OutputOption == kCite;
        if (CiteRefused())
            ui::MsgBox("The CITE file " + ExportFile->fileName() + " was not written." + CiteRefusal(),
                       ui::vbExclamation, kTitle);
        else if (RunCompleted && !os::CommitWhole(*ExportFile))
            ui::MsgBox("The file " + ExportFile->fileName() +
                           " could not be written: " + ExportFile->errorString(),
                       ui::vbExclamation, kTitle);
        else if (cite && !(CiteClosestTexts.isEmpty() && CiteShortenedUnits.empty() &&
                           CiteRoundedFigures.empty() && CiteDigitTexts.isEmpty()))
            ui::MsgBox("The CITE file " + ExportFile->fileName() + " was written." + CiteChanges(),
                       ui::vbInformation, kTitle);
        // Not committed, the temporary copy goes and the file at the path stays as it was.
        ExportFile.reset();
    }
    if (!RunCompleted) Out.DropPdf();
    if (RunCompleted && Out.PdfOn())
        if (const QString note = Out.UndrawnCharactersNote(); !note.isEmpty())
            ui::MsgBox(note, ui::vbInformation, kTitle);
}

QString ReportRunState::InexactSumsText() {
    return QStringLiteral(
        "The bill's amounts are too large for a spreadsheet, which adds in numbers of about 15 "
        "digits, to add to the penny: the workbook's sums may be off by pence, where the "
        "bill's own totals are exact");
}

void ReportRunState::NoteInexactSums() {
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    excel::Worksheet* sheet = book && book->Count() > 0 ? book->Sheet(book->Count()) : nullptr;
    if (!sheet) return;
    // Below whatever the last sheet holds, where its final totals are read.
    const excel::Worksheet::Used used = sheet->UsedRange();
    const int row = used.rowCount > 0 ? used.firstRow + used.rowCount + 1 : 1;
    try {
        sheet->Cells(row, 2).SetValue("'Note: " + InexactSumsText() + ".");
    } catch (const excel::ExcelError&) {
        // The closing message still says it.
    }
}

bool ReportRunState::CiteRefused() const {
    return RunCompleted && Options().OutputOption == kCite &&
           (!CiteRefusedRates.isEmpty() || !CiteRefusedQuantities.isEmpty() || !CiteUncarriedTexts.isEmpty());
}

QString ReportRunState::CiteRefusal() const {
    QString text;
    if (!CiteRefusedQuantities.isEmpty())
        text +=
            QStringLiteral("\n\nThe quantity field of a record holds %1 characters: a quantity is written to "
                           "as many decimals as fit, but the whole part of these quantities does not fit "
                           "it:\n")
                .arg(kCiteQuantityWidth) +
            NamedItems(CiteRefusedQuantities);
    if (!CiteRefusedRates.isEmpty())
        text += QStringLiteral("\n\nThe rate field of a record holds %1 characters (%2 where a gross rate "
                               "follows): a rate is written to as many decimals as fit, but the whole pounds "
                               "of these rates do not fit it:\n")
                    .arg(kCiteRateWidth)
                    .arg(kCiteRateWidthBeforeGross) +
                NamedItems(CiteRefusedRates);
    if (!CiteUncarriedTexts.isEmpty())
        text +=
            QStringLiteral("\n\nA CITE file carries only the Windows-1252 characters (Latin script). These "
                           "texts hold characters that have no close form there:\n") +
            NamedItems(CiteUncarriedTexts) +
            QStringLiteral("\nWrite them in Latin letters, or choose another output for this bill.");
    return text;
}

QString ReportRunState::CiteChanges() const {
    QString text;
    if (!CiteRoundedFigures.empty())
        text +=
            QStringLiteral("\n\nThese quantities and rates have more decimals than their fields hold (a "
                           "quantity %1 characters, a rate %2, or %3 where a gross rate follows); each was "
                           "written to as many as fit, and the item's amount in the file (its quantity "
                           "times its rate, as written) differs from the bill's by the money shown:\n")
                .arg(kCiteQuantityWidth)
                .arg(kCiteRateWidth)
                .arg(kCiteRateWidthBeforeGross) +
            itemamount::MovedList(CiteRoundedFigures,
                                  QStringLiteral("The file's total differs from the bill's by "));
    if (!CiteClosestTexts.isEmpty())
        text +=
            QStringLiteral("\n\nThese texts hold characters that a CITE file (Windows-1252) cannot carry; "
                           "they were written in their closest form:\n") +
            NamedItems(CiteClosestTexts);
    if (!CiteDigitTexts.isEmpty())
        text +=
            QStringLiteral("\n\nThe first \"\u00B2\" and \"\u00B3\" of a record are written as the digits 2 "
                           "and 3, as readers of CITE files take them:\n") +
            NamedItems(CiteDigitTexts);
    if (!CiteShortenedUnits.empty()) {
        QStringList units;
        for (const CiteShortenedUnit& u : CiteShortenedUnits)
            units << "\"" + u.units + "\" as \"" + u.written + "\": " + NamedInLine(u.items);
        text +=
            QStringLiteral("\n\nThe units field holds %1 characters; these units were shortened (the items "
                           "that have them follow each):\n")
                .arg(kCiteUnitsWidth) +
            NamedItems(units);
    }
    return text;
}

void OutputSink::BeginPdf(bool portrait) {
    StartPDF(portrait);
    korPDF& writer = pdf_->Writer();
    writer.PDFBeginDoc();
    writer.PDFSetFont(QStringLiteral("0"), 10, 0);
    pdfFont_ = PdfFont{QStringLiteral("0"), 10, 0};
    writer.PDFSetAlignement(1);
    writer.PDFSetBorder(0);
}

void OutputSink::DropPdf() {
    // Waited for, so that what the writer held back is said before it goes.
    if (pdf_) pdf_->Wait();
    pdf_.reset();
    pdfFont_.reset();
}

void OutputSink::ClosePdf() {
    if (pdf_) pdf_->Close();
}

void OutputSink::FinishPdf() {
    if (!pdf_) return;
    pdf_->Writer().PDFEndDoc();
    pdf_.reset();
}
