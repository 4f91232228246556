#pragma once
// A project opened in a bill window as OpenDocument opens it (registered, then shown), with the main
// window's bands the bill window hands to itself; the windows are unloaded after each test.

#include "BillFixture.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/ActiveBarToolbar.h"
#include "measure/cDims.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"

#include <QHeaderView>
#include <QMainWindow>

namespace billfx {

class BillWindowTest : public BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        colbills = std::make_shared<cBills>();
        coldims = std::make_shared<cDims>();
        bar = new bars::ActiveBar(&main);
        for (const char* key : {"barMain", "barProject", "mnuProject"})
            bar->AddBand(key, key, bars::BandKind::Toolbar);
        MainActiveBar = bar;
        toolbarBefore = Service<MainToolbar>::Install(&toolbar);
    }
    void TearDown() override {
        for (int i = colbills->Count(); i >= 1; --i)
            if (frmBill2* w = colbills->Item(i)) w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainActiveBar = nullptr;
        Service<MainToolbar>::Install(toolbarBefore);
        colbills.reset();
        coldims.reset();
        SortField1 = "Primary Code";
        SortField2 = SortField3 = "None";
        CostPlanOn = false;
        BillTest::TearDown();
    }

    frmBill2* OpenWindow() {
        frmBill2* w = colbills->Add(path);
        coldims->Add(path);
        EXPECT_TRUE(w->Show());
        return w;
    }

    // The rows the bill grid shows whole.
    static int FullRows(const grid::Grid* g) {
        return g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize());
    }

    static QString CodeAt(const grid::Grid* g, grid::Bookmark b) {
        return g->Columns("Primary Code")->CellText(b);
    }

    static qint32 CurrentId(frmBill2* w) {
        const jet::RecordsetPtr rs = w->cData();
        return rs->Eof() || rs->Bof() ? 0 : rs->Value("ItemID").toInt();
    }

    // The ItemID of the item with this code.
    qint32 IdOf(const QString& code) {
        const QStringList r = Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        return r.isEmpty() ? 0 : r.first().toInt();
    }

    QMainWindow main;
    bars::ActiveBar* bar = nullptr;
    // The edit rules read the main toolbar's tools through the service, as in the program.
    ActiveBarToolbar toolbar;
    MainToolbar* toolbarBefore = nullptr;
};

} // namespace billfx
