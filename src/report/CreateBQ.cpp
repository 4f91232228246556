// The bill of quantities run: the order in which a run lays out its pages, sections and outputs.

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/Workbook.h"
#include "platform/print/EngineCalls.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/DocumentNumbers.h"
#include "report/PageEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/TemplateTrials.h"

#include <exception>

namespace {

using reportshared::kLine;
constexpr int kErrExcel = 1004;
using reportshared::kErrUnexpected;

using reportshared::kTitle;
const QString kPageBreak = QStringLiteral("[PAGE BREAK]");
const QString kBlankPage = QStringLiteral("[BLANK PAGE]");
using reportshared::kCite;
using reportshared::kExcel;
using reportshared::kFlat;
using reportshared::kPdf;
const QString kSort1Box = QStringLiteral("chkCollSumm1");
const QString kSort2Box = QStringLiteral("chkCollSumm2");
const QString kPageTotalsBox = QStringLiteral("chkPageTotals");
const QString kSectionInfoBox = QStringLiteral("chkIncludeSectionInfo");
const QString kStyleList = QStringLiteral("cboRepStyle");

using reportshared::Number;

// Answers every question of a trial run as nobody asked it, while it lives.
class QuietPrompts : public ui::Prompter {
public:
    QuietPrompts() : before_(ui::SetPrompter(this)) {}
    ~QuietPrompts() override { ui::SetPrompter(before_); }
    QuietPrompts(const QuietPrompts&) = delete;
    QuietPrompts& operator=(const QuietPrompts&) = delete;
    int MsgBox(const QString&, int buttons, const QString&) override { return ui::SafeAnswer(buttons); }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    ui::Prompter* before_;
};

// The run in hand: its statements, each under the run's error handler, and the ways it ends.
class BqRun {
public:
    explicit BqRun(ReportRunState& run) : r_(run) {}

    void Run() {
        r_.ContinueOnNextPage = [this] { return ContinueDescription(); };
        struct Unhook {
            ReportRunState& run;
            ~Unhook() { run.ContinueOnNextPage = nullptr; }
        } unhook{r_};
        if (!Start()) return Stop();
        if (!Rows() || !End()) return Stop();
    }

private:
    enum class Flow { Go, Stop };

    template <class F> bool Do(int line, F&& statement) { return r_.Guarded(line, line, statement); }

    bool Is(const QString& option) const { return r_.Options().OutputOption == option; }
    bool Ticked(const QString& box) const { return r_.Options().Dialog.Checked(box); }
    bool Sort1() const { return Ticked(kSort1Box); }
    bool Sort2() const { return Ticked(kSort2Box); }
    bool Cesmm() const { return r_.Options().Dialog.Text(kStyleList) == QLatin1String("CESMM"); }
    const jet::RecordsetPtr& Rs() const { return ReportRecordset; }
    bool AtEnd() const { return !Rs() || !Rs()->IsOpen() || Rs()->Eof(); }
    // Compared where it is kept: most rows' descriptions are texts, and every row's is compared twice.
    bool DescriptionIs(const QString& text) const {
        const QVariant& d = r_.CurrentItem.Description();
        return d.typeId() == QMetaType::QString ? *static_cast<const QString*>(d.constData()) == text
                                                : d.toString() == text;
    }
    void Status(const QString& text) const {
        if (r_.Display.Status) r_.Display.Status(text);
    }
    void Refill() { r_.CurrentItem.Refill(Rs(), r_.TemplateLevels); }

    // Every early way out: the references kept, the export file closed and the unfinished document dropped.
    void Stop() {
        r_.CommitReferences();
        r_.CloseOutputs();
        if (r_.Out.DocHandle > 0) Printer().EndDoc(r_.Out.DocHandle, 0);
        r_.Out.DocHandle = 0;
    }

    // The page's total and the workbook's page break, then the next page.
    bool PageChange(int line) {
        if (Ticked(kPageTotalsBox) && !Do(line, [&] { r_.PageTotal(); })) return false;
        if (Is(kExcel) && !Do(line + 1, [&] {
                r_.PageTotalExcel();
                r_.XLPageBreak();
            }))
            return false;
        return Do(line + 2, [&] { r_.NewPage(); });
    }

