// Side casts into dimension rows, without the window.
#include "measure/AndOnSidecast.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/ColumnGridEditing.h"
#include "measure/MeasureShared.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

namespace {

// The letters that mark a column as already following a link, and its side-cast field.
struct ColumnLink {
    const char* letters;
    const char* field;
};
// The fallback is column A, so a column other than Times In, B or C is handled as A. Times In
// counts as linked on either of two letters, the others on one.
ColumnLink LinkOf(int column) {
    switch (column) {
    case kDimTimesIn:
        return {"DQ", "LinkD"};
    case kDimB:
        return {"B", "LinkB"};
    case kDimC:
        return {"C", "LinkC"};
    default:
        return {"A", "LinkA"};
    }
}

// A side cast's name and value as they stand now; false when it is gone.
bool ReadSideCast(const jet::ConnectionPtr& con, qint32 id, QVariant* name, QVariant* value) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT Description, [Value] FROM tblWasteNames WHERE ItemID = ?"), {id}, con,
                 true) != 0 ||
        rs->Eof())
        return false;
    *name = rs->Value(0);
    *value = rs->Value(1);
    return true;
}

} // namespace

AndOnSidecast::AndOnSidecast(DimensionSheet& sheet, jet::ConnectionPtr con)
    : sheet_(sheet), con_(std::move(con)) {}

// The result of AndOnSingle is not used, so a side cast that is refused or declined still takes up
// its row. With three side casts and a No to the second, the third goes into the third row and the
// second row keeps its values.
void AndOnSidecast::Run(const QList<qint32>& sideCasts) {
    for (int i = 0; i < sideCasts.size(); ++i) {
        // Taken from the sheet anew on each pass, because AndOnSingle loads the sheet's data again
        // after a write.
        const jet::RecordsetPtr rows = sheet_.cCalcs;
        if (!rows || !rows->IsOpen()) return;
        if (i > 0) {
            rows->MoveNext();
            if (rows->Eof()) {
                sheet_.blnProcessing = false;
                sheet_.AddRecord2();
                sheet_.UpdateGridData();
                sheet_.blnProcessing = false;
                rows->MoveLast();
            }
        }
        if (!OnRow(rows)) return;
        AndOnSingle(sideCasts[i]);
    }
}

bool AndOnSidecast::AndOnSingle(qint32 sideCast) {
    const jet::RecordsetPtr rows = sheet_.cCalcs;
    QVariant name, value;
    // A side cast that is gone and one whose value is Null get the same message; a value of 0 is
    // accepted.
    if (!OnRow(rows) || !ReadSideCast(con_, sideCast, &name, &value) || value.isNull()) {
        ui::MsgBox(QStringLiteral("Invalid value in sidecast"), ui::vbOKOnly);
        return false;
    }
    const QVariant dimId = rows->Value(QStringLiteral("DimID"));
    const QVariant stored = rows->Value(QStringLiteral("LinkType"));
    QString linkType = FullLinkType(stored);
    const ColumnLink columnLink = LinkOf(column);
    // Compared with the text as stored, because FullLinkType has already turned a lone "S" into
    // "SXXX". A lone "S" counts as a link for every column.
    bool linked = stored.toString() == QLatin1String("S");
    for (const char* c = columnLink.letters; *c; ++c)
        linked = linked || linkType.contains(QLatin1Char(*c));
    if (linked &&
        ui::MsgBox(QStringLiteral("This calculation is already linked.  Do you want to break this link?"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return false;
    const double v = value.toDouble();
    if (column == kDimTimesIn)
        rows->SetValue(QStringLiteral("TimesIn"), vb::PlainDecimal(v));
    else
        rows->SetValue(DimGridField(column), v);
    rows->SetValue(QStringLiteral("Notes1"), name.isNull() ? QVariant(QStringLiteral("Sidecast")) : name);
    sheet_.UpdateColumn(column);
    if (link) {
        // Places count from 1 and the text from 0: for Times In, place 4, "XXXX" becomes "XXXO".
        // FullLinkType made sure that four letters exist.
        linkType[LinkPosition(column) - 1] = QLatin1Char('O');
        if (con_->Execute(QStringLiteral("UPDATE tblCalculations SET LinkCode = 'Sidecast', ") +
                              QString::fromLatin1(columnLink.field) +
                              QStringLiteral(" = ?, LinkType = ? WHERE DimID = ?"),
                          {sideCast, linkType, dimId}) != 0)
            ShowErrBox(con_->LastError());
    }
    // The rows shown again, the cursor on the row written.
    sheet_.LoadData();
    sheet_.blnProcessing = false;
    // Found again by DimID, since Run steps down from this row to reach the one for the next side
    // cast.
    if (sheet_.cCalcs && sheet_.cCalcs->IsOpen()) {
        sheet_.cCalcs->MoveFirst();
        sheet_.cCalcs->FindValue(QStringLiteral("DimID"), dimId);
    }
    DimsChanged = true;
    return true;
}
