#pragma once
// The code-insertion dialog without its window: the classification lists it offers, the values it opens
// with, and what "Insert Code" does. The window (frmCodeInsert.h) and the test driver share it.

#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <optional>

class BillContext;
class CodeInsertDialogs;
class LowerGrid;

// One classification box's entries: an empty entry first, then "Reference~Description" for each row of
// `table` (tblElements, tblLocations, tblGroups) of the bill, by Reference. Only the empty entry when the
// table cannot be read.
QStringList ClassificationChoices(const jet::ConnectionPtr& con, const QString& table);

// What the dialog's boxes hold when "Insert Code" is pressed.
struct CodeInsertEntry {
    QString code;
    QString quantity;
    QString element;
    QString location;
    QString group;
};

// The Element, Location and Group (empty when Null) of the bill's current item: the last item when the bill
// stands past its end, the first when before its start; nullopt for an empty bill. The bill stays where it
// is.
std::optional<CodeInsertEntry> CurrentItemClassification(const jet::RecordsetPtr& cData);

// "Insert Code": refused with a message when no library is in the lower grid or the quantity is no number;
// otherwise the boxes become the classification of new items (for every later addition too), the typed code
// is walked in capitals, and the bill's first item with the code as typed becomes current. `lower` is the
// lower grid of `bill`, or nullptr when there is none.
void PressInsertCode(BillContext* bill, LowerGrid* lower, const CodeInsertEntry& entry,
                     CodeInsertDialogs& dialogs);
