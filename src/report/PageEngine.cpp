#include "report/PageEngine.h"

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbAnsi.h"
#include "platform/vb/VbValues.h"
#include "report/FieldPositions.h"
#include "report/LevelRows.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace {

// The split of the amount last split, as it was read and written in the separators of that time.
struct CostSplit {
    double amount = 0;
    QChar decimal, group;
    QVariant cost, pounds, pence;
    bool Of(const QVariant& value) const {
        return value.typeId() == QMetaType::Double &&
               std::bit_cast<quint64>(value.toDouble()) == std::bit_cast<quint64>(amount) &&
               decimal == vb::DecimalSeparator() && group == vb::ThousandsSeparator();
    }
};

} // namespace

void convert_cost(QVariant& cost, QVariant& pounds, QVariant& pence) {
    // An item's amount is split for its whole units' column and again for its hundredths' column.
    thread_local std::optional<CostSplit> last;
    if (last && last->Of(cost)) {
        cost = last->cost;
        pounds = last->pounds;
        pence = last->pence;
        return;
    }
    const bool isAmount = cost.typeId() == QMetaType::Double;
    const double amount = isAmount ? cost.toDouble() : 0;
    const QString fixed = vb::Format(cost, QStringLiteral("Fixed"));
    cost = fixed.isEmpty() ? QVariant(0) : QVariant(fixed);
    int err = 0;
    // An amount's figure is the one its text shows, known without reading the text back.
    const std::optional<double> shown = isAmount ? vb::RoundedAsFormatted(amount, 2) : std::nullopt;
    const double value = shown ? *shown : fixed.isEmpty() ? 0 : vb::CDblFormatted(fixed, &err);
    const double magnitude = err == 0 ? std::abs(value) : 0;
    double whole = std::floor(magnitude);
    double hundredths = 100 * (magnitude - whole);
    if (hundredths == 100) {
        hundredths = 0;
        whole += 1;
    }
    const double sign = value < 0 ? -1 : value > 0 ? 1 : 0;
    // -1 × 0 is a negative zero: an amount between -1 and 0 keeps its sign in the whole units.
    pounds = sign * whole;
    pence = hundredths;
    if (isAmount)
        last = CostSplit{amount, vb::DecimalSeparator(), vb::ThousandsSeparator(), cost, pounds, pence};
}

void SplitAmount(itemamount::Money amount, QVariant& pounds, QVariant& pence) {
    if (!amount.Counts()) {
        pounds = pence = QString();
        return;
    }
    const itemamount::SplitMoney split = itemamount::Split(amount);
    // -1 × 0 is a negative zero: an amount between -1 and 0 keeps its sign in the whole units.
    pounds = split.whole != 0 ? QVariant(qint64(split.whole)) : QVariant(split.negative ? -0.0 : 0.0);
    pence = double(split.hundredths);
}

void convert_cost(itemamount::Money amount, QVariant& cost, QVariant& pounds, QVariant& pence) {
    if (!amount.Counts()) {
        cost = pounds = pence = QString();
        return;
    }
    // An item's amount is split for its whole units' column and again for its hundredths' column: its text
    // is made once, in the separators of the time.
    struct Fixed {
        itemamount::Money amount;
        QChar decimal, group;
        QString text;
    };
    thread_local std::optional<Fixed> last;
    const QChar decimal = vb::DecimalSeparator(), group = vb::ThousandsSeparator();
    if (!last || last->amount != amount || last->decimal != decimal || last->group != group)
        last = Fixed{amount, decimal, group, colcontent::ScaledText(amount.Pence(), 2, false)};
    cost = last->text;
    SplitAmount(amount, pounds, pence);
}

QString PoundsText(const QVariant& pounds) {
    if (pounds.typeId() == QMetaType::LongLong)
        return colcontent::ScaledText(*static_cast<const qint64*>(pounds.constData()), 0, true);
    if (pounds.typeId() == QMetaType::QString) return pounds.toString();
    const double value = pounds.toDouble();
    const QString text = vb::Format(value, QStringLiteral("###,###,##0"));
    return value == 0 && std::signbit(value) ? "-" + text : text;
}

namespace {

constexpr double kKeepFill = 0.55;

} // namespace

bool PageRuleReadsAhead(double y, double pageBottom) {
    return y > pageBottom || y > kKeepFill * pageBottom;
}

PageRule PageRuleAfterRow(double y, const QVariant& dist, double pageBottom) {
    constexpr double kBlock = 0.5;
    if (y > pageBottom) return PageRule::Overflow;
    const double block = dist.isNull() ? 0 : dist.toDouble();
    if (y + block > pageBottom && y > kKeepFill * pageBottom && block < kBlock * pageBottom)
        return PageRule::KeepWithNext;
    return PageRule::None;
}

bool BelowFoot(double y, double pageBottom) {
    constexpr double kRounding = 1e-6;
    return y > pageBottom + kRounding;
}

