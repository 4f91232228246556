// Composite costing and an item's rate lines on a document file, as the rate build-up window runs them.
// A ".dvl" file is a description library, any other file a project.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "calc/ResourceUtils.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "rates/PriceBookBrowser.h"
#include "rates/PriceBookItems.h"
#include "rates/RateBuildSetup.h"
#include "rates/RateLines.h"
#include "rates/clsGeneral.h"

#include <QFileInfo>

namespace {

// Every message is printed as "asked TEXT" and answered OK; a question is answered No, or Yes when `yes`.
class AskedLinePrompter : public ui::Prompter {
public:
    // Installing itself is the last initialiser, so out_ and yes_ are already set when the first
    // message can arrive. SetPrompter returns the prompter it replaces, which is kept for the
    // destructor.
    explicit AskedLinePrompter(QTextStream& out, bool yes = false)
        : out_(out), yes_(yes), previous_(ui::SetPrompter(this)) {}
    // Prompters must be destroyed in the reverse order of their creation, or an outer one would be
    // put back too early. Each command makes one as a local before its rate lines, so it outlives
    // them and still answers whatever they ask while being destroyed.
    ~AskedLinePrompter() override { ui::SetPrompter(previous_); }
    // The installed pointer is this object's address, and a copy's destructor would restore the
    // previous prompter a second time.
    AskedLinePrompter(const AskedLinePrompter&) = delete;
    AskedLinePrompter& operator=(const AskedLinePrompter&) = delete;

    // The text goes out before the answer is chosen, so the printed order is the order in which
    // the messages came up.
    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        out_ << "asked " << prompt << "\n";
        // The low three bits of the flags hold the button set and the higher bits the icon and
        // default button. A Yes/No question with a question icon is 4 + 32 = 36, and 36 & 7 = 4 is
        // vbYesNo. Other button sets get the SafeAnswer even when `yes` is set.
        if (yes_ && (buttons & 7) == ui::vbYesNo) return ui::vbYes;
        return ui::SafeAnswer(buttons);
    }
    // An empty result stands for a cancelled dialog, so a run never waits for a user.
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    bool yes_;
    ui::Prompter* previous_;
};

// A number in its shortest form (15 significant digits) with a point.
QString Num(double v) {
    // The comparison also catches negative zero, because -0.0 == 0, so no "-0" can appear in the
    // output.
    return v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15);
}

// Null gives an empty column, not a 0, which keeps a field without a value distinct from a stored
// zero. Text passes unchanged, and any other type is converted to double, so a true Boolean prints
// as 1.
QString RateFieldText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    if (v.typeId() == QMetaType::QString) return v.toString();
    return Num(v.toDouble());
}

bool ReadNumber(const QString& text, double* value) {
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

// Only the part after the last dot counts, in any letter case: "book.v2.DVL" is a library.
bool IsLibrary(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("dvl"), Qt::CaseInsensitive) == 0;
}

// Prints the grids as they stand in memory and reads nothing from the database. Line rows and
// columns count from 1, while the item grid has its one printed row at 0, with net in column 2 and
// gross in column 3.
void PrintLines(const RateLines& lines, QTextStream& out) {
    for (int row = 1; row <= lines.LineCount(); ++row) {
        out << "line";
        for (int col = 1; col <= ratecol::kShown; ++col)
            out << "\t" << RateFieldText(lines.xRate.Value(row, col));
        out << "\n";
    }
    out << "net\t" << lines.xItem.Value(0, 2).toString() << "\n";
    out << "gross\t" << lines.xItem.Value(0, 3).toString() << "\n";
}

