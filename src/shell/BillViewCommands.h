#pragma once
// The project's view and item commands on the current bill: the sort order (stored in the project), the
// selection of rows, the marking of an item, copying items, the full-screen view and the two tool windows
// that follow the current item (rate build-up and dimension sheet), which toggle by the ticked state of
// their tools.

#include <QList>
#include <QString>

class CopyItemsUi;

// sort: the sort dialog, then the keys stored as the project's sort1 to sort3 (whatever the user did in the
// dialog) and the bill read afresh in their order. A query that cannot be opened keeps the bill as it was
// and goes to the command handler.
void SortCommand();
// The sort command's steps after the dialog: the keys stored and the bill read afresh in their order (any
// filter ends). Errors as SortCommand.
void ApplySortKeys();
// selectall: every row of the bill added to the grid's selection.
void SelectAllCommand();
// deselect: the grid's selection cleared.
void DeselectCommand();
// marked: the current item's Marked switched, for an item with units only.
void MarkedCommand();
// copy: the item copier's copy of the current or selected items ("Copy Items" asked, the warnings window
// shown when items were left out), then the bill shown at the new item.
void CopyCommand();
// The copy from its second step on, with the questions asked through `ui`: the copier set up on the current
// bill (its selected rows those of the bill grid, or `selection` for a bill without one), CopyMain, then the
// bill requeried and shown at the new item.
void RunCopyItems(CopyItemsUi& ui, const QList<qint64>& selection = {});
// The bill's position after a copy made the item `newItemId` (0 when the copier gave none) with the code
// `primaryCode`; `screenRow` is the grid row that was current. With the setting SortAfterAdd (default 1)
// the bill is re-sorted at the new item, or, without an id, the first row of that code is found; with 0 the
// bill is shown in entry order at its last row. cData and its clones are requeried first.
void ShowCopiedItem(qint32 newItemId, const QString& primaryCode, int screenRow);
// fullscreen: the full-screen view switched; the tool on the View menu and on the toolbar stay in step.
void FullScreenCommand();
// buildrate: the rate build-up of the current item opened or closed ("Invalid Units" for an item without).
void BuildRateCommand();
// dimensions: the dimension sheet of the current item opened or closed ("Invalid Units" for a row without).
void DimensionsCommand();
