// One template column of the item being printed, on every output of the run: the column's place and
// justification, the content it shows, and the item references (letters and numbers) written back to the
// report work table.

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/excel/Workbook.h"
#include "platform/jet/Transaction.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/FieldPositions.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/ReportWorkTable.h"
#include "report/RowMemo.h"
#include "report/content/ColumnSteps.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using reportshared::kCite;
using reportshared::kExcel;
using reportshared::kFlat;
using reportshared::kText;
constexpr int kErrInvalidPropertyValue = 380;

// The contents a column can show; those of later parts print nothing yet.
const QStringList& Contents() {
    static const QStringList contents = {"Letters - Lower Case",
                                         "Letters - Upper Case",
                                         "Ref.ItemNumber",
                                         "Cost Plan Ref",
                                         "Value.Words",
                                         "Secondary Code",
                                         "Comments",
                                         "Cost/M2",
                                         "Description",
                                         "Quantity",
                                         "Actual Quantity",
                                         "Measured Quantity",
                                         "Percent",
                                         "Location",
                                         "Primary Code",
                                         "Units",
                                         "Value",
                                         "Rate",
                                         "NetRate",
                                         "Rate.Words",
                                         "Rate2",
                                         "Rate3",
                                         "GrossRate",
                                         "GrossExtCostMajor",
                                         "ExtCost",
                                         "ExtCost.Words",
                                         "ExtCostMajor",
                                         "GrossExtCostMinor",
                                         "ExtCostMinor",
                                         "TotalGross",
                                         "Total1",
                                         "Total2",
                                         "Total3",
                                         "Resource1",
                                         "Resource2",
                                         "Resource3",
                                         "Resource4",
                                         "Resource5"};
    return contents;
}

} // namespace

excel::Worksheet* ReportRunState::FormattedSheet() const {
    if (!ExcelApp) return nullptr;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book && book->Count() > 0 ? book->Sheet(book->Count()) : nullptr;
}

excel::Worksheet* ReportRunState::FlatSheet() const {
    if (!ExcelApp) return nullptr;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book && book->Count() > 0 ? book->Sheet(1) : nullptr;
}

namespace {

// The contents a column prints on every row of a common bill, found once for each column rather than by
// comparing its content's name with every name for every row; any other content goes by its name.
enum ColumnKind : int {
    kOtherContent,
    kLowerLetters,
    kUpperLetters,
    kDescription,
    kQuantity,
    kUnits,
    kNetRate,
    kExtCostMajor,
    kMinor, // ExtCostMinor and GrossExtCostMinor
};

ColumnKind KindOf(const QString& value) {
    // A standard table: this Qt's table ends the program when it cannot get its memory as it is made.
    static const std::unordered_map<QString, ColumnKind> kinds = {
        {QStringLiteral("Letters - Lower Case"), kLowerLetters},
        {QStringLiteral("Letters - Upper Case"), kUpperLetters},
        {QStringLiteral("Description"), kDescription},
        {QStringLiteral("Quantity"), kQuantity},
        {QStringLiteral("Units"), kUnits},
        {QStringLiteral("Rate"), kNetRate},
        {QStringLiteral("NetRate"), kNetRate},
        {QStringLiteral("ExtCostMajor"), kExtCostMajor},
        {QStringLiteral("ExtCostMinor"), kMinor},
        {QStringLiteral("GrossExtCostMinor"), kMinor},
    };
    const auto found = kinds.find(value);
    return found == kinds.end() ? kOtherContent : found->second;
}

// What a column of the template is, from its ColContents row: the content it shows, its place and
// justification, and the stage text of its content.
struct TemplateColumn {
    QString value;
    ColumnKind kind = kOtherContent;
    double x = 0;
    int align = 0;
    QString stage;
};

// The columns worked out, by the Name, Justify and Value they were worked out from: every item prints every
// column. They are worked out again when the Columns recordset (the places) is another one.
class ColumnsRead {
public:
    // Referred to, not copied for every cell: each column is kept apart from the list that holds it, and
    // only a column's working out (never its content's routine) changes the list. The template's lookups are
    // asked for only to work a column out: every item prints columns already worked out.
    template <class LookupsOf>
    const TemplateColumn& Of(const jet::RecordsetPtr& c, const jet::RecordsetPtr& places, LookupsOf lookups) {
        // Told by owner, without taking a reference to the live recordset.
        if (places_.owner_before(places) || places.owner_before(places_)) {
            places_ = places;
            Forget();
        }
        // Each row of ColContents is read once.
        if (const size_t* found = byRow_.Find(c)) return *read_[*found].second;
        return *read_[byRow_.Keep(c, Find(c, lookups()))].second;
    }

private:
    // The place in read_ of the column the row of `c` gives, worked out when new.
    size_t Find(const jet::RecordsetPtr& c, const TemplateLookups& lookups) {
        static FieldPositions fields(
            {QStringLiteral("Name"), QStringLiteral("Justify"), QStringLiteral("Value")});
        fields.Use(c);
        std::array<QVariant, 3> row;
        for (int which = 0; which < 3; ++which)
            if (fields.At(which) >= 0) row[size_t(which)] = c->Value(fields.At(which));
        for (size_t i = 0; i < read_.size(); ++i)
            if (Same(read_[i].first, row)) return i;
        if (read_.size() >= kMostKept) Forget();
        Fields texts;
        for (size_t which = 0; which < 3; ++which)
            texts[which] = row[which].toString();
        read_.emplace_back(texts, std::make_shared<const TemplateColumn>(Column(texts, lookups)));
        return read_.size() - 1;
    }
    void Forget() {
        read_.clear();
        byRow_.Clear();
    }

