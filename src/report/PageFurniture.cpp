// The furniture of a report page: the print document started, the template's rules, fixed texts, heading,
// section text, page label and picture on every page, the foot text and rules, and the editor's sample page.

#include "report/PageFurniture.h"

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/print/EngineCalls.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "report/FieldPositions.h"
#include "report/PaperRoom.h"
#include "report/ReportPrinter.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/TemplateTablesKey.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPortraitFoot = 28.5;
constexpr double kLandscapeFoot = 19.5;
using reportshared::kPdf;
using reportshared::Number;

double NumberField(const jet::RecordsetPtr& rs, const char* name) {
    return Number(rs->Value(QString::fromLatin1(name)));
}

bool HasRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Bof() && !rs->Eof();
}

bool HasRows(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && rs->RecordCount() > 0;
}

// Every row of a template table from its first (nothing for an empty or missing one).
template <class F> void ForEachRow(const jet::RecordsetPtr& rs, F&& take) {
    if (!HasRows(rs)) return;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        take(rs);
}

// A field of the row on which `rs` stands by its position in `fields` (looked up once for the table), or by
// its name when the table has no such field, which says so as reading it by name always did.
QVariant FieldAt(const jet::RecordsetPtr& rs, const FieldPositions& fields, int which, const char* name) {
    const int at = fields.At(which);
    return at < 0 ? rs->Value(QString::fromLatin1(name)) : rs->Value(at);
}

// The rules of a Lines table, each drawn by `draw` from its ends and width: a page draws them all, so the
// fields are found by name once for the table, not for every rule of every page.
template <class F> void ForEachRule(const jet::RecordsetPtr& rs, FieldPositions& fields, F&& draw) {
    if (!HasRows(rs)) return;
    fields.Use(rs);
    static const char* const kNames[] = {"X1", "Y1", "X2", "Y2", "Size"};
    const auto number = [&](const jet::RecordsetPtr& r, int which) {
        return Number(FieldAt(r, fields, which, kNames[which]));
    };
    ForEachRow(rs, [&](const jet::RecordsetPtr& r) {
        draw(number(r, 0), number(r, 1), number(r, 2), number(r, 3), number(r, 4));
    });
}

FieldPositions RuleFields() {
    return FieldPositions({"X1", "Y1", "X2", "Y2", "Size"});
}

// A picture that a template names is read into an output only when the file decodes as an image, and into
// the PDF only as a JPEG, the one kind the writer embeds: no other file a template names leaves the machine
// inside a report.
bool IsImageFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    QImageReader reader(path);
    return reader.canRead();
}

bool IsJpegFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")) return false;
    QImageReader reader(path);
    return IsImageFile(path) && reader.format() == "jpeg";
}

} // namespace

QString PageLabelText(const QString& page1, const QString& sectionText, const QString& page2,
                      const QString& ref, qint32 pageNo, bool printRef, bool summary) {
    if (summary) return vb::Trim(page1 + " Summary " + QString::number(pageNo));
    QString text = page1 + " " + sectionText + " " + page2 + " ";
    if (printRef) text += ref + "/";
    return vb::Trim(text + QString::number(pageNo));
}

qint16 ReportRunState::TextStyleBits(const jet::RecordsetPtr& rs) {
    if (!HasRow(rs)) return 0;
    return qint16((vb::IsTrue(rs->Value(QStringLiteral("Bold"))) ? 1 : 0) +
                  (vb::IsTrue(rs->Value(QStringLiteral("Italics"))) ? 2 : 0) +
                  (vb::IsTrue(rs->Value(QStringLiteral("Underline"))) ? 4 : 0));
}

QString ReportRunState::GeneralText(const QString& key) const {
    return GetInfoValue(TemplateGeneral, key, QVariant(), QStringLiteral("string")).toString();
}

QString ReportRunState::FixedTextShown(const QVariant& text, const QString& projectReference) const {
    // Every fixed text of every page is asked about: the names it is compared with are made once.
    static const std::array<QString, 5> kResources = {
        QStringLiteral("resource1"), QStringLiteral("resource2"), QStringLiteral("resource3"),
        QStringLiteral("resource4"), QStringLiteral("resource5")};
    const QString lower = text.toString().toLower();
    for (size_t k = 1; k <= kResources.size(); ++k)
        if (lower == kResources[k - 1]) return ResourceNames[k];
    if (lower == QLatin1String("project reference")) return projectReference;
    return text.toString();
}

