// Edits in place in the resource library editor: a category cell renames that level for the items of the
// chosen path, and an item cell saves its row, a resource's new price re-costing the composites built from
// it in the same transaction.

#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "resources/ResLibrary.h"
#include "resources/ResourcesShared.h"

#include <QDate>

bool ResLibrary::SaveRow(const jet::RecordsetPtr& rs) {
    if (!rs || !rs->IsOpen()) return false;
    if (!rs->EditPending()) return true;
    const int rc = rs->Update();
    if (rc == 0) return true;
    const jet::Error error{rc, rs->LastError().description};
    rs->CancelUpdate();
    SayFailure(error);
    return false;
}

bool ResLibrary::RenameCat(int list, const QString& newText, const QString& oldValue) {
    if (list < 0 || list > 6 || list == 3 || !ResLibraryConnection) return false;
    const int first = list < 3 ? 0 : 4; // the tree's Cat1 list
    const int level = list - first;
    const QString table = list < 3 ? QStringLiteral("tblResources") : QStringLiteral("tblComposites");
    QVariantList path;
    for (int l = 0; l < 3; ++l) {
        const jet::RecordsetPtr& rs = List(first + l);
        if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) {
            ReportError(jet::kErrNoCurrentRecord, "No " + CatColumn(l) + " is chosen, so nothing is renamed.",
                        QStringLiteral("RenameCat"), kResLibraryModule, QString(), 0);
            return false;
        }
        path << rs->Value(CatColumn(l));
    }
    ScratchText1 = newText;
    QVariantList renamed = path;
    renamed[level] = newText;
    const QString where = QStringLiteral(" WHERE Cat1 = ? AND Cat2 = ? AND Cat3 = ?");
    jet::RecordsetPtr inUse = jet::Recordset::Create();
    const int rc = inUse->Open("SELECT COUNT(*) FROM " + table + where, renamed, ResLibraryConnection, true);
    if (rc != 0) {
        ReportError(rc, inUse->LastError().description, QStringLiteral("RenameCat"), kResLibraryModule,
                    QString(), 0);
        return false;
    }
    if (inUse->Value(0).toInt() > 0) return false; // the new path is taken: the edit is undone
    QVariantList params{newText};
    path[level] = oldValue;
    params << path;
    if (!RunAll({"UPDATE " + table + " SET " + CatColumn(level) + " = ?" + where}, {params})) return false;
    if (list < 3 && rsResources) rsResources->Requery(); // the build-up reads resource names from it
    return true;
}

void ResLibrary::CatRenamed(int list) {
    switch (list) {
    case 0:
        UpdateCat1();
        break;
    case 1:
        UpdateResCat2();
        ui::DoEvents();
        break;
    case 2:
        UpdateResCat3();
        break;
    case 4:
        UpdateCompCat1();
        break;
    case 5:
        UpdateCompCat2();
        break;
    case 6:
        UpdateCompCat3();
        break;
    default:
        return;
    }
    const jet::RecordsetPtr& rs = List(list);
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    rs->MoveFirst();
    const bool found = rs->FindValue(CatColumn(list < 3 ? list : list - 4), ScratchText1);
    if (Opened) Opened(list);
    if (!found) return;
    // The lists below follow the renamed row.
    if (list >= 4) intLastRow[list - 1] = qint32(rs->GetBookmark());
    RefreshList(list < 3 ? list : list - 1);
}

bool ResLibrary::CellTyped(const QString& caption, QVariant& typed, const QString& row,
                           const QVariant& stored) {
    // A number column is stored as the number typed: a text that is no number would sit in it and be costed
    // as nothing in every composite and rate that uses the row.
    static const QStringList numbers = {QStringLiteral("Supply Cost"), QStringLiteral("Supply Quantity"),
                                        QStringLiteral("Waste (%)")};
    const QString text = typed.toString().trimmed();
    if (!numbers.contains(caption) || text.isEmpty()) return true;
    if (const std::optional<double> number = vb::ReadTypedNumber(text)) {
        // A figure no money can hold would make every composite built from the row uncostable.
        if (!FitsMoney(*number)) {
            ui::MsgBox("The " + caption + " " + text + " was not kept: it is more than a bill can hold (" +
                           MoneyLimitText() + ").",
                       ui::vbExclamation);
            return false;
        }
        typed = *number;
        return true;
    }
    ui::MsgBox(
        InvalidValueText("the " + caption + (row.trimmed().isEmpty() ? QString() : " of " + row.trimmed()),
                         text, stored.toString()),
        ui::vbCritical);
    return false;
}

