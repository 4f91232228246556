// The check a report run makes of its printer template before it starts: centimetre settings that are
// numbers, margins that keep every line of the bill on the paper with a line's room between them and its
// first line below the page's head, level fonts whose letters, as the PDF sets them, keep clear of the next
// line, a description column (or, without one, the bill's descriptions), indents and columns on
// the paper, and every text and total the template puts on each page within the paper's edges and over no
// other; and the lowest line a page takes, above its foot text, page number and fixed texts at the foot.

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"
#include "report/PaperRoom.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/clsItem.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using reportshared::kItemLevel;
using reportshared::kLine;
using reportshared::Number;

constexpr double kLeastDescriptionWidth = 1.0; // cm: a few letters of a description a line
constexpr double kDefaultPoints = 10;          // a text whose size a template leaves out or at 0

QString CmText(double value) {
    return vb::CStr(vb::Round(value, 2));
}

double RoomField(const jet::RecordsetPtr& rs, const char* name) {
    return Number(rs->Value(QString::fromLatin1(name)));
}

bool RoomRowHeld(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Bof() && !rs->Eof();
}

double Points(double size) {
    return size > 0 ? size : kDefaultPoints;
}

// The font of a template text's row (FontName, FontSize, Bold, Italics, Underline).
print::PrintFont RowFont(const jet::RecordsetPtr& row, double defaultPoints) {
    print::PrintFont font;
    font.name = NullToDefault(row->Value(QStringLiteral("FontName")), QStringLiteral("Arial")).toString();
    font.size = Points(Number(NullToDefault(row->Value(QStringLiteral("FontSize")), defaultPoints)));
    font.style = ReportRunState::TextStyleBits(row);
    return font;
}

// A text of known words at its place, measured in its font.
PlacedText Measured(const QString& what, double x, double top, int align, const QString& text,
                    const print::PrintFont& font) {
    return {what, x, top, text.isEmpty() ? 0 : OutputSink::FigureWidthCm(text, font), TextHeightCm(font.size),
            align};
}

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

// How a content of a column is set at its place: figures end there, units and item letters start there;
// nothing for other contents (the other rates, words, resources, printed as the run's options ask).
// The font a text style of the template prints in, as the page's furniture sets it.
print::PrintFont StyleFont(const clsTextStyle& style) {
    print::PrintFont font;
    font.name = style.FontName().toString();
    font.size = Points(Number(style.FontSize()));
    font.style = (style.Bold() != 0 ? print::kBold : 0) + (style.Italics() != 0 ? print::kItalic : 0);
    return font;
}

std::optional<int> ContentAlignment(const QString& content) {
    static const QStringList figures = {"Quantity",     "Rate",         "NetRate",
                                        "ExtCostMajor", "ExtCostMinor", "GrossExtCostMinor"};
    static const QStringList texts = {"Units", "Letters - Lower Case", "Letters - Upper Case"};
    if (figures.contains(content)) return print::kAlignRight;
    if (texts.contains(content)) return print::kAlignLeft;
    return std::nullopt;
}

} // namespace

bool ReportRunState::TemplateLeavesRoom() {
    const double foot = PageFootCm();
    const bool portrait = foot > print::kA4WidthCm;
    const PaperSize paper{portrait ? print::kA4WidthCm : print::kA4HeightCm,
                          portrait ? print::kA4HeightCm : print::kA4WidthCm};
    // A template without levels or columns (a new one) is refused for that alone: nothing else of it is read.
    QStringList why = EmptyTemplateRefusals();
    if (why.isEmpty()) why = NumberRefusals();
    if (why.isEmpty()) why = MarginRefusals(paper);
    // Where the lines stand under the page's head and under each other is judged as the run sets them.
    if (why.isEmpty()) {
        WatchPageHead();
        WatchLines();
    }
    if (why.isEmpty())
        why = DescriptionRefusals(paper) + ColumnRefusals(paper) + FurnitureRefusals(paper) +
              UnwrappedRefusals(paper);
    if (why.isEmpty()) return true;
    SayTemplateRefused(why);
    return false;
}

