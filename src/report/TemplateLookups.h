#pragma once
// The printer template's Levels, Columns and ColContents tables read once, for the look-ups a run makes for
// every row and every page (a level's spacing and font, the column that shows a content, a column's place).

#include "platform/jet/Jet.h"
#include "platform/jet/NameMemo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// The column names the contents give that no column position has (letter case aside), each once, in the
// contents' order. Such a column prints at the page's left edge.
QStringList ColumnsWithoutPosition(const jet::RecordsetPtr& columns, const jet::RecordsetPtr& colContents);

class TemplateLookups {
public:
    // Reads the three tables from their first rows; the recordsets keep their positions.
    void Load(const jet::RecordsetPtr& levels, const jet::RecordsetPtr& columns,
              const jet::RecordsetPtr& colContents);

    // The field of the Levels row of `level`; the table's last row when none is of that level; 0 for a Null
    // field, an unknown field or an empty table.
    QVariant Level(const QString& field, int level) const;
    // Level's field read as a number, as reportshared::Number reads it: worked out once for each field and
    // row.
    double LevelNumber(const QString& field, int level) const;
    // The largest LevelNumber of `field` over the table's rows; 0 for an empty table.
    double LargestLevelNumber(const QString& field) const;
    // The name of the column whose content is `content` (letter case aside); "0" when none shows it.
    QString ColumnShowing(const QString& content) const;
    // Whether a column shows `content`: its name is any text but an empty one or one that reads as the
    // number 0 (which stands for no column). The template editor takes letters as names as well as numbers.
    bool Shows(const QString& content) const;
    static bool NamesColumn(const QString& name);
    // The place (the Columns value) of the column named `name`, read as a number; 0 when there is none.
    double ColumnX(const QString& name) const;
    // The places of the columns that show a content, in no order.
    std::vector<double> ShownColumnPlaces() const;

private:
    using Row = std::vector<QVariant>; // the Levels fields in the table's order
    // The tables are standard ones: this Qt's hash ends the program when it cannot grow, a standard one
    // throws the shortage for the run to say.
    template <class V> using Table = std::unordered_map<QString, V>;
    std::vector<Row> levels_;
    Table<int> levelFields_; // by field name as spelled and in lower case → its place in a row
    // The places of the field names asked for, kept as asked: a run asks for the same few on every row.
    mutable jet::NameMemo<int> levelFieldsAsked_;
    int LevelField(const QString& field) const;
    // The place in levels_ of the row of `level`: the last row when none is of that level.
    size_t LevelRow(int level) const;
    // LevelNumber's answers by row and field place.
    mutable std::vector<std::vector<std::optional<double>>> levelNumbersRead_;
    // LargestLevelNumber's last answer, with the place of the field it was for.
    mutable std::optional<std::pair<int, double>> largestRead_;
    std::vector<std::optional<double>> levelNumbers_; // each row's Level as a number; none for Null
    Table<QString> showing_;                 // content in lower case → the first column name showing it
    Table<double> places_;                   // column name in lower case → its value
    mutable Table<double> placesAsked_;      // ColumnX's answers by the name as asked
    mutable jet::NameMemo<bool> showsAsked_; // Shows' answers by the content as asked
};
