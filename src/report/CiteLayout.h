#pragma once
// The columns of a CITE record (1-based), which the writer fills and the import reads: one place, so that
// the two cannot part. A record is 127 blanks with each field written into its columns; a blank column
// parts each field from the next (2, 13, 64 and 76), the units run on into the rate at 82, and a gross
// rate starts at 91 after a blank.

// The level digit (column 1) and a record's width.
constexpr int kCiteLevelColumn = 1;
constexpr int kCiteRecordWidth = 127;
// An item's reference, columns 3 to 12, before its description.
constexpr int kCiteReferenceColumn = 3;
constexpr int kCiteReferenceWidth = 10;
// Columns 14 to 63 carry up to 50 characters of description.
constexpr int kCiteDescriptionColumn = 14;
constexpr int kCiteDescriptionWidth = 50;
// The quantity, right-aligned in columns 65 to 75, and the units, columns 77 to 81.
constexpr int kCiteQuantityColumn = 65;
constexpr int kCiteQuantityWidth = 11;
constexpr int kCiteUnitsColumn = 77;
constexpr int kCiteUnitsWidth = 5;
// The net rate is the ten columns from 82; a gross rate, when the record has one, starts at column 91 and
// leaves the net rate eight of them and a blank. Other writers leave 82 to 90 blank and put their rate in
// the ten columns from 91.
constexpr int kCiteRateColumn = 82;
constexpr int kCiteGrossColumn = 91;
constexpr int kCiteRateWidth = 10;
constexpr int kCiteRateWidthBeforeGross = 8;
constexpr int kCitePeerRateColumn = kCiteGrossColumn;
// The line that ends a reader's import when it is read where an item's first record should be.
inline constexpr char kCiteEndMarker[] = "END OF BOQ";

// The last column of each field.
constexpr int CiteLastColumn(int column, int width) {
    return column + width - 1;
}
