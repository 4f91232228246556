#pragma once
// The one write-back of a measured item's quantity from its dimension total, shared by the dimension window
// and the markup dimensions: Quantity is the total rounded by the unit (FormatQuantity's text); Actual
// Quantity is the same text, but in the unit "%" the quantity's number divided by 100 as its shortest text,
// as the calculation check and a typed quantity store it.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <optional>

struct ItemQuantityTexts {
    QString Quantity;
    QString ActualQuantity;
};

// The texts for a dimension total (Null: no row yields a product, which gives "0" to both).
ItemQuantityTexts QuantityTexts(const QVariant& total, const QString& units);

// The number of a write refused because the item would come to more money than a bill can hold.
constexpr int kErrPastMoney = 6; // Overflow

// Writes the item's Quantity and Actual Quantity for the total, and its Description when one is given, as one
// statement with bound values: all or none. A total whose quantity, at the item's NetRateVal, would pass what
// money holds writes nothing: kErrPastMoney, the words naming the item and the quantity it keeps. Otherwise
// the error number and the connection's reason; 0 when written.
jet::Error WriteItemQuantity(const jet::ConnectionPtr& con, qint32 itemId, const QVariant& total,
                             const QString& units, const std::optional<QString>& description = std::nullopt);

// A failed WriteItemQuantity said: a refused quantity in its words, any other failure as an error.
void SayQuantityNotWritten(const jet::Error& error);
