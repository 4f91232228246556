// The resource library window's build-up walked as a person does on the virtual display, with real clicks and
// keys: Fence chosen, the Build Composite tab, a quantity typed into one of its lines and the line left by
// another row, by the window's X or by Esc. With the library free it is written with the new costs of Fence
// and of Gate built from it, or undone by Esc; with the library held by another program the refusal is said
// in words, answered by OK or Esc, the quantity typed is kept and nothing written, and once the file is free
// again the same way out writes it.

#include "OtherProgram.h"
#include "OtherWriter.h"
#include "Person.h"
#include "ResLibraryFixture.h"
#include "Walk.h"
#include "WalkFixture.h"

#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "resources/frmResLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

using otherprogram::DropOtherWritersTable;

// Labourer's cost, Fence's and Gate's as another program reads them, past anything the program holds.
QString Prices(const QString& path) {
    return QString::fromStdString(otherprogram::Read(
        path, "SELECT printf('%g|%.2f|%.2f', r.SupplyCost, f.SupplyCost, g.SupplyCost) FROM "
              "tblResources r, tblComposites f, tblComposites g WHERE r.ResID = 1 AND "
              "f.ResID = 5 AND g.ResID = 6"));
}

QString& g_step = walk::Step();

const QString kBefore = QStringLiteral("18.5|14.53|47.56");
const QString kWritten = QStringLiteral("18.5|23.78|66.06");

enum class Way { Row, X, Esc };

class ResLibraryWalk : public walk::Fixture {
protected:
    QTemporaryDir work;

    void TearDown() override { Check(); }

    // Nothing unexpected so far in the step.
    static int RowOf(grid::Grid* g, const QString& description) {
        for (int r = 0; r < g->ApproxCount(); ++r)
            if (g->Columns(QStringLiteral("Description"))->CellText(g->BookmarkAt(r)) == description)
                return r;
        return -1;
    }

    void ClickCell(grid::Grid* g, const QString& description, const QString& column) {
        const int row = RowOf(g, description);
        ASSERT_GE(row, 0) << description.toStdString();
        const grid::Column* c = g->Columns(column);
        ASSERT_TRUE(c && c->Visible()) << column.toStdString();
        g->scrollTo(g->model()->index(row, c->Index()));
        person.Click(g->viewport(), g->visualRect(g->model()->index(row, c->Index())).center());
        Person::Wait(QApplication::doubleClickInterval() + 50);
    }

    // Fence clicked on the composite tab, then the Build Composite tab, then its Labourer line's Quantity
    // typed over with 1.
    void TypeQuantity(frmResLibrary* w) {
        QTabBar* tabs = w->SSTab1->tabBar();
        person.Click(tabs, tabs->tabRect(ResLibrary::kCompositeTab).center());
        ASSERT_TRUE(Person::WaitFor([w] { return w->SSTab1->currentIndex() == ResLibrary::kCompositeTab; }));
        ClickCell(w->grdCompDetails, QStringLiteral("Fence"), QStringLiteral("Description"));
        person.Click(tabs, tabs->tabRect(ResLibrary::kBuildTab).center());
        ASSERT_TRUE(Person::WaitFor([w] { return w->SSTab1->currentIndex() == ResLibrary::kBuildTab; }));
        ASSERT_TRUE(Person::WaitFor([w] { return w->lblComposite->text() == QLatin1String("Fence"); }))
            << "building " << w->lblComposite->text().toStdString();
        ClickCell(w->grdCompBuild, QStringLiteral("Labourer"), QStringLiteral("Quantity"));
        person.Type(QStringLiteral("1"));
        Person::Wait(100);
    }

    // Leaves the line the way given. Esc twice: the first undoes the cell being typed in, the second closes
    // the window.
    void Leave(frmResLibrary* w, Way way) {
        switch (way) {
        case Way::Row:
            ClickCell(w->grdCompBuild, QStringLiteral("Timber post"), QStringLiteral("Description"));
            break;
        case Way::X: // the title-bar X, as the window system sends it
            QTimer::singleShot(0, w, [w] { w->close(); });
            break;
        case Way::Esc:
            for (int i = 0; i < 2 && w->isVisible(); ++i) {
                person.Key(Qt::Key_Escape);
                Person::Wait(150);
            }
            break;
        }
        Person::Wait(400);
    }

    // The quantity the Labourer line shows.
    static QString LabourerQuantity(frmResLibrary* w) {
        grid::Grid* g = w->grdCompBuild;
        const int row = RowOf(g, QStringLiteral("Labourer"));
        if (row < 0) return QStringLiteral("<no Labourer line>");
        return g->Columns(QStringLiteral("Quantity"))->CellText(g->BookmarkAt(row)).trimmed();
    }

    // The library window as the program opens it, worked in by `work` until it closes.
    void InWindow(const QString& path, const std::function<void(frmResLibrary*)>& work) {
        bool worked = false;
        person.ExpectWindow(QStringLiteral("frmResLibrary"), [&](QDialog* d) {
            worked = true;
            auto* w = qobject_cast<frmResLibrary*>(d);
            ASSERT_TRUE(w);
            work(w);
        });
        const WindowFailure failure = ShowResLibraryWindow(path);
        EXPECT_EQ(failure.number, 0) << failure.description.toStdString();
        EXPECT_TRUE(worked) << "the window did not open";
    }

