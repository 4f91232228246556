#pragma once
// A project opened without its window and edited through the headless row buffer, with helpers to read the
// project's rows back through the bill's own connection.

#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "bill/HeadlessBillEdit.h"
#include "core/mdlGlobal.h"
#include "platform/ui/ScriptedAnswers.h"

#include <memory>

namespace billfx {

class EditTest : public BillTest {
protected:
    void TearDown() override {
        edit.reset();
        bill.reset();
        AutoLevelFromCodeSetting = false;
        CostPlanOn = false;
        AutoCorrectList = {};
        BillTest::TearDown();
    }

    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
        edit = std::make_unique<HeadlessBillEdit>(*bill);
    }

    // A unit of the configuration database (Dims 1), for the project opened after it.
    void AddUnit(const QString& unit, int places) {
        ASSERT_EQ(ConfigConnection->Execute("INSERT INTO tblUnits (Units, Dims, DP) VALUES (?, 1, ?)",
                                            {unit, places}),
                  0);
    }

    // Dimension rows of the item with that code, one a value (TimesIn and TimesInVal; A, B and C 1).
    void Dims(const QString& code, const QList<double>& values) {
        QStringList statements;
        int order = 1;
        for (double v : values)
            statements
                << QString(
                       "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) "
                       "SELECT ItemID, 1, 1, 1, '%1', %1, %2 FROM tblMainData WHERE [Primary Code] = '%3'")
                       .arg(v)
                       .arg(order++)
                       .arg(code);
        Run(statements);
    }

    // The rows of a query on the open bill's connection, fields joined by "|" (Null as "<null>").
    QStringList Query(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        auto rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(sql, params, bill->conData(), true), 0) << sql.toStdString();
        for (; rs->IsOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->FieldCount(); ++i)
                fields << (rs->Value(i).isNull() ? QString("<null>") : rs->Value(i).toString());
            out << fields.join('|');
        }
        return out;
    }

    qint32 Id(const QString& code) {
        const QStringList r = Query("SELECT ItemID FROM tblMainData WHERE [Primary Code] = ?", {code});
        return r.isEmpty() ? 0 : r.first().toInt();
    }

    // The stored value of a field of the item with that code.
    QString Stored(const QString& code, const QString& field) {
        const QStringList r = Query("SELECT [" + field + "] FROM tblMainData WHERE ItemID = ?", {Id(code)});
        return r.isEmpty() ? QString("<none>") : r.first();
    }

    // The item's dimension rows: A|B|C|TimesIn|TimesInVal|OrderNo, in order.
    QStringList DimRows(const QString& code) {
        return Query("SELECT A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations WHERE ItemID = ? "
                     "ORDER BY OrderNo, DimID",
                     {Id(code)});
    }

    // The item's rate lines: Description|BuyRate.
    QStringList RateRows(const QString& code) {
        return Query("SELECT Description, BuyRate FROM tblRates WHERE BillID = ? ORDER BY ItemID",
                     {Id(code)});
    }

    // Makes the item current as code does.
    void At(const QString& code) { ASSERT_TRUE(edit->GoTo(Id(code))) << code.toStdString(); }

    std::unique_ptr<HeadlessBillOpen> bill;
    std::unique_ptr<HeadlessBillEdit> edit;
};

} // namespace billfx
