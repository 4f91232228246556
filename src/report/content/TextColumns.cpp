// The words of an item: its wrapped description (which also remembers the section's headings and formats the
// item's rows of the formatted sheet) and the short text columns: codes, comments, location, cost plan
// reference. The quantity, unit and rate contents are dispatched from here as well.

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/PageEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

#include <algorithm>
#include <cmath>

using namespace colcontent;

namespace {

// The measuring box's width, in twips per centimetre, as the page engine measures descriptions.
constexpr double kTwipsPerCm = 560;
constexpr int kLineHeading = 205;

// A short text column: when it prints, in which font and where.
struct ShortText {
    const char* content;
    const char* stage;
    bool unitsOnly;   // printed only for an item with units
    bool levelFont;   // in the font of the item's level (else the font left by the column before)
    bool justified;   // with the column's justification (else left)
    bool sheetColumn; // also column 1 of the formatted sheet
    const QVariant& (clsItem::*value)() const;
};

QVariant SecondaryCode(const clsItem& item) {
    return item.Secondary_code();
}

} // namespace

bool ReportRunState::PrintTextContent(const QString& content, double x, int align) {
    return PrintShortText(content, x, align) || PrintQuantityContent(content, x) ||
           PrintRateContent(content, x);
}

int ReportRunState::ItemLevel() const {
    return int(std::floor(colcontent::NumberOf(CurrentItem.level())));
}

