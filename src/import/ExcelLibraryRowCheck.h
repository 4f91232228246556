#pragma once
// Which rows of a sheet read as a description library are a library's: a description in words, and units
// that name a unit or are empty. The others (a database export's prices in the units and image paths in the
// descriptions, a form's labels, dates and blanks) are named with their cells; a sheet of them is refused.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace xllib {

// The layout's columns: the units, the first of the descriptions, the first of the code's six parts.
inline constexpr int kUnitsColumn = 3;
inline constexpr int kFirstDescriptionColumn = 4;
inline constexpr int kFirstCodeColumn = 14;

class RowCheck {
public:
    // Checks a row as read, before it is written: its sheet row, the column its description came from, the
    // description and the units. Units longer than a library's hold are cut to fit; units that name no unit
    // (a number, a price, a sign) or read as a code ("BT014") are left out.
    void Check(int row, int descriptionColumn, const QString& description, QString* units);
    // The row's code part as read, in its column (N to S), and the texts of the columns left of the units
    // (A and B), which no library row holds.
    void CheckOthers(int row, int codeColumn, const QString& code, const std::array<QString, 2>& left);
    // The first row read, with its level, its code's part in its column and every text it holds (column,
    // text), before Check: whether it is a second heading row, to be passed over unchecked. It is one when it
    // holds words only (no figure) and its units are longer than a library's hold and name no measure, or its
    // code part is a phrase of words ("RUST Y/N"), which no code is; such a code part is a heading, and the
    // rows below that carry it down are named (CheckCarried).
    bool HeadingRow(int row, int level, int codeColumn, const QString& code,
                    const std::vector<std::pair<int, QString>>& texts);
    // A row after the first, with its level and its whole code: one deeper than the first row that carries
    // its heading down in its code, until a row at the first row's level or above.
    void CheckCarried(int row, int level, const QString& code);
    // After the last row: a code the same text on every row, or a heading at the top carried down, makes
    // every row odd; a column left of the units that holds words on most rows is named.
    void Finish();
    // A sheet of another layout: none of its rows a library's; most of them, and more than one, not (units
    // that read as codes, one code on every row); or its column C holding names or phrases on two rows or
    // more (a bill's section or item names).
    bool OtherLayout() const;
    // What the rows that are not a library's hold, a sentence for each kind with its first row's text: why
    // the sheet is refused. Units spelt out are a library's own and no reason.
    QString Reason() const;
    // The odd rows of a library imported, a sentence for each kind, each row named by its cell with its text
    // and, for units, what was kept.
    QStringList Notes() const;

private:
    enum Kind {
        kHeadingRow, // the first row of words only: a second heading row, passed over
        kLongUnits,  // longer than a library's units hold, spelt out or not: cut to fit
        kNumber,     // a description that is a bare number
        kNotAUnit,   // units that name no unit: left out
        kCodeUnits,  // units that read as a code, letters and digits naming no measure ("BT014"): left out
        kNoWords,    // a description without a word: a date, a sign, a blank
        kPath,       // a description that is a file's path, a web or an e-mail address
        kLabel,      // a description that is a form's label ("Client:")
        kInCodes,    // a description read from the code's columns or after them
        kSameCode,   // every row's code the same text: a column's heading carried down
        kCarried,    // a code that carries down the heading the first row holds in its code's column
        kKinds
    };
    struct Odd {
        int row;
        int column;
        QString text;
        QString kept;       // what the library holds of long units
        bool named = false; // long units that name no measure: a name or a phrase
    };
    // A kind of odd row in words: the reason the sheet is refused, from its first such row (and `row`, that
    // row's place where the sentence names more than one); the head of the note that names them when the
    // library is imported; and each row as that note names it.
    struct KindWords {
        Kind kind;
        QString (*what)(const Odd& first, const QString& row);
        QString head;
        QString (*item)(const Odd& odd);
    };
    static const std::vector<KindWords>& Words();
    void Add(Kind kind, const Odd& odd, bool* rowOdd);
    static QString Sentence(const KindWords& words, const std::vector<Odd>& odd);
    static QString Note(const KindWords& words, const std::vector<Odd>& odd);

    // A column left of the units: the rows on which it holds words, and the first of them.
    struct LeftColumn {
        int rows = 0;
        Odd first;
    };
    QStringList ColumnSentences() const;

    std::array<std::vector<Odd>, kKinds> odd_;
    std::vector<Odd> codes_; // each row's code, to find one carried down
    // The heading the first row holds in its code's column (its row, column and text) and its level, while
    // rows below may carry it down.
    std::optional<Odd> heading_;
    int headingLevel_ = 0;
    std::vector<Odd> carried_;       // each with its code, and the heading's cell as `kept`
    std::array<LeftColumn, 2> left_; // columns A and B
    int rows_ = 0, oddRows_ = 0, names_ = 0;
};

// Whether a unit longer than a library's units hold spells a unit out ("linear metre", "m2 of wall", "1000
// bricks", "Sheets (8x4)", "hundredweight"): a library's own, to be cut to fit. A long text that names no
// measure, count or size (a section name, "SUBSTRUCTURE"; an item's name, "wash basins") or reads as a
// description is another layout's.
bool SpellsOutAUnit(const QString& units);

} // namespace xllib
