#pragma once
// A number held as text in a workbook cell ("1,234.50", typed with a leading apostrophe or exported so by
// another program, "12 m2", "Rs. 1,250"), read the way a spreadsheet user reads it.

#include <QString>

enum class TextNumber {
    None,   // no number: no digit at all ("", "Incl", "-"), or a note that starts with words ("see item 4")
    Number, // the text is one number, with a currency before it or a unit after it
    NotNumber, // digits that no reading keeps ("1,23,4", "2 x 3"), or an infinity or NaN spelled out
};

// The number that a text cell shows: an optional sign, digits grouped in threes by one grouping character
// ("," "." blank, no-break blank or "'") or in the lakh form ("1,23,456"), a decimal separator ("." or ",")
// before the decimals, and an optional exponent; blanks around it are dropped. The user's separators are
// tried first, then the other readings; the first that takes the whole number wins ("1,500" is 1500 where
// "," groups digits). A currency sign or word may stand before the number ("£25.00", "Rs. 1,250") and a unit
// after it ("12 m2", "4.5 MT"); a "%" after it makes it a percentage. Whatever follows the number may hold
// no digit but those of a unit word ("m2"): a digit the reading would drop makes the text no number.
TextNumber ReadWorkbookTextNumber(const QString& text, double* value);