namespace {

// Whether every field a kept page reads is in the table (or it has no rows): a missing one is read by name
// on each page, which says so each time.
bool HasFields(const jet::RecordsetPtr& rs, std::initializer_list<const char*> names) {
    if (!HasRows(rs)) return true;
    for (const char* name : names)
        if (rs->FieldIndex(QString::fromLatin1(name)) < 0) return false;
    return true;
}

// Leaves a table where drawing each of its rows leaves it: past its last row.
void PastLastRow(const jet::RecordsetPtr& rs) {
    if (!HasRows(rs)) return;
    rs->MoveLast();
    rs->MoveNext();
}

} // namespace

// A template row's text style and place (its table's flags, FontSize, FontName, X and Y), and the row it
// was read from.
struct ReportRunState::StyledTextRow {
    TableKey table;
    jet::Recordset::Bookmark row = -1;
    qint16 style = 0;
    double size = 0;
    QString font;
    double x = 0, y = 0;
};

void ReportRunState::WriteStyledText(const jet::RecordsetPtr& row, const QString& text, int align) {
    // The heading, the section text and the foot text are written on every page from the same rows.
    const jet::Recordset::Bookmark at = HasRow(row) ? row->GetBookmark() : -1;
    const auto found =
        std::find_if(styledRows_.begin(), styledRows_.end(), [&](const std::shared_ptr<StyledTextRow>& k) {
            return k->row == at && k->table.Holds(row);
        });
    if (at >= 0 && found != styledRows_.end()) {
        const StyledTextRow& k = **found;
        Out.SelectFont(Out.DocHandle, k.style, k.size, 0, k.font);
        Out.WriteText(Out.DocHandle, k.x, k.y, align, text);
        return;
    }
    auto kept = std::make_shared<StyledTextRow>();
    StyledTextRow& read = *kept;
    read.style = TextStyleBits(row);
    read.size = NumberField(row, "FontSize");
    read.font = row->Value(QStringLiteral("FontName")).toString();
    Out.SelectFont(Out.DocHandle, read.style, read.size, 0, read.font);
    read.x = NumberField(row, "X");
    read.y = NumberField(row, "Y");
    Out.WriteText(Out.DocHandle, read.x, read.y, align, text);
    // A row without one of the fields is read again each time, which says so each time.
    constexpr size_t kMostKept = 8;
    if (at < 0 || styledRows_.size() >= kMostKept ||
        !HasFields(row, {"Bold", "Italics", "Underline", "FontSize", "FontName", "X", "Y"}))
        return;
    read.table = TableKey::Of(row);
    read.row = at;
    // What was kept for the row from the table as it was is read no more.
    std::erase_if(styledRows_, [&](const std::shared_ptr<StyledTextRow>& k) {
        return k->row == at && k->table.SameRecordset(row);
    });
    styledRows_.push_back(std::move(kept));
}

namespace {

double PageFoot(const jet::RecordsetPtr& general) {
    const bool landscape =
        vb::IsTrue(GetInfoValue(general, QStringLiteral("Landscape"), QStringLiteral("False")));
    return landscape ? kLandscapeFoot : kPortraitFoot;
}

} // namespace

double ReportRunState::PageFootCm() const {
    return PageFoot(TemplateGeneral);
}

void ReportRunState::InitDDoc() {
    const double foot = PageFoot(TemplateGeneral);
    const bool landscape = foot == kLandscapeFoot;
    Page.PageBottom = LowestLineTop();
    Out.DocHandle = Printer().StartDoc(0, Options().Dialog.Text(QStringLiteral("txtReportHeading")),
                                       QString(), 1, 9, landscape ? 1 : 0, -1, 140);
    Page.OrientationText = landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
    Printer().SetEMailOptions(Out.DocHandle, QString(), QString(), QString(), QString(),
                              QStringLiteral("Bill of Quantities"), QString(), 1, 0);
    const QString picture = Page.PictureName.toString();
    if (vb::Trim(picture).size() > 1 && IsImageFile(picture))
        Page.PictureId = Printer().AddGraphic(Out.DocHandle, picture);
    if (Out.DocHandle < 1) ui::MsgBox(print::StartFailureText(Out.DocHandle), ui::vbOKOnly);
}

