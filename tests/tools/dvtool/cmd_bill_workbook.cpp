// The formatted bill workbook's steps without a run: sheet names, the page fill, and a script of sheets,
// items, page totals, breaks and collections on a template's run state.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"

#include "core/mdlGlobal.h"
#include "excel/BillWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "report/ReportRunState.h"

#include <QFileInfo>
#include <optional>

namespace {

using cmdhelp::Number;

// The setting "Defaults"/"excelmultiline" as given while it lives; the one stored before comes back after.
class MultiLineSetting {
public:
    // Stores the new value after noting the old one. The default "\x01" serves as a marker:
    // getting it back means the key was not stored at all, which an empty default could not tell
    // from a key stored as empty text.
    explicit MultiLineSetting(const QString& value) {
        const QString missing = QStringLiteral("\x01");
        const QString stored = GetSetting(kSection, kKey, missing);
        if (stored != missing) before_ = stored;
        SaveSetting(kSection, kKey, value);
    }
    // A key that was absent before is deleted instead of being written back empty, so later reads
    // fall back to their default again.
    ~MultiLineSetting() {
        if (before_)
            SaveSetting(kSection, kKey, *before_);
        else
            DeleteSetting(kSection, kKey);
    }
    // A copy would restore the setting a second time, possibly over a newer value, so copying is
    // ruled out.
    MultiLineSetting(const MultiLineSetting&) = delete;
    MultiLineSetting& operator=(const MultiLineSetting&) = delete;

private:
    static inline const QString kSection = QStringLiteral("Defaults");
    static inline const QString kKey = QStringLiteral("excelmultiline");
    // Without a value when the key was not stored; an empty string here is a real stored value.
    std::optional<QString> before_;
};

// A fresh workbook in ExcelApp, dropped (unshown) when this ends.
struct ScratchWorkbook {
    // The application goes into the global ExcelApp because the workbook steps take no workbook
    // argument and find theirs through it. Only one scratch workbook can therefore be in use at a
    // time.
    ScratchWorkbook() {
        ExcelApp = std::make_shared<excel::ExcelApp>();
        book = ExcelApp->AddWorkbook();
    }
    ~ScratchWorkbook() { ExcelApp.reset(); }
    ScratchWorkbook(const ScratchWorkbook&) = delete;
    ScratchWorkbook& operator=(const ScratchWorkbook&) = delete;
    // Belongs to the application, not to this struct, so it must not be used after ExcelApp is
    // reset.
    excel::Workbook* book = nullptr;
};

// "46*15,28" → 46 heights of 15, then 28; empty when a part is no height.
std::vector<double> Heights(const QString& text) {
    // Splits at commas, then each part at "*". For "2*15,28" the first part adds 15 twice and the
    // second, having no "*", adds 28 once, giving 15, 15, 28. Empty text still yields one empty
    // part, which is no number, so the result is empty.
    std::vector<double> heights;
    for (const QString& part : text.split(u',')) {
        const QStringList times = part.split(u'*');
        // countOk starts true because a part without "*" has no count to parse; its count is
        // simply 1.
        bool countOk = true, heightOk = false;
        const int count = times.size() == 2 ? times[0].trimmed().toInt(&countOk) : 1;
        const double height = times.last().trimmed().toDouble(&heightOk);
        // One bad part discards the whole list: "1*2*3" has too many pieces and "0*15" repeats
        // less than once.
        if (times.size() > 2 || !countOk || !heightOk || count < 1) return {};
        heights.insert(heights.end(), size_t(count), height);
    }
    return heights;
}

} // namespace

DV_COMMAND(xl_sheetname, "xl-sheetname COUNTER NAME",
           "prints the bill workbook's sheet name for section NAME with the sheet counter at COUNTER") {
    bool ok = false;
    // value(0) gives empty text for a missing argument, so the conversion fails and the check
    // below catches it without an index out of range.
    qint32 counter = args.value(0).toInt(&ok);
    if (args.size() != 2 || !ok) {
        err << "usage: dvtool xl-sheetname COUNTER NAME\n";
        return 2;
    }
    out << billworkbook::SheetName(counter, args[1]) << "\n";
    return 0;
}

