/*
 * Works one description library file through conLib: cData holds the rows on show, CurrentLevel
 * says which level new rows belong to, and LevelCodes remembers the headings passed on the way
 * down. Moving between levels reads a fresh recordset into cData and hands it to the view, which
 * binds its grid to it again. New codes are worked out from the last row shown and the parent in
 * LevelCodes, while deletes and copies search the whole table, because cData usually holds a
 * single level. Open has to succeed first, since it sets up conLib and cData. Failures travel as
 * error numbers with their text in LastErrorText, and the public commands turn them into messages.
 */
#include "library/DescLibrary.h"

#include "bill/BillEditRules.h"
#include "calc/Money.h"
#include "calc/mdlCodes.h"
#include "core/InvalidValue.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/Lib1.h"
#include "db/OpenCheck.h"
#include "db/OutOfMemory.h"
#include "db/clsDBManagement.h"
#include "library/LibraryCodes.h"
#include "library/LibraryMainWindow.h"
#include "library/LibraryShared.h"
#include "library/LibraryTables.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/DescLibraryLink.h"
#include "rates/RateBuildSetup.h"
#include "rates/RateLines.h"
#include "transfer/LowerGrid.h"

namespace {

const QString kModule = QStringLiteral("frmLibrary");
// The error number shown when a row's Level has no place in LevelCodes.
constexpr int kErrSubscriptOutOfRange = 9;

// The icon and the button flags add up to one style value. Any answer other than Yes counts as a
// refusal.
bool Yes(const QString& prompt, int icon = ui::vbQuestion) {
    return ui::MsgBox(prompt, icon + ui::vbYesNo, kTitle) == ui::vbYes;
}

// Does nothing when no main window is registered as a service, so the library also runs without
// one.
void SetMainBandVisible(bool visible) {
    if (LibraryMainWindow* main = Service<LibraryMainWindow>::Get()) main->SetMainBandVisible(visible);
}

void RebuildRecentFilesMenu() {
    if (LibraryMainWindow* main = Service<LibraryMainWindow>::Get()) main->RebuildRecentFilesMenu();
}

// The statement as it ran, its bound code shown quoted, for a report.
QString Shown(QString sql, const QVariantList& params) {
    // The text serves the error report only; the statement that ran had its value bound. The first
    // parameter is put in for the question mark, with its quotes escaped.
    if (!params.isEmpty()) sql.replace(QLatin1Char('?'), "'" + jet::EscapeQuotes(Text(params[0])) + "'");
    return sql;
}

// Whether `code` begins with `start`, letters compared without regard to case as the library's lists do.
bool BeginsWith(const QString& code, const QString& start) {
    return code.startsWith(start, Qt::CaseInsensitive);
}

// The ItemIDs of `ids` as a list for an IN clause.
QString IdList(const QList<qint32>& ids) {
    QStringList texts;
    // The ids are integers, so the joined text can go into a statement without quoting: 3, 7 and
    // 12 give "3,7,12".
    for (const qint32 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

// ---- What the headless host does ----

int LibraryView::WriteUse(const jet::RecordsetPtr& rows, const QString& code) {
    // The update runs only if the field accepted the value. The error text is taken from the
    // recordset at once, so the caller can show it with the returned number.
    int rc = rows->SetValue(QStringLiteral("Use"), code);
    if (rc == 0) rc = rows->Update();
    if (rc != 0) LastErrorText = rows->LastError().description;
    return rc;
}

// Both fields are emptied before the one Update, so the row is written once with both changes. A
// refused field stops the chain and nothing is written by this call.
int LibraryView::ClearRateAndUnits(const jet::RecordsetPtr& rows) {
    int rc = rows->SetValue(QStringLiteral("Rate"), QVariant());
    if (rc == 0) rc = rows->SetValue(QStringLiteral("Units"), QVariant());
    if (rc == 0) rc = rows->Update();
    if (rc != 0) LastErrorText = rows->LastError().description;
    return rc;
}

// Only the set-up runs here, on a local RateLines; the caption it yields is dropped because
// nothing is shown. The result is that of the set-up, which BuildLibraryRate turns into its
// message.
bool LibraryView::BuildRate(const BuildRateItem& item) {
    RateLines lines;
    lines.conData = item.conData;
    lines.ID = item.ID;
    lines.strRateType = item.strRateType;
    lines.lngBillId = item.lngBillId;
    QString caption;
    return SetupRateBuild(lines, &caption);
}

// ---- Opening and closing ----

bool DescLibrary::Open() {
    CurrentLevel = 0;
    // A file that is not a sound library is left as it was; one that cannot be compacted (in use, read-only)
    // is opened as it is.
    if (const jet::Error refused = CompactDocument(ID, FileKind::DescriptionLibrary);
        IsRefusedFile(refused)) {
        SayRefusedOpen(refused, kTitle);
        return false;
    }
    // Compaction works on the path in ID and comes before this connection is opened. From here on
    // a false result means there is no usable connection.
    if (OpenConnection(conLib, ID, QString()) != 0) {
        LastDbResult = -1;
        // Held by another program or short of memory, the words say so; any other failure as before.
        const jet::Error& failed = conLib->LastError();
        if (jet::IsInUse(failed))
            SayRefusedOpen(failed, kTitle);
        else if (IsOutOfMemory(failed.number, failed.description))
            SayOutOfMemory(); // once for the command: said already, nothing more is
        else
            ui::MsgBox(QStringLiteral("Connection to library failed"), ui::vbExclamation, kTitle);
        return false;
    }
    // The upgrade runs before the list is read. Its failure is reported, but the opening goes on
    // and still returns true, as it does when either list below cannot be read.
    if (UpgradeOnOpening(conLib) != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("CreateRatesTable"), kModule, QString(), 0);
    const QString sql = QString::fromLatin1(kLibraryOpenSql);
    if ((LastDbResult = OpenRecordset(cData, conLib, sql, false)) != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Activate"), kModule,
                    QStringLiteral("Recordset failed ") + sql, 0);
    const QString units = QString::fromLatin1(kUnitsListSql);
    if ((LastDbResult = OpenRecordset(UnitsList, ConfigConnection, units, true)) != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Activate"), kModule,
                    QStringLiteral("Recordset failed ") + units, 0);
    SetMainBandVisible(false);
    return true;
}

// The check goes through conLib, but the table is made through the file's path. Without a
// connection nothing happens.
void DescLibrary::EnsureRatesTable() {
    if (conLib && !TableExists(QStringLiteral("tblRates"), conLib)) clsDBManagement().CreateRates(ID);
}

void DescLibrary::Close() {
    CurrentDescLibPath.clear();
    SetMainBandVisible(true);
    RebuildRecentFilesMenu();
    // A pending edit has to be written while the recordset is still open, and the recordsets are
    // closed before the connection they read from.
    if (cData && cData->IsOpen() && cData->EditPending()) cData->Update();
    if (cData) cData->Close();
    if (UnitsList) UnitsList->Close();
    if (conLib) conLib->Close();
    // An empty conLib is what OpenLevel tests, so a level command that comes after closing is
    // reported as having no library instead of using a closed connection.
    conLib.reset();
}

// ---- Levels ----

bool DescLibrary::OpenLevel(const QString& sql, const QVariantList& params, const char* procedure) {
    // The rows are read into a separate recordset, and cData is replaced only on success. After a
    // failure the old rows therefore stay in cData, and callers return without rebinding the grid.
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = conLib ? rs->Open(sql, params, conLib, false) : jet::kErrUnspecified;
    if (LastDbResult != 0) {
        LastErrorText = conLib ? rs->LastError().description : QStringLiteral("No library is open");
        ReportError(LastDbResult, LastErrorText, QString::fromLatin1(procedure), kModule,
                    QStringLiteral("Recordset failed ") + Shown(sql, params), 0);
        return false;
    }
    cData = rs;
    return true;
}

void DescLibrary::TopLevel() {
    // The edit is settled first because cData is about to be replaced; if the file refuses the
    // edit, the list and level stay as they are.
    if (!view_.CommitEdit()) return;
    CurrentLevel = 0;
    if (!OpenLevel(QString::fromLatin1(kTopLevelSql), {}, "TopLevel")) return;
    view_.ShowRows(cData);
    view_.ApplyFonts();
}

// Goes down from the current row: remembers its code, reads the rows below it, and offers to add a
// first one when there are none. It does not commit the grid's pending edit itself; the caller
// does that first, as RunTool does for "tDownLevel".
void DescLibrary::IncrementGridLayer() {
    if (!OnRow(cData)) return;
    // The level comes from the row and not from CurrentLevel, because after ViewAll the list mixes
    // levels while CurrentLevel is kept.
    const int level = cData->Value(QStringLiteral("Level")).toInt();
    // LevelCodes has 11 entries, so levels 0 to 10 pass; any other would index outside the array.
    if (level < 0 || level >= int(LevelCodes.size())) {
        ShowErrBox(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return;
    }
    CurrentLevel = level;
    const QString use = Text(cData->Value(QStringLiteral("Use")));
    // A Use of two or more characters redirects the way down. With Use "B20" on row A10, the rows
    // under B20 are listed; an empty or one-character Use leaves A10 itself as the heading.
    const QString code = use.size() > 1 ? use : Text(cData->Value(kCode));
    // DecrementGridLayer and NextCode later read this entry as the parent of the level below, so
    // it is set before either can be reached.
    LevelCodes[size_t(CurrentLevel)] = code;
    // From a row of level 4 this gives 5, and the list is read. From level 5 it gives 6, so the
    // level is put back to 5 and the list stays as it was.
    if (++CurrentLevel >= 6) {
        CurrentLevel = 5; // level 5 has no children
        return;
    }
    const QVariantList pattern{PrefixPattern(code)};
    if (!OpenLevel(ChildrenSql(CurrentLevel), pattern, "IncrementGridLayer")) return;
    if (cData->RecordCount() == 0) {
        // NewItem works on the empty cData just opened and on the raised CurrentLevel, so the row
        // lands under the heading stored above. A code in use has already been explained by
        // NewItem and is not shown again.
        if (Yes(QStringLiteral("Add new item at level ") + QString::number(CurrentLevel))) {
            if (const int rc = NewItem(); rc != 0 && rc != kCodeInUse) ShowErrBox(rc, LastErrorText);
        } else {
            --CurrentLevel;
            if (!OpenLevel(ChildrenSql(CurrentLevel), pattern, "IncrementGridLayer")) return;
        }
    }
    view_.ShowRows(cData);
    view_.LevelShown();
    view_.WentDown();
}

// Goes up one level and reads it anew, using the heading stored when the user came down.
void DescLibrary::DecrementGridLayer() {
    if (!view_.CommitEdit()) return;
    --CurrentLevel;
    bool opened = false;
    if (CurrentLevel > 0) {
        // The rows of a level hang on the code one level above. Going up from level 2 makes
        // CurrentLevel 1, and LevelCodes[0] supplies the prefix.
        opened = OpenLevel(ChildrenSql(CurrentLevel), {PrefixPattern(LevelCodes[size_t(CurrentLevel - 1)])},
                           "DecrementGridLayer");
    } else {
        // Going up from level 1 or from level 0 both end here; the assignment turns the -1 of the
        // latter back into 0.
        CurrentLevel = 0;
        opened = OpenLevel(QString::fromLatin1(kTopLevelSql), {}, "DecrementGridLayer");
    }
    if (!opened) return;
    view_.ShowRows(cData);
    view_.LevelShown();
}

void DescLibrary::ViewAll() {
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, conLib, QString::fromLatin1(kLibraryAllSql), false);
    // A failed read leaves cData, and so the rows on show, unchanged.
    if (LastDbResult != 0) return;
    cData = rs;
    view_.ShowRows(cData);
}

// ---- Codes ----

void DescLibrary::GetBillCode() {
    if (OnRow(cData)) CodingMode = CodingModeOfCode(Text(cData->Value(kCode)));
}

// Continues from the last row in the order cData was read. This moves the current row to the end,
// so the coding mode is taken from the current row beforehand.
QString DescLibrary::NextCode() {
    GetBillCode();
    // Keeps level - 1 within LevelCodes whatever CurrentLevel holds. Level 0 has no parent, so its
    // parent code is empty.
    const int level = std::clamp(CurrentLevel, 0, 5);
    const QString parent = level > 0 ? LevelCodes[size_t(level - 1)] : QString();
    const bool empty = !cData || !cData->IsOpen() || cData->RecordCount() == 0;
    QString last;
    if (!empty) {
        cData->MoveLast();
        last = Text(cData->Value(kCode));
    }
    // On an empty level there is no code to count on from; the flag says so, and the coding mode
    // stays what it was before.
    return NextLibraryCode(CodingMode, level, parent, last, empty);
}

// A query that fails gives the same answer as a code that is not there.
bool DescLibrary::CodeInLevel(const QString& code, int level) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT ItemID FROM tblMainData WHERE [Primary Code] = ? AND [Level] = ?"),
                 {code, level}, conLib, true) != 0)
        return false;
    return rs->RecordCount() > 0;
}

