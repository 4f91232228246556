#include "resources/analysis/ResLibraryUpdate.h"

#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/clsGeneral.h"
#include "resources/analysis/AnalysisShared.h"

#include <QDate>
#include <cmath>

namespace {

// A project or a description library: their items table is keyed by Primary Code and they keep their
// settings in tblOptions. A resource library may keep the tblMainData of its older layout after an upgrade,
// so that table alone says nothing.
bool IsProjectOrDescLibrary(const jet::ConnectionPtr& con) {
    if (!TableExists(QStringLiteral("tblOptions"), con)) return false;
    for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(QStringLiteral("tblMainData")))
        if (c.name.compare(QLatin1String("Primary Code"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

ResLibraryUpdate::ResLibraryUpdate(const ResAnalysisModel& model) : model_(model) {}

ResLibraryUpdate::Result ResLibraryUpdate::UpdatePriceBook() {
    const QString path =
        ui::GetOpenFileName(QStringLiteral("Dunvary Resource Library (*.dvr)|*.dvr|All Files (*.*)|*.*"),
                            Setting(settings::keys::DefReslibs));
    if (path.isEmpty()) return Result::Cancelled;
    return UpdateLibrary(path);
}

bool ResLibraryUpdate::Refuse(const QString& path) {
    ui::MsgBox(path + QStringLiteral(" is not a resource library. Nothing was updated."), ui::vbExclamation,
               QStringLiteral("Dunvary"));
    return false;
}

ResLibraryUpdate::Result ResLibraryUpdate::NotUpdated(const QString& path, const QString& why) {
    if (lib_) lib_->Close();
    ui::MsgBox("The resource library " + path + " was not updated: " + why, ui::vbExclamation,
               QStringLiteral("Dunvary"));
    return Result::Failed;
}

ResLibraryUpdate::Result ResLibraryUpdate::UpdateLibrary(const QString& path) {
    // A bill or a description library holds copies of the resource tables too; only a library file is
    // written, and never through the price book's connection, which keeps its own file.
    const bool opened = OpenConnection(lib_, path, QString()) == 0;
    // A library that another program (or instance) holds is sound: it is said to be in use, not refused.
    if ((!opened && jet::IsInUse(lib_->LastError())) || (opened && jet::HeldForWritingElsewhere(lib_)))
        return NotUpdated(path, InUseReason());
    if (!opened || !TableExists(QStringLiteral("tblResources"), lib_) ||
        !TableExists(QStringLiteral("tblComposites"), lib_) || IsProjectOrDescLibrary(lib_)) {
        if (lib_) lib_->Close();
        Refuse(path);
        return Result::Refused;
    }
    analysed_.clear();
    kept_.clear();
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, model_.conData(), QStringLiteral("SELECT DISTINCT ResID FROM tblRatesTemp"), true))
        return NotUpdated(path, "the bill's resources cannot be read (" + LastErrorText + ").");
    for (; !rs->Eof(); rs->MoveNext())
        if (!IsNull(rs->Value(0))) analysed_.insert(rs->Value(0).toLongLong());

    jet::Transaction tx(lib_);
    int rc = tx.BeginResult();
    CalcError err;
    if (rc) err = {rc, QString(), lib_->LastError().description};
    const int rows = model_.DetailArray ? model_.DetailArray->Count(1) : 0;
    QSet<qint64> done; // a resource priced two ways has a row for each price: it is written once
    for (int r = 0; rc == 0 && r < rows; ++r) {
        const qint64 id = std::llabs(model_.DetailArray->Value(r, detailcol::ResID).toLongLong());
        if (done.contains(id)) continue;
        done.insert(id);
        if ((rc = UpdatePriceBookResources(qint32(id), r)))
            err = {rc, QString(), lib_->LastError().description};
    }
    if (rc == 0) rc = UpdatePriceBookComposites(&err);
    if (rc == 0 && (rc = tx.Commit())) err = {rc, QString(), lib_->LastError().description};
    if (rc) {
        tx.Rollback();
        // A refused write (another program, a full disk, a read-only file) is said in words.
        const jet::Error written{err.number, err.description};
        return NotUpdated(path, IsRefusedWrite(written) ? WriteFailureReason(written) : err.description);
    }
    lib_->Close();
    QString said = QStringLiteral("Resource library updated");
    if (!kept_.isEmpty())
        said +=
            QStringLiteral("\n\nThe library keeps its own figures where the analysis has no one figure to "
                           "give:\n") +
            kept_.join(QLatin1Char('\n'));
    ui::MsgBox(said, ui::vbInformation, QStringLiteral("Dunvary"));
    return Result::Updated;
}

int ResLibraryUpdate::UpdatePriceBookResources(qint32 resId, int row) {
    using namespace detailcol;
    if (!analysed_.contains(resId)) return 0;
    const grid::XArrayDB& a = *model_.DetailArray;
    // A resource none of whose lines is on a bill item shows nothing of its own to carry.
    if (NumberOr(a.Value(row, LineCount), 0) <= 0) return 0;
    const qint32 mask = model_.ChangeMask.size() > size_t(row) ? model_.ChangeMask[size_t(row)] : 0;
    QStringList sets, kept;
    QVariantList values;
    const auto set = [&](const char* column, const QVariant& value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values << value;
    };
    // A Buy Rate of 1 shown only because the bill has no price is no price to carry, nor is one of the
    // several prices the resource's lines are bought at (unless one was typed, which all its rows now show).
    bool onePrice = true;
    for (const int r : model_.RowsOfResource(row))
        onePrice =
            onePrice &&
            NumericOrZeroFormatted(a.Value(r, BuyRate)) == NumericOrZeroFormatted(a.Value(row, BuyRate)) &&
            NumericOrZeroFormatted(a.Value(r, SupplyQuantity)) ==
                NumericOrZeroFormatted(a.Value(row, SupplyQuantity));
    if ((mask & changebit::BuyRate) || (!model_.PriceDefaulted(row) && onePrice))
        set("SupplyCost", NumericOrZeroFormatted(a.Value(row, BuyRate)));
    else
        kept << (onePrice ? QStringLiteral("price (the bill has none)")
                          : QStringLiteral("price (its lines differ)"));
    // A percentage typed in the analysis holds for all the resource's lines; otherwise the one the lines
    // agree on. A blend of different figures is no figure of the resource's and is never written.
    const struct {
        const char* column;
        int shown, stored;
        qint32 bit;
        const char* name;
    } percents[] = {{"Waste", Waste, StoredWaste, 0, "waste"},
                    {"Adjust", Adjust, StoredAdjust, changebit::Adjust, "adjustment"},
                    {"Discount", Discount, StoredDiscount, changebit::Discount, "discount"}};
    QStringList differ;
    for (const auto& p : percents) {
        if (mask & p.bit)
            set(p.column, NumericOrZeroFormatted(a.Value(row, p.shown)));
        else if (!IsNull(a.Value(row, p.stored)))
            set(p.column, NumericOrZeroFormatted(a.Value(row, p.stored)));
        else
            differ << QString::fromLatin1(p.name);
    }
    if (!differ.isEmpty()) kept << differ.join(QStringLiteral(", ")) + QStringLiteral(" (its lines differ)");
    set("CostCode", Text(a.Value(row, CostCode)));
    set("Description", Text(a.Value(row, Description)));
    set("[Date]", QDate::currentDate());
    values << resId;
    long long written = 0;
    const int rc = lib_->Execute(QStringLiteral("UPDATE tblResources SET ") +
                                     sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ResID = ?"),
                                 values, &written);
    // Named only when the library holds the resource: one it lacks changes nothing.
    if (rc == 0 && !kept.isEmpty() && written > 0)
        kept_ << Text(a.Value(row, Description)) + QStringLiteral(": ") + kept.join(QStringLiteral("; "));
    return rc;
}

int ResLibraryUpdate::UpdatePriceBookComposites(CalcError* err) {
    jet::RecordsetPtr composites, resources;
    if (int rc = OpenRecordset(composites, lib_, QStringLiteral("SELECT ResID FROM tblComposites"), true))
        return Fail(err, QStringLiteral("tblComposites"), rc, LastErrorText);
    // Read after the resources were written, so the composites cost at the new prices.
    if (int rc = OpenRecordset(resources, lib_, QStringLiteral("SELECT * FROM tblResources"), true))
        return Fail(err, QStringLiteral("tblResources"), rc, LastErrorText);
    clsGeneral calc;
    calc.SetRs(resources);
    calc.SetCon(lib_);
    calc.SetQuant(1);
    const QString update = QStringLiteral("UPDATE tblComposites SET SupplyCost = ?, Profits = ?, waste = ?, "
                                          "adjust = ?, discount = ? WHERE ResID = ?");
    for (; !composites->Eof(); composites->MoveNext()) {
        const QVariant id = composites->Value(0);
        if (IsNull(id)) continue;
        calc.SetID(id.toInt());
        if (int rc = calc.CompTotal(err)) return rc;
        if (lib_->Execute(update, {calc.NetTotal(), Percent(calc.Profits()), Percent(calc.Waste()),
                                   Percent(calc.Adjust()), Percent(calc.Discount()), id}) != 0)
            return Fail(err, QStringLiteral("tblComposites"), lib_->LastError());
    }
    return 0;
}