bool ResLibrary::SaveResourceEdit(const TypedFields& typed, QString* refusal, QStringList* told) {
    if (!ResLibraryConnection || !rsResDetails || !rsResDetails->IsOpen() || rsResDetails->Bof() ||
        rsResDetails->Eof())
        return true;
    // Only the columns the lists show are written: their names go into the statement.
    QStringList known{QStringLiteral("Date")};
    for (const ResLibraryColumn& c : ResourceListColumns())
        known << c.field;
    QStringList sets;
    QVariantList values;
    bool costs = false, priced = false;
    QString name = rsResDetails->Value(QStringLiteral("Description")).toString().trimmed();
    for (const auto& [field, value] : typed) {
        if (!known.contains(field, Qt::CaseInsensitive)) continue;
        sets << "[" + field + "] = ?";
        values << value;
        priced = priced || field.compare(QLatin1String("SupplyCost"), Qt::CaseInsensitive) == 0;
        costs = costs || priced || field.compare(QLatin1String("SupplyQuant"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("Waste"), Qt::CaseInsensitive) == 0;
        if (field.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
            name = value.toString().trimmed();
    }
    if (sets.isEmpty()) return true;
    const qint32 id = rsResDetails->Value(QStringLiteral("ResID")).toInt();
    if (name.isEmpty()) name = QStringLiteral("resource %1").arg(id);
    // A new price is dated with it.
    if (priced) {
        sets << QStringLiteral("[Date] = ?");
        values << QDate::currentDate();
    }
    values << id;

    QString why;
    QStringList unworkable;
    bool listRead = false;
    if (!EditAndRecost(
            "UPDATE tblResources SET " + sets.join(", ") + " WHERE ResID = ?", values,
            [&](QString* refused) {
                return !costs || RecostUsers(id, name, refused, &unworkable, &listRead);
            },
            name + (costs ? " and the composites built from it keep" : " keeps"), &why)) {
        // The list was read inside the transaction rolled back: it shows what the file holds again.
        if (listRead) rsResources->Requery();
        if (refusal) *refusal = why;
        return false;
    }
    ResourceSaved(id, listRead);
    if (told) *told = unworkable;
    return true;
}

bool ResLibrary::EditAndRecost(const QString& sql, const QVariantList& values,
                               const std::function<bool(QString*)>& recost, const QString& keeper,
                               QString* refusal) {
    // Short of the commit, the guard rolls the edit and every new cost back as this returns: before the
    // caller says anything, so that no box holds the library from other programs.
    jet::Transaction trans(ResLibraryConnection);
    QString why;
    if (trans.BeginResult() != 0 || ResLibraryConnection->Execute(sql, values) != 0) {
        why = WriteFailureReason(ResLibraryConnection->LastError());
    } else if (recost(&why)) { // else `why` says what was refused
        if (trans.Commit() == 0) return true;
        why = WriteFailureReason(ResLibraryConnection->LastError());
    }
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    *refusal = why + " " + keeper + " what they had.";
    return false;
}

bool ResLibrary::ResourceEdited(QString* refusal, QStringList* told) {
    if (!rsResDetails || !rsResDetails->IsOpen() || !rsResDetails->EditPending()) return true;
    // The row's pending values against the ones stored, which a clone of the rows reads.
    const jet::RecordsetPtr stored = rsResDetails->Clone();
    stored->SetBookmark(rsResDetails->GetBookmark());
    TypedFields typed;
    for (int i = 0; i < rsResDetails->FieldCount(); ++i)
        if (rsResDetails->Value(i) != stored->Value(i))
            typed.push_back({rsResDetails->FieldName(i), rsResDetails->Value(i)});
    rsResDetails->CancelUpdate();
    return SaveResourceEdit(typed, refusal, told);
}

// The lists that show the resource and the composites read again, each on the row it stood on.
void ResLibrary::ResourceSaved(qint32 resource, bool listCurrent) {
    if (rsResources && !listCurrent)
        rsResources->Requery();
    else if (rsResources)
        rsResources->MoveFirst(); // where a fresh read leaves it
    rsResDetails->Requery();
    rsResDetails->MoveFirst();
    if (!rsResDetails->FindValue(QStringLiteral("ResID"), resource)) rsResDetails->MoveFirst();
    if (Opened) Opened(3);
    CompositesSaved();
}

void ResLibrary::CompositesSaved() {
    if (rsComposites) rsComposites->Requery();
    if (rsCompDetails && rsCompDetails->IsOpen()) {
        const int row = rsCompDetails->AbsolutePosition();
        rsCompDetails->Requery();
        if (row > 0 && row <= rsCompDetails->RecordCount()) rsCompDetails->SetAbsolutePosition(row);
        if (Opened) Opened(7);
    }
}

void ResLibrary::CompositeEdited() {
    SaveRow(rsCompDetails);
}
