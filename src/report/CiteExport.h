#pragma once
// The two files a bill run can write beside its preview: the CITE bill of quantities (fixed-width records of
// 127 blanks filled in place, a description spread over records of 50 characters) and the comma-separated
// text file (one line an item, built from fields marked with "~" and turned into quoted fields).

#include <QString>
#include <QStringList>

// A CITE record: 127 blanks, into which the item's fields are written.
constexpr int kCiteRecordWidth = 127;
// Columns 14 to 63 of a record carry up to 50 characters of description.
constexpr int kCiteDescriptionColumn = 14;
constexpr int kCiteDescriptionWidth = 50;
QString CiteBlankRecord();

// Writes `value` into `line` from the 1-based `column`, replacing as many characters as it has without
// lengthening the line (what would fall past its end is dropped).
void PutAtColumn(QString& line, int column, const QString& value);

// The longest leading part of `sText` (trimmed of blanks) that fits `iWidth` and ends at a word boundary;
// a text without a blank in its first `iWidth` characters is cut there. `sText` is left trimmed, and cut to
// the section when the section ended at a blank, `iWidth` then being the section's length.
QString GetTextSection(QString& sText, int& iWidth);

// The description as the records of one CITE item carry it: line breaks (CR LF, CR, LF) and tabs become
// blanks; a text of up to 50 characters as it is, a longer one in sections that end at word boundaries. Each
// section starts after every character the one before took (the blanks it began with included).
QStringList CiteDescriptionSections(const QString& description);

// The CITE name of a file chosen in the save dialog: kept when it ends in "ebq", else its file name's own
// extension becomes ".ebq" (appended when it has none; a dot in a folder name is not an extension).
QString CiteFileName(const QString& chosen);

// A number of the CITE trailer: its shortest form, up to 15 significant digits, "." and no grouping.
QString CiteNumber(double value);

// One field of a text-file line as the columns mark it in the line being built: "~", the text and "~" (an
// empty column is the field " "). A "~" inside the text is kept apart from the marks.
QString TextFileField(const QString& text);
// The text-file line of a marked line: every field in double quotes with its inner quotes doubled, the
// fields separated by commas ("~a~~ ~" gives "a"," "; an empty field gives "").
QString TextFileLine(const QString& marked);
