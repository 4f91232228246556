#pragma once
// The dimension sheet of a bill item without the window, as the dimension commands use it: the project opened
// headless with the item of a Primary Code current, the bill's row change onto it, and the print of its rows,
// status, sheet lines and quantities.
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/DimensionPaper.h"
#include "measure/DimensionSheet.h"

#include <QFileInfo>
#include <memory>

namespace dimsdriver {

// A value as the commands print it: numbers in their shortest form with ".", Null empty.
inline QString Cell(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

inline QString Line(const QString& tag, const QVariantList& cells) {
    QStringList parts{tag};
    for (const QVariant& v : cells)
        parts << Cell(v);
    return parts.join(QLatin1Char('\t'));
}

// The project opened headless with the item of a Primary Code current and its sheet loaded.
class DimsSession {
public:
    DimsSession(QTextStream& out, bool yes) : prompter_(out, yes) {}
    DimsSession(const DimsSession&) = delete;
    DimsSession& operator=(const DimsSession&) = delete;

    bool Open(const QString& file, const QString& code, QTextStream& err) {
        // The run's own copy of the seed, so that runs side by side do not lock each other.
        if (!dvtool::OpenConfig(QString(), err)) return false;
        const QFileInfo fi(file);
        DataFolder = fi.absolutePath() + "/";
        bill_ = std::make_unique<HeadlessBillOpen>(fi.absoluteFilePath());
        if (bill_->Open() != 0) {
            err << "the bill was not opened\n";
            return false;
        }
        sheet_ = std::make_unique<DimensionSheet>(window, bill_.get());
        const jet::RecordsetPtr rs = bill_->cData();
        rs->MoveFirst();
        if (!rs->FindValue(QStringLiteral("Primary Code"), code) || rs->Eof()) {
            err << "no item " << code << "\n";
            return false;
        }
        itemId_ = rs->Value(QStringLiteral("ItemID")).toInt();
        return true;
    }

    // The bill's row change onto the item: the sheet loaded, then the write-back.
    void Arrive() {
        sheet_->LoadData();
        sheet_->UpdateBillQuant();
        sheet_->blnProcessing = false;
    }

    // The sheet line where a row (by OrderNo) begins, -1 when none.
    int FirstLineOf(double orderNo) const {
        const int k = RowIndexOf(orderNo);
        const auto paper = sheet_->Sheet();
        for (int line = 0; k >= 0 && line < paper->Count(1); ++line)
            if (paper->Value(line, kPaperRowId).toString() == QString::number(k)) return line;
        return -1;
    }
    // A row's 0-based place in OrderNo order, -1 when none.
    int RowIndexOf(double orderNo) const {
        int k = 0;
        for (const QVariant& v : Column(QStringLiteral("OrderNo"))) {
            if (v.toDouble() == orderNo) return k;
            ++k;
        }
        return -1;
    }
    // Makes the row of that OrderNo current in cCalcs; false when there is none.
    bool FindRow(double orderNo) {
        const jet::RecordsetPtr rows = sheet_->cCalcs;
        rows->MoveFirst();
        return rows->FindValue(QStringLiteral("OrderNo"), orderNo) && !rows->Eof();
    }

    // Leaves the item (the write-back) and prints the rows, status, sheet and quantities.
    void LeaveAndPrint(QTextStream& out) {
        sheet_->UpdateBillQuant();
        sheet_->LeaveItem();
        PrintRows(out);
        out << Line(QStringLiteral("status"), {sheet_->StatusText1, sheet_->StatusText2}) << "\n";
        if (!sheet_->GridShown) {
            const auto paper = sheet_->Sheet();
            for (int line = 0; line < paper->Count(1); ++line) {
                QVariantList cells;
                for (int c = 0; c < kPaperColumns; ++c)
                    cells << paper->Value(line, c);
                out << Line(QStringLiteral("line"), cells) << "\n";
            }
        }
        PrintQuantities(out);
    }

    // "row" and the fields of each of the item's rows in OrderNo order.
    void PrintRows(QTextStream& out) const {
        const jet::ConnectionPtr con = bill_->conData();
        jet::RecordsetPtr rows;
        OpenRecordset(
            rows, con,
            QStringLiteral("SELECT OrderNo, TimesIn, TimesInVal, A, B, C, Notes1, LinkType, LinkCode, "
                           "Link, LinkA, LinkB, LinkC, LinkD FROM tblCalculations WHERE ItemID = ") +
                QString::number(itemId_) + QStringLiteral(" ORDER BY OrderNo"),
            true);
        for (; rows && !rows->Eof(); rows->MoveNext()) {
            QVariantList cells;
            for (int i = 0; i < rows->FieldCount(); ++i)
                cells << rows->Value(i);
            out << Line(QStringLiteral("row"), cells) << "\n";
        }
    }

    // The item's "Quantity" and "Actual Quantity".
    void PrintQuantities(QTextStream& out) const {
        const jet::ConnectionPtr con = bill_->conData();
        jet::RecordsetPtr item;
        OpenRecordset(item, con,
                      QStringLiteral("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = ") +
                          QString::number(itemId_),
                      true);
        if (item && !item->Eof()) {
            out << Line(QStringLiteral("Quantity"), {item->Value(0)}) << "\n";
            out << Line(QStringLiteral("Actual Quantity"), {item->Value(1)}) << "\n";
        }
    }

    void Close() {
        sheet_.reset();
        if (bill_) bill_->Close();
        if (ConfigConnection) ConfigConnection->Close();
    }

    DimensionSheet& Sheet() { return *sheet_; }
    qint32 ItemId() const { return itemId_; }
    HeadlessBillOpen& Bill() { return *bill_; }
    HeadlessDimensionsWindow window;

private:
    QList<QVariant> Column(const QString& field) const {
        jet::RecordsetPtr rs;
        OpenRecordset(rs, bill_->conData(),
                      "SELECT " + field + " FROM tblCalculations WHERE ItemID = " + QString::number(itemId_) +
                          " ORDER BY OrderNo",
                      true);
        QList<QVariant> out;
        for (; rs && !rs->Eof(); rs->MoveNext())
            out << rs->Value(0);
        return out;
    }

    dvtool::AnsweringPrompter prompter_;
    std::unique_ptr<HeadlessBillOpen> bill_;
    std::unique_ptr<DimensionSheet> sheet_;
    qint32 itemId_ = 0;
};

} // namespace dimsdriver
