// Every window whose grids write rows to a file says a write the file refused, in words, on each of those
// grids (its own voice, or the one every grid bound to a file has): none leaves the user believing a change
// was saved.
#include "BillCommandsFixture.h"
#include "core/frmOptions2.h"
#include "library/frmLibrary.h"
#include "measure/cDims.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "rates/frmBuildRate.h"
#include "rates/frmSimpleRate.h"
#include "report/frmPtemplate2.h"
#include "resources/frmResLibrary.h"
#include "tools/frmElement.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using Grids = std::vector<grid::Grid*>;

struct WriteFailures : billcmdfx::BillCommandsTest {};

TEST_F(WriteFailures, EveryWritingWindowSaysItsGridsRefusedWrites) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    frmBill2* bill = OpenBill();
    ASSERT_TRUE(bill);
    // Each window with the grids whose rows it writes to a file.
    const struct {
        const char* window;
        std::function<QWidget*(Grids&)> make;
    } windows[] = {
        {"frmSimpleRate",
         [&](Grids& g) {
             auto* w = new frmSimpleRate(*bill);
             g = {w->TDBGrid1};
             return w;
         }},
        {"frmBuildRate",
         [&](Grids& g) {
             auto* w = new frmBuildRate;
             g = {w->grdCat2, w->grdCat3};
             // The lists say refusals once they are bound to the file they write, as browsing binds them.
             jet::RecordsetPtr rs;
             EXPECT_EQ(OpenRecordset(rs, bill->conData(),
                                     "SELECT Description AS Cat2, Description AS Cat3 FROM tblMainData",
                                     false),
                       0);
             for (grid::Grid* list : g)
                 list->SetDataSource(rs);
             return w;
         }},
        {"frmLibrary",
         [](Grids& g) {
             auto* w = new frmLibrary;
             g = {w->TDBGDlib};
             return w;
         }},
        {"frmPtemplate2",
         [](Grids& g) {
             auto* w = new frmPtemplate2;
             g = {w->grdLevels,    w->grdLines,       w->grdColumns,         w->grdCollection,
                  w->grdPage,      w->grdSectionText, w->grdCollectionLines, w->grdColContents,
                  w->grdFixedText, w->grdProjectText};
             return w;
         }},
        {"frmResLibrary",
         [](Grids& g) {
             auto* w = new frmResLibrary;
             g = {w->grdDetails, w->grdCompDetails, w->grdDetails2};
             return w;
         }},
        // The bill's own windows, opened as the user opens them and closed with the bill.
        {"frmElement",
         [&](Grids& g) -> QWidget* {
             Click("group");
             g = {frmElement_Instance() ? frmElement_Instance()->TDBGElement : nullptr};
             return nullptr;
         }},
        {"frmDimensions",
         [&](Grids& g) -> QWidget* {
             EXPECT_EQ(bill->ShowDimensions(), 0);
             frmDimensions* d = static_cast<cDims*>(coldims.get())->Item(path);
             g = {d ? d->TDBGridData : nullptr};
             return nullptr;
         }},
        {"frmOptions2",
         [](Grids& g) {
             auto* w = new frmOptions2;
             g = {w->TDBGDims, w->TDBGBillFonts, w->TDBGAutoC};
             g.insert(g.end(), w->listGrids.begin(), w->listGrids.end());
             return w;
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        Grids grids;
        const std::unique_ptr<QWidget> window(w.make(grids));
        for (size_t i = 0; i < grids.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(grids[i], nullptr);
            ui::ScriptedAnswers s;
            s.Expect("was not saved", ui::vbOK);
            emit grids[i]->UpdateError(61, "database or disk is full");
            ASSERT_EQ(s.Log().size(), 1);
            EXPECT_TRUE(s.Log().first().prompt.contains("there is not enough space on the disk"));
        }
    }
}

} // namespace
