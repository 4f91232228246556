// The build tab of the resource library editor: the build-up of one composite with its costs, lines added,
// edited and deleted, and the roll-up that re-costs composites after a resource's price changes.

#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "rates/CompositeTree.h"
#include "rates/RateLine.h"
#include "resources/ResLibrary.h"
#include "resources/ResourcesShared.h"

#include <memory>

namespace {

bool HasRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Bof() && !rs->Eof();
}

// Moves `rs` to the row whose `column` holds `value`; false when none does.
bool FindRow(const jet::RecordsetPtr& rs, const QString& column, const QVariant& value) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0 || !value.isValid()) return false;
    rs->MoveFirst();
    return rs->FindValue(column, value);
}

QVariant EmptyTextWhenMissing(const QVariant& value) {
    return value.isValid() ? value : QVariant(QString());
}

// The supply cost per unit of the resource on the current row of `resources`: a supply quantity that is
// empty or below 0.0001 counts as 1. Nothing without a supply cost.
std::optional<double> UnitRate(const jet::RecordsetPtr& resources) {
    const QVariant cost = resources->Value(QStringLiteral("SupplyCost"));
    if (!cost.isValid()) return std::nullopt;
    const QVariant quantity = resources->Value(QStringLiteral("SupplyQuant"));
    return cost.toDouble() / SafeDivisor(quantity.isValid() ? quantity.toDouble() : 1.0);
}

const QString kBuildSource = QStringLiteral("ResLibrary");

// The library's resources as its composites' lines price them: a resource that is gone, or one that cannot
// be priced, is named with the composite that holds its line.
CompositeTree::PriceLookup LibraryPrices(const ResourceFinder& rows, const CompositeTree& tree) {
    // Each resource is read once: a roll-up prices the same resources under every composite above them.
    auto priced = std::make_shared<QHash<qint64, ResourcePrice>>();
    return [&rows, &tree, priced](qint32 resource, qint32 holder, ResourcePrice* price, CalcError* err) {
        if (const auto known = priced->constFind(resource); known != priced->constEnd()) {
            *price = *known;
            return 0;
        }
        ResourceFields found;
        if (!rows(resource, &found))
            return Fail(
                err, kBuildSource, jet::kErrNoCurrentRecord,
                QStringLiteral("Resource %1 of %2 no longer exists").arg(resource).arg(tree.Name(holder)));
        CalcError why;
        if (int rc = ReadResourcePrice(found, price, &why))
            return Fail(err, kBuildSource, rc,
                        why.description + ": the cost of " + tree.Name(holder) + " cannot be worked out.");
        priced->insert(resource, *price);
        return 0;
    };
}

// What the editor says of a composite whose cost the walk could not work out.
QString Unworkable(const CalcError& err) {
    return err.description.endsWith(QLatin1Char('.')) ? err.description
                                                      : err.description + ": its cost cannot be worked out.";
}

void Tell(const QString& text) {
    ui::MsgBox(text, ui::vbExclamation);
}

} // namespace

void ResLibrary::SelectComposite() {
    if (!HasRow(rsCompDetails)) return;
    lblComposite = rsCompDetails->Value(QStringLiteral("Description")).toString();
    txtCostCode = NullToDefault(rsCompDetails->Value(QStringLiteral("CostCode")), QString()).toString();
    lngCompositeID = rsCompDetails->Value(QStringLiteral("ResID")).toInt();
    if (BuildListed) BuildListed();
}

std::optional<double> ResLibrary::GetUnitRate(const QVariant& resID) {
    if (!FindRow(rsResources, QStringLiteral("ResID"), resID)) return std::nullopt;
    return UnitRate(rsResources);
}