DV_COMMAND(xl_fill, "xl-fill PAGEHEIGHT MULTILINE HEIGHTS",
           "fills a bill workbook page whose heading row is 1 and whose rows 1, 2, … have HEIGHTS (\"N*H\" "
           "repeats H N times; the last is the row below the current row), with the setting excelmultiline "
           "MULTILINE; prints \"current R\", then ROW<TAB>HEIGHT of every row") {
    bool pageOk = false;
    const int pageHeight = args.value(0).toInt(&pageOk);
    const std::vector<double> heights = Heights(args.value(2));
    // Two heights are the least that work: the last one belongs to the row below the current row,
    // and the current row must be at least 1.
    if (args.size() != 3 || !pageOk || heights.size() < 2 || (args[1] != "0" && args[1] != "1")) {
        err << "usage: dvtool xl-fill PAGEHEIGHT MULTILINE HEIGHTS\n";
        return 2;
    }
    // Must come before the ExcelMultiLine option is read below, since that read takes the value
    // stored here. The destructor puts the user's own setting back on every way out.
    MultiLineSetting multiLine(args[1]);
    ScratchWorkbook scratch;
    excel::Worksheet& sheet = *scratch.book->Sheet(1);
    ReportRunState run;
    run.EditOptions().ExcelMultiLine = SettingFlag(settings::keys::ExcelMultiLine); // as a run reads it
    run.XLPageHeadingRow = 1;
    run.XLPageHeight = pageHeight;
    // For "46*15,28" there are 47 heights, so the current row is 46 and row 47 is the one below
    // it.
    run.XLCurrentRow = qint32(heights.size()) - 1;
    try {
        for (size_t i = 0; i < heights.size(); ++i)
            sheet.Rows(int(i) + 1).SetRowHeight(heights[i]);
        billworkbook::XLFillPage(run);
    } catch (const excel::ExcelError& e) {
        err << "xl-fill: " << e.Reason() << " (" << e.Number() << ")\n";
        return 1;
    }
    out << "current " << run.XLCurrentRow << "\n";
    // The fill can give heights to rows past those passed in, so printing runs to the larger of
    // the input's size and the highest row in the sheet's row map.
    const int last =
        std::max(int(heights.size()), sheet.RowMap().empty() ? 0 : sheet.RowMap().rbegin()->first);
    for (int row = 1; row <= last; ++row)
        out << row << "\t" << Number(sheet.RowHeightAt(row)) << "\n";
    return 0;
}