    using Fields = std::array<QString, 3>; // Name, Justify, Value
    static constexpr size_t kMostKept = 256;

    // The fields' texts are those read, without a copy of each text made to compare it.
    static bool Same(const Fields& texts, const std::array<QVariant, 3>& row) {
        for (size_t which = 0; which < 3; ++which) {
            const QVariant& v = row[which];
            if (v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) != texts[which]
                                                 : v.toString() != texts[which])
                return false;
        }
        return true;
    }

    static TemplateColumn Column(const Fields& row, const TemplateLookups& lookups) {
        TemplateColumn column;
        const QString& justify = row[1];
        column.align = justify == QLatin1String("centre") ? 1 : justify == QLatin1String("right") ? 2 : 0;
        column.x = lookups.ColumnX(row[0]);
        column.value = row[2];
        column.kind = KindOf(column.value);
        column.stage = "In " + column.value;
        return column;
    }

    std::weak_ptr<jet::Recordset> places_;
    std::vector<std::pair<Fields, std::shared_ptr<const TemplateColumn>>> read_;
    RowMemo<size_t> byRow_; // each row's place in read_
};

} // namespace

bool ReportRunState::PrintColMain() {
    static const QString kStage = QStringLiteral("In PrintColMain");
    const jet::RecordsetPtr& c = TemplateColContents;
    if (!c || !c->IsOpen() || c->Bof() || c->Eof()) {
        StageText = kStage;
        return true;
    }
    static ColumnsRead columns;
    // The stage is this routine's while a column is worked out; a column known goes straight to its own.
    const TemplateColumn& column = columns.Of(c, TemplateColumns, [this]() -> const TemplateLookups& {
        StageText = kStage;
        return Lookups();
    });
    if (TemplateLevels && TemplateLevels->IsOpen() && TemplateLevels->Eof() &&
        TemplateLevels->RecordCount() > 0)
        TemplateLevels->MoveLast();
    // The routines of the kinds name their stage as they start; the hundredths' and the others' are the
    // column's.
    if (column.kind == kMinor || column.kind == kOtherContent) StageText = column.stage;
    const bool ended = Guarded(5, 0, [&] {
        try {
            switch (column.kind) {
            case kLowerLetters:
            case kUpperLetters:
                PrintLetter(column.x, column.kind == kLowerLetters);
                break;
            case kDescription:
                PrintDescription();
                break;
            case kQuantity:
                PrintQuantity(column.x);
                break;
            case kUnits:
                PrintUnits(column.x);
                break;
            case kNetRate:
                PrintNetRate(column.x);
                break;
            case kExtCostMajor:
                PrintExtCostMajor(column.x);
                break;
            case kMinor:
                PrintMinor(column.value, column.x);
                break;
            case kOtherContent:
                RenderContent(column.value, column.x, column.align);
                break;
            }
        } catch (const excel::ExcelError& e) {
            if (e.Number() != kErrInvalidPropertyValue) throw; // an invalid property value is passed over
        }
    });
    if (!ended) return false; // the spreadsheet refused a call: the run stops before the next item
    LastDbResult = 0;
    return true;
}

