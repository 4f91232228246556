// Inserting bill items by typed code: the walk down the lower library grid from level 0 to the typed code,
// the rogue headings and items for parts nobody has, the "*" filled in, and the quantity of the item reached.
#include "transfer/InsertCode.h"

#include "bill/BillEditRules.h"
#include "bill/BillOpen.h"
#include "calc/mdlCodes.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "measure/ItemQuantity.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "transfer/LowerGrid.h"
#include "transfer/TransferShared.h"

namespace {

const QString kInsertProcedure = QStringLiteral("Insert code");

// Makes the first row of `rs` with `code` current.
bool FindCode(const jet::RecordsetPtr& rs, const QString& code) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    return rs->FindValue(kCode, code) && OnRow(rs);
}

// The first item of the bill, in its order, with `code`; 0 when there is none.
qint32 BillItemWithCode(const jet::RecordsetPtr& cData, const QString& code) {
    if (!cData || !cData->IsOpen()) return 0;
    const jet::RecordsetPtr rows = cData->Clone();
    return FindCode(rows, code) ? rows->Value(kItemID).toInt() : 0;
}

// "Error in line N", then the central report of the failure.
void ReportWalkError(int line, int number, const QString& description, const QString& context) {
    ui::MsgBox(QStringLiteral("Error in line ") + QString::number(line), ui::vbOKOnly, kTitle);
    ReportError(number, description, kInsertProcedure, kBillWindowModule, context, 0);
}

// Why a typed code found no top heading to start from. Without it the insert would add nothing and say
// nothing: the walk takes a code's first character as its top heading, which a library whose top headings
// have longer codes (a numeric library's "01") can never offer.
void SayNoTopHeading(const jet::RecordsetPtr& topLevel, const QString& typed) {
    if (typed.isEmpty()) {
        ui::MsgBox(QStringLiteral("Nothing was inserted because no code was typed. Type a code and press "
                                  "Insert Code."),
                   ui::vbExclamation, kTitle);
        return;
    }
    const QString first = typed.left(1);
    QString longer;
    if (topLevel && topLevel->IsOpen() && topLevel->RecordCount() > 0) {
        const jet::RecordsetPtr rows = topLevel->Clone(); // the lower grid keeps its row
        for (rows->MoveFirst(); !rows->Eof() && longer.isEmpty(); rows->MoveNext())
            if (const QString code = Text(rows->Value(kCode)); code.startsWith(first)) longer = code;
    }
    if (!longer.isEmpty()) {
        ui::MsgBox(QStringLiteral("Nothing was inserted: code ") + typed +
                       QStringLiteral(" cannot be reached in this library. Insert Code takes the first "
                                      "character of a code as its top heading, but this library's top "
                                      "headings have longer codes (such as ") +
                       longer + QStringLiteral("). Add its items from the lower grid instead."),
                   ui::vbExclamation, kTitle);
        return;
    }
    ui::MsgBox(QStringLiteral("Nothing was inserted: the library has no top heading ") + first +
                   QStringLiteral(" for code ") + typed + QStringLiteral(". Check the code and try again."),
               ui::vbExclamation, kTitle);
}

} // namespace

int RogueLevel(const QString& code, const QString& units) {
    if (!units.trimmed().isEmpty()) return 4;
    return code.size() <= 8 ? 2 : 3;
}

QString ReplaceFirstStar(const QString& description, const QString& text) {
    const qsizetype at = description.indexOf(QLatin1Char('*'));
    if (at < 0) return description;
    return description.left(at) + text + description.mid(at + 1);
}

bool CodeInsertQuantity(const QString& text, double* value) {
    return !text.trimmed().isEmpty() && TypedNumber(QVariant(text), value);
}

// What the walk carries from level to level.
struct LowerGrid::Walk {
    QString typed;  // the typed code, in capitals
    QString lookup; // the code looked up in the library at the level walked
    CodeInsertDialogs& dialogs;
    qint32 target = 0; // the level-4 item reached, which gets the quantity
};