bool RowStartsNextPage(double y, double before, int lines, double top, double pageBottom) {
    const double height = before + std::max(lines - 1, 0) * reportshared::kLine;
    if (!BelowFoot(y + height, pageBottom)) return false;
    if (!BelowFoot(top + height, pageBottom)) return true;
    return BelowFoot(y + before, pageBottom);
}

// ---- The page engine of a run ----

namespace {

using reportshared::kCite;
using reportshared::kExcel;
using reportshared::kLine;
using reportshared::kMeasureTwipsPerCm;
using reportshared::kPdf;
using reportshared::kText;
using reportshared::Number;

// The next quantity line of a keep-with-next measure: a row of level 4, or an item with a unit.
bool IsQuantityLine(const QVariant& rowLevel, const clsItem& item) {
    return (!rowLevel.isNull() && Number(rowLevel) == 4) || !item.Units().toString().isEmpty();
}

} // namespace

const TemplateLookups& ReportRunState::Lookups() {
    if (!lookupsFrom_.Holds(TemplateLevels, TemplateColumns, TemplateColContents)) {
        lookups_.Load(TemplateLevels, TemplateColumns, TemplateColContents);
        lookupsFrom_ = TemplateTablesKey<3>::Of(TemplateLevels, TemplateColumns, TemplateColContents);
    }
    return lookups_;
}

void PageEngine::ResetValues() {
    LetterCode = FirstLetterCode;
    y = Number(MarginTop);
}

namespace {

// Levels is left on the row asked for: the row's columns take their font and indent from where it stands,
// and a section end before the row's spacing has left it on the item level.
void MoveLevels(const jet::RecordsetPtr& levels, int level) {
    static LevelRows<> rows;
    rows.MoveTo(levels, level);
}

} // namespace

QVariant ReportRunState::fnLevels(const QString& fieldName, int level) {
    MoveLevels(TemplateLevels, level);
    return Lookups().Level(fieldName, level);
}

double ReportRunState::fnLevelNumber(const QString& fieldName, int level) {
    MoveLevels(TemplateLevels, level);
    return Lookups().LevelNumber(fieldName, level);
}

qint32 ReportRunState::FnNumberOfLines(const clsItem& item, ReportTextBox& textBox, double width) {
    textBox.Font.name = item.FontName();
    textBox.Font.size = Number(item.FontSize());
    textBox.Font.style =
        (item.FontBold() != 0 ? print::kBold : 0) + (item.FontItalic() != 0 ? print::kItalic : 0);
    textBox.SetWidth(width * kMeasureTwipsPerCm);
    textBox.Text = item.Description().toString();
    return textBox.LineCount();
}

bool ReportRunState::LookAheadNeeded() {
    if (PageRuleReadsAhead(Page.y, Number(Page.PageBottom))) return true;
    // The measure leaves the description box at its width; a width the box refuses (a level indented past
    // the description's width) would keep that one for the next text measured.
    const double widest = Lookups().LargestLevelNumber(QStringLiteral("Indent"));
    return Page.DescriptionWidth < 0 || widest > Page.DescriptionWidth;
}

QVariant ReportRunState::fnDistToNextQ() {
    const jet::RecordsetPtr rs = ReportRecordset;
    if (!rs || !rs->IsOpen() || rs->Eof()) return QVariant();
    const jet::Recordset::Bookmark here = rs->GetBookmark();
    static const QString kStyleList = QStringLiteral("cboRepStyle");
    static const QString kUnderlineBox = QStringLiteral("txtUnderlineTextLevel");
    const bool cesmm = Options().Dialog.Text(kStyleList) == QLatin1String("CESMM");
    // Only a CESMM bill underlines a level.
    const double underlineLevel = cesmm ? vb::Val(Options().Dialog.Text(kUnderlineBox)) : 0;
    static FieldPositions levelField({QStringLiteral("Level")});
    levelField.Use(rs);
    double d = 0;
    for (rs->MoveNext(); !rs->Eof(); rs->MoveNext()) {
        CurrentItem.SetProperties(rs, TemplateLevels);
        const int level = int(Number(CurrentItem.level()));
        d += fnLevelNumber(QStringLiteral("LinesBefore"), level) * kLine +
             FnNumberOfLines(CurrentItem, txtTest, Page.DescriptionWidth - Number(CurrentItem.Indent())) *
                 kLine;
        // The item's level is the row's own unless the item has a unit, which makes it a quantity line
        // whatever its level: the row's Level need not be read again.
        const QVariant rowLevel =
            levelField.At(0) < 0 ? rs->Value(QStringLiteral("Level")) : CurrentItem.level();
        if (IsQuantityLine(rowLevel, CurrentItem)) {
            rs->SetBookmark(here);
            return d;
        }
        d += fnLevelNumber(QStringLiteral("LinesAfter"), level) * kLine;
        if (cesmm && level == underlineLevel) d += kLine;
    }
    rs->SetBookmark(here);
    return QVariant();
}