// Finds rows at any depth below the heading, not just the next level. For A10 at level 1, with
// A100 also at level 1, a level 2 row A10B counts as a child, while A100B is left out because it
// begins with A100. A failed query gives an empty list.
QList<qint32> DescLibrary::ChildrenOf(const QString& code, int level) {
    // The window shows under a heading every deeper row whose code begins with the heading's; a row that
    // also begins with a longer heading of the same level (A100 beside A10) is that one's.
    QList<qint32> children;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(
            QStringLiteral("SELECT ItemID, [Primary Code], [Level] FROM tblMainData WHERE [Primary Code] "
                           "LIKE ? ESCAPE '!' AND [Level] >= ?"),
            {PrefixPattern(code), level}, conLib, true) != 0)
        return children;
    // The first pass gathers the longer headings of the same level. It must finish before any
    // child is judged, because the query sets no order and a heading may come after its rows.
    QStringList longer;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString other = Text(rs->Value(1));
        if (rs->Value(2).toInt() == level && other.size() > code.size()) longer << other;
    }
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QString child = Text(rs->Value(1));
        // Rows of the heading's own level are never children; this also passes over the heading
        // itself.
        if (rs->Value(2).toInt() == level) continue;
        if (std::none_of(longer.cbegin(), longer.cend(),
                         [&](const QString& l) { return BeginsWith(child, l); }))
            children << rs->Value(0).toInt();
    }
    return children;
}