bool LowerGrid::ItemCodeExists(const QString& code) {
    QString sql = QStringLiteral("SELECT ItemID FROM tblMainData WHERE [Primary Code] = ?");
    QVariantList params{code};
    const std::pair<const char*, const QString*> clauses[] = {{" AND [Element] = ?", &NewItemElement},
                                                              {" AND Location = ?", &NewItemLocation},
                                                              {" AND [Group] = ?", &NewItemGroup}};
    for (const auto& [clause, value] : clauses) {
        if (value->isEmpty()) continue;
        sql += QLatin1String(clause);
        params << *value;
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    return rs->Open(sql, params, view_.Bill().conData(), true) == 0 && rs->RecordCount() > 0;
}

int LowerGrid::AddRecordToBill(const QString& strCode, int intLevel, const QString& description,
                               const QString& units, qint32* newId) {
    const jet::ConnectionPtr con = view_.Bill().conData();
    const int rc = con->Execute(
        QStringLiteral("INSERT INTO tblMainData ([Level],[Primary Code],Description,Units,Element,Location,"
                       "[Group],[Trade],[Bill],[Supplier],[Type],[Plot]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QString::number(intLevel), strCode, description, units, NewItemElement, NewItemLocation,
         NewItemGroup, NewItemTrade, NewItemBill, NewItemSupplier, NewItemType, NewItemPlot});
    if (rc != 0) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    if (newId) *newId = qint32(con->LastInsertId());
    return 0;
}

void LowerGrid::ReplaceStars(CodeInsertDialogs& dialogs) {
    BillOpenHost& bill = view_.Bill();
    const jet::RecordsetPtr cData = bill.cData();
    if (!OnRow(cData) || cData->Value(kItemID).toInt() != AddedItemId) return;
    for (;;) {
        const QString description = Text(cData->Value(kDescription));
        if (!description.contains(QLatin1Char('*'))) return;
        const std::optional<QString> text = dialogs.ReplaceStar(description);
        if (!text) return; // the "*" stays for the user to fill in later
        int rc = cData->SetValue(kDescription, ReplaceFirstStar(description, *text));
        if (rc == 0) rc = cData->Update();
        if (rc != 0) {
            const QString reason = cData->LastError().description;
            cData->CancelUpdate();
            ReportError(rc, reason, QStringLiteral("cmdReplace_Click"), QStringLiteral("frmReplace"));
            return;
        }
        bill.RefreshGrid();
    }
}

bool LowerGrid::AddRogue(Walk& w, int i) {
    const QString code = w.lookup;
    view_.BillCodes()[size_t(i)] = code;
    w.dialogs.HideCodeInsert();
    std::optional<RogueDetails> details = w.dialogs.EnterRogue(code, i >= 4);
    w.dialogs.ShowCodeInsert();
    if (!details) return false;        // Cancel ends the walk
    if (i < 4) details->units.clear(); // the units are offered at level 4 only

    const int level = RogueLevel(code, details->units);
    qint32 id = 0;
    if (const int rc = AddRecordToBill(code, level, details->description, details->units.trimmed(), &id);
        rc != 0) {
        ReportError(rc, LastErrorText, QStringLiteral("cmdInsert_Click"), QStringLiteral("frmRogueDetails"));
        return false;
    }
    if (i == 4 && level == 4) w.target = id;

    // Down under the use-code, whose children stand in for the rogue heading's.
    w.lookup = details->useCode;
    if (w.lookup.size() == w.typed.size()) return false;
    LevelCodes[size_t(i)] = w.lookup;
    LowerLevel = i + 1;
    if (!OpenLevel(ChildrenSql(LowerLevel), {PrefixPattern(w.lookup)}, true, "InsertCode")) return false;
    view_.ShowLibraryRows(view_.Bill().Data().RsLower, false);
    view_.Bill().ResortBill(0, 0);
    return true;
}

bool LowerGrid::WalkLevel(Walk& w, int i) {
    const QString& typed = w.typed;
    QString& k = w.lookup;
    // The lookup code grows by the typed part of this level.
    const int dot = FindNth(typed, QStringLiteral("."), i);
    if (dot > 0) {
        k += typed.mid(k.size(), qMax(0, dot - 1 - int(k.size())));
    } else if (i == 1) {
        k = typed;
    } else if (const int before = FindNth(typed, QStringLiteral("."), i - 1); before > 0) {
        k += typed.mid(before - 1);
    }
    // Its leading characters follow the code the grid went down under.
    const QString& above = LevelCodes[size_t(i - 1)];
    const qsizetype n = qMin(above.size(), k.size());
    k = above.left(n) + k.mid(n);

    if (!FindCode(view_.Bill().Data().RsLower, k)) {
        k = dot > 0 ? typed.left(dot - 1) : typed;
        if (const qint32 id = BillItemWithCode(view_.Bill().cData(), k); id != 0) {
            if (i == 4) w.target = id;
            return true;
        }
        if (i == 1) {
            ui::MsgBox(QStringLiteral("Cannot add rogue with this code - please check and try again"),
                       ui::vbExclamation, kTitle);
            return false;
        }
        return AddRogue(w, i);
    }

    GetBillCode();
    if (!ItemCodeExists(view_.BillCodes()[size_t(i)]) || i == 4) {
        AddRecordToProject();
        if (i == 4) w.target = AddedItemId;
        if (AddedItemId != 0) ReplaceStars(w.dialogs);
    }
    if (k.size() == typed.size()) return false;
    IncrementGridLayer();
    k = LevelCodes[size_t(i)];
    return true;
}

void LowerGrid::GiveQuantity(qint32 itemId, const QString& quantity) {
    double value = 0;
    if (!CodeInsertQuantity(quantity, &value)) return;
    const jet::ConnectionPtr con = view_.Bill().conData();
    const QString rowContext = QStringLiteral("Insert into tblCalculations");
    const QString quantityContext = QStringLiteral("Update tblMainData");
    jet::Transaction tx(con);
    auto fail = [&](int line, int rc, const QString& reason, const QString& context) {
        tx.Rollback();
        ReportWalkError(line, rc, reason, context);
    };
    if (tx.BeginResult() != 0) return fail(200, tx.BeginResult(), con->LastError().description, rowContext);

    // The new row follows the item's rows.
    jet::RecordsetPtr last = jet::Recordset::Create();
    int rc = last->Open(QStringLiteral("SELECT Max(OrderNo) FROM tblCalculations WHERE ItemID = ?"), {itemId},
                        con, true);
    if (rc != 0) return fail(200, rc, last->LastError().description, rowContext);
    const double orderNo = (last->Eof() ? 0 : GetFieldNumber(last->Value(0))) + 1;
    rc = con->Execute(QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) "
                                     "VALUES (?,1,1,1,?,?,?)"),
                      {itemId, quantity, value, orderNo});
    if (rc != 0) return fail(200, rc, con->LastError().description, rowContext);

    // The item's quantity becomes the rows' total, by its unit.
    jet::RecordsetPtr item = jet::Recordset::Create();
    rc = item->Open(QStringLiteral("SELECT Units FROM tblMainData WHERE ItemID = ?"), {itemId}, con, true);
    if (rc != 0) return fail(100, rc, item->LastError().description, quantityContext);
    const QString units = item->Eof() ? QString() : Text(item->Value(0));
    const double total = GetDimTotal(con, itemId);
    if (LastDbResult != 0) return fail(100, LastDbResult, LastErrorText, quantityContext);
    const jet::Error written = WriteItemQuantity(con, itemId, total, units);
    if (written.number == kErrPastMoney) {
        tx.Rollback();
        ui::MsgBox(written.description + QStringLiteral(" The quantity was not added to its dimensions."),
                   ui::vbExclamation, kTitle);
        return;
    }
    if (written.number != 0) return fail(100, written.number, written.description, quantityContext);
    if ((rc = tx.Commit()) != 0) return fail(100, rc, con->LastError().description, quantityContext);
}

void LowerGrid::InsertCode(const QString& strCode, const QString& quantity, CodeInsertDialogs& dialogs) {
    if (source_ != LowerSource::Library) return;
    BillOpenHost& bill = view_.Bill();
    Walk w{strCode, strCode.left(1), dialogs};
    TopLevel();
    view_.ClearCopyQuants();
    if (!FindCode(bill.Data().RsLower, w.lookup)) {
        SayNoTopHeading(bill.Data().RsLower, strCode);
        return;
    }
    GetBillCode();
    if (!ItemCodeExists(view_.BillCodes()[0])) AddRecordToProject();
    IncrementGridLayer();
    for (int i = 1; i <= 4; ++i)
        if (!WalkLevel(w, i)) break;
    if (w.target != 0) GiveQuantity(w.target, quantity);
    bill.ResortBill(0, 0);
}
