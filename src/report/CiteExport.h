#pragma once
// The two files a bill run can write beside its preview: the CITE bill of quantities (fixed-width records of
// 127 blanks filled in place, a description spread over records of 50 characters) and the comma-separated
// text file (one line an item, built from fields marked with "~" and turned into quoted fields).

#include "report/CiteLayout.h"

#include <QString>
#include <QStringList>

#include <optional>

// A blank record, into which an item's fields are written.
QString CiteBlankRecord();

// A text as the file's code page (Windows-1252) carries it, and how closely.
struct CiteCarried {
    enum Fit { Same, Closest, Lost };
    QString text; // one character for each byte written, so that counting characters counts columns
    Fit fit = Same;
};
// A control character becomes a blank (not a change: the layout has no other use for it); a character the
// code page lacks becomes its closest form there (a letter without its accent, a ligature's letters, "-"
// for a minus sign), or, when it has none (another script, a pictograph), one "?" and the text is Lost.
CiteCarried CiteCarry(const QString& text);
// CiteCarry's text.
QString CiteText(const QString& text);

// The units as their field carries them: as they are when they fit, else without their blanks, and cut to
// the field when still too long.
QString CiteUnits(const QString& units);
// Units the field shortened ("ONE Nos." as "ONENo"), and the items that have them, as the closing message
// names them.
struct CiteShortenedUnit {
    QString units, written;
    QStringList items;
};

// The file's name as the header's CFR= carries it, in Latin letters: a Cyrillic or Greek letter spelt as it
// is said, another character the code page lacks as its closest form there, or "_" when it has none (a CJK
// character). Its fit is Closest when anything was changed.
CiteCarried CiteFileNameText(const QString& name);

// A number as the file writes every number: "." for its point whatever separator its stored text has, never
// an exponent; a text that is no number as it stands.
QString CiteStoredNumber(const QString& stored, std::optional<double> value);

// Writes `value` (as CiteText gives it, cut to `width` characters when one is given) into `line` from the
// 1-based `column`, replacing as many characters as it has without lengthening the line (what would fall
// past its end is dropped).
void PutAtColumn(QString& line, int column, const QString& value, int width = -1);

// The longest leading part of `sText` (trimmed of blanks) that fits `iWidth` and ends at a word boundary;
// a text without a blank in its first `iWidth` characters is cut there. `sText` is left trimmed, and cut to
// the section when the section ended at a blank, `iWidth` then being the section's length.
QString GetTextSection(QString& sText, int& iWidth);

// The description as the records of one CITE item carry it (CiteText; line breaks and tabs become
// blanks): a text of up to 50 characters as it is, a longer one in sections that end at word boundaries,
// each section starting after every character the one before took (the blanks it began with included).
// The sections are chosen so that a reader takes them back as one item: the first holds no "END OF BOQ" and
// every later one has more than two characters (a shorter record reads as the separator after an item).
// Where the longest sections break that, a section ends at an earlier blank, and only a word that leaves
// no such choice is cut inside.
QStringList CiteDescriptionSections(const QString& description);

// A record's quantity or net rate: the text the item stores and its number (none for a text such as
// "inc").
struct CiteFigure {
    QString stored;
    std::optional<double> value;
};
// The width of the net rate in a record: less where a gross rate follows.
int CiteRateWidth(const QString& record);
// The text of a quantity or rate field, of at most `width` characters, that a reader takes back (up to its
// first blank, as a number) as the same figure: the stored text when it does, else the number in its
// shortest plain form; a figure with more decimals than that leaves room for, rounded to as many as fit.
// None when its whole part does not fit, or for a text that is no number and does not fit.
std::optional<QString> CiteFigureText(const CiteFigure& figure, int width);

// The CITE name of a file chosen in the save dialog: kept when it ends in "ebq", else its file name's own
// extension becomes ".ebq" (appended when it has none; a dot in a folder name is not an extension).
QString CiteFileName(const QString& chosen);

// A number of the CITE trailer: plain decimal, up to 15 significant digits, "." and no grouping or exponent.
QString CiteNumber(double value);

// One field of a text-file line as the columns mark it in the line being built: "~", the text and "~" (an
// empty column is the field " "). A "~" inside the text is kept apart from the marks.
QString TextFileField(const QString& text);
// The text-file line of a marked line: every field in double quotes with its inner quotes doubled, the
// fields separated by commas ("~a~~ ~" gives "a"," "; an empty field gives "").
QString TextFileLine(const QString& marked);
