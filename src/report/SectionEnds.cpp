// The end of a section of the bill of quantities run: the section's last page finished, its collection page
// printed, the record of the next section opened with its first page and workbook sheet.

#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

namespace {

using reportshared::kExcel;

// A new open record named after the section of the row in hand.
std::shared_ptr<clsSection> NextSection(const QString& name) {
    auto next = std::make_shared<clsSection>();
    next->SetCurrName(name);
    next->SetPrevName(name);
    return next;
}

} // namespace

bool ReportRunState::NewSheetForSection(const QString& name, clsSection& owner, const QString& failedName) {
    LastDbResult = XLNewSectionSheet(name);
    if (LastDbResult != 0) {
        ui::MsgBox("Error initialising Excel sheet " + failedName, ui::vbCritical, QStringLiteral("Dunvary"));
        return false;
    }
    owner.SetxlSheetName(NewSheetName);
    return true;
}

void ReportRunState::ForgetClosedSection() {
    Page.HeadingTexts.fill(QString());
    Page.HeadingCodes.fill(QString());
    Totals.ClearPageSums();
}

void ReportRunState::EndSort2Section() {
    const bool excel = Options().OutputOption == kExcel;
    CurrentSort2Section->SetEndPage(qint32(Pages.size()));
    Sort2Sections.push_back(CurrentSort2Section);

    ClosingSection = true;
    if (Options().Dialog.Checked(QStringLiteral("chkPageTotals"))) PageTotal();
    if (excel) {
        PageTotalExcel();
        XLPageBreak();
    }
    NewPage();
    ClosingSection = false;
    SectionCollection(Sort2Sections);

    CurrentSort2Section = NextSection(fnGetCurrentSection(2));
    // When the first level ends too, its own section end starts the next page.
    const bool sort1Ends = CurrentSort1Section->CurrName() != CurrentSort1Section->PrevName();
    if (!sort1Ends) NewPage();
    CurrentSort2Section->SetStartPage(qint32(Pages.size()));

    if (excel) {
        const QString failed = CurrentSort2Section->CurrName();
        // The sheet of the first level's collection, or of the next section of the second level.
        const bool made =
            sort1Ends ? NewSheetForSection(CurrentSort1Section->PrevName(), *CurrentSort1Section, failed)
                      : NewSheetForSection((CurrentPage ? CurrentPage->Ref1() : QString()) + "-" +
                                               CurrentSort2Section->CurrName(),
                                           *CurrentSort2Section, failed);
        if (!made) return;
    }
    ForgetClosedSection();
}

void ReportRunState::EndSort1Section() {
    const bool excel = Options().OutputOption == kExcel;
    const bool sort1 = Options().Dialog.Checked(QStringLiteral("chkCollSumm1"));
    const bool sort2 = Options().Dialog.Checked(QStringLiteral("chkCollSumm2"));
    Sort1Sections.push_back(CurrentSort1Section);
    if (sort2) {
        CurrentSort1Section->SetEndPage(qint32(Sort2Sections.size()));
        ListSubsections = true;
    } else {
        CurrentSort1Section->SetEndPage(qint32(Pages.size()));
    }

    ClosingSection = true;
    if (Options().Dialog.Checked(QStringLiteral("chkPageTotals"))) PageTotal();
    // With the second level the section end of that level has closed the workbook page already.
    if (excel && !sort2) {
        PageTotalExcel();
        ui::DoEvents();
        XLPageBreak();
    }
    // The collection page's label carries the reference of the section's last page.
    if (ListSubsections && CurrentPage && Pages.size() >= 2)
        CurrentPage->SetRef1(Pages[Pages.size() - 2]->Ref1());
    NewPage();
    ClosingSection = false;
    SectionCollection(Sort1Sections);

    CurrentSort1Section = NextSection(fnGetCurrentSection(1));
    ListSubsections = false;
    // Each section's pages are numbered from 1 when pages carry their section's reference.
    if (Options().Dialog.Checked(QStringLiteral("chkPrintRef"))) Page.PageNo = 0;
    if (sort1) NewPage();
    if (sort2) {
        CurrentSort1Section->SetStartPage(qint32(Sort2Sections.size()) + 1);
        CurrentSort2Section->SetStartPage(qint32(Pages.size()));
    } else {
        CurrentSort1Section->SetStartPage(qint32(Pages.size()));
    }

    if (excel && (sort1 || sort2)) {
        const QString failed = CurrentSort1Section->CurrName();
        const bool made =
            sort2 ? NewSheetForSection((CurrentPage ? CurrentPage->Ref2() : QString()) + "-" +
                                           CurrentSort2Section->CurrName(),
                                       *CurrentSort2Section, failed)
                  : NewSheetForSection(CurrentSort1Section->CurrName(), *CurrentSort1Section, failed);
        if (!made) return;
    }
    ForgetClosedSection();
}
