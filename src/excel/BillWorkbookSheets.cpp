// The bill workbook's section sheets: their names, widths, formats, page set-up, headers, footers and the
// two heading rows of every page.

#include "excel/BillWorkbook.h"

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/BillWorkbookSteps.h"
#include "report/ReportRunState.h"

#include <QDate>
#include <QLocale>

namespace billworkbook {

namespace {

// Margins are held in centimetres and the page set-up takes points, so they pass through inches:
// 2.54 cm becomes 0.999998 inch, very nearly 72 points.
constexpr double kCmToInches = 0.3937;
constexpr int kSheetNameLimit = 31;

// A template or settings value as a number: a text is read in the user's format; one that is no number
// fails as the workbook would with it.
double Number(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    int err = 0;
    const double number = vb::CDblFormatted(value.toString(), &err);
    if (err != 0) throw excel::ExcelError(13, "Type mismatch: \"" + value.toString() + "\" is no number");
    return number;
}

// A General value of the template by key.
QVariant General(const ReportRunState& run, const QString& key, const QVariant& defaultValue) {
    int err = 0;
    const QVariant value = GetInfoValue(run.TemplateGeneral, key, defaultValue, QString(), &err);
    if (err != 0) throw excel::ExcelError(err, "The template's value \"" + key + "\" cannot be read");
    return value;
}

// The font of the template's level 4, searched from the first Levels row; empty without one. The Levels
// table keeps its row.
QString HeadingFont(const ReportRunState& run) {
    const jet::RecordsetPtr& levels = run.TemplateLevels;
    if (!levels || !levels->IsOpen()) return {};
    // The search moves the run's own Levels table, so its row is noted first. A negative bookmark
    // is not set back, and the table then stays where the search stopped.
    const auto here = levels->GetBookmark();
    QString font;
    for (levels->MoveFirst(); !levels->Eof(); levels->MoveNext())
        if (levels->Value(QStringLiteral("Level")).toInt() == 4) {
            font = levels->Value(QStringLiteral("FontName")).toString();
            break;
        }
    if (here >= 0) levels->SetBookmark(here);
    return font;
}

// The template has a "Value" column whose name reads as a number above 0.
bool HasPercentColumn(const ReportRunState& run) {
    int err = 0;
    // A failed lookup counts as no such column. Val reads the leading number only, so "6" passes,
    // while "0" or a plain word gives 0 and does not.
    const QVariant name = GetNameByValue(run.TemplateColContents, QStringLiteral("Value"), QVariant(), &err);
    return err == 0 && vb::Val(name.toString()) > 0;
}

// Centred, no wrap, upright, no indent, no shrink: the headings' look (vertically as asked).
void HeadingLook(excel::Range range, int vertical) {
    range.SetHorizontalAlignment(excel::xlCenter);
    range.SetVerticalAlignment(vertical);
    range.SetWrapText(false);
    range.SetOrientation(0);
    range.SetIndentLevel(0);
    range.SetShrinkToFit(false);
}

void Thin(excel::Range range, int index) {
    range.SetBorder(index, excel::xlContinuous, excel::xlThin);
}
void NoLine(excel::Range range, int index) {
    range.SetBorder(index, excel::xlLineStyleNone);
}

// Adds a sheet after the last one and names it (the name already counted).
excel::Worksheet& AddLastSheet(const QString& name) {
    ui::DoEventsNowAndThen();
    if (!ExcelApp || !ExcelApp->ActiveWorkbook())
        throw excel::ExcelError(91, "There is no workbook to add a sheet to");
    excel::Worksheet* sheet = ExcelApp->ActiveWorkbook()->AddSheet();
    // LastSheet finds the current sheet by its position, so a new sheet must stand last before
    // headers, headings and borders are written, or they would land on another one.
    sheet->MoveAfterLast();
    sheet->SetName(name);
    return *sheet;
}

void SetWidths(excel::Worksheet& sheet, const QVariant (&widths)[6]) {
    for (int c = 1; c <= 6; ++c)
        sheet.Columns(c).SetColumnWidth(Number(widths[c - 1]));
}

void FormatColumns(const ReportRunState& run, excel::Worksheet& sheet) {
    sheet.Columns(1).SetHorizontalAlignment(excel::xlCenter);
    // Each column draws its right edge, which also serves its neighbour as a left edge, so only
    // column A needs one of its own below. Columns past LastColumn stay unruled.
    for (int c = 1; c <= LastColumn(run); ++c) {
        excel::Range column = sheet.Columns(c);
        NoLine(column, excel::xlDiagonalDown);
        NoLine(column, excel::xlDiagonalUp);
        Thin(column, excel::xlEdgeTop);
        NoLine(column, excel::xlEdgeBottom);
        Thin(column, excel::xlEdgeRight);
    }
    excel::Range a = sheet.Columns(1);
    a.SetVerticalAlignment(excel::xlTop);
    NoLine(a, excel::xlEdgeBottom);
    Thin(a, excel::xlEdgeLeft);
    excel::Range b = sheet.Columns(2);
    b.SetHorizontalAlignment(excel::xlGeneral);
    b.SetVerticalAlignment(excel::xlTop);
    b.SetWrapText(true);
    b.SetOrientation(0);
    b.SetIndentLevel(0);
    b.SetShrinkToFit(false);
    // This has to come before the headings: XLColumnHeadings merges the two heading cells of
    // column B afterwards, and a later unmerge would split them again.
    b.UnMerge();
}

void SetUpPage(const ReportRunState& run, excel::Worksheet& sheet) {
    excel::PageSetup& setup = sheet.GetPageSetup();
    auto points = [](double cm) { return excel::ExcelApp::InchesToPoints(cm * kCmToInches); };
    setup.leftMargin = points(run.XLLeftMargin);
    setup.rightMargin = points(run.XLRightMargin);
    setup.topMargin = points(run.XLTopMargin);
    setup.bottomMargin = points(run.XLBottomMargin);
    setup.headerMargin = points(run.XLHeaderMargin);
    setup.footerMargin = points(run.XLFooterMargin);
    setup.orientation = run.Page.IsPortrait ? excel::xlPortrait : excel::xlLandscape;
}

// A header or footer section as the workbook takes it: over 255 characters it is refused and the section
// keeps what it held.
void SetSection(QString& section, const QString& text) {
    // The limit includes the font code. With the font "-" the code &"-,Regular" takes 12
    // characters, which leaves 243 for the text.
    if (text.size() > 255)
        throw excel::ExcelError(1004, "A header or footer section is longer than 255 characters");
    section = text;
}

} // namespace

excel::Worksheet& LastSheet() {
    excel::Workbook* book = ExcelApp ? ExcelApp->ActiveWorkbook() : nullptr;
    if (!book || book->Count() == 0)
        throw excel::ExcelError(91, "Object variable or With block variable not set: there is no workbook");
    return *book->Sheet(book->Count());
}

// Rate 1 has no check box and is always written; the others follow the dialog's boxes. The first
// two array entries are blank so that k can index it directly.
bool RateWritten(const ReportRunState& run, int k) {
    // Asked for every cell of a page: the boxes' names are made once.
    static const QString boxes[] = {QString(),
                                    QString(),
                                    QStringLiteral("chkRate2"),
                                    QStringLiteral("chkRate3"),
                                    QStringLiteral("chkRate4"),
                                    QStringLiteral("chkRate5"),
                                    QStringLiteral("chkRate6")};
    if (k == 1) return true;
    return run.Options().Dialog.Checked(k >= 2 && k <= 6 ? boxes[k] : QStringLiteral("chkRate%1").arg(k));
}

// The first total column plus one for each ticked rate from 2 to 6: with the first total in column
// 8 and rates 2 and 4 ticked, it is 10. This counts on the total columns standing side by side
// without gaps.
int LastColumn(const ReportRunState& run) {
    int column = run.XLTotalColumns[1];
    for (int k = 2; k <= 6; ++k)
        if (RateWritten(run, k)) ++column;
    return column;
}

// Makes a sheet name from the counter and a section's name, then advances the counter, which keeps
// two sections of the same name apart. With counter 7, "2~Walls/Floors" loses everything up to its
// first tilde, has the slash replaced and becomes "07-Walls-Floors"; the counter is then 8.
QString SheetName(qint32& counter, const QString& given, bool dropApostrophes) {
    QString name = given;
    if (const int tilde = name.indexOf(u'~'); tilde >= 0) name = name.mid(tilde + 1);
    // The cut leaves room for the prefix: 28 characters and the three of a prefix such as "07-"
    // make exactly 31.
    name = name.left(28);
    if (name.isEmpty()) name = QStringLiteral("Bill");
    for (QChar ch : QStringLiteral("/\\*?[]:!"))
        name.replace(ch, u'-');
    // In formulas Excel puts sheet names between apostrophes, where one inside the name would have
    // to be doubled.
    if (dropApostrophes) name.remove(u'\'');
    const QString prefix = QStringLiteral("%1-").arg(counter, 2, 10, QChar(u'0'));
    ++counter;
    // A counter of three digits or more leaves less room for the name.
    return prefix + name.left(std::max(0, kSheetNameLimit - int(prefix.size())));
}

// Adds a section's sheet and leaves it ready for its first entry. The sheet must be added before
// the headers, headings and borders, which look it up through LastSheet. Returns 0, or 1 when a
// step throws; the sheet may then exist half built, and the advanced counter is not put back.
int XLNewSectionSheet(ReportRunState& run, const QString& name) {
    try {
        run.XLPageHeadingRow = 1;
        int err = 0;
        const qint32 increment = vb::CLng(Number(General(run, QStringLiteral("xlincrement"), 1)), &err);
        if (err != 0) throw excel::ExcelError(err, "The template's row increment is out of range");
        run.XLRowIncrement = increment + 1;
        run.NewSheetName = SheetName(run.XLSheetNumber, name);
        excel::Worksheet& sheet = AddLastSheet(run.NewSheetName);
        const QVariant widths[6] = {General(run, QStringLiteral("txtwidthcol0"), 8),
                                    General(run, QStringLiteral("txtwidthcol1"), 49),
                                    General(run, QStringLiteral("txtwidthcol2"), 5),
                                    General(run, QStringLiteral("txtwidthcol3"), 5),
                                    General(run, QStringLiteral("txtwidthcol4"), 9),
                                    General(run, QStringLiteral("txtwidthcol5"), 11)};
        SetWidths(sheet, widths);
        FormatColumns(run, sheet);
        SetUpPage(run, sheet);
        run.XLCurrentRow = 1;
        ui::DoEventsNowAndThen();
        // A header or footer section over 255 characters throws out of this call, and the sheet
        // then gets no column headings.
        XLHeaderFooter(run);
        ui::DoEventsNowAndThen();
        XLColumnHeadings(run);
        ui::DoEventsNowAndThen();
        XLHeadingBorders(run);
        // With the headings on rows 1 and 2, XLHeadingBorders has left the row at 3. This makes it
        // 4, so that row 3 separates headings and entries.
        run.XLCurrentRow += 1;
        return 0;
    } catch (const std::bad_alloc&) {
        throw; // a shortage of memory ends the run, said once where the report began
    } catch (const std::exception&) {
        return 1;
    }
}

// Fills the heading row at XLCurrentRow and the caption row below it, then puts XLCurrentRow back
// so that XLHeadingBorders can frame the same two rows. A closing section gets only the Total
// heading and the captions of its totals.
void XLColumnHeadings(ReportRunState& run) {
    const qint32 r = run.XLCurrentRow;
    try {
        excel::Worksheet& sheet = LastSheet();
        const int last = LastColumn(run);
        const int total = run.XLTotalColumns[1];
        const QString font = HeadingFont(run);
        if (!run.ClosingSection) {
            const QString headings[] = {QStringLiteral("Item"), QStringLiteral("Description"),
                                        QStringLiteral("Qty"), QStringLiteral("Unit"),
                                        QStringLiteral("Rate")};
            for (int c = 1; c <= 5; ++c)
                sheet.Cells(r, c).SetValue(headings[c - 1]);
            if (HasPercentColumn(run)) sheet.Cells(r, 6).SetValue(QStringLiteral("%"));
            ui::DoEventsNowAndThen();
            for (int c = 1; c <= 4; ++c) {
                excel::Range both = sheet.GetRange(r, c, r + 1, c);
                both.Merge();
                HeadingLook(both, excel::xlCenter);
            }
            // Rate spans the columns from 5 to the one before the first total: with that total in
            // column 8 it covers 5 to 7.
            excel::Range rates = sheet.GetRange(r, 5, r, total - 1);
            rates.Merge();
            HeadingLook(rates, excel::xlBottom);
        }
        sheet.Cells(r, total).SetValue(QStringLiteral("Total"));
        excel::Range totals = sheet.GetRange(r, total, r, last);
        totals.Merge();
        HeadingLook(totals, excel::xlBottom);
        // Without a level 4 the row keeps the sheet's font.
        if (!font.isEmpty()) sheet.GetRange(r, 1, r, last).SetFontName(font);
        // The caption function writes to XLCurrentRow, not to r, so the row has to move on before
        // its first call.
        run.XLCurrentRow = r + 1;
        auto caption = [&](int column, int k) {
            excel::Range cell = sheet.Cells(run.XLCurrentRow, column);
            cell.SetValue(run.Options().Dialog.Text(QStringLiteral("txtRate%1").arg(k)));
            cell.SetHorizontalAlignment(excel::xlCenter);
        };
        for (int k = 1; k <= 6 && !run.ClosingSection; ++k)
            if (RateWritten(run, k)) caption(run.XLRateColumns[size_t(k)], k);
        for (int k = 1; k <= 6; ++k)
            if (RateWritten(run, k)) caption(run.XLTotalColumns[size_t(k)], k);
        run.XLCurrentRow = r;
    } catch (const std::bad_alloc&) {
        throw; // a shortage of memory ends the run, said once where the report began
    } catch (const std::exception&) {
        // The headings end where the workbook refused one.
    }
}

// Frames the two heading rows as one block and steps past them, from row 1 to row 3 for example.
// It starts from the row XLColumnHeadings puts back, and lets exceptions through to its caller.
void XLHeadingBorders(ReportRunState& run) {
    const qint32 r = run.XLCurrentRow;
    excel::Range block = LastSheet().GetRange(r, 1, r + 1, LastColumn(run));
    NoLine(block, excel::xlDiagonalDown);
    NoLine(block, excel::xlDiagonalUp);
    for (int edge : {excel::xlEdgeLeft, excel::xlEdgeTop, excel::xlEdgeBottom, excel::xlEdgeRight})
        Thin(block, edge);
    run.XLCurrentRow = r + 2;
}

void XLHeaderFooter(ReportRunState& run) {
    excel::PageSetup& setup = LastSheet().GetPageSetup();
    // A font code needs a name: without a level 4 the workbook's default font ("-").
    QString font = HeadingFont(run);
    if (font.isEmpty()) font = QStringLiteral("-");
    const QString lead = "&\"" + font + ",Regular\"";
    auto section = [&](QString& target, const char* box) {
        const QString typed = run.Options().Dialog.Text(QString::fromLatin1(box));
        // Only changed text is escaped: "&filename" standing for C:\R&D\a.xls becomes
        // C:\R&&D\a.xls, while a typed "Page &P" comes back unchanged and keeps its page code.
        QString shown = GetHeaderFooter(run, typed);
        // An expanded value is plain text: its "&" would otherwise start a code of the header.
        if (shown != typed) shown.replace(u'&', QStringLiteral("&&"));
        SetSection(target, lead + shown);
    };
    section(setup.leftHeader, "txtHeaderLeft");
    section(setup.centerHeader, "txtHeaderCentre");
    section(setup.rightHeader, "txtHeaderRight");
    section(setup.leftFooter, "txtFooterLeft");
    section(setup.centerFooter, "txtFooterCentre");
    section(setup.rightFooter, "txtFooterRight");
}

// Expands a text that is one code and nothing else, in upper or lower case: "&Date" becomes
// today's date, but "Printed &Date" stays as typed. An unlisted code, such as Excel's own "&P",
// also comes back unchanged.
QString GetHeaderFooter(const ReportRunState& run, const QString& text) {
    QString result = text;
    if (text.startsWith(u'&')) {
        const QString code = text.mid(1).toLower();
        if (code == QLatin1String("header") || code == QLatin1String("heading"))
            result = run.Options().Dialog.Text(QStringLiteral("txtReportHeading"));
        else if (code == QLatin1String("projectreference") || code == QLatin1String("projref"))
            result = run.Options().Dialog.Text(QStringLiteral("txtProjReference"));
        else if (code == QLatin1String("section") || code == QLatin1String("element"))
            result = run.ClosingSection || !run.CurrentSort1Section ? QString()
                                                                    : run.CurrentSort1Section->PrevName();
        else if (code == QLatin1String("date"))
            result = QLocale::system().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy"));
        else if (code == QLatin1String("filename"))
            result = CurrentBillPath;
    }
    // The bare word "Bill" gives an empty text, whether typed or reached through a code. The
    // comparison minds case, so "BILL" is kept.
    return result == QLatin1String("Bill") ? QString() : result;
}

// Makes a sheet of six columns whose widths come from the settings instead of the template. It
// keeps apostrophes in the name, catches nothing itself, and draws no heading frame, so
// XLCurrentRow is still on the first heading row once the headings are written.
void XLNewSheetFixedWidths(ReportRunState& run, const QString& name) {
    run.NewSheetName = SheetName(run.XLSheetNumber, name, false);
    excel::Worksheet& sheet = AddLastSheet(run.NewSheetName);
    QVariant widths[6];
    for (int c = 0; c < 6; ++c)
        widths[c] = Setting(settings::keys::ExcelColumnWidths[c]);
    SetWidths(sheet, widths);
    for (int c = 1; c <= 6; ++c)
        Thin(sheet.Columns(c), excel::xlEdgeRight);
    for (int c = 1; c <= 2; ++c) {
        sheet.Columns(c).SetHorizontalAlignment(excel::xlGeneral);
        sheet.Columns(c).SetVerticalAlignment(excel::xlTop);
    }
    sheet.Columns(2).SetWrapText(true);
    sheet.GetRange(QStringLiteral("E:F")).SetNumberFormat(QStringLiteral("#,##0.00"));
    sheet.GetRange(QStringLiteral("A:F")).SetRowHeight(run.XLDefaultRowHeight);
    excel::PageSetup& setup = sheet.GetPageSetup();
    // These are inches already and need no centimetre factor: 0.59 gives 42.48 points and 0.51
    // gives 36.72.
    const double margin = excel::ExcelApp::InchesToPoints(0.59);
    const double edge = excel::ExcelApp::InchesToPoints(0.51);
    setup.leftMargin = setup.rightMargin = setup.topMargin = setup.bottomMargin = margin;
    setup.headerMargin = setup.footerMargin = edge;
    setup.orientation = excel::xlPortrait;
    setup.paperSize = 9;
    setup.zoom = 100;
    setup.order = 1;
    run.XLCurrentRow = 1;
    XLColumnHeadings(run);
}

// The Steps methods hand the report's calls on to the workbook functions. This one passes back the
// 0 or 1 of XLNewSectionSheet, so the caller has to look at it to learn of a failed sheet.
int Steps::NewSectionSheet(ReportRunState& run, const QString& name) {
    return XLNewSectionSheet(run, name);
}

// The page text is taken from run at the moment of the call, so run must still stand on the page
// being totalled.
void Steps::PageTotal(ReportRunState& run) {
    PageTotalExcel(run, run.GetPageText());
}

void Steps::PageBreak(ReportRunState& run) {
    XLPageBreak(run);
}

void Steps::FillPage(ReportRunState& run) {
    XLFillPage(run);
}

void Steps::CollectionHeading(ReportRunState& run) {
    XLCollectionHeading(run);
}

void Steps::CollectionLine(ReportRunState& run, const QString& text, int position) {
    XLCollectionLine(run, text, position);
}

void Steps::CollectionClose(ReportRunState& run, clsSection& record, int position) {
    XLCollectionClose(run, record, position);
}

} // namespace billworkbook
