#pragma once
// The bill's filter without its dialog: the values each of the nine boxes offers, the statement built from
// the chosen values and the sort keys, and the bill read again through it. The statement stays a text
// (BillSql), which the report copies, so every chosen value goes into it quoted and escaped.

#include "platform/jet/Jet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct BillData;

// The nine boxes, in the dialog's order: their frame captions and the entries offered ("*" first).
enum FilterBox {
    kFilterCode,
    kFilterElement,
    kFilterLocation,
    kFilterGroup,
    kFilterTrade,
    kFilterBill,
    kFilterSupplier,
    kFilterType,
    kFilterLevel,
    kFilterBoxes
};
QString FilterCaption(int box);
// The entries of each box read from the bill: "*", then the stored values the box offers, in the order the
// bill returns them (a list with "*" alone when its query fails).
QList<QStringList> FilterLists(const jet::ConnectionPtr& conData);

// The texts of the nine boxes ("*": any value).
struct FilterChoice {
    QString values[kFilterBoxes] = {"*", "*", "*", "*", "*", "*", "*", "*", "*"};
};

// The statement of the choice in the order of SortField1 to SortField3 (keys the bill's open and the sort
// dialog have let through). nullopt when the level is not a
// whole number (`refusal` then says so).
std::optional<QString> FilterSql(const FilterChoice& choice, QString* refusal = nullptr);

// Apply: the statement becomes BillSql and the bill's cData (with fresh RsClone and RsNetTotal). A level
// that is no whole number or a statement that does not open is shown, and the bill keeps its query and
// rows. 0 when the filter is on.
int ApplyFilter(BillData& d, const FilterChoice& choice);