namespace {

// The dialog's values that xl-bill takes; false for an unknown one.
bool SetDialogValue(ReportOptions& dialog, const QString& name, const QString& value,
                    std::optional<QString>& multiLine, std::optional<qint32>& counter) {
    // Deals the "|" parts out to the named controls in order. Missing parts become empty text and
    // surplus ones are ignored: header=A|B sets left to A, centre to B and right to empty.
    auto boxes = [&](const QStringList& controls) {
        const QStringList parts = value.split(u'|');
        for (int i = 0; i < controls.size(); ++i)
            dialog.SetText(controls[i], parts.value(i));
    };
    if (name == QLatin1String("rates")) {
        // Only switches boxes on: rates=2,3 sets chkRate2 and chkRate3 and leaves the other boxes
        // as they were.
        for (const QString& k : value.split(u',', Qt::SkipEmptyParts))
            dialog.SetState("chkRate" + k.trimmed(), true);
    } else if (name == QLatin1String("captions")) {
        boxes({"txtRate1", "txtRate2", "txtRate3", "txtRate4", "txtRate5", "txtRate6"});
    } else if (name == QLatin1String("heading")) {
        dialog.SetText(QStringLiteral("txtReportHeading"), value);
    } else if (name == QLatin1String("projref")) {
        dialog.SetText(QStringLiteral("txtProjReference"), value);
    } else if (name == QLatin1String("header")) {
        boxes({"txtHeaderLeft", "txtHeaderCentre", "txtHeaderRight"});
    } else if (name == QLatin1String("footer")) {
        boxes({"txtFooterLeft", "txtFooterCentre", "txtFooterRight"});
    } else if (name == QLatin1String("counter")) {
        bool ok = false;
        // The counter receives a value even when the text is no number; the false result makes the
        // caller stop before using it. The multiline value below works the same way.
        counter = value.toInt(&ok);
        return ok;
    } else if (name == QLatin1String("multiline")) {
        multiLine = value;
        return value == QLatin1String("0") || value == QLatin1String("1");
    } else {
        return false;
    }
    return true;
}

// One script line on the run; the values it prints after its word (before XLCurrentRow and
// XLPageHeadingRow), or nothing for an unknown word.
std::optional<QStringList> RunLine(ReportRunState& run, const QStringList& words, bool& firstSheet) {
    // Words are fetched with value(), which gives empty text when a script line is too short, so a
    // missing word acts as an empty name or as the number 0.
    const QString word = words.value(0);
    if (word == QLatin1String("sheet")) {
        const int result = billworkbook::XLNewSectionSheet(run, words.value(1));
        // The workbook's blank first sheet goes once the first section's sheet is there, as in a run.
        excel::Workbook* book = ExcelApp->ActiveWorkbook();
        // The blank sheet can go only once another exists, because a workbook must keep at least
        // one sheet. The flag is cleared after the first sheet line whatever happened, so later
        // lines never delete a section's sheet.
        if (firstSheet && book->Count() > 1) book->Delete(book->Sheet(1));
        firstSheet = false;
        return QStringList{QString::number(result), run.NewSheetName};
    }
    if (word == QLatin1String("section")) {
        run.CurrentSort1Section->SetPrevName(words.value(1));
    } else if (word == QLatin1String("closing")) {
        run.ClosingSection = words.value(1) == QLatin1String("1");
    } else if (word == QLatin1String("item")) {
        excel::Worksheet& sheet = billworkbook::LastSheet();
        // Index 0 holds the script word itself, so the index of each value is also its column: V1
        // goes to column 1, V2 to column 2.
        for (int c = 1; c < words.size(); ++c)
            sheet.Cells(run.XLCurrentRow, c).SetValue(words[c]);
        // An increment above 1 leaves a spacing row under each item, which gets the template's
        // line height or 15 when none is stored. With the current row at 5 and an increment of 2,
        // the item fills row 5, row 6 is sized and the next item goes to row 7.
        if (run.XLRowIncrement > 1) {
            const QVariant height = GetInfoValue(run.TemplateGeneral, QStringLiteral("txtdeflineheight"), 15);
            sheet.Rows(run.XLCurrentRow + 1).SetRowHeight(height.toDouble());
        }
        run.XLCurrentRow += run.XLRowIncrement;
    } else if (word == QLatin1String("rowheight")) {
        billworkbook::LastSheet().Rows(words.value(1).toInt()).SetRowHeight(words.value(2).toDouble());
    } else if (word == QLatin1String("fill")) {
        billworkbook::XLFillPage(run);
    } else if (word == QLatin1String("total")) {
        // Needs run.CurrentPage, which the command creates before the script starts; its row is
        // read back as the printed result.
        billworkbook::PageTotalExcel(run, words.value(1));
        return QStringList{QString::number(run.CurrentPage->xlRow())};
    } else if (word == QLatin1String("break")) {
        billworkbook::XLPageBreak(run);
    } else if (word == QLatin1String("collection")) {
        // Empties both lists so that the indexes passed by later line and subline words start
        // again at 1.
        run.Pages.clear();
        run.Sort2Sections.clear();
        run.ListSubsections = false;
        billworkbook::XLCollectionHeading(run);
    } else if (word == QLatin1String("line")) {
        auto page = std::make_shared<clsPage>();
        page->SetxlRow(words.value(2).toInt());
        // The page is added before the call so that the list's size is its 1-based index: the
        // third line word after a collection passes 3.
        run.Pages.push_back(page);
        billworkbook::XLCollectionLine(run, words.value(1), int(run.Pages.size()));
    } else if (word == QLatin1String("subline")) {
        auto section = std::make_shared<clsSection>();
        section->SetxlSheetName(words.value(2));
        section->SetxlCollectionRow(words.value(3).toInt());
        run.Sort2Sections.push_back(section);
        // Stays on until the next collection word clears it, so the order of line and subline
        // words in a script matters.
        run.ListSubsections = true;
        billworkbook::XLCollectionLine(run, words.value(1), int(run.Sort2Sections.size()));
    } else if (word == QLatin1String("collclose")) {
        clsSection record;
        record.SetPrevName(words.value(1));
        // The summary text is put into the dialog before the close, which gets no text argument of
        // its own. The record lives only for this step and is read back for its collection row.
        run.EditOptions().Dialog.SetText(QStringLiteral("txtCollectionSummary"), words.value(2));
        billworkbook::XLCollectionClose(run, record, words.value(3).toInt());
        return QStringList{record.xlCollectionRow().toString()};
    } else {
        // No value means an unknown word and ends the script, whereas the empty list below means a
        // known word with nothing to print.
        return std::nullopt;
    }
    return QStringList{};
}

} // namespace