// Reads the rate back from tblMainData, so it shows what was really stored and not what the grids
// hold. The columns depend on strRateType, because a library item has a single Rate where a bill
// item has three rate fields.
void PrintStoredRate(const RateLines& lines, QTextStream& out) {
    const bool library = lines.strRateType == QLatin1String("library");
    jet::RecordsetPtr item;
    OpenRecordset(item, lines.conData,
                  (library ? QStringLiteral("SELECT Rate")
                           : QStringLiteral("SELECT [Net Rate], NetRateVal, [Gross Rate]")) +
                      QStringLiteral(" FROM tblMainData WHERE ItemID = ") + QString::number(lines.lngBillId),
                  true);
    // Only the first row is printed, one field a line under its own name. When there is no such
    // item the condition fails at once and nothing is printed.
    for (int i = 0; item && !item->Eof() && i < item->FieldCount(); ++i)
        out << item->FieldName(i) << "\t" << RateFieldText(item->Value(i)) << "\n";
}

// The rate lines of item `itemId` of the document at `path`, rebuilt as the window's activation does; null
// (and 1 in `rc`) when the document cannot be opened or the window would close itself.
std::unique_ptr<RateLines> Activated(const QString& path, const QString& itemText, QTextStream& err,
                                     int* rc) {
    *rc = 1;
    bool ok = false;
    const qint32 itemId = itemText.toInt(&ok);
    if (!ok) {
        // A malformed id is a usage error and returns 2, replacing the 1 set at the start. The
        // check comes before the document is opened, so a typing mistake touches no file.
        err << "ITEMID must be a whole number\n";
        *rc = 2;
        return nullptr;
    }
    // Activate takes no arguments, so the connection, item id and rate type must all be in the
    // object before it is called.
    auto lines = std::make_unique<RateLines>();
    lines->conData = dvtool::OpenDocument(path, err);
    if (!lines->conData) return nullptr;
    lines->ID = QFileInfo(path).absoluteFilePath();
    lines->lngBillId = itemId;
    // This choice also decides later which columns PrintStoredRate selects.
    lines->strRateType = IsLibrary(path) ? QStringLiteral("library") : QStringLiteral("bill");
    if (!lines->Activate()) return nullptr;
    *rc = 0;
    return lines;
}

} // namespace

DV_COMMAND(composite_cost, "composite-cost FILE RESID QUANT [WASTE ADJUST DISCOUNT]",
           "costs QUANT of the composite RESID from the tblResources and tblCompBuild of FILE; prints net, "
           "gross and the percentages Profits, Mcd, Waste, Adjust and Discount") {
    double quant = 0;
    bool okId = false;
    // args.value gives an empty string for an absent argument, so converting before the count is
    // checked is harmless: okId just stays false.
    const qint32 id = args.value(1).toInt(&okId);
    double lets[3] = {0, 0, 0};
    // With any count but six this is true without looking at args[3] to args[5], which may not
    // exist. A wrong count is caught by the size test below.
    const bool okLets = args.size() != 6 || (ReadNumber(args[3], &lets[0]) && ReadNumber(args[4], &lets[1]) &&
                                             ReadNumber(args[5], &lets[2]));
    if ((args.size() != 3 && args.size() != 6) || !okId || !ReadNumber(args.value(2), &quant) || !okLets) {
        err << "usage: dvtool composite-cost FILE RESID QUANT [WASTE ADJUST DISCOUNT] (numbers with \".\")\n";
        return 2;
    }
    const jet::ConnectionPtr con = dvtool::OpenDocument(args[0], err);
    if (!con) return 1;
    jet::RecordsetPtr resources;
    // A nonzero result means failure, and the code and text of the error are then in the globals
    // LastDbResult and LastErrorText.
    if (OpenRecordset(resources, con, QStringLiteral("SELECT * FROM tblResources"), true) != 0) {
        err << LastDbResult << " " << LastErrorText << "\n";
        return 1;
    }
    clsGeneral calc;
    calc.SetCon(con);
    calc.SetRs(resources);
    // With only three arguments the setters are not called, so the calculator keeps its own values
    // for these percentages and does not receive the zeros in `lets`.
    if (args.size() == 6) {
        calc.SetWaste(lets[0]);
        calc.SetAdjust(lets[1]);
        calc.SetDiscount(lets[2]);
    }
    calc.SetID(id);
    calc.SetQuant(quant);
    CalcError error;
    // The getters below are read only after CompTotal has returned 0; otherwise `error` holds the
    // number and text to print.
    if (calc.CompTotal(&error) != 0) {
        err << error.number << " " << error.description << "\n";
        return 1;
    }
    // The totals go through Num because a bare double in a QTextStream shows six significant
    // digits by default: 1234567.5 would come out as 1.23457e+06.
    out << "net\t" << Num(calc.NetTotal()) << "\n"
        << "gross\t" << Num(calc.GrossTotal()) << "\n"
        << "Profits\t" << calc.Profits() << "\n"
        << "Mcd\t" << calc.Mcd() << "\n"
        << "Waste\t" << calc.Waste() << "\n"
        << "Adjust\t" << calc.Adjust() << "\n"
        << "Discount\t" << calc.Discount() << "\n";
    return 0;
}

