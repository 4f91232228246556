#pragma once
// The two files a bill run can write beside its preview: the CITE bill of quantities (fixed-width records of
// 127 blanks filled in place, a description spread over records of 50 characters) and the comma-separated
// text file (one line an item, built from fields marked with "~" and turned into quoted fields).

#include <QString>
#include <QStringList>

#include <optional>

// A CITE record: 127 blanks, into which the item's fields are written.
constexpr int kCiteRecordWidth = 127;
// An item's reference, columns 3 to 13, before its description.
constexpr int kCiteReferenceColumn = 3;
constexpr int kCiteReferenceWidth = 11;
// Columns 14 to 63 of a record carry up to 50 characters of description.
constexpr int kCiteDescriptionColumn = 14;
constexpr int kCiteDescriptionWidth = 50;
// The line that ends a reader's import when it is read where an item's first record should be.
inline constexpr char kCiteEndMarker[] = "END OF BOQ";
QString CiteBlankRecord();

// Text as the file will hold it, one character for each byte written: a character the code page lacks (a
// surrogate pair among them) becomes one "?", and a control character a blank, so that counting characters
// counts columns.
QString CiteText(const QString& text);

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

// A record's net rate: the text the item stores and its number (none for a text such as "inc").
struct CiteRate {
    QString stored;
    std::optional<double> value;
};
// The net rate field is 10 characters (columns 82 to 91); beside a gross rate, which starts at column 91,
// it ends at column 89 so that a blank parts the two.
constexpr int kCiteRateColumn = 82;
constexpr int kCiteGrossColumn = 91;
constexpr int kCiteRateWidth = 10;
constexpr int kCiteRateWidthBesideGross = 8;
// The text of the rate field, of at most `width` characters, that a reader takes back (up to its first
// blank, as a number) as the same rate: the stored text when it does, else the number in its shortest plain
// form. None when no such text fits: the rate cannot be written without changing it.
std::optional<QString> CiteRateText(const CiteRate& rate, int width);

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
