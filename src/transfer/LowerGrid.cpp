/*
 * Fills the lower grid from a description library, one level at a time, or from another project as
 * a whole, and copies its current row into the open bill. Both openers put their connection and
 * rows into the bill's BillData (conLower, RsLower), which the level moves and the add then read.
 * Going down a level stores the code chosen there, so that going up can query the same rows again.
 * For a library row BillCodes must hold the row's code before an add, and GetBillCode fills it. An
 * add runs through a duplicate check, one transaction and a re-sort of the bill.
 */
#include "transfer/LowerGrid.h"

#include "bill/BillItems.h"
#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "calc/mdlCodes.h"
#include "core/MainToolbar.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "transfer/TransferShared.h"

namespace {

// Too broad to mean a duplicate by itself: DuplicateRefusal also looks at the error text.
constexpr int kErrProvider = -2147467259;
// Reported when a Level read from a row would index outside the per-level code arrays.
constexpr int kErrSubscript = 9;
// Says that there are rows, not that the cursor stands on one; code that reads values from the
// lower grid's current row asks OnRow instead.
bool HasRows(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && rs->RecordCount() > 0;
}

// The classification values of new items that restrict the equal-item rule, with their clauses.
struct EqualClause {
    const char* clause;
    // A pointer, so each query reads the value as it is then and not as it was when the table was
    // built.
    const QString* value;
};
const EqualClause kEqualClauses[] = {{" AND Element = ?", &NewItemElement},
                                     {" AND Location = ?", &NewItemLocation},
                                     {" AND [Group] = ?", &NewItemGroup},
                                     {" AND Bill = ?", &NewItemBill},
                                     {" AND Plot = ?", &NewItemPlot}};

// Both tests must hold, because InsertEntry repeats the insert on true and any other failure has
// to end the add at once. The text match is case-sensitive.
bool DuplicateRefusal(int number, const QString& description) {
    return number == kErrProvider && description.contains(QLatin1String("duplicate values"));
}

} // namespace

// ---- Statements ----

QString PrefixPattern(const QString& code) {
    QString escaped = code;
    // The escape character goes first. Done last, it would double the "!" just put before "%" and
    // "_" and turn them back into wildcards. "A_1!" becomes "A_1!!", then "A!_1!!", and with the
    // closing wildcard "A!_1!!%".
    escaped.replace(QLatin1String("!"), QLatin1String("!!"));
    escaped.replace(QLatin1String("%"), QLatin1String("!%"));
    escaped.replace(QLatin1String("_"), QLatin1String("!_"));
    return escaped + QLatin1Char('%');
}

QString ChildrenSql(int level) {
    // The prefix alone would also match the entry itself and its deeper descendants; the level
    // test keeps one generation. The pattern is bound by the caller, while the level is an int and
    // can be written straight into the text.
    return QStringLiteral("select * from tblMainData where [Primary Code] like ? escape '!' and level = ") +
           QString::number(level) + QStringLiteral(" order by [Primary Code]");
}

