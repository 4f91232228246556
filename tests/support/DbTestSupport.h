#pragma once
// Shared test helpers on database files: the rows and columns of a file as plain texts.

#include "platform/jet/Jet.h"

#include <QStringList>

namespace testsupport {

// The rows of a query, each row's fields joined by "|" (Null as "<null>", numbers as the layer gives them).
QStringList Rows(const jet::ConnectionPtr& con, const QString& sql);

// A type word in the one spelling each type has ("INTEGER" and "LONG" are one type, so are "BIT" and
// "YESNO"; a key shows as COUNTER whatever follows the word).
QString TypeOf(QString word);

// Columns in their order, each "Name TYPE" or "Name TEXT size"; the key's type shows as COUNTER whether the
// engine numbers it or a copied table keeps it as LONG with a key added later.
QStringList Columns(const jet::ConnectionPtr& con, const QString& table);

// Swaps the first and last cell pointers of the one page of the index `index` in the file at `path`, as a
// failing disk or another program may: every entry still there, two of them out of order.
void SwapFirstAndLastEntries(const QString& path, const QString& index);

} // namespace testsupport