QString DescLibrary::FreeCode(const QString& next, int level) {
    // A code whose rows below are still in the file would take them over as its own.
    const QString parent = level > 0 ? LevelCodes[size_t(level - 1)] : QString();
    QString code = next;
    // Only rows below a code are looked for here; whether the code itself is taken is checked in
    // NewItem. The loop ends when a code has no rows under it or when no different code follows.
    while (!ChildrenOf(code, level).isEmpty()) {
        const QString after = NextLibraryCode(CodingMode, level, parent, code, false);
        if (after == code || after.isEmpty()) break; // no code after it: refused below as in use
        code = after;
    }
    return code;
}

// Appends a row with the next code to cData. The level written is CurrentLevel held within 0 to 5,
// and the view is told only after the row is stored.
int DescLibrary::NewItem(QString* made) {
    if (!cData || !cData->IsOpen()) {
        LastErrorText = QStringLiteral("No library is open");
        return jet::kErrObjectClosed;
    }
    const int level = std::clamp(CurrentLevel, 0, 5);
    const QString code = level <= 4 ? FreeCode(NextCode(), level) : NextCode();
    // The caller gets the code even when it is refused just below.
    if (made) *made = code;
    // Level 5 items bear their parent's code; above it a code that is there already would be a second one.
    if (level <= 4 && (CodeInLevel(code, level) || !ChildrenOf(code, level).isEmpty())) {
        ui::MsgBox(QStringLiteral("The next code, %1, is already in use at this level").arg(code),
                   ui::vbExclamation, kTitle);
        return kCodeInUse;
    }
    int rc = cData->AddNew();
    if (rc == 0) rc = cData->SetValue(QStringLiteral("Level"), level);
    if (rc == 0) rc = cData->SetValue(kCode, code);
    if (rc == 0) rc = cData->Update();
    if (rc != 0) {
        // The text is read before the cancel, so that the cancel cannot replace it. Cancelling
        // drops the half-filled row, which would otherwise stay pending in cData.
        LastErrorText = cData->LastError().description;
        cData->CancelUpdate();
        return rc;
    }
    view_.NewRowShown();
    return 0;
}

