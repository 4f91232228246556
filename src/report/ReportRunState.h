#pragma once
// The state a report run shares between its steps, kept beside the "Create Report" dialog that owns it: the
// printer template's tables and settings, the section and item being printed, the counters and the workbook
// rows, and the run's parts: the dialog's options (ReportRunOptions), the page engine (PageEngine), the sums
// (ReportTotals) and the output sink through which every text, rule and font of a run goes (OutputSink).
//
// Nothing here needs the window: the run reads the dialog from a copy of its controls taken when Print is
// pressed (Options), so that tests and the test driver run it on files alone.

#include "calc/MovedMoney.h"
#include "core/mdlGlobal.h"
#include "pdf/korPDF.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"
#include "platform/os/RunStop.h"
#include "platform/print/PrintDocument.h"
#include "report/CiteExport.h"
#include "report/OutputSink.h"
#include "report/PageEngine.h"
#include "report/PageHeadWatch.h"
#include "report/PaperRoom.h"
#include "report/ReportOptions.h"
#include "report/ReportTotals.h"
#include "report/TemplateLookups.h"
#include "report/TemplateTablesKey.h"
#include "report/clsItem.h"
#include "report/clsPage.h"
#include "report/clsSection.h"
#include "report/clsTextStyle.h"
#include "report/content/CellMemos.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <vector>

// The measuring and wrapping text box of a run: a text, a font and a width in twips. Measuring and printing
// both read its lines, so that the room a text is given is the room it takes.
class ReportTextBox {
public:
    static constexpr double kTwipsPerCm = 567;

    QString Text;
    print::PrintFont Font;

    // A negative width is refused (false) and the box keeps the width it had, as the platform's text box did.
    bool SetWidth(double twips);
    double Width() const { return width_; }
    // The displayed lines: hard line breaks end lines, long lines wrap at the width in the font.
    QStringList Lines() const { return Wrapped(); }
    int LineCount() const { return int(Wrapped().size()); }

private:
    // The lines as kept for the text, font and width: good until the next box is wrapped.
    const QStringList& Wrapped() const;

    double width_ = 0;
};

// The font of the Levels row on which `levels` stands: FontName, FontSize and the style bits of Bold,
// Italics and Underline (bold 1 + italic 2 + underline 4).
print::PrintFont LevelFont(const jet::RecordsetPtr& levels);
// The Indent of the Levels row on which `levels` stands; Null without one.
QVariant LevelIndent(const jet::RecordsetPtr& levels);

namespace excel {
class Worksheet;
}
struct CollectionMoney;
struct RuleEnds;

// A statement of a run, referred to rather than kept: each is a lambda that outlives the call it is given to,
// and a run gives several to every item's row and column.
class StatementRef {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, StatementRef>>>
    StatementRef(F&& statement) // not explicit: a lambda is passed as it stands
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(statement)))),
          call_([](void* object) { (*static_cast<std::remove_reference_t<F>*>(object))(); }) {}
    void operator()() const { call_(object_); }

private:
    void* object_;
    void (*call_)(void*);
};

class ReportRunState {
    ReportRunOptions options_;

public:
    ReportRunState() = default;
    // The references of a run are kept whatever way it ended (but for a shortage of memory, said).
    ~ReportRunState();
    ReportRunState(const ReportRunState&) = delete;
    ReportRunState& operator=(const ReportRunState&) = delete;

    // Empty collections and two new open sections.
    void Reset() {
        CommitReferences();
        Sort1Sections.clear();
        Sort2Sections.clear();
        Pages.clear();
        CurrentSort1Section = std::make_shared<clsSection>();
        CurrentSort2Section = std::make_shared<clsSection>();
        SectionRefs = {};
        saidUnknown_.clear();
        resourceFailureSaid_ = false;
        MoneyTooLarge.clear();
        moneyTooLargeSaid_ = false;
        HeadWatch.Clear();
        headMetSaid_ = false;
        Out.Watch = &HeadWatch;
        CurrentItem.ForgetUnits();
        furnitureRows_.reset();
        styledRows_.clear();
        descriptionFill_ = {};
        lookupsFrom_ = {};
        figureEdges_ = {};
        cells_ = {};
        options_.ExcelMultiLine = SettingFlag(settings::keys::ExcelMultiLine);
    }
    // Closes and releases the template connection; a failure to close changes nothing else.
    void CloseTemplate() {
        if (ReportTemplateConnection) ReportTemplateConnection->Close();
        ReportTemplateConnection.reset();
    }

