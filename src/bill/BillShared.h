#pragma once
// Names and small readers shared by the bill window's code.

#include "core/mdlGlobal.h"
#include "db/FieldValues.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::OnRow;
using fieldvalues::Text;

inline const QString kTitle = QStringLiteral("Dunvary");
inline const QString kItemID = QStringLiteral("ItemID");

// An item command on no row: the error the database layer gives for it.
inline int NoCurrentRow() {
    LastErrorText =
        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                       "operation requires a current record.");
    return jet::kErrNoCurrentRecord;
}

// A failed add or update: the edit is cancelled and the recordset's error kept.
inline int RecordsetFailed(const jet::RecordsetPtr& rs) {
    const jet::Error e = rs->LastError();
    rs->CancelUpdate();
    LastErrorText = e.description;
    return e.number != 0 ? e.number : jet::kErrUnspecified;
}

} // namespace