// ---- Deleting ----

void DescLibrary::DeleteItem() {
    if (!OnRow(cData)) return;
    // The children are looked up in the file, since the list on show may not hold them. If there
    // are any, DeleteWithChildren asks its own question and the plain one below is not put.
    const QList<qint32> children =
        ChildrenOf(Text(cData->Value(kCode)), cData->Value(QStringLiteral("Level")).toInt());
    if (!children.isEmpty()) {
        DeleteWithChildren(
            {cData->Value(QStringLiteral("ItemID")).toInt()}, children,
            QStringLiteral("This heading has %1 under it. Do you want to delete the heading with "
                           "everything under it? No deletes nothing."));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to delete this item"), ui::vbQuestion + ui::vbYesNo, kTitle) ==
        ui::vbNo)
        return;
    // Runs after the Yes but before the delete: a pending edit the file refuses stops the
    // deletion.
    if (!view_.CommitEdit()) return;
    if (cData->Delete() != 0) {
        ShowErrBox(cData->LastError());
        return;
    }
    cData->Requery();
    view_.ShowRows(cData);
}

// Walks cData over the selected rows to collect their ids and children, then returns to the row
// that was current, so answering No leaves the user in place. Marks that can no longer be reached
// are passed over.
void DescLibrary::DeleteMultipleRows(const QList<jet::Recordset::Bookmark>& selected) {
    QList<qint32> rows, children;
    const jet::Recordset::Bookmark current = cData->GetBookmark();
    for (const jet::Recordset::Bookmark mark : selected) {
        if (!cData->SetBookmark(mark)) continue;
        rows << cData->Value(QStringLiteral("ItemID")).toInt();
        for (const qint32 id :
             ChildrenOf(Text(cData->Value(kCode)), cData->Value(QStringLiteral("Level")).toInt()))
            if (!children.contains(id)) children << id;
    }
    cData->SetBookmark(current);
    // A row can be both selected and a child of another selected row. Counting it once keeps the
    // question right: with heading A and its row A10 selected, and A20 also under A, the question
    // speaks of 1 item.
    for (const qint32 id : rows)
        children.removeAll(id);
    if (!children.isEmpty()) {
        DeleteWithChildren(
            rows, children,
            QStringLiteral("The selected rows have %1 under them. Do you want to delete the rows "
                           "with everything under them? No deletes nothing."));
        return;
    }
    if (!Yes(QStringLiteral("Do you want to delete the selected rows?"))) return;
    if (!view_.CommitEdit()) return;
    // These deletes run one by one without a transaction, so a failure leaves the rows already
    // handled deleted. Rows with children never get here.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (!cData->SetBookmark(*it)) continue; // gone already
        if (cData->Delete() != 0) {
            ShowErrBox(cData->LastError());
            return;
        }
    }
}

