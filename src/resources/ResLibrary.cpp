/*
 * Runs the price book library window over one Jet connection: it opens the library, fills the
 * category and detail lists, and adds and deletes their rows. Lists 0 to 3 walk the resources
 * (Cat1, Cat2, Cat3, details) and lists 4 to 7 the composites in the same way. Each level is
 * queried by the current rows of the levels above it, so a move or change high up reloads
 * downwards through RefreshList and the Update methods. SetupResLibrary must run first, since the
 * rest relies on its connection and recorded open result. Adds and deletes go through RunAll as
 * one transaction, after which the affected recordsets are reread.
 */
#include "resources/ResLibrary.h"

#include "calc/ResourceUtils.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/OpenCheck.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "resources/ResourcesShared.h"

#include <QDate>

namespace {

const QString kNewCat = QStringLiteral("<New Cat>");
const QString kNewDescription = QStringLiteral("<Description>");
// The recordset's row position (1-based; 0 without a current row).
int Position(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() ? rs->AbsolutePosition() : 0;
}

// Puts a reread recordset back on a remembered row number. The number is clamped to the rows left:
// position 4 with three rows remaining gives row 3. A position of 0, meaning there was no current
// row, leaves the recordset where it is.
void Restore(const jet::RecordsetPtr& rs, int position) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0 || position <= 0) return;
    rs->SetAbsolutePosition(std::min(position, rs->RecordCount()));
}

void Requery(const jet::RecordsetPtr& rs) {
    if (rs && rs->IsOpen()) rs->Requery();
}

// The icon is added to the Yes/No button flag, so a caller passes an icon value alone. Any answer
// other than Yes counts as a refusal.
bool Ask(const QString& prompt, int icon = ui::vbQuestion) {
    return ui::MsgBox(prompt, ui::vbYesNo + icon) == ui::vbYes;
}

} // namespace

// Each entry holds a heading, the column name in the query result and a number format, where an
// empty format means none is given. The column names must match those returned by the SELECT * on
// tblResources.
QList<ResLibraryColumn> ResourceListColumns() {
    return {{"Description", "Description", ""},
            {"Supply Cost", "SupplyCost", "#.00"},
            {"Units", "Units", ""},
            {"Supply Quantity", "SupplyQuant", "#.00"},
            {"Waste (%)", "Waste", ""},
            {"Supplier", "Supplier", ""},
            {"CostCode", "CostCode", ""},
            {"Date", "Date", ""}};
}

// Composite costs carry three decimals here, while the resource lists use two.
QList<ResLibraryColumn> CompositeListColumns() {
    return {{"Description", "Description", ""},
            {"Supply Cost", "SupplyCost", "#.000"},
            {"Units", "Units", ""},
            {"CostCode", "CostCode", ""}};
}

QList<ResLibraryColumn> PickerColumns() {
    return {{"Description", "Description", ""},
            {"Supply Cost", "SupplyCost", "#.00"},
            {"Units", "Units", ""},
            {"Supply Quantity", "SupplyQuant", "#.00"},
            {"Waste (%)", "Waste", ""},
            {"CostCode", "CostCode", ""}};
}

// Maps a list number to the member recordset behind it. The result is a reference, so OpenList can
// replace the recordset itself. An unknown number gets a shared null pointer, reset on each such
// call so that nothing stored in it earlier comes back.
jet::RecordsetPtr& ResLibrary::List(int list) {
    static jet::RecordsetPtr none;
    switch (list) {
    case 0:
        return rsResCat1;
    case 1:
        return rsResCat2;
    case 2:
        return rsResCat3;
    case 3:
        return rsResDetails;
    case 4:
        return rsCompCat1;
    case 5:
        return rsCompCat2;
    case 6:
        return rsCompCat3;
    case 7:
        return rsCompDetails;
    default:
        none.reset();
        return none;
    }
}

// Returns nothing when there is no current row, which is different from a row whose text is empty.
// Callers use the first to detect an empty list, and most of the Update methods also stop on the
// second.
std::optional<QString> ResLibrary::Current(const jet::RecordsetPtr& rs, const QString& column) const {
    if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) return std::nullopt;
    return rs->Value(column).toString();
}

