#pragma once
// Stand-ins, by their own names, for the windows and services of later work that the bill window calls: the
// tool windows that follow the bill grid. None of them changes any data; each is replaced when the real one
// arrives.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class frmBill2;

// "<what> is not available yet." (information icon).
void BillNotAvailableYet(const QString& what);

// The add-to-library dialog's code and description boxes, set by the bill grid's row change; the dialog
// installs its follower while it is loaded (an empty one removes it).
void frmAddItemToLib_ShowItem(const QString& code, const QString& description);
void SetAddItemToLibFollower(std::function<void(const QString& code, const QString& description)> follower);

// The highway-works groups window while it is loaded: whether it is shown, showing the series MMHWSeries,
// and closing it. The window installs them while it is loaded (empty ones remove them).
struct MMHWFollower {
    std::function<bool()> visible;
    std::function<void()> setSeries;
    std::function<void()> unload;
};
void SetMMHWFollower(MMHWFollower follower);
bool frmMMHW_Visible();
void frmMMHW_SetSeries();
void frmMMHW_Unload();
// The classification list's current row's description, for a drop on the bill grid; false while no list
// is loaded or it stands on no row. The list installs its source while it is loaded (an empty one removes
// it).
bool frmElement_CurrentDescription(QString* description);
void SetClassificationListSource(std::function<bool(QString* description)> source);