void DescLibrary::DeleteWithChildren(const QList<qint32>& rows, const QList<qint32>& children,
                                     const QString& question) {
    // Fills the %1 of the caller's question, as in "This heading has 3 items under it".
    const QString count =
        children.size() == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(children.size());
    if (!Yes(question.arg(count))) return;
    if (!view_.CommitEdit()) return;
    // All or nothing: a heading never goes without the rows that only it leads to.
    jet::Transaction tx(conLib);
    int rc = tx.BeginResult();
    // One statement takes the headings and their children together; the commit follows only if it
    // succeeded.
    if (rc == 0)
        rc = conLib->Execute("DELETE FROM tblMainData WHERE ItemID IN (" + IdList(rows + children) + ")");
    if (rc == 0) rc = tx.Commit();
    if (rc != 0) {
        ShowErrBox(conLib->LastError());
        return;
    }
    cData->Requery();
    view_.ShowRows(cData);
}

void DescLibrary::DeleteSelected(const QList<jet::Recordset::Bookmark>& selected) {
    if (selected.size() < 2)
        DeleteItem();
    else
        DeleteMultipleRows(selected);
}

bool DescLibrary::EditItemLib() {
    return SettingNumber(settings::keys::EditItemLib) != 0;
}

void DescLibrary::DeleteKey(const QList<jet::Recordset::Bookmark>& selected) {
    if (!EditItemLib() || selected.isEmpty()) return;
    DeleteSelected(selected);
}

// ---- A bill item copied in ----

