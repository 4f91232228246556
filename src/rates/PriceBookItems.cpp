/*
 * Walks the price book's tblMainData one level at a time through a single list. Going down stores
 * the current row's text as a category and reads the next level; going up or back to the top
 * changes the level and reads again. Each successful read replaces the list, and the Opened
 * callback fires whether or not rows were found, so a bound grid never keeps an old list.
 */
#include "rates/PriceBookItems.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "rates/RatesShared.h"

QString PriceBookItems::Statement(int level) {
    switch (level) {
    case 0:
        return QStringLiteral("SELECT DISTINCT Cat1 FROM tblMainData ORDER BY Cat1");
    case 1:
        return QStringLiteral("SELECT DISTINCT Cat2 FROM tblMainData WHERE Cat1 = ? ORDER BY Cat2");
    case 2:
        return QStringLiteral(
            "SELECT DISTINCT Cat3 FROM tblMainData WHERE Cat1 = ? AND Cat2 = ? ORDER BY Cat3");
    default:
        return QStringLiteral("SELECT * FROM tblMainData WHERE Cat1 = ? AND Cat2 = ? AND Cat3 = ? "
                              "ORDER BY costcode, Description, Cat3");
    }
}

int PriceBookItems::LoadLibraryLevel() {
    list.reset();
    // A current price book need not hold items: its list is simply empty.
    if (!PriceBookConnection || !PriceBookConnection->IsOpen() ||
        !TableExists(QStringLiteral("tblMainData"), PriceBookConnection)) {
        if (Opened) Opened();
        return 0;
    }
    // Level 4 reads the item list again, and the count of chosen texts matches the question marks
    // in the statement: level 2 binds two.
    const int level = qMin(level_, kItemLevel);
    QVariantList chosen;
    for (int i = 0; i < level; ++i)
        chosen << chosen_[i];
    // The new recordset becomes the list only once it has opened, so on a failure Opened already
    // finds the list empty before the error is reported.
    jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = rs->Open(Statement(level), chosen, PriceBookConnection, true);
    if (LastDbResult != 0) {
        if (Opened) Opened();
        ReportError(LastDbResult, rs->LastError().description, QStringLiteral("LoadLibraryLevel"),
                    kBuildRateModule);
        return LastDbResult;
    }
    list = rs;
    if (Opened) Opened();
    return 0;
}

bool PriceBookItems::LibraryDrillDown() {
    const bool onRow = list && list->IsOpen() && !list->Bof() && !list->Eof();
    if (!onRow) return false; // an empty list has nothing to go down into
    ++level_;
    if (level_ < kAddLevel) {
        // The level has already been raised: a press at level 0 makes it 1 and fills the first
        // category.
        chosen_[level_ - 1] = list->Value(0).toString();
        LoadLibraryLevel();
        return false;
    }
    level_ = kAddLevel;
    return true;
}

void PriceBookItems::LibraryTopLevel() {
    level_ = 0;
    for (QString& c : chosen_)
        c.clear();
    LoadLibraryLevel();
}

void PriceBookItems::LibraryLevelUp() {
    // From level 4 this gives 3, so the items are read again under the same three categories.
    --level_;
    if (level_ < 0) {
        level_ = 0;
        return;
    }
    LoadLibraryLevel();
}