    // Starts a run on the template at CurrentTemplatePath: its connection and ten tables and, unless mode
    // is "preview", its settings, the dialog's starting page, section text and extra rates, the first
    // section names, page and item, the resource categories. The caller tests LastDbResult afterwards: not
    // 0 when the template did not open, else what the rate work table's rebuild left there.
    void Initialise(const QString& mode);

    // ---- Text boxes ----
    // The box's n-th displayed line from 0; empty past the last.
    static QString TextBoxLine(const ReportTextBox& box, int n);

    // The name of the section of sort level 1 or 2 (SortField1, SortField2) that the current row of
    // ReportRecordset belongs to; it becomes the CurrName of the level's open section, and the reference in
    // front of a "~" goes into SectionRefs. At the end of the recordset: the sort column's name, nothing
    // changed. Another level: a message and an empty name.
    QString fnGetCurrentSection(int level);

    // ---- Document start and page furniture ----
    // Starts the run's print document (A4, landscape as the template says) and sets PageBottom
    // (LowestLineTop), OrientationText and the picture; a document that cannot start is said in a message
    // box.
    void InitDDoc();
    // Whether the template's centimetre settings are numbers, its margins keep every line of the bill (a
    // description's last as well as a quantity's, in the tallest level's font) on the paper and leave a
    // line's room on the page above the foot text, each level's font fits the line it is set on, its
    // description column (when it has one) is wide enough to set a description in and lies on the paper (and
    // without one, every description of the bill set unwrapped lies on it), each level's indented
    // descriptions and each column's quantities, rates, amounts, units and letters lie on the paper, and
    // every text and total it prints on each page (fixed texts, heading, section name, page label, foot text,
    // page totals, the collections' labels) lies on the paper and over no other; when not, says why, naming
    // each setting or text and where it would land, and the run must not start: it would print items or
    // totals off the paper (counted all the same) or over each other, page after page of nothing, or a letter
    // a line.
    bool TemplateLeavesRoom();
    // Draws the template's furniture on the current page (rules, fixed texts, the report heading, the section
    // text, the page label, the picture) and puts y at the top margin. A text whose template table is empty
    // is left out without a word.
    void BasePage(const QString& mode);
    // The label of the current page (General page1 and page2, the section text, the reference, the number).
    QString GetPageText() const;
    // The label with the template's words `page1` and `page2`.
    QString PageText(const QString& page1, const QString& page2) const;
    // The foot text of the page (`text`, or the template's "collection" text when it is empty), right-aligned
    // at its place, and the foot rules.
    void CollectionAdditions(const QString& text);
    // The template editor's sample page on the document `hfile`: rules, fixed texts, the sample section name
    // and page label, and the picture.
    void PreviewBasePage(int hfile);
    // Bold 1 + italic 2 + underline 4 of the current row of a template table with those flags.
    static qint16 TextStyleBits(const jet::RecordsetPtr& rs);

    // ---- The page engine ----
    // A field of the template's Levels row of `level` (its last row when the level is missing); Null is 0.
    // TemplateLevels is left on that row.
    QVariant fnLevels(const QString& fieldName, int level);
    // fnLevels read as a number (reportshared::Number).
    double fnLevelNumber(const QString& fieldName, int level);
    // The lines the item's description wraps to at `width` cm in the item's font (measured in `textBox`).
    qint32 FnNumberOfLines(const clsItem& item, ReportTextBox& textBox, double width);
    // The room in cm that the rows after the current one need down to and including the next quantity line;
    // Null when none follows. ReportRecordset keeps its row; CurrentItem is left on the last row examined.
    QVariant fnDistToNextQ();
    // Whether the row just printed needs fnDistToNextQ: a row high on its page goes on to the next row
    // whatever follows, which fills CurrentItem from that row when it gets there.
    bool LookAheadNeeded();
    // On a new page, the open headings from the repeat-heading level down that lead to CurrentItem's code.
    void RepeatHeadings();
    // Ends the page and starts the next with its furniture, foot text (none on the final summary) and page
    // record.
    void NewPage();
    // Rules across the Description column: two at y and y + 0.1, or one at y - 0.25; then one line down.
    void DoubleLine();
    void SingleLine();

    // ---- Page totals ----
    // Prints the page's running totals at its foot in the template's money columns, keeps them on the page
    // record and clears them; then the resource totals.
    void PageTotal();
    // The page's gross figure and resource-category totals at its foot.
    void PageResourceTotals();
    // The columns (name and place) in which PageTotal and PageResourceTotals print a page's figures.
    std::vector<std::pair<QString, double>> PageTotalPlaces();