// ---------------------------------------------------------------- loading

void ResLibrary::SetupResLibrary() {
    // The order matters: the file is compacted before the connection is opened on it, and the
    // category lists are filled before the whole-table recordsets are opened.
    if (StartupWindows* windows = Service<StartupWindows>::Get()) windows->UnloadProjectManager();
    // Close leaves this flag set, and RowChanged ignores every move while it is, so a reopened
    // window has to clear it.
    blnClosing = false;
    if (const jet::Error refused = CompactDocument(strLibName, FileKind::PriceBook); IsRefusedFile(refused)) {
        // Not a sound price book: left as it was and not opened; the words say what the file is.
        openResult_ = refused.number;
        openError_ = refused;
        LibraryOpen();
        if (CloseWindow) CloseWindow();
        return;
    }
    openResult_ = OpenConnection(ResLibraryConnection, strLibName, QString());
    openError_ = ResLibraryConnection->LastError();
    LastDbResult = openResult_;
    // False means the library did not open or has no tblResources; the user has been told by then,
    // and nothing below could be read. A failed Cat1 query still returns true, so the composites
    // load regardless.
    if (!UpdateCat1()) return;
    // This fills Cat1 only and stands on its first row; the next call reads Cat2 from that row and
    // carries on down to the details.
    UpdateCompCat1();
    UpdateCompCat2();
    const std::pair<jet::RecordsetPtr*, QString> whole[] = {{&rsResources, "SELECT * FROM tblResources"},
                                                            {&rsComposites, "SELECT * FROM tblComposites"},
                                                            {&rsCompBuild, "SELECT * FROM tblCompBuild"}};
    for (const auto& [rs, sql] : whole) {
        LastDbResult = OpenRecordset(*rs, ResLibraryConnection, sql, false);
        if (LastDbResult != 0)
            ReportError(LastDbResult, LastErrorText, QStringLiteral("form load "),
                        QStringLiteral("res library"), QStringLiteral("Setting all rates or composites"), 0);
    }
    // The composite cascade above may already have selected a composite, but that was before
    // rsComposites and rsCompBuild were opened here, so the selection is made again.
    SelectComposite();
}

// Answers from the recorded result of the last opening and does not test the connection. Each call
// after a failed opening shows the message again, except that an empty library name returns false
// silently.
bool ResLibrary::LibraryOpen() {
    if (strLibName.isEmpty()) return false;
    // This opening's own result: a failure elsewhere since must not call a good library missing.
    if (openResult_ == 0) return true;
    // A file refused for what it is is said as every refused open is; a library missing or in use, in the
    // price book's words.
    if (IsRefusedFile(openError_))
        SayRefusedOpen(openError_, QString());
    else
        ui::MsgBox(PriceBookNotOpenedText(strLibName, openError_), ui::vbCritical);
    return false;
}

void ResLibrary::ReportLoadFailure(const QString& procedure) {
    ReportError(LastDbResult, LastErrorText, procedure, kResLibraryModule, QString(), 0);
}

// Replaces the list's recordset with a fresh one on the given query. Opened is raised on success
// and on failure alike, so a listener must be ready for a list whose recordset is null. On failure
// the error is reported here, and callers need only stop their cascade.
bool ResLibrary::OpenList(int list, const QString& procedure, const QString& sql,
                          const QVariantList& params) {
    // This is a reference to the member, so the assignments below change what every other method
    // sees for this list.
    jet::RecordsetPtr& rs = List(list);
    rs = jet::Recordset::Create();
    LastDbResult = rs->Open(sql, params, ResLibraryConnection, false);
    if (LastDbResult != 0) {
        LastErrorText = rs->LastError().description;
        ReportLoadFailure(procedure);
        rs.reset();
        if (Opened) Opened(list);
        return false;
    }
    // A list read anew starts on its first row, which it has seen.
    if (list >= 4 && list <= 6) intLastRow[list - 1] = rs->RecordCount() > 0 ? qint32(rs->GetBookmark()) : -1;
    if (Opened) Opened(list);
    return true;
}

