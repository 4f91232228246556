#pragma once
// A bill without a window: a project file's connection and its bill recordset in the order of the project's
// sort keys, for the test driver and tests of the bill services. It does what the bill window does for those
// services and nothing of its loading (no compaction, upgrade or check).

#include "calc/BillContext.h"

#include <QString>

class HeadlessBill : public BillContext {
public:
    HeadlessBill() = default;
    ~HeadlessBill() override; // stops being the current bill
    HeadlessBill(const HeadlessBill&) = delete;
    HeadlessBill& operator=(const HeadlessBill&) = delete;

    // Connects to the project at `path`, sets SortField1 to SortField3 from its "sort1" to "sort3" options
    // ("Primary Code", "None", "None" when missing or not a column of tblMainData) and opens the bill.
    // `makeCurrent`: becomes the current bill. 0 or the error number (LastErrorText says why).
    int Open(const QString& path, bool makeCurrent = true);
    void Close();

    QString ID() const override { return id_; }
    jet::ConnectionPtr conData() const override { return con_; }
    jet::RecordsetPtr cData() const override { return cData_; }
    jet::RecordsetPtr RsClone() const override { return rsClone_; }

    void ResortBill(qint32 lngId = 0, int intRow = 0) override;
    void UpdateStatusBar() override;
    void SetRsTotal() override;
    void RefreshGrid() override {}
    void ShowProgressBar(bool visible) override { progressVisible_ = visible; }
    void SetProgress(int percent) override { progress_ = percent; }

    // What the window would show: the net total of the last UpdateStatusBar and the progress bar.
    double NetTotal() const { return netTotal_; }
    bool ProgressVisible() const { return progressVisible_; }
    int Progress() const { return progress_; }

private:
    void ReadSortKeys();

    QString id_;
    jet::ConnectionPtr con_;
    jet::RecordsetPtr cData_;
    jet::RecordsetPtr rsClone_;
    jet::RecordsetPtr rsGtotal_;
    double netTotal_ = 0;
    bool progressVisible_ = false;
    int progress_ = 0;
};