void ReportRunState::RepeatHeadings() {
    const jet::RecordsetPtr rs = ReportRecordset;
    const bool atRow = rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
    const int lvl = atRow ? int(Number(rs->Value(QStringLiteral("Level")))) : 0;
    const int repeatLevel = int(vb::Val(Options().Dialog.Text(QStringLiteral("txtRepeatHeadingLevel"))));
    if (repeatLevel >= lvl) return;
    if (atRow && rs->Value(QStringLiteral("Description")).toString() == QLatin1String("[PAGE BREAK]")) return;
    const QString code = CurrentItem.PrimaryCode().toString();
    for (int k = repeatLevel; k <= lvl - 1; ++k) {
        const size_t at = size_t(k + Page.kHeadingLevelOffset);
        if (at >= Page.HeadingTexts.size()) continue;
        const QString& text = Page.HeadingTexts[at];
        const QString& headingCode = Page.HeadingCodes[at];
        if (text.isEmpty() || code.left(headingCode.size()) != headingCode) continue;
        Out.SetFont(TemplateLevels, Out.DocHandle, k);
        Page.y += fnLevelNumber(QStringLiteral("LinesBefore"), k) * kLine;
        txtTest.Text = text;
        txtTest.Font = LevelFont(TemplateLevels);
        txtTest.SetWidth((Page.DescriptionWidth - fnLevelNumber(QStringLiteral("Indent"), k)) *
                         kMeasureTwipsPerCm);
        XLBlockStartRow = XLCurrentRow;
        Out.WriteTextBox(Out.DocHandle, txtTest, Page.DescriptionX, Page.y, 0, TemplateLevels, k,
                         XLCurrentRow);
        Page.y += kLine + fnLevelNumber(QStringLiteral("LinesAfter"), k) * kLine;
        if (Options().OutputOption != kExcel || !ExcelApp) continue;
        excel::Workbook* book = ExcelApp->ActiveWorkbook();
        excel::Worksheet* sheet = book && book->Count() > 0 ? book->Sheet(book->Count()) : nullptr;
        if (sheet) {
            // A heading is a text, whatever it begins with.
            sheet->Cells(XLCurrentRow, 2).SetValue("'" + text);
            for (qint32 r = XLBlockStartRow; r <= XLCurrentRow; ++r) {
                excel::Range row = sheet->Rows(r);
                row.SetFontName(fnLevels(QStringLiteral("FontName"), k).toString());
                row.SetFontSize(fnLevelNumber(QStringLiteral("FontSize"), k));
                row.SetUnderline(vb::IsTrue(fnLevels(QStringLiteral("Underline"), k)));
                row.SetBold(vb::IsTrue(fnLevels(QStringLiteral("Bold"), k)));
            }
        }
        XLCurrentRow += 2;
        ui::DoEvents();
    }
}

void ReportRunState::NewPage() {
    Out.NewPage(Page.OrientationText == QLatin1String("Portrait"));
    ++Page.PageNo;
    BasePage(QString());
    if (!ClosingSection) {
        // The final summary is carried to no collection, whatever page came before it.
        if (!PrintingSummary) CollectionAdditions(QString());
        if (Options().OutputOption == kCite) WriteExportLine(QString(QChar(12)));
    }
    Page.ResetValues();
    CurrentPage = std::make_shared<clsPage>();
    Pages.push_back(CurrentPage);
    CurrentPage->SetNo(Page.PageNo);
    CurrentPage->SetSection1Name(fnGetCurrentSection(1));
    CurrentPage->SetSection2Name(fnGetCurrentSection(2));
    CurrentPage->SetRef1(SectionRefs[1]);
    CurrentPage->SetRef2(SectionRefs[2]);
}

void ReportRunState::DoubleLine() {
    Out.Drawline(Out.DocHandle, Page.DescriptionX, Page.y, Page.DescriptionX + Page.DescriptionWidth, Page.y,
                 1);
    Out.Drawline(Out.DocHandle, Page.DescriptionX, Page.y + 0.1, Page.DescriptionX + Page.DescriptionWidth,
                 Page.y + 0.1, 1);
    Page.y += kLine;
}

void ReportRunState::SingleLine() {
    Out.Drawline(Out.DocHandle, Page.DescriptionX, Page.y - 0.25, Page.DescriptionX + Page.DescriptionWidth,
                 Page.y - 0.25, 1);
    Page.y += kLine;
}

void ReportRunState::WriteExportLine(const QString& line) {
    if (!ExportFile || !ExportFile->isOpen()) return;
    if (Options().OutputOption != kText) {
        ExportFile->write(vb::ToAnsi(line) + "\r\n");
        return;
    }
    if (!TextFileUtf8 && vb::FitsAnsi(line)) {
        TextFileLines << line;
        ExportFile->write(vb::ToAnsi(line) + "\r\n");
        return;
    }
    if (!TextFileUtf8) {
        // Written again from its start: in UTF-8 every line is at least as long as it was, so nothing of
        // the earlier bytes is left behind.
        TextFileUtf8 = true;
        QByteArray all = "\xEF\xBB\xBF";
        for (const QString& earlier : std::as_const(TextFileLines))
            all += earlier.toUtf8() + "\r\n";
        TextFileLines.clear();
        ExportFile->seek(0);
        ExportFile->write(all);
    }
    ExportFile->write(line.toUtf8() + "\r\n");
}
