#pragma once
// Editing a bill without its window: the bill grid's current row kept as a row buffer over the current row
// of a headless bill's cData, with the edit rules run in the order the grid runs them. For tests and the
// test driver.

#include "bill/BillEditRules.h"

#include <QStringList>
#include <map>

class HeadlessBillOpen;

class HeadlessBillEdit final : public BillEditRow {
public:
    // The columns are the bill's fields followed by the computed columns.
    explicit HeadlessBillEdit(HeadlessBillOpen& bill);

    // Makes item `itemId` current as code does (no events); the pending row is dropped. False when the bill
    // has no such item.
    bool GoTo(qint32 itemId);
    // The person moves to item `itemId`: BeforeRowColChange on the current row, then its pending cells
    // written. False when the bill has no such item, or when the file refused the row (said; the row keeps
    // its change).
    bool MoveTo(qint32 itemId);
    // The person types `text` into column `caption` of the current row and ends the edit: the column's rule,
    // then, when it accepted the cell, the derived values. True when the cell was accepted and written; false
    // when the rule refused it, or when the file refused the row (said; the row keeps the typed change).
    bool Type(const QString& caption, const QVariant& text);
    // The person presses Esc: as in the bill grid, a row that holds a change has it undone with what the
    // window holds besides (the held edit settled as a cancel); nothing is written. False when nothing was
    // held.
    bool Escape();
    // True while the row holds a change not yet written.
    bool DataChanged() const { return !pending_.empty(); }
    int Col() const { return col_; }
    int ColumnIndex(const QString& caption) const; // -1 when there is no such column

    BillOpenHost& Bill() override;
    QString Caption(int index) const override;
    QVariant Cell(const QString& caption) const override;
    void SetCell(const QString& caption, const QVariant& value) override;
    bool WriteRow(jet::Error& why) override;
    bool RowChanged() const override { return DataChanged(); }
    void Refresh() override;
    void SetCurrentColumn(int index) override { col_ = index; }
    std::array<QString, 7>& BillCodes() override { return billCodes_; }
    bool& MeasuredItemCopied() override { return measuredItemCopied_; }

private:
    bool HasField(const QString& caption) const;

    HeadlessBillOpen& bill_;
    QStringList captions_;
    std::map<QString, QVariant> pending_; // by lower-case caption
    quint64 serial_ = 0;                  // grows whenever the row is written or dropped
    int col_ = 0;
    std::array<QString, 7> billCodes_;
    bool measuredItemCopied_ = false;
};
