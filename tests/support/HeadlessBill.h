#pragma once
// The current bill without its window, over a project file, for tests and the test driver: the project
// connection, the bill in the order of its sort keys with its clone, the bill's total, and the part of the
// bill window's loading that the windowless services take part in. Header-only, so that the test driver
// can use it too (it links the program's libraries but not the test support library).

#include "calc/BillContext.h"
#include "calc/frmBill2Upgrade.h"
#include "calc/mdlCalculate.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"

#include <QStringList>

namespace testsupport {

class HeadlessBill : public BillContext {
public:
    HeadlessBill() = default;
    ~HeadlessBill() override { Close(); }
    HeadlessBill(const HeadlessBill&) = delete;
    HeadlessBill& operator=(const HeadlessBill&) = delete;

    // Connects to the project (conData, also as BillConnection), opens BillOptionsRecordset when the file has
    // a tblOptions, and becomes the current bill. The bill itself is read by Load or ResortBill.
    // 0 or the error number (LastErrorText says why).
    int Open(const QString& path) {
        Close();
        path_ = path;
        if (int rc = OpenConnection(con_, path, QString())) return rc;
        BillConnection = con_;
        if (TableExists(QStringLiteral("tblOptions"), con_)) {
            if (int rc = OpenRecordset(options_, con_, QStringLiteral("SELECT * FROM tblOptions"), false))
                return rc;
            BillOptionsRecordset = options_;
        }
        SetCurrentBill(this);
        return 0;
    }

    // The bill window's loading once connected, without what belongs to the window alone (compaction, undo
    // tables, number format, calculation check): the upgrade ladder when the stored revision differs from
    // VersionNumber (its errors 91 and 3021 passed over), the primary keys, the bill in its sort order, the
    // numeric rates and the revision stamp when it still differs, and the cost-plan mode. 0 or the number of
    // the error that stopped it.
    int Load(QStringList* stepsRun = nullptr, CalcError* err = nullptr) {
        if (RevisionDiffers()) {
            const int rc = UpgradeBill(con_, options_, stepsRun, err);
            if (rc != 0 && rc != 91 && rc != 3021) return rc;
        }
        AddPrimaryKeys(con_);
        SortField1 = Option(QStringLiteral("sort1"), QStringLiteral("Primary Code"));
        SortField2 = Option(QStringLiteral("sort2"), QStringLiteral("None"));
        SortField3 = Option(QStringLiteral("sort3"), QStringLiteral("None"));
        ResortBill(0, 0);
        if (!cData_) return LastDbResult;
        if (RevisionDiffers()) {
            if (int rc = UpdateNetRateVals(cData_, err)) return rc;
            SetInfoValue(options_, QStringLiteral("Revision"), VersionNumber);
        }
        const QString mode = Option(QStringLiteral("costplan"), QStringLiteral("False"));
        CostPlanOn = mode.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || mode == "-1" || mode == "1";
        if (int rc = ApplyCostPlanMode(cData_, err)) return rc;
        ResortBill(0, 0);
        return 0;
    }

    void Close() {
        if (CurrentBill() == this) SetCurrentBill(nullptr);
        if (BillOptionsRecordset == options_) BillOptionsRecordset.reset();
        if (BillConnection == con_) BillConnection.reset();
        cData_.reset();
        rsClone_.reset();
        rsGtotal_.reset();
        options_.reset();
        if (con_) con_->Close();
        con_.reset();
    }

    // The bill's net total as the window shows it (the query SetRsTotal made last), read afresh.
    double Total() {
        if (!rsGtotal_) SetRsTotal();
        if (!rsGtotal_ || rsGtotal_->Requery() != 0 || rsGtotal_->Eof()) return 0;
        return rsGtotal_->Value(QStringLiteral("uMax")).toDouble();
    }
    QString TotalSql() const { return rsGtotal_ ? rsGtotal_->Source() : QString(); }
    bool ProgressShown() const { return progressShown_; }
    int Progress() const { return progress_; }

    QString ID() const override { return path_; }
    jet::ConnectionPtr conData() const override { return con_; }
    jet::RecordsetPtr cData() const override { return cData_; }
    jet::RecordsetPtr RsClone() const override { return rsClone_; }

    void ResortBill(qint32 lngId, int /*intRow: no grid here*/) override {
        if (!con_) return;
        if (lngId == 0 && cData_ && !cData_->Eof() && !cData_->Bof())
            lngId = cData_->Value(QStringLiteral("ItemID")).toInt();
        BillSql = clsDBManagement().SetSql();
        jet::RecordsetPtr rs;
        LastDbResult = OpenRecordset(rs, con_, BillSql, false);
        if (LastDbResult != 0) return;
        cData_ = rs;
        rsClone_ = rs->Clone();
        if (lngId != 0 && rs->RecordCount() > 0) {
            rs->MoveFirst();
            if (!rs->FindValue(QStringLiteral("ItemID"), lngId)) rs->MoveFirst();
        }
    }
    void UpdateStatusBar() override { Total(); }
    void SetRsTotal() override {
        const QString sql =
            CostPlanOn
                ? QStringLiteral("SELECT SUM ([Actual Quantity] * [NetRateVal]) as uMax from tblMainData WHERE Level = 0")
                : QStringLiteral("Select Sum([Actual Quantity]*[NetRateVal]) as uMax from tblMainData");
        LastDbResult = OpenRecordset(rsGtotal_, con_, sql, true);
        if (LastDbResult != 0) LastErrorText.clear();
    }
    void RefreshGrid() override {}
    void ShowProgressBar(bool visible) override { progressShown_ = visible; }
    void SetProgress(int percent) override { progress_ = percent; }

private:
    bool RevisionDiffers() {
        const QVariant stored = GetInfoValue(options_, QStringLiteral("Revision"));
        if (stored.typeId() == QMetaType::QString) return stored.toString() != QString::number(VersionNumber);
        return stored.toDouble() != VersionNumber;
    }
    QString Option(const QString& name, const QString& fallback) {
        if (!options_) return fallback;
        return GetInfoValue(options_, name, fallback, QStringLiteral("string")).toString();
    }

    QString path_;
    jet::ConnectionPtr con_;
    jet::RecordsetPtr options_;
    jet::RecordsetPtr cData_;
    jet::RecordsetPtr rsClone_;
    jet::RecordsetPtr rsGtotal_;
    bool progressShown_ = false;
    int progress_ = 0;
};

} // namespace testsupport
