/*
 * Holds callbacks in file-wide variables, through which calls reach whichever window has installed
 * itself. With no callback installed a call does nothing, or answers false where it has a result.
 * Each setter replaces what was there before.
 */
#include "bill/Placeholders.h"

#include "platform/ui/Ui.h"

void BillNotAvailableYet(const QString& what) {
    ui::MsgBox(what + QStringLiteral(" is not available yet."), ui::vbInformation, QStringLiteral("Dunvary"));
}

namespace {
std::function<void(const QString&, const QString&)> g_addItemToLibFollower;
} // namespace

void frmAddItemToLib_ShowItem(const QString& code, const QString& description) {
    if (g_addItemToLibFollower) g_addItemToLibFollower(code, description);
}

void SetAddItemToLibFollower(std::function<void(const QString& code, const QString& description)> follower) {
    g_addItemToLibFollower = std::move(follower);
}

namespace {
std::function<bool(QString*)> g_classificationSource;
} // namespace

bool frmElement_CurrentDescription(QString* description) {
    // With no source installed the caller's string is left untouched.
    return g_classificationSource && g_classificationSource(description);
}

void SetClassificationListSource(std::function<bool(QString* description)> source) {
    g_classificationSource = std::move(source);
}

namespace {
MMHWFollower g_mmhw;
} // namespace

void SetMMHWFollower(MMHWFollower follower) {
    // All three callbacks are replaced together, so one left empty in the new follower is off.
    g_mmhw = std::move(follower);
}

bool frmMMHW_Visible() {
    return g_mmhw.visible && g_mmhw.visible();
}

void frmMMHW_SetSeries() {
    if (g_mmhw.setSeries) g_mmhw.setSeries();
}

void frmMMHW_Unload() {
    if (g_mmhw.unload) g_mmhw.unload();
}