bool ResLibrary::UpdateCat1() {
    if (!LibraryOpen()) return false;
    if (!TableExists(QStringLiteral("tblResources"), ResLibraryConnection)) {
        ui::MsgBox(InvalidResourceFileText(), ui::vbExclamation);
        if (CloseWindow) CloseWindow();
        return false;
    }
    if (!OpenList(0, QStringLiteral("UpdateCat1"),
                  QStringLiteral("SELECT DISTINCT Cat1 FROM tblResources ORDER BY Cat1"), {}))
        return true; // reported; the other lists still load
    // Filling the combo also chooses its first entry, which runs ComboClick and RefreshList and so
    // loads Cat2, Cat3 and the details beneath it.
    SetupCombo(rsResCat1, QStringLiteral("Cat1"), 0);
    return true;
}

// Reads the Cat2 values under the current Cat1 row. With no row, or an empty Cat1, it returns
// before opening anything, so the lists below keep what they had; the other Update methods of the
// lower levels stop in the same way.
void ResLibrary::UpdateResCat2() {
    const auto cat1 = Current(rsResCat1, "Cat1");
    if (!cat1 || cat1->isEmpty()) return;
    if (!OpenList(1, QStringLiteral("UpdateResCat2"),
                  QStringLiteral("SELECT DISTINCT Cat2 FROM tblResources WHERE Cat1 = ?  ORDER BY Cat2"),
                  {*cat1}))
        return;
    SetupCombo(rsResCat2, QStringLiteral("Cat2"), 1);
    UpdateResCat3();
}

void ResLibrary::UpdateResCat3() {
    const auto cat1 = Current(rsResCat1, "Cat1");
    const auto cat2 = Current(rsResCat2, "Cat2");
    if (!cat1 || !cat2 || cat2->isEmpty()) return;
    if (!OpenList(2, QStringLiteral("UpdateResCat3"),
                  QStringLiteral(
                      "SELECT DISTINCT Cat3 FROM tblResources WHERE Cat1 = ? AND Cat2 = ? ORDER BY Cat3"),
                  {*cat1, *cat2}))
        return;
    SetupCombo(rsResCat3, QStringLiteral("Cat3"), 2);
    UpdateResDetails();
}

// The bottom of the resource cascade. All three categories take part in the filter because the
// same Cat3 text may occur under different parents.
void ResLibrary::UpdateResDetails() {
    const auto cat1 = Current(rsResCat1, "Cat1");
    const auto cat2 = Current(rsResCat2, "Cat2");
    const auto cat3 = Current(rsResCat3, "Cat3");
    if (!cat1 || !cat2 || !cat3 || cat3->isEmpty()) return;
    OpenList(3, QStringLiteral("UpdateResDetails"),
             QStringLiteral(
                 "SELECT * FROM tblResources WHERE Cat1 = ? AND Cat2 = ? AND Cat3 = ? ORDER BY Description"),
             {*cat1, *cat2, *cat3});
}

void ResLibrary::UpdateCompCat1() {
    if (!LibraryOpen()) return;
    if (!OpenList(4, QStringLiteral("UpdateCompCat1"),
                  QStringLiteral("SELECT DISTINCT Cat1 FROM tblComposites ORDER BY Cat1"), {}))
        return;
    if (rsCompCat1->RecordCount() > 0) rsCompCat1->MoveFirst();
}

void ResLibrary::UpdateCompCat2() {
    const auto cat1 = Current(rsCompCat1, "Cat1");
    if (!cat1 || cat1->isEmpty()) return;
    if (!OpenList(5, QStringLiteral("UpdateCompCat2"),
                  QStringLiteral("SELECT DISTINCT Cat2 FROM tblComposites WHERE Cat1 = ?  ORDER BY Cat2"),
                  {*cat1}))
        return;
    UpdateCompCat3();
}

