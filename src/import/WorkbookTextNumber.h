#pragma once
// A number held as text in a workbook cell ("1,234.50", typed with a leading apostrophe or exported so by
// another program), read the way a spreadsheet user reads it.

#include <QString>

enum class TextNumber {
    None,      // no digit at all ("", "Incl", "-"): the cell holds no number
    Number,    // the whole text is one number
    NotNumber, // digits, but no reading takes the whole text for a number ("12 m2", "1,23,4"), or an
               // infinity or NaN spelled out
};

// The number that a text cell shows: an optional sign, digits grouped in threes by one grouping character
// ("," "." blank, no-break blank or "'"), a decimal separator ("." or ",") before the decimals, and an
// optional exponent; blanks around it are dropped. The user's separators are tried first, then the other
// readings; the first that takes the whole text wins ("1,500" is 1500 where "," groups digits).
TextNumber ReadWorkbookTextNumber(const QString& text, double* value);