QString LowerBillSql(const jet::ConnectionPtr& con) {
    QStringList keys = {QStringLiteral("Primary Code"), QStringLiteral("None"), QStringLiteral("None")};
    jet::RecordsetPtr options;
    // When the options cannot be read the defaults stand: Primary Code first, no second or third
    // key.
    if (OpenRecordset(options, con, QStringLiteral("SELECT * FROM tblOptions"), true) == 0) {
        keys[0] = Text(GetInfoValue(options, QStringLiteral("sort1"), QStringLiteral("Primary Code")));
        keys[1] = Text(GetInfoValue(options, QStringLiteral("sort2"), QStringLiteral("None")));
        keys[2] = Text(GetInfoValue(options, QStringLiteral("sort3"), QStringLiteral("None")));
    }
    // The keys come from the other file: only its own columns go into the statement.
    const QVector<jet::ColumnInfo> columns = con && con->IsOpen()
                                                 ? jet::Catalog(con).Columns(QStringLiteral("tblMainData"))
                                                 : QVector<jet::ColumnInfo>();
    QString sql = QStringLiteral("SELECT * from tblMainData");
    for (int i = 0; i < 3; ++i) {
        const QString& key = keys[i];
        // A column name cannot be bound as a parameter, so this check is what keeps arbitrary text
        // from the options out of the statement.
        if (key == QLatin1String("None") || !IsSortKey(columns, key)) continue;
        if (i == 0) {
            sql += " ORDER BY [" + key + "],";
            continue;
        }
        // Needed when the first key was skipped: the first key accepted later has to open the
        // ORDER BY itself.
        if (!sql.contains(QLatin1String("ORDER BY"))) sql += QLatin1String(" ORDER BY ");
        sql += " [" + key + "],";
    }
    if (!sql.contains(QLatin1String("ORDER BY"))) sql += QLatin1String(" ORDER BY ");
    // Each key leaves a trailing comma, which ItemID closes, and it also settles the order of rows
    // with equal keys. The defaults give "ORDER BY [Primary Code],[ItemID]"; with no usable key
    // the order is by ItemID alone.
    return sql + QLatin1String("[ItemID]");
}

QVariant LowerNetTotal(const QVariant& quantity, const QVariant& netRateVal) {
    double q = 0;
    double r = 0;
    // Null is tested before parsing, so a missing value gives an empty total and not 0. Quantity
    // 2.5 at net rate 4 gives 10.
    if (quantity.isNull() || netRateVal.isNull() || !vb::ParseStoredNumber(quantity.toString(), &q) ||
        !vb::ParseStoredNumber(netRateVal.toString(), &r))
        return QVariant();
    return q * r;
}

// ---- Sources ----

void LowerGrid::MarkSource(LowerSource source) {
    // TopLevel and DecrementGridLayer do nothing for a project, and the add picks its code and
    // rate columns by this value.
    source_ = source;
    // The lower grid's menu on the main toolbar ticks the source shown.
    toolbar::SetToolChecked(QStringLiteral("popLowerGrid"), QStringLiteral("lgLibrary"),
                            source == LowerSource::Library);
    toolbar::SetToolChecked(QStringLiteral("popLowerGrid"), QStringLiteral("lgBill"),
                            source == LowerSource::Project);
}

void LowerGrid::ApplyLibraryFonts() {
    view_.SetLibraryFont(Setting(settings::keys::LibFontName),
                         qRound(SettingNumber(settings::keys::LibFontSize)));
}

void LowerGrid::LowerGridLibrary() {
    const QString chosen = Setting(settings::keys::LastDlib);
    QString path = chosen.isEmpty() ? DataFolder + "Libraries/estimate.dvl" : chosen;
    // An empty path stands for "nothing usable" from here on. The second library is tried both
    // when the default is absent and when the chosen library has gone.
    if (!FileExists(path)) path.clear();
    const QString second = DataFolder + "Libraries/smm7-98-3.dvl";
    if (path.isEmpty() && FileExists(second)) path = second;
    CurrentDescLibPath = path;
    // A fresh installation has chosen no library and ships none: nothing went wrong, so the lower grid
    // starts empty and says where to choose one. A chosen library that has gone missing is still an error.
    if (path.isEmpty() && chosen.isEmpty()) {
        // Returns before the connection, the rows or the level are touched.
        view_.SetSourceLabel(QStringLiteral("Click View/Lower Grid and choose a library or bill"));
        return;
    }

    BillData& d = view_.Bill().Data();
    // A file that is not there is never created: the open fails and the lower grid stays as it was.
    jet::ConnectionPtr con;
    LastDbResult = path.isEmpty() ? jet::kErrUnspecified : OpenConnection(con, path, QString());
    if (LastDbResult == 0) {
        d.conLower = con;
        // The library is opened twice: conLower serves the grid's rows, LibraryConnection is a
        // separate connection to the same file.
        LastDbResult = OpenConnection(LibraryConnection, path, QString());
    }
    LowerLevel = 0;
    jet::RecordsetPtr rs;
    if (LastDbResult != 0 || OpenRecordset(rs, d.conLower, QString::fromLatin1(kLibraryTopSql), true) != 0) {
        ui::MsgBox(QStringLiteral("Error finding the database"), ui::vbOKOnly, kTitle);
        return;
    }
    d.RsLower = rs;
    // The clone belongs to a project's rows and must not outlive them.
    RsLowerClone.reset();
    view_.ShowLibraryRows(rs, false);
    MarkSource(LowerSource::Library);
    ApplyLibraryFonts();
    view_.ShowLibraryGrid(true);
    if (!CurrentDescLibPath.isEmpty()) {
        view_.SetSourceLabel(GetFileNamePart(CurrentDescLibPath));
    } else {
        ui::MsgBox(QStringLiteral("Chooose View/Lower Grid to select a library or bill"), ui::vbInformation,
                   kTitle);
        view_.SetSourceLabel(QStringLiteral("Click View/Lower Grid and choose a library or bill"));
    }
    // The MMHW groups tool is there for an MMHW library only.
    toolbar::SetToolVisible(QStringLiteral("barProject"), QStringLiteral("mmhw"),
                            CurrentDescLibPath.toLower().contains(QLatin1String("mmhw")));
    view_.Resize();
}

