/*
 * Copies the bill's current item, with the headings the library lacks, into the open description
 * library, and also rewrites bill codes to rogue codes. CopyItemToLibrary calls ReadChain first,
 * because the existence test, AddChain and Compose work from the chain arrays, reached_ and
 * numeric_ that it fills. An item code found in the lower grid leads to a question about
 * overwriting; otherwise AddChain goes from level 0 down to the item, and AddLibraryRow inserts
 * missing rows, with FindFreeCode supplying unused numbers. Codes flow downwards: the code settled
 * at one level is the parent of the next.
 */
#include "library/AddItemToLib.h"

#include "bill/BillOpen.h"
#include "calc/mdlCodes.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "library/LibraryCodes.h"
#include "library/LibraryShared.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "transfer/LowerGrid.h"

#include <QSet>

namespace {

const QString kAddItemModule = QStringLiteral("frmAddItemToLib");
constexpr int kErrTypeMismatch = 13;

void AddWarning(const QString& line) {
    // The flag below is set even without a feedback window; CopyItemToLibrary tests it at the end
    // to decide whether to show the warnings.
    if (FeedbackWindows* feedback = Service<FeedbackWindows>::Get()) feedback->AddWarningLine(line);
    WarningsPending = true;
}

// The procedure the error log has always named for a failed row.
void ReportAddFailure(int number, const QString& description) {
    ReportError(number, description, QStringLiteral("AdditemToLib"), kAddItemModule, QString(), 0);
}

// The shape of a free-code search: the parent part, the first number, the step and the width of the group,
// and the separator before it.
struct FreeCodeShape {
    QString parent;
    qint64 first = 0;
    int step = 0;
    int width = 0;
    QString separator;
};

} // namespace

// ---- The chain ----

void AddItemToLib::ReadChain(const jet::RecordsetPtr& cData) {
    // Each run starts from an empty chain: entries of an earlier item must not stand in for missing levels.
    for (auto* chain : {&ChainCodes, &ChainDescriptions, &ChainUnits})
        chain->fill(QString());
    // Tells a level that was found from one that is missing, which an empty code alone could not.
    reached_.fill(false);
    // Kept within 0 to 5 because the chain arrays have six entries.
    ItemLevel = std::clamp(cData->Value(QStringLiteral("Level")).toInt(), 0, 5);
    CurrentItemID = cData->Value(QStringLiteral("ItemID")).toInt();
    // The walk up runs on a clone: the bill stays on the item.
    const jet::RecordsetPtr walk = cData->Clone();
    walk->SetBookmark(cData->GetBookmark());
    // One above the item's level, so that the item's own row passes the test first. Each accepted
    // row lowers the threshold to its level, so the nearest heading of each lower level is taken
    // and its siblings are skipped. Going up through levels 4, 3, 3, 1, 0 takes 4, the first 3, 1
    // and 0, and leaves level 2 unreached.
    int threshold = ItemLevel + 1;
    while (!walk->Bof() && !walk->Eof()) {
        const int level = walk->Value(QStringLiteral("Level")).toInt();
        if (level < threshold && level >= 0) {
            threshold = level;
            ChainCodes[size_t(level)] = Text(walk->Value(kCode));
            ChainDescriptions[size_t(level)] = Text(walk->Value(QStringLiteral("Description")));
            ChainUnits[size_t(level)] = Text(walk->Value(QStringLiteral("Units")));
            reached_[size_t(level)] = true;
            // Level 0 is the top of the chain; rows above it belong to another section.
            if (threshold == 0) break;
        }
        walk->MovePrevious();
    }
    // The top heading decides the coding scheme; the item's own code stands in when that heading
    // is missing or has no code.
    numeric_ = CodingModeOfCode(ChainCodes[0].isEmpty() ? ChainCodes[size_t(ItemLevel)] : ChainCodes[0]) ==
               QLatin1String("numeric");
}

bool AddItemToLib::ExistsInLowerGrid(BillOpenHost& bill, qint32* id) {
    const jet::RecordsetPtr lower = bill.Data().RsLower;
    if (!lower || !lower->IsOpen() || lower->RecordCount() == 0) return false;
    // Searched from the first row whatever the lower grid's current row is.
    const jet::RecordsetPtr rows = lower->Clone();
    rows->MoveFirst();
    if (!rows->FindValue(kCode, ChainCodes[size_t(ItemLevel)]) || rows->Eof()) return false;
    // Moves the lower grid's own recordset to the match, so the row in question is the current one
    // when the user is asked about overwriting it.
    lower->SetBookmark(rows->GetBookmark());
    *id = rows->Value(QStringLiteral("ItemID")).toInt();
    return true;
}

