/*
 * Copies bill items within one project, either the current row or every row selected in the grid.
 * CopyMain bars a second run, and CopyCommand asks the dialog, opens the command's transaction and
 * fills the caches (codes, rate lines, dimension rows) before the first insert. CopySingle then
 * takes each source through one path: read its values, find a free code, insert the item, then its
 * rate lines and dimension rows, all inside a savepoint. An item that fails becomes a warning and
 * the next one goes on, while a failure of the command itself undoes everything. pCode_ and mvarID
 * pass from copy to copy and from command to command, so they are put back when the command fails.
 */
#include "transfer/clsCopyItem.h"

#include "calc/ItemAmount.h"
#include "calc/mdlCodes.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "transfer/TransferShared.h"

#include <string_view>

namespace {

const QString kProcedure = QStringLiteral("CopySingle");
const QString kModule = QStringLiteral("clsCopyItem");
// The letters of a letter pair, in the order they are tried.
constexpr char kPairLetters[] = "BDFHJLNPRTVXZ";

// Accepts ASCII digits only. QChar::isDigit would also accept the digits of other scripts, for
// which the subtraction of '0' in LeadingDigits gives a wrong value.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number that the text starts with; 0 when it starts with no digit. Only short groups are read.
int LeadingDigits(const QString& text) {
    // "12A" gives 12 and "A12" gives 0.
    int value = 0;
    for (QChar c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Padded(15, 3) is "015". A number with more digits than `width` comes out whole, since
// rightJustified does not cut by default.
QString Padded(int number, int width) {
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// Codes are compared without regard to case. What goes into codes_ and what is looked up there
// must both pass through here, or a code differing only in case would count as free.
QString Folded(const QString& code) {
    return code.toCaseFolded();
}

} // namespace

// The source item's values, read before anything is written.
struct clsCopyItem::Source {
    qint32 itemId = 0;
    QString code;
    QString description;
    QVariant units;
    // Level, rates and quantity stay QVariant so that a Null can still be told from 0: a Null
    // level is no heading, and a Null net rate means that no rate lines are copied.
    QVariant level;
    QVariant netRate;
    QVariant netRateVal;
    QVariant quantity;
    QVariant secondary;
    QStringList classes; // Element, Location, Group, Bill, Plot as the copy takes them
};

clsCopyItem& ItemCopier() {
    static clsCopyItem copier;
    return copier;
}

// With prefix "A.015", the code "A.020" becomes "A.015" and "A.020.03" becomes "A.015.03". A code
// as long as the prefix thus turns into the last copy's code itself, from which Add2Code steps on.
QString RebaseCode(const QString& prefix, const QString& code) {
    if (code.size() < prefix.size()) return code;
    return prefix + code.mid(prefix.size());
}

// ---- Codes ----

int clsCopyItem::LoadCodes() {
    // Emptied before the query, so after a failure the set holds no codes of an earlier command.
    codes_.clear();
    const jet::ConnectionPtr con = rs ? rs->ActiveConnection() : nullptr;
    if (!con) return jet::kErrObjectClosed;
    jet::RecordsetPtr all = jet::Recordset::Create();
    if (const int rc = all->Open(QStringLiteral("SELECT [Primary Code] FROM tblMainData"), con, true);
        rc != 0) {
        // The recordset is gone once this returns, so its error text is kept for the report in
        // CopyCommand.
        LastErrorText = all->LastError().description;
        return rc;
    }
    for (; !all->Eof(); all->MoveNext())
        if (const QVariant code = all->Value(0); !code.isNull()) codes_.insert(Folded(code.toString()));
    return 0;
}

bool clsCopyItem::Taken(const QString& code) const {
    return codes_.contains(Folded(code));
}

// "A.010" has the group "010", so w = 3, v = 10 and the first candidate is "A.015". "A12" has no
// dot, so its group is "12" and the first candidate is "A14". "A.5" is followed by a new number
// and gives "A.502".
QString clsCopyItem::Add2Code(const QString& pstrCode) {
    // The last group follows the last "."; without one, the first character stands for the separator.
    const int dot = pstrCode.lastIndexOf(QLatin1Char('.'));
    const QString group = pstrCode.mid(dot < 0 ? 1 : dot + 1);
    const int w = int(group.size());
    if (w >= 4) return {};
    const int v = LeadingDigits(group);
    int limit = 1;
    for (int i = 0; i < w; ++i)
        limit *= 10;
    // Handed back without a look at codes_: "A.98" stops here because 98 + 2 reaches 100. A code
    // ending in "." has an empty group, so limit stays 1 and it comes back unchanged too.
    if (v + 2 >= limit) return pstrCode;

    const QString base = pstrCode.left(pstrCode.size() - w);
    if (w == 3) {
        // Each pass covers five numbers in a row, so no number is tried twice. From 010 the order
        // is 015, 012, 011, 013, 014, then 020, 017, 016, 018, 019, and so on up to 065.
        for (int offset = 0; offset <= 50; offset += 5)
            for (int increment : {5, 2, 1, 3, 4})
                if (QString candidate = base + Padded(v + increment + offset, 3); !Taken(candidate))
                    return candidate;
    } else {
        // Two digits step the group; one digit is followed by a two-digit number.
        for (int increment : {2, 1, 3, 4})
            if (QString candidate =
                    w == 2 ? base + Padded(v + increment, 2) : pstrCode + Padded(increment, 2);
                !Taken(candidate))
                return candidate;
    }
    return {};
}

// "A.010" gives "A.010BB", or "A.010BD" when that is taken. "A.010BB" is its own first candidate;
// as it is normally in the bill already, the search goes on to "A.010BD". 65 is the character code
// of "A", so lower-case letters pass the test as well.
QString clsCopyItem::Add_double_letter(const QString& strCode) {
    if (strCode.size() < 2) return strCode;
    const QString first = strCode.back().unicode() >= 65 ? strCode : strCode + QStringLiteral("BB");
    if (!Taken(first)) return first;
    // The last two characters of `first` are the pair to be exchanged. The loops go through a
    // string_view because it ends before the array's closing NUL, which a loop over the array
    // itself would try as a letter.
    const QString prefix = first.left(first.size() - 2);
    for (const char a : std::string_view(kPairLetters))
        for (const char b : std::string_view(kPairLetters)) {
            if (a == 'B' && b == 'B') continue; // the first candidate's pair
            const QString candidate = prefix + QLatin1Char(a) + QLatin1Char(b);
            if (!Taken(candidate)) return candidate;
        }
    return {};
}

// Numeric steps need a digit at the end, so any other code goes to letter pairs whatever the
// setting says. isEmpty is tested first because back() must not be called on an empty string. An
// empty code comes back empty, and CopySingle accepts that for a source that had none.
QString clsCopyItem::NewCode(const Source& s, QString* working) {
    *working = s.code;
    int mode = incRogue_;
    if (s.code.isEmpty() || !IsDigit(s.code.back())) mode = 1;
    QString code = s.code;
    // With any other value of the option the copy keeps its source's code as it is.
    if (CopyRogueSetting == 1) {
        if (mode == 0) {
            // With "A.015" as the last copy, the source "A.020" is worked from "A.015". The step
            // of 5 gives "A.020", which the source holds, so "A.017" is tried next.
            if (!pCode_.isEmpty()) *working = RebaseCode(pCode_, *working);
            code = Add2Code(*working);
        } else if (mode == 1) {
            code = Add_double_letter(*working);
        }
    }
    // toInt() gives 0 for a Null level too, so the second test keeps an item without a level from
    // passing as a heading. After numeric steps the text kept is the re-based one.
    if (s.level.toInt() == 0 && !s.level.isNull()) code = *working; // headings keep their code
    return code;
}

// ---- The command ----

int clsCopyItem::CopyMain() {
    // The copy lets window events run between items: a second copy asked for meanwhile is not started.
    if (running_) return 1;
    running_ = true;
    // CopyCommand returns from several places; clearing the flag here covers them all.
    const int result = CopyCommand();
    running_ = false;
    return result;
}

int clsCopyItem::CopyCommand() {
    warnings_.clear();
    copies_.clear();
    bOK = false;
    // A selection of one row counts as a single copy, and that copy takes the current row of rs,
    // not the selected bookmark.
    const QList<Bookmark> selected = GridSelection ? GridSelection() : Selection;
    if (selected.size() <= 1 && !OnRow(rs)) {
        ui::MsgBox(QStringLiteral("Select an item to copy first!"), ui::vbExclamation, kTitle);
        return 1;
    }
    // The dialog's answer is read back into targets_, which CopySingle uses. The mvar fields stay
    // as the caller set them.
    targets_ = {mvarElement, mvarLocation, mvarGroup, mvarBill, mvarPlot};
    const bool multiple = selected.size() > 1;
    const QString message = multiple ? QStringLiteral("Do you want to copy the selected items")
                                     : QStringLiteral("Do you want to copy \r\n") +
                                           Text(rs->Value(QStringLiteral("Description")));
    const QVariant units = OnRow(rs) ? rs->Value(QStringLiteral("Units")) : QVariant();
    const jet::ConnectionPtr con = rs->ActiveConnection();
    // Without a Ui the command ends as if Cancel had been chosen.
    bOK = Ui && Ui->ConfirmCopy(message, targets_, units, con);
    if (!bOK) return 1;

    // Each copy moves both values on. They are kept so that, after a rollback, neither names an
    // item that no longer exists.
    const QString lastCode = pCode_;
    const qint32 lastId = mvarID;
    jet::Transaction command(con);
    int rc = command.BeginResult();
    if (rc == 0) rc = LoadCodes();
    // Nothing changes the setting while the command runs: it is read once.
    incRogue_ = int(SettingNumber(settings::keys::IncRogue0));
    if (rc == 0) {
        QList<qint32> ids;
        if (!multiple) ids << rs->Value(QStringLiteral("ItemID")).toInt();
        // The ids are gathered on a clone, so the current row of rs does not move. A bookmark that
        // can't be set is passed over here, and CopyMultiple names it in the warnings.
        const jet::RecordsetPtr rows = rs->Clone();
        for (const Bookmark b : multiple ? selected : QList<Bookmark>())
            if (rows->SetBookmark(b)) ids << rows->Value(QStringLiteral("ItemID")).toInt();
        rc = ReadSourceRows(ids);
    }
    if (rc == 0) {
        if (multiple) {
            CopyMultiple();
        } else {
            // A single copy starts from its source's own code. With the last code left in place,
            // NewCode would re-base the item under an unrelated earlier copy.
            pCode_.clear();
            CopySingle();
        }
        // Refused items do not stop the commit: the copies that worked are kept, and the result is
        // 0 even when every item was refused.
        rc = command.Commit();
    }
    if (rc != 0) {
        // Taken before Rollback, which may itself change the connection's last error.
        // LastErrorText stands in when the connection reports none, since LoadCodes and ReadRows
        // put their recordsets' errors there.
        const QString reason = con->LastError().number != 0 ? con->LastError().description : LastErrorText;
        command.Rollback();
        pCode_ = lastCode;
        mvarID = lastId;
        warnings_.clear();
        copies_.clear();
        ReportError(rc, reason, QStringLiteral("CopyMain"), kModule);
        return 1;
    }
    // Shown after the commit, so no transaction stays open while the modal window waits for an
    // answer.
    if (!warnings_.isEmpty()) Ui->ShowWarnings(warnings_);
    return 0;
}

void clsCopyItem::CopyMultiple() {
    const QList<Bookmark> selected = GridSelection ? GridSelection() : Selection;
    if (rs->RecordCount() > 0) {
        // Brings rs back from either end onto a row, so that there is an item to return to after
        // the copies.
        if (rs->Eof()) rs->MoveLast();
        if (rs->Bof()) rs->MoveFirst();
    }
    const QVariant remembered = OnRow(rs) ? rs->Value(QStringLiteral("ItemID")) : QVariant();
    for (const Bookmark b : selected) {
        if (!rs->SetBookmark(b)) {
            warnings_ << QStringLiteral("A selected row is no longer in the bill: it was not copied");
            continue;
        }
        CopySingle();
    }
    // An empty recordset has no first row to move to.
    if (rs->RecordCount() == 0) return;
    rs->MoveFirst();
    if (!remembered.isNull()) rs->FindValue(QStringLiteral("ItemID"), remembered);
}

void clsCopyItem::CopySingle() {
    Source s;
    s.itemId = rs->Value(QStringLiteral("ItemID")).toInt();
    s.code = Text(rs->Value(QStringLiteral("Primary Code")));
    s.description = Text(rs->Value(QStringLiteral("Description")));
    s.units = rs->Value(QStringLiteral("Units"));
    s.level = rs->Value(QStringLiteral("Level"));
    s.netRate = rs->Value(QStringLiteral("Net Rate"));
    s.netRateVal = rs->Value(QStringLiteral("NetRateVal"));
    s.quantity = rs->Value(QStringLiteral("Quantity"));
    s.secondary = rs->Value(QStringLiteral("Secondary Code"));
    const std::pair<const QString*, const char*> boxes[] = {{&targets_.Element, "Element"},
                                                            {&targets_.Location, "Location"},
                                                            {&targets_.Group, "Group"},
                                                            {&targets_.Bill, "Bill"},
                                                            {&targets_.Plot, "Plot"}};
    // A box holding "Block A" gives that value to every copy, while "As original" takes the value
    // from each source's own row. The order of the list must stay that of the classification
    // columns in Insert.
    for (const auto& [box, column] : boxes)
        s.classes << (*box == kAsOriginal ? Text(rs->Value(QString::fromLatin1(column))) : *box);

    // Re-basing holds only among codes with the same first character. After a copy "B.015", the
    // source "C.010" clears the prefix and is stepped from its own code instead of being moved
    // under B.
    if (pCode_.left(1) != s.code.left(1)) pCode_.clear();
    QString working;
    const QString code = NewCode(s, &working);
    // An empty result is a failure only when the source had a code. An item without one is copied
    // without one.
    if (code.isEmpty() && !s.code.isEmpty()) {
        Refuse(s, QStringLiteral("no free code was found next to its own"));
        return;
    }

    // Window events run before the item's savepoint opens. The values in `s` no longer depend on
    // the row rs stands on, should a handler move it.
    ui::DoEvents();
    const jet::ConnectionPtr con = rs->ActiveConnection();
    jet::Transaction item(con);
    // Braces evaluate from left to right, so the error text is read after the savepoint was begun.
    StepError e{item.BeginResult(), con->LastError().description};
    qint32 newId = 0;
    if (e.number == 0) e = Insert(s, code, &newId);
    if (e.number == 0) e = CopyRates(s, newId);
    if (e.number == 0) e = CopyDims(s, newId);
    if (e.number == 0 && (e.number = item.Commit()) != 0) e.description = con->LastError().description;
    if (e.number != 0) {
        // Takes back the item together with its rate lines and dimension rows, so no half-made
        // copy stays in the bill. The command's own transaction goes on with the next item.
        item.Rollback();
        if (e.number == jet::kErrUnspecified) ReportError(e.number, e.description, kProcedure, kModule);
        Refuse(s, e.description);
        return;
    }
    // Recorded only after the savepoint is committed. The code of a refused item stays free for
    // the next one, and pCode_ keeps naming a copy that exists.
    codes_.insert(Folded(code));
    copies_.append({s.code, code, newId});
    mvarID = newId;
    pCode_ = code;
}

void clsCopyItem::Refuse(const Source& s, const QString& reason) {
    // An item without a code is named by the first 40 characters of its description, in quotes.
    const QString name = s.code.isEmpty() ? "\"" + s.description.left(40) + "\"" : s.code;
    warnings_ << name + QStringLiteral(" was not copied: ") + reason;
}

// ---- Steps of one item ----

clsCopyItem::StepError clsCopyItem::Run(const QString& sql, const QVariantList& values) {
    const jet::ConnectionPtr con = rs->ActiveConnection();
    StepError e;
    for (int attempt = 1; attempt <= kDuplicateTries; ++attempt) {
        e.number = con->Execute(sql, values);
        if (e.number == 0) return {};
        e.description = con->LastError().description;
        // Only a refusal for duplicate values is worth another try; any other error ends the loop
        // at once. The caller gets the error of the last attempt.
        if (e.number != jet::kErrUnspecified || !e.description.contains(QLatin1String("duplicate values")))
            break;
        ui::DoEvents();
    }
    return e;
}

clsCopyItem::StepError clsCopyItem::Insert(const Source& s, const QString& code, qint32* newId) {
    QString secondary;
    // The copy has a secondary code only when the library path contains "CESMM" and the item has
    // units. One of fewer than four characters is carried over without the search for a unique
    // one.
    if (CurrentDescLibPath.contains(QLatin1String("CESMM")) && !Text(s.units).isEmpty()) {
        secondary = Text(s.secondary);
        if (secondary.size() >= 4) secondary = UniqueSecondaryCode(rs, RsClone, secondary);
    }
    // The values go in by position: these five, then the five classes, must match the ten columns
    // of the statement.
    QVariantList values{s.level, code, secondary, s.description, Text(s.units)};
    for (const QString& value : s.classes)
        values << value;
    const StepError e = Run(QStringLiteral("INSERT INTO tblMainData ([Level],[Primary Code],[Secondary Code],"
                                           "Description,Units,Element,Location,[Group],Bill,Plot) VALUES "
                                           "(?,?,?,?,?,?,?,?,?,?)"),
                            values);
    // Read straight after the insert, because the rate and dimension inserts that follow would
    // change the connection's last id.
    if (e.number == 0) *newId = qint32(rs->ActiveConnection()->LastInsertId());
    return e;
}

namespace {

// The columns a copy takes from a rate line, and from a dimension row, in the order of the inserts below.
const char* const kRateFields[] = {"ResID",       "Cat1",     "Cat2",     "Cat3",        "Description",
                                   "ReqQuantity", "Units",    "BuyRate",  "SupplyQuant", "Adjust",
                                   "Waste",       "CostCode", "Comments", "Composite"};
// CopyDims fills Nulls in the first five columns by position, so A to TimesInVal must stay in
// front.
const char* const kDimFields[] = {"A",        "B",        "C",     "TimesIn", "TimesInVal", "Link",
                                  "LinkCode", "LinkType", "LinkA", "LinkB",   "LinkC",      "LinkD"};
// The rate line's text columns, whose Null goes in as empty text.
constexpr int kRateTexts[] = {1, 2, 3, 4, 6, 11, 12};
// The rate line's adjustment, whose Null goes in as 0 %, as the rate build-up counts it.
constexpr int kRateAdjust = 9;
// Ids read at a time into one IN list.
constexpr int kIdsAStatement = 400;

// Reads the rows of `table` whose `key` is one of `ids`, `fields` of each, in `order`, grouped by key.
int ReadRows(const jet::ConnectionPtr& con, const QString& table, const QString& key, const QString& order,
             const QList<const char*>& fields, const QList<qint32>& ids,
             QHash<qint32, QList<QVariantList>>* out) {
    // 1000 ids are read in three statements of 400, 400 and 200. An empty list runs none and
    // leaves `out` as it is.
    for (qsizetype from = 0; from < ids.size(); from += kIdsAStatement) {
        const QList<qint32> chunk = ids.mid(from, kIdsAStatement);
        QStringList marks;
        QVariantList params;
        for (const qint32 id : chunk) {
            marks << QStringLiteral("?");
            params << id;
        }
        jet::RecordsetPtr rows = jet::Recordset::Create();
        // The key is column 0 of the result, which is why the field values are read from column 1
        // on.
        QStringList columns{key};
        for (const char* field : fields)
            columns << QString::fromLatin1(field);
        const QString sql = "SELECT " + columns.join(',') + " FROM " + table + " WHERE " + key + " IN (" +
                            marks.join(',') + ") ORDER BY " + order;
        if (const int rc = rows->Open(sql, params, con, true); rc != 0) {
            LastErrorText = rows->LastError().description;
            return rc;
        }
        for (; !rows->Eof(); rows->MoveNext()) {
            QVariantList values;
            values.reserve(fields.size());
            for (int c = 1; c <= int(fields.size()); ++c)
                values << rows->Value(c);
            (*out)[rows->Value(0).toInt()].append(values);
        }
    }
    return 0;
}

} // namespace

int clsCopyItem::ReadSourceRows(const QList<qint32>& ids) {
    // Both caches are emptied even when an option is off, so no lines of an earlier command
    // remain.
    rateLines_.clear();
    dimRows_.clear();
    const jet::ConnectionPtr con = rs->ActiveConnection();
    if (CopyRatesFlag == 1)
        if (const int rc = ReadRows(
                con, QStringLiteral("tblRates"), QStringLiteral("BillID"), QStringLiteral("BillID, ItemID"),
                QList<const char*>(std::begin(kRateFields), std::end(kRateFields)), ids, &rateLines_))
            return rc;
    if (CopyDimsFlag == 1)
        // The sheet's order, so that the copy's rows, numbered afresh from 1, stand as the source's do.
        return ReadRows(con, QStringLiteral("tblCalculations"), QStringLiteral("ItemID"),
                        QStringLiteral("ItemID, OrderNo, DimID"),
                        QList<const char*>(std::begin(kDimFields), std::end(kDimFields)), ids, &dimRows_);
    return 0;
}

// A source whose net rate is Null gets no rate lines, and the rate columns of its copy are not
// written.
clsCopyItem::StepError clsCopyItem::CopyRates(const Source& s, qint32 newId) {
    if (s.netRate.isNull() || CopyRatesFlag != 1) return {};
    const QString insert = QStringLiteral(
        "INSERT INTO tblRates (BillID,ResID,Cat1,Cat2,Cat3,Description,ReqQuantity,Units,BuyRate,SupplyQuant,"
        "Adjust,Waste,CostCode,Comments,Composite,Profits,Discount) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0)");
    // `values` is a copy, so the cached lines stay as read. An item without lines gives an empty
    // list, and only the update below runs.
    for (QVariantList values : rateLines_.value(s.itemId)) {
        // The positions in kRateTexts and kRateAdjust count from ResID as 0, so these fixes must
        // come before the new id is put in front and shifts every value by one.
        for (const int text : kRateTexts)
            values[text] = Text(values[text]);
        if (vb::IsNull(values[kRateAdjust])) values[kRateAdjust] = 0;
        values.prepend(newId);
        if (StepError e = Run(insert, values); e.number != 0) return e;
    }
    // The copy's gross rate is the source's net value: its percentages are not copied.
    return Run(QStringLiteral("UPDATE tblMainData SET [Net Rate] = ?, NetRateVal = ?, [Gross Rate] = ? WHERE "
                              "ItemID = ?"),
               {Text(s.netRate), s.netRateVal,
                s.netRateVal.isNull() ? QVariant(QString()) : QVariant(vb::CStr(s.netRateVal.toDouble())),
                newId});
}

clsCopyItem::StepError clsCopyItem::CopyDims(const Source& s, qint32 newId) {
    // A Null quantity counts as "0", and then neither the quantity nor the dimension rows are
    // copied.
    const QString quantity = s.quantity.isNull() ? QStringLiteral("0") : s.quantity.toString();
    if (CopyDimsFlag != 1 || quantity == QLatin1String("0")) return {};
    double q = 0;
    // For a percent unit the actual quantity is worked out from the number. A quantity text that
    // can't be read as a number is carried over unchanged, as it is for other units.
    const QString actual = itemamount::IsPercentUnit(Text(s.units)) && vb::ParseStoredNumber(quantity, &q)
                               ? vb::CStr(itemamount::PricedQuantity(q, Text(s.units)))
                               : quantity;
    if (StepError e = Run(QStringLiteral("UPDATE tblMainData SET Quantity = ?, [Actual Quantity] = ? WHERE "
                                         "ItemID = ?"),
                          {quantity, actual, newId});
        e.number != 0)
        return e;

    const QString insert =
        QStringLiteral("INSERT INTO tblCalculations "
                       "(ItemID,A,B,C,TimesIn,TimesInVal,Link,LinkCode,LinkType,LinkA,LinkB,LinkC,"
                       "LinkD,OrderNo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Source rows numbered 2, 5 and 9 become 1, 2 and 3 in the copy.
    int orderNo = 0;
    for (QVariantList values : dimRows_.value(s.itemId)) {
        // A, B, C, TimesIn and TimesInVal: a Null becomes 1.
        for (int i = 0; i < 5; ++i)
            if (values[i].isNull()) values[i] = i == 3 ? QVariant(QStringLiteral("1")) : QVariant(1);
        // The id goes in front and the order number at the end, as the statement lists them. This
        // follows the Null loop, whose positions 0 to 4 count from A.
        values.prepend(newId);
        values << ++orderNo;
        if (StepError e = Run(insert, values); e.number != 0) return e;
    }
    return {};
}