    bool Start() {
        r_.Initialise(QString());
        if (!r_.TemplateLeavesRoom()) return false;
        if (!r_.OutputSetUp()) return false;
        // From here to the run's end, numbers use the separators its documents can carry.
        numbers_ = reportnumbers::DocumentNumberScope(r_.Options().OutputOption);
        if (LastDbResult != 0) return false;
        r_.InitDDoc();
        if (r_.Out.DocHandle <= 0) return false; // the engine said why
        r_.Page.ResetValues();
        r_.BasePage(QString());
        r_.CollectionAdditions(QString());
        Status(QStringLiteral("Creating your BQ - Please wait"));
        if (r_.Display.Progress) r_.Display.Progress(0);
        if (r_.Display.ProgressVisible) r_.Display.ProgressVisible(true);
        r_.StageText = QStringLiteral("In CreateBQ Main");
        if ((Is(kExcel) || Is(kFlat)) && !r_.ExcelSetUp()) return false;
        r_.CurrentPage->SetSection1Name(r_.CurrentSort1Section->CurrName());
        r_.CurrentPage->SetSection2Name(r_.CurrentSort2Section->CurrName());
        r_.StageText = QStringLiteral("In Start of Main Loop");
        // The bill is checked, its work table read and its rate table rebuilt: what was cached on the way is
        // not read again while the rows are laid out, which is when a run grows most.
        ReleaseKept();
        return true;
    }

    // The sorted rows; false when the run ended early (an abort, a refused spreadsheet call).
    bool Rows() {
        while (!AtEnd()) {
            switch (Row()) {
            case Flow::Go:
                break;
            case Flow::Stop:
                return false;
            }
            if (atEnd_) break;
        }
        return true;
    }

    Flow Row() {
        ui::DoEventsNowAndThen();
        if (r_.Stop.Requested()) {
            ui::MsgBox(QStringLiteral("Aborted due to user input"), ui::vbCritical, kTitle);
            Status(QString());
            return Flow::Stop;
        }
        ++r_.ItemIndex;
        if (r_.ItemCount < r_.ItemIndex) r_.ItemCount = r_.ItemIndex;
        if (r_.Display.Progress) r_.Display.Progress(int(qint64(r_.ItemIndex) * 100 / r_.ItemCount));
        Refill();
        if (!Do(4, [&] { r_.CurrentSort1Section->SetCurrName(r_.fnGetCurrentSection(1)); }) ||
            !Do(5, [&] { r_.CurrentSort2Section->SetCurrName(r_.fnGetCurrentSection(2)); }))
            return Flow::Stop;

        while (DescriptionIs(kPageBreak) && !AtEnd()) {
            // A page break as the last row changes nothing: the run ends without an empty page.
            Rs()->MoveNext();
            if (AtEnd()) return atEnd_ = true, Flow::Go;
            if (r_.Page.y != Number(r_.Page.MarginTop) && !PageChange(6)) return Flow::Stop;
            Refill();
            if (!Do(9, [&] { r_.RepeatHeadings(); })) return Flow::Stop;
        }
        if (DescriptionIs(kBlankPage)) {
            if (!PageChange(10)) return Flow::Stop;
            Rs()->MoveNext();
            if (AtEnd()) return atEnd_ = true, Flow::Go;
            if (!Do(13, [&] { r_.NewPage(); })) return Flow::Stop;
            Refill();
        }
        if (!SectionChange()) return Flow::Stop;

        const int level = int(Number(r_.CurrentItem.level()));
        if (!FitRow(level)) return Flow::Stop;
        r_.Page.y += r_.fnLevelNumber(QStringLiteral("LinesBefore"), level) * kLine;
        if (Cesmm() && r_.ItemIndex > 1 && !CesmmRule(level)) return Flow::Stop;
        if (Is(kCite) && !Do(20, [&] { r_.CiteRecordStart(); })) return Flow::Stop;

        r_.StageText = QStringLiteral("Start of PrintCol");
        if (!Columns() || stopped_) return Flow::Stop;
        rowPage_ = r_.CurrentPage.get();
        ui::DoEventsNowAndThen();
        r_.StageText = QStringLiteral("In End of PrintCol");
        if (!Do(22, [&] { r_.RowOutputs(); })) return Flow::Stop;
        r_.Page.y += kLine + r_.fnLevelNumber(QStringLiteral("LinesAfter"), level) * kLine;

        QVariant dist;
        if (!Do(23, [&] {
                if (r_.LookAheadNeeded()) dist = r_.fnDistToNextQ();
            }))
            return Flow::Stop;
        switch (PageRuleAfterRow(r_.Page.y, dist, Number(r_.Page.PageBottom))) {
        case PageRule::Overflow:
            if (!Overflow()) return Flow::Stop;
            break;
        case PageRule::KeepWithNext:
            if (!KeepWithNext()) return Flow::Stop;
            if (atEnd_) return Flow::Go;
            break;
        case PageRule::None:
            break;
        }
        for (clsSection* s : {r_.CurrentSort1Section.get(), r_.CurrentSort2Section.get()})
            s->SetPrevName(s->CurrName());
        Rs()->MoveNext();
        return Flow::Go;
    }