// Joins the code settled for the parent to the tail of the bill's own code, since the library may
// number the parent differently. Outside the numeric scheme the tail includes its dot: parent
// "E40" with own code "E32.015" at level 2 gives "E40.015". The numeric scheme adds the dot itself
// and takes three digits. The tail lengths have to agree with the shapes in FindFreeCode.
QString AddItemToLib::Compose(const QString& running, int level) const {
    const QString& own = ChainCodes[size_t(level)];
    if (level == 0) return own;
    if (numeric_) return running + QLatin1Char('.') + own.right(3);
    switch (level) {
    case 1:
        return running + own.right(2);
    case 2:
    case 3:
        return running + own.right(4);
    case 4:
        return running + own.right(3);
    default:
        return running; // level 5 bears its parent's code
    }
}

void AddItemToLib::AddChain(const jet::ConnectionPtr& con) {
    // `running` is the code being built; `carried` is the parent code that the last handled level
    // leaves for the next. When a found row has an empty Use, `carried` is empty and the composed
    // code stays the parent.
    QString running, carried;
    for (int i = 0; i <= ItemLevel; ++i) {
        if (!reached_[size_t(i)]) continue; // a gap in the bill's headings
        if (!carried.isEmpty()) running = carried;
        carried.clear();
        running = Compose(running, i);
        jet::RecordsetPtr found = jet::Recordset::Create();
        LastDbResult = found->Open(
            QStringLiteral("SELECT ItemID, [Use] FROM tblMainData WHERE [Primary Code] = ? AND [Level] = ?"),
            {running, i}, con, true);
        if (LastDbResult == 0 && found->RecordCount() > 0) {
            // Only the item itself can be added a second time, and after a question; a heading
            // that exists is reused silently.
            if (i == ItemLevel &&
                ui::MsgBox(
                    QStringLiteral("This item code already exists. Do you still want to add this item with a "
                                   "new code?"),
                    ui::vbQuestion + ui::vbYesNo, kTitle) == ui::vbYes)
                AddLibraryRow(con, running, i);
            // Children are built on the row's Use value rather than on the code that was searched
            // for.
            carried = Text(found->Value(QStringLiteral("Use")));
            continue;
        }
        AddLibraryRow(con, running, i);
        carried = running;
    }
}

void AddItemToLib::CopyItemToLibrary(BillOpenHost& bill) {
    BillData& d = bill.Data();
    const jet::ConnectionPtr con = d.conLower;
    // Only a description library is written: another project in the lower grid is not one.
    if (CurrentDescLibPath.isEmpty() || !con || !con->IsOpen()) {
        ui::MsgBox(
            QStringLiteral("Add Item to Library needs a description library in the lower grid (View / Lower "
                           "Grid / Library)"),
            ui::vbInformation, kTitle);
        return;
    }
    const jet::RecordsetPtr cData = bill.cData();
    if (!OnRow(cData)) return;
    const QString description = Text(cData->Value(QStringLiteral("Description")));
    // Must come before the existence test, which looks for the chain's code at the item's level.
    ReadChain(cData);

    qint32 found = 0;
    if (ExistsInLowerGrid(bill, &found)) {
        const int answer =
            ui::MsgBox(QStringLiteral("This item already exists in the library - do you want to overwrite?"),
                       ui::vbInformation + ui::vbYesNoCancel, kTitle);
        if (answer == ui::vbCancel) return;
        if (answer == ui::vbYes) {
            // Replaces the description alone; code, level and units stay. Answering No inserts and
            // changes nothing in the library.
            if (con->Execute(QStringLiteral("UPDATE tblMainData SET Description = ? WHERE ItemID = ?"),
                             {description, found}) != 0)
                ShowErrBox(con->LastError());
            return;
        }
    } else {
        AddChain(con);
    }
    if (WarningsPending)
        if (FeedbackWindows* feedback = Service<FeedbackWindows>::Get())
            feedback->ShowWarningsWithoutCancel();
    bill.ResortBill(0, 0);
}

// ---- One row ----