// The rules and fixed texts of every page of a run: the template's rows and the fixed texts' words are read
// for the first page, not again for each page.
struct ReportRunState::PageFurnitureRows {
    struct Rule {
        double x1, y1, x2, y2, size;
    };
    struct FixedText {
        qint16 style;
        double size;
        QString font;
        QString text;
        double x, y;
        QString stage; // StageText while it is written
    };
    TemplateTablesKey<3> tables; // lines, fixed texts, general
    QString page1, page2;        // the page label's words
    QString reference;
    std::array<QString, 10> resources;
    std::vector<Rule> rules;
    std::vector<FixedText> texts;
};

void ReportRunState::BasePage(const QString& mode) {
    Q_UNUSED(mode);
    HeadWatch.NewPage(Page.PageNo);
    const PageHeadWatch::Furniture furniture(HeadWatch);
    StageText = QStringLiteral("In basepage");
    Page.y = Number(Page.MarginTop);

    const QString reference = Options().Dialog.Text(QStringLiteral("txtProjReference"));
    if (const PageFurnitureRows* kept = KeptFurnitureRows(reference)) {
        DrawKeptFurniture(*kept);
    } else {
        DrawRules();
        DrawFixedTexts(reference);
    }

    // An empty heading or section text table is a template without that text: the page goes on without it.
    StageText = QStringLiteral("writing report heading");
    if (HasRow(TemplateProjectText))
        WriteStyledText(TemplateProjectText, Options().Dialog.Text(QStringLiteral("txtReportHeading")), 0);

    if (!PrintingSummary && !Options().Dialog.Checked(QStringLiteral("chkSuppressColHeading")) &&
        Options().Dialog.Checked(QStringLiteral("chkIncludeSectionInfo")) && HasRow(TemplateSectionText)) {
        QString name = CurrentSort1Section ? CurrentSort1Section->PrevName() : QString();
        const qsizetype tilde = name.indexOf(u'~');
        if (tilde >= 0) name = name.mid(tilde + 1);
        const QString justify = TemplateSectionText->Value(QStringLiteral("Justify")).toString();
        const int align = justify == QLatin1String("Centre") ? 1 : justify == QLatin1String("Right") ? 2 : 0;
        WriteStyledText(TemplateSectionText, name, align);
    }

    const int style = (PageStyle.Bold() != 0 ? 1 : 0) + (PageStyle.Italics() != 0 ? 2 : 0);
    Out.SelectFont(Out.DocHandle, style, Number(PageStyle.FontSize()), 0, PageStyle.FontName().toString());
    const PageFurnitureRows* kept = furnitureRows_.get();
    Out.WriteText(Out.DocHandle, Number(NumericOrDefault(Page.PageLabelX, 1)),
                  Number(NumericOrDefault(Page.PageLabelY, 1)), 0,
                  kept ? PageText(kept->page1, kept->page2) : GetPageText());

    if (Page.PictureId == 0) return;
    Printer().DrawGraphic(Out.DocHandle, Page.PictureId, Page.PictureX1, Page.PictureY1, Page.PictureX2,
                          Page.PictureY2);
    const QString picture = Page.PictureName.toString();
    if (Out.PdfOn() && IsJpegFile(picture))
        Out.PdfImage(picture, Page.PictureX1, Page.PictureY1, Page.PictureX2 - Page.PictureX1,
                     Page.PictureY2 - Page.PictureY1);
}