void LowerGrid::LowerGridBill(const QString& strFilename) {
    LowerBillPath = strFilename;
    jet::ConnectionPtr con;
    if (OpenConnection(con, strFilename, QString()) != 0) {
        ui::MsgBox(QStringLiteral("Error Setting Connection to lower grid. ") + LastErrorText, ui::vbCritical,
                   kTitle);
        return;
    }
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, LowerBillSql(con), true) != 0) {
        ui::MsgBox(QStringLiteral("Error Setting Recorset to lower grid. ") + LastErrorText, ui::vbCritical,
                   kTitle);
        return;
    }
    // Connection and rows were opened into locals, so a failure above leaves the grid's previous
    // connection and rows in place. They are replaced together here.
    BillData& d = view_.Bill().Data();
    d.conLower = con;
    d.RsLower = rs;
    RsLowerClone = rs->Clone();
    MarkSource(LowerSource::Project);
    view_.ShowLibraryGrid(false);
    view_.ShowProjectRows(rs);
    CurrentDescLibPath.clear();
    view_.SetSourceLabel(GetFileNamePart(LowerBillPath));
    view_.Resize();
}

// ---- Levels ----

bool LowerGrid::OpenLevel(const QString& sql, const QVariantList& params, bool readOnly,
                          const char* procedure) {
    BillData& d = view_.Bill().Data();
    // A fresh recordset, so that RsLower keeps its old rows if the open fails.
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = d.conLower ? rs->Open(sql, params, d.conLower, readOnly) : jet::kErrUnspecified;
    if (LastDbResult != 0) {
        LastErrorText = d.conLower ? rs->LastError().description : QStringLiteral("No lower grid source");
        QString shown = sql;
        // For the error report only; the query itself ran with bound parameters. Every "?" gets
        // the first parameter, which suits the level queries as they bind one at most.
        if (!params.isEmpty())
            shown.replace(QLatin1Char('?'), "'" + jet::EscapeQuotes(Text(params[0])) + "'");
        ReportError(LastDbResult, LastErrorText, QString::fromLatin1(procedure), kBillWindowModule,
                    QStringLiteral("Recordset failed ") + shown, 0);
        return false;
    }
    d.RsLower = rs;
    return true;
}

void LowerGrid::TopLevel() {
    if (source_ == LowerSource::Project) return; // the levels are a library's
    // Pending edits are settled before the rows are replaced; on false the level and its rows stay
    // as they are.
    if (!view_.SettleLibraryEdit()) return;
    LowerLevel = 0;
    // Opened for writing, whereas the moves up and down open their rows read-only.
    if (!OpenLevel(QString::fromLatin1(kTopLevelSql), {}, false, "TopLevel")) return;
    view_.ShowLibraryRows(view_.Bill().Data().RsLower, true);
}