void ReportRunState::SayTemplateRefused(const QStringList& why) const {
    ui::MsgBox("The printer template " + CurrentTemplatePath +
                   " cannot print the bill, so the report was not made: " + why.join(QStringLiteral("; ")) +
                   ". Change the template and print again.",
               ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
}

QStringList ReportRunState::EmptyTemplateRefusals() const {
    const auto holdsRows = [](const jet::RecordsetPtr& r) {
        return r && r->IsOpen() && r->RecordCount() > 0;
    };
    QStringList why;
    if (!holdsRows(TemplateLevels))
        why << QStringLiteral("it has no levels to set the bill's headings and items in");
    if (!holdsRows(TemplateColumns) || !holdsRows(TemplateColContents))
        why << QStringLiteral("it has no columns to print the bill's descriptions and figures in");
    return why;
}

QStringList ReportRunState::NumberRefusals() const {
    struct Setting {
        const char* key;
        const char* name;
    };
    static const Setting kPage[] = {{"TopMargin", "its top margin"},
                                    {"BottomMargin", "its bottom margin"},
                                    {"col2width", "its description width"}};
    static const Setting kPicture[] = {{"x1", "its picture's left edge (x1)"},
                                       {"y1", "its picture's top edge (y1)"},
                                       {"x2", "its picture's right edge (x2)"},
                                       {"y2", "its picture's bottom edge (y2)"}};
    QStringList why;
    // A setting left out, stored empty, blank, Null or as "-0" reads as 0 cm, as "0" does, and prints as 0
    // does: each is judged by what 0 prints, with the other numbers (UnwrappedRefusals, MarginRefusals).
    const auto check = [&](const Setting& s) {
        const QString name = QString::fromLatin1(s.name);
        const QVariant stored =
            GetInfoValue(TemplateGeneral, QString::fromLatin1(s.key), QVariant(), QStringLiteral("string"));
        if (!TemplateCentimetres(stored))
            why << name + " " + Quoted(stored.toString()) + " " + NotCentimetresText(stored.toString());
    };
    for (const Setting& s : kPage)
        check(s);
    // The picture's edges are read only for a picture the page draws.
    if (vb::Trim(Page.PictureName.toString()).size() > 1)
        for (const Setting& s : kPicture)
            check(s);
    return why;
}

QStringList ReportRunState::UnwrappedRefusals(const PaperSize& paper) {
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (Page.DescriptionWidth != 0 || !Lookups().Shows(QStringLiteral("Description")) || !RoomRowHeld(rs))
        return {};
    // A column of no width wraps nothing: each line of a description prints whole from its indent. Only a
    // template without a width pays for measuring the bill's descriptions here.
    const jet::Recordset::Bookmark here = rs->GetBookmark();
    const jet::Recordset::Bookmark level = RoomRowHeld(TemplateLevels) ? TemplateLevels->GetBookmark() : -1;
    QStringList why;
    clsItem item;
    for (rs->MoveFirst(); !rs->Eof() && why.isEmpty(); rs->MoveNext()) {
        item.SetProperties(rs, TemplateLevels);
        const QString text = vb::Trim(item.Description().toString());
        if (text.isEmpty()) continue;
        const print::PrintFont font = LevelFont(TemplateLevels);
        const double x = Page.DescriptionX + Number(LevelIndent(TemplateLevels));
        static const text::Pattern breaks(QStringLiteral("\r\n|\r|\n"));
        for (const QString& line : text.split(breaks)) {
            const PlacedText placed{"the description " + Quoted(line.left(40)) + " of item " +
                                        Quoted(rs->Value(QStringLiteral("Primary Code")).toString()),
                                    x,
                                    Number(Page.MarginTop),
                                    line.isEmpty() ? 0 : OutputSink::FigureWidthCm(line, font),
                                    TextHeightCm(Points(font.size)),
                                    print::kAlignLeft};
            if (const std::optional<QString> off = OffPaper(placed, paper)) {
                why << *off + ", as its description column has no width (col2width) to wrap it in";
                break;
            }
        }
    }
    rs->SetBookmark(here);
    if (level >= 0) TemplateLevels->SetBookmark(level);
    return why;
}

void ReportRunState::ForEachLevel(const std::function<void(const jet::RecordsetPtr&)>& take) {
    const jet::RecordsetPtr& r = TemplateLevels;
    if (!r || !r->IsOpen() || r->RecordCount() == 0) return;
    const jet::Recordset::Bookmark here = RoomRowHeld(r) ? r->GetBookmark() : -1;
    for (r->MoveFirst(); !r->Eof(); r->MoveNext())
        take(r);
    if (here >= 0) r->SetBookmark(here);
}

double ReportRunState::TallestLineCm() {
    double tallest = ItemLineCm();
    ForEachLevel([&](const jet::RecordsetPtr& r) {
        tallest = std::max(tallest, TextHeightCm(Points(RoomField(r, "FontSize"))));
    });
    return tallest;
}

double ReportRunState::FootTextY() {
    const jet::RecordsetPtr& r = TemplateCollectionText;
    if (!r || !r->IsOpen() || r->RecordCount() == 0) return std::numeric_limits<double>::infinity();
    r->MoveFirst();
    return RoomField(r, "Y");
}

ReportRunState::LineStop ReportRunState::FootFurnitureTop() {
    // Texts in the upper half of the lines' room are the template's headings, which no margin moves.
    const double top = Number(Page.MarginTop), bottom = PageFootCm() - Number(Page.MarginBottom);
    const double half = (top + bottom) / 2;
    LineStop stop{std::numeric_limits<double>::infinity(), {}};
    const auto take = [&](double y, const QString& what) {
        if (y > half && y < stop.y) stop = {y, what + " at y " + CmText(y) + " cm"};
    };
    take(Number(NumericOrDefault(Page.PageLabelY, 1)), QStringLiteral("its page number"));
    const jet::RecordsetPtr& r = TemplateFixedText;
    if (r && r->IsOpen() && r->RecordCount() > 0) {
        const jet::Recordset::Bookmark here = RoomRowHeld(r) ? r->GetBookmark() : -1;
        for (r->MoveFirst(); !r->Eof(); r->MoveNext())
            take(RoomField(r, "Y"), "its fixed text " + Quoted(r->Value(QStringLiteral("Text")).toString()));
        if (here >= 0) r->SetBookmark(here);
    }
    return stop;
}

ReportRunState::LineStop ReportRunState::LowestLine() {
    const double bottom = PageFootCm() - Number(Page.MarginBottom);
    LineStop lowest{bottom, {}};
    // The foot text and the page totals beside it are printed where the bill's lines stop: the page breaks
    // before a line would reach them, whatever the margin. A foot text set above the first line is left
    // to the margin.
    const double footText = FootTextY();
    const bool footTextStops = std::isfinite(footText) && footText > Number(Page.MarginTop);
    // Worked out once, when first needed: it walks the levels.
    std::optional<double> tallestKept;
    const auto tallest = [&] { return tallestKept ? *tallestKept : *(tallestKept = TallestLineCm()); };
    if (footTextStops && footText - tallest() < lowest.y)
        lowest = {footText - tallest(), "its foot text at y " + CmText(footText) + " cm"};
    // Nor does a line reach the page number or a fixed text at the page's foot; without a foot text the page
    // totals take the line below the page's last, which stops above them too.
    const LineStop furniture = FootFurnitureTop();
    if (!std::isfinite(furniture.y)) return lowest;
    double room = tallest();
    if (!footTextStops && Options().Dialog.Checked(QStringLiteral("chkPageTotals")))
        room = std::max(room, kLine + ItemLineCm());
    if (furniture.y - room < lowest.y) lowest = {furniture.y - room, furniture.what};
    return lowest;
}

double ReportRunState::LowestLineTop() {
    return LowestLine().y;
}

double ReportRunState::ItemLineCm() {
    return TextHeightCm(Points(Number(Lookups().Level(QStringLiteral("FontSize"), kItemLevel))));
}

std::vector<ReportRunState::LevelFontRow> ReportRunState::LevelFontRows(bool printed) {
    std::vector<LevelFontRow> rows;
    std::vector<double> levels;
    ForEachLevel([&](const jet::RecordsetPtr& r) {
        rows.push_back({r->Value(QStringLiteral("Level")).toString(), RowFont(r, 0)});
        levels.push_back(RoomField(r, "Level"));
    });
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (!printed || rows.empty() || !RoomRowHeld(rs)) return printed ? std::vector<LevelFontRow>{} : rows;
    // As the run finds a level's row: the first of that level, else the last row.
    const auto rowOf = [&](int level) {
        const auto at = std::find(levels.begin(), levels.end(), double(level));
        return at == levels.end() ? rows.size() - 1 : size_t(at - levels.begin());
    };
    std::vector<bool> used(rows.size(), false);
    used[rowOf(kItemLevel)] = true;
    size_t count = 1;
    const jet::Recordset::Bookmark here = rs->GetBookmark();
    for (rs->MoveFirst(); !rs->Eof() && count < rows.size(); rs->MoveNext()) {
        // A row prints in its level's font; one with a unit of measure as an item.
        const QVariant level =
            ReportItemLevel(rs->Value(QStringLiteral("Level")), rs->Value(QStringLiteral("Units")));
        const size_t row = rowOf(int(std::floor(Number(level))));
        if (!used[row]) ++count;
        used[row] = true;
    }
    rs->SetBookmark(here);
    std::vector<LevelFontRow> kept;
    for (size_t k = 0; k < rows.size(); ++k)
        if (used[k]) kept.push_back(rows[k]);
    return kept;
}

void ReportRunState::WatchLines() {
    // Sizes set in whole points and bold a little smaller, most fonts keep their letters apart at the closest
    // two lines are set (a line apart, or the PDF cell's lines of a text too wide for it): only a template
    // with a font some line might meet has its run watch where the lines stand.
    const double step = std::min(kLine, OutputSink::PdfCellStepCm());
    const std::vector<LevelFontRow> all = LevelFontRows(false);
    for (const LevelFontRow& a : all)
        for (const LevelFontRow& b : all)
            if (OutputSink::PdfLettersOf(a.font).foot > step + OutputSink::PdfLettersOf(b.font).top + 1e-9) {
                HeadWatch.ArmLines();
                return;
            }
}

QString ReportRunState::MarginWords(const QString& key, const QString& name, double value) const {
    // A margin left empty or left out is read as 0, a figure the user never typed.
    const QString missing = QStringLiteral("\x01");
    const QVariant stored = GetInfoValue(TemplateGeneral, key, missing, QStringLiteral("string"));
    if (stored.toString() == missing) return "its " + name + ", not set and so read as 0 cm,";
    if (vb::Trim(stored.toString()).isEmpty()) return "its " + name + ", empty and so read as 0 cm,";
    return "its " + name + " of " + vb::CStr(value) + " cm";
}

QStringList ReportRunState::MarginRefusals(const PaperSize& paper) {
    const double top = Number(Page.MarginTop), bottom = Number(Page.MarginBottom);
    const QString topWords = MarginWords(QStringLiteral("TopMargin"), QStringLiteral("top margin"), top);
    const QString bottomWords =
        MarginWords(QStringLiteral("BottomMargin"), QStringLiteral("bottom margin"), bottom);
    const LineStop stop = LowestLine();
    const double foot = PageFootCm(), pageBottom = stop.y;
    // Any line of a row, a description's last as well as a quantity's, may start as low as the page's
    // bottom: the run carries only what would start below it to the next page.
    const double lowestFoot = pageBottom + TallestLineCm();
    QStringList why;
    if (top < 0)
        why << topWords + " puts the bill's lines above the top of the page";
    else if (lowestFoot > paper.height)
        why << bottomWords + " puts the bill's lines down to " + CmText(lowestFoot) +
                   " cm, below the foot of the " + vb::CStr(paper.height) + " cm page";
    else if (pageBottom < foot - bottom && pageBottom - top < kLine)
        why << topWords + " and " + stop.what + " leave no room for a line of the bill on its page";
    else if (pageBottom - top < kLine)
        why << topWords + " and " + bottomWords.mid(4) +
                   " leave no room for a line of the bill on its page, whose text ends " + vb::CStr(foot) +
                   " cm from the top";
    return why;
}

namespace {

// A text of the page's head: where the PDF sets its letters' foot, and where it ends on the right.
struct HeadText {
    QString what;
    double foot = 0;
    double right = 0;
};

// A left-aligned text of the head; of unknown words (nothing), one that may reach across the page.
HeadText HeadTextAt(const QString& what, double x, double y, const print::PrintFont& font,
                    const std::optional<QString>& text) {
    return {what + " at y " + CmText(y) + " cm", y + OutputSink::PdfLettersOf(font).foot,
            text ? x + OutputSink::FigureWidthCm(*text, font) : std::numeric_limits<double>::infinity()};
}

} // namespace

void ReportRunState::WatchPageHead() {
    const double top = Number(Page.MarginTop);
    // Texts in the upper half of the lines' room are the page's head (FootFurnitureTop takes the rest).
    const double half = (top + PageFootCm() - Number(Page.MarginBottom)) / 2;
    std::vector<HeadText> head;
    const QString reference = Options().Dialog.Text(QStringLiteral("txtProjReference"));
    const jet::RecordsetPtr& fixed = TemplateFixedText;
    if (fixed && fixed->IsOpen() && fixed->RecordCount() > 0) {
        const jet::Recordset::Bookmark here = RoomRowHeld(fixed) ? fixed->GetBookmark() : -1;
        for (fixed->MoveFirst(); !fixed->Eof(); fixed->MoveNext()) {
            const QString text = FixedTextShown(fixed->Value(QStringLiteral("Text")), reference);
            if (RoomField(fixed, "Y") <= half && !vb::Trim(text).isEmpty())
                head.push_back(HeadTextAt("its fixed text " + Quoted(text), RoomField(fixed, "X"),
                                          RoomField(fixed, "Y"), RowFont(fixed, 11), text));
        }
        if (here >= 0) fixed->SetBookmark(here);
    }
    const QString heading = Options().Dialog.Text(QStringLiteral("txtReportHeading"));
    if (RoomRowHeld(TemplateProjectText) && !vb::Trim(heading).isEmpty())
        head.push_back(HeadTextAt("its report heading " + Quoted(heading),
                                  RoomField(TemplateProjectText, "X"), RoomField(TemplateProjectText, "Y"),
                                  RowFont(TemplateProjectText, 0), heading));
    if (!Options().Dialog.Checked(QStringLiteral("chkSuppressColHeading")) &&
        Options().Dialog.Checked(QStringLiteral("chkIncludeSectionInfo")) && RoomRowHeld(TemplateSectionText))
        head.push_back(HeadTextAt(QStringLiteral("its section name"), 0, RoomField(TemplateSectionText, "Y"),
                                  RowFont(TemplateSectionText, 0), std::nullopt));
    if (const double y = Number(NumericOrDefault(Page.PageLabelY, 1)); y <= half) {
        const print::PrintFont font = StyleFont(PageStyle);
        const QString label = GetPageText();
        head.push_back(HeadTextAt("its page number " + Quoted(label),
                                  Number(NumericOrDefault(Page.PageLabelX, 1)), y, font, label));
    }
    // A text that ends left of every column meets none of the bill's lines.
    double linesLeft = Lookups().Shows(QStringLiteral("Description"))
                           ? Page.DescriptionX
                           : std::numeric_limits<double>::infinity();
    for (const double x : Lookups().ShownColumnPlaces())
        linesLeft = std::min(linesLeft, x);
    std::erase_if(head, [&](const HeadText& t) { return t.right <= linesLeft + 1e-9; });
    if (head.empty()) return;
    const HeadText lowest = *std::max_element(
        head.begin(), head.end(), [](const HeadText& a, const HeadText& b) { return a.foot < b.foot; });
    // The first line of a page is a level's line, or a collection's or the summary's heading, set in bold
    // 12 point of the items' font.
    const auto clearFrom = [&](const std::vector<LevelFontRow>& fonts) {
        print::PrintFont label;
        label.name = Lookups().Level(QStringLiteral("FontName"), kItemLevel).toString();
        label.size = 12;
        label.style = print::kBold;
        double highest = OutputSink::PdfLettersOf(label).top;
        for (const LevelFontRow& r : fonts)
            highest = std::min(highest, OutputSink::PdfLettersOf(r.font).top);
        return lowest.foot - highest;
    };
    // Every level's font is tried first; the bill is read only when one of them would meet the head.
    if (top + 1e-9 >= clearFrom(LevelFontRows(false))) return;
    const double least = clearFrom(LevelFontRows(true));
    if (top + 1e-9 >= least) return;
    // Above that margin a line meets a text of the head only where it stands under it on the page: the run
    // watches what it sets at the top of each page.
    HeadWatch.Arm(half, MarginWords(QStringLiteral("TopMargin"), QStringLiteral("top margin"), top), least);
}

QStringList ReportRunState::DescriptionRefusals(const PaperSize& paper) const {
    const double width = Page.DescriptionWidth, end = Page.DescriptionX + width;
    if (width > 0 && width < kLeastDescriptionWidth)
        return {"its description column is " + vb::CStr(width) +
                " cm wide, too narrow to set a description in (" + vb::CStr(kLeastDescriptionWidth) +
                " cm at least)"};
    if (width < 0) return {"its description column is " + vb::CStr(width) + " cm wide, which is no width"};
    if (width > 0 && end > paper.width)
        return {"its description column, " + vb::CStr(width) + " cm wide from x " +
                CmText(Page.DescriptionX) + " cm, puts the descriptions' lines out to x " + CmText(end) +
                " cm, past the right edge of the " + vb::CStr(paper.width) + " cm wide page"};
    return {};
}

QStringList ReportRunState::ColumnRefusals(const PaperSize& paper) {
    QStringList why;
    const double top = Number(Page.MarginTop);
    const double itemHeight = ItemLineCm();
    // A level's indent moves its descriptions' lines right; an indent the column cannot hold leaves the
    // lines the column's width.
    if (Lookups().Shows(QStringLiteral("Description")))
        ForEachLevel([&](const jet::RecordsetPtr& r) {
            const double indent = RoomField(r, "Indent");
            if (indent == 0) return;
            const double width = Page.DescriptionWidth - indent > 0 ? Page.DescriptionWidth - indent
                                                                    : std::max(Page.DescriptionWidth, 0.0);
            const PlacedText lines{"the descriptions of level " +
                                       r->Value(QStringLiteral("Level")).toString() + ", indented " +
                                       vb::CStr(indent) + " cm,",
                                   Page.DescriptionX + indent,
                                   top,
                                   width,
                                   itemHeight,
                                   print::kAlignLeft};
            if (const std::optional<QString> off = OffPaper(lines, paper)) why << *off;
        });
    const jet::RecordsetPtr& c = TemplateColContents;
    if (!c || !c->IsOpen() || c->RecordCount() == 0) return why;
    print::PrintFont font;
    font.name = Lookups().Level(QStringLiteral("FontName"), kItemLevel).toString();
    font.size = Points(Number(Lookups().Level(QStringLiteral("FontSize"), kItemLevel)));
    // A column without a position is said before the run, and prints at the page's edge.
    const QStringList unplaced = ColumnsWithoutPosition(TemplateColumns, c);
    const jet::Recordset::Bookmark here = c->Bof() || c->Eof() ? -1 : c->GetBookmark();
    for (c->MoveFirst(); !c->Eof(); c->MoveNext()) {
        const QString name = c->Value(QStringLiteral("Name")).toString();
        const QString content = c->Value(QStringLiteral("Value")).toString();
        // The item's own figures and texts, which every item line prints.
        const std::optional<int> align = ContentAlignment(content);
        if (!align || !TemplateLookups::NamesColumn(name) || unplaced.contains(name, Qt::CaseInsensitive))
            continue;
        const PlacedText text = Measured("the " + content + " of column " + name, Lookups().ColumnX(name),
                                         top, *align, QStringLiteral("00"), font);
        if (const std::optional<QString> off = OffPaper(text, paper)) why << *off;
    }
    if (here >= 0) c->SetBookmark(here);
    return why;
}

QStringList ReportRunState::FurnitureRefusals(const PaperSize& paper) {
    std::vector<PlacedText> placed;
    const QString reference = Options().Dialog.Text(QStringLiteral("txtProjReference"));
    if (TemplateFixedText && TemplateFixedText->IsOpen() && TemplateFixedText->RecordCount() > 0)
        for (TemplateFixedText->MoveFirst(); !TemplateFixedText->Eof(); TemplateFixedText->MoveNext()) {
            const jet::RecordsetPtr& r = TemplateFixedText;
            const QVariant text = r->Value(QStringLiteral("Text"));
            placed.push_back(Measured("the fixed text " + Quoted(text.toString()), RoomField(r, "X"),
                                      RoomField(r, "Y"), print::kAlignLeft, FixedTextShown(text, reference),
                                      RowFont(r, 11)));
        }
    if (RoomRowHeld(TemplateProjectText)) {
        const QString heading = Options().Dialog.Text(QStringLiteral("txtReportHeading"));
        const jet::RecordsetPtr& r = TemplateProjectText;
        placed.push_back(Measured("the report heading " + Quoted(heading), RoomField(r, "X"),
                                  RoomField(r, "Y"), print::kAlignLeft, heading, RowFont(r, 0)));
    }
    if (!Options().Dialog.Checked(QStringLiteral("chkSuppressColHeading")) &&
        Options().Dialog.Checked(QStringLiteral("chkIncludeSectionInfo")) &&
        RoomRowHeld(TemplateSectionText)) {
        // The names differ from section to section: the point they are set from is tested.
        const jet::RecordsetPtr& r = TemplateSectionText;
        const QString justify = r->Value(QStringLiteral("Justify")).toString();
        const int align = justify == QLatin1String("Centre")  ? print::kAlignCentre
                          : justify == QLatin1String("Right") ? print::kAlignRight
                                                              : print::kAlignLeft;
        placed.push_back({QStringLiteral("the section name"), RoomField(r, "X"), RoomField(r, "Y"), 0,
                          TextHeightCm(RowFont(r, 0).size), align});
    }
    {
        const print::PrintFont font = StyleFont(PageStyle);
        const QString label = GetPageText();
        placed.push_back(
            Measured("the page number " + Quoted(label), Number(NumericOrDefault(Page.PageLabelX, 1)),
                     Number(NumericOrDefault(Page.PageLabelY, 1)), print::kAlignLeft, label, font));
    }
    const bool footText = TemplateCollectionText && TemplateCollectionText->IsOpen() &&
                          TemplateCollectionText->RecordCount() > 0;
    double footY = Number(Page.MarginTop);
    if (footText) {
        TemplateCollectionText->MoveFirst();
        const jet::RecordsetPtr& r = TemplateCollectionText;
        const QString text = GeneralText(QStringLiteral("collection"));
        footY = RoomField(r, "Y");
        placed.push_back(Measured("the foot text " + Quoted(text), RoomField(r, "X"), footY,
                                  print::kAlignRight, text, RowFont(r, 0)));
    } else {
        footY = LowestLineTop() + kLine;
    }
    const double itemPoints = Points(Number(Lookups().Level(QStringLiteral("FontSize"), kItemLevel)));
    if (Options().Dialog.Checked(QStringLiteral("chkPageTotals"))) {
        print::PrintFont font;
        font.name = Lookups().Level(QStringLiteral("FontName"), kItemLevel).toString();
        font.size = itemPoints;
        // Figures are right-aligned at their column: its two last digits at least stand left of it.
        for (const auto& [column, x] : PageTotalPlaces())
            placed.push_back(Measured("the page totals of column " + column, x, footY, print::kAlignRight,
                                      QStringLiteral("00"), font));
    }
    QStringList why;
    if (Options().Dialog.Checked(QStringLiteral("chkCollSumm1")) ||
        Options().Dialog.Checked(QStringLiteral("chkCollSumm2"))) {
        // The labels end where the description column ends, in bold 12 point of the items' font.
        print::PrintFont font;
        font.name = Lookups().Level(QStringLiteral("FontName"), kItemLevel).toString();
        font.size = 12;
        font.style = print::kBold;
        placed.push_back(Measured(QStringLiteral("the collections' label \"Collection From\""),
                                  Page.DescriptionRight, Number(Page.MarginTop), print::kAlignRight,
                                  QStringLiteral("Collection From"), font));
    }
    for (const PlacedText& t : placed)
        if (const std::optional<QString> off = OffPaper(t, paper)) why << *off;
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b)
            if (const std::optional<QString> over = OverPrinted(placed[b], placed[a])) why << *over;
    return why;
}