DV_COMMAND(rate_lines, "rate-lines FILE ITEMID",
           "rebuilds the rate lines of item ITEMID of FILE; prints each line's 14 columns and the item's net "
           "and gross rate as the window shows them") {
    if (args.size() != 2) {
        err << "usage: dvtool rate-lines FILE ITEMID\n";
        return 2;
    }
    // Installed before the rebuild, so messages raised while activating are printed too, ahead of
    // the lines.
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    // rc is 2 for a malformed ITEMID and 1 when opening or activating failed.
    if (!lines) return rc;
    PrintLines(*lines, out);
    return 0;
}

DV_COMMAND(
    rate_edit, "rate-edit FILE ITEMID LINE CAPTION TEXT [close]",
    "after a rebuild, types TEXT into the column CAPTION of line LINE (from 1) of item ITEMID of FILE; "
    "prints accepted or refused and the lines; with close then closes as rate-close does") {
    bool okLine = false;
    const int line = args.value(2).toInt(&okLine);
    // The size tests come first, so args[5] is read only when there are six arguments. Any sixth
    // word but "close" is refused, not ignored.
    if (args.size() < 5 || args.size() > 6 || !okLine || (args.size() == 6 && args[5] != "close")) {
        err << "usage: dvtool rate-edit FILE ITEMID LINE CAPTION TEXT [close]\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    // Follows the grid's pair of events: BeforeColUpdate may refuse the text, and AfterColUpdate
    // runs only when it was accepted. The first takes the column's number, found from the caption,
    // and the second the caption itself.
    const bool accepted = lines->BeforeColUpdate(line, RateColumnOf(args[3]), args[4]);
    out << (accepted ? "accepted" : "refused") << "\n";
    if (accepted) lines->AfterColUpdate(line, args[3], args[4]);
    // Printed after a refusal as well, to show the state in which the lines were left.
    PrintLines(*lines, out);
    if (args.size() == 6) {
        // Closing must come before the read-back, which would otherwise show the rate as it was
        // before closing. PrintStoredRate still uses the object's connection, item id and rate
        // type, so Unload has to leave those in place.
        lines->Unload();
        PrintStoredRate(*lines, out);
    }
    return 0;
}

DV_COMMAND(rate_close, "rate-close FILE ITEMID",
           "rebuilds the rate lines of item ITEMID of FILE and closes as the window does; prints the item's "
           "stored Net Rate, NetRateVal and Gross Rate (a library item's Rate)") {
    if (args.size() != 2) {
        err << "usage: dvtool rate-close FILE ITEMID\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    // The rebuilt lines are not printed here; the output shows what closing without any edit
    // leaves stored in the item.
    lines->Unload();
    PrintStoredRate(*lines, out);
    return 0;
}

namespace {

// Prints one line a row: the label, then each field after a TAB. `params` fill the "?" marks of
// the SQL in order. A query that fails to open prints nothing, just like one without rows, so
// callers get no sign of the difference.
void PrintLabelledRows(const jet::ConnectionPtr& con, const QString& label, const QString& sql,
                       const QVariantList& params, QTextStream& out) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(sql, params, con, true) != 0) return;
    for (; !rs->Eof(); rs->MoveNext()) {
        out << label;
        for (int i = 0; i < rs->FieldCount(); ++i)
            out << "\t" << RateFieldText(rs->Value(i));
        out << "\n";
    }
}

} // namespace

