#pragma once
// Small procedures the windows of every subsystem share: window positions kept in the per-user settings or a
// name/value store, centring, the topmost band, the help file, the title bar, whether a window is loaded and
// toolbar ids. Positions are in twips; a window's name is its object name. The timed wait needs no window:
// it is in core/Wait.h.

#include "core/Wait.h"
#include "platform/jet/Jet.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

// Writes "Left", "Top", "Width", "Height" to the settings section named after the window, in its normal
// state only (a minimised or maximised window leaves the saved position as it was).
void SaveFormPosition(QWidget* form);
// Reads the four back, each defaulting to the window's current value; a value that is not a number is
// skipped and the others still apply.
void RestoreFormPosition(QWidget* form);
// Stores the four values with SetInfoValue whatever the window's state.
void SaveFormPositionToOptions(const jet::RecordsetPtr& store, QWidget* form);
// Moves the window to the middle of its owner (an MDI child: its area; a dialog: the window over which it
// opens; otherwise its screen), whole on its screen; its size does not change.
void CenterForm(QWidget* form);
// Escape presses the window's Cancel or Close button, as it does in a dialog.
void CancelOnEscape(QWidget* form, QAbstractButton* cancel);
// -1 puts the window into the topmost band, any other value takes it out; position and size stay.
// Returns non-zero when the window system took the change.
int SetTopMost(QWidget* form, int onTop);
// The shown window that stays on top of the others, the active one first; nullptr when there is none.
QWidget* StayOnTopWindow();
// Makes `window` (not yet shown) a window of `owner`, which the window manager keeps above it, and lets it
// stay on top too when the owner does: a window opened from an always-on-top window would otherwise open
// underneath it, unreachable. Nothing without an owner.
void KeepAboveOwner(QWidget* window, QWidget* owner);
// Opens the help file with the desktop's handler; false (and nothing shown) when the file is missing.
// The handler has no topics: `topic` is accepted and not used.
bool ShowHelp(const QString& helpFile, QWidget* owner, int topic);
// Removes the title bar (the caption waits in the window's "Tag" property) or brings it back with the
// caption and the buttons the window had.
void ShowTitleBar(QWidget* form, bool show);
// True while a live window or widget has exactly that name.
bool IsFormLoaded(const QString& formName);
// The highest of the toolbar's tool ids plus one; 1 when there are none.
int NextToolID(const QList<int>& toolIds);