    // A section that ended closes before the row that opens the next one.
    bool SectionChange() {
        const auto& s1 = r_.CurrentSort1Section;
        const auto& s2 = r_.CurrentSort2Section;
        if (s1->CurrName() != s1->PrevName() && Sort1()) {
            if (Cesmm()) {
                r_.Page.y += kLine;
                if (!Do(14, [&] { r_.DoubleLine(); })) return false;
            }
            if (Is(kCite) && !Do(15, [&] { r_.CiteSectionLine(); })) return false;
            if (Sort2() && !Do(16, [&] { r_.EndSort2Section(); })) return false;
            return Do(17, [&] { r_.EndSort1Section(); });
        }
        if (s2->CurrName() != s2->PrevName() && Sort2()) return Do(18, [&] { r_.EndSort2Section(); });
        return true;
    }

    bool CesmmRule(int level) {
        if (level == 0) return Sort1() || Do(19, [&] { r_.DoubleLine(); });
        const double underline = vb::Val(r_.Options().Dialog.Text(QStringLiteral("txtUnderlineTextLevel")));
        if (level == underline) return Do(19, [&] { r_.SingleLine(); });
        return true;
    }

    bool Columns() {
        const jet::RecordsetPtr& c = r_.TemplateColContents;
        if (!c || !c->IsOpen() || c->RecordCount() == 0) return true;
        for (c->MoveFirst(); !c->Eof(); c->MoveNext()) {
            bool printed = true;
            if (!Do(21, [&] { printed = r_.PrintColMain(); }) || !printed) return false;
        }
        return true;
    }

    // A row that does not fit on what is left of a page that already holds rows starts the next page when
    // that helps; one taller than a page is continued from where it stands (ContinueDescription).
    bool FitRow(int level) {
        if (rowPage_ != r_.CurrentPage.get()) return true;
        const double before = r_.fnLevelNumber(QStringLiteral("LinesBefore"), level) * kLine;
        int lines = 1;
        if (!Do(34, [&] { lines = r_.RowLineCount(); })) return false;
        if (!RowStartsNextPage(r_.Page.y, before, lines, Number(r_.Page.MarginTop),
                               Number(r_.Page.PageBottom)))
            return true;
        return PageChange(35) && Do(38, [&] { r_.RepeatHeadings(); });
    }

    // A description at the page's foot goes on over the page: the page is totalled and carried as any other.
    bool ContinueDescription() {
        if (!PageChange(50) || !Do(53, [&] { r_.RepeatHeadings(); })) stopped_ = true;
        return !stopped_;
    }

    bool Overflow() {
        if (!PageChange(24)) return false;
        const jet::Recordset::Bookmark here = Rs()->GetBookmark();
        Rs()->MoveNext();
        const bool ok = Do(27, [&] { r_.RepeatHeadings(); });
        Rs()->SetBookmark(here);
        return ok;
    }

    // A heading kept with what follows it moves to the next page, unless the next row opens a section of
    // a ticked level: the section's end then takes care of the page.
    bool KeepWithNext() {
        const auto& s1 = r_.CurrentSort1Section;
        const auto& s2 = r_.CurrentSort2Section;
        const jet::Recordset::Bookmark here = Rs()->GetBookmark();
        Rs()->MoveNext();
        if (AtEnd()) return atEnd_ = true, true;
        QString next1, next2;
        if (!Do(28, [&] { next1 = r_.fnGetCurrentSection(1); }) ||
            !Do(29, [&] { next2 = r_.fnGetCurrentSection(2); }))
            return false;
        s1->SetCurrName(next1);
        s2->SetCurrName(next2);
        const bool opensSection =
            (next1 != s1->PrevName() && Sort1()) || (next2 != s2->PrevName() && Sort2());
        if (!opensSection && (!PageChange(30) || !Do(33, [&] { r_.RepeatHeadings(); }))) return false;
        Rs()->SetBookmark(here);
        s1->SetCurrName(s1->PrevName());
        s2->SetCurrName(s2->PrevName());
        return true;
    }

