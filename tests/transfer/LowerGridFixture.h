#pragma once
// A project opened without a window and a description library made by the program's own creator, with the
// lower grid over the two.

#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "transfer/HeadlessLowerGrid.h"

#include <memory>

namespace lowerfx {

struct Entry {
    QString code;
    int level;
    QString description;
    QString units;
    QString use;
};

class LowerGridTest : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        library = dir.file("L.dvl");
        ASSERT_EQ(clsDBManagement().CreateDescLibrary(library), 0);
        AddEntries({{"D", 0, "Masonry", "", ""},
                    {"D20", 1, "Brick walls", "", "G20"},
                    {"G20", 1, "Walls", "", ""},
                    {"G20.010", 2, "Half brick wall", "m2", ""}});
    }
    void TearDown() override {
        lower.reset();
        if (bill) bill->Close();
        bill.reset();
        LibraryConnection.reset();
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        for (QString* v : {&NewItemElement, &NewItemLocation, &NewItemGroup, &NewItemTrade, &NewItemBill,
                           &NewItemSupplier, &NewItemType, &NewItemPlot})
            v->clear();
        BillTest::TearDown();
    }

    void AddEntries(const QList<Entry>& entries, const QString& file = QString()) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, file.isEmpty() ? library : file, QString()), 0);
        for (const Entry& e : entries)
            ASSERT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, [Use]) "
                             "VALUES (?, ?, ?, ?, ?)",
                             {e.code, e.level, e.description, e.units.isEmpty() ? QVariant() : e.units,
                              e.use.isEmpty() ? QVariant() : e.use}),
                0)
                << con->LastError().description.toStdString();
        con->Close();
    }

    // Opens the project and shows `lib` (the fixture's library by default) as the remembered library.
    void OpenWithLibrary(const QString& lib = QString()) {
        SaveSetting("Defaults", "LastDlib", lib.isEmpty() ? library : lib);
        Open();
        lower->LowerGridLibrary();
    }
    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
        CurrentBillPath = path;
        lower = std::make_unique<HeadlessLowerGrid>(*bill);
    }

    // The Primary Codes the lower grid shows.
    QStringList Shown() {
        const jet::RecordsetPtr rs = bill->Data().RsLower;
        return rs && rs->IsOpen() ? Codes(rs->Clone()) : QStringList();
    }
    // Makes the entry current, as a click on its row does.
    void Pick(const QString& code) {
        const jet::RecordsetPtr rs = bill->Data().RsLower;
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code)) << code.toStdString();
    }
    void Down(const QString& code) {
        Pick(code);
        lower->GetBillCode();
        lower->IncrementGridLayer();
    }
    // What the drop of a library row on the bill grid runs.
    void Drop(const QString& code) {
        Pick(code);
        lower->GetBillCode();
        lower->AddRecordToProject();
        lower->IncrementGridLayer();
    }
    QString CurrentCode() {
        const jet::RecordsetPtr rs = bill->cData();
        return rs->Eof() || rs->Bof() ? QString() : rs->Value("Primary Code").toString();
    }

    QString library;
    std::unique_ptr<HeadlessBillOpen> bill;
    std::unique_ptr<HeadlessLowerGrid> lower;
};

} // namespace lowerfx
