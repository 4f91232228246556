// The build tab of the resource library editor: the build-up of one composite with its costs, lines added,
// edited and deleted, and the roll-up that re-costs composites after a resource's price changes.

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "rates/RateLine.h"
#include "resources/ResLibrary.h"
#include "resources/ResourcesShared.h"

#include <QSet>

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

// The resource on the current row of `resources` as a composite's build-up prices it: its unit rate with its
// own percentages (an empty one counts 0). Nothing without a supply cost.
std::optional<ResourcePrice> PriceOf(const jet::RecordsetPtr& resources) {
    const std::optional<double> rate = UnitRate(resources);
    if (!rate) return std::nullopt;
    const auto percent = [&](const char* field) {
        return resources->Value(QString::fromLatin1(field)).toDouble();
    };
    return ResourcePrice{*rate, percent("Waste"), percent("Adjust"), percent("Discount"), percent("Profits")};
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
    buildMissing_.clear();
    double total = 0;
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
            const int row = addRow(rsResources, lines);
            const std::optional<ResourcePrice> price = PriceOf(rsResources);
            if (!price) {
                if (buildMissing_.isEmpty())
                    buildMissing_ = rsResources->Value(QStringLiteral("Description")).toString();
                continue;
            }
            const double extended =
                BuildUpLineCost(lines->Value(QStringLiteral("Squant")).toDouble(), *price).net;
            xBuild->SetValue(row, kBuildRate, price->unitRate);
            xBuild->SetValue(row, kBuildExtendedRate, extended);
            total += extended;
        }
    }
    lines = jet::Recordset::Create();
    if (ResLibraryConnection &&
        lines->Open(sql.arg(QStringLiteral("TRUE")), {lngCompositeID}, ResLibraryConnection, true) == 0) {
        for (; !lines->Eof(); lines->MoveNext()) {
            // A sub-composite that is gone is left out.
            if (!FindRow(rsComposites, QStringLiteral("ResID"), lines->Value(QStringLiteral("SID"))))
                continue;
            const int row = addRow(rsComposites, lines);
            const double cost = rsComposites->Value(QStringLiteral("SupplyCost")).toDouble();
            const double extended = vb::Round(cost * lines->Value(QStringLiteral("Squant")).toDouble(), 2);
            xBuild->SetValue(row, kBuildRate, cost);
            xBuild->SetValue(row, kBuildExtendedRate, extended);
            total += extended;
        }
    }
    dblCompositeCost = total;
    txtRate = vb::Format(total, QStringLiteral("#.00"));
    if (BuildListed) BuildListed();
}

bool ResLibrary::StoreBuildCost(const QString& procedure) {
    if (lngCompositeID == 0) return false;
    if (!buildMissing_.isEmpty()) {
        Tell(buildMissing_ + " has no supply cost: the cost of " + lblComposite + " is not stored.");
        return false;
    }
    // The total as the rate box shows it, bound as a number.
    const double shown = vb::Val(vb::ToDecimalPoint(txtRate));
    return RunAll({QStringLiteral("UPDATE tblComposites SET SupplyCost = ? WHERE ResID = ?")},
                  {{shown, lngCompositeID}}, procedure);
}

void ResLibrary::AddComponent() {
    if (lngCompositeID == 0) {
        Tell(QStringLiteral("Choose a composite to build first"));
        return;
    }
    if (!HasRow(rsResDetails)) return;
    if (!RunAll({QStringLiteral(
                    "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (?, ?, 1, FALSE)")},
                {{rsResDetails->Value(QStringLiteral("ResID")), lngCompositeID}},
                QStringLiteral("grdDetails2_DblClick")))
        return;
    if (rsCompBuild) rsCompBuild->Requery();
    UpdateCompBuild();
}

bool ResLibrary::EditBuildQuantity(int row, const QString& typed) {
    if (!xBuild->InRange(row, kBuildID)) return false;
    const std::optional<double> quantity = vb::ReadTypedNumber(typed);
    if (!quantity) {
        Tell(QStringLiteral("The quantity must be a number"));
        UpdateCompBuild(); // the cell shows the stored quantity again
        return false;
    }
    if (!RunAll({QStringLiteral("UPDATE tblCompBuild SET Squant = ? WHERE ID = ?")},
                {{*quantity, xBuild->Value(row, kBuildID)}}, QStringLiteral("grdCompBuild_AfterColUpdate")))
        return false;
    if (rsCompBuild) rsCompBuild->Requery();
    UpdateCompBuild();
    StoreBuildCost(QStringLiteral("grdCompBuild_AfterColUpdate"));
    return true;
}

void ResLibrary::DeleteBuildLine(int row) {
    if (!xBuild->InRange(row, kBuildID)) return;
    if (ui::MsgBox("Are you sure you want to delete " + xBuild->Value(row, kBuildDescription).toString() +
                       "?",
                   ui::vbYesNo, QStringLiteral("Dunvary")) != ui::vbYes)
        return;
    if (!RunAll({QStringLiteral("DELETE FROM tblCompBuild WHERE ID = ?")}, {{xBuild->Value(row, kBuildID)}},
                QStringLiteral("cmdDelRes_Click")))
        return;
    if (rsCompBuild) rsCompBuild->Requery();
    UpdateCompBuild();
}