    // ---- Column rendering ----
    // Renders the column on which TemplateColContents stands for CurrentItem (ReportRecordset on its row) on
    // every output of the run. The column "None" prints nothing; a content the run does not know is said once
    // per run.
    // False when the spreadsheet refused a call (said): the run must stop.
    bool PrintColMain();
    // Writes the item references the run made into DVPT's Page (one transaction per run, in the table's key
    // order); every way out of a run calls it.
    void CommitReferences();

    // ---- The bill of quantities run ----
    // One pass over ReportRecordset (built and sorted, on its first row): the pages, the sections' ends and
    // collections, the summary, the companion output, and the preview at the end. Ends early on an abort,
    // a refused spreadsheet call or a failed start; every way out commits the references and closes the
    // outputs.
    void CreateBQ();
    // What a run shows on its dialog (nothing where none is set): the status text, the progress bar's value
    // (0 to 100) and visibility.
    struct RunDisplay {
        std::function<void(const QString&)> Status;
        std::function<void(int)> Progress;
        std::function<void(bool)> ProgressVisible;
    };
    RunDisplay Display;
    // The user's stop of the run in hand (its dialog's Abort and Close), polled before each row; each run
    // is given a new one.
    os::RunStop Stop;
    // One statement of a run under the run's error handler. A spreadsheet call refused (1004) is said and
    // false returned: the run stops. Any other failure is said with the
    // statement's number `line`, reported (procedure "CreateBQ", StageText, `reportLine`) and true returned,
    // so that the run goes on after the statement. Money too large to count (MoneyTooLarge) is said after
    // the statement and false returned: the run stops, its files not written.
    bool Guarded(int line, int reportLine, StatementRef statement);
    // False, said, when MoneyTooLarge names money that could not be counted; true otherwise.
    bool MoneyCounted();
    // False when a line of the bill was set over a text of its page's head or another line (HeadWatch).
    bool HeadClear();
    // What a run stopped by HeadWatch is refused for: each thing that stops it (the top margin, a level's
    // font) with what prints the bill, as trials of the template on this bill find; HeadWatch's first
    // meeting as it is where they cannot tell.
    QStringList MeetingRefusals();
    // A trial of MeetingRefusals is running: it stops once its last line is laid out (TrialLaidOut).
    bool TrialRun = false;
    bool TrialLaidOut = false;
    // Says that the template cannot print the bill, and why.
    void SayTemplateRefused(const QStringList& why) const;
    // While a bill of quantities run lays out its rows: ends the page that a description has reached the foot
    // of and starts the next one, as the run changes pages, with the headings repeated; false when the run
    // must stop. Empty otherwise: a description then prints whole where it stands.
    std::function<bool()> ContinueOnNextPage;
    // The lines the row in hand takes on the page (at least 1): its description's, wrapped as it prints, when
    // the template prints descriptions. TemplateLevels stands on the row's level.
    int RowLineCount();