DV_COMMAND(
    rate_setup, "rate-setup FILE ITEMID PRICEBOOK",
    "the rate build-up's set-up for item ITEMID of FILE with the price book PRICEBOOK (a missing one: the "
    "chooser is cancelled); prints the window's caption, or the messages and exits 1") {
    bool ok = false;
    const qint32 itemId = args.value(1).toInt(&ok);
    // An unreadable ITEMID and a wrong number of arguments are answered alike, before any file is
    // opened.
    if (args.size() != 3 || !ok) {
        err << "usage: dvtool rate-setup FILE ITEMID PRICEBOOK\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    // Built by hand and not through Activated, because only the set-up is run here and the lines
    // are not rebuilt.
    RateLines lines;
    lines.conData = dvtool::OpenDocument(args[0], err);
    if (!lines.conData) return 1;
    lines.lngBillId = itemId;
    lines.strRateType = IsLibrary(args[0]) ? QStringLiteral("library") : QStringLiteral("bill");
    // The price book is passed through a global, so it must be set before SetupRateBuild runs. If
    // that asks for a file, the prompter's FileDialog answers as cancelled.
    PriceBookPath = args[2];
    QString caption;
    if (!SetupRateBuild(lines, &caption)) {
        // This goes through the prompter, so it appears on the normal output as "asked No Resource
        // library selected" and not on the error stream.
        ui::MsgBox(QStringLiteral("No Resource library selected"), ui::vbInformation);
        return 1;
    }
    out << "caption\t" << caption << "\n";
    return 0;
}

DV_COMMAND(
    rate_add, "rate-add FILE ITEMID RESID resource|composite PRICEBOOK",
    "copies the resource or composite RESID from PRICEBOOK into FILE when it is missing there and adds a "
    "line of it to item ITEMID; prints the stored line and then as rate-lines") {
    bool okRes = false;
    const qint32 resId = args.value(2).toInt(&okRes);
    // The kind must be spelled exactly, since everything but "composite" would otherwise count as
    // a resource below.
    if (args.size() != 5 || !okRes || (args[3] != "resource" && args[3] != "composite")) {
        err << "usage: dvtool rate-add FILE ITEMID RESID resource|composite PRICEBOOK\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    // EnsureResource is not handed the price book's path, so the global has to be set before the
    // call.
    PriceBookPath = args[4];
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    const bool composite = args[3] == "composite";
    CalcError error;
    // The resource or composite has to be in the document before a line can refer to it, so this
    // runs ahead of AddLineToRate, and a failure here ends the command with no line added.
    if (EnsureResource(resId, composite, lines->conData, &error) != 0) {
        err << error.number << " " << error.description << "\n";
        return 1;
    }
    // On success LastInsertId names the new line, so it must be read before anything else is
    // inserted on this connection. ItemID in tblRates is thus the line's own key, not the id of
    // the item it belongs to. A line that was not added ends the command only if the window must
    // close; otherwise the lines are still printed.
    if (lines->AddLineToRate(resId, composite) == 0)
        PrintLabelledRows(
            lines->conData, QStringLiteral("stored"),
            QStringLiteral("SELECT ReqQuantity, BuyRate, SupplyQuant, NetRate, Waste, Discount, Adjust, "
                           "Profits, Composite FROM tblRates WHERE ItemID = ?"),
            {lines->conData->LastInsertId()}, out);
    else if (lines->MustClose())
        return 1;
    // Reads the lines again so that the grid printed next includes the new one.
    lines->LoadRates();
    PrintLines(*lines, out);
    return 0;
}

DV_COMMAND(
    rate_delete, "rate-delete FILE ITEMID LINE yes|no",
    "after a rebuild, the Delete key on line LINE (from 1) of item ITEMID of FILE, its question answered "
    "yes or no; prints as rate-lines") {
    bool okLine = false;
    const int line = args.value(2).toInt(&okLine);
    // The answer must be exactly "yes" or "no", so a mistyped word cannot be taken for either of
    // them.
    if (args.size() != 4 || !okLine || (args[3] != "yes" && args[3] != "no")) {
        err << "usage: dvtool rate-delete FILE ITEMID LINE yes|no\n";
        return 2;
    }
    // The answer holds for the whole run: with "yes", any Yes/No question raised during the
    // rebuild is answered Yes as well.
    AskedLinePrompter prompter(out, args[3] == "yes");
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    lines->DeleteRateLine(line);
    // Printed whatever the answer was, so a "no" shows the lines that remain after the question.
    PrintLines(*lines, out);
    return 0;
}

DV_COMMAND(
    add_composite, "add-composite FILE ITEMID PRICEBOOK [NAME CODE|cancel]",
    "\"Add to Composites\" for item ITEMID of FILE into PRICEBOOK, the name dialog closed with NAME and "
    "CODE (else its own texts) or cancelled; prints the composite and its build-up rows") {
    // Four arguments are valid only as a cancel. With five, the fourth is always the name, so a
    // composite may even be called "cancel".
    if (args.size() < 3 || args.size() > 5 || (args.size() == 4 && args[3] != "cancel")) {
        err << "usage: dvtool add-composite FILE ITEMID PRICEBOOK [NAME CODE|cancel]\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    if (args.size() == 4) return 0; // cancelled: nothing is written
    // Opened only after the cancel check, so a cancelled run does not touch the price book. The
    // queries below need the connection to be open.
    if (!OpenPriceBook(args[2])) return 1;
    NewComposite composite;
    composite.name = args.size() == 5 ? args[3] : QStringLiteral("Composite Name");
    composite.costCode = args.size() == 5 ? args[4] : QStringLiteral("Cost Code");
    // The supply cost is parsed from the text of the item grid, the same cell that PrintLines
    // shows as net, so it has just the precision of that text.
    composite.supplyCost = vb::CDblFormatted(lines->xItem.Value(0, 2).toString());
    composite.cat1 = composite.cat2 = composite.cat3 = QStringLiteral("General");
    qint32 id = 0;
    CalcError error;
    // The new composite's id comes back in `id`, and both queries below use it to find what was
    // written.
    if (AddCompositeToPriceBook(PriceBookConnection, composite, lines->conData, lines->lngBillId, &id,
                                &error) != 0) {
        err << error.number << " " << error.description << "\n";
        return 1;
    }
    PrintLabelledRows(
        PriceBookConnection, QStringLiteral("composite"),
        QStringLiteral("SELECT ResID, Description, CostCode, Units, SupplyCost, Cat1, Cat2, Cat3 FROM "
                       "tblComposites WHERE ResID = ?"),
        {id}, out);
    // DID holds the id of the composite that is built up, so this lists its parts. Ordering by ID
    // keeps the output the same from run to run.
    PrintLabelledRows(
        PriceBookConnection, QStringLiteral("build"),
        QStringLiteral("SELECT SID, DID, Squant, Composite FROM tblCompBuild WHERE DID = ? ORDER BY ID"),
        {id}, out);
    return 0;
}

DV_COMMAND(
    browse, "browse PRICEBOOK resources|composites [C1 [C2 [C3]]]",
    "the category and entry lists of one tab of the rate build-up's price-book browser as its set-up "
    "fills them, then as pressing the rows C1, C2 and C3 of the three category lists does (a value not "
    "in its list presses off the rows); prints cat1, cat2 and cat3 with each value of those lists and "
    "entry with the Description, Unit Cost, Units and Cost Code of each entry") {
    if (args.size() < 2 || args.size() > 5 || (args[1] != "resources" && args[1] != "composites")) {
        err << "usage: dvtool browse PRICEBOOK resources|composites [C1 [C2 [C3]]]\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    if (!OpenPriceBook(QFileInfo(args[0]).absoluteFilePath())) return 1;
    // Done before the browser is created, so its lists are first filled with the indexes in place.
    EnsureBrowseIndexes(PriceBookConnection);
    PriceBookBrowser browser(args[1] == "resources" ? BookTab::Resources : BookTab::Composites);
    browser.Load(0);
    // One pass for each category given: with "browse BOOK resources A B" there are four arguments,
    // so levels 0 and 1 are pressed. The limit of five arguments keeps the level at 2 or below,
    // which leaves the entry list unpressed.
    for (int level = 0; level + 2 < args.size(); ++level) {
        int row = -1;
        // Fetched anew on each pass, since the press on the level above may have changed this
        // list.
        const jet::RecordsetPtr& list = browser.list[level];
        if (list) {
            const jet::Recordset::Bookmark current = list->GetBookmark();
            // Positions in the recordset count from 1 and rows for Press from 0, so a match at
            // position 3 gives row 2. The search stops at the first match because row is then no
            // longer negative.
            for (int r = 1; r <= list->RecordCount() && row < 0; ++r) {
                list->SetAbsolutePosition(r);
                if (list->Value(0).toString().compare(args[level + 2], Qt::CaseInsensitive) == 0) row = r - 1;
            }
            list->SetBookmark(current); // the press moves the current row, not the search
        }
        // Row stays -1 when the value is not in the list or there is no list, which is the press
        // off the rows.
        browser.Press(level, row);
    }
    for (int level = 0; level < PriceBookBrowser::kLists; ++level) {
        const jet::RecordsetPtr& list = browser.list[level];
        if (!list) continue;
        // Walking the list moves its current row, so the place is saved here and put back after
        // the loop.
        const jet::Recordset::Bookmark current = list->GetBookmark();
        for (list->MoveFirst(); !list->Eof(); list->MoveNext()) {
            // Levels 0 to 2 are the categories, printed as cat1 to cat3; the list after them holds
            // the entries.
            if (level < 3) {
                out << "cat" << level + 1 << "\t" << list->Value(0).toString() << "\n";
                continue;
            }
            // A Null cost leaves its column empty, while a cost of 0 prints as 0.00 and 2.5 as
            // 2.50.
            const QVariant cost = list->Value(QStringLiteral("SupplyCost"));
            out << "entry\t" << list->Value(QStringLiteral("Description")).toString() << "\t"
                << (cost.isNull() ? QString() : vb::Format(cost.toDouble(), QStringLiteral("0.00"))) << "\t"
                << list->Value(QStringLiteral("Units")).toString() << "\t"
                << list->Value(QStringLiteral("CostCode")).toString() << "\n";
        }
        list->SetBookmark(current);
    }
    return 0;
}

namespace {

// The older line just added: the columns the older procedures write.
void PrintOlderLine(const RateLines& lines, QTextStream& out) {
    PrintLabelledRows(
        lines.conData, QStringLiteral("stored"),
        QStringLiteral("SELECT ResID, Description, ReqQuantity, BuyRate, [Net Rate], Calculation, "
                       "CalcVal, Waste, Composite FROM tblRates WHERE ItemID = (SELECT MAX(ItemID) "
                       "FROM tblRates)"),
        {}, out);
}

// Moves the list to its row whose first field (or Description, at the item level) is `text`; false when none.
bool MoveToRow(const jet::RecordsetPtr& list, bool items, const QString& text) {
    for (list->MoveFirst(); !list->Eof(); list->MoveNext())
        if ((items ? list->Value(QStringLiteral("Description")) : list->Value(0)).toString() == text)
            return true;
    return false;
}

// The list's values (descriptions at the item level), joined by "|".
QString Listed(const PriceBookItems& items) {
    QStringList listed;
    const bool atItems = items.Level() >= PriceBookItems::kItemLevel;
    if (items.list)
        for (items.list->MoveFirst(); !items.list->Eof(); items.list->MoveNext())
            listed << (atItems ? items.list->Value(QStringLiteral("Description")) : items.list->Value(0))
                          .toString();
    return listed.join(QLatin1Char('|'));
}

} // namespace

DV_COMMAND(
    rate_drill, "rate-drill FILE ITEMID PRICEBOOK STEP...",
    "the rate build-up's drill-down through the item table of PRICEBOOK for item ITEMID of FILE; each STEP "
    "is "
    "top, up, or a value of the list to go down from (an item's description at the item level, which adds "
    "the item as a line of the older layout); prints level and the list after each step, and the stored "
    "line when one is added") {
    if (args.size() < 4) {
        err << "usage: dvtool rate-drill FILE ITEMID PRICEBOOK STEP...\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    if (!OpenPriceBook(QFileInfo(args[2]).absoluteFilePath())) return 1;
    PriceBookItems items;
    for (const QString& step : args.mid(3)) {
        // The two words are tested before the list is searched, so a list value that reads "top"
        // or "up" cannot be chosen as a step.
        if (step == QLatin1String("top")) {
            items.LibraryTopLevel();
        } else if (step == QLatin1String("up")) {
            items.LibraryLevelUp();
        } else {
            // The level is read before the move because it decides which field the step is
            // compared with.
            const bool atItems = items.Level() >= PriceBookItems::kItemLevel;
            if (!items.list || !MoveToRow(items.list, atItems, step)) {
                err << step << " is not in the list\n";
                return 1;
            }
            // True means that the current row is an item to be added, not a category to go down
            // into. The list must still be on that row when AddRecordToRate reads it.
            if (items.LibraryDrillDown()) {
                if (lines->AddRecordToRate(items.list) != 0) return 1;
                PrintOlderLine(*lines, out);
            }
        }
        // Printed after the stored line, if any, because Listed moves the list away from the
        // chosen row.
        out << "level " << items.Level() << "\t" << Listed(items) << "\n";
    }
    return 0;
}

DV_COMMAND(rate_add_older_composite, "rate-add-older-composite FILE ITEMID PRICEBOOK RESID",
           "adds composite RESID of PRICEBOOK (its supply cost as its rate) to item ITEMID of FILE as a line "
           "of the older layout; prints the stored line and then as rate-lines") {
    if (args.size() != 4) {
        err << "usage: dvtool rate-add-older-composite FILE ITEMID PRICEBOOK RESID\n";
        return 2;
    }
    AskedLinePrompter prompter(out);
    int rc = 0;
    const auto lines = Activated(args[0], args[1], err, &rc);
    if (!lines) return rc;
    if (!OpenPriceBook(QFileInfo(args[2]).absoluteFilePath())) return 1;
    jet::RecordsetPtr composite = jet::Recordset::Create();
    // SupplyCost is selected under the name Rate, so the composite's supply cost is handed on as
    // the rate of the new line.
    if (composite->Open(QStringLiteral("SELECT ResID, Description, Units, SupplyCost AS Rate, CostCode FROM "
                                       "tblComposites WHERE ResID = ?"),
                        {args[3]}, PriceBookConnection, true) != 0 ||
        composite->Eof()) {
        // A query that fails and one that finds no row give the same message; Eof is tested only
        // once the open has succeeded.
        err << "no composite " << args[3] << "\n";
        return 1;
    }
    if (lines->AddCompositeToRate(composite) != 0) return 1;
    PrintOlderLine(*lines, out);
    PrintLines(*lines, out);
    return 0;
}
