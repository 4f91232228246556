#include "bill/frmBill2Undo.h"

#include "db/Lib1.h"

void RemoveDeleted(const jet::ConnectionPtr& conData) {
    if (!conData || !conData->IsOpen()) return;
    for (const char* table : {"tblCalculationsDeleted", "tblRatesDeleted", "tblMainDataDeleted"}) {
        const QString name = QString::fromLatin1(table);
        if (TableExists(name, conData)) conData->Execute("DROP TABLE " + name);
    }
}