    // ---- The run's companion outputs (CITE, text, PDF, flat and formatted workbooks) ----
    // Before the document starts; false ends the run there (a cancelled CITE dialog, a file that cannot be
    // written, no fonts folder). A cancelled text dialog turns the run into a plain preview.
    bool OutputSetUp();
    // The workbooks' start, before the first row; false ends the run there (the section name holds "]", the
    // formatted workbook's steps are not installed, its first sheet was not made).
    bool ExcelSetUp();
    // The CITE lines of a new sort-1 section, and a record's start before the columns fill it.
    void CiteSectionLine();
    void CiteRecordStart();
    // After the columns of a row: the flat row, the workbook totals and row step, the CITE record, the text
    // line (the one the output option asks for). A refused workbook call raises excel::ExcelError.
    void RowOutputs();
    // The CITE file's trailer.
    void CiteTrailer();
    // Releases the workbook (shown, unless the run was refused for money too large to count, when it is
    // dropped) and closes the export file; every way out of a run calls it. The CITE or text
    // file is moved into place only when RunCompleted is set; otherwise it and the PDF are dropped and the
    // files at their paths stay as they were.
    void CloseOutputs();
    // Set by the run when it reaches its end, before CloseOutputs.
    bool RunCompleted = false;
    // The CITE level offset and quantity total of the run.
    int CiteLevelOffset = 1;
    double CiteQuantityTotal = 0;
    // The net rate of the CITE record being built. It is placed when the record's columns are done, when
    // it is known whether a gross rate follows it. A quantity or rate with more decimals than its field
    // holds is written to as many as it holds, and its item named in CiteRoundedFigures with the money its
    // amount in the file then differs from the bill's (a rate only when it does); one whose whole part does
    // not fit names its item in CiteRefusedQuantities or CiteRefusedRates, and the file is then not written.
    std::optional<CiteFigure> CitePendingRate;
    QStringList CiteRefusedRates, CiteRefusedQuantities;
    std::vector<itemamount::MovedLine> CiteRoundedFigures;
    // The quantity the record's item is priced at in the file when its quantity was cut, so that the money
    // a rate cut moves is told at it.
    std::optional<double> CiteQuantityWritten;
    // Writes the item's quantity into the record; `stored` is its text as the bill holds it, for the
    // closing message.
    void PlaceCiteQuantity(const CiteFigure& quantity, const QString& stored);
    void PlaceCiteRate();
    // Names the current item in CiteRoundedFigures when the pending rate, written as `written`, changes its
    // amount at the quantity written, or at its Actual Quantity when that was written whole.
    void NoteCiteRateRounded(const QString& written, std::optional<double> quantityWritten);
    // The texts the CITE file's code page cannot carry, by their owner ("01 \"Brick wall\"", a heading):
    // written in their closest form (listed when the file is written), or with no close form (the file is
    // then not written).
    QStringList CiteClosestTexts, CiteUncarriedTexts;
    void NoteCiteText(const QString& text, const QString& owner);
    // The record's first `superscript` ("²", "³") written as `digit`, the item and its word named in
    // CiteDigitTexts ("01 \"Wall\": \"mm²\" as \"mm2\"") for the closing message.
    QStringList CiteDigitTexts;
    void WriteSuperscriptAsDigit(QChar superscript, QChar digit);
    // Units longer than their field, each with the items that have it; NoteCiteUnits names the current item
    // under its units when they are shortened.
    std::vector<CiteShortenedUnit> CiteShortenedUnits;
    void NoteCiteUnits(const QString& units, const QString& written);
    // The current item as the CITE messages name it: its code and the start of its description.
    QString CiteItemName() const;
    // Whether the run reached its end and its CITE file was refused (a quantity or rate too wide, a text
    // with no close form), so that the file was not written.
    bool CiteRefused() const;
    // A workbook whose sums a spreadsheet cannot make to the penny says so on its last sheet, and the run's
    // closing message says it again.
    static QString InexactSumsText();
    void NoteInexactSums();
    // The parts of the closing message of a CITE file refused, or written with changes.
    QString CiteRefusal() const;
    QString CiteChanges() const;
    // The formatted workbook's default row height (the template's "txtdeflineheight").
    double XLDefaultLineHeight = 15;
    // The CITE records of headings and texts written since the last item. A page mark goes before them, so
    // that a heading is read on the page of the items it heads (the printed page shows it there).
    QStringList CiteHeld;
    void CiteRecord(const QString& line);
    void CiteRelease();
    // Writes the item's description from column 14 of ExportLine (strType "Text"; other types do nothing);
    // a description longer than 50 characters writes its earlier sections as records of their own.
    void CiteOut(const QString& strType, const clsItem& cItem);

