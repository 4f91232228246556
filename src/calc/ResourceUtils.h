#pragma once
// The price book: the resource library in use for rate build-ups (PriceBookPath, PriceBookConnection).
// Choosing and connecting it, copying its resources and composites (with everything a composite is built
// from) into the project or description library whose rate lines use them, telling whether a resource is a
// component of a composite, and plugging an item's rate with one typed line.
//
// A document keeps its own copies of the price-book rows its lines use, in tables named as the price book's
// (tblResources, tblComposites, tblCompBuild), copied whole once and never refreshed.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QString>

// Asks for a resource library file (initial folder: the setting "Defaults"/"Defreslibs"). A file ending in
// ".dvr" becomes the price book: its folder is stored as "Defreslibs", PriceBookPath is set, the book is
// connected (OpenPriceBook) and opened as a document. Any other file gives "Invalid file selected";
// cancelling does nothing. True when a price book was chosen and connected.
bool ChoosePriceBook();

// Connects PriceBookConnection to the file and sets PriceBookPath. A file that cannot be connected, or that
// has no tblResources, gives a message and false; an empty path does nothing (true).
bool OpenPriceBook(const QString& path);
// Connects PriceBookConnection to the file. 0 or the error number, also left in LastDbResult.
int ConnectPriceBook(const QString& path);

// The copies' result when no price book could be had (no error number): the caller copies nothing more.
constexpr int kNoPriceBook = 1;

// Copies the price book's resource `id` into the target's tblResources (made with the price book's columns
// when the target lacks it). Asks for a price book when the file at PriceBookPath is missing: kNoPriceBook
// when none was chosen and connected, otherwise 0. A statement that fails copies nothing and is not
// reported.
int CopyResource(qint32 id, const jet::ConnectionPtr& target);

// Copies the price book's composite `id`, its build-up lines and every component not yet in the target,
// walking the book's build-up as every costing walks it (CompositeWalk): a sub-composite the target lacks is
// copied with its lines and gone down in turn, one it holds keeps its own. All or nothing. Asks for a price
// book when PriceBookPath is empty; when it stays empty, adds "Unable to open resource library" to the error
// list and gives kNoPriceBook. Otherwise 0, or the number of the error that stopped it (`err` says what
// failed), such as a build-up line without a component or a number for its quantity, named as the walk
// names it.
int CopyComposite(qint32 id, const jet::ConnectionPtr& target, CalcError* err = nullptr);

// Makes sure the target holds the resource (or, with `isComposite`, the composite) `id`, copying it from the
// price book when it is missing. 0, kNoPriceBook when no price book could be had, or the number of the error
// that stopped it (a copy of a composite, or the look-up).
int EnsureResource(qint32 id, bool isComposite, const jet::ConnectionPtr& target, CalcError* err = nullptr);

// The warning for a file without tblResources.
QString InvalidResourceFileText();
// The message for a resource library at `path` that could not be connected (`error`): held by another
// program, or not there (nor a database). A file refused for what it is is said by SayRefusedOpen.
QString PriceBookNotOpenedText(const QString& path, const jet::Error& error);

// True when a build-up line (tblCompBuild) on the connection has the resource `id` as its component (a
// resource line: Composite false).
bool UsedInComposite(qint32 id, const jet::ConnectionPtr& con);

// Replaces the build-up of the current bill's item `itemId` by one typed line of `rate`, described
// "Plugged - " + label + " ", whose ResID and the item's UID become itemId + 15000; all or nothing.
// 0 or the error number (91 without a current bill, 3021 when the bill has no such item, 6 when the UID
// would pass 32 bits).
[[nodiscard]] int PlugRate(double rate, qint32 itemId, const QString& label, CalcError* err = nullptr);
// PlugRate's writes on `con` for an item known to be there, inside the caller's transaction (an import that
// has just inserted the item). 0 or the error number.
[[nodiscard]] int WritePluggedRate(const jet::ConnectionPtr& con, double rate, qint32 itemId,
                                   const QString& label, CalcError* err = nullptr);

// The price book's ResID of an item's plugged line, and the UID that marks the item as plugged.
constexpr qint64 kPluggedIdOffset = 15000;