void ResLibrary::UpdateCompCat3() {
    const auto cat1 = Current(rsCompCat1, "Cat1");
    const auto cat2 = Current(rsCompCat2, "Cat2");
    if (!cat1 || !cat2 || cat2->isEmpty()) return;
    if (!OpenList(6, QStringLiteral("UpdateCompCat3"),
                  QStringLiteral(
                      "SELECT DISTINCT Cat3 FROM tblcomposites WHERE Cat1 = ? AND Cat2 = ? ORDER BY Cat3"),
                  {*cat1, *cat2}))
        return;
    UpdateCompDetails();
}

// The bottom of the composite cascade, which also brings rsComposites up to date and settles which
// composite is selected.
void ResLibrary::UpdateCompDetails() {
    const auto cat1 = Current(rsCompCat1, "Cat1");
    const auto cat2 = Current(rsCompCat2, "Cat2");
    const auto cat3 = Current(rsCompCat3, "Cat3");
    if (!cat1 || !cat2 || !cat3 || cat3->isEmpty()) return;
    if (!OpenList(7, QStringLiteral("UpdateCompDetails"),
                  QStringLiteral("SELECT * FROM tblcomposites WHERE Cat1 = ? AND Cat2 = ? AND Cat3 = ? "
                                 "ORDER BY CostCode, Description"),
                  {*cat1, *cat2, *cat3}))
        return;
    // Done before SelectComposite so that the selection works with reread rows. During the first
    // load rsComposites is not open yet, and Requery then does nothing.
    Requery(rsComposites);
    if (Current(rsCompDetails, "ResID"))
        SelectComposite();
    else
        lngCompositeID = 0;
}

// Reloads what lies below a level. The index equals the list number for resources but is one less
// for composites: list 1 is index 1, while list 4 is index 3, which reloads Cat2 and downwards.
// Passing a composite list number unchanged would start one level too low.
void ResLibrary::RefreshList(int index) {
    switch (index) {
    case 0:
        UpdateResCat2();
        break;
    case 1:
        UpdateResCat3();
        break;
    case 2:
        UpdateResDetails();
        break;
    case 3:
        UpdateCompCat2();
        break;
    case 4:
        UpdateCompCat3();
        break;
    case 5:
        UpdateCompDetails();
        break;
    default:
        break;
    }
    ui::DoEvents();
}

// ---------------------------------------------------------------- the pickers

void ResLibrary::SetupCombo(const jet::RecordsetPtr& rs, const QString& column, int combo) {
    // Expects the recordset on its first row, as it is after opening, because the loop reads from
    // the current row to the end. The chosen index is cleared first, so listeners never see an old
    // index against the new items.
    QStringList& items = comboItems[combo];
    items.clear();
    comboIndex[combo] = -1;
    if (rs && rs->IsOpen()) {
        for (; !rs->Eof(); rs->MoveNext())
            items << rs->Value(column).toString();
    }
    if (ComboFilled) ComboFilled(combo);
    // An empty list has no entry to choose and no first row to move to.
    if (items.isEmpty()) return;
    // The loop above left the recordset past its last row; choosing entry 0 moves it back to a
    // real row and loads the levels below.
    ChooseComboEntry(combo, 0);
    rs->MoveFirst();
    if (Opened) Opened(combo);
}

// The index is checked against the current items, so -1, the value for no choice, does nothing. A
// valid choice is stored and announced before ComboClick starts reloading the lower lists.
void ResLibrary::ChooseComboEntry(int combo, int index) {
    if (combo < 0 || combo >= kCombos || index < 0 || index >= comboItems[combo].size()) return;
    comboIndex[combo] = index;
    if (ComboFilled) ComboFilled(combo);
    ComboClick(combo, comboItems[combo][index]);
}

// Moves the combo's recordset to the row with this text and reloads below it. The move has to come
// first, because the Update methods take their filter values from the recordset's current row and
// not from the combo.
void ResLibrary::ComboClick(int combo, const QString& text) {
    if (combo < 0 || combo >= kCombos) return;
    const jet::RecordsetPtr& rs = List(combo);
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    rs->MoveFirst();
    rs->FindValue(CatColumn(combo), text);
    if (Opened) Opened(combo);
    RefreshList(combo);
}