void ResLibrary::UpdateCompBuild() {
    xBuild->ReDim(1, 0, 1, kBuildID);
    buildFault_.clear();
    auto addRow = [this](const jet::RecordsetPtr& item, const jet::RecordsetPtr& line) {
        const int row = xBuild->UpperBound(1) + 1;
        xBuild->InsertRows(row);
        const char* fields[] = {"Cat1", "Cat2", "Cat3", "Description"};
        for (int c = kBuildCat1; c <= kBuildDescription; ++c)
            xBuild->SetValue(row, c, item->Value(QString::fromLatin1(fields[c - 1])));
        xBuild->SetValue(row, kBuildQuantity, line->Value(QStringLiteral("Squant")));
        xBuild->SetValue(row, kBuildUnits, EmptyTextWhenMissing(item->Value(QStringLiteral("Units"))));
        xBuild->SetValue(row, kBuildCostCode, EmptyTextWhenMissing(item->Value(QStringLiteral("CostCode"))));
        xBuild->SetValue(row, kBuildID, line->Value(QStringLiteral("ID")));
        return row;
    };
    jet::RecordsetPtr lines = jet::Recordset::Create();
    const QString sql =
        QStringLiteral("SELECT * FROM tblCompBuild WHERE Composite = %1 AND DID = ? ORDER BY ID");
    std::vector<BuildRow> listed;
    if (ResLibraryConnection &&
        lines->Open(sql.arg(QStringLiteral("FALSE")), {lngCompositeID}, ResLibraryConnection, true) == 0) {
        for (; !lines->Eof(); lines->MoveNext()) {
            const QVariant sid = lines->Value(QStringLiteral("SID"));
            if (!FindRow(rsResources, QStringLiteral("ResID"), sid)) {
                // The resource is gone: its lines go from every composite.
                ResLibraryConnection->Execute(
                    QStringLiteral("DELETE FROM tblCompBuild WHERE SID = ? AND Composite = FALSE"), {sid});
                continue;
            }
            listed.push_back({addRow(rsResources, lines), sid.toInt(), false});
        }
    }
    lines = jet::Recordset::Create();
    if (ResLibraryConnection &&
        lines->Open(sql.arg(QStringLiteral("TRUE")), {lngCompositeID}, ResLibraryConnection, true) == 0) {
        for (; !lines->Eof(); lines->MoveNext()) {
            // A sub-composite that is gone is left out.
            if (!FindRow(rsComposites, QStringLiteral("ResID"), lines->Value(QStringLiteral("SID"))))
                continue;
            listed.push_back(
                {addRow(rsComposites, lines), lines->Value(QStringLiteral("SID")).toInt(), true});
        }
    }
    PriceBuildRows(listed);
    if (BuildListed) BuildListed();
}

// Each listed line is priced by the walk that prices the composite, and the total is the walk's: a line
// shows no price when its resource or sub-composite cannot be costed, and the composite shows no total
// when it cannot be.
void ResLibrary::PriceBuildRows(const std::vector<BuildRow>& listed) {
    dblCompositeCost = 0;
    txtRate.clear();
    CompositeTree tree;
    CalcError err;
    if (tree.Read(ResLibraryConnection, &err) != 0) {
        buildFault_ = Unworkable(err);
        return;
    }
    const ResourceFinder rows = FindResourceRows(rsResources);
    const CompositeTree::PriceLookup price = LibraryPrices(rows, tree);
    for (const BuildRow& r : listed) {
        bool ok = false;
        const double quantity = xBuild->Value(r.row, kBuildQuantity).toDouble(&ok);
        double rate = 0, extended = 0, gross = 0;
        if (r.composite) {
            if (tree.Cost(r.sid, 1, price, &rate, &gross) != 0 ||
                tree.Cost(r.sid, quantity, price, &extended, &gross) != 0)
                continue;
        } else {
            ResourcePrice p;
            if (price(r.sid, lngCompositeID, &p, nullptr) != 0) continue;
            rate = p.unitRate;
            extended = BuildUpLineCost(quantity, p).net;
        }
        if (!ok) continue;
        xBuild->SetValue(r.row, kBuildRate, rate);
        xBuild->SetValue(r.row, kBuildExtendedRate, extended);
    }
    double net = 0, unused = 0;
    if (tree.Cost(lngCompositeID, 1, price, &net, &unused, &err) != 0) {
        buildFault_ = Unworkable(err);
        return;
    }
    dblCompositeCost = net;
    txtRate = vb::Format(net, QStringLiteral("#.00"));
}

bool ResLibrary::StoreBuildCost() {
    if (lngCompositeID == 0) return false;
    if (!buildFault_.isEmpty()) {
        Tell(buildFault_ + " The cost of " + lblComposite + " is not stored.");
        return false;
    }
    // The walk's figure, as the roll-up stores it: the rate box only shows it to 2 places.
    return RunAll({QStringLiteral("UPDATE tblComposites SET SupplyCost = ? WHERE ResID = ?")},
                  {{dblCompositeCost, lngCompositeID}});
}

void ResLibrary::AddComponent() {
    if (lngCompositeID == 0) {
        Tell(QStringLiteral("Choose a composite to build first"));
        return;
    }
    if (!HasRow(rsResDetails)) return;
    if (!RunAll({QStringLiteral(
                    "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (?, ?, 1, FALSE)")},
                {{rsResDetails->Value(QStringLiteral("ResID")), lngCompositeID}}))
        return;
    if (rsCompBuild) rsCompBuild->Requery();
    UpdateCompBuild();
}

bool ResLibrary::EditBuildQuantity(int row, const QString& typed, QString* refusal) {
    if (!xBuild->InRange(row, kBuildID) || !ResLibraryConnection) return false;
    const std::optional<double> quantity = vb::ReadTypedNumber(typed);
    if (!quantity) {
        Tell(QStringLiteral("The quantity must be a number"));
        UpdateCompBuild(); // the cell shows the stored quantity again
        return false;
    }
    QString why;
    QStringList told;
    if (!EditAndRecost(
            QStringLiteral("UPDATE tblCompBuild SET Squant = ? WHERE ID = ?"),
            {*quantity, xBuild->Value(row, kBuildID)},
            [&](QString* refused) { return RecostBuilt(refused, &told); },
            lblComposite + " and the composites built from it keep", &why)) {
        if (refusal)
            *refusal = why;
        else
            Tell("The Quantity typed for " + xBuild->Value(row, kBuildDescription).toString().trimmed() +
                 " was not saved: the library " + strLibName + " could not be written: " + why);
        return false;
    }
    if (rsCompBuild) rsCompBuild->Requery();
    CompositesSaved();
    UpdateCompBuild();
    for (const QString& unworkable : told)
        Tell(unworkable);
    return true;
}