    bool End() {
        r_.StageText = QStringLiteral("In MainLoopEnd");
        const auto& s1 = r_.CurrentSort1Section;
        const auto& s2 = r_.CurrentSort2Section;
        s1->SetEndPage(qint32(r_.Pages.size()));
        s2->SetEndPage(qint32(r_.Pages.size()));
        if (Cesmm()) {
            r_.Page.y += kLine;
            if (!Do(40, [&] { r_.DoubleLine(); })) return false;
        }
        if (Sort1()) r_.Sort1Sections.push_back(s1);
        if (Sort2()) r_.Sort2Sections.push_back(s2);
        if (!Sort1() && !Sort2()) {
            if (!Do(41, [&] { r_.EndSort1Section(); })) return false;
        } else if (Ticked(kPageTotalsBox)) {
            if (!Do(42, [&] { r_.PageTotal(); })) return false;
        }
        // The last page's workbook total, which its collection links to, whichever level collects it.
        if (Is(kExcel) && (Sort1() || Sort2()) && !Do(43, [&] {
                r_.PageTotalExcel();
                r_.ClosingSection = true;
                r_.XLPageBreak();
            }))
            return false;
        if (Sort2() && !Do(44, [&] {
                r_.ClosingSection = true;
                r_.NewPage();
                r_.SectionCollection(r_.Sort2Sections);
            }))
            return false;
        if (Sort1() && !EndCollections()) return false;
        // A summary the template cannot total is said and left empty; the pages before it still show.
        if (Ticked(kSectionInfoBox) && !Do(47, [&] {
                r_.PrintingSummary = true;
                r_.Page.PageNo = 0;
                r_.NewPage();
                r_.MainCollection();
            }))
            return false;
        r_.ClosingSection = false;
        r_.PrintingSummary = false;
        // A trial of the template ends here: every line is laid out, and nothing is written.
        if (r_.TrialRun) return r_.TrialLaidOut = true, false;
        if (Is(kCite) && !Do(48, [&] { r_.CiteTrailer(); })) return false;
        if (r_.Display.ProgressVisible) r_.Display.ProgressVisible(false);
        Status(QString());
        // The rows are all laid out: their copy is given back before their references are written, and what
        // the writing cached before the workbook is saved, when the run holds the most.
        if (ReportRecordset) ReportRecordset->Close();
        ReleaseKept();
        // The PDF's last objects are written and reach the disk while the references are.
        if (Is(kPdf)) r_.Out.ClosePdf();
        r_.CommitReferences();
        ReleaseKept();
        // Only a run that came this far puts its files in place of the earlier ones.
        r_.RunCompleted = true;
        r_.CloseOutputs();
        ui::DoEvents();
        Printer().SetEMailOptions(r_.Out.DocHandle, QString(), QString(), QString(), QString(),
                                  QStringLiteral("Bill of Quantities"), QString(), 1, 0);
        Printer().SetAttachExt(r_.Out.DocHandle, QStringLiteral("DVX"));
        Printer().EndDoc(r_.Out.DocHandle, print::kEndDocPreview);
        r_.Out.DocHandle = 0;
        if (Is(kPdf)) Do(49, [&] { r_.Out.FinishPdf(); });
        return true;
    }

    // What the bill's database and the closed recordsets keep for later reads, given back to the heap for the
    // run's own work to take. The configuration database keeps its cache (at most its cache size): it holds
    // the work table's pages, which the references' write reads again, and the next report's drop of the
    // table after it.
    static void ReleaseKept() {
        if (BillConnection) BillConnection->ReleaseMemory();
        jet::ReleaseSpareRows();
    }