DV_COMMAND(xl_bill, "xl-bill TEMPLATE OUT.xlsx [NAME=VALUE ...] < SCRIPT",
           "runs the bill workbook's steps on TEMPLATE's run state (NAME: rates=2,3 captions=C1|…|C6 "
           "heading=T projref=T header=L|C|R footer=L|C|R counter=N multiline=0|1), one TAB-separated "
           "script line at a time (sheet NAME, section NAME, closing 0|1, item V1 V2 …, rowheight ROW PT, "
           "fill, total LABEL, break, collection, line TEXT ROW, subline TEXT SHEET ROW, collclose NAME "
           "TEXT POSITION); prints after each the word, its result, XLCurrentRow and XLPageHeadingRow; "
           "saves the workbook at OUT") {
    if (args.size() < 2) {
        err << "usage: dvtool xl-bill TEMPLATE OUT.xlsx [NAME=VALUE ...] < SCRIPT\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    ReportRunState run;
    run.Reset();
    std::optional<QString> multiLine;
    std::optional<qint32> counter;
    for (const QString& assignment : args.mid(2)) {
        const int eq = assignment.indexOf(u'=');
        // Refuses both a missing "=" (index -1) and an empty name (index 0). Only the first "="
        // separates, so heading=A=B sets the heading to A=B.
        if (eq < 1 || !SetDialogValue(run.EditOptions().Dialog, assignment.left(eq), assignment.mid(eq + 1),
                                      multiLine, counter)) {
            err << "xl-bill: " << assignment << " is no value it takes\n";
            return 2;
        }
    }
    // Filled only after all assignments were accepted, and before the run is initialised. Declared
    // outside the if so that the override lasts until the command returns; without multiline= the
    // stored setting is not touched.
    std::optional<MultiLineSetting> setting;
    if (multiLine) setting.emplace(*multiLine);
    CurrentTemplatePath = QFileInfo(args[0]).absoluteFilePath();
    run.Initialise(QStringLiteral("preview"));
    if (!run.ReportTemplateConnection || !run.ReportTemplateConnection->IsOpen()) {
        err << "xl-bill: the template " << args[0] << " cannot be opened\n";
        return 1;
    }
    run.ReadWorkbookSettings();
    // Applied after the workbook settings are read, so that nothing read there can replace the
    // number given on the command line.
    if (counter) run.XLSheetNumber = *counter;
    run.CurrentPage = std::make_shared<clsPage>();
    ScratchWorkbook scratch;
    QTextStream in(stdin);
    bool firstSheet = true;
    int rc = 0;
    for (QString line; in.readLineInto(&line);) {
        if (line.trimmed().isEmpty()) continue;
        const QStringList words = line.split(u'\t');
        QStringList shown{words.first()};
        // An Excel error is printed as that line's result and the script goes on, so a script can
        // test failing steps. An unknown word ends the run with exit code 2.
        try {
            const std::optional<QStringList> result = RunLine(run, words, firstSheet);
            if (!result) {
                err << "xl-bill: unknown script word " << words.first() << "\n";
                rc = 2;
                break;
            }
            shown << *result << QString::number(run.XLCurrentRow) << QString::number(run.XLPageHeadingRow);
        } catch (const excel::ExcelError& e) {
            shown << QStringLiteral("error") << QString::number(e.Number()) << e.Reason();
        }
        out << shown.join(u'\t') << "\n";
    }
    QString why;
    // After an unknown word the workbook is not saved, though the results of earlier lines have
    // already been printed. The template is closed in either case.
    if (rc == 0 && !scratch.book->SaveAs(args[1], &why)) {
        err << "xl-bill: " << why << "\n";
        rc = 1;
    }
    run.CloseTemplate();
    return rc;
}