void LowerGrid::IncrementGridLayer() {
    const jet::RecordsetPtr rs = view_.Bill().Data().RsLower;
    if (!OnRow(rs) || !view_.SettleLibraryEdit()) return;
    const int level = rs->Value(QStringLiteral("Level")).toInt();
    // The level comes from the row and is about to index LevelCodes, which has slots 0 to 6.
    if (level < 0 || level >= int(LevelCodes.size())) {
        ShowErrBox(kErrSubscript, QStringLiteral("Subscript out of range"));
        return;
    }
    LowerLevel = level;
    const QString use = Text(rs->Value(QStringLiteral("Use")));
    // "Use" redirects an entry to the children of another code. A value of fewer than two
    // characters after trimming does not count, and the entry's own Primary Code is taken.
    const QString code = vb::Trim(use).size() > 1 ? use : Text(rs->Value(QStringLiteral("Primary Code")));
    // Kept for the way back: DecrementGridLayer rebuilds a level from the code stored one level
    // above it.
    LevelCodes[size_t(LowerLevel)] = code;
    // A row of level 4 moves on to 5 and its children are queried; a row of level 5 would give 6,
    // so the level is put back to 5 and the rows stay.
    if (++LowerLevel >= 6) {
        LowerLevel = 5; // level 5 has no children
        return;
    }
    if (!OpenLevel(ChildrenSql(LowerLevel), {PrefixPattern(code)}, true, "IncrementGridLayer")) return;
    const jet::RecordsetPtr children = view_.Bill().Data().RsLower;
    if (children->RecordCount() == 0) {
        // RsLower already holds the empty result, so the level just left has to be queried again.
        // From a row of level 2, LowerLevel is 3 here and goes back to 2, reopened under
        // LevelCodes[1].
        DecrementGridLayer();
        return;
    }
    view_.ShowLibraryRows(children, false);
    ApplyLibraryFonts();
}

void LowerGrid::DecrementGridLayer() {
    if (source_ == LowerSource::Project) return;
    if (!view_.SettleLibraryEdit()) return;
    --LowerLevel;
    bool opened = false;
    if (LowerLevel > 0) {
        // The rows of a level are the children of the code chosen one level higher: going up from
        // 3 shows level 2 under LevelCodes[1].
        opened = OpenLevel(ChildrenSql(LowerLevel), {PrefixPattern(LevelCodes[size_t(LowerLevel - 1)])}, true,
                           "DecrementGridLayer");
    } else {
        // Also catches a call at the top, where the decrement gave -1.
        LowerLevel = 0;
        opened = OpenLevel(QString::fromLatin1(kTopLevelSql), {}, true, "DecrementGridLayer");
    }
    if (!opened) return;
    view_.ShowLibraryRows(view_.Bill().Data().RsLower, false);
    ApplyLibraryFonts();
}

void LowerGrid::GetBillCode() {
    std::array<QString, 7>& codes = view_.BillCodes();
    const int level = std::clamp(LowerLevel, 0, 6);
    const jet::RecordsetPtr rs = view_.Bill().Data().RsLower;
    if (!OnRow(rs)) {
        // Without a current row the slot is emptied, so that an earlier row's code is not taken
        // for this one.
        codes[size_t(level)].clear();
        return;
    }
    const QString code = Text(rs->Value(QStringLiteral("Primary Code")));
    if (level == 0) {
        codes[0] = code;
        return;
    }
    const QString& above = codes[size_t(level - 1)];
    // The bill's code for the level above replaces as many leading characters of the library code.
    // With "X20" above, library code "D2010" becomes "X20" + "10" = "X2010". A library code no
    // longer than the part above adds nothing.
    codes[size_t(level)] = above + code.mid(above.size());
}

// ---- The add ----

