// Every tab of the Options dialog laid out offscreen: no control overlaps another, none is cut by its
// frame, and each has the room its text needs. A picture of each tab is left in the temporary folder
// (options_tab_<n>.png) for a look by eye.

#include "../db/create_fixture.h"

#include "core/frmOptions2.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The walk starts at the parent, so a grid is not inside itself and stays in the list, while
// widgets nested in it at whatever depth are left out.
bool InsideGrid(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const grid::Grid*>(p)) return true;
    return false;
}

// The controls a person sees on a page; a grid counts as one control.
QList<QWidget*> Controls(QWidget* page) {
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the page did, so one hidden on
        // purpose is skipped whether or not the page itself is on screen.
        if (!w->isVisibleTo(page) || InsideGrid(w)) continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QGroupBox*>(w) || qobject_cast<grid::Grid*>(w))
            out << w;
    }
    return out;
}

// A control inside a group box has a position relative to that box, so controls with different
// parents can be compared only after both are mapped to the page.
QRect On(QWidget* page, QWidget* w) {
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

QString Name(QWidget* w) {
    const QString text = qobject_cast<QLabel*>(w)            ? qobject_cast<QLabel*>(w)->text()
                         : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                         : qobject_cast<QGroupBox*>(w)       ? qobject_cast<QGroupBox*>(w)->title()
                                                             : QString();
    return QString("%1 %2 \"%3\"").arg(w->metaObject()->className(), w->objectName(), text);
}

} // namespace

TEST(OptionsLayout, EveryTabIsLaidOutWithoutOverlappingControls) {
    testsupport::TempDir dir;
    settings::SetStoreFolder(dir.path());
    createfx::UseConfigCopy(dir.path());
    ConfigConnection = createfx::Open(dir.file("config.dvc"));
    DataFolder = "/home/u/Dunvary/";
    {
        // The inner block destroys the form and the script before the shared configuration
        // connection is closed and the settings store is pointed away.
        ui::ScriptedAnswers script;
        frmOptions2 form;
        form.show();
        QApplication::processEvents();
        for (int t = 0; t < form.SSTab1->count(); ++t) {
            form.SSTab1->setCurrentIndex(t);
            // Choosing a tab can leave show and layout events pending; they must run before sizes
            // and positions are read.
            QApplication::processEvents();
            QWidget* page = form.SSTab1->widget(t);
            const QString tab = form.SSTab1->tabText(t);
            const QList<QWidget*> controls = Controls(page);
            EXPECT_FALSE(controls.isEmpty()) << tab.toStdString();
            for (QWidget* a : controls) {
                EXPECT_TRUE(page->rect().contains(On(page, a)))
                    << tab.toStdString() << ": " << Name(a).toStdString();
                // geometry() is relative to the direct parent. A control can lie within the page
                // and still stick out of its group box, which the check against the page would let
                // through.
                EXPECT_TRUE(a->parentWidget()->rect().contains(a->geometry()))
                    << tab.toStdString() << ": " << Name(a).toStdString() << " cut by its frame";
                if (!qobject_cast<grid::Grid*>(a) && !qobject_cast<QGroupBox*>(a)) {
                    EXPECT_GE(a->width(), a->minimumSizeHint().width())
                        << tab.toStdString() << ": " << Name(a).toStdString() << " too narrow";
                }
                for (QWidget* b : controls) {
                    // Comparing the pointers takes each pair once and drops a control paired with
                    // itself: for controls A and B just one of (A, B) and (B, A) goes on. A group
                    // box and the controls in it overlap by design, so ancestors are passed over
                    // too.
                    if (a >= b || a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                    EXPECT_FALSE(On(page, a).intersects(On(page, b)))
                        << tab.toStdString() << ": " << Name(a).toStdString() << " overlaps "
                        << Name(b).toStdString();
                }
            }
            // The OK and Cancel buttons stand below the tabs.
            EXPECT_GE(form.cmdOK->y(), form.SSTab1->geometry().bottom());
            form.grab().save(QDir::temp().filePath(QString("options_tab_%1.png").arg(t)));
        }
        form.close();
    }
    ConfigConnection->Close();
    ConfigConnection.reset();
    settings::SetStoreFolder({});
}