namespace {

// An item's letter as a text: the ASCII ones are made once, not again for every item. Good until the next
// letter is asked for.
const QString& LetterText(int code, colcontent::CellMemos& kept) {
    if (code < 0 || code >= int(kept.letters.size())) return kept.otherLetter = QString(QChar(code));
    QString& text = kept.letters[size_t(code)];
    if (text.isNull()) text = QString(QChar(code));
    return text;
}

} // namespace

// The contents other than those PrintColMain prints by their kind.
void ReportRunState::RenderContent(const QString& value, double x, int align) {
    if (value == QLatin1String("Ref.ItemNumber")) {
        PrintItemNumber(x, align);
    } else if (PrintTextContent(value, x, align) || PrintMoneyContent(value, x, align)) {
        // rendered by its content's routine
    } else if (!Contents().contains(value) && value != QLatin1String("None") &&
               !saidUnknown_.contains(value)) {
        // A column the template editor left on "None" prints nothing; another unknown content is said once.
        saidUnknown_.insert(value);
        ui::MsgBox("Invalid value detected in ColContents " + value, ui::vbCritical,
                   QStringLiteral("Dunvary"));
    }
}

void ReportRunState::PrintLetter(double x, bool lowerCase) {
    StageText = QStringLiteral("In Letters");
    if (!colcontent::HasUnits(CurrentItem) || colcontent::IsNpu(CurrentItem)) {
        if (Options().OutputOption == kText) ExportLine += QStringLiteral("~ ~");
        return;
    }
    Out.SetFont(TemplateLevels, Out.DocHandle, int(colcontent::NumberOf(CurrentItem.level())));
    if (Page.LetterCode == 'I') ++Page.LetterCode;
    if (Page.LetterCode == 'O') ++Page.LetterCode;
    const QChar capital(Page.LetterCode);
    const QString& letter = LetterText(Page.LetterCode + (lowerCase ? 32 : 0), cells_);
    Out.WriteText(Out.DocHandle, x, Page.y, print::kAlignLeft, letter);
    // The page of a reference is the page the item is printed on; its number's text is made once a page.
    std::pair<int, QString>& pageText = cells_.pageText;
    if (pageText.first != Page.PageNo) pageText = {Page.PageNo, QString::number(Page.PageNo)};
    const QString& page = pageText.second;
    if (Options().OutputOption == kExcel)
        if (excel::Worksheet* s = FormattedSheet()) s->Cells(XLCurrentRow, 1).SetValue(u'\'' + letter);
    if (Options().OutputOption == kCite) {
        PutAtColumn(ExportLine, kCiteReferenceColumn, SectionCode + "/" + page + "/" + letter,
                    kCiteReferenceWidth);
        PutAtColumn(ExportLine, 1, QStringLiteral("9"));
    }
    if (Options().OutputOption == kFlat)
        if (excel::Worksheet* s = FlatSheet()) s->Cells(XLCurrentRow, 4).SetValue("'" + QString(capital));
    if (Options().OutputOption == kText) ExportLine += TextFileField(QString(capital));
    const QString& sectionText = DialogRowOptions().sectionText;
    // Written straight into its length: one for every item.
    QString reference(sectionText.size() + page.size() + letter.size() + 2, Qt::Uninitialized);
    QChar* at = std::copy(sectionText.cbegin(), sectionText.cend(), reference.data());
    *at++ = u'/';
    at = std::copy(page.cbegin(), page.cend(), at);
    *at++ = u'/';
    std::copy(letter.cbegin(), letter.cend(), at);
    WriteReference(reference);
    ++Page.LetterCode;
}