    // ---- Section ends, collections and the summary ----
    // Close the open section of the second or first sort level: its last page's totals, its collection
    // page, the next section's record, first page and workbook sheet; the page sums and headings cleared.
    void EndSort2Section();
    void EndSort1Section();
    // The collection page of the last record of `sections` (the caller has started the page): one line per
    // page of the section, or per second-level section while ListSubsections holds, continued on further
    // pages under "Brought forward", then the total line; the totals go onto the record.
    void SectionCollection(std::vector<std::shared_ptr<clsSection>>& sections);
    // The final summary on the page the caller started: every first-level section with its collection page
    // and totals, the grand total, and with "Preview + Excel" the summary sheet. A template without money
    // columns is said and gives false, its summary left empty.
    bool MainCollection();

private:
    // Makes the workbook sheet `name` for `owner`; false, said with `failedName`, when it was not made.
    bool NewSheetForSection(const QString& name, clsSection& owner, const QString& failedName);
    void ForgetClosedSection();
    // Parts of the collection page and the summary: the amounts of a line (one figure, or whole units at
    // `major` and hundredths), the page a long collection goes on to, the summary's heading, lines and sheet
    // total row, and the two rules around a total line. An amount of no money is left blank unless
    // `showZero`.
    void WriteCollectionAmounts(itemamount::Money a1, itemamount::Money a2, itemamount::Money a3,
                                double major, const CollectionMoney& money, bool showZero = false);
    void CollectionOverflow(double major, double minor, const QString& fontName);
    // A figure right-aligned at the column ending at x, on the current line or at `top`, kept inside the
    // column: the amounts and rates of the bill's pages and their foot, its collections and the summary.
    void WriteColumnFigure(double x, const QString& text) { WriteColumnFigure(x, Page.y, text); }
    void WriteColumnFigure(double x, double top, const QString& text);
    // An item's figure on the current line, kept inside its column and right of the item's units, which
    // are written from their column's place rightwards.
    void WriteItemFigure(double x, const QString& text);
    void SummaryHeading(const QString& fontName);
    void SummaryLine(const clsSection& section, qint32 position, const CollectionMoney& money,
                     std::array<itemamount::Money, 3>& grand, excel::Worksheet* sheet);
    void SummarySheetTotal(excel::Worksheet* sheet, qint32 firstRow);
    // The sections the summary lists: those of the first level, or of the second when it alone is
    // collected.
    const std::vector<std::shared_ptr<clsSection>>& SummarisedSections() const;
    // The bill as its pages head it (the report heading), for a summary line of a section without a name;
    // "Bill" when the heading is empty.
    QString BillTitle() const;
    void DrawTotalRules(const RuleEnds& rules);

public:
    // ---- The formatted bill workbook's steps (BillWorkbookSteps; nothing without them) ----
    // 1 when the sheet was not made, else 0.
    int XLNewSectionSheet(const QString& name);
    // These let a failure of the workbook out as an excel::ExcelError (BillWorkbookSteps.h).
    void PageTotalExcel();
    void XLPageBreak();
    void XLFillPage();
    // The template's settings and the dialog's rate columns as a run reads them, on a template opened by
    // Initialise("preview"), and the sheet counter at 1: what the workbook's steps need without a bill.
    void ReadWorkbookSettings();

    // The measuring text box of the run (descriptions and headings).
    ReportTextBox txtTest;
    // The CITE or text file a run writes beside the preview, under a temporary name until the run completes;
    // null when none is open.
    std::unique_ptr<QSaveFile> ExportFile;
    // Writes one line in Windows-1252 ("?" for a character outside it) and CR LF to ExportFile (nothing
    // when none is open). A text-file field goes into ExportLine as TextFileField(text) (CiteExport.h).
    // The text file is written so while its lines fit the code page; the first that does not turns the whole
    // file into UTF-8 with a byte-order mark.
    void WriteExportLine(const QString& line);
    QStringList TextFileLines; // the text file's lines while it is in Windows-1252
    bool TextFileUtf8 = false;

    // ---- The run's parts ----
    // The dialog's options, set before the run (EditOptions) and read by it.
    const ReportRunOptions& Options() const { return options_; }
    ReportRunOptions& EditOptions() { return options_; }
    // Where the run stands on the page, and the page's furniture.
    PageEngine Page;
    // The page and collection sums.
    ReportTotals Totals;
    // The print document, the PDF writer and the workbook behind every text, rule and font of the run.
    OutputSink Out{options_};
    // The pages' heads watched for the bill's lines, where the template's top margin alone does not keep
    // them apart (WatchPageHead arms it).
    PageHeadWatch HeadWatch;

    // ---- Records ----
    clsItem CurrentItem;
    clsTextStyle PageStyle;
    std::shared_ptr<clsSection> CurrentSort1Section;
    std::shared_ptr<clsSection> CurrentSort2Section;
    std::shared_ptr<clsPage> CurrentPage;
    std::vector<std::shared_ptr<clsPage>> Pages;
    std::vector<std::shared_ptr<clsSection>> Sort1Sections;
    std::vector<std::shared_ptr<clsSection>> Sort2Sections;

    // ---- The printer template ----
    jet::ConnectionPtr ReportTemplateConnection;
    jet::RecordsetPtr TemplateLevels;
    jet::RecordsetPtr TemplateLines;
    jet::RecordsetPtr TemplateColumns;
    jet::RecordsetPtr TemplateColContents;
    jet::RecordsetPtr TemplateFixedText;
    jet::RecordsetPtr TemplateGeneral;
    jet::RecordsetPtr TemplateCollectionText;
    jet::RecordsetPtr TemplateProjectText;
    jet::RecordsetPtr TemplateSectionText;
    jet::RecordsetPtr TemplateCollectionLines;

    // Resource categories 1 to 5 (entries 0 and 6 to 9 stay empty).
    std::array<QString, 10> ResourceNames;