qint32 LowerGrid::EqualItem(const QString& code, QString* description) {
    QString sql = QStringLiteral("SELECT ItemID, Description FROM tblMainData WHERE [Primary Code] = ?");
    QVariantList params{code};
    for (const EqualClause& c : kEqualClauses) {
        // An empty classification value does not restrict the search. With only Element set, the
        // statement tests code and Element and binds two values. Clause and value are appended
        // together, which keeps the placeholders and parameters in step.
        if (c.value->isEmpty()) continue;
        sql += QLatin1String(c.clause);
        params << *c.value;
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    // A failed query looks the same as no match, so the caller goes on to add the item.
    if (rs->Open(sql, params, view_.Bill().conData(), true) != 0 || rs->Eof()) return 0;
    if (description) *description = Text(rs->Value(QStringLiteral("Description")));
    return rs->Value(kItemID).toInt();
}

bool LowerGrid::FindEqualItem() {
    const jet::RecordsetPtr lower = view_.Bill().Data().RsLower;
    const jet::RecordsetPtr cData = view_.Bill().cData();
    // False means "add it": that is the answer when duplicates are not being avoided, while the
    // chosen row itself is copied, and when either side has no row to compare.
    if (!SettingFlag(settings::keys::AutoDeDup) || CopyingChosenRow || !HasRows(cData) || !OnRow(lower))
        return false;
    cData->MoveFirst();
    return EqualItem(Text(lower->Value(QStringLiteral("Primary Code"))), nullptr) != 0;
}

void LowerGrid::ShowItem(qint32 itemId) {
    const jet::RecordsetPtr cData = view_.Bill().cData();
    // With a window the scroll does the whole job; without one the item is only made current in
    // cData.
    if (view_.ScrollBillToItem(itemId)) return;
    if (!HasRows(cData)) return;
    cData->MoveFirst();
    cData->FindValue(kItemID, itemId);
}

// The row, its rates and its dimensions, together or not at all. 0 or the error number (text in
// LastErrorText; empty when the failure was reported already).
int LowerGrid::InsertEntry(qint32 sourceId, const QVariant& rate, bool hasUnits, qint32* newId) {
    BillOpenHost& bill = view_.Bill();
    BillData& d = bill.Data();
    const jet::RecordsetPtr lower = d.RsLower;
    const bool project = source_ == LowerSource::Project;
    const int level = lower->Value(QStringLiteral("Level")).toInt();
    // The level is used as an index unchecked; AddRecordToProject has already refused anything
    // outside 0 to 6.
    const QString code = project ? Text(lower->Value(QStringLiteral("Primary Code")))
                                 : view_.BillCodes()[size_t(level)].trimmed();

    // The early returns below leave without Commit, which keeps a half-copied item out of the
    // bill.
    jet::Transaction tx(d.conData);
    if (tx.BeginResult() != 0) {
        LastErrorText = d.conData->LastError().description;
        return tx.BeginResult();
    }
    // A heading, having no units, keeps this blank. A project's item brings its own secondary
    // code, while a library item gets one derived from its primary code and made unique within the
    // bill.
    QString secondary = QStringLiteral(" ");
    if (hasUnits && project) {
        secondary = Text(lower->Value(QStringLiteral("Secondary Code")));
    } else if (hasUnits) {
        const QString derived = SecondaryCodeFromPrimary(code);
        secondary = UniqueSecondaryCode(d.cData, d.RsClone, derived.isNull() ? QStringLiteral(" ") : derived);
    }
    // The order must match the column list of the insert below, thirteen of each.
    const QVariantList values{QString::number(level),
                              code,
                              secondary,
                              Text(lower->Value(QStringLiteral("Description"))),
                              Text(lower->Value(QStringLiteral("Units"))),
                              NewItemElement,
                              NewItemLocation,
                              NewItemGroup,
                              NewItemTrade,
                              NewItemBill,
                              NewItemSupplier,
                              NewItemType,
                              NewItemPlot};
    const QString insert = QStringLiteral(
        "INSERT INTO tblMainData ([Level],[Primary Code],[Secondary Code],Description,Units,Element,Location,"
        "[Group],[Trade],[Bill],[Supplier],[Type],[Plot]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int rc = 0;
    // Only a duplicate refusal is tried again, with the same values and pending events handled in
    // between; success or any other error leaves the loop at once.
    for (int attempt = 1; attempt <= kDuplicateTries; ++attempt) {
        rc = d.conData->Execute(insert, values);
        if (rc == 0 || !DuplicateRefusal(rc, d.conData->LastError().description)) break;
        bill.PumpEvents();
    }
    if (rc != 0) {
        LastErrorText = d.conData->LastError().description;
        return rc;
    }
    *newId = qint32(d.conData->LastInsertId());
    // Headings carry neither rates nor dimensions. Both copies need the new ItemID, so they follow
    // the insert.
    if (hasUnits) {
        if (view_.CopyRatesTicked() && !rate.isNull())
            if ((rc = CopyItemRates(sourceId, *newId, rate)) != 0) return rc;
        if (view_.CopyQuantsTicked())
            if ((rc = CopyItemDims(d, sourceId, *newId)) != 0) return rc;
    }
    if ((rc = tx.Commit()) != 0) LastErrorText = d.conData->LastError().description;
    return rc;
}

void LowerGrid::AddRecordToProject() {
    // Cleared first, so that each early return below reports that nothing was added.
    AddedItemId = 0;
    BillOpenHost& bill = view_.Bill();
    const bool sortAfterAdd = SettingFlag(settings::keys::SortAfterAdd);
    if (!sortAfterAdd) {
        view_.SortAsEntered();
        if (HasRows(bill.cData())) bill.cData()->MoveLast();
    }
    if (CurrentBillPath.isEmpty()) return;
    const jet::RecordsetPtr lower = bill.Data().RsLower;
    if (!OnRow(lower)) return;
    const int level = lower->Value(QStringLiteral("Level")).toInt();
    // Seven levels, 0 to 6, matching the slots of BillCodes.
    if (level < 0 || level > 6) {
        ReportError(kErrSubscript, QStringLiteral("Subscript out of range"),
                    QStringLiteral("Add record to project"), kBillWindowModule);
        return;
    }
    const bool project = source_ == LowerSource::Project;
    const QString description = Text(lower->Value(QStringLiteral("Description")));
    const qint32 sourceId = lower->Value(kItemID).toInt();
    const QString code = project ? Text(lower->Value(QStringLiteral("Primary Code")))
                                 : view_.BillCodes()[size_t(level)].trimmed();
    // The two sources keep the rate under different column names.
    const QVariant rate = lower->Value(project ? QStringLiteral("Net Rate") : QStringLiteral("Rate"));
    const bool hasUnits = !vb::Trim(Text(lower->Value(QStringLiteral("Units")))).isEmpty();

    if (SettingFlag(settings::keys::AutoDeDup) && HasRows(bill.cData()) && !CopyingChosenRow) {
        QString found;
        // Stricter than FindEqualItem, as the description must match too. Only the first item with
        // this code and classification is compared. When it matches it is re-used: AddedItemId
        // names it and nothing is inserted.
        if (const qint32 id = EqualItem(code, &found); id != 0 && found == description) {
            AddedItemId = id;
            ShowItem(id);
            return;
        }
    }

    qint32 newId = 0;
    // InsertEntry signals an already reported failure by leaving this empty, so text from an
    // earlier error must not linger.
    LastErrorText.clear();
    if (const int rc = InsertEntry(sourceId, rate, hasUnits, &newId); rc != 0) {
        // A failure already reported (the dimension rows could not be read) leaves no text.
        if (!LastErrorText.isEmpty())
            ReportError(rc, LastErrorText,
                        rc == kErrProvider ? QStringLiteral("AddRecordToProject")
                                           : QStringLiteral("Add record to project"),
                        kBillWindowModule, QStringLiteral("Insert int tblmaindata"), 0);
        return;
    }
    // Set only once the insert has been committed; after a failure it stays 0.
    AddedItemId = newId;
    // The re-sorts read the bill afresh; the new item is the one they keep current. A bill that was empty
    // is not re-sorted until it shows the item.
    if (!HasRows(bill.cData()) && bill.cData()) bill.cData()->Requery();
    bill.ResortBill(newId, 0);
    bill.PumpEvents();
    bill.ResortBill(0, 0);
    bill.RefreshGrid();
    view_.ClearJoin();
}