// Looks for the placeholder name in the whole recordset, and tells the user when it is there.
// Callers pass the whole-table recordsets, so a placeholder under any parent counts: a new Cat1
// row also has placeholders in Cat2 and Cat3, and so blocks a new Cat2 elsewhere until it is
// renamed. The search moves the recordset's current row.
bool ResLibrary::NewCatExists(const jet::RecordsetPtr& rs, const QString& column) {
    if (!rs || !rs->IsOpen() || rs->Requery() != 0 || rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    if (!rs->FindValue(column, kNewCat)) return false;
    ui::MsgBox(QStringLiteral("New cat already exists"), ui::vbExclamation);
    return true;
}

void ResLibrary::RowChanged(int list) {
    // Closing can still let events through, and a reload then would query recordsets that are
    // being shut.
    if (blnClosing) return;
    switch (list) {
    case 0:
        UpdateResCat2();
        break;
    case 1:
        UpdateResCat3();
        break;
    case 2:
        UpdateResDetails();
        break;
    case 4:
    case 5:
    case 6: {
        // A move that lands on the row last seen reloads nothing.
        const jet::RecordsetPtr& rs = List(list);
        if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) return;
        const qint32 bookmark = qint32(rs->GetBookmark());
        if (bookmark == intLastRow[list - 1]) return;
        // For list 4 this is index 3, which reopens list 5 and, through the cascade, the lists
        // beneath it. Each of those records its own first row in OpenList, so only this list's
        // bookmark is left to store.
        RefreshList(list - 1);
        intLastRow[list - 1] = bookmark;
        break;
    }
    case 7:
        SelectComposite();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- tabs and closing

void ResLibrary::TabSwitched(int left, int entered) {
    if (entered == kBuildTab) {
        UpdateCompBuild();
        // Choosing the same Cat1 entry again rereads everything under it, so Cat2 and Cat3 start
        // on their first entries.
        if (comboIndex[0] >= 0) ChooseComboEntry(0, comboIndex[0]);
        return;
    }
    if (entered != kCompositeTab) return;
    // The cost is stored before the details are reread, so that the list shows what was written.
    // Without a selected composite there is nothing to store it for.
    if (left == kBuildTab && lngCompositeID != 0) {
        StoreBuildCost();
        UpdateCompDetails();
    }
    RefreshList(3);
}

void ResLibrary::Close() {
    // Set before events are processed, so that row moves arriving during the shutdown reload
    // nothing.
    blnClosing = true;
    ui::DoEvents();
    for (jet::RecordsetPtr* rs :
         {&rsResCat1, &rsResCat2, &rsResCat3, &rsResDetails, &rsResources, &rsCompCat1, &rsCompCat2,
          &rsCompCat3, &rsCompDetails, &rsComposites, &rsCompBuild}) {
        // The recordsets are closed before their connection. Their pointers stay set, which is why
        // the helpers test IsOpen as well as null.
        if (*rs) (*rs)->Close();
    }
    if (ResLibraryConnection) ResLibraryConnection->Close();
    ui::DoEvents();
    ResLibraryConnection.reset();
    blnActivated = false;
}

// ---------------------------------------------------------------- adding

bool ResLibrary::RunAll(const QStringList& sql, const QList<QVariantList>& params) {
    if (!ResLibraryConnection) return false;
    jet::Transaction trans(ResLibraryConnection);
    int rc = trans.BeginResult();
    for (int i = 0; rc == 0 && i < sql.size(); ++i)
        rc = ResLibraryConnection->Execute(sql[i], params.value(i));
    if (rc == 0) rc = trans.Commit();
    if (rc == 0) return true;
    // The error text is copied before the rollback, which may itself change the connection's last
    // error.
    const jet::Error error{rc, ResLibraryConnection->LastError().description};
    trans.Rollback();
    LastDbResult = rc;
    SayFailure(error);
    return false;
}

void ResLibrary::SayFailure(const jet::Error& error) const {
    // Every change is written whole or not at all, so a refused one (another program holds the library, a
    // full disk, a read-only file, a rule of the file's own) leaves the library as it was: said in words.
    ui::MsgBox(ChangeNotSavedText(QStringLiteral("the change"), "the library " + strLibName, error, false) +
                   QStringLiteral("\nThe library keeps what it had."),
               ui::vbExclamation, QStringLiteral("Dunvary"));
}

// Adds one resource under the categories chosen above the given list and fills the remaining
// levels with the placeholder. For list 1 with Cat1 "Timber" the row gets Timber, <New Cat>, <New
// Cat>; for list 3 all three levels come from the current rows.
bool ResLibrary::AddResourceRow(int list) {
    QStringList cats;
    for (int level = 0; level < list; ++level) {
        const auto cat = Current(List(level), CatColumn(level));
        if (!cat) return false; // no category chosen above: nothing to add under
        cats << *cat;
    }
    while (cats.size() < 3)
        cats << kNewCat;
    if (list < 3)
        return RunAll(
            {QStringLiteral("INSERT INTO tblResources (Cat1,Cat2,Cat3,Description,Units,supplyquant,"
                            "supplycost,waste) VALUES (?,?,?,?,'#',1,1,0)")},
            {{cats[0], cats[1], cats[2], kNewDescription}});
    const auto units = Current(rsResDetails, "Units");
    // A new detail row takes its units from the current one; with no current row the value stays
    // null.
    QVariant unitsValue;
    if (units) unitsValue = rsResDetails->Value("Units");
    return RunAll({QStringLiteral("INSERT INTO tblResources (Cat1,Cat2,Cat3,Description,Units,SupplyQuant,"
                                  "SupplyCost,Waste,Adjust,Profits,[Date]) VALUES (?,?,?,?,?,1,1,0,0,0,?)")},
                  {{cats[0], cats[1], cats[2], kNewDescription, unitsValue, QDate::currentDate()}});
}

bool ResLibrary::AddCompositeRow(int list) {
    QStringList cats;
    // Composite lists start at 4, so list 6 gives two levels, read from lists 4 and 5, and one
    // placeholder for Cat3.
    for (int level = 0; level < list - 4; ++level) {
        const auto cat = Current(List(level + 4), CatColumn(level));
        if (!cat) return false;
        cats << *cat;
    }
    while (cats.size() < 3)
        cats << kNewCat;
    const bool ok =
        RunAll({QStringLiteral("INSERT INTO tblComposites (Cat1,Cat2,Cat3,Description,Units,SupplyCost) "
                               "VALUES (?,?,?,?,'#',0)")},
               {{cats[0], cats[1], cats[2], kNewDescription}});
    if (ok) Requery(rsComposites);
    return ok;
}

// Adds a row at the given level, then rereads and focuses the list that shows it. Because the
// category lists are DISTINCT queries, a new category exists only through the row inserted for it.
void ResLibrary::AddCat(int list) {
    auto focus = [this](int l) {
        if (Focus) Focus(l);
    };
    switch (list) {
    case 0:
        // The duplicate check comes first and ends the add before anything is written.
        if (NewCatExists(rsResources, "Cat1") || !AddResourceRow(0)) return;
        Requery(rsCompBuild);
        Requery(rsResources);
        UpdateCat1();
        focus(0);
        break;
    case 1:
    case 2: {
        const auto parent = Current(List(list - 1), CatColumn(list - 1));
        if (!parent) return;
        // A parent still bearing the placeholder name has to be renamed before anything is added
        // under it.
        if (*parent == kNewCat) {
            ui::MsgBox(list == 1 ? QStringLiteral("Invalid Cat1 selected")
                                 : QStringLiteral("Invalid Cat2 selected"),
                       ui::vbInformation);
            return;
        }
        if (list == 1 && NewCatExists(rsResources, "Cat2")) return;
        if (!AddResourceRow(list)) return;
        Requery(rsResources);
        Requery(List(list));
        // The new entry becomes the chosen one and the lists below are read for it: a rename straight after
        // the add takes its path from them, and the lists of the entry chosen before would match no row.
        if (const jet::RecordsetPtr& added = List(list);
            added && added->IsOpen() && added->RecordCount() > 0) {
            added->MoveFirst();
            if (!added->FindValue(CatColumn(list), kNewCat)) added->MoveFirst();
        }
        if (Opened) Opened(list);
        RefreshList(list);
        focus(list);
        break;
    }
    case 3:
        if (!AddResourceRow(3)) return;
        Requery(rsResources);
        UpdateResDetails();
        focus(3);
        break;
    case 4:
        if (NewCatExists(rsComposites, "Cat1") || !AddCompositeRow(4)) return;
        Requery(rsCompCat1);
        if (Opened) Opened(4);
        // The lists below follow the Cat1 row the requery stands on: in a library without composites they
        // would otherwise stay empty, and pressing the one row, already current, reloads nothing.
        if (rsCompCat1 && rsCompCat1->IsOpen() && !rsCompCat1->Bof() && !rsCompCat1->Eof()) {
            intLastRow[3] = qint32(rsCompCat1->GetBookmark());
            RefreshList(3);
        }
        focus(4);
        break;
    case 5: {
        if (!Current(rsCompCat1, "Cat1") || NewCatExists(rsComposites, "Cat2")) return;
        // A row added under an existing Cat1 brings no new Cat1 value, so the remembered row
        // number finds the same category after the requery.
        const int row = Position(rsCompCat1);
        if (!AddCompositeRow(5)) return;
        Requery(rsCompCat1);
        Restore(rsCompCat1, row);
        if (Opened) Opened(4);
        RefreshList(4);
        focus(5);
        // This reopens the Cat2 list itself and so brings in the new entry; the earlier
        // RefreshList(4) only rereads the levels below Cat2.
        RefreshList(3);
        break;
    }
    case 6: {
        if (!Current(rsCompCat2, "Cat2") || NewCatExists(rsComposites, "Cat3")) return;
        const int row1 = Position(rsCompCat1), row2 = Position(rsCompCat2);
        if (!AddCompositeRow(6)) return;
        Requery(rsCompCat1);
        Restore(rsCompCat1, row1);
        if (Opened) Opened(4);
        // Reopening Cat2 puts it on its first row, so its remembered row can only be restored
        // after this call. Cat3 is then read once more for the restored row, which is where the
        // new entry appears.
        RefreshList(3);
        Restore(rsCompCat2, row2);
        if (Opened) Opened(5);
        RefreshList(4);
        focus(6);
        break;
    }
    case 7:
        if (!AddCompositeRow(7)) return;
        UpdateCompDetails();
        focus(7);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- deleting

void ResLibrary::DeleteCat(int list) {
    const jet::RecordsetPtr& rs = List(list);
    // The last row of a list cannot be deleted; at least two must be present.
    if (!rs || !rs->IsOpen() || rs->RecordCount() < 2) return;
    if (list < 3)
        DeleteResourceCategory(list);
    else if (list == 3)
        DeleteResource();
    else if (list < 7)
        DeleteCompositeCategory(list);
    else
        DeleteComposite();
}

void ResLibrary::DeleteResourceCategory(int list) {
    QVariantList cats;
    // Collects one value per level down to and including the deleted one, to match the conditions
    // below: list 2 gives three values for Cat1, Cat2 and Cat3. A short path would widen the
    // delete, so a missing level cancels it.
    for (int level = 0; level <= list; ++level) {
        const auto cat = Current(List(level), CatColumn(level));
        if (!cat) return;
        cats << *cat;
    }
    if (!Ask("Are you sure you want to delete category " + cats.last().toString())) return;
    QString sql = QStringLiteral("DELETE FROM tblResources WHERE Cat1 = ?");
    if (list >= 1) sql += QStringLiteral(" AND Cat2 = ?");
    if (list >= 2) sql += QStringLiteral(" AND Cat3 = ?");
    if (!RunAll({sql}, {cats})) return;
    Requery(rsResources);
    // Cat1 has no level above it whose refresh would reread it, so it is requeried directly. A
    // deleted Cat2 or Cat3 is covered by refreshing from its parent.
    if (list == 0) {
        Requery(rsResCat1);
        if (Opened) Opened(0);
        UpdateResCat2();
    } else {
        RefreshList(list - 1);
    }
}

void ResLibrary::DeleteResource() {
    if (!Current(rsResDetails, "ResID")) return;
    const qint32 id = rsResDetails->Value("ResID").toInt();
    // A resource that a composite uses is kept, and the user is told why before any confirmation
    // is asked.
    if (UsedInComposite(id, ResLibraryConnection)) {
        ui::MsgBox(QStringLiteral("Unable to delete this resource. Used in composite"), ui::vbInformation);
        return;
    }
    if (!Ask("Are you sure you want to delete description " + rsResDetails->Value("Description").toString()))
        return;
    if (!RunAll({QStringLiteral("DELETE FROM tblResources WHERE ResID = ?")}, {{id}})) return;
    Requery(rsResources);
    UpdateResDetails();
}

void ResLibrary::DeleteCompositeCategory(int list) {
    const int levels = list - 3; // 1 to 3 category levels name the composites
    QVariantList cats;
    for (int level = 0; level < levels; ++level) {
        const auto cat = Current(List(level + 4), CatColumn(level));
        if (!cat) return;
        cats << *cat;
    }
    if (!Ask("Are you sure you want to delete category " + cats.last().toString())) return;
    // Taken before the delete, since the requeries lose the current rows. If row 2 of 4 goes,
    // position 2 is then the former row 3; if row 4 goes, Restore falls back to row 3.
    const int row1 = Position(rsCompCat1), row2 = Position(rsCompCat2);
    QString where = QStringLiteral(" WHERE Cat1 = ?");
    if (levels >= 2) where += QStringLiteral(" AND Cat2 = ?");
    if (levels >= 3) where += QStringLiteral(" AND Cat3 = ?");
    // Each composite's own lines and its uses inside other composites go with it, so no line is left
    // waiting for a later composite to take its number.
    const QString lines =
        QStringLiteral("DELETE FROM tblCompBuild WHERE DID IN (SELECT ResID FROM tblComposites%1) OR "
                       "(Composite = TRUE AND SID IN (SELECT ResID FROM tblComposites%1))")
            .arg(where);
    // The build lines go first, because their subqueries look up the ResID values in tblComposites
    // and would match nothing once the composites were gone. The condition appears twice in that
    // statement, so its values are passed twice: with two levels it takes four parameters and the
    // second statement two.
    if (!RunAll({lines, "DELETE FROM tblComposites" + where}, {cats + cats, cats})) return;
    Requery(rsComposites);
    Requery(rsCompBuild);
    Requery(rsCompCat1);
    Restore(rsCompCat1, row1);
    if (Opened) Opened(4);
    RefreshList(3);
    Restore(rsCompCat2, row2);
    if (Opened) Opened(5);
    RefreshList(4);
}

void ResLibrary::DeleteComposite() {
    if (!Current(rsCompDetails, "ResID")) return;
    const qint32 id = rsCompDetails->Value("ResID").toInt();
    if (!Ask("Are you sure you want to delete description " + rsCompDetails->Value("Description").toString()))
        return;
    // Finds the build lines in which this composite is itself a component. If there are any, a
    // second confirmation is needed, because those lines are deleted too and the parents lose that
    // component.
    auto parents = jet::Recordset::Create();
    if (parents->Open(QStringLiteral("SELECT * FROM tblCompBuild WHERE Composite = TRUE AND SID = ?"), {id},
                      ResLibraryConnection, true) == 0 &&
        parents->RecordCount() > 0 &&
        !Ask(QStringLiteral(
                 "WARNING!! - This composite has parents. Deleting it will affect other composites. Do "
                 "you want to proceed?"),
             ui::vbExclamation))
        return;
    // The id fills two places in the first statement: SID for uses inside other composites and DID
    // for this composite's own lines. A resource can share the number, so the SID match also
    // requires Composite = TRUE.
    if (!RunAll({QStringLiteral("DELETE FROM tblCompBuild WHERE (Composite = TRUE AND SID = ?) OR DID = ?"),
                 QStringLiteral("DELETE FROM tblComposites WHERE ResID = ?")},
                {{id, id}, {id}}))
        return;
    Requery(rsCompBuild);
    // This requeries rsComposites as well and selects a remaining composite, or clears the
    // selection when there is none.
    UpdateCompDetails();
}