const ReportRunState::PageFurnitureRows* ReportRunState::KeptFurnitureRows(const QString& reference) {
    if (furnitureRows_) {
        const PageFurnitureRows& k = *furnitureRows_;
        if (k.tables.Holds(TemplateLines, TemplateFixedText, TemplateGeneral) && k.reference == reference &&
            k.resources == ResourceNames)
            return &k;
        furnitureRows_.reset();
    }
    if (!HasFields(TemplateLines, {"X1", "Y1", "X2", "Y2", "Size"}) ||
        !HasFields(TemplateFixedText,
                   {"FontSize", "FontName", "Text", "X", "Y", "Bold", "Italics", "Underline"}))
        return nullptr;
    auto rows = std::make_shared<PageFurnitureRows>();
    rows->tables = TemplateTablesKey<3>::Of(TemplateLines, TemplateFixedText, TemplateGeneral);
    rows->page1 = GeneralText(QStringLiteral("page1"));
    rows->page2 = GeneralText(QStringLiteral("page2"));
    rows->reference = reference;
    rows->resources = ResourceNames;
    static FieldPositions lineFields = RuleFields();
    ForEachRule(TemplateLines, lineFields, [&](double x1, double y1, double x2, double y2, double size) {
        rows->rules.push_back({x1, y1, x2, y2, size});
    });
    ForEachFixedText(reference, [&](qint16 style, double size, const QString& font, const QString& text,
                                    const QVariant& x, const QVariant& y) {
        rows->texts.push_back({style, size, font, text, Number(x), Number(y), FixedTextStage(x, y, text)});
    });
    furnitureRows_ = std::move(rows);
    return furnitureRows_.get();
}

void ReportRunState::DrawKeptFurniture(const PageFurnitureRows& rows) {
    StageText = QStringLiteral("Drawing lines");
    for (const PageFurnitureRows::Rule& r : rows.rules)
        Out.Drawline(Out.DocHandle, r.x1, r.y1, r.x2, r.y2, r.size);
    PastLastRow(TemplateLines);
    StageText = QStringLiteral("writing fixed text");
    for (const PageFurnitureRows::FixedText& t : rows.texts) {
        Out.SelectFont(Out.DocHandle, t.style, t.size, 0, t.font);
        StageText = t.stage;
        Out.WriteText(Out.DocHandle, t.x, t.y, 0, t.text);
    }
    PastLastRow(TemplateFixedText);
}

void ReportRunState::DrawRules() {
    StageText = QStringLiteral("Drawing lines");
    static FieldPositions lineFields = RuleFields();
    ForEachRule(TemplateLines, lineFields, [this](double x1, double y1, double x2, double y2, double size) {
        Out.Drawline(Out.DocHandle, x1, y1, x2, y2, size);
    });
}

void ReportRunState::DrawFixedTexts(const QString& reference) {
    StageText = QStringLiteral("writing fixed text");
    ForEachFixedText(reference, [&](qint16 style, double size, const QString& font, const QString& text,
                                    const QVariant& x, const QVariant& y) {
        Out.SelectFont(Out.DocHandle, style, size, 0, font);
        StageText = FixedTextStage(x, y, text);
        Out.WriteText(Out.DocHandle, Number(x), Number(y), 0, text);
    });
}

QString ReportRunState::FixedTextStage(const QVariant& x, const QVariant& y, const QString& text) {
    return "dbfxx + dbfxy  strtext = " + x.toString() + "," + y.toString() + "," + text;
}

void ReportRunState::ForEachFixedText(const QString& reference, const FixedTextTake& take) {
    enum { kSize, kName, kText, kX, kY };
    static FieldPositions fixedFields({"FontSize", "FontName", "Text", "X", "Y"});
    if (HasRows(TemplateFixedText)) fixedFields.Use(TemplateFixedText);
    ForEachRow(TemplateFixedText, [&](const jet::RecordsetPtr& r) {
        const qint16 style = TextStyleBits(r);
        const double size = Number(NullToDefault(FieldAt(r, fixedFields, kSize, "FontSize"), 11));
        const QString font =
            NullToDefault(FieldAt(r, fixedFields, kName, "FontName"), QStringLiteral("Arial")).toString();
        const QString text = FixedTextShown(FieldAt(r, fixedFields, kText, "Text"), reference);
        take(style, size, font, text, FieldAt(r, fixedFields, kX, "X"), FieldAt(r, fixedFields, kY, "Y"));
    });
}

QString ReportRunState::GetPageText() const {
    return PageText(GeneralText(QStringLiteral("page1")), GeneralText(QStringLiteral("page2")));
}

QString ReportRunState::PageText(const QString& page1, const QString& page2) const {
    return PageLabelText(page1, Options().Dialog.Text(QStringLiteral("txtSectionText")), page2,
                         CurrentPage ? CurrentPage->Ref1() : QString(), Page.PageNo,
                         Options().Dialog.Checked(QStringLiteral("chkPrintRef")), PrintingSummary);
}