    // ---- Progress of the run ----
    QString StageText;
    QString ExportLine;
    QString SectionCode;
    qint32 ItemNumber = 0;
    qint32 ItemIndex = 0;
    qint32 ItemCount = 0;
    QVariant ItemExtension;
    QVariant pounds, pence;
    // Adds an amount to one of the run's sums of money. An amount or a sum that whole pence cannot count
    // is never printed as a figure: it is named in MoneyTooLarge (what it was, in words), and the run stops
    // at the end of the step, saying so.
    void AddMoney(itemamount::Money& sum, itemamount::Money amount, const QString& what = QString());
    QString MoneyTooLarge;
    bool ClosingSection = false;
    bool PrintingSummary = false;
    bool ListSubsections = false;
    // The reference split off the last "reference~name" value seen at sort levels 1 and 2 (element 0 unused).
    std::array<QString, 3> SectionRefs;

    // ---- The workbook ----
    // Columns of rates 1 to 6 and of their totals (entry 0 unused; 0: no column).
    std::array<qint32, 7> XLRateColumns{};
    std::array<qint32, 7> XLTotalColumns{};
    double XLLeftMargin = 0, XLRightMargin = 0, XLTopMargin = 0, XLBottomMargin = 0;
    double XLHeaderMargin = 0, XLFooterMargin = 0;
    qint32 XLPageHeight = 0;
    double XLDefaultRowHeight = 13.5;
    qint32 XLRowIncrement = 0;
    // The first heading row of the workbook's current page; its first item row is three below.
    qint32 XLPageHeadingRow = 0;
    qint32 XLPageFirstRow() const { return XLPageHeadingRow + 3; }
    qint32 XLSheetNumber = 0;
    qint32 XLCurrentRow = 0;
    qint32 XLBlockStartRow = 0;
    qint32 XLRowTableIndex = 0;
    // The row of each section collection's total, by its position in its collection (the one closed last
    // at that position).
    std::map<qint32, qint32> XLCollectionTotalRows;
    QString NewSheetName;