bool DescLibrary::LibraryHas(const QString& field, const QVariant& value, const QVariant& level) {
    // The field name is joined into the statement, so callers must pass a fixed column name; the
    // value and the level are bound. A Null level searches every level, and a failed query answers
    // false.
    QString sql = "SELECT ItemID FROM tblMainData WHERE [" + field + "] = ?";
    QVariantList params{value};
    if (!level.isNull()) {
        sql += QLatin1String(" AND [Level] = ?");
        params << level;
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    return rs->Open(sql, params, conLib, true) == 0 && rs->RecordCount() > 0;
}

// CopyItemRecord fills a row of cData from the bill's current row, and Update stores it. On
// failure the text is saved before the pending row is cancelled.
int DescLibrary::AddFromBill(const jet::RecordsetPtr& bill) {
    int rc = CopyItemRecord(bill, cData, QStringLiteral("Lib"));
    if (rc == 0) rc = cData->Update();
    if (rc != 0) {
        LastErrorText = cData->LastError().description;
        cData->CancelUpdate();
    }
    return rc;
}

// Climbs the bill from the current row towards its level 0 heading, adding what the library lacks.
// Take rows of level 0, 1, 2 and 2, none in the library, standing on the last: it is added and
// level 1 is wanted next, the other level 2 row is passed over, the level 1 heading is added, and
// the level 0 heading is left to the step after the loop.
void DescLibrary::CopyItemsFromBill(const jet::RecordsetPtr& bill) {
    if (!OnRow(bill) || !cData || !cData->IsOpen()) return;
    if (!Yes("About to copy " + Text(bill->Value(kCode)) + " " +
             Text(bill->Value(QStringLiteral("Description")))))
        return;
    if (!view_.CommitEdit()) return;
    // The item and its headings are added in one transaction, which is committed only when every
    // step succeeded.
    jet::Transaction tx(conLib);
    int rc = tx.BeginResult();
    // Each row of the chain is looked for in the whole library (the list shown holds one level only, so
    // a second copy would add the chain again).
    int wanted = bill->Value(QStringLiteral("Level")).toInt();
    while (rc == 0) {
        const int level = bill->Value(QStringLiteral("Level")).toInt();
        const QVariant description = bill->Value(QStringLiteral("Description"));
        if (level == wanted && !LibraryHas(QStringLiteral("Description"), description, level)) {
            if ((rc = AddFromBill(bill)) != 0) break;
            --wanted;
        }
        if (level <= 0) break;
        bill->MovePrevious();
        if (bill->Bof()) {
            // Puts the bill back on a real row, because the check after the loop reads its code.
            bill->MoveFirst();
            break;
        }
        if (bill->Value(QStringLiteral("Level")).toInt() == 0) break;
    }
    // The heading reached is matched by code at any level, not by description. An item that was
    // itself at level 0 and has just been added is found here, so it is not added twice.
    if (rc == 0 && !LibraryHas(kCode, bill->Value(kCode), QVariant())) rc = AddFromBill(bill);
    if (rc == 0) rc = tx.Commit();
    if (rc != 0) ShowErrBox(rc, LastErrorText.isEmpty() ? conLib->LastError().description : LastErrorText);
}

void DescLibrary::DropFrom(const QString& source, const jet::RecordsetPtr& bill) {
    if (!EditItemLib() || source != QLatin1String("grdBill") || !bill) return;
    CopyItemsFromBill(bill);
    // The copied rows may belong to several levels, so the list is read again. This also runs
    // after a No.
    if (cData && cData->IsOpen()) cData->Requery();
    view_.ShowRows(cData);
}

// ---- Grid edits ----

bool DescLibrary::UnitsCleared() {
    if (!OnRow(cData)) return true;
    if (!Yes(QStringLiteral("Are you sure you want to delete calcs and rates for this item?"))) return false;
    // BillID in tblRates holds the library item's ItemID, the same number BuildLibraryRate passes
    // as lngBillId.
    if (conLib->Execute(QStringLiteral("DELETE * from tblRates WHERE BillID = ?"),
                        {cData->Value(QStringLiteral("ItemID"))}) != 0) {
        ShowErrBox(conLib->LastError());
        return false;
    }
    if (const int rc = view_.ClearRateAndUnits(cData); rc != 0) ShowErrBox(rc, LastErrorText);
    return true;
}

// Writes nothing: the result tells the caller whether to keep the typed text. Blank is accepted
// first, then a number within the money limit; a number beyond it and text that is no number get
// different messages, and both name the stored rate that remains.
bool DescLibrary::RateTyped(const QVariant& typed) const {
    // A rate the bill could not read would price the items copied from the library at nothing.
    if (vb::Trim(Text(typed)).isEmpty()) return true;
    const QString code = OnRow(cData) ? Text(cData->Value(kCode)).trimmed() : QString();
    double rate = 0;
    if (TypedNumber(typed, &rate)) {
        // A rate no bill can total would come back with every item copied from the library.
        if (itemamount::FitsMoney(rate)) return true;
        const QString kept = OnRow(cData) ? Text(cData->Value(QStringLiteral("Rate"))).trimmed() : QString();
        ui::MsgBox("The Rate typed for " + (code.isEmpty() ? QStringLiteral("the item") : "item " + code) +
                       " was not kept: the item would come to more money than a bill can hold (" +
                       itemamount::MoneyLimitText() + "). " +
                       (kept.isEmpty() ? QStringLiteral("It keeps none.") : "It keeps " + kept + "."),
                   ui::vbCritical);
        return false;
    }
    ui::MsgBox(InvalidValueText(code.isEmpty() ? QStringLiteral("the Rate") : "the Rate of " + code,
                                Text(typed),
                                OnRow(cData) ? Text(cData->Value(QStringLiteral("Rate"))) : QString()),
               ui::vbCritical);
    return false;
}

// LastRowCode comes from the row last entered in another column. After standing on A10, entering
// Use on A20 asks "Use A10"; Yes stores A10 there, and going down from A20 then lists the rows
// under A10.
void DescLibrary::UseEntered() {
    if (!OnRow(cData)) return;
    if (!Yes(QStringLiteral("Use ") + LastRowCode)) return; // the stored value stays
    if (const int rc = view_.WriteUse(cData, LastRowCode); rc != 0) ShowErrBox(rc, LastErrorText);
}

void DescLibrary::OtherColumnEntered() {
    if (OnRow(cData)) LastRowCode = Text(cData->Value(kCode));
}

// ---- Rates and tables ----

void DescLibrary::BuildLibraryRate() {
    if (!OnRow(cData)) return;
    // Committed before Units is read, so that units just typed count in the check below.
    if (!view_.CommitEdit()) return;
    const QString units = Text(cData->Value(QStringLiteral("Units")));
    if (vb::Trim(units).isEmpty()) {
        ui::MsgBox(QStringLiteral("Invalid Units"), ui::vbExclamation, kTitle);
        return;
    }
    BuildRateItem item;
    item.conData = conLib;
    item.ID = ID;
    item.strRateType = QStringLiteral("library");
    item.strItemDesc = Text(cData->Value(QStringLiteral("Description")));
    item.strItemUnits = units;
    // The rate lines are tied to the item by its ItemID, so the row must already be stored in the
    // library.
    item.lngBillId = cData->Value(QStringLiteral("ItemID")).toInt();
    if (!view_.BuildRate(item))
        ui::MsgBox(QStringLiteral("No Resource library selected"), ui::vbInformation, kTitle);
}

void DescLibrary::ClearRates() {
    if (!Yes(QStringLiteral("You are about to delete rates and resources from your description library. "
                            "Continue?"),
             ui::vbInformation))
        return;
    if (const int rc = ClearLibraryRates(conLib); rc != 0) ShowErrBox(rc, LastErrorText);
}

void DescLibrary::UpgradeLibrary() {
    UpgradeLibraryTables(conLib);
}

// ---- The toolbar and menu ----

bool DescLibrary::RunTool(const QString& key, const QList<jet::Recordset::Bookmark>& selected) {
    // The result only says whether the key is known here; a command that was declined or failed
    // still returns true.
    if (key == QLatin1String("tbuildrate")) {
        BuildLibraryRate();
    } else if (key == QLatin1String("tCopy")) {
        // "Copy" copies nothing.
    } else if (key == QLatin1String("tClearRates")) {
        ClearRates();
    } else if (key == QLatin1String("tDelete")) {
        DeleteSelected(selected);
    } else if (key == QLatin1String("tNew")) {
        if (const int rc = NewItem(); rc != 0 && rc != kCodeInUse) ShowErrBox(rc, LastErrorText);
    } else if (key == QLatin1String("tTop")) {
        TopLevel();
    } else if (key == QLatin1String("tUpgrade")) {
        UpgradeLibrary();
        ui::MsgBox(QStringLiteral("Library upgraded to current revision"), ui::vbInformation, kTitle);
    } else if (key == QLatin1String("tUpLevel")) {
        DecrementGridLayer();
    } else if (key == QLatin1String("tViewAll")) {
        ViewAll();
    } else if (key == QLatin1String("tDownLevel")) {
        // IncrementGridLayer does not settle the pending edit, so it is done here; TopLevel and
        // DecrementGridLayer do it themselves.
        if (view_.CommitEdit()) IncrementGridLayer();
    } else {
        return false;
    }
    return true;
}
