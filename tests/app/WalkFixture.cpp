#include "WalkFixture.h"

#include "Walk.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "measure/frmDimensions.h"
#include "report/frmPtemplate2.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QMenuBar>
#include <cstdio>

namespace walk {

frmBill2* Bill() {
    return dynamic_cast<frmBill2*>(CurrentBill());
}

frmDimensions* Dims() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmDimensions*>(w); d && d->isVisible()) return d;
    return nullptr;
}

QList<frmPtemplate2*> Editors() {
    QList<frmPtemplate2*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<frmPtemplate2*>(w); e && e->isVisible()) open << e;
    return open;
}

QMenuBar* MenuBar() {
    for (QMenuBar* bar : MainForm()->findChildren<QMenuBar*>())
        if (bar->isVisible()) return bar;
    return nullptr;
}

void Fixture::Step(const QString& name) {
    walk::Step() = name;
    std::fprintf(stderr, "== %s\n", qPrintable(name));
}

void Fixture::Check() {
    const std::string step = walk::Step().toStdString();
    const QStringList unexpected = person.TakeUnexpected();
    EXPECT_TRUE(unexpected.isEmpty()) << step << ": unexpected questions:\n"
                                      << unexpected.join('\n').toStdString();
    EXPECT_EQ(person.DropPending(), 0) << step << ": a question expected was never asked";
}

void Fixture::Command(const QString& menu, const QString& entry, const QString& sub) {
    person.Command(MenuBar(), menu, entry, sub);
}

} // namespace walk