void ReportRunState::CollectionAdditions(const QString& text) {
    const PageHeadWatch::Furniture furniture(HeadWatch);
    if (HasRows(TemplateCollectionText)) {
        TemplateCollectionText->MoveFirst();
        WriteStyledText(TemplateCollectionText,
                        text.isEmpty() ? GeneralText(QStringLiteral("collection")) : text, 2);
    }
    static FieldPositions lineFields = RuleFields();
    ForEachRule(TemplateCollectionLines, lineFields,
                [this](double x1, double y1, double x2, double y2, double size) {
                    Out.Drawline(Out.DocHandle, x1, y1, x2, y2, size);
                });
}

void ReportRunState::PreviewBasePage(int hfile) {
    const auto general = [this](const char* key) {
        return GetInfoValue(TemplateGeneral, QString::fromLatin1(key), QVariant(), QStringLiteral("string"));
    };
    Page.PictureName = general("picturename");
    Page.PictureX1 = TemplateCentimetres(general("x1")).value_or(0);
    Page.PictureX2 = TemplateCentimetres(general("x2")).value_or(0);
    Page.PictureY1 = TemplateCentimetres(general("y1")).value_or(0);
    Page.PictureY2 = TemplateCentimetres(general("y2")).value_or(0);
    ForEachRow(TemplateLines, [hfile](const jet::RecordsetPtr& r) {
        Printer().Line(hfile, NumberField(r, "X1"), NumberField(r, "Y1"), NumberField(r, "X2"),
                       NumberField(r, "Y2"), NumberField(r, "Size"), 0);
    });
    ForEachRow(TemplateFixedText, [&](const jet::RecordsetPtr& r) {
        Printer().Font(
            hfile, TextStyleBits(r), Number(NullToDefault(r->Value(QStringLiteral("FontSize")), 10)), 0,
            NullToDefault(r->Value(QStringLiteral("FontName")), QStringLiteral("Arial")).toString());
        Out.WriteText(hfile, NumberField(r, "X"), NumberField(r, "Y"), 0,
                      FixedTextShown(r->Value(QStringLiteral("Text")), QStringLiteral("Ref1")));
    });
    // The sample section name and page label, in their fonts and places, so that the editor shows them.
    if (HasRows(TemplateSectionText)) {
        TemplateSectionText->MoveFirst();
        const QString justify = TemplateSectionText->Value(QStringLiteral("Justify")).toString();
        const int align = justify == QLatin1String("Centre") ? 1 : justify == QLatin1String("Right") ? 2 : 0;
        Printer().Font(hfile, TextStyleBits(TemplateSectionText),
                       NumberField(TemplateSectionText, "FontSize"), 0,
                       TemplateSectionText->Value(QStringLiteral("FontName")).toString());
        Out.WriteText(hfile, NumberField(TemplateSectionText, "X"), NumberField(TemplateSectionText, "Y"),
                      align, QStringLiteral("section name"));
    }
    const int style =
        (vb::IsTrue(general("PageBold")) ? 1 : 0) + (vb::IsTrue(general("PageItalics")) ? 2 : 0);
    Printer().Font(
        hfile, style,
        Number(NullToDefault(GetInfoValue(TemplateGeneral, QStringLiteral("PageFontSize"), 10), 10)), 0,
        GetInfoValue(TemplateGeneral, QStringLiteral("PageFontName"), QStringLiteral("Arial")).toString());
    Out.WriteText(hfile, Number(NumericOrDefault(general("pagex"), 1)),
                  Number(NumericOrDefault(general("pagey"), 1)), 0,
                  general("page1").toString() + " section " + general("page2").toString() + " Ref/1");

    const QString picture = Page.PictureName.toString();
    Page.PictureId =
        vb::Trim(picture).size() > 1 && IsImageFile(picture) ? Printer().AddGraphic(hfile, picture) : 0;
    if (Page.PictureId != 0)
        Printer().DrawGraphic(hfile, Page.PictureId, Page.PictureX1, Page.PictureY1, Page.PictureX2,
                              Page.PictureY2);
}