bool ResLibrary::RecostBuilt(QString* refusal, QStringList* told) {
    CompositeTree tree;
    CalcError err;
    if (tree.Read(ResLibraryConnection, &err) != 0) {
        *refusal = "the build-up of " + lblComposite + " could not be read: " + err.description;
        return false;
    }
    QHash<qint64, ResourceFields> rows;
    if (!ReadPrices(&rows, refusal)) return false;
    const ResourceFinder resources = FindResourceRows(rows);
    const qsizetype toldBefore = told->size();
    if (!StoreCosts(tree, resources, {lngCompositeID}, QString(), refusal, told)) return false;
    // A composite that cannot be costed is said once: those above it rest on it and keep their costs too.
    if (told->size() > toldBefore) {
        told->last() += " The cost of " + lblComposite + " is not stored.";
        return true;
    }
    return StoreCosts(tree, resources, tree.UsersOf(lngCompositeID, true), lblComposite, refusal, told);
}

void ResLibrary::DeleteBuildLine(int row) {
    if (!xBuild->InRange(row, kBuildID)) return;
    if (ui::MsgBox("Are you sure you want to delete " + xBuild->Value(row, kBuildDescription).toString() +
                       "?",
                   ui::vbYesNo, QStringLiteral("Dunvary")) != ui::vbYes)
        return;
    if (!RunAll({QStringLiteral("DELETE FROM tblCompBuild WHERE ID = ?")}, {{xBuild->Value(row, kBuildID)}}))
        return;
    if (rsCompBuild) rsCompBuild->Requery();
    UpdateCompBuild();
}

bool ResLibrary::RecostUsers(qint32 resource, const QString& name, QString* refusal, QStringList* told,
                             bool* listRead) {
    CompositeTree tree;
    CalcError err;
    if (tree.Read(ResLibraryConnection, &err) != 0) {
        *refusal = "the composites built from " + name + " could not be read: " + err.description;
        return false;
    }
    QHash<qint64, ResourceFields> rows;
    ResourceFinder resources;
    if (rsResources && rsResources->IsOpen()) {
        // The editor's list is read again here rather than after the commit: the roll-up prices from it,
        // and it then shows the new price without a second read of every resource.
        *listRead = true;
        if (rsResources->Requery() != 0) {
            *refusal = "the resources could not be read: " + rsResources->LastError().description;
            return false;
        }
        resources = FindResourceRows(rsResources);
    } else if (ReadPrices(&rows, refusal)) {
        resources = FindResourceRows(rows);
    } else {
        return false;
    }
    return StoreCosts(tree, resources, tree.UsersOf(resource), name, refusal, told);
}

bool ResLibrary::ReadPrices(QHash<qint64, ResourceFields>* resources, QString* refusal) {
    // Read inside the transaction, so that the composites cost at the price just written.
    CalcError err;
    if (ReadResourceRows(ResLibraryConnection, resources, &err) == 0) return true;
    *refusal = "the resources could not be read: " + err.description;
    return false;
}

bool ResLibrary::StoreCosts(const CompositeTree& tree, const ResourceFinder& resources,
                            const std::vector<qint32>& composites, const QString& name, QString* refusal,
                            QStringList* told) {
    const CompositeTree::PriceLookup price = LibraryPrices(resources, tree);
    for (qint32 did : composites) {
        double net = 0, gross = 0;
        CalcError why;
        if (const int rc = tree.Cost(did, 1, price, &net, &gross, &why)) {
            // Money no bill can hold is this edit's doing: it is not kept. Any other fault was there before.
            if (rc == vb::kErrOverflow) {
                *refusal = why.description.left(1).toLower() + why.description.mid(1) + ".";
                return false;
            }
            *told << Unworkable(why);
            continue;
        }
        if (ResLibraryConnection->Execute(
                QStringLiteral("UPDATE tblComposites SET SupplyCost = ? WHERE ResID = ?"), {net, did}) != 0) {
            QString reason = WriteFailureReason(ResLibraryConnection->LastError());
            if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
            *refusal =
                "the new cost of " + tree.Name(did) + " (" + vb::Format(net, QStringLiteral("#,##0.00")) +
                ")" + (name.isEmpty() ? QString() : ", built from " + name + ",") + " was refused: " + reason;
            return false;
        }
    }
    return true;
}

void ResLibrary::PickerEdited() {
    UpdateCompBuild();
}