void ReportRunState::PrintItemNumber(double x, int align) {
    StageText = QStringLiteral("in Ref.ItemNumber");
    if (CurrentItem.Units().toString().isEmpty()) {
        if (Options().OutputOption == kText) ExportLine += QStringLiteral("~ ~");
        return;
    }
    Out.SetFont(TemplateLevels, Out.DocHandle, int(CurrentItem.level().toDouble()));
    const QString number = SectionCode + "." + QString::number(ItemNumber);
    Out.WriteText(Out.DocHandle, x, Page.y, align, number);
    if (Options().OutputOption == kExcel)
        if (excel::Worksheet* s = FormattedSheet()) s->Cells(XLCurrentRow, 1).SetValue("'" + number);
    if (Options().OutputOption == kCite) {
        PutAtColumn(ExportLine, kCiteReferenceColumn,
                    SectionCode + "/" + vb::Format(Page.PageNo, QStringLiteral("000")) + "/" +
                        QString::number(ItemNumber),
                    kCiteReferenceWidth);
        PutAtColumn(ExportLine, 1, QStringLiteral("9"));
    }
    if (Options().OutputOption == kFlat)
        if (excel::Worksheet* s = FlatSheet()) s->Cells(XLCurrentRow, 4).SetValue("'" + number);
    if (Options().OutputOption == kText) ExportLine += TextFileField(number);
    WriteReference(Options().Dialog.Text(QStringLiteral("txtSectionText")) + "/" +
                   QString::number(Page.PageNo) + "/" + number);
    ++ItemNumber;
}

void ReportRunState::WriteReference(const QString& reference) {
    // A trial's pages are never printed: the references stay those of the run itself.
    if (TrialRun || !ReportRecordset || !ConfigConnection) return;
    static FieldPositions fields({QStringLiteral("ItemID")});
    fields.Use(ReportRecordset);
    QVariant id = fields.At(0) < 0 ? QVariant() : ReportRecordset->Value(fields.At(0));
    // Mostly one reference an item: room for them all is taken at once.
    if (references_.empty()) references_.reserve(size_t(std::max(0, ReportRecordset->RecordCount())));
    references_.push_back({std::move(id), reference, StageText});
}

void ReportRunState::CommitReferences() {
    std::vector<PendingReference> refs = std::move(references_);
    references_.clear();
    if (refs.empty() || !ConfigConnection) return;
    // In key order each page of the work table is read and written once, however the bill is sorted; a later
    // reference of an item still replaces an earlier one (ties keep their order). Keys are read once.
    std::vector<std::pair<qint64, size_t>> order(refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        order[i] = {refs[i].itemId.toLongLong(), i};
    std::sort(order.begin(), order.end());
    // The pairs take the keys and texts over: the references are read from them from here on.
    std::vector<std::pair<QVariant, QVariant>> pages;
    pages.reserve(order.size());
    for (const auto& [key, at] : order)
        pages.emplace_back(std::move(refs[at].itemId), std::move(refs[at].reference));
    // A write the disk or file refuses is said once, in words, and the rest are not tried: each would fail
    // alike. Any other failure is reported with the stage that wrote it.
    bool unwritable = false;
    auto failed = [&unwritable](const QString& stage) {
        const jet::Error error = ConfigConnection->LastError();
        const QString said =
            WorkTableUnwritable(error, QStringLiteral("The page references of the report were not kept"));
        if (said.isEmpty()) {
            ReportError(error.number, error.description, QStringLiteral("CreateBQ"),
                        QStringLiteral("frmReportPrint"), stage, 0);
        } else {
            ui::MsgBox(said, ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
            unwritable = true;
        }
    };
    jet::Transaction transaction(ConfigConnection);
    // Many references a statement; from a statement that fails on, one at a time, so that each failure is
    // said with the stage that wrote it.
    size_t written = 0;
    if (ConfigConnection->SetByKey(QStringLiteral("DVPT"), QStringLiteral("ItemID"), QStringLiteral("Page"),
                                   pages, &written) != 0)
        for (size_t i = written; i < order.size() && !unwritable; ++i)
            if (ConfigConnection->Execute(QStringLiteral("UPDATE DVPT SET [Page] = ? WHERE ItemID = ?"),
                                          {pages[i].second, pages[i].first}) != 0)
                failed(refs[order[i].second].stage);
    // A commit that fails loses every reference: said, not passed over.
    if (!unwritable && transaction.Active() && transaction.Commit() != 0)
        failed(refs[order.back().second].stage);
}
