#pragma once
// Amounts in English words with the fraction as thousandths, for the columns that print a value, a rate or
// an extension in words.

#include <QString>

// Int(value × 100^n + 0.5) / 100^n: the factor is 100 to the power n, so n = 3 keeps six decimals.
double RoundAmount(double value, int n);

// The amount in words, majorUnit before and minorUnit after them: 45.5 gives " Forty Five and 500/1000".
// The blanks that gather before the words and after a word of a zero digit belong to the result. An empty
// text for 0 or less; "One Billion" for 1,000,000,000 and "Very large value" above it.
QString NumberToWords(double amount, qint16 decimals, QString majorUnit, QString minorUnit);
