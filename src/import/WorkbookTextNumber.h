#pragma once
// A number held as text in a workbook cell ("1,234.50", typed with a leading apostrophe or exported so by
// another program, "12 m2", "Rs. 1,250"), read the way a spreadsheet user reads it.

#include <QString>
#include <vector>

enum class TextNumber {
    None,   // no number: no digit at all ("", "Incl", "-"), or a note that starts with words ("see item 4")
    Number, // the text is one number, with a currency before it or a unit after it
    Partly, // a number followed by more than a unit ("2 x 3", "10/15", "1O" with the letter O, "12abc34"):
            // *value is the number it starts with (0 when none reads)
    NotNumber, // an infinity or NaN spelled out ("-inf", "1.#INF", "nan")
    TooLarge,  // a number beyond the range of a double ("1e400", 400 digits)
};

// The number that a text cell shows: an optional sign, digits grouped in threes by one grouping character
// ("," "." blank, no-break blank or "'") or in the lakh form ("1,23,456"), a decimal separator ("." or ",")
// before the decimals, and an optional exponent; blanks around it are dropped. The user's separators are
// tried first, then the other readings; the first that takes the whole number wins ("1,500" is 1500 where
// "," groups digits). An "@", a currency sign or word may stand before the number ("@ 450", "£25.00",
// "Rs. 1,250") and a unit after it ("12 m2", "4.5 MT"); a "%" after it makes it a percentage. Whatever
// follows the number may hold no digit but the power ending a unit word ("m2", "ft3"), and no zero typed as
// the letter O ("1O"): a text with more is read only in part. A number read whole, but for a percentage,
// leaves its figure in *figure as a plain decimal ("-1234.50"; PenceHeldOtherwise reads it); empty otherwise.
TextNumber ReadWorkbookTextNumber(const QString& text, double* value, QString* figure = nullptr);

// Whether the words after a text's last digit name a currency ("1,500 USD", "800 Rs.", "2,000 €"): the text
// is a figure of money, not a measure.
bool EndsInCurrency(const QString& text);

// A number text that the reader took only in part, or a word where a number belongs, as a closing message
// names it: where it stands ("A5", "row 7"), its text, the number taken from it (0: none), and, for a text
// read whole whose reading depends on the user's separators, which reading it had and what the other gives.
struct PartlyReadNumber {
    QString where, text;
    double value = 0;
    QString why;
};
// Whether a number text read whole reads by the user's separators: one "," or "." followed by exactly three
// digits ("Rs. 1,250", "2.350"), which groups thousands in one locale and marks the decimals in another.
// `read` is the value it was given; `why` says which reading that was, and what the other gives.
bool ReadsByLocale(const QString& text, double read, QString* why);

enum class PartlyReadKind { Rates, Quantities };
// "Rates read only in part: A5 "12.5 x 3" priced at 12.5; A6 "see item 4" left unpriced." or "Quantities
// read only in part: row 7 "1O" taken as 1; row 9 "Incl" taken as none." (the first twenty named, then how
// many more; the numbers in the user's format); empty for none.
QString PartlyReadNote(PartlyReadKind kind, const std::vector<PartlyReadNumber>& numbers);