QString ResLibrary::CompositeName(const QVariant& compositeID) const {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (ResLibraryConnection &&
        rs->Open(QStringLiteral("SELECT Description FROM tblComposites WHERE ResID = ?"), {compositeID},
                 ResLibraryConnection, true) == 0 &&
        !rs->Eof())
        return rs->Value(0).toString();
    return "composite " + compositeID.toString();
}

bool ResLibrary::AddCompositeCost(const QVariant& compositeID, double factor, double& cost,
                                  QList<qint32>& path) {
    const qint32 id = compositeID.toInt();
    if (path.contains(id)) {
        Tell(CompositeName(compositeID) + " is built from itself: its cost cannot be worked out.");
        return false;
    }
    jet::RecordsetPtr lines = jet::Recordset::Create();
    const int rc = lines->Open(QStringLiteral("SELECT SID, Squant, Composite FROM tblCompBuild WHERE DID = ? "
                                              "ORDER BY ID"),
                               {compositeID}, ResLibraryConnection, true);
    if (rc != 0) {
        ReportError(rc, lines->LastError().description, QStringLiteral("AddCompositeCost"),
                    kResLibraryModule);
        return false;
    }
    path.push_back(id);
    for (; !lines->Eof(); lines->MoveNext()) {
        const QVariant sid = lines->Value(0);
        const double quantity = lines->Value(1).toDouble() * factor;
        const QVariant isComposite = lines->Value(2);
        if (isComposite.isValid() && isComposite.toDouble() != 0) {
            if (!AddCompositeCost(sid, quantity, cost, path)) return false;
            continue;
        }
        if (!FindRow(rsResources, QStringLiteral("ResID"), sid)) {
            Tell("Resource " + sid.toString() + " of " + CompositeName(compositeID) +
                 " no longer exists: its cost cannot be worked out.");
            return false;
        }
        const std::optional<ResourcePrice> price = PriceOf(rsResources);
        if (!price) {
            Tell(rsResources->Value(QStringLiteral("Description")).toString() +
                 " has no supply cost: the cost of " + CompositeName(compositeID) + " cannot be worked out.");
            return false;
        }
        cost += BuildUpLineCost(quantity, *price).net;
    }
    path.pop_back();
    return true;
}

void ResLibrary::RecostUsers(const QVariant& resID) {
    // The composites with a line of the resource, then those with a line of one of them, and so on up.
    QList<QVariant> users;
    QSet<qint32> seen;
    const auto addUsers = [&](const QVariant& component, const char* composite) {
        jet::RecordsetPtr rs = jet::Recordset::Create();
        const int rc = rs->Open(QStringLiteral("SELECT DISTINCT DID FROM tblCompBuild WHERE SID = ? AND "
                                               "Composite = %1 ORDER BY DID")
                                    .arg(QString::fromLatin1(composite)),
                                {component}, ResLibraryConnection, true);
        if (rc != 0) {
            ReportError(rc, rs->LastError().description, QStringLiteral("UpdateComposites"),
                        kResLibraryModule);
            return false;
        }
        for (; !rs->Eof(); rs->MoveNext())
            if (!vb::IsNull(rs->Value(0)) && !seen.contains(rs->Value(0).toInt())) {
                seen.insert(rs->Value(0).toInt());
                users << rs->Value(0);
            }
        return true;
    };
    if (!addUsers(resID, "FALSE")) return;
    for (qsizetype i = 0; i < users.size(); ++i)
        if (!addUsers(users[i], "TRUE")) return;
    for (const QVariant& did : users) {
        double cost = 0;
        QList<qint32> path;
        if (!AddCompositeCost(did, 1, cost, path)) continue;
        if (!RunAll({QStringLiteral("UPDATE tblComposites SET SupplyCost = ? WHERE ResID = ?")},
                    {{cost, did}}, QStringLiteral("UpdateComposites")))
            return;
    }
}

void ResLibrary::UpdateComposites() {
    if (!HasRow(rsResDetails) || !ResLibraryConnection) return;
    RecostUsers(rsResDetails->Value(QStringLiteral("ResID")));
    if (rsComposites) rsComposites->Requery();
    if (rsCompDetails && rsCompDetails->IsOpen()) {
        const int row = rsCompDetails->AbsolutePosition();
        rsCompDetails->Requery();
        if (row > 0 && row <= rsCompDetails->RecordCount()) rsCompDetails->SetAbsolutePosition(row);
        if (Opened) Opened(7);
    }
}

void ResLibrary::PickerEdited() {
    if (!SaveRow(rsResDetails, QStringLiteral("grdDetails2_AfterColUpdate"))) return;
    if (rsResources) rsResources->Requery();
    UpdateComposites();
    UpdateCompBuild();
}