void AddItemToLib::AddLibraryRow(const jet::ConnectionPtr& con, QString& code, int chainLevel) {
    const QString& description = ChainDescriptions[size_t(chainLevel)];
    const QString& units = ChainUnits[size_t(chainLevel)];
    // A level-5 item bears its parent's code and keeps it.
    const int level = chainLevel == 5 ? 5 : LibraryCodeLevel(code);
    QString written = code;
    // With KeepParent set, a row at the item's level gets a free code while headings keep the
    // composed one. With it clear, headings look for a free code too.
    if (chainLevel != 5 && (level == ItemLevel || !KeepParent)) {
        written = FindFreeCode(con, code);
        // An empty result means the failure was already reported, so no row is written.
        if (written.isEmpty()) return;
    }
    QString sql =
        QStringLiteral("INSERT INTO tblMainData ([primary code], [description], [level]) VALUES (?,?,?)");
    QVariantList values{written, description, level};
    // Without units the column is left out of the insert, and the database gives it its default.
    if (!units.isEmpty()) {
        sql = QStringLiteral(
            "INSERT INTO tblMainData ([primary code], [description], [level], [units]) VALUES (?,?,?,?)");
        values << units;
    }
    if (con->Execute(sql, values) != 0) {
        ReportAddFailure(con->LastError().number, con->LastError().description);
        return;
    }
    // Handed back only after the insert succeeded. AddChain builds the next level on it: a heading
    // written as "E40.010" instead of "E40.005" gets children under "E40.010".
    code = written;
    if (RowAdded) RowAdded(code, description);
    AddWarning(code + " " + description + " " + units + " added to library");
}

QString AddItemToLib::FindFreeCode(const jet::ConnectionPtr& con, const QString& code) {
    const int level = LibraryCodeLevel(code);
    if (level == 0) return code;
    FreeCodeShape shape;
    if (numeric_ || level == 2 || level == 3) {
        // "E40.005" gives the parent "E40" and the candidates "E40.000", "E40.005", "E40.010" and
        // so on. The search starts from zero, not from the number in the code.
        shape = {code.left(code.size() - 4), 0, 5, 3, QStringLiteral(".")};
    } else if (level == 1) {
        bool ok = false;
        const qint64 first = code.mid(1).toLongLong(&ok);
        if (!ok) {
            ReportAddFailure(kErrTypeMismatch, QStringLiteral("Type mismatch"));
            return QString();
        }
        // Here the search starts at the code's own number and has no separator: "E32" is tried
        // first, then "E34" and "E36".
        shape = {code.left(code.size() - 2), first, 2, 2, QString()};
    } else {
        // Two-digit groups after a dot, tried in steps of two: ".00", ".02", ".04".
        shape = {code.left(code.size() - 3), 0, 2, 2, QStringLiteral(".")};
    }
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult =
        rs->Open(QStringLiteral("SELECT [Primary Code] FROM tblMainData WHERE [Primary Code] LIKE ? "
                                "ESCAPE '!' AND [Level] = ?"),
                 {PrefixPattern(shape.parent), level}, con, true);
    // Holds the codes in lower case, and each candidate is lowered too, so codes that differ only
    // in case count as the same.
    QSet<QString> taken;
    for (; LastDbResult == 0 && !rs->Eof(); rs->MoveNext())
        taken.insert(Text(rs->Value(0)).toLower());
    qint64 number = shape.first;
    QString candidate;
    // The width pads the number but does not cap it, so the candidates never run out and the loop
    // ends after a finite number of taken codes.
    do {
        candidate = shape.parent + shape.separator +
                    QStringLiteral("%1").arg(number, shape.width, 10, QLatin1Char('0'));
        number += shape.step;
    } while (taken.contains(candidate.toLower()));
    return candidate;
}

// ---- CESMM rogue codes ----

QString RogueCode(const QString& code, int rogue) {
    // With rogue digit 9, "E32.015" becomes "E32.090" and "E32" becomes "E9". Any digit other than
    // 0 takes the 9 form.
    const int dot = code.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) return code.left(dot + 1) + (rogue == 0 ? QStringLiteral("000") : QStringLiteral("090"));
    return code.left(1) + (rogue == 0 ? QStringLiteral("0") : QStringLiteral("9"));
}

// Each step runs only if the one before returned 0, so both codes are saved together or not at
// all. A result of 0 also covers the case of no current row.
int ConvertToRogue(const jet::RecordsetPtr& cData, int rogue) {
    if (!OnRow(cData)) return 0;
    const QString code = RogueCode(Text(cData->Value(kCode)), rogue);
    int rc = cData->SetValue(kCode, code);
    if (rc == 0) rc = cData->SetValue(QStringLiteral("Secondary Code"), SecondaryCodeFromPrimary(code));
    if (rc == 0) rc = cData->Update();
    if (rc != 0) {
        LastErrorText = cData->LastError().description;
        // Drops the pending edits, so a failed save does not leave the row with one code changed
        // and the other not.
        cData->CancelUpdate();
    }
    return rc;
}
