// The check a report run makes of its printer template before it starts: centimetre settings that are
// numbers, margins that keep every line of the bill on the paper with a line's room between them, a
// description column, indents and columns on the paper, and every text and total the template puts on each
// page within the paper's edges; and the lowest line a page takes, above its foot text.

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/PaperRoom.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    QStringList why = NumberRefusals();
    if (why.isEmpty()) why = MarginRefusals(paper);
    if (why.isEmpty()) why = DescriptionRefusals(paper) + ColumnRefusals(paper) + FurnitureRefusals(paper);
    if (why.isEmpty()) return true;
    ui::MsgBox("The printer template " + CurrentTemplatePath +
                   " cannot print the bill, so the report was not made: " + why.join(QStringLiteral("; ")) +
                   ". Change the template and print again.",
               ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
    return false;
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
    // A template without a setting has it as 0, as it always had; one stored empty, or a description width
    // stored as 0, would print the bill's lines on the paper's edge or its words off it.
    const QVariant missing(QStringLiteral("\x01missing"));
    bool page = true;
    const auto check = [&](const Setting& s) {
        const QString key = QString::fromLatin1(s.key);
        const QString name = QString::fromLatin1(s.name);
        const QVariant stored = GetInfoValue(TemplateGeneral, key, missing, QStringLiteral("string"));
        if (stored == missing) return;
        const std::optional<double> cm = TemplateCentimetres(stored);
        if (page && stored.toString().trimmed().isEmpty())
            why << name + " is empty, which is no number of centimetres";
        else if (!cm)
            why << name + " " + Quoted(stored.toString()) + " " + NotCentimetresText(stored.toString());
        else if (*cm == 0 && key == QLatin1String("col2width"))
            why << QStringLiteral("its description column is 0 cm wide, which is no width");
        // A sign typed before a nought is a top margin above the paper's edge that reads as none at all.
        else if (*cm == 0 && std::signbit(*cm) && key == QLatin1String("TopMargin"))
            why << name + " " + Quoted(stored.toString()) + " is below 0 cm and would be read as 0 cm, the " +
                       "paper's top edge";
    };
    for (const Setting& s : kPage)
        check(s);
    page = false;
    // The picture's edges are read only for a picture the page draws.
    if (vb::Trim(Page.PictureName.toString()).size() > 1)
        for (const Setting& s : kPicture)
            check(s);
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
    double tallest = TextHeightCm(Points(Number(Lookups().Level(QStringLiteral("FontSize"), kItemLevel))));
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

double ReportRunState::LowestLineTop() {
    const double bottom = PageFootCm() - Number(Page.MarginBottom);
    // The foot text and the page totals beside it are printed where the bill's lines stop: the page breaks
    // before a line would reach them, whatever the margin. A foot text set above the first line is left
    // to the margin.
    const double footText = FootTextY();
    if (!std::isfinite(footText) || footText <= Number(Page.MarginTop)) return bottom;
    return std::min(bottom, footText - TallestLineCm());
}

QStringList ReportRunState::MarginRefusals(const PaperSize& paper) {
    const double top = Number(Page.MarginTop), bottom = Number(Page.MarginBottom);
    const double foot = PageFootCm(), pageBottom = LowestLineTop();
    // Any line of a row, a description's last as well as a quantity's, may start as low as the page's
    // bottom: the run carries only what would start below it to the next page.
    const double lowestFoot = pageBottom + TallestLineCm();
    QStringList why;
    if (top < 0)
        why << "its top margin of " + vb::CStr(top) + " cm puts the bill's lines above the top of the page";
    else if (lowestFoot > paper.height)
        why << "its bottom margin of " + vb::CStr(bottom) + " cm puts the bill's lines down to " +
                   CmText(lowestFoot) + " cm, below the foot of the " + vb::CStr(paper.height) + " cm page";
    else if (pageBottom < foot - bottom && pageBottom - top < kLine)
        why << "its top margin of " + vb::CStr(top) + " cm and its foot text at y " + CmText(FootTextY()) +
                   " cm leave no room for a line of the bill on its page";
    else if (pageBottom - top < kLine)
        why << "its top margin of " + vb::CStr(top) + " cm and bottom margin of " + vb::CStr(bottom) +
                   " cm leave no room for a line of the bill on its page, whose text ends " + vb::CStr(foot) +
                   " cm from the top";
    return why;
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
    const double itemHeight =
        TextHeightCm(Points(Number(Lookups().Level(QStringLiteral("FontSize"), kItemLevel))));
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
        print::PrintFont font;
        font.name = PageStyle.FontName().toString();
        font.size = Points(Number(PageStyle.FontSize()));
        font.style =
            (PageStyle.Bold() != 0 ? print::kBold : 0) + (PageStyle.Italics() != 0 ? print::kItalic : 0);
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
        footY = PageFootCm() - Number(Page.MarginBottom) + kLine;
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
        // The labels end where the description column ends: that point is tested (templates without a
        // description width have long set them there, their first letters at the paper's edge).
        placed.push_back({QStringLiteral("the collections' label \"Collection From\""), Page.DescriptionRight,
                          Number(Page.MarginTop), 0, TextHeightCm(12), print::kAlignRight});
    }
    for (const PlacedText& t : placed)
        if (const std::optional<QString> off = OffPaper(t, paper)) why << *off;
    return why;
}