    // ---- The resource, side-cast and elemental workbooks ----
    // The section whose sheet is being written (Null before a run names one).
    QVariant XLSectionName;
    // The text of the query the run opens next.
    QString XLSql;

private:
    // Opens the template's tables, each read whole.
    void OpenTemplateTables();
    // Initialise's steps after the template's tables are open.
    void ReadDialog();
    void FirstSectionsAndPage();
    void ReadTemplateSettings();
    void SetExcelColumns();
    void ReadResourceNames();
    void FirstItem();
    // Levels, Columns and ColContents read once per run (again when the template's tables are reopened).
    const TemplateLookups& Lookups();
    // Where the page's text ends (28.5 cm portrait, 19.5 cm landscape) before the bottom margin.
    double PageFootCm() const;
    // The reasons TemplateLeavesRoom refuses a template (none when it prints): of its margins, read into
    // the page as numbers; of its description column; of each text and total it prints off the paper.
    // First the page settings that are not numbers (a margin, the description width, a drawn picture's
    // edges).
    QStringList NumberRefusals() const;
    // Of the bill's descriptions, where a template without a description width prints them unwrapped.
    QStringList UnwrappedRefusals(const PaperSize& paper);
    QStringList MarginRefusals(const PaperSize& paper);
    QStringList DescriptionRefusals(const PaperSize& paper) const;
    // Of the levels' indents and the columns' places.
    QStringList ColumnRefusals(const PaperSize& paper);
    QStringList FurnitureRefusals(const PaperSize& paper);
    // The Y of the template's foot text; infinity without one.
    double FootTextY();
    // A place on the page where the bill's lines stop, and what stops them there ("its foot text at y 26.5
    // cm"; nothing for the bottom margin).
    struct LineStop {
        double y = 0;
        QString what;
    };
    // The highest of the page number and the fixed texts in the lower half of the lines' room (infinity for
    // none).
    LineStop FootFurnitureTop();
    // The lowest a line of the bill starts on a page (the run's PageBottom): the page's foot less the bottom
    // margin, or higher, clear of the foot text, the page number and the fixed texts at the page's foot
    // (with the page totals' line below the last line when there is no foot text).
    LineStop LowestLine();
    double LowestLineTop();
    // The height of the tallest line a level's font sets, in centimetres; and of the items' line.
    double TallestLineCm();
    double ItemLineCm();
    // Arms HeadWatch's watch of the bill's lines when a level's letters, as the PDF sets them, might reach
    // into those of a line set under it, in its own font or another level's: the run then refuses a line set
    // over another, naming a size that prints it clear.
    void WatchLines();
    // What a template lacks that every run prints from: levels, and columns with their contents.
    QStringList EmptyTemplateRefusals() const;
    // Arms HeadWatch when the top margin does not by itself keep the bill's lines below every text of the
    // page's head (the column captions and the other fixed texts, the report heading, the section name or
    // the page number above the lines' room) that reaches over the columns: the run then refuses a line set
    // over one of them, naming the smallest margin that prints every line clear of them.
    void WatchPageHead();
    // A margin as a refusal names it: "its top margin of 2 cm"; stored empty, "its top margin, empty and so
    // read as 0 cm,"; left out, "…, not set and so read as 0 cm,".
    QString MarginWords(const QString& key, const QString& name, double value) const;
    // The fonts of the template's Levels rows, in the table's order; with `printed`, only those the bill's
    // rows are set in (a level without a row of its own takes the last), with the items' row, which also
    // sets the page totals and collections.
    struct LevelFontRow {
        QString level;
        print::PrintFont font;
    };
    std::vector<LevelFontRow> LevelFontRows(bool printed);
    // Every row of the template's Levels, which is left on the row it stood on.
    void ForEachLevel(const std::function<void(const jet::RecordsetPtr&)>& take);
    // SelectFont from a template row (flags, FontSize, FontName) and WriteText at its X and Y.
    void WriteStyledText(const jet::RecordsetPtr& row, const QString& text, int align);
    struct StyledTextRow;
    std::vector<std::shared_ptr<StyledTextRow>> styledRows_; // the rows WriteStyledText has read in this run
    QString GeneralText(const QString& key) const;
    // The page's rules and fixed texts: as read once a run (KeptFurnitureRows, null when the tables lack a
    // field they are read by), or from the tables.
    struct PageFurnitureRows;
    std::shared_ptr<PageFurnitureRows> furnitureRows_;
    const PageFurnitureRows* KeptFurnitureRows(const QString& reference);
    void DrawKeptFurniture(const PageFurnitureRows& rows);
    void DrawRules();
    void DrawFixedTexts(const QString& reference);
    // Each fixed text's style, size, font, words (as shown) and place.
    using FixedTextTake =
        std::function<void(qint16, double, const QString&, const QString&, const QVariant&, const QVariant&)>;
    void ForEachFixedText(const QString& reference, const FixedTextTake& take);
    static QString FixedTextStage(const QVariant& x, const QVariant& y, const QString& text);
    QString FixedTextShown(const QVariant& text, const QString& projectReference) const;

    // The left edge of the column whose figures end at x, read once per template (again when its lines or
    // columns are reopened).
    double FigureLeftEdge(double x);
    // The place of the column that shows the units, read as the edges are; NaN when no column shows them.
    double UnitsColumnX();

    TemplateLookups lookups_;
    TemplateTablesKey<3> lookupsFrom_; // levels, columns and contents
    struct FigureEdges {
        TemplateTablesKey<4> from; // levels, lines, columns and contents, as the edges were read from them
        std::map<double, double> byX;
        std::optional<double> unitsX;
        // The columns of the items' figures: where each ends, its left edge, and whether the units are
        // written from that edge (WriteItemFigure).
        struct ItemColumn {
            double x, left;
            bool besideUnits;
        };
        std::vector<ItemColumn> itemColumns{};
    };
    FigureEdges& KeptFigureEdges();
    FigureEdges figureEdges_;
    // What the columns of a row work out again and again.
    colcontent::CellMemos cells_;
    // An item value as a number (colcontent::ColumnNumber), a text read again told by the run's memo.
    std::optional<double> CellNumber(const QVariant& value);
    // The dialog's options that the columns read for every row.
    const colcontent::RowOptions& DialogRowOptions();

    // Column rendering's parts: the item letter, the item number, the reference written to DVPT, the sheets.
    // The text, quantity and rate contents, and the money, words and resource contents, that PrintColMain
    // does not print by their kind; false for a content they do not render.
    bool PrintTextContent(const QString& content, double x, int align);
    bool PrintMoneyContent(const QString& content, double x, int align);
    void RenderContent(const QString& content, double x, int align);
    void PrintLetter(double x, bool lowerCase);
    void PrintItemNumber(double x, int align);
    void WriteReference(const QString& reference);
    excel::Worksheet* FormattedSheet() const;
    excel::Worksheet* FlatSheet() const;
    // The formatted workbook's part of a row's outputs: the totals and the row step.
    void WorkbookRowTotals();
    // The references written so far, in the order written; CommitReferences puts them into DVPT.
    struct PendingReference {
        QVariant itemId;
        QString reference;
        QString stage; // StageText when it was written, for the report of a failed write
    };
    std::vector<PendingReference> references_;
    std::unordered_set<QString> saidUnknown_; // unknown contents said so far in this run