    QString MakeLibrary(const QString& name) {
        const QString path = work.path() + "/" + name + ".dvr";
        reslibfx::MakeGateLibrary(path);
        EXPECT_EQ(Prices(path), kBefore);
        DataFolder = work.path() + "/";
        return path;
    }
};

// Each way out with the library free: another row and the X write Fence and Gate anew, Esc undoes the
// quantity; no question either way.
TEST_F(ResLibraryWalk, EachWayOutOfAQuantityTypedOnAFreeLibrary) {
    const struct {
        const char* name;
        Way way;
        QString stored;
    } cases[] = {
        {"another row", Way::Row, kWritten}, {"the X", Way::X, kWritten}, {"Esc", Way::Esc, kBefore}};
    for (const auto& c : cases) {
        Step(QStringLiteral("free library, quantity 1, ") + c.name);
        const QString path = MakeLibrary(QStringLiteral("free%1").arg(int(c.way)));
        InWindow(path, [&](frmResLibrary* w) {
            TypeQuantity(w);
            Leave(w, c.way);
            if (c.way == Way::Row) {
                EXPECT_EQ(LabourerQuantity(w), "1") << c.name;
                EXPECT_EQ(w->txtRate->text(), "23.78") << c.name;
                QTimer::singleShot(0, w, [w] { w->close(); });
                Person::Wait(300);
            }
            EXPECT_FALSE(w->isVisible()) << c.name << ": the window stays";
        });
        Check();
        EXPECT_EQ(Prices(path), c.stored) << c.name;
    }
}

// With another program holding the library: another row and the X are refused in words, answered by OK or by
// Esc; the window stays with 1 typed and nothing written, and the same way once the file is free writes it.
// Esc undoes without a word and writes nothing.
TEST_F(ResLibraryWalk, AQuantityRefusedOnAHeldLibraryIsKeptUntilTheRetryWrites) {
    const QString refused = QStringLiteral("The Quantity typed for Labourer was not saved");
    const struct {
        const char* name;
        Way way;
        const char* answer; // to the refusal; none for Esc
    } cases[] = {{"another row, OK", Way::Row, "OK"},
                 {"another row, Esc", Way::Row, "Esc"},
                 {"the X, OK", Way::X, "OK"},
                 {"the X, Esc", Way::X, "Esc"},
                 {"Esc", Way::Esc, nullptr}};
    int n = 0;
    for (const auto& c : cases) {
        Step(QStringLiteral("held library, quantity 1, ") + c.name);
        const QString path = MakeLibrary(QStringLiteral("held%1").arg(n++));
        InWindow(path, [&](frmResLibrary* w) {
            TypeQuantity(w);
            auto other = std::make_unique<testsupport::OtherWriter>(path);
            ASSERT_TRUE(other->Held());
            QString said;
            if (c.answer) {
                person.ExpectBoxWork(refused, [&](QDialog* box) {
                    said = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
                    QTimer::singleShot(0, box, [this, box, answer = QString::fromLatin1(c.answer)] {
                        if (answer == QLatin1String("Esc"))
                            person.Key(Qt::Key_Escape);
                        else
                            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                                if (Shown(b->text()) == answer) person.Click(b);
                    });
                    Person::WaitFor([box] { return !box->isVisible(); }, 3000);
                });
            }
            Leave(w, c.way);
            Person::WaitFor([&] { return person.Pending() == 0; }, 3000);
            Person::Wait(300);
            Check();
            EXPECT_EQ(Prices(path), kBefore) << c.name << ": written while held";
            if (!c.answer) {
                EXPECT_FALSE(w->isVisible()) << c.name;
                ASSERT_TRUE(other->Commit());
                return;
            }
            for (const char* engine : {"SQLITE", "sqlite", "database", "rror", "(5)", "busy", "SQL"})
                EXPECT_FALSE(said.contains(QLatin1String(engine))) << c.name << ": " << said.toStdString();
            EXPECT_TRUE(w->isVisible()) << c.name << ": the window closed on a refused quantity";
            EXPECT_EQ(LabourerQuantity(w), "1") << c.name << ": the quantity typed was not kept";
            // Its line stays current and held, for the retry to write.
            EXPECT_EQ(w->grdCompBuild->Columns(QStringLiteral("Description"))->Text(), "Labourer") << c.name;
            EXPECT_TRUE(w->grdCompBuild->DataChanged()) << c.name << ": the quantity typed is no longer held";

            Step(QStringLiteral("held library, quantity 1, ") + c.name + ", the file free, again");
            ASSERT_TRUE(other->Commit());
            other.reset();
            DropOtherWritersTable(path);
            Leave(w, c.way);
            EXPECT_EQ(Prices(path), kWritten) << c.name << ": the retry did not write";
            if (w->isVisible()) {
                EXPECT_EQ(c.way, Way::Row) << c.name << ": the X did not close the window";
                EXPECT_EQ(w->txtRate->text(), "23.78") << c.name;
                QTimer::singleShot(0, w, [w] { w->close(); });
                Person::Wait(300);
            }
        });
        Check();
    }
}

} // namespace

int main(int argc, char** argv) {
    return walk::Run(argc, argv, "ResLibraryWalk", 110000, [](QApplication&) {
        // The library window is the only one here: the walk goes on when it closes.
        QApplication::setQuitOnLastWindowClosed(false);
        ui::InstallDialogs(); // the program's questions are real boxes, answered by the person
        return true;
    });
}
