// Every window whose grids write to a file says a write the file refused, in words, on each grid the user can
// type into: none leaves the user believing a change was saved.
#include "bill/BillOpen.h"
#include "core/frmOptions2.h"
#include "library/frmLibrary.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "rates/frmBuildRate.h"
#include "rates/frmSimpleRate.h"
#include "report/frmPtemplate2.h"
#include "resources/frmResLibrary.h"
#include "tools/frmElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(WriteFailures, EveryWritingWindowSaysItsGridsRefusedWrites) {
    HeadlessBillOpen bill;
    const struct {
        const char* window;
        std::function<QWidget*()> make;
    } windows[] = {
        {"frmSimpleRate", [&] { return new frmSimpleRate(bill); }},
        {"frmBuildRate", [] { return new frmBuildRate; }},
        {"frmLibrary", [] { return new frmLibrary; }},
        {"frmPtemplate2", [] { return new frmPtemplate2; }},
        {"frmResLibrary", [] { return new frmResLibrary; }},
        {"frmElement", [] { return new frmElement; }},
        {"frmDimensions", [] { return new frmDimensions; }},
        {"frmOptions2", [] { return new frmOptions2; }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        const std::unique_ptr<QWidget> window(w.make());
        int writing = 0;
        for (grid::Grid* g : window->findChildren<grid::Grid*>()) {
            if (!g->AllowUpdate()) continue;
            SCOPED_TRACE(g->objectName().toStdString());
            ++writing;
            ui::ScriptedAnswers s;
            s.Expect("was not saved", ui::vbOK);
            emit g->UpdateError(61, "database or disk is full");
            EXPECT_EQ(s.Remaining(), 0);
            EXPECT_EQ(s.Log().size(), 1);
            if (!s.Log().isEmpty())
                EXPECT_TRUE(s.Log().first().prompt.contains("there is not enough space on the disk"));
        }
        EXPECT_GT(writing, 0) << "a window that writes through a grid";
    }
}

} // namespace