    // The sort-1 collection, listing the sort-2 sections when both levels are collected.
    bool EndCollections() {
        const auto& s1 = r_.CurrentSort1Section;
        if (!Do(45, [&] {
                r_.ClosingSection = true;
                r_.NewPage();
            }))
            return false;
        if (Sort2()) {
            s1->SetEndPage(qint32(r_.Sort2Sections.size()));
            r_.ListSubsections = true;
            if (Is(kExcel)) {
                int made = 1;
                if (!Do(46, [&] { made = r_.XLNewSectionSheet(s1->CurrName()); })) return false;
                LastDbResult = made;
                if (made != 0) return false; // the sheet was not made: the run ends without a word
                s1->SetxlSheetName(r_.NewSheetName);
            }
        }
        return Do(46, [&] { r_.SectionCollection(r_.Sort1Sections); });
    }

    ReportRunState& r_;
    bool atEnd_ = false;
    bool stopped_ = false;             // a page change inside a row's columns ended the run
    const clsPage* rowPage_ = nullptr; // the page the last row ended on
    std::unique_ptr<vb::NumberSeparatorsScope> numbers_;
};

} // namespace

bool ReportRunState::Guarded(int line, int reportLine, StatementRef statement) {
    int number = 0;
    QString description;
    try {
        statement();
        return MoneyCounted() && HeadClear();
    } catch (const excel::ExcelError& e) {
        if (e.Number() == kErrExcel) {
            ui::MsgBox(QStringLiteral("Unable to communicate with external application"), ui::vbCritical,
                       kTitle);
            return false;
        }
        number = e.Number();
        description = e.Reason();
    } catch (const std::bad_alloc&) {
        throw; // a shortage of memory ends the run, said once where the report began
    } catch (const std::exception& e) {
        number = kErrUnexpected;
        description = QString::fromLocal8Bit(e.what());
    }
    ui::MsgBox("Error in line " + QString::number(line) + "-" + description, ui::vbOKOnly);
    ReportError(number, description, QStringLiteral("CreateBQ"), QStringLiteral("frmReportPrint"), StageText,
                reportLine);
    return true;
}

bool ReportRunState::MoneyCounted() {
    if (MoneyTooLarge.isEmpty()) return true;
    // Said once; every later statement of the run is refused too, so that it stops wherever it stands.
    if (moneyTooLargeSaid_) return false;
    moneyTooLargeSaid_ = true;
    ui::MsgBox(itemamount::NotMadeText(QStringLiteral("report"), MoneyTooLarge),
               ui::vbExclamation + ui::vbOKOnly, kTitle);
    return false;
}

bool ReportRunState::HeadClear() {
    // Said once the run has stopped (CreateBQ), with what prints.
    return HeadWatch.Met().isEmpty();
}

void ReportRunState::CreateBQ() {
    Reset(); // a run starts with no pages or sections of an earlier one
    BqRun(*this).Run();
    if (HeadWatch.Met().isEmpty() || headMetSaid_) return;
    headMetSaid_ = true;
    SayTemplateRefused(MeetingRefusals());
}

QStringList ReportRunState::MeetingRefusals() {
    const PageHeadWatch::Meeting first = HeadWatch.FirstMeeting();
    const QString asMet = HeadWatch.Met();
    const QString path = CurrentTemplatePath;
    const ReportRunOptions options = Options();
    const int dbResult = LastDbResult;
    std::map<int, print::PrintFont> fonts;
    for (const LevelFontRow& row : LevelFontRows(false))
        fonts.emplace(row.level.toInt(), row.font);
    // Its copies of the template are removed once the template itself is open again.
    TemplateTrials trials(path, fonts, [&](const QString& copy) {
        CurrentTemplatePath = copy;
        // Laid out as the run's own output lays it out, with no file or workbook made.
        EditOptions().OutputOption = options.OutputOption == kPdf ? kPdf : QStringLiteral("Preview");
        Reset();
        TrialLaidOut = false;
        BqRun(*this).Run();
        return TemplateTrials::Outcome{TrialLaidOut, HeadWatch.FirstMeeting()};
    });
    QStringList why;
    {
        // A trial says nothing: what it would say, the run on the template as it is said or will say.
        QuietPrompts quiet;
        TrialRun = true;
        why = trials.Refusals(first);
        TrialRun = false;
    }
    CurrentTemplatePath = path;
    EditOptions() = options;
    if (OpenReadConnection(ReportTemplateConnection, path) == 0) OpenTemplateTables();
    LastDbResult = dbResult;
    return why.isEmpty() ? QStringList{asMet} : why;
}
