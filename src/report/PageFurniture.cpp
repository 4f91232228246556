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

#include <QFileInfo>
#include <QImageReader>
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

void ReportRunState::WriteStyledText(const jet::RecordsetPtr& row, const QString& text, int align) {
    Out.SelectFont(Out.DocHandle, TextStyleBits(row), NumberField(row, "FontSize"), 0,
                   row->Value(QStringLiteral("FontName")).toString());
    Out.WriteText(Out.DocHandle, NumberField(row, "X"), NumberField(row, "Y"), align, text);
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

void ReportRunState::BasePage(const QString& mode) {
    Q_UNUSED(mode);
    HeadWatch.NewPage(Page.PageNo);
    const PageHeadWatch::Furniture furniture(HeadWatch);
    StageText = QStringLiteral("In basepage");
    Page.y = Number(Page.MarginTop);

    StageText = QStringLiteral("Drawing lines");
    static FieldPositions lineFields = RuleFields();
    ForEachRule(TemplateLines, lineFields, [this](double x1, double y1, double x2, double y2, double size) {
        Out.Drawline(Out.DocHandle, x1, y1, x2, y2, size);
    });

    StageText = QStringLiteral("writing fixed text");
    const QString reference = Options().Dialog.Text(QStringLiteral("txtProjReference"));
    enum { kSize, kName, kText, kX, kY };
    static FieldPositions fixedFields({"FontSize", "FontName", "Text", "X", "Y"});
    if (HasRows(TemplateFixedText)) fixedFields.Use(TemplateFixedText);
    ForEachRow(TemplateFixedText, [&](const jet::RecordsetPtr& r) {
        Out.SelectFont(
            Out.DocHandle, TextStyleBits(r),
            Number(NullToDefault(FieldAt(r, fixedFields, kSize, "FontSize"), 11)), 0,
            NullToDefault(FieldAt(r, fixedFields, kName, "FontName"), QStringLiteral("Arial")).toString());
        const QString text = FixedTextShown(FieldAt(r, fixedFields, kText, "Text"), reference);
        const QVariant x = FieldAt(r, fixedFields, kX, "X");
        const QVariant y = FieldAt(r, fixedFields, kY, "Y");
        StageText = "dbfxx + dbfxy  strtext = " + x.toString() + "," + y.toString() + "," + text;
        Out.WriteText(Out.DocHandle, Number(x), Number(y), 0, text);
    });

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
    Out.WriteText(Out.DocHandle, Number(NumericOrDefault(Page.PageLabelX, 1)),
                  Number(NumericOrDefault(Page.PageLabelY, 1)), 0, GetPageText());

    if (Page.PictureId == 0) return;
    Printer().DrawGraphic(Out.DocHandle, Page.PictureId, Page.PictureX1, Page.PictureY1, Page.PictureX2,
                          Page.PictureY2);
    const QString picture = Page.PictureName.toString();
    if (Out.PdfOn() && IsJpegFile(picture))
        Out.PdfImage(picture, Page.PictureX1, Page.PictureY1, Page.PictureX2 - Page.PictureX1,
                     Page.PictureY2 - Page.PictureY1);
}

QString ReportRunState::GetPageText() const {
    return PageLabelText(
        GeneralText(QStringLiteral("page1")), Options().Dialog.Text(QStringLiteral("txtSectionText")),
        GeneralText(QStringLiteral("page2")), CurrentPage ? CurrentPage->Ref1() : QString(), Page.PageNo,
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