    // The contents, by kind (content/*.cpp); each group's routine returns false for a content not its own.
    void PrintDescription();
    // txtTest holding the item's trimmed description (returned) in its level's font, at the width it wraps
    // to.
    QString FillDescriptionBox();
    // What the box was last filled from (the item's description as read, its Levels row, the column's
    // width) and what it was given, so that a row measured and then printed fills it once.
    struct DescriptionFill {
        bool filled = false;
        QString read;
        std::weak_ptr<jet::Recordset> levelsOf; // kept without keeping the recordset open
        jet::Recordset::Bookmark levelRow = -1;
        quint64 levelsWritten = 0;
        int levelCount = -1;
        double width = 0;
        QString text;
        print::PrintFont font;
        double twips = 0;
        // Whether the box still holds the fill for these.
        bool Holds(const QVariant& description, const jet::RecordsetPtr& levels, double columnWidth,
                   const ReportTextBox& box) const;
    };
    DescriptionFill descriptionFill_;
    void RememberDescriptionFill(const QVariant& description, const QString& text);
    bool DescriptionOnNextPage();
    void FormatDescriptionRows(const QString& text);
    void FormatItemRows(excel::Worksheet& sheet, qint32 first, qint32 last);
    void StoreHeading(int level, const QString& text);
    bool PrintShortText(const QString& content, double x, int align);
    bool PrintQuantityContent(const QString& content, double x);
    void PrintQuantity(double x);
    void PrintPercent(double x);
    void PrintUnits(double x);
    bool PrintRateContent(const QString& content, double x);
    void PrintNetRate(double x);
    void WriteExtraRates();
    bool PrintExtensionContent(const QString& content, double x);
    void PrintExtCost(double x);
    void PrintExtCostMajor(double x);
    void PrintMinor(const QString& content, double x);
    // The whole units of an amount (ExtCostMajor, GrossExtCostMajor), and its text line's field.
    void PrintMajor(itemamount::Money amount, double x);
    void PrintGrossExtCostMajor(double x);
    void PrintTotal(const QString& content, double x);
    void PrintValue(double x);
    void PrintCostPerM2(double x);
    // The condition groups of the money columns: net (a net rate not 0), net or cost plan mode, gross (a
    // gross rate not 0; `measured`: of an item with an actual quantity, not npu).
    bool NetShown();
    bool NetOrCostPlanShown(const QVariant& rateVal); // rateVal: the item's RateVal()
    bool GrossShown(bool measured);
    // quantity × rate for a money column; 0 (reported) when either is no number. In whole pence, exact at
    // any size: one too large to count is remembered for the run to stop at (MoneyTooLarge).
    double Amount(const QVariant& quantity, const QVariant& rate);
    itemamount::Money MoneyAmount(const QVariant& quantity, const QVariant& rate);
    bool PrintWordsContent(const QString& content, double x, int align);
    bool PrintResourceContent(const QString& content, double x);
    // The item's level, whole.
    int ItemLevel() const;
    // A failed step of a column: said with the step's number, then reported (the user may quit there); the
    // steps after it run.
    void ColumnStepFailed(int line, int number, const QString& description);
    // An item value as a number; a text that is no number fails step `line` (reported) and gives nothing.
    std::optional<double> StepNumber(int line, const QVariant& value);
    // value <> 0 as a number. A text that is no number fails the test (reported) and counts as held: the
    // steps it guards run.
    bool NotZero(int line, const QVariant& value);
    // The same test of a value already read, nothing standing for a text that is no number.
    bool NotZero(int line, std::optional<double> number);
    // The amount of quantity a at rate b, rounded as every view of the bill rounds it; when either is no
    // number step `line` fails (reported) and gives nothing.
    std::optional<double> StepAmount(int line, const QVariant& a, const QVariant& b);
    std::optional<itemamount::Money> StepMoney(int line, const QVariant& a, const QVariant& b);
    bool moneyTooLargeSaid_ = false;   // MoneyTooLarge is said once a run
    bool headMetSaid_ = false;         // HeadWatch's meeting is said once a run
    bool resourceFailureSaid_ = false; // a resource cost that could not be read is told once a run
};