namespace {

// Whether two texts are the very same characters: a kept copy shares them, so they cannot have changed.
bool SameCharacters(const QString& a, const QString& b) {
    return a.data_ptr().isSharedWith(b.data_ptr()) && a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

bool ReportRunState::DescriptionFill::Holds(const QVariant& description, const jet::RecordsetPtr& levels,
                                            double columnWidth, const ReportTextBox& box) const {
    if (!filled || description.typeId() != QMetaType::QString) return false;
    if (!SameCharacters(*static_cast<const QString*>(description.constData()), read)) return false;
    if (columnWidth != width || !levels || levelsOf.owner_before(levels) || levels.owner_before(levelsOf) ||
        !levels->IsOpen() || levels->Bof() || levels->Eof() || levels->GetBookmark() != levelRow ||
        levels->RowsWritten() != levelsWritten || levels->RecordCount() != levelCount)
        return false;
    return SameCharacters(box.Text, text) && box.Font == font && box.Width() == twips;
}

QString ReportRunState::FillDescriptionBox() {
    // A row's description is measured before it prints: when nothing it is made from changed in between,
    // the box already holds it.
    const QVariant& description = CurrentItem.Description();
    if (descriptionFill_.Holds(description, TemplateLevels, Page.DescriptionWidth, txtTest))
        return descriptionFill_.text;
    descriptionFill_.filled = false;
    const QString text = vb::Trim(description.toString());
    txtTest.Text = text;
    txtTest.Font = LevelFont(TemplateLevels);
    double indent = 0;
    if (TemplateLevels && TemplateLevels->IsOpen() && !TemplateLevels->Bof() && !TemplateLevels->Eof())
        indent = CellNumber(LevelIndent(TemplateLevels)).value_or(0);
    // An indent wider than the column gives a width the box refuses: it then wraps at the column's width.
    txtTest.SetWidth(Page.DescriptionWidth * kTwipsPerCm);
    txtTest.SetWidth((Page.DescriptionWidth - indent) * kTwipsPerCm);
    RememberDescriptionFill(description, text);
    return text;
}

void ReportRunState::RememberDescriptionFill(const QVariant& description, const QString& text) {
    const jet::RecordsetPtr& levels = TemplateLevels;
    if (description.typeId() != QMetaType::QString || !levels || !levels->IsOpen() || levels->Bof() ||
        levels->Eof())
        return;
    DescriptionFill& f = descriptionFill_;
    f.read = *static_cast<const QString*>(description.constData());
    f.levelsOf = levels;
    f.levelRow = levels->GetBookmark();
    f.levelsWritten = levels->RowsWritten();
    f.levelCount = levels->RecordCount();
    f.width = Page.DescriptionWidth;
    f.text = text;
    f.font = txtTest.Font;
    f.twips = txtTest.Width();
    f.filled = true;
}

int ReportRunState::RowLineCount() {
    if (!Lookups().Shows(QStringLiteral("Description"))) return 1;
    FillDescriptionBox();
    return std::max(1, txtTest.LineCount());
}

void ReportRunState::PrintDescription() {
    StageText = QStringLiteral("in Description");
    const QString text = FillDescriptionBox();
    const int level = ItemLevel();
    XLBlockStartRow = XLCurrentRow;
    // A line that would lie below the page's foot goes on the next page, while a run lays out its rows.
    OutputSink::LineHook pageFoot;
    if (ContinueOnNextPage)
        pageFoot = [this](double& top, qint32&) {
            return !BelowFoot(top, reportshared::Number(Page.PageBottom)) || DescriptionOnNextPage();
        };
    Out.WriteTextBox(Out.DocHandle, txtTest, Page.DescriptionX, Page.y, print::kAlignLeft, TemplateLevels,
                     level, XLCurrentRow, pageFoot);
    StoreHeading(level, text);
    if (Options().OutputOption == kExcel) FormatDescriptionRows(text);
    if (Options().OutputOption == kFlat)
        if (excel::Worksheet* sheet = FlatSheet()) SetCellText(sheet->Cells(XLCurrentRow, 5), text);
    if (Options().OutputOption == kCite) CiteOut(QStringLiteral("Text"), CurrentItem);
    if (Options().OutputOption == kText) ExportLine += TextFieldOfText(text);
}

bool ReportRunState::DescriptionOnNextPage() {
    // The lines written so far take the item's font on the page they end; the rest start a new block.
    const bool multiLine = Options().OutputOption == kExcel && Options().ExcelMultiLine;
    if (excel::Worksheet* sheet = multiLine ? FormattedSheet() : nullptr;
        sheet && XLCurrentRow > XLBlockStartRow)
        FormatItemRows(*sheet, XLBlockStartRow, XLCurrentRow - 1);
    // The new page's workbook rows read the template's columns: the row's own columns go on from this one.
    const jet::RecordsetPtr columns = TemplateColContents;
    const jet::Recordset::Bookmark column = columns ? columns->GetBookmark() : -1;
    const bool goOn = ContinueOnNextPage();
    if (columns && column >= 0) columns->SetBookmark(column);
    XLBlockStartRow = XLCurrentRow;
    return goOn;
}

void ReportRunState::StoreHeading(int level, const QString& text) {
    const int at = level + Page.kHeadingLevelOffset;
    if (at < 0 || at >= int(Page.HeadingTexts.size())) {
        ColumnStepFailed(kLineHeading, kErrSubscript, kSubscriptText);
        return;
    }
    Page.HeadingTexts[size_t(at)] = text;
    QString code;
    Page.HeadingCodes[size_t(at)] = TextOf(CurrentItem.PrimaryCode(), code);
}

namespace {

// The whole rows from `first` to `last` (either way round). Asked for on every item: made from the numbers,
// not read back from an address text; rows no sheet has are refused as the address would be.
excel::Range DescriptionRows(excel::Worksheet& sheet, int first, int last) {
    const auto onSheet = [](int row) { return row >= 1 && row <= excel::kMaxRows; };
    if (!onSheet(first) || !onSheet(last))
        return sheet.GetRange(QString::number(last) + ":" + QString::number(first));
    excel::Area rows{std::min(first, last), 1, std::max(first, last), excel::kMaxColumns};
    rows.wholeRows = true;
    return excel::Range(&sheet, rows);
}

} // namespace

void ReportRunState::FormatDescriptionRows(const QString& text) {
    excel::Worksheet* sheet = FormattedSheet();
    if (!sheet) return;
    if (!Options().ExcelMultiLine) SetCellText(sheet->Cells(XLCurrentRow, 2), text);
    FormatItemRows(*sheet, XLBlockStartRow, XLCurrentRow);
}

void ReportRunState::FormatItemRows(excel::Worksheet& sheet, qint32 first, qint32 last) {
    excel::Range rows = DescriptionRows(sheet, first, last);
    rows.Select();
    rows.SetFont(CurrentItem.FontName(), CurrentItem.FontSize().toDouble(), CurrentItem.FontBold() != 0,
                 CurrentItem.FontUnderline() != 0);
    // Italic is only ever switched on: rows of other levels keep what the sheet gave them.
    if (CurrentItem.FontItalic() != 0) rows.SetItalic(true);
}

bool ReportRunState::PrintShortText(const QString& content, double x, int align) {
    static const ShortText kTexts[] = {
        {"Primary Code", "In Primary Code", false, true, false, true, &clsItem::PrimaryCode},
        {"Secondary Code", "in Secondary Code", true, true, false, true, nullptr},
        {"Comments", "in Comments", false, true, false, true, &clsItem::Comments},
        {"Location", "In Location", false, true, false, false, &clsItem::Location},
        {"Cost Plan Ref", "in Cost Plan Ref", false, false, true, false, &clsItem::CostPlanRef},
    };
    for (const ShortText& t : kTexts) {
        if (content != QLatin1String(t.content)) continue;
        StageText = QString::fromLatin1(t.stage);
        if (t.unitsOnly && !HasUnits(CurrentItem)) return true;
        if (t.levelFont) Out.SetFont(TemplateLevels, Out.DocHandle, ItemLevel());
        const QString text = StoredText(t.value ? (CurrentItem.*t.value)() : SecondaryCode(CurrentItem));
        Out.WriteText(Out.DocHandle, x, Page.y, t.justified ? align : print::kAlignLeft, text);
        // Only the primary code is a field of the text line.
        if (Options().OutputOption == kText && t.value == &clsItem::PrimaryCode)
            ExportLine += TextFieldOfText(text);
        if (t.sheetColumn && Options().OutputOption == kExcel)
            if (excel::Worksheet* sheet = FormattedSheet()) SetCellText(sheet->Cells(XLCurrentRow, 1), text);
        return true;
    }
    return false;
}
